#pragma once
// A lock: a price sign with a padlock over a locked platform or an unowned customer place. Tapping
// it buys what it guards when the money not yet promised reaches its price; otherwise the sign
// flashes red and the padlock wiggles. The sign's tint (green while the lock is affordable) is the
// interface's to set; a red flash returns to whatever the tint is when the flash ends. A purchase is
// made in memory at the tap and stored with its price, in one flush, when the lock has shrunk.
// Buying the platform that completes a camera tier moves the camera out and brings the locks of the
// next platforms into view; the tier and the revealed locks are stored in that same flush.

#include <vector>

#include "board/TapTarget.h"
#include "engine/Camera.h"
#include "engine/Component.h"
#include "engine/Graphics.h"
#include "engine/Math.h"
#include "engine/Node.h"
#include "engine/Object.h"
#include "state/GameManager.h"

class PlatformController;

class LockController : public engine::Component, public TapTarget {
public:
    int lockCost = 40;
    engine::Handle<engine::Node> lockImage;              // the padlock, set by the lock's builder
    engine::Handle<engine::SpriteRenderer> platformImage;  // the price sign, the lock's own sprite
    engine::Handle<engine::TextMesh> priceText;           // the price, set by the lock's builder
    int tekrarSayisi = 2;                                 // wiggle cycles left in a refusal
    int lockID = 0;
    bool customerOpened = false;
    std::vector<engine::Handle<PlatformController>> targetPlatforms;

    // Reads the lock's bought state from the store, or writes its own there on the first start,
    // and switches a bought lock off; once. Awake does it for a lock that is shown; the market's
    // builder does it as it makes each lock, so that a lock whose shelf or tier hides it keeps
    // its key too.
    void Restore();
    void GetTheLockInfo();
    void TappedOnLockedPlatform(PlatformController& platform) override { CheckMoneyForLock(&platform); }
    // A customer place's lock sits under the customer spawner, which decides on the purchase.
    void TappedOffPlatform() override;
    void CheckMoneyForLock(PlatformController* platform);
    void OpenTheLock(PlatformController& platform);
    // Buys this lock's customer place: one more customer at once; stored with the price when the
    // lock has shrunk.
    void OpenTheLockCustomer();
    using StoredKeys = KestoTemplate::GameManager::StoredKeys;
    // The tier-up test after a shelf is bought. A tier-up moves the camera out and brings the
    // locks of targetPlatforms into view; it returns the keys it changed, which the purchase stores.
    StoredKeys OpenOtherPlatforms(PlatformController& platform) { return TierUp(platform); }
    StoredKeys TierUp(PlatformController& platform);
    // Takes the price and stores it with the purchase's keys, in one flush.
    void SetMoney(int decreaseAmount, const StoredKeys& purchase);
    void lockedLockMove();

    // The sign's colour at rest; during a red flash the sign shows it again as the flash ends.
    void SetTint(const engine::Color& color);
    const engine::Color& Tint() const { return tint_; }

protected:
    void Awake() override;
    void Start() override;

private:
    void WiggleCycle();
    void ShowTint();
    void SetPriceText();
    engine::Handle<engine::Camera> camera2;
    engine::Color tint_{1.0f};
    float flash_ = 0.0f;  // how red the sign is, 0..1
    bool restored_ = false;
};
