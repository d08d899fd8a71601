#pragma once
// The guided first game, as the board and the customers see it: while it runs they report what
// the player did (a select, an accepted move, an accepted hand-over) and a deal ends it. The
// interface's tutorial manager implements it and registers itself for its scene.

#include "engine/Component.h"
#include "engine/Object.h"

class Tutorial {
public:
    virtual ~Tutorial() = default;
    // True once the tutorial has ended; callers report nothing then.
    virtual bool WannaCloseTutorial() const = 0;
    // The phases, as the tutorial numbers them: the start (the tutorial's own), a select, an
    // accepted move, a second move (which nobody reports), an accepted hand-over.
    static constexpr int kPhaseStart = 0;
    static constexpr int kPhaseSelected = 1;
    static constexpr int kPhaseMoved = 2;
    static constexpr int kPhaseMovedAgain = 3;
    static constexpr int kPhaseHandedOver = 4;
    virtual void NextPhase(int phaseNumber) = 0;
    virtual void CloseAllTutorialObjects() = 0;

    // The tutorial of the running scene, or null.
    static Tutorial* Running() {
        engine::Component* component = registered_.Get();
        auto* tutorial = dynamic_cast<Tutorial*>(component);
        return tutorial && !tutorial->WannaCloseTutorial() ? tutorial : nullptr;
    }
    // Reports a phase when the tutorial runs.
    static void Report(int phaseNumber) {
        if (Tutorial* tutorial = Running()) tutorial->NextPhase(phaseNumber);
    }
    static void Register(engine::Component& tutorial) { registered_ = &tutorial; }

private:
    static inline engine::Handle<engine::Component> registered_;
};
