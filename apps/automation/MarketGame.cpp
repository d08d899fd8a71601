#include "apps/automation/MarketGame.h"

#include <cmath>

#include "board/FoodManager2.h"
#include "board/PlatformController.h"
#include "content/Market.h"
#include "customers/LockController.h"
#include "state/GameManager.h"

namespace automation {

using engine::Node;
using engine::Vec2;

namespace {

// The screen point of a collider's centre, through the main camera.
std::optional<Vec2> ColliderPoint(engine::World& world, Node& node) {
    engine::Camera* camera = world.MainCamera();
    auto* collider = node.GetComponent<engine::BoxCollider>();
    if (!camera || !collider || !collider->enabled || !node.ActiveInHierarchy()) return std::nullopt;
    return Vec2(camera->WorldToScreenPoint(node.TransformPoint(collider->center)));
}

std::vector<LockController*> Locks(engine::World& world) {
    std::vector<LockController*> locks;
    world.scene.FindComponents(locks);
    return locks;
}

const char* TintName(const engine::Color& c) {
    if (c.r > 0.9f && c.g > 0.9f && c.b > 0.9f) return "white";
    if (c.r > c.g + 0.3f && c.r > c.b + 0.3f) return "red";
    if (c.g > c.r + 0.2f && c.g > c.b + 0.2f) return "green";
    if (std::fabs(c.r - c.g) < 0.1f && std::fabs(c.g - c.b) < 0.1f) return "gray";
    return "other";
}

}  // namespace

void MarketGame::Install(engine::World& world) { content::InstallMarket(world); }

std::optional<Vec2> MarketGame::TargetPoint(engine::World& world, const std::string& kind, const std::string& argument,
                                            std::string& error) {
    FoodManager2* board = FoodManager2::Instance();
    if (kind == "platform") {
        if (board)
            for (const auto& handle : board->platforms) {
                PlatformController* p = handle.Get();
                if (!p || std::to_string(p->platformID) != argument) continue;
                for (Node* model : {p->platformModel.Get(), p->lockModel.Get()})
                    if (model && model->ActiveInHierarchy())
                        if (auto point = ColliderPoint(world, *model)) return point;
                error = "platform:" + argument + " is not shown (locked and not yet offered)";
                return std::nullopt;
            }
        error = "there is no platform " + argument;
        return std::nullopt;
    }
    if (kind == "lock") {
        for (LockController* lock : Locks(world)) {
            if (std::to_string(lock->lockID) != argument) continue;
            if (auto point = ColliderPoint(world, lock->node())) return point;
            error = "lock:" + argument + " is not shown";
            return std::nullopt;
        }
        error = "there is no lock " + argument;
        return std::nullopt;
    }
    if (kind == "button") {
        if (argument == "deal" && board && board->button) {
            auto* button = board->button->GetComponent<engine::Button>();
            if (!button || !board->button->node().ActiveInHierarchy()) {
                error = "button:deal is not shown";
                return std::nullopt;
            }
            return world.ui.ScreenRect(*board->button).Center();
        }
        error = "there is no button " + argument + " in the game yet";
        return std::nullopt;
    }
    error = "there are no " + kind + " targets in the game yet";
    return std::nullopt;
}

void MarketGame::WriteState(engine::World& world, JsonWriter& json) {
    auto* game = KestoTemplate::GameManager::instance.Get();
    if (game) {
        json.Key("money").Int(game->money);
        json.Key("level").Int(game->level);
        json.Key("cameraTier").Int(game->cameraTier);
        json.Key("customerSpawnCount").Int(game->customerSpawnCount);
        json.Key("createFoodIndex").Int(game->createFoodIndex);
    }
    if (engine::Camera* camera = world.MainCamera()) {
        const engine::Vec3 p = camera->node().Position();
        json.Key("camera").BeginObject();
        json.Key("position").BeginArray().Float(p.x).Float(p.y).Float(p.z).EndArray();
        json.Key("size").Float(camera->orthographicSize);
        json.EndObject();
    }
    FoodManager2* board = FoodManager2::Instance();
    if (!board) return;
    json.Key("selected");
    if (PlatformController* selected = board->selectedPlatform.Get()) {
        json.BeginObject();
        json.Key("platform").Int(selected->platformID);
        json.Key("kind").String(FoodTypeName(board->SelectedFoodType()));
        json.Key("foods").Int(static_cast<long long>(selected->selectedFoods.size()));
        json.EndObject();
    } else {
        json.Null();
    }
    json.Key("platforms").BeginArray();
    for (const auto& handle : board->platforms) {
        PlatformController* p = handle.Get();
        if (!p) continue;
        json.BeginObject();
        json.Key("id").Int(p->platformID);
        json.Key("locked").Bool(p->isLocked);
        json.Key("opened").Bool(p->isOpened);
        json.Key("model").Bool(p->platformModel && p->platformModel->ActiveInHierarchy());
        json.Key("lock").Bool(p->lockModel && p->lockModel->ActiveInHierarchy());
        json.Key("slots").BeginArray();
        for (std::size_t i = 0; i < p->SlotCount(); ++i) {
            Point* slot = p->SlotAt(i);
            Node* food = slot ? slot->currentFood.Get() : nullptr;
            auto* controller = food && slot->hasFood ? food->GetComponent<FoodController>() : nullptr;
            if (controller)
                json.String(FoodTypeName(controller->myType));
            else
                json.Null();
        }
        json.EndArray();
        json.Key("pulse").Bool(p->Pulsing());
        json.EndObject();
    }
    json.EndArray();
    json.Key("locks").BeginArray();
    for (LockController* lock : Locks(world)) {
        auto* platform = lock->node().Parent() ? lock->node().Parent()->GetComponent<PlatformController>() : nullptr;
        json.BeginObject();
        json.Key("id").Int(lock->lockID);
        json.Key("for").String(platform ? "platform" : "customer");
        if (platform) json.Key("platform").Int(platform->platformID);
        json.Key("cost").Int(lock->lockCost);
        json.Key("active").Bool(lock->node().ActiveInHierarchy());
        const auto* sign = lock->GetComponent<engine::SpriteRenderer>();
        json.Key("tint").String(sign ? TintName(sign->color) : "white");
        json.EndObject();
    }
    json.EndArray();
}

void MarketGame::Restart(engine::World& world) {
    if (auto* game = KestoTemplate::GameManager::instance.Get())
        game->RestartScene();
    else
        world.scenes.ReloadScene();
}

}  // namespace automation
