#pragma once
// The market's scene data in one table: the shelves and their locks, the food kinds in the order
// they unlock, the camera tiers, the progress steps, the customers' paths and the interface layout.
// Everything a designer would tune lives here, not in the components.

#include <string>
#include <vector>

#include "board/FoodTypes.h"
#include "engine/Log.h"
#include "engine/Math.h"

namespace content {

struct PlatformTuning {
    int id;  // the shelf's keys are isLocked<id> and isOpened<id>
    engine::Vec3 position;  // the near end of the shelf, at floor height
    bool isLocked;
    bool isOpened;
    int lockCost;
    int lockId;  // its lock's key is customerOpened<lockId>, from one range with the places' locks
    std::vector<int> revealsOnTierUp;  // ids of the platforms whose locks this purchase may reveal
};

struct Tuning {
    // Shelves: long tables running away from the camera, slot 0 at the near end.
    int slotsPerPlatform = 9;
    float slotSpacing = 0.5f;
    float firstSlotOffset = 0.38f;  // from the shelf's near end
    float slotHeight = 0.55f;       // the shelf top
    engine::Vec2 shelfSize{1.05f, 4.76f};
    float tapHeight = 0.3f;  // how far over the shelf top a tap still meets the shelf (over its foods)
    std::vector<PlatformTuning> platforms;

    // The food templates' kinds in the order they unlock (the kinds' own table, FoodKinds.h, gives
    // that order, their prices and their looks); the deals draw from the first createFoodIndex + 2.
    std::vector<FoodTypes> foods;

    // Camera tiers: position and orthographic size of each tier, and the number of unlocked shelves
    // at which each tier gives way to the next.
    engine::Vec3 cameraEuler{55.0f, 0.0f, 0.0f};
    float minimumHalfWidth = 3.95f;  // world units kept in view across, whatever the screen's shape
    std::vector<engine::Vec3> cameraTierList;
    std::vector<float> cameraSizeList;
    std::vector<int> opendPlatformIndex;

    // Progress and levels.
    float foodSliderIncreaseAmount = 0.1f;
    float customerSliderIncreaseAmount = 0.25f;
    int levelCount = 10;
    int levelLoopFrom = 3;
    bool autoLevel = true;

    // Customers: entry waypoints and waiting places, the way out, the checkout and its cashier.
    // enterPoints[0] and [1] are the way in; [2] on are waiting places: the first is the place
    // every market starts with, each later one is where the customer of a bought place waits,
    // under that place's lock.
    std::vector<engine::Vec3> enterPoints;
    struct CustomerPlace {
        int lockCost;
        int lockId;  // from one range with the shelves' locks: both kinds' key is customerOpened<lockId>
    };
    std::vector<CustomerPlace> customerPlaces;  // bought in this order, at enterPoints[3], [4]...
    // The waiting places, those of the first start and those to buy.
    int PlaceCount() const { return enterPoints.size() > 2 ? static_cast<int>(enterPoints.size()) - 2 : 0; }
    unsigned coinPoolSize = 8;                  // coins made before the first payment

    // The music, quiet under the effects.
    float musicVolume = 0.3f;
    std::vector<engine::Vec3> exitPoints;
    engine::Vec3 purchasingPoint{0.0f};
    // A customer whose basket is full stands checkoutPause seconds, then walks to the checkout in
    // checkoutWalk seconds and pays there.
    float checkoutPause = 0.2f;
    float checkoutWalk = 0.75f;
    engine::Vec3 customerCase{0.0f};
    engine::Vec3 female{0.0f};
    // What every camera tier keeps in view above the shelves: the top of a waiting customer's fill
    // bar over the floor, and the front edge of the stalls' awnings (beyond the first waiting place,
    // and its height).
    float customerBarTop = 3.0f;
    engine::Vec2 stallAwningFront{2.5f, 2.05f};
    // The stalls at the market's sides, their counters turned to the shelves: how far out they
    // stand, and how far their awnings reach from there towards the shelves and away. They stand
    // beyond a phone's view of the widest tier and whole in a tablet's, never cut by its edge.
    float sideStallX = 6.75f;
    engine::Vec2 sideStallReach{0.95f, 0.55f};

    // The interface's two bands over the market, in canvas units: the bar at the foot of the screen
    // (the deal button between the two progress bars) and the row at its top (the money counter,
    // the level and the round buttons). Every camera tier keeps the market between them.
    float bottomBarHeight = 184.0f;
    float topBarHeight = 160.0f;

    // Where the larger deal's foods start from, and the deal button (canvas units from the bottom
    // centre, in the bottom bar); a press dips it to dealButtonPressedY and back.
    engine::Vec3 placeHolder{0.0f};
    engine::Vec2 dealButtonSize{300.0f, 132.0f};
    float dealButtonY = 26.0f;
    float dealButtonPressedY = 21.0f;
};

// The market as shipped.
Tuning MarketTuning();

// Catches what cannot work (camera lists shorter than the tiers need, fewer than two food
// templates, shelves with fewer than eight slots, an id given twice), logs one error line for each
// value at fault, and puts a safe value in its place; a shelf or a customer place whose id another
// has already is left out, as saves keep purchases under the ids. Returns how many it mended.
int Validate(Tuning& tuning, engine::Log& log);

}  // namespace content
