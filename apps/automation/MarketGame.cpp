#include "apps/automation/MarketGame.h"

#include "apps/automation/Controls.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "board/FoodManager2.h"
#include "board/PlatformController.h"
#include "content/Market.h"
#include "customers/CoinManager.h"
#include "customers/CustomerController.h"
#include "customers/CustomerMove.h"
#include "customers/LockController.h"
#include "engine/World.h"
#include "state/DataManager.h"
#include "state/GameManager.h"
#include "ui/Panel.h"
#include "ui/SettingsPanel.h"
#include "ui/TutorialManager.h"
#include "ui/UIManager.h"

namespace automation {

using engine::Node;
using engine::Vec2;

namespace {

using Area = GameAdapter::Area;

// The cap height on screen of a text in the world: its capitals' top and foot, projected.
std::optional<float> CaptionHeight(engine::World& world, const engine::TextMesh* text) {
    engine::Camera* camera = world.MainCamera();
    if (!camera || !text || text->text.empty() || !text->node().ActiveInHierarchy()) return std::nullopt;
    const float half = 0.5f * engine::kFontCapHeight * text->characterSize;
    const Vec2 top(camera->WorldToScreenPoint(text->node().TransformPoint({0.0f, half, 0.0f})));
    const Vec2 foot(camera->WorldToScreenPoint(text->node().TransformPoint({0.0f, -half, 0.0f})));
    return glm::distance(top, foot);
}

// Where the node's collider shows (the collider on or off), with the caption it carries if any.
std::optional<Area> ColliderArea(engine::World& world, Node& node, const engine::TextMesh* caption = nullptr) {
    const auto point = world.ColliderScreenPoint(node);
    const auto rect = world.ColliderScreenRect(node);
    if (!point || !rect) return std::nullopt;
    return Area{*point, *rect, CaptionHeight(world, caption)};
}

// The same, while the collider takes taps.
std::optional<Area> TappableArea(engine::World& world, Node& node, const engine::TextMesh* caption = nullptr) {
    auto* collider = node.GetComponent<engine::BoxCollider>();
    if (!collider || !collider->enabled) return std::nullopt;
    return ColliderArea(world, node, caption);
}

const engine::TextMesh* PriceOf(Node& lockNode) {
    const auto* lock = lockNode.GetComponent<LockController>();
    return lock ? lock->priceText.Get() : nullptr;
}

// Every lock, by its id: the shelves' and the places' in one list, so that a new row of shelves with
// fresh ids leaves the places where they were.
std::vector<LockController*> Locks(engine::World& world) {
    std::vector<LockController*> locks;
    world.scene.FindComponents(locks);
    std::stable_sort(locks.begin(), locks.end(),
                     [](const LockController* a, const LockController* b) { return a->lockID < b->lockID; });
    return locks;
}

// The order of the tests matters: white comes first because a bright white also has nearly equal
// channels and would pass as gray. Red needs a lead of more than 0.3 over both other channels,
// green more than 0.2. So (1, 0.3, 0.3) is red, (0.5, 0.5, 0.5) is gray, and (0.9, 0.7, 0.2) is
// other, since 0.9 does not exceed 0.7 + 0.3.
const char* TintName(const engine::Color& c) {
    if (c.r > 0.9f && c.g > 0.9f && c.b > 0.9f) return "white";
    if (c.r > c.g + 0.3f && c.r > c.b + 0.3f) return "red";
    if (c.g > c.r + 0.2f && c.g > c.b + 0.2f) return "green";
    if (std::fabs(c.r - c.g) < 0.1f && std::fabs(c.g - c.b) < 0.1f) return "gray";
    return "other";
}

// The kind a picture of the board's food pictures stands for.
const char* KindOfPicture(const engine::TextureRef& picture) {
    FoodManager2* board = FoodManager2::Instance();
    if (!board || !picture) return nullptr;
    for (std::size_t k = 0; k < board->foodImages.size(); ++k)
        if (board->foodImages[k] == picture)
            if (const engine::Template* templ = board->TemplateOfPicture(k)) return templ->name.c_str();
    return nullptr;
}

// Keeps the key in the reply even when there is no value, so a reader sees null instead of a
// missing member.
void StringOrNull(JsonWriter& json, const char* text) {
    if (text)
        json.String(text);
    else
        json.Null();
}

void WriteInterface(engine::World& world, JsonWriter& json) {
    auto* ui = KestoTemplate::UIManager::instance.Get();
    if (!ui) return;
    auto shown = [](const auto& handle) { return handle && handle->node().ActiveInHierarchy(); };
    json.Key("ui").BeginObject();
    json.Key("panels").BeginObject();
    json.Key("main").Bool(shown(ui->mainPanel));
    json.Key("game").Bool(shown(ui->gamePanel));
    json.Key("end");
    const KestoTemplate::EndPanel* end = ui->endPanel.Get();
    if (end && end->node().ActiveInHierarchy() && shown(end->ActivePanel().self))
        json.String(end->ActivePanel().self == end->success.self ? "success" : "fail");
    else
        json.Null();
    json.Key("tutorial").Bool(shown(ui->tutorialPanel));
    json.EndObject();
    if (KestoTemplate::GamePanel* game = ui->gamePanel.Get()) {
        if (const engine::Text* money = game->moneyText()) json.Key("moneyText").String(money->text);
        if (game->levelText) json.Key("levelText").String(game->levelText->text);
    }
    json.Key("dealButton").Bool(ui->dealButton && ui->dealButton->ActiveInHierarchy());
    json.Key("coinPlusText");
    if (shown(ui->coinPlusText))
        json.String(ui->coinPlusText->text);
    else
        json.Null();
    FoodManager2* board = FoodManager2::Instance();
    const bool reveal = board && board->popUpImage && board->popUpImage->ActiveInHierarchy();
    json.Key("reveal").Bool(reveal);
    json.Key("revealKind");
    StringOrNull(json, reveal && board->foodImagePlacement ? KindOfPicture(board->foodImagePlacement->sprite) : nullptr);
    json.Key("nextFood");
    StringOrNull(json, board && board->foodImage ? KindOfPicture(board->foodImage->sprite) : nullptr);
    if (TutorialManager* tutorial = TutorialManager::Instance()) {
        json.Key("tutorial").BeginObject();
        json.Key("closed").Bool(tutorial->wannaCloseTutorial);
        json.Key("texts").BeginArray();
        for (int k = 1; k <= 5; ++k)
            if (Node* text = tutorial->Text(k); text && text->ActiveInHierarchy()) json.Int(k);
        json.EndArray();
        json.Key("hands").BeginArray();
        for (int k = 1; k <= 5; ++k)
            if (Node* hand = tutorial->Hand(k); hand && hand->ActiveInHierarchy()) json.Int(k);
        json.EndArray();
        json.EndObject();
    }
    if (auto* settings = world.scene.FindComponent<KestoTemplate::SettingsPanel>()) {
        const auto* data = KestoTemplate::DataManager::instance.Get();
        json.Key("settings").BeginObject();
        json.Key("open").Bool(settings->IsOpen());
        json.Key("sound").Bool(!data || data->sound);
        json.Key("vibration").Bool(!data || data->vibration);
        json.EndObject();
    }
    json.Key("language").String(world.texts.Code());
    json.EndObject();
}

}  // namespace

std::optional<Area> MarketGame::ButtonArea(engine::World& world, const std::string& name, std::string& error) {
    const Control* control = nullptr;
    std::string names;
    for (const Control& c : Controls()) {
        if (name == c.name) control = &c;
        names += (names.empty() ? "" : ", ") + std::string(c.name);
    }
    if (!control) {
        error = "there is no button " + name + " (the buttons: " + names + ")";
        return std::nullopt;
    }
    engine::Button* button = control->button(world);
    auto* rect = button ? button->GetComponent<engine::RectTransform>() : nullptr;
    const engine::Rect r = rect ? world.ui.ScreenRect(*rect) : engine::Rect{};
    if (!button || !rect || !world.ui.IsPressable(*button) || r.Size().x <= 0.0f || r.Size().y <= 0.0f) {
        error = "button:" + name + " is not shown (hidden, at zero scale or resting)";
        return std::nullopt;
    }
    if (world.ui.ButtonAt(r.Center()) != button) {
        error = "button:" + name + " is covered by another control";
        return std::nullopt;
    }
    // The word on the control, if it has one: its size on screen goes with the canvas's scale.
    std::optional<float> caption;
    if (const engine::Text* word = button->node().GetComponentInChildren<engine::Text>();
        word && !word->text.empty() && word->node().ActiveInHierarchy()) {
        float scale = world.ui.ScaleFactor();
        for (const Node* n = &word->node(); n && n != button->node().Parent(); n = n->Parent()) scale *= n->localScale.y;
        caption = engine::kFontCapHeight * word->fontSize * scale;
    }
    return Area{r.Center(), r, caption};
}

const Control* MarketGame::ControlOfButton(engine::World& world, const engine::Button* button) {
    if (!button) return nullptr;
    for (const Control& control : Controls())
        if (control.button(world) == button) return &control;
    return nullptr;
}

void MarketGame::Install(engine::World& world) { content::InstallMarket(world); }

std::optional<Vec2> MarketGame::TargetPoint(engine::World& world, const std::string& kind, const std::string& argument,
                                            std::string& error) {
    const auto area = TargetArea(world, kind, argument, error);
    if (!area) return std::nullopt;
    return area->point;
}

std::optional<Area> MarketGame::TargetArea(engine::World& world, const std::string& kind, const std::string& argument,
                                           std::string& error) {
    FoodManager2* board = FoodManager2::Instance();
    if (kind == "platform") {
        if (board)
            for (const auto& handle : board->platforms) {
                PlatformController* p = handle.Get();
                if (!p || std::to_string(p->platformID) != argument) continue;
                for (Node* model : {p->platformModel.Get(), p->lockModel.Get()})
                    if (model && model->ActiveInHierarchy())
                        if (auto area = TappableArea(world, *model, PriceOf(*model))) return area;
                error = "platform:" + argument + " is not shown (locked and not yet offered)";
                return std::nullopt;
            }
        error = "there is no platform " + argument;
        return std::nullopt;
    }
    if (kind == "lock") {
        for (LockController* lock : Locks(world)) {
            if (std::to_string(lock->lockID) != argument) continue;
            if (auto area = TappableArea(world, lock->node(), lock->priceText.Get())) return area;
            error = "lock:" + argument + " is not shown";
            return std::nullopt;
        }
        error = "there is no lock " + argument;
        return std::nullopt;
    }
    if (kind == "customer" || kind == "place") {
        long long wanted = -1;
        char* end = nullptr;
        wanted = std::strtoll(argument.c_str(), &end, 10);
        if (argument.empty() || *end) {
            error = kind + " takes a number, e.g. " + kind + ":1";
            return std::nullopt;
        }
        CustomerController* spawner = CustomerController::Instance();
        for (CustomerMove* customer : Customers(world)) {
            const bool match = kind == "customer"
                                   ? CustomerNumber(*customer) == wanted
                                   : (customer->phase == CustomerPhase::WalkingIn || customer->phase == CustomerPhase::Turning ||
                                      customer->phase == CustomerPhase::Waiting) &&
                                         spawner && spawner->PlaceOf(customer->lastPointToMove.Get()) == wanted;
            if (!match) continue;
            // A customer's collider is off while it walks: its point is where it stands.
            if (auto area = ColliderArea(world, customer->node())) return area;
            error = kind + ":" + argument + " is not shown";
            return std::nullopt;
        }
        error = kind == "customer" ? "there is no customer " + argument : "no customer stands at or walks to place " + argument;
        return std::nullopt;
    }
    if (kind == "button") return ButtonArea(world, argument, error);
    error = "there are no " + kind + " targets in the game yet";
    return std::nullopt;
}

// Writes members into an object the caller has already opened and will close. Values that need a
// manager are left out when it is absent, so a reader must allow for missing keys.
void MarketGame::WriteState(engine::World& world, JsonWriter& json) {
    auto* game = KestoTemplate::GameManager::instance.Get();
    if (game) {
        json.Key("money").Int(game->money);
        json.Key("level").Int(game->level);
        json.Key("cameraTier").Int(game->cameraTier);
        json.Key("customerSpawnCount").Int(game->customerSpawnCount);
        json.Key("createFoodIndex").Int(game->createFoodIndex);
        json.Key("createCustomerIndex").Int(game->createCustomerIndex);
        if (auto* ui = KestoTemplate::UIManager::instance.Get()) {
            if (ui->foodSlider) json.Key("foodSlider").Float(ui->foodSlider->Value());
            if (ui->customerSlider) json.Key("customerSlider").Float(ui->customerSlider->Value());
        }
        json.Key("foodSliderIncreaseAmount").Float(game->foodSliderIncreaseAmount);
    }
    if (engine::Camera* camera = world.MainCamera()) {
        const engine::Vec3 p = camera->node().Position();
        json.Key("camera").BeginObject();
        json.Key("position").BeginArray().Float(p.x).Float(p.y).Float(p.z).EndArray();
        json.Key("size").Float(camera->orthographicSize);
        json.EndObject();
    }
    FoodManager2* board = FoodManager2::Instance();
    // Everything below depends on this: without a board the state ends here, with no platforms,
    // locks, customers, engine counts or ui.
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
            // Each slot writes exactly one entry, so the position in the array is the slot's
            // index. A kind is given only when the slot is flagged as holding food and the node
            // has a FoodController; a node still referenced with the flag off reads null.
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
        // A lock's owner is told by its parent node: under a platform it is for that platform and
        // also gets its id, otherwise it is listed as for a customer.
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

    CustomerController* spawner = CustomerController::Instance();
    json.Key("customers").BeginArray();
    for (CustomerMove* customer : Customers(world)) {
        json.BeginObject();
        json.Key("id").Int(CustomerNumber(*customer));
        // Without a spawner the place is -1.
        json.Key("place").Int(spawner ? spawner->PlaceOf(customer->lastPointToMove.Get()) : -1);
        json.Key("phase").String(CustomerPhaseName(customer->phase));
        json.Key("tappable").Bool(customer->Tappable());
        json.Key("basket").BeginArray();
        for (const auto& point : customer->foodPoints) {
            // The food in a basket is the first child of each food point. An empty point writes
            // null, which keeps the array as long as the basket has points.
            Node* food = point && point->ChildCount() > 0 ? point->Child(0) : nullptr;
            auto* controller = food ? food->GetComponent<FoodController>() : nullptr;
            if (controller)
                json.String(FoodTypeName(controller->myType));
            else
                json.Null();
        }
        json.EndArray();
        json.Key("bar").Float(customer->bar ? customer->bar->Value() : 0.0f);
        json.EndObject();
    }
    json.EndArray();
    if (CoinManager* coins = CoinManager::Instance.Get()) {
        json.Key("coins").BeginObject();
        json.Key("flying").Int(coins->Flying());
        json.Key("idle").Int(coins->Idle());
        json.EndObject();
    }
    // What the engine holds now: for telling a quiet market from a busy one, and a leak from a
    // steady size. The coins the pool has made are here, beside the documented `coins`.
    json.Key("engine").BeginObject();
    if (CoinManager* coins = CoinManager::Instance.Get())
        if (const auto* pool = coins->objectPool.Get()) json.Key("coinsMade").Int(pool->MadeCount());
    json.Key("tweens").Int(world.tweens.ActiveTweens());
    json.Key("sequences").Int(world.tweens.ActiveSequences());
    json.Key("endless").Int(world.tweens.EndlessTweens());
    json.Key("ending").Int(world.tweens.EndingTweens());
    json.Key("nodes").Int(world.scene.NodeCount());
    json.Key("components").Int(world.scene.ComponentCount());
    json.EndObject();
    WriteInterface(world, json);
}

// Looks at the spawner's direct children only, and skips a customer already destroyed but still
// attached. With no spawner the list is empty.
std::vector<CustomerMove*> MarketGame::Customers(engine::World& /*world*/) {
    std::vector<CustomerMove*> customers;
    if (CustomerController* spawner = CustomerController::Instance()) {
        const Node& holder = spawner->node();
        for (std::size_t i = 0; i < holder.ChildCount(); ++i)
            if (auto* customer = holder.Child(i)->GetComponent<CustomerMove>(); customer && !customer->IsDestroyed())
                customers.push_back(customer);
    }
    // Numbers in creation order: the spawner's children are in the order they were made.
    std::erase_if(customerNumbers_, [](const auto& entry) { return !engine::ObjectRegistry::Find(entry.first); });
    // Numbering them all here, in child order, keeps numbers in creation order whichever customer
    // is asked about first. The entries of objects that no longer exist were dropped just before,
    // so the table does not grow with every customer served.
    for (CustomerMove* customer : customers) CustomerNumber(*customer);
    return customers;
}

// The first request for an id assigns the next number, later ones find it again. The counter only
// goes up, so dropping an entry does not free its number: if 1, 2 and 3 were given and 2 has left,
// the next customer is 4.
int MarketGame::CustomerNumber(const CustomerMove& customer) {
    for (const auto& [id, number] : customerNumbers_)
        if (id == customer.Id()) return number;
    customerNumbers_.emplace_back(customer.Id(), nextCustomerNumber_);
    return nextCustomerNumber_++;
}

std::vector<std::string> MarketGame::KeyNames() const {
    return {KestoTemplate::GamePanel::kFailKey, KestoTemplate::UIManager::kCloseKey};
}

// The game's own restart is preferred, as it may do more than load the scene; the plain reload
// serves when there is no game manager.
void MarketGame::Restart(engine::World& world) {
    if (auto* game = KestoTemplate::GameManager::instance.Get())
        game->RestartScene();
    else
        world.scenes.ReloadScene();
}

}  // namespace automation
