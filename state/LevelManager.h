#pragma once
// The level flow: at the scene's start the stored level is mapped onto one of the level layouts
// (looping over the later ones once all have been played), the layout is loaded, the level's first
// start is raised as a moment of the game once per level (the analytics report it), and the start
// event is raised. Success and Fail end the level, raise the win or the loss as a moment, raise the
// level on success, and raise the end event.

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Object.h"

namespace KestoTemplate {

// Raised when a level ends: true for success, false for failure.
class EndGameEvent : public engine::Event<bool> {};

class LevelManager : public engine::Component {
public:
    engine::Event<> startEvent;
    EndGameEvent endGameEvent;

    static inline engine::Handle<LevelManager> instance;

    // A level ends once: after the first Success or Fail, further calls do nothing until the
    // scene starts again (a second H during the game panel's fade fails nothing more).
    void Success();
    void Fail();
    bool Ended() const { return ended_; }

    // The layout a level plays on: levels past the last layout loop over the later layouts.
    static int LayoutFor(int level, int levelCount, int levelLoopFrom);

protected:
    void Awake() override;
    void Start() override;

private:
    void ConstructLevel();
    int tavora = 1;
    bool ended_ = false;
};

}  // namespace KestoTemplate
