#pragma once
// The card the settings' toggles sit on, with their names: it is as big as the larger of the two
// toggles is grown, so it opens out of the gear with them and is gone when they are tucked away.
// A press on the card between the toggles stops there, so it never reaches the market under it.

#include "engine/Component.h"
#include "engine/Object.h"
#include "ui/SettingsPanel.h"

namespace KestoTemplate {

class SettingsCard : public engine::Component {
public:
    engine::Handle<SettingsPanel> settings;

protected:
    void Awake() override { Follow(); }
    void Update() override { Follow(); }

private:
    void Follow();
};

}  // namespace KestoTemplate
