#pragma once
// The deal: a press brings, on every open platform, a fresh run of one randomly drawn kind on top
// of the foods already there. Suffle, the small deal, only fills free slots; SuffleMore, the larger
// deal, first makes room with the overflow rule and rests the button for 0.75 s.

#include "engine/Component.h"
#include "engine/Node.h"
#include "engine/Object.h"
#include "engine/Ui.h"

class PlatformController;

class SuffleController : public engine::Component {
public:
    engine::Handle<engine::Button> button;
    engine::Handle<engine::Node> placeHolder;
    // The deal button's height at rest and while pressed (its anchored y): the scene's tuning.
    float buttonRestY = 0.0f;
    float buttonPressedY = 0.0f;

    void Suffle() { Deal(false); }
    void SuffleMore() { Deal(true); }
    void ButtonRoutine();

private:
    void Deal(bool larger);
};
