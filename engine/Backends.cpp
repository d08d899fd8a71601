#include "engine/Backends.h"

namespace engine {

const char* HapticPulseName(HapticPulse pulse) {
    switch (pulse) {
        case HapticPulse::Light: return "light";
        case HapticPulse::Medium: return "medium";
        case HapticPulse::Heavy: return "heavy";
    }
    return "medium";
}

int HapticPulseMilliseconds(HapticPulse pulse) {
    switch (pulse) {
        case HapticPulse::Light: return 25;
        case HapticPulse::Medium: return 50;
        case HapticPulse::Heavy: return 75;
    }
    return 50;
}

}  // namespace engine
