#include "tools/proof/Snapshot.h"

#include <algorithm>
#include <initializer_list>

#include "apps/automation/Json.h"

namespace proof {

using automation::BoolOr;
using automation::FoodKinds;
using automation::JsonPath;
using automation::JsonValue;
using automation::NumberOr;
using automation::TopFoodKind;

namespace {

int Int(const JsonValue* value, int fallback = 0) { return static_cast<int>(NumberOr(value, fallback)); }

}  // namespace

int ShelfView::Filled() const { return automation::FilledCount(slots); }
std::string ShelfView::TopKind() const { return TopFoodKind(slots); }
int ShelfView::Run() const { return automation::TopRunLength(slots); }

int CustomerView::Filled() const { return automation::FilledCount(basket); }
std::string CustomerView::TopKind() const { return TopFoodKind(basket); }

const ShelfView* Snapshot::Shelf(int id) const {
    for (const ShelfView& s : shelves)
        if (s.id == id) return &s;
    return nullptr;
}

const CustomerView* Snapshot::Customer(int id) const {
    for (const CustomerView& c : customers)
        if (c.id == id) return &c;
    return nullptr;
}

const LockView* Snapshot::LockFor(int platform) const {
    for (const LockView& l : locks)
        if (l.forPlatform && l.platform == platform) return &l;
    return nullptr;
}

const LockView* Snapshot::Lock(int id) const {
    for (const LockView& l : locks)
        if (l.id == id) return &l;
    return nullptr;
}

int Snapshot::Foods() const {
    int n = 0;
    for (const ShelfView& s : shelves) n += s.Filled();
    for (const CustomerView& c : customers) n += c.Filled();
    return n;
}

int Snapshot::OpenShelves() const {
    return static_cast<int>(std::count_if(shelves.begin(), shelves.end(), [](const ShelfView& s) { return s.model; }));
}

long long Snapshot::Stored(const std::string& key, long long fallback) const {
    const auto it = store.find(key);
    return it == store.end() ? fallback : static_cast<long long>(it->second);
}

bool ReadSnapshot(const std::string& line, Snapshot& out, std::string& error) {
    const auto state = automation::ParseJson(line, error);
    if (!state) return false;
    if (state->type != JsonValue::Type::Object || !state->Member("frame")) {
        error = "not a state line: " + automation::Excerpt(line);
        return false;
    }
    Snapshot s;
    s.frame = static_cast<long long>(NumberOr(state->Member("frame")));
    s.time = NumberOr(state->Member("time"));
    s.money = static_cast<long long>(NumberOr(state->Member("money")));
    s.level = Int(state->Member("level"));
    s.cameraTier = Int(state->Member("cameraTier"));
    s.customerSpawnCount = Int(state->Member("customerSpawnCount"));
    if (const JsonValue* selected = state->Member("selected"); selected && selected->type == JsonValue::Type::Object) {
        s.selectedPlatform = Int(selected->Member("platform"));
        if (const JsonValue* kind = selected->Member("kind")) s.selectedKind = kind->text;
        s.selectedFoods = Int(selected->Member("foods"));
    }
    if (const JsonValue* platforms = state->Member("platforms"))
        for (const JsonValue& p : platforms->items) {
            ShelfView shelf;
            shelf.id = Int(p.Member("id"));
            shelf.locked = BoolOr(p.Member("locked"));
            shelf.opened = BoolOr(p.Member("opened"));
            shelf.model = BoolOr(p.Member("model"));
            shelf.lock = BoolOr(p.Member("lock"));
            shelf.slots = FoodKinds(p.Member("slots"));
            shelf.pulse = BoolOr(p.Member("pulse"));
            s.shelves.push_back(std::move(shelf));
        }
    if (const JsonValue* customers = state->Member("customers"))
        for (const JsonValue& c : customers->items) {
            CustomerView customer;
            customer.id = Int(c.Member("id"));
            customer.place = Int(c.Member("place"), -1);
            if (const JsonValue* phase = c.Member("phase")) customer.phase = phase->text;
            customer.tappable = BoolOr(c.Member("tappable"));
            customer.basket = FoodKinds(c.Member("basket"));
            s.customers.push_back(std::move(customer));
        }
    if (const JsonValue* locks = state->Member("locks"))
        for (const JsonValue& l : locks->items) {
            LockView lock;
            lock.id = Int(l.Member("id"));
            const JsonValue* what = l.Member("for");
            lock.forPlatform = what && what->text == "platform";
            lock.platform = Int(l.Member("platform"));
            lock.cost = Int(l.Member("cost"));
            lock.active = BoolOr(l.Member("active"));
            s.locks.push_back(lock);
        }
    s.coinsFlying = Int(JsonPath(*state, {"coins", "flying"}));
    s.coinsIdle = Int(JsonPath(*state, {"coins", "idle"}));
    s.coinsMade = Int(JsonPath(*state, {"engine", "coinsMade"}));
    s.tweens = Int(JsonPath(*state, {"engine", "tweens"}));
    s.sequences = Int(JsonPath(*state, {"engine", "sequences"}));
    s.endless = Int(JsonPath(*state, {"engine", "endless"}));
    s.ending = Int(JsonPath(*state, {"engine", "ending"}));
    s.nodes = Int(JsonPath(*state, {"engine", "nodes"}));
    s.components = Int(JsonPath(*state, {"engine", "components"}));
    s.sound = BoolOr(JsonPath(*state, {"ui", "settings", "sound"}), true);
    s.vibration = BoolOr(JsonPath(*state, {"ui", "settings", "vibration"}), true);
    s.reveal = BoolOr(JsonPath(*state, {"ui", "reveal"}));
    const JsonValue* end = JsonPath(*state, {"ui", "panels", "end"});
    s.endPanel = end && end->type == JsonValue::Type::String;
    s.tutorial = BoolOr(JsonPath(*state, {"ui", "panels", "tutorial"}));
    s.dealButton = BoolOr(JsonPath(*state, {"ui", "dealButton"}));
    for (const char* list : {"texts", "hands"})
        if (const JsonValue* shown = JsonPath(*state, {"ui", "tutorial", list}))
            s.guideTexts += static_cast<int>(shown->items.size());
    if (const JsonValue* store = state->Member("store"); store && store->type == JsonValue::Type::Object)
        for (const auto& [key, value] : store->members)
            if (value.type == JsonValue::Type::Number) s.store[key] = value.number;
    if (const JsonValue* events = state->Member("events"))
        for (const JsonValue& e : events->items)
            if (e.items.size() >= 3 && e.items[0].text == "log" && e.items[1].text == "error") s.errors.push_back(e.items[2].text);
    out = std::move(s);
    return true;
}

}  // namespace proof
