#pragma once
// Something in the market besides a shelf that answers a tap on its collider: a lock, which buys
// what it guards or refuses. The board resolves a tap to the platform whose direct child was hit and
// hands the rest to the target on the hit node, so the board need not know what the target is.

class PlatformController;

class TapTarget {
public:
    virtual ~TapTarget() = default;
    // The tap hit this target on a locked platform; the board ends the selection afterwards.
    virtual void TappedOnLockedPlatform(PlatformController& platform) = 0;
    // The tap hit this target outside any platform; the selection stays as it is.
    virtual void TappedOffPlatform() {}
};
