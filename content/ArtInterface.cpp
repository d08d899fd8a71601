// The interface's pictures, painted with the signed-distance painter. Coordinates run 0..1 from the
// picture's top-left corner, y downwards.

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "content/Art.h"
#include "content/ArtPaint.h"
#include "content/ArtParts.h"
#include "content/InterfaceArt.h"

namespace content {

using engine::Color;
using engine::Vec2;
using art::Later;
using namespace content::paint;

namespace {

const Color kIconWhite{1.0f, 1.0f, 1.0f, 1.0f};
const Color kIconShadow{0.0f, 0.0f, 0.0f, 0.35f};
const Color kInk{0.16f, 0.12f, 0.1f, 1.0f};

// A piece of a ring: the circle of `radius` about `centre` between two angles (degrees, clockwise
// from the right, as y runs down), `thickness` thick, with round ends.
Distance Arc(Vec2 centre, float radius, float thickness, float fromDegrees, float toDegrees) {
    const float a0 = fromDegrees * engine::kDegToRad;
    const float a1 = toDegrees * engine::kDegToRad;
    const Vec2 e0 = centre + radius * Vec2(std::cos(a0), std::sin(a0));
    const Vec2 e1 = centre + radius * Vec2(std::cos(a1), std::sin(a1));
    return [=](Vec2 p) {
        const Vec2 d = p - centre;
        float a = std::atan2(d.y, d.x);
        while (a < a0) a += 2.0f * engine::kPi;
        if (a <= a1) return std::fabs(glm::length(d) - radius) - thickness * 0.5f;
        return std::min(glm::length(p - e0), glm::length(p - e1)) - thickness * 0.5f;
    };
}

Distance Line(Vec2 a, Vec2 b, float thickness) { return Capsule(a, b, thickness * 0.5f); }

// An icon: the shape in white over a soft shadow a little below it.
void Icon(Picture& p, const Distance& shape) {
    p.Fill([shape](Vec2 q) { return shape(q - Vec2(0.0f, 0.025f)) - 0.01f; }, kIconShadow);
    p.Fill(shape, kIconWhite);
}

engine::TextureRef RestartIcon() {
    Picture p(128, 128);
    const Vec2 c(0.5f, 0.52f);
    Distance arrow = Arc(c, 0.27f, 0.1f, -60.0f, 215.0f);
    // The head at the upper end of the ring, pointing on round the circle.
    const float a = -60.0f * engine::kDegToRad;
    const Vec2 end = c + 0.27f * Vec2(std::cos(a), std::sin(a));
    const Vec2 along(-std::sin(a), std::cos(a));  // clockwise tangent
    const Vec2 out(std::cos(a), std::sin(a));
    arrow = Union(arrow, Polygon({end - along * 0.2f, end + out * 0.15f + along * 0.05f, end - out * 0.15f + along * 0.05f}));
    Icon(p, arrow);
    return p.Build("picture/restart");
}

engine::TextureRef GearIcon() {
    Picture p(128, 128);
    const Vec2 c(0.5f, 0.5f);
    Distance gear = Circle(c, 0.28f);
    for (int i = 0; i < 8; ++i) {
        const float a = engine::kPi * i / 4.0f;
        const Vec2 dir(std::cos(a), std::sin(a));
        gear = Union(gear, Capsule(c + dir * 0.28f, c + dir * 0.38f, 0.065f));
    }
    Icon(p, Subtract(gear, Circle(c, 0.12f)));
    return p.Build("picture/gear");
}

Distance Speaker() {
    return Union(RoundRect({0.24f, 0.5f}, {0.08f, 0.11f}, 0.03f),
                 Polygon({{0.26f, 0.39f}, {0.46f, 0.2f}, {0.46f, 0.8f}, {0.26f, 0.61f}}));
}

engine::TextureRef SoundIcon(bool on) {
    Picture p(128, 128);
    Distance shape = Speaker();
    if (on) {
        shape = Union(shape, Arc({0.46f, 0.5f}, 0.14f, 0.07f, -50.0f, 50.0f));
        shape = Union(shape, Arc({0.46f, 0.5f}, 0.28f, 0.07f, -50.0f, 50.0f));
    } else {
        shape = Union(shape, Union(Line({0.58f, 0.36f}, {0.84f, 0.64f}, 0.08f), Line({0.58f, 0.64f}, {0.84f, 0.36f}, 0.08f)));
    }
    Icon(p, shape);
    return p.Build(on ? "picture/soundOn" : "picture/soundOff");
}

engine::TextureRef VibrationIcon(bool on) {
    Picture p(128, 128);
    const Distance body = RoundRect({0.5f, 0.5f}, {0.15f, 0.27f}, 0.05f);
    Distance shape = Subtract(body, RoundRect({0.5f, 0.48f}, {0.1f, 0.19f}, 0.02f));
    if (on) {
        for (float side : {-1.0f, 1.0f}) {
            shape = Union(shape, Line({0.5f + side * 0.24f, 0.36f}, {0.5f + side * 0.24f, 0.64f}, 0.055f));
            shape = Union(shape, Line({0.5f + side * 0.34f, 0.42f}, {0.5f + side * 0.34f, 0.58f}, 0.055f));
        }
    } else {
        shape = Union(Subtract(shape, Line({0.16f, 0.16f}, {0.84f, 0.84f}, 0.2f)), Line({0.16f, 0.16f}, {0.84f, 0.84f}, 0.08f));
    }
    Icon(p, shape);
    return p.Build(on ? "picture/vibrationOn" : "picture/vibrationOff");
}

engine::TextureRef CustomerIcon() {
    Picture p(128, 128);
    const Distance head = Circle({0.5f, 0.34f}, 0.17f);
    const Distance shoulders = Intersect(Ellipse({0.5f, 0.86f}, {0.32f, 0.3f}), RoundRect({0.5f, 0.7f}, {0.4f, 0.2f}, 0.0f));
    Icon(p, Union(head, shoulders));
    return p.Build("picture/customer");
}

engine::TextureRef HandPicture() {
    Picture p(192, 192);
    const float tipY = 1.0f - kHandTipY;
    const Vec2 tip(kHandTipX, tipY);
    const float r = 0.085f;
    Distance hand = Capsule(tip + Vec2(0.0f, r), {kHandTipX, 0.56f}, r);
    hand = SmoothUnion(hand, RoundRect({0.55f, 0.68f}, {0.24f, 0.19f}, 0.12f), 0.04f);
    for (const Vec2 knuckle : {Vec2(0.52f, 0.5f), Vec2(0.635f, 0.52f), Vec2(0.74f, 0.555f)})
        hand = SmoothUnion(hand, Circle(knuckle, 0.072f), 0.02f);
    hand = SmoothUnion(hand, Capsule({0.33f, 0.72f}, {0.18f, 0.57f}, 0.07f), 0.03f);
    const Distance cuff = RoundRect({0.57f, 0.9f}, {0.22f, 0.065f}, 0.04f);
    p.Blob(hand, Color(0.99f, 0.97f, 0.94f, 1.0f), 0.022f);
    // The folded fingers' creases.
    for (const float x : {0.58f, 0.69f})
        p.Fill(Intersect(Line({x, 0.5f}, {x + 0.01f, 0.6f}, 0.014f), hand), Color(0.55f, 0.5f, 0.47f, 1.0f));
    p.Blob(cuff, Color(0.25f, 0.55f, 0.9f, 1.0f), 0.022f);
    return p.Build("picture/hand");
}

engine::TextureRef SunshinePicture() {
    Picture p(256, 256);
    const Vec2 c(0.5f, 0.5f);
    const int rays = 14;
    p.Fill(Circle(c, 0.5f), [c](Vec2 q) {
        const Vec2 d = q - c;
        const float r = glm::length(d) / 0.5f;
        const float a = std::atan2(d.y, d.x) * rays / (2.0f * engine::kPi);
        const float wedge = 1.0f - std::fabs(2.0f * (a - std::floor(a)) - 1.0f);  // 0..1 across a ray
        const float ray = std::clamp((wedge - 0.45f) / 0.1f, 0.0f, 1.0f);
        const float fade = std::clamp(1.0f - r, 0.0f, 1.0f);
        const float glow = std::exp(-r * r * 6.0f);
        return Color(1.0f, 0.93f, 0.55f, std::clamp(ray * fade * 0.9f + glow * 0.7f, 0.0f, 1.0f));
    });
    return p.Build("picture/sunshine");
}

engine::TextureRef RibbonPicture() {
    // Wide, 512 x 160: x and y each run 0..1 across the picture.
    Picture p(512, 160);
    const Color fold{0.68f, 0.68f, 0.68f, 1.0f};
    for (const float side : {-1.0f, 1.0f}) {
        const float inner = 0.5f + side * 0.36f;
        const float outer = 0.5f + side * 0.49f;
        p.Fill(Polygon({{inner, 0.3f}, {outer, 0.3f}, {outer - side * 0.05f, 0.6f}, {outer, 0.92f}, {inner, 0.92f}}), fold);
    }
    const Distance band = RoundRect({0.5f, 0.46f}, {0.42f, 0.36f}, 0.015f);
    p.Fill(Grow(band, 0.005f), Color(0.45f, 0.45f, 0.45f, 1.0f));
    p.Fill(band, Color(1.0f, 1.0f, 1.0f, 1.0f));
    return p.Build("picture/ribbon");
}

engine::TextureRef TurnPhonePicture() {
    Picture p(192, 192);
    const Distance phone = RoundRect({0.42f, 0.52f}, {0.15f, 0.27f}, 0.05f);
    const Distance screen = RoundRect({0.42f, 0.5f}, {0.11f, 0.2f}, 0.02f);
    p.Fill(Grow(phone, 0.015f), kInk);
    p.Fill(phone, Color(0.3f, 0.32f, 0.36f, 1.0f));
    p.Fill(screen, Color(0.55f, 0.78f, 0.92f, 1.0f));
    // The turn: an arrow round the phone's top right corner.
    const Vec2 c(0.42f, 0.52f);
    Distance arrow = Arc(c, 0.36f, 0.06f, -80.0f, -10.0f);
    const float a = -10.0f * engine::kDegToRad;
    const Vec2 end = c + 0.36f * Vec2(std::cos(a), std::sin(a));
    const Vec2 along(-std::sin(a), std::cos(a));
    const Vec2 out(std::cos(a), std::sin(a));
    arrow = Union(arrow, Polygon({end + along * 0.12f, end + out * 0.08f, end - out * 0.08f}));
    p.Fill(Grow(arrow, 0.012f), kInk);
    p.Fill(arrow, Color(1.0f, 0.82f, 0.25f, 1.0f));
    return p.Build("picture/turnPhone");
}

// The faces of the end panel: a round yellow face, with eyes and a mouth for the mood.
enum class Eyes { Dots, Stars, Wink, Laughing, Crosses, Tired };
enum class Mouth { Smile, Grin, Frown, Tear, Wobble, Small };

engine::TextureRef Face(const std::string& name, Eyes eyes, Mouth mouth) {
    Picture p(192, 192);
    const Vec2 c(0.5f, 0.5f);
    const Color yellow{1.0f, 0.8f, 0.22f, 1.0f};
    p.Blob(Circle(c, 0.44f), yellow, 0.025f);
    const Vec2 left(0.35f, 0.42f);
    const Vec2 right(0.65f, 0.42f);
    for (const Vec2 eye : {left, right}) {
        const bool winking = eyes == Eyes::Wink && eye.x > 0.5f;
        switch (eyes) {
            case Eyes::Dots: p.Fill(Ellipse(eye, {0.05f, 0.07f}), kInk); break;
            case Eyes::Stars: p.Fill(Star(eye, 0.09f, 0.04f, 5), Color(0.95f, 0.35f, 0.2f, 1.0f)); break;
            case Eyes::Wink:
                if (winking)
                    p.Fill(Arc(eye + Vec2(0.0f, 0.04f), 0.06f, 0.03f, 200.0f, 340.0f), kInk);
                else
                    p.Fill(Ellipse(eye, {0.05f, 0.07f}), kInk);
                break;
            case Eyes::Laughing: p.Fill(Arc(eye + Vec2(0.0f, 0.03f), 0.06f, 0.03f, 200.0f, 340.0f), kInk); break;
            case Eyes::Crosses:
                p.Fill(Union(Line(eye - Vec2(0.05f), eye + Vec2(0.05f), 0.03f),
                             Line(eye + Vec2(-0.05f, 0.05f), eye + Vec2(0.05f, -0.05f), 0.03f)),
                       kInk);
                break;
            case Eyes::Tired:
                p.Fill(Intersect(Ellipse(eye, {0.055f, 0.06f}), RoundRect(eye + Vec2(0.0f, 0.05f), {0.08f, 0.05f}, 0.0f)), kInk);
                p.Fill(Line(eye + Vec2(-0.07f, -0.08f), eye + Vec2(0.06f, -0.04f + (eye.x < 0.5f ? 0.0f : -0.04f)), 0.025f), kInk);
                break;
        }
    }
    const Color tongue{0.9f, 0.35f, 0.35f, 1.0f};
    switch (mouth) {
        case Mouth::Smile: p.Fill(Arc({0.5f, 0.55f}, 0.18f, 0.04f, 25.0f, 155.0f), kInk); break;
        case Mouth::Grin: {
            const Distance open = Intersect(Circle({0.5f, 0.58f}, 0.2f), RoundRect({0.5f, 0.7f}, {0.25f, 0.12f}, 0.0f));
            p.Fill(Grow(open, 0.012f), kInk);
            p.Fill(open, Color(0.45f, 0.12f, 0.12f, 1.0f));
            p.Fill(Intersect(Circle({0.5f, 0.78f}, 0.09f), open), tongue);
            break;
        }
        case Mouth::Frown: p.Fill(Arc({0.5f, 0.82f}, 0.17f, 0.04f, 215.0f, 325.0f), kInk); break;
        case Mouth::Tear:
            p.Fill(Arc({0.5f, 0.82f}, 0.15f, 0.04f, 220.0f, 320.0f), kInk);
            p.Fill(SmoothUnion(Circle({0.33f, 0.6f}, 0.045f), Circle({0.33f, 0.53f}, 0.01f), 0.04f), Color(0.4f, 0.7f, 1.0f, 1.0f));
            break;
        case Mouth::Wobble: {
            Distance wave = Line({0.33f, 0.7f}, {0.41f, 0.66f}, 0.035f);
            wave = Union(wave, Line({0.41f, 0.66f}, {0.5f, 0.71f}, 0.035f));
            wave = Union(wave, Line({0.5f, 0.71f}, {0.59f, 0.66f}, 0.035f));
            wave = Union(wave, Line({0.59f, 0.66f}, {0.67f, 0.7f}, 0.035f));
            p.Fill(wave, kInk);
            break;
        }
        case Mouth::Small: p.Fill(Subtract(Ellipse({0.5f, 0.7f}, {0.06f, 0.075f}), Ellipse({0.5f, 0.7f}, {0.03f, 0.045f})), kInk); break;
    }
    return p.Build("picture/face-" + name);
}

InterfaceArt BuildInterfaceArt() {
    InterfaceArt art;
    art.restart = Later("picture/restart", 128, 128, [] { return RestartIcon(); });
    art.gear = Later("picture/gear", 128, 128, [] { return GearIcon(); });
    art.soundOn = Later("picture/soundOn", 128, 128, [] { return SoundIcon(true); });
    art.soundOff = Later("picture/soundOff", 128, 128, [] { return SoundIcon(false); });
    art.vibrationOn = Later("picture/vibrationOn", 128, 128, [] { return VibrationIcon(true); });
    art.vibrationOff = Later("picture/vibrationOff", 128, 128, [] { return VibrationIcon(false); });
    art.customer = Later("picture/customer", 128, 128, [] { return CustomerIcon(); });
    art.hand = Later("picture/hand", 192, 192, [] { return HandPicture(); });
    art.sunshine = Later("picture/sunshine", 256, 256, [] { return SunshinePicture(); });
    art.ribbon = Later("picture/ribbon", 512, 160, [] { return RibbonPicture(); });
    art.turnPhone = Later("picture/turnPhone", 192, 192, [] { return TurnPhonePicture(); });
    struct Mood {
        const char* name;
        Eyes eyes;
        Mouth mouth;
    };
    const Mood happy[5] = {{"smile", Eyes::Dots, Mouth::Smile},
                           {"grin", Eyes::Dots, Mouth::Grin},
                           {"stars", Eyes::Stars, Mouth::Grin},
                           {"wink", Eyes::Wink, Mouth::Smile},
                           {"laugh", Eyes::Laughing, Mouth::Grin}};
    const Mood sad[5] = {{"frown", Eyes::Dots, Mouth::Frown},
                         {"tear", Eyes::Dots, Mouth::Tear},
                         {"worried", Eyes::Tired, Mouth::Small},
                         {"dizzy", Eyes::Crosses, Mouth::Wobble},
                         {"glum", Eyes::Tired, Mouth::Frown}};
    for (int i = 0; i < 5; ++i) {
        const Mood h = happy[i];
        const Mood s = sad[i];
        art.happyFaces[i] = Later(std::string("picture/face-") + h.name, 192, 192, [h] { return Face(h.name, h.eyes, h.mouth); });
        art.sadFaces[i] = Later(std::string("picture/face-") + s.name, 192, 192, [s] { return Face(s.name, s.eyes, s.mouth); });
    }
    return art;
}

}  // namespace

const InterfaceArt& InterfacePictures() {
    static const InterfaceArt art = BuildInterfaceArt();
    return art;
}

std::vector<engine::TextureRef> FirstFramePictures() {
    const Art& market = MarketArt();
    const InterfaceArt& ui = InterfacePictures();
    return {market.priceSign, market.coinPicture, ui.restart, ui.gear, ui.customer, ui.hand};
}

}  // namespace content
