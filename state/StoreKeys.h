#pragma once
// The names the game keeps its values under in the key-value store, and what a sound stored value
// of each looks like. Saved files rely on these names: they never change. A family key is the name
// followed by an id's decimal digits ("isLocked4"). At start the data manager reads every stored
// value against the rules below: one that does not fit (out of range, or of the other type) is read
// as the nearest value that does, said in one error line, and stored as corrected.

#include <climits>
#include <string>

namespace keys {

inline constexpr const char* kLevel = "level";
inline constexpr const char* kMoney = "money";
inline constexpr const char* kSound = "sound";
inline constexpr const char* kVibration = "vibration";
inline constexpr const char* kCustomerSpawnCount = "customerSpawnCount";
inline constexpr const char* kCameraTier = "cameraTier";
inline constexpr const char* kSucceedAmountFood = "succeedAmountFood";
inline constexpr const char* kSucceedAmountCustomer = "succeedAmountCustomer";
inline constexpr const char* kCreateFoodIndex = "createFoodIndex";
inline constexpr const char* kCreateCustomerIndex = "createCustomerIndex";
// Families, followed by a platform's or a lock's id.
inline constexpr const char* kIsOpened = "isOpened";
inline constexpr const char* kIsLocked = "isLocked";
inline constexpr const char* kCustomerOpened = "customerOpened";
// Present while a level's start has been reported and the level has not ended yet.
inline constexpr const char* kLevelStarted = "Tavora";
// How often the tutorial panel of that name has been shown to the end.
inline constexpr const char* kTutorialSample = "tutorial-sample";

// The family keys of one platform or lock.
inline std::string IsOpened(int platformId) { return kIsOpened + std::to_string(platformId); }
inline std::string IsLocked(int platformId) { return kIsLocked + std::to_string(platformId); }
inline std::string CustomerOpened(int lockId) { return kCustomerOpened + std::to_string(lockId); }

// A stored value's rule: its type and the range it must lie in. `fallback` is what a value that
// gives no number (a float that is not a number) is read as; a family has no value of its own to
// fall back to, so such a key is deleted and its reader writes its first value again.
struct StoredValueRule {
    const char* key;
    bool family;
    bool isFloat;
    long long min;
    long long max;
    int fallback;
};

inline constexpr StoredValueRule kStoredValueRules[] = {
    {kLevel, false, false, 1, INT_MAX, 1},
    {kMoney, false, false, INT_MIN, INT_MAX, 0},  // a debt stays a debt
    {kSound, false, false, INT_MIN, INT_MAX, 1},
    {kVibration, false, false, INT_MIN, INT_MAX, 1},
    {kCustomerSpawnCount, false, false, 1, INT_MAX, 1},
    {kCameraTier, false, false, 0, INT_MAX, 0},
    {kSucceedAmountFood, false, true, 0, 1, 0},  // a progress bar's value
    {kSucceedAmountCustomer, false, true, 0, 1, 0},
    {kCreateFoodIndex, false, false, 0, INT_MAX, 0},
    {kCreateCustomerIndex, false, false, 0, INT_MAX, 0},
    {kIsOpened, true, false, INT_MIN, INT_MAX, 0},
    {kIsLocked, true, false, INT_MIN, INT_MAX, 0},
    {kCustomerOpened, true, false, INT_MIN, INT_MAX, 0},
};

}  // namespace keys
