#pragma once
// The market as the interface tests see it: the real scene with its interface, the fixed step, and
// taps on shelves, customers and controls through the real pointer, ray cast and button hit test.

#include <string>
#include <vector>

#include "customers/CustomerController.h"
#include "customers/CustomerMove.h"
#include "support/MarketFixture.h"
#include "ui/SettingsPanel.h"
#include "ui/TutorialManager.h"
#include "ui/UIManager.h"

namespace uitest {

class InterfaceTest : public testsupport::MarketFixture {
protected:
    KestoTemplate::UIManager& Ui() { return *KestoTemplate::UIManager::instance; }
    TutorialManager& Tutorial() { return *TutorialManager::Instance(); }
    KestoTemplate::SettingsPanel& Settings() { return *world->scene.FindComponent<KestoTemplate::SettingsPanel>(); }

    // Starts with this much money (0: a first game, with its tutorial) and waits until the first
    // customer is in place.
    void StartWith(int money) {
        store.SetInt("money", money);
        LaunchAndFill();
        Wait(1.0);
        events.Clear();
    }
    // Whether a tap at the target would find it (a control hidden, shrunk or covered would not).
    bool CanTap(const std::string& target) {
        const auto colon = target.find(':');
        std::string error;
        return market.TargetPoint(*world, target.substr(0, colon), target.substr(colon + 1), error).has_value();
    }
    engine::Vec2 PointOf(const std::string& target) {
        const auto colon = target.find(':');
        std::string error;
        const auto point = market.TargetPoint(*world, target.substr(0, colon), target.substr(colon + 1), error);
        EXPECT_TRUE(point) << target << ": " << error;
        return point.value_or(engine::Vec2(0.0f));
    }
    engine::Rect ScreenRect(const engine::Node& node) {
        return world->ui.ScreenRect(*node.GetComponent<engine::RectTransform>());
    }

    // The numbers of the tutorial's texts and hands now shown.
    std::vector<int> Texts() {
        std::vector<int> shown;
        for (int k = 1; k <= 5; ++k)
            if (Tutorial().Text(k)->ActiveInHierarchy()) shown.push_back(k);
        return shown;
    }
    std::vector<int> Hands() {
        std::vector<int> shown;
        for (int k = 1; k <= 5; ++k)
            if (Tutorial().Hand(k)->ActiveInHierarchy()) shown.push_back(k);
        return shown;
    }
    bool DealShown() { return Ui().dealButton->ActiveInHierarchy() && Ui().dealButtonImage->ActiveInHierarchy(); }

    CustomerMove* WaitingCustomer() {
        const engine::Node& holder = CustomerController::Instance()->node();
        for (std::size_t i = 0; i < holder.ChildCount(); ++i)
            if (auto* c = holder.Child(i)->GetComponent<CustomerMove>(); c && c->phase == CustomerPhase::Waiting) return c;
        return nullptr;
    }
    // Hands 16 foods of one kind from shelves 1 and 2 to the customer at place 0 and waits until it
    // has reached the checkout, where it pays.
    void ServeOne(FoodTypes kind = FoodTypes::Apple) {
        CustomerMove* customer = WaitingCustomer();
        ASSERT_NE(customer, nullptr);
        SetSlots(1, std::vector<FoodTypes>(8, kind));
        SetSlots(2, std::vector<FoodTypes>(8, kind));
        TapPlatform(1);
        Tap("place:0");
        Wait(0.05 * 8 + 0.3);
        TapPlatform(2);
        Tap("place:0");
        for (int f = 0; f < 240 && customer->phase != CustomerPhase::Leaving; ++f) Frame();
        ASSERT_EQ(customer->phase, CustomerPhase::Leaving) << "the customer has paid";
    }
};

}  // namespace uitest
