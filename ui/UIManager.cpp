#include "ui/UIManager.h"

#include "state/GameManager.h"

namespace KestoTemplate {

void UIManager::Awake() {
    if (!instance) instance = this;
    if (auto* game = GameManager::instance.Get()) game->AttachSliders(foodSlider.Get(), customerSlider.Get());
}

}  // namespace KestoTemplate
