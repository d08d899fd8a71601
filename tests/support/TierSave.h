#pragma once
// The save of a player who has reached a camera tier: the rows of the earlier tiers bought, the
// next row offered, some money, and a number of customer places owned. The layout and picture
// tests start the market from it at every tier.

#include <map>
#include <string>

#include "content/Tuning.h"
#include "engine/Store.h"

namespace testsupport {

// The shelves bought on reaching a tier (the shelves that end the tiers before it), and the
// shelves in view there: those and the ones whose locks the tier shows.
inline int BoughtAt(const content::Tuning& t, int tier) {
    return tier == 0 ? 0 : t.opendPlatformIndex[static_cast<std::size_t>(tier) - 1];
}
inline int ShownAt(const content::Tuning& t, int tier) {
    const auto& ends = t.opendPlatformIndex;
    return tier < static_cast<int>(ends.size()) ? ends[static_cast<std::size_t>(tier)] : static_cast<int>(t.platforms.size());
}
inline int TierCount(const content::Tuning& t) { return static_cast<int>(t.opendPlatformIndex.size()) + 1; }

inline std::map<std::string, engine::StoreValue> SaveAtTier(const content::Tuning& t, int tier, int places, int money = 10) {
    std::map<std::string, engine::StoreValue> save;
    const auto put = [&save](const std::string& key, int value) { save[key] = engine::StoreValue::Int(value); };
    for (const content::PlatformTuning& p : t.platforms) {
        put("isLocked" + std::to_string(p.id), !p.isLocked || p.id <= BoughtAt(t, tier) ? 0 : 1);
        put("isOpened" + std::to_string(p.id), p.id <= ShownAt(t, tier) ? 1 : 0);
    }
    put("cameraTier", tier);
    put("money", money);
    put("customerSpawnCount", places);
    const int firstPlaces = t.PlaceCount() - static_cast<int>(t.customerPlaces.size());
    for (std::size_t j = 0; j < t.customerPlaces.size(); ++j)
        put("customerOpened" + std::to_string(t.customerPlaces[j].lockId), static_cast<int>(j) + firstPlaces < places ? 1 : 0);
    return save;
}

}  // namespace testsupport
