#include "customers/CustomerController.h"

#include <algorithm>

#include "customers/CustomerMove.h"
#include "customers/LockController.h"
#include "engine/Store.h"
#include "engine/World.h"
#include "state/GameEvents.h"
#include "state/GameManager.h"
#include "state/StoreKeys.h"

using engine::Handle;
using engine::Node;
using engine::Vec3;

int CustomerController::PlaceCount() const { return std::max(0, static_cast<int>(enterPointList.size()) - 2); }

void CustomerController::Start() {
    auto* game = KestoTemplate::GameManager::instance.Get();
    int count = game ? game->customerSpawnCount : 1;
    // A stored count that does not fit is read as the nearest that does, stored, with one line.
    const auto mend = [&](int mended, const std::string& why) {
        world().log.Error("the stored customerSpawnCount " + std::to_string(count) + " " + why + "; reading it as " +
                          std::to_string(mended));
        count = mended;
        game->customerSpawnCount = mended;
        world().store.SetInt(keys::kCustomerSpawnCount, mended);
        world().store.Flush();
    };
    // Every place the player has bought has its customer, whatever the count says.
    const int places = PlaceCount();
    int owned = places - static_cast<int>(placeLocks.size());
    for (const auto& handle : placeLocks)
        if (handle && handle->customerOpened) ++owned;
    if (game && owned > 0 && count < owned && count >= 1)
        mend(owned, "is below the " + std::to_string(owned) + " customer places owned");
    // A count the scene cannot seat.
    if (game && places > 0 && (count < 1 || count > places))
        mend(std::clamp(count, 1, places), "does not fit the market's " + std::to_string(places) + " customer places");
    // Places are bought in order: only the next one's lock is offered.
    bool offered = false;
    for (const auto& handle : placeLocks) {
        LockController* lock = handle.Get();
        if (!lock || lock->customerOpened) continue;
        lock->node().SetActive(!offered);
        offered = true;
    }
    for (int i = 0; i < count && i + 2 < static_cast<int>(enterPointList.size()); ++i)
        world().routines.Start(this, CreateCustomer(enterPointList[static_cast<std::size_t>(i) + 2], 0.2f));
}

engine::Routine CustomerController::CreateCustomer(Handle<Node> lastPoint, float duration) {
    Handle<CustomerController> self(this);
    return engine::Routine().Wait(duration).Then([self, lastPoint] {
        if (self && lastPoint) self->SetUpCustomer(*lastPoint, false);
    });
}

CustomerMove* CustomerController::SetUpCustomer(Node& lastPoint, bool bought) {
    if (!customerPrefab || enterPointList.size() < 2 || !enterPointList[0] || !enterPointList[1]) return nullptr;
    const Vec3 entry = enterPointList[0]->Position();
    const Vec3 second = enterPointList[1]->Position();
    engine::TweenManager& tweens = world().tweens;
    Node& copy = world().Instantiate(*customerPrefab, &node());
    copy.SetPosition(entry);
    auto* customer = copy.GetComponent<CustomerMove>();
    if (!customer) return nullptr;
    customer->SetTappable(false);
    copy.SetActive(false);
    copy.localScale = Vec3(0.0f);
    copy.SetActive(true);
    if (bought)
        tweens.Scale(copy, Vec3(1.3f), 0.5f).SetEase(engine::Ease::OutBack);
    else
        copy.localScale = Vec3(1.3f);
    availableCustomers.emplace_back(customer);
    customer->controller = this;
    if (engine::Animator* animator = customer->animator.Get()) animator->speed = customer->speed / 5.0f;
    customer->purchasingPoint = purchasingPoint;
    customer->lastPointToMove = &lastPoint;
    customer->phase = CustomerPhase::WalkingIn;

    Handle<CustomerMove> handle(customer);
    const auto keepBarTilt = [handle] {
        if (handle) handle->KeepBarTilt();
    };
    tweens.Path(copy, {entry, second, lastPoint.Position()}, 0.75f, 10, 0.001f)
        .OnUpdate(keepBarTilt)
        .OnComplete([handle, keepBarTilt] {
            CustomerMove* c = handle.Get();
            if (!c) return;
            c->Stop();  // a waiting customer stands still
            c->phase = CustomerPhase::Turning;
            c->world()
                .tweens.LocalRotate(c->node(), {0.0f, -180.0f, 0.0f}, 0.2f)
                .OnUpdate(keepBarTilt)
                .OnComplete([handle] {
                    if (CustomerMove* waiting = handle.Get()) {
                        waiting->SetTappable(true);
                        waiting->phase = CustomerPhase::Waiting;
                    }
                });
        });
    return customer;
}

void CustomerController::CheckMoneyForCustomer(LockController& lock) {
    if (lock.customerOpened) return;  // bought already, its shrink still running
    auto* game = KestoTemplate::GameManager::instance.Get();
    const int money = game ? game->Spendable() : 0;
    if (money < lock.lockCost) {
        GameEvents::Raise(GameEvent::Refused);
        lock.lockedLockMove();
        return;
    }
    GameEvents::Raise(GameEvent::Bought, lock.lockCost);
    lock.OpenTheLockCustomer();
    BuyCustomer(lock);
}

void CustomerController::BuyCustomer(LockController& lock) { SetUpCustomer(lock.node(), true); }

void CustomerController::ShowNextPlaceLock() {
    for (const auto& handle : placeLocks) {
        LockController* lock = handle.Get();
        if (!lock || lock->customerOpened) continue;
        Node& n = lock->node();
        if (!n.ActiveSelf()) {
            const Vec3 scale = n.localScale;
            n.localScale = Vec3(0.0f);
            n.SetActive(true);
            world().tweens.Scale(n, scale, 0.2f).SetEase(engine::Ease::OutBack);
        }
        return;
    }
}

int CustomerController::PlaceOf(const Node* waitingPlace) const {
    if (!waitingPlace) return -1;
    for (std::size_t i = 2; i < enterPointList.size(); ++i)
        if (enterPointList[i].Get() == waitingPlace) return static_cast<int>(i) - 2;
    // The bought places come after the places the scene starts with.
    const int first = PlaceCount() - static_cast<int>(placeLocks.size());
    for (std::size_t j = 0; j < placeLocks.size(); ++j)
        if (placeLocks[j] && &placeLocks[j]->node() == waitingPlace) return first + static_cast<int>(j);
    return -1;
}
