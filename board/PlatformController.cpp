#include "board/PlatformController.h"

#include <algorithm>
#include <memory>

#include "board/Basket.h"
#include "board/FoodManager2.h"
#include "board/Tutorial.h"
#include "engine/Store.h"
#include "engine/World.h"
#include "state/GameEvents.h"
#include "state/GameManager.h"
#include "state/StoreKeys.h"

using engine::Node;

void PlatformController::Awake() {
    engine::Store& store = world().store;
    // A stored value wins; otherwise the scene's value becomes the stored one, both in one flush.
    bool written = false;
    auto restore = [&](const std::string& key, bool& flag) {
        if (store.HasKey(key)) {
            flag = store.GetInt(key) == 1;
        } else {
            store.SetInt(key, flag ? 1 : 0);
            written = true;
        }
    };
    restore(keys::IsOpened(platformID), isOpened);
    restore(keys::IsLocked(platformID), isLocked);
    if (written) store.Flush();
    GetThePlatformInfo();
}

void PlatformController::GetThePlatformInfo() {
    const bool modelShown = !isLocked;
    const bool lockShown = isLocked && isOpened;
    if (platformModel) platformModel->SetActive(modelShown);
    if (lockModel) lockModel->SetActive(lockShown);
}

void PlatformController::Start() {
    canCollect = true;
    pointList.clear();
    for (std::size_t i = 0; i < node().ChildCount(); ++i) {
        Node* child = node().Child(i);
        if (child->tag == "Point") pointList.emplace_back(child);
    }
}

Point* PlatformController::SlotAt(std::size_t index) const {
    if (index >= pointList.size()) return nullptr;
    Node* slot = pointList[index].Get();
    return slot ? slot->GetComponent<Point>() : nullptr;
}

void PlatformController::CreateFood() {
    if (!platformModel || !platformModel->ActiveInHierarchy()) return;  // a locked platform starts empty
    FoodManager2* board = FoodManager2::Instance();
    auto* game = KestoTemplate::GameManager::instance.Get();
    if (!board || board->foodPrefabs.empty()) return;
    const int createFoodIndex = game ? game->createFoodIndex : 0;
    int k = world().random.Range(0, engine::SaturatingAdd(createFoodIndex, 1));
    int c = world().random.Range(5, 8);
    if (game && game->money == 0) {  // the first play, while the tutorial runs
        c = 8;
        k = 1;
    }
    k = board->ClampTemplateIndex(k);
    const engine::Template& templ = *board->foodPrefabs[k];
    // The run goes into the lowest free slots: a deal that came before the fill keeps its foods,
    // and the fill's run sits on top of them, taking what fits.
    for (int i = 0; i < c; ++i) {
        Point* point = GetAvailablePoint();
        if (!point) break;
        Node& food = world().Instantiate(templ, &point->node());
        food.localPosition = engine::Vec3(0.0f);
        auto* controller = food.GetComponent<FoodController>();
        if (controller) {
            myType = controller->myType;
            foods.emplace_back(controller);
            controller->myPlatform = this;
            controller->myPoint = point;
        }
        point->Put(food);
        food.SetPosition(point->node().Position());
    }
}

FoodTypes PlatformController::GetTopFoodType() const {
    for (std::size_t i = pointList.size(); i-- > 0;) {
        Node* slot = pointList[i].Get();
        if (!slot || slot->ChildCount() == 0) continue;
        const auto* food = slot->Child(0)->GetComponent<FoodController>();
        return food ? food->myType : FoodTypes::Empty;
    }
    return FoodTypes::Empty;
}

Point* PlatformController::GetAvailablePoint() const {
    for (std::size_t i = 0; i < pointList.size(); ++i)
        if (Point* p = SlotAt(i); p && !p->hasFood) return p;
    return nullptr;
}

int PlatformController::GetAvailablePointCount() const {
    int count = 0;
    for (std::size_t i = 0; i < pointList.size(); ++i)
        if (Point* p = SlotAt(i); p && !p->hasFood) ++count;
    return count;
}

