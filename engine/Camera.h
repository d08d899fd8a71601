#pragma once
// An orthographic camera. It looks along its node's forward (+z) axis; `orthographicSize` is half
// the height of the view in world units, and the width follows the screen's aspect. Screen points
// are pixels with the origin at the bottom-left.
//
// A camera can keep a width in view on every screen shape: a size asked for through
// SetOrthographicSize is grown on screens too narrow for `minimumHalfWidth`, and `orthographicSize`
// then tells the size in use, following the screen from frame to frame.

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

struct Ray {
    Vec3 origin{0.0f};
    Vec3 direction{0, 0, 1};
};

class Camera : public Component {
public:
    static constexpr Listing kListing = Listing::Camera;
    Camera() : Component(kListing) {}

    // The size in use once one has been asked for; a size written here directly is shown as it is
    // (grown in the drawing alone when the screen is too narrow).
    float orthographicSize = 5.0f;
    // Half the view width kept in sight whatever the screen's shape: on a narrow screen the view
    // grows taller instead of cutting off the sides. 0: the size alone decides.
    float minimumHalfWidth = 0.0f;
    float nearClip = -100.0f;  // orthographic: the near plane may lie behind the camera
    float farClip = 200.0f;
    Color backgroundColor{0.5f, 0.7f, 0.9f, 1.0f};
    bool isMain = true;

    Ray ScreenPointToRay(Vec2 screenPoint) const;
    // x, y in pixels; z is the distance in front of the camera.
    Vec3 WorldToScreenPoint(const Vec3& world) const;
    Mat4 ViewMatrix() const;
    Mat4 ProjectionMatrix() const;
    // Half the view height in world units actually shown on this screen.
    float EffectiveSize() const;

    // Asks for a view `size` high (half the height): the camera shows that, or more where the
    // screen is too narrow for minimumHalfWidth, and keeps orthographicSize at the size it shows.
    void SetOrthographicSize(float size);
    // The size last asked for; orthographicSize when none has been.
    float RequestedSize() const { return requested_ >= 0.0f ? requested_ : orthographicSize; }

protected:
    void Update() override;  // follows the screen's shape

private:
    Vec2 Screen() const;
    float SizeFor(float size) const;

    float requested_ = -1.0f;  // none yet
};

}  // namespace engine
