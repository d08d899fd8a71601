#include "ui/SettingsCard.h"

#include <algorithm>

#include "engine/Node.h"

namespace KestoTemplate {

void SettingsCard::Follow() {
    const SettingsPanel* panel = settings.Get();
    float grown = 0.0f;
    if (panel)
        for (const auto& toggle : {panel->soundButton, panel->vibrationButton})
            if (const engine::RectTransform* rect = toggle.Get()) grown = std::max(grown, rect->node().localScale.x);
    node().localScale = engine::Vec3(grown);
}

}  // namespace KestoTemplate
