#include "board/PlatformController.h"

#include "board/FoodManager2.h"
#include "state/GameManager.h"

using engine::Node;

void PlatformController::Awake() {
    engine::Store& store = world().store;
    const std::string id = std::to_string(platformID);
    // A stored value wins; otherwise the scene's value becomes the stored one.
    auto restore = [&](const std::string& key, bool& flag) {
        if (store.HasKey(key)) {
            flag = store.GetInt(key) == 1;
        } else {
            store.SetInt(key, flag ? 1 : 0);
            store.Flush();
        }
    };
    restore("isOpened" + id, isOpened);
    restore("isLocked" + id, isLocked);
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
    int k = world().random.Range(0, createFoodIndex + 1);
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
