#pragma once
// The market's interface as scene data: the HUD (the money counter with its coin, the level
// caption, the restart button, the food and customer bars with the next-food icon), the deal
// button, the settings gear with its two toggles, the main and end panels, the new-food pop-up,
// the bonus text, the tutorial's texts and hands, and the card that asks for the phone upright.
// Laid out on the 1080 x 1920 reference canvas for a phone held upright, every control anchored to
// the edge it belongs to.
//
// The market builds it in three steps, so that everything is created in the game's start-up order:
// the interface and its manager before the level flow, the links to the board once the board
// exists, and the tutorial last.

#include "board/FoodManager2.h"
#include "content/Tuning.h"
#include "engine/Node.h"
#include "engine/Object.h"
#include "engine/Ui.h"
#include "ui/UIManager.h"

namespace engine {
class World;
}  // namespace engine

namespace content {

struct InterfaceParts {
    engine::Handle<KestoTemplate::UIManager> manager;
    engine::Handle<engine::RectTransform> dealRect;
    engine::Handle<engine::Button> dealButton;
    engine::Handle<engine::RectTransform> moneyCounter;  // where the coins fly: the counter's coin
    engine::Handle<engine::Image> foodImage;             // the next-food icon
    engine::Handle<engine::Node> popUp;
    engine::Handle<engine::Image> popUpFood;
    engine::Handle<engine::Image> sunShine;
    engine::Handle<engine::Node> caption;
    engine::Handle<engine::Node> continueButton;
};

// The panels, the HUD and the manager that holds them.
InterfaceParts BuildInterface(engine::World& world, const Tuning& tuning);
// Hands the board the pop-up's parts and the pictures of the kinds to come, and the manager the
// locks whose tint follows the money.
void ConnectInterface(engine::World& world, const InterfaceParts& parts, FoodManager2& board, const Tuning& tuning);
// The guided first game: its texts, its hands and its manager.
void BuildTutorial(engine::World& world, const InterfaceParts& parts);

}  // namespace content
