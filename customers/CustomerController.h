#pragma once
// The customer spawner. At the scene's start it brings in one customer for every customer place
// the player owns; it makes each new customer (a replacement, or the customer of a place just
// bought) walk in from the entry along the path to its waiting place. The locks of the places not
// yet bought are its child nodes, at the spots where their customers will wait; places are bought
// in order, so only the next one's lock is shown.

#include <vector>

#include "engine/Node.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/Routine.h"
#include "state/Singleton.h"

class CustomerMove;
class LockController;

class CustomerController : public SingletonDestroyMono<CustomerController> {
public:
    std::vector<engine::Handle<engine::Node>> pointList;
    // [0] where customers appear, [1] the second waypoint, [2]... the waiting places of the
    // customers that exist at the scene's start.
    std::vector<engine::Handle<engine::Node>> enterPointList;
    std::vector<engine::Handle<engine::Node>> exitPointList;
    std::vector<engine::Handle<CustomerController>> customers;
    std::vector<engine::Handle<CustomerMove>> availableCustomers;
    engine::TemplateRef customerPrefab;
    engine::Handle<engine::Node> purchasingPoint;
    // A served customer stands checkoutPause seconds, then walks to the checkout in checkoutWalk
    // seconds (the market's tuning gives both).
    float checkoutPause = 0.0f;
    float checkoutWalk = 0.0f;
    float direction = 1.0f;
    // The locks of the customer places, in the order they are bought.
    std::vector<engine::Handle<LockController>> placeLocks;

    // A routine that, after `duration` seconds, brings in one customer who walks to `lastPoint`.
    engine::Routine CreateCustomer(engine::Handle<engine::Node> lastPoint, float duration);
    // A tap on a customer place's lock: buy the place when the money reaches its price.
    void CheckMoneyForCustomer(LockController& lockController);
    // The new customer of a place just bought: at once, growing in while it walks to the lock's spot.
    void BuyCustomer(LockController& lockController);
    // Shows the lock of the next place to buy (after one is bought).
    void ShowNextPlaceLock();

    // The index of a waiting place: the scene-start places in order, then the bought places in
    // the order of their locks; -1 for a node that is none of them.
    int PlaceOf(const engine::Node* waitingPlace) const;
    // How many customers the scene's places can hold.
    int PlaceCount() const;

protected:
    void Start() override;

private:
    CustomerMove* SetUpCustomer(engine::Node& lastPoint, bool bought);
};
