#pragma once
// The world: one running game. It holds the scene and every engine service, and runs the frame in
// its fixed order:
//   1. input is sampled (a press on a visible, pressable button goes to that button only);
//   2. components created since the last frame and active get their Start, in creation order;
//   3. every active component's Update, in creation order;
//   4. timed routines whose wait is over resume;
//   5. tweens advance and run their callbacks;
//   6. the renderer draws;
//   7. destroyed objects are removed (their tweens and routines die with them, silently);
//   8. a requested scene load happens.

#include <functional>
#include <memory>
#include <optional>

#include "engine/Clock.h"
#include "engine/Event.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Math.h"
#include "engine/Physics.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/Routine.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Texts.h"
#include "engine/Tween.h"
#include "engine/Ui.h"

namespace engine {

// The back ends, reached through the world by reference (their interfaces: Backends.h, Store.h).
class Analytics;
class AudioDevice;
class Camera;
class Haptics;
class Store;

struct Backends {
    Store* store = nullptr;
    AudioDevice* audio = nullptr;
    Haptics* haptics = nullptr;
    Analytics* analytics = nullptr;
};

class World {
    // Back ends the app did not give; first, so that the service references below can bind to them.
    struct Fallbacks;
    std::unique_ptr<Fallbacks> fallbacks_;

public:
    explicit World(Backends backends = {}, std::uint32_t seed = 1);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // Runs one frame, `step` seconds after the previous one.
    void Step(double step = Clock::kFixedStep);
    // Runs frames of the fixed step until `seconds` more seconds have passed (rounded up).
    void Advance(double seconds);

    // Copies a template into the scene: under `parent` with the template's own local transform, or
    // at a world position and rotation. Awake runs for the copy before this returns.
    Node& Instantiate(const Template& templ, Node* parent = nullptr);
    Node& Instantiate(const Template& templ, const Vec3& position, const Quat& rotation, Node* parent = nullptr);

    void Destroy(Node* node) { scene.Destroy(node); }
    void Destroy(Component* component) { scene.Destroy(component); }
    void DestroyImmediate(Node* node) { scene.DestroyImmediate(node); }
    void DestroyImmediate(Component* component) { scene.DestroyImmediate(component); }
    void DontDestroyOnLoad(Node* node) { scene.DontDestroyOnLoad(node); }

    // The main camera: the first enabled camera marked main on an active node.
    Camera* MainCamera() const;
    // Where the centre of the node's box collider shows through the main camera, in pixels from
    // the bottom-left (the collider on or off); nothing without a camera or a collider, or while
    // the node is inactive.
    std::optional<Vec2> ColliderScreenPoint(Node& node) const;
    // The bounding rectangle, in pixels from the bottom-left, of the node's box collider as the main
    // camera shows it (the collider on or off), not clipped to the screen; nothing as above.
    std::optional<Rect> ColliderScreenRect(Node& node) const;

    // Finishes at once whatever the game has promised and is still playing out (a purchase whose
    // price is taken when its animation ends): raised before a scene is unloaded, before the game
    // quits and when the page is hidden, so that nothing the player has earned or paid for is cut
    // in half. Listeners store and flush what they settle.
    Event<> settling;
    void Settle() { settling.Invoke(); }

    Vec2 screenSize{1080.0f, 1920.0f};  // pixels
    // The screen as the player's eye measures it, for layouts that must stay readable: how many
    // pixels make one point (a CSS pixel on the web, the window's content scale on the desktop),
    // and the size in points of the whole window or page the game's picture sits in (zero: the
    // picture is all of it). The apps keep both up to date; the headless runner leaves the defaults.
    float pixelsPerPoint = 1.0f;
    Vec2 viewportPoints{0.0f};
    // The game's picture and its surroundings, in points.
    Vec2 ScreenPoints() const { return screenSize / (pixelsPerPoint > 0.0f ? pixelsPerPoint : 1.0f); }
    Vec2 ViewportPoints() const { return viewportPoints.x > 0.0f && viewportPoints.y > 0.0f ? viewportPoints : ScreenPoints(); }
    std::function<void()> renderHook;    // step 6 of the frame; empty when nothing draws
    // The language of the game's texts: English unless the app gives the player's own before it
    // installs the game.
    Texts texts;

    // Services. Declared in dependency order: later ones may use earlier ones.
    Clock clock;
    Log log;
    Random random;
    Input input;
    Store& store;
    AudioDevice& audio;
    Haptics& haptics;
    Analytics& analytics;
    Scene scene;
    Physics physics;
    RoutineScheduler routines;
    TweenManager tweens;
    Ui ui;
    Resources resources;
    SceneManager scenes;
};

}  // namespace engine