bool PlatformController::IsEmpty() const {
    for (std::size_t i = 0; i < pointList.size(); ++i)
        if (Point* p = SlotAt(i); p && p->hasFood) return false;
    return true;
}

bool PlatformController::CanPickUpFood() const {
    if (pointList.empty()) return false;
    Node* top = pointList.back().Get();
    if (!top || top->ChildCount() == 0) return false;
    const auto* topFood = top->Child(0)->GetComponent<FoodController>();
    if (!topFood) return false;
    for (std::size_t i = 0; i < pointList.size(); ++i) {
        Point* p = SlotAt(i);
        if (!p || !p->hasFood || p->node().ChildCount() == 0) return false;
        const auto* food = p->node().Child(0)->GetComponent<FoodController>();
        if (!food || food->myType != topFood->myType) return false;
    }
    return true;
}

void PlatformController::HighlightFoods(FoodTypes selectedFoodType) {
    selectedFoods.clear();
    for (std::size_t i = pointList.size(); i-- > 0;) {
        Node* slot = pointList[i].Get();
        if (!slot || slot->ChildCount() == 0) continue;
        Node* food = slot->Child(0);
        auto* controller = food->GetComponent<FoodController>();
        if (!controller || controller->myType != selectedFoodType) break;
        selectedFoods.emplace_back(food);
        controller->SetHighlight(true);
    }
}

void PlatformController::ResetHighlights() {
    for (const auto& food : selectedFoods)
        if (food)
            if (auto* controller = food->GetComponent<FoodController>()) controller->SetHighlight(false);
}

engine::Material* PlatformController::PulseMaterial() const {
    engine::MeshRenderer* renderer = shelfRenderer.Get();
    return renderer ? &renderer->material : nullptr;
}

void PlatformController::PlatformHighlightOn() {
    engine::Material* material = PulseMaterial();
    if (!material || sequence.IsActive()) return;  // already pulsing: keep the running pulse
    engine::Handle<engine::MeshRenderer> renderer = shelfRenderer;
    auto get = [renderer] { return renderer ? renderer->material.GetFloat(kHueProperty, kHueAtRest) : kHueAtRest; };
    auto set = [renderer](float v) {
        if (renderer) renderer->material.SetFloat(kHueProperty, v);
    };
    auto& tweens = world().tweens;
    sequence = tweens.Sequence();
    sequence.Append(tweens.To(renderer.Id(), get, set, 0.95f, 0.3f))
        .Append(tweens.To(renderer.Id(), get, set, 0.84f, 0.3f))
        .SetLoops(-1, engine::LoopType::Restart)
        .SetTarget(renderer.Id());
}

void PlatformController::PlatformHighlightOff() {
    sequence.Kill();
    if (engine::Material* material = PulseMaterial()) material->SetFloat(kHueProperty, kHueAtRest);
}

// ---- Handing a run to a customer ----------------------------------------------------------

namespace {

// One hand-over from a platform to a customer, held by its foods' landing callbacks.
struct Batch {
    engine::Handle<Basket> customer;
    engine::Handle<PlatformController> source;
    std::vector<engine::Handle<Node>> foods;
    int size = 0;
    int landed = 0;
};

}  // namespace

void PlatformController::MoveFoodToCustomer(Basket& customer) {
    customer.LeaveAvailableCustomers();
    MoveFoodsToBasket(customer);
}

Node* PlatformController::GetEmptyBasketPointTransform(const Basket& customer) const {
    for (const auto& point : customer.BasketPoints())
        if (point && point->ChildCount() == 0) return point.Get();
    return nullptr;
}

int PlatformController::BasketEmptyPointCount(const Basket& customer) const {
    int count = 0;
    for (const auto& point : customer.BasketPoints())
        if (point && point->ChildCount() == 0) ++count;
    return count;
}

int PlatformController::UpdateFillAmountOfBasket(const Basket& customer) const {
    int count = 0;
    for (const auto& point : customer.BasketPoints())
        if (point && point->ChildCount() > 0) ++count;
    return count;
}

