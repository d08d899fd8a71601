#pragma once
// The interface widgets, as a headless model: rectangles with anchors, pivot, anchored position and
// size on a canvas scaled from a 1080 x 1920 reference; images, text, buttons, group opacity,
// progress bars and a graphic that draws nothing. Widgets are components on nodes, so they are
// shown, hidden, tweened and destroyed like everything else. Canvas units are reference pixels with
// the origin at the bottom-left of the canvas.
//
// Buttons are hit-tested in screen space. A press that lands on a visible, pressable button goes to
// that button only: its click runs, and the scene's tap handling does not see the press.

#include <functional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Graphics.h"
#include "engine/Math.h"

namespace engine {

class World;

struct Rect {
    Vec2 min{0.0f};
    Vec2 max{0.0f};
    Vec2 Size() const { return max - min; }
    Vec2 Center() const { return (min + max) * 0.5f; }
    bool Contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0.0f};
    Vec2 sizeDelta{100.0f, 100.0f};

    // This rectangle in canvas units, with the node scales of it and its parents applied.
    Rect CanvasRect() const;
    // The rectangle in its parent's rectangle, before scaling.
    Rect LocalRect(const Rect& parentRect) const;

    // Anchors everything to one point (the usual case) with a size and a position.
    void Place(Vec2 anchor, Vec2 position, Vec2 size, Vec2 pivotPoint = {0.5f, 0.5f}) {
        anchorMin = anchorMax = anchor;
        anchoredPosition = position;
        sizeDelta = size;
        pivot = pivotPoint;
    }
    // Stretches over the whole parent.
    void Stretch() {
        anchorMin = {0, 0};
        anchorMax = {1, 1};
        anchoredPosition = {0, 0};
        sizeDelta = {0, 0};
    }
};

// The root of a widget tree. A screen canvas fills the screen; a world canvas sits in the scene
// (its node's transform maps canvas units to world units).
class Canvas : public Component {
public:
    static constexpr Listing kListing = Listing::Canvas;
    Canvas() : Component(kListing) {}

    bool worldSpace = false;
    int sortingOrder = 0;
    Vec2 referenceResolution{1080.0f, 1920.0f};
};

class Graphic : public Component {
public:
    Color color{1.0f};
};

class Image : public Graphic {
public:
    TextureRef sprite;   // none: a plain rectangle of `color`
    float cornerRadius = 0.0f;  // canvas units, for plain rectangles
    // A filled image shows only the left `fillAmount` of itself (progress bars).
    bool filled = false;
    float fillAmount = 1.0f;
    bool preserveAspect = false;
};

enum class TextAlign { Center, Left, Right };

class Text : public Graphic {
public:
    std::string text;
    float fontSize = 60.0f;  // canvas units
    // The most lines the text may take in its rectangle; 0: as many as the rectangle holds. A
    // text its rectangle does not hold is drawn smaller, to fit (render/TextFit.h).
    int maxLines = 0;
    // The widest its lines may be, in canvas units, where that is narrower than its rectangle (a
    // text that grows as it pulses keeps the room it grows into); 0: the rectangle's width.
    float maxLineWidth = 0.0f;
    TextAlign align = TextAlign::Center;
    bool bold = true;
    Color outlineColor{0, 0, 0, 0};
};

// Draws nothing; gives a rectangle to hit or to lay out by.
class EmptyGraphic : public Graphic {};

class Button : public Component {
public:
    bool interactable = true;  // pressable
    Event<> onClick;

    void AddListener(std::function<void()> listener) { onClick.AddListener(std::move(listener)); }
    // A listener that goes with its owner (a panel listening to a button it does not own).
    void AddListener(const Object& owner, std::function<void()> listener) {
        onClick.AddListener(owner, std::move(listener));
    }
    void Click() { onClick.Invoke(); }  // as a press would
};

// Opacity for a widget and everything under it.
class CanvasGroup : public Component {
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
};

// A bar whose value is clamped into 0..1 the moment it is set; the picture (`Shown`) follows it
// over a short time.
class ProgressBar : public Component {
public:
    void SetValue(float value);
    float Value() const { return value_; }
    float Shown() const { return shown_; }
    void SnapPicture() { shown_ = value_; }

    float pictureTime = 0.15f;  // seconds for the picture to close most of the gap
    Color backColor{0.15f, 0.15f, 0.15f, 0.8f};
    Color fillColor{0.35f, 0.85f, 0.35f, 1.0f};

protected:
    void Update() override;

private:
    float value_ = 0.0f;
    float shown_ = 0.0f;
};

class Ui {
public:
    explicit Ui(World& world) : world_(world) {}

    // Screen pixels per canvas unit: the reference canvas scaled to the screen, between matching its
    // width and its height.
    float ScaleFactor() const;
    Vec2 CanvasSize() const;  // the screen in canvas units
    Rect ScreenRect(const RectTransform& rect) const;
    // The group opacity that reaches this node (1 with no group above it).
    float EffectiveAlpha(const Node& node) const;
    // Shown, pressable and in a screen canvas.
    bool IsPressable(const Button& button) const;
    // The button a press at this screen point would go to, if any (the topmost one).
    Button* ButtonAt(Vec2 screenPoint) const;

    // The frame's input step for the interface.
    void DispatchPointer();

    // The root of every shown screen canvas, in drawing order (for the renderer and hit tests):
    // `out` is cleared and filled, so a caller that keeps it allocates nothing once warm.
    void CollectScreenCanvases(std::vector<Canvas*>& out) const;

private:
    World& world_;
    mutable std::vector<Canvas*> canvases_;  // ButtonAt's, kept from press to press
};

}  // namespace engine
