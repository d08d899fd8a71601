#include "apps/automation/Controls.h"

#include <iterator>

#include "board/FoodManager2.h"
#include "engine/World.h"
#include "ui/SettingsPanel.h"
#include "ui/UIManager.h"

namespace automation {

namespace {

using engine::Button;
using engine::World;

template <class Widget>
Button* ButtonOn(const Widget* widget) {
    return widget ? widget->node().template GetComponent<Button>() : nullptr;
}

KestoTemplate::UIManager* Interface() { return KestoTemplate::UIManager::instance.Get(); }

KestoTemplate::SettingsPanel* Settings(World& world) { return world.scene.FindComponent<KestoTemplate::SettingsPanel>(); }

Button* Deal(World&) {
    const FoodManager2* board = FoodManager2::Instance();
    return board ? ButtonOn(board->button.Get()) : nullptr;
}
Button* Restart(World&) {
    auto* ui = Interface();
    return ui && ui->gamePanel ? ui->gamePanel->restartButton() : nullptr;
}
Button* EndRestart(World&) {
    auto* ui = Interface();
    return ui && ui->endPanel ? ButtonOn(ui->endPanel->ActivePanel().continueButton.Get()) : nullptr;
}
Button* Continue(World&) {
    const FoodManager2* board = FoodManager2::Instance();
    return board && board->continueButton ? board->continueButton->GetComponent<Button>() : nullptr;
}
Button* SettingsButton(World& world) {
    auto* settings = Settings(world);
    return settings ? ButtonOn(settings->settingsButton.Get()) : nullptr;
}
Button* Sound(World& world) {
    auto* settings = Settings(world);
    return settings ? ButtonOn(settings->soundButton.Get()) : nullptr;
}
Button* Vibration(World& world) {
    auto* settings = Settings(world);
    return settings ? ButtonOn(settings->vibrationButton.Get()) : nullptr;
}

constexpr Control kControls[] = {
    {ControlId::Deal, "deal", Deal},
    {ControlId::Restart, "restart", Restart},          // the game panel's
    {ControlId::EndRestart, "end-restart", EndRestart},  // the end panel's
    {ControlId::Continue, "continue", Continue},         // the new-food pop-up's
    {ControlId::Settings, "settings", SettingsButton},
    {ControlId::Sound, "sound", Sound},
    {ControlId::Vibration, "vibration", Vibration},
};

constexpr bool InIdOrder() {
    for (std::size_t i = 0; i < std::size(kControls); ++i)
        if (static_cast<std::size_t>(kControls[i].id) != i) return false;
    return true;
}
static_assert(InIdOrder(), "row k is the control whose id is k");
static_assert(std::size(kControls) == static_cast<std::size_t>(ControlId::Count), "a row for every control");

}  // namespace

std::span<const Control> Controls() { return kControls; }

const Control& ControlOf(ControlId id) { return kControls[static_cast<std::size_t>(id)]; }

std::string TapLine(ControlId id) { return std::string("tap button:") + ControlOf(id).name; }

}  // namespace automation