void PlatformController::MoveFoodsToBasket(Basket& customer) {
    FoodManager2* board = FoodManager2::Instance();
    std::vector<engine::Handle<Node>> run;
    for (const auto& food : selectedFoods)
        if (food) run.push_back(food);
    const auto& points = customer.BasketPoints();
    if (run.empty() || points.empty() || !points.front()) return;
    auto* last = run.back()->GetComponent<FoodController>();
    const FoodTypes kind = last ? last->myType : FoodTypes::Empty;
    const FoodTypes top = customer.GetTopFoodType();
    engine::TweenManager& tweens = world().tweens;
    if (top != FoodTypes::Empty && top != kind) {
        for (const auto& food : run) tweens.ShakeRotation(*food, 0.2f, engine::Vec3(90.0f), 10, 90.0f, true);
        GameEvents::Raise(GameEvent::Refused);
        if (board) board->DeselectPlatform();
        return;
    }

    customer.SetTappable(false);
    Tutorial::Report(Tutorial::kPhaseHandedOver);
    customer.Stop();
    auto batch = std::make_shared<Batch>();
    batch->customer = &customer;
    batch->source = this;
    batch->foods = run;
    batch->size = static_cast<int>(run.size());
    float delay = 0.0f;
    for (const auto& handle : run) {
        Node& food = *handle;
        auto* controller = food.GetComponent<FoodController>();
        const int price = controller ? controller->myPrice : 0;
        Node* point = GetEmptyBasketPointTransform(customer);
        const bool kept = point != nullptr;
        if (!point) point = points.front().Get();  // no room: it flies in and vanishes
        food.SetParent(point, true);
        if (!GetEmptyBasketPointTransform(customer)) customer.SetTappable(false);
        if (controller) {
            if (Point* slot = controller->myPoint.Get()) slot->Clear();
            controller->SetHighlight(false);
        }
        tweens.Kill(food.Id());
        tweens.Scale(food, food.localScale * (2.75f / 3.0f), 0.3f);
        engine::Handle<Node> foodHandle(&food);
        tweens.Jump(food, point->Position(), 5.0f, 1, 0.3f).SetDelay(delay).OnComplete([batch, foodHandle, kept, price] {
            Basket* basket = batch->customer.Get();
            Node* landed = foodHandle.Get();
            if (!basket || !landed) return;
            int filled = 0;
            for (const auto& p : basket->BasketPoints())
                if (p && p->ChildCount() > 0) ++filled;
            basket->ShowFilled(filled);
            if (auto* c = landed->GetComponent<FoodController>()) c->canLookAt = true;
            GameEvents::Raise(GameEvent::FoodInBasket);
            batch->landed += 1;
            if (!kept) {
                // No room for it: it vanishes under the same cloud as a move's overflow.
                if (FoodManager2* board = FoodManager2::Instance()) board->Puff(landed->Position() + engine::Vec3(0.0f, 0.3f, 0.0f));
                landed->SetParent(nullptr, true);  // out of the basket point at once
                basket->world().Destroy(landed);
                GameEvents::Raise(GameEvent::FoodLost);
            }
            if (batch->landed < batch->size) return;
            // The batch has ended: only its own foods leave the platform's selection, so a new
            // selection made while they flew stays.
            if (PlatformController* platform = batch->source.Get()) {
                auto& selection = platform->selectedFoods;
                std::erase_if(selection, [&](const engine::Handle<Node>& f) {
                    return !f || std::find(batch->foods.begin(), batch->foods.end(), f) != batch->foods.end();
                });
            }
            bool room = false;
            for (const auto& p : basket->BasketPoints())
                if (p && p->ChildCount() == 0) room = true;
            if (room) {
                basket->SetTappable(true);
            } else if (PlatformController* platform = batch->source.Get()) {
                basket->Served(price, *platform);
            }
        });
        delay += 0.05f;
    }
}
