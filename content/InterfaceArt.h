#pragma once
// The interface's own pictures, made in code: the icons of the HUD and the settings, the tutorial's
// pointing hand, the sunshine behind a new food, the faces of the end panel, the card that asks
// for the phone to be turned upright. Icons are painted white (with a soft dark edge) so that the
// widget's colour tints them; faces and the sunshine carry their own colours. Each picture is
// painted the first time something draws it.

#include <vector>

#include "engine/Graphics.h"

namespace content {

struct InterfaceArt {
    engine::TextureRef restart;  // a round arrow
    engine::TextureRef gear;
    engine::TextureRef soundOn;
    engine::TextureRef soundOff;
    engine::TextureRef vibrationOn;
    engine::TextureRef vibrationOff;
    engine::TextureRef customer;  // a head and shoulders, for the customer bar
    engine::TextureRef hand;      // a hand pointing up, its fingertip at kHandTip
    engine::TextureRef sunshine;  // rays fading outwards
    engine::TextureRef ribbon;    // a banner for a title
    engine::TextureRef turnPhone; // a phone and the arrow that turns it upright
    engine::TextureRef happyFaces[5];
    engine::TextureRef sadFaces[5];
};

// Where the pointing hand's fingertip is in its picture: x from the left, y from the bottom, 0..1.
inline constexpr float kHandTipX = 0.36f;
inline constexpr float kHandTipY = 0.95f;

const InterfaceArt& InterfacePictures();

// The pictures the market shows in its first frame: the locks' price sign and the money's coin,
// the HUD's restart, gear and customer icons, and the guide's hand (of a first game). The web game
// has them painted at build time.
std::vector<engine::TextureRef> FirstFramePictures();

}  // namespace content
