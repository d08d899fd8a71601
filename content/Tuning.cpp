#include "content/Tuning.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "content/FoodKinds.h"

namespace content {

namespace {

// Frames a camera tier on a portrait screen, looking down at `pitchDegrees` from 16.4 units up.
// Heights on the screen are measured in the view's upward direction, where a point y over the floor
// at depth z lies at y cos(pitch) + z sin(pitch). The feet of the nearest row's shelves stand just
// over the bar at the foot of the screen, and the customers' fill bars stay under the row at its top,
// both measured on the squarest screen the game is played on (3:4), where the interface's bands
// take the largest share of the height; the fronts of the stalls' awnings show below the screen's
// top edge. The size is the least that keeps all of that, and never narrower than
// minimumHalfWidth on a 9:16 screen; what a tier gains from that width goes to the top of the view.
// The same fractions hold on every screen shape, as the camera only grows a view (about its
// middle) where the screen is narrower still.
void FrameTier(Tuning& t, float nearestZ, float pitchDegrees) {
    const float s = std::sin(pitchDegrees * engine::kDegToRad);
    const float c = std::cos(pitchDegrees * engine::kDegToRad);
    const float height = 16.4f;
    const auto up = [&](float y, float z) { return y * c + z * s; };
    // The squarest screen, 1080 x 1440, in canvas units, and a little room beside each band.
    const float squarestCanvasHeight = 1440.0f / std::sqrt(1440.0f / 1920.0f);
    const float bandLow = t.bottomBarHeight / squarestCanvasHeight + 0.012f;
    const float bandHigh = 1.0f - t.topBarHeight / squarestCanvasHeight - 0.012f;
    const float wait = t.enterPoints.size() > 2 ? t.enterPoints[2].z : nearestZ;
    struct Top {
        float at;        // height on screen
        float fraction;  // of the screen's height, from the bottom, that it must stay under
    };
    const Top tops[] = {
        {up(t.customerBarTop, wait), bandHigh},
        {up(t.stallAwningFront.y, wait + t.stallAwningFront.x), 0.995f},
    };
    const float bottom = up(0.0f, nearestZ);  // the foot of the nearest shelves, where their taps start
    float size = t.minimumHalfWidth / (9.0f / 16.0f) + 0.001f;
    for (const Top& top : tops) size = std::max(size, (top.at - bottom) / (2.0f * (top.fraction - bandLow)));
    const float middle = bottom + (0.5f - bandLow) * 2.0f * size;
    t.cameraTierList.push_back({0.0f, height, (middle - height * c) / s});
    t.cameraSizeList.push_back(size);
}

}  // namespace

Tuning MarketTuning() {
    Tuning t;
    // Rows of four shelves. The first row stands nearest the customers; each camera tier brings the
    // next row, nearer the player, into view.
    // The shelves stand far enough apart for a thumb on a small phone at the widest tier, and the
    // rows close enough for that tier to fit the phone's height.
    const float xs[4] = {-2.22f, -0.74f, 0.74f, 2.22f};
    const float rowStep = t.shelfSize.y + 0.7f;
    // Each shelf, row by row from the customers' side, left to right in a row: its id, its lock's id
    // and its lock's price. Saves keep what was bought under these ids (isLocked<id>, isOpened<id>,
    // customerOpened<lock id>), so an id never changes, and a new shelf takes ids that no shelf, and
    // no lock of a shelf or a customer place (below), has had.
    struct Shelf {
        int id;
        int lockId;
        int lockCost;
    };
    const Shelf rows[][4] = {
        {{1, 1, 40}, {2, 2, 40}, {3, 3, 40}, {4, 4, 40}},
        {{5, 5, 120}, {6, 6, 160}, {7, 7, 200}, {8, 8, 240}},
        {{9, 9, 400}, {10, 10, 500}, {11, 11, 600}, {12, 12, 700}},
    };
    for (std::size_t row = 0; row < std::size(rows); ++row) {
        for (std::size_t col = 0; col < 4; ++col) {
            const Shelf& s = rows[row][col];
            t.platforms.push_back({s.id, {xs[col], 0.0f, -rowStep * static_cast<float>(row)}, true, false, s.lockCost, s.lockId, {}});
            // Buying a row's shelves ends its tier and reveals the next row.
            if (row + 1 < std::size(rows))
                for (const Shelf& next : rows[row + 1]) t.platforms.back().revealsOnTierUp.push_back(next.id);
        }
        if (row + 1 < std::size(rows)) t.opendPlatformIndex.push_back(static_cast<int>(4 * (row + 1)));
    }
    // The first row's first three shelves are open from the first start, its fourth offered for sale.
    for (int col = 0; col < 3; ++col) t.platforms[col].isLocked = false;
    t.platforms[3].isOpened = true;

    t.foods = UnlockOrder();

    // Customers come in from the right, wait beyond the first row facing the player, pay at the
    // checkout on the left and leave to the left. They come in behind the line of those waiting,
    // to its middle, and step forward to their place from there, passing nobody who waits.
    const float wait = t.shelfSize.y + 1.45f;
    // The line leaves room on its left for the checkout's counter, which would hide the feet and
    // the price sign of a customer closer to it; neighbours stand as far apart as the shelves.
    t.enterPoints = {{6.5f, 0, wait + 0.95f}, {0.95f, 0, wait + 1.2f}, {0.36f, 0, wait},
                     {1.82f, 0, wait},        {-1.1f, 0, wait},        {3.28f, 0, wait}};
    // The second place comes within a few customers, the third after the second row of shelves,
    // the fourth after the third. A place's lock id comes from the range of the shelves' locks'
    // ids, and never changes either.
    t.customerPlaces = {{60, 13}, {300, 14}, {900, 15}};
    // Out from the checkout, where nobody waits, along the line it paid on.
    t.exitPoints = {{-4.8f, 0, wait + 0.3f}, {-7.5f, 0, wait + 0.3f}};
    // The checkout stands just left of the first row's far end, with the cashier at its left end,
    // close enough in that the narrowest view keeps all of her.
    t.purchasingPoint = {-2.57f, 0, wait + 0.3f};
    t.customerCase = {-2.72f, 0.9f, wait - 0.9f};
    t.female = {-3.45f, 3.8f, wait - 1.2f};
    t.placeHolder = {0.0f, 2.5f, -3.0f};

    // Each camera tier brings the next row nearer the player into view, the market's top always in
    // view with it.
    for (std::size_t tier = 0; tier < std::size(rows); ++tier) FrameTier(t, -rowStep * static_cast<float>(tier), t.cameraEuler.x);
    return t;
}

int Validate(Tuning& t, engine::Log& log) {
    int mended = 0;
    auto fault = [&](const std::string& line) {
        log.Error("market tuning: " + line);
        ++mended;
    };
    if (t.slotsPerPlatform < 8) {
        fault("slotsPerPlatform is " + std::to_string(t.slotsPerPlatform) + "; a shelf needs at least 8 slots, using 9");
        t.slotsPerPlatform = 9;
    }
    if (t.foods.size() < 2) {
        fault("foods lists " + std::to_string(t.foods.size()) + " templates; the deals need at least 2, adding defaults");
        if (t.foods.empty()) t.foods.push_back(FoodTypes::Apple);
        t.foods.push_back(t.foods[0] == FoodTypes::Banana ? FoodTypes::Apple : FoodTypes::Banana);
    }
    const std::size_t tiers = t.opendPlatformIndex.size() + 1;
    if (t.cameraTierList.empty()) t.cameraTierList.push_back({0.0f, 16.4f, -7.5f});
    if (t.cameraSizeList.empty()) t.cameraSizeList.push_back(6.6f);
    if (t.cameraTierList.size() < tiers) {
        fault("cameraTierList has " + std::to_string(t.cameraTierList.size()) + " entries for " +
              std::to_string(tiers) + " tiers; repeating the last");
        t.cameraTierList.resize(tiers, t.cameraTierList.back());
    }
    if (t.cameraSizeList.size() < tiers) {
        fault("cameraSizeList has " + std::to_string(t.cameraSizeList.size()) + " entries for " +
              std::to_string(tiers) + " tiers; repeating the last");
        t.cameraSizeList.resize(tiers, t.cameraSizeList.back());
    }
    if (t.levelLoopFrom < 1 || t.levelLoopFrom > t.levelCount) {
        fault("levelLoopFrom is " + std::to_string(t.levelLoopFrom) + " with levelCount " + std::to_string(t.levelCount) +
              "; it must lie in 1..levelCount, using 1");
        t.levelCount = std::max(1, t.levelCount);
        t.levelLoopFrom = 1;
    }
    // Saves keep what was bought under the ids, so an id given twice is never mended by giving one
    // of its holders another (that would hand a save's purchase to something else): the first holder
    // keeps it and the other is left out of the market. The customer places' locks take their ids
    // before the shelves' locks do: a place's key holds its purchase, a shelf's lock's always 0 (the
    // shelf's purchase is under the shelf's own id).
    std::map<int, std::string> lockHolders;
    for (std::size_t j = 0; j < t.customerPlaces.size();) {
        const int id = t.customerPlaces[j].lockId;
        const std::string place = "customer place " + std::to_string(j + 1);
        if (lockHolders.emplace(id, place).second) {
            ++j;
            continue;
        }
        fault(place + "'s lock id " + std::to_string(id) + " is " + lockHolders[id] + "'s; leaving this place out");
        t.customerPlaces.erase(t.customerPlaces.begin() + static_cast<std::ptrdiff_t>(j));
        // Its waiting place goes with it, so that the places after it keep the customers a save counts.
        if (t.enterPoints.size() > j + 3) t.enterPoints.erase(t.enterPoints.begin() + static_cast<std::ptrdiff_t>(j + 3));
    }
    std::set<int> ids;
    for (std::size_t i = 0; i < t.platforms.size();) {
        const PlatformTuning& p = t.platforms[i];
        const std::string shelf = "shelf " + std::to_string(p.id);
        if (ids.count(p.id)) {
            fault("shelf id " + std::to_string(p.id) + " is used twice; leaving the second shelf out");
        } else if (lockHolders.count(p.lockId)) {
            fault(shelf + "'s lock id " + std::to_string(p.lockId) + " is " + lockHolders[p.lockId] + "'s; leaving " +
                  shelf + " out");
        } else {
            ids.insert(p.id);
            lockHolders.emplace(p.lockId, shelf + "'s lock");
            ++i;
            continue;
        }
        t.platforms.erase(t.platforms.begin() + static_cast<std::ptrdiff_t>(i));
    }
    if (t.enterPoints.size() < 3) {
        fault("enterPoints has " + std::to_string(t.enterPoints.size()) + " entries; customers need at least 3");
        while (t.enterPoints.size() < 3) t.enterPoints.push_back({0.0f, 0.0f, 7.6f});
    }
    if (t.enterPoints.size() < 3 + t.customerPlaces.size()) {
        fault("enterPoints has " + std::to_string(t.enterPoints.size()) + " entries for " +
              std::to_string(t.customerPlaces.size()) + " customer places; only places with a waiting place are offered");
        t.customerPlaces.resize(t.enterPoints.size() - 3);
    }
    return mended;
}

}  // namespace content
