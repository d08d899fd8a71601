#pragma once
// The interface manager: it holds the widgets of the game screen that the rest of the game acts
// on. For now, the food and customer progress bars, which it hands to the game manager when its
// scene starts (the game manager keeps the progress and fills them).

#include "engine/World.h"

namespace KestoTemplate {

class UIManager : public engine::Component {
public:
    engine::Handle<engine::ProgressBar> foodSlider;
    engine::Handle<engine::ProgressBar> customerSlider;

    static inline engine::Handle<UIManager> instance;

protected:
    void Awake() override;
};

}  // namespace KestoTemplate
