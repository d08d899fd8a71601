// The interface's pictures, painted in code: a picture of each food kind (the same outline and
// colours as its model, so a player can match them at a glance), the coin, and the price sign
// that stands over a shelf for sale.

#include <cmath>

#include "content/ArtPaint.h"
#include "content/ArtParts.h"
#include "content/FoodKinds.h"
#include "content/FoodRecipes.h"
#include "content/ArtStall.h"

namespace content::art {

using engine::Color;
using engine::Vec2;
using namespace content::paint;

namespace {


// A curved, tapering stroke along a quadratic curve from `a` to `b` bent towards `control`.
Distance Stroke(Vec2 a, Vec2 control, Vec2 b, float thickness, float ends) {
    // An empty function tests as false, so the loop takes the first piece as it is and joins each
    // later one to it. Neighbouring pieces share an end point and its radius.
    Distance shape;
    const int steps = 14;
    // The curve starts at a and ends at b but only leans towards the control point: halfway it is
    // a/4 + control/2 + b/4. Banana's first finger, with y 0.36, 0.62 and 0.26, passes its middle
    // at y 0.465.
    auto at = [&](float t) { return (1 - t) * (1 - t) * a + 2 * (1 - t) * t * control + t * t * b; };
    auto width = [&](float t) { return ends + (thickness - ends) * std::pow(std::sin(engine::kPi * t), 0.6f); };
    for (int i = 0; i < steps; ++i) {
        const float t0 = static_cast<float>(i) / steps;
        const float t1 = static_cast<float>(i + 1) / steps;
        const Distance piece = Tapered(at(t0), at(t1), width(t0), width(t1));
        shape = shape ? Union(shape, piece) : piece;
    }
    return shape;
}

}  // namespace

void Aubergine(Picture& p, const Color& body) {
    p.Blob(Tapered({0.37f, 0.33f}, {0.63f, 0.64f}, 0.11f, 0.2f), body);
    p.Blob(Star({0.34f, 0.31f}, 0.15f, 0.065f, 5, -50.0f), kLeafGreen, 0.014f);
    p.Blob(Capsule({0.32f, 0.29f}, {0.22f, 0.15f}, 0.035f), kLeafGreen, 0.014f);
}

void Apple(Picture& p, const Color& body) {
    // Broad shoulders with the hollow between them where the stem stands, over a narrower bottom
    // with a shallow dent of its own: the outline of the apple on the shelf.
    p.Blob(Stroke({0.5f, 0.36f}, {0.49f, 0.22f}, {0.57f, 0.1f}, 0.03f, 0.026f), kStemBrown, 0.012f);
    const Distance shoulders = SmoothUnion(Circle({0.35f, 0.5f}, 0.235f), Circle({0.65f, 0.5f}, 0.235f), 0.035f);
    const Distance bottom = SmoothUnion(Circle({0.41f, 0.7f}, 0.18f), Circle({0.59f, 0.7f}, 0.18f), 0.04f);
    const Distance apple = SmoothUnion(shoulders, bottom, 0.12f);
    p.Blob(apple, body);
    // The hollow's shade round the stem's foot.
    p.Fill(Subtract(Ellipse({0.5f, 0.325f}, {0.09f, 0.04f}), Ellipse({0.5f, 0.305f}, {0.1f, 0.036f})), Scaled(body, 0.68f));
    // The leaf: pointed at both ends, lying out from the stem, with its midrib.
    const Vec2 base(0.535f, 0.17f), tip(0.83f, 0.12f);
    const Vec2 mid = 0.5f * (base + tip), across = glm::normalize(Vec2(base.y - tip.y, tip.x - base.x));
    const float half = 0.5f * glm::length(tip - base), bulge = 0.075f;
    const float r = 0.5f * (half * half / bulge + bulge);
    const Distance leaf = Intersect(Circle(mid + across * (r - bulge), r), Circle(mid - across * (r - bulge), r));
    p.Blob(leaf, kLeafGreen, 0.014f);
    p.Fill(Capsule(base + (tip - base) * 0.12f, base + (tip - base) * 0.82f, 0.006f), Scaled(kLeafGreen, 0.62f));
}

void Pear(Picture& p, const Color& body) {
    p.Blob(Capsule({0.5f, 0.24f}, {0.56f, 0.07f}, 0.024f), kStemBrown, 0.012f);
    p.Blob(SmoothUnion(Circle({0.5f, 0.66f}, 0.26f), Circle({0.5f, 0.33f}, 0.14f), 0.16f), body);
    p.Blob(Ellipse({0.67f, 0.14f}, {0.11f, 0.05f}, -20.0f), kLeafGreen, 0.014f);
}

// Also draws the icon's banana, at that picture's own zoom. The fingers share one crown and are
// painted from the top one down, each a little lighter (0.92, 0.96, 1.0 of the body colour), so
// that a finger stands out against the one it overlaps.
void Banana(Picture& p, const Color& body) {
    const Color tip{0.35f, 0.25f, 0.12f, 1};
    const Vec2 crown(0.16f, 0.36f);
    const Vec2 tips[3] = {{0.88f, 0.26f}, {0.88f, 0.46f}, {0.8f, 0.64f}};
    const Vec2 bends[3] = {{0.52f, 0.62f}, {0.5f, 0.8f}, {0.42f, 0.92f}};
    for (int i = 0; i < 3; ++i) {
        p.Blob(Stroke(crown, bends[i], tips[i], 0.085f, 0.02f), Scaled(body, 0.92f + 0.04f * i));
        p.Fill(Circle(tips[i], 0.022f), tip);
    }
    p.Blob(Capsule(crown + Vec2(0.02f, 0.0f), {0.08f, 0.24f}, 0.04f), Color(0.6f, 0.65f, 0.25f, 1), 0.014f);
}

void Carrot(Picture& p, const Color& body) {
    for (int i = 0; i < 3; ++i)
        p.Blob(Ellipse({0.26f + 0.07f * i, 0.17f + 0.02f * (i == 1)}, {0.06f, 0.14f}, -30.0f + 25.0f * i), kLeafGreen,
               0.014f);
    const Distance root = Tapered({0.36f, 0.33f}, {0.74f, 0.86f}, 0.14f, 0.025f);
    p.Blob(root, body);
    for (int i = 0; i < 4; ++i) {
        const Vec2 c = glm::mix(Vec2(0.4f, 0.4f), Vec2(0.66f, 0.76f), i / 3.0f);
        const Vec2 across(0.08f - 0.012f * i, -0.055f + 0.008f * i);
        // Only one side of the middle line is marked, from the full offset to 0.3 of it; the
        // intersection cuts off what would stick out past the root.
        p.Fill(Intersect(Capsule(c - across, c - across * 0.3f, 0.008f), root), Scaled(body, 0.7f));
    }
}

void Corn(Picture& p, const Color& body) {
    const Distance cob = Ellipse({0.52f, 0.44f}, {0.16f, 0.36f}, 18.0f);
    p.Blob(cob, body);
    for (int row = 0; row < 9; ++row)
        for (int col = -2; col <= 2; ++col) {
            const float t = row / 8.0f;
            const Vec2 along = glm::mix(Vec2(0.62f, 0.14f), Vec2(0.42f, 0.74f), t);
            // Columns lie along the cob's own short axis, not the picture's: (0.95, 0.3) is close
            // to the cosine and sine of its 18 degree lean. Columns -2 and 2 sit 0.11 from the
            // middle line.
            const Vec2 c = along + Vec2(0.95f, 0.3f) * (0.055f * col);
            // Growing by a negative amount shrinks the cob, so the kernels are cut 0.02 short of
            // its edge.
            p.Fill(Intersect(Circle(c, 0.022f), Grow(cob, -0.02f)), Scaled(body, 0.86f));
        }
    const Color husk{0.45f, 0.68f, 0.28f, 1};
    p.Blob(Tapered({0.38f, 0.92f}, {0.3f, 0.55f}, 0.07f, 0.02f), husk, 0.014f);
    p.Blob(Tapered({0.44f, 0.92f}, {0.68f, 0.6f}, 0.07f, 0.02f), Scaled(husk, 0.9f), 0.014f);
}

void Grape(Picture& p, const Color& body) {
    p.Blob(Capsule({0.5f, 0.2f}, {0.56f, 0.05f}, 0.024f), kStemBrown, 0.012f);
    const int rows[] = {4, 3, 3, 2, 1};
    const float r = 0.085f;
    for (int row = 0; row < 5; ++row)
        for (int i = 0; i < rows[row]; ++i) {
            // Centres a row on x 0.5 whatever its count: with 4 grapes the factors run from -1.5
            // to 1.5, so x goes from 0.258 to 0.742. The step of 0.1615 is a little less than a
            // grape's width of 0.17, so neighbours overlap.
            const Vec2 c(0.5f + (i - (rows[row] - 1) * 0.5f) * 2.0f * r * 0.95f, 0.3f + row * r * 1.55f);
            p.Blob(Circle(c, r), Scaled(body, 1.0f - 0.05f * ((row + i) % 2)), 0.014f);
        }
    p.Blob(Ellipse({0.7f, 0.16f}, {0.14f, 0.08f}, -18.0f), kLeafGreen, 0.014f);
}

void Leek(Picture& p, const Color& body) {
    const Color white{0.95f, 0.94f, 0.86f, 1};
    const Color leaf = glm::mix(body, kDarkLeaf, 0.4f);
    p.Blob(Tapered({0.6f, 0.4f}, {0.8f, 0.13f}, 0.05f, 0.07f), leaf, 0.014f);
    p.Blob(Tapered({0.57f, 0.4f}, {0.5f, 0.11f}, 0.05f, 0.07f), leaf, 0.014f);
    const Vec2 a(0.34f, 0.82f), b(0.61f, 0.4f);
    const Distance stalk = Capsule(a, b, 0.075f);
    const Color edge = Scaled(body, 0.42f);
    // Blob takes a single colour, so the shaded stalk gets its outline by hand: a copy grown by
    // 0.018, Blob's default width, goes underneath. The edge's opacity is set to 1 whatever the
    // body's is.
    p.Fill(Grow(stalk, 0.018f), Color(edge.r, edge.g, edge.b, 1));
    p.Fill(stalk, [=](Vec2 q) {
        // How far q lies along the stalk, 0 at the root end and 1 at the leaves, held at those
        // values in the rounded ends. The next step keeps white up to 0.3, is half mixed at 0.425
        // and is all body colour from 0.55.
        const float t = std::clamp(glm::dot(q - a, b - a) / glm::dot(b - a, b - a), 0.0f, 1.0f);
        const float k = std::clamp((t - 0.3f) / 0.25f, 0.0f, 1.0f);
        return glm::mix(white, body, k);
    });
    for (int i = -1; i <= 1; ++i)
        p.Fill(Capsule(a + Vec2(0.0f, 0.06f), a + Vec2(0.05f * i - 0.03f, 0.11f), 0.01f), Color(0.7f, 0.62f, 0.45f, 1));
}

void PineApple(Picture& p, const Color& body) {
    for (int i = -2; i <= 2; ++i) {
        const Vec2 tip(0.5f + 0.11f * i, 0.06f + 0.04f * std::abs(i));
        // A negative odd i leaves a remainder of -1, which still counts as true, so the two greens
        // alternate on both sides.
        p.Blob(Tapered({0.5f, 0.42f}, tip, 0.06f, 0.01f), i % 2 ? kLeafGreen : kDarkLeaf, 0.014f);
    }
    const Distance fruit = Ellipse({0.5f, 0.66f}, {0.22f, 0.28f});
    p.Blob(fruit, body);
    const Distance inside = Grow(fruit, -0.012f);
    for (int i = -4; i <= 4; ++i) {
        const float o = 0.11f * i;
        p.Fill(Intersect(Capsule({0.2f + o, 0.38f}, {0.8f + o, 0.98f}, 0.0055f), inside), Scaled(body, 0.62f));
        p.Fill(Intersect(Capsule({0.8f + o, 0.38f}, {0.2f + o, 0.98f}, 0.0055f), inside), Scaled(body, 0.62f));
    }
}

void Pumpkin(Picture& p, const Color& body) {
    p.Blob(Tapered({0.5f, 0.34f}, {0.56f, 0.14f}, 0.05f, 0.035f), Color(0.4f, 0.42f, 0.16f, 1), 0.014f);
    const float xs[] = {0.22f, 0.78f, 0.36f, 0.64f, 0.5f};
    const float ws[] = {0.17f, 0.17f, 0.18f, 0.18f, 0.17f};
    // Painted from the outer pair to the inner pair to the middle, each lighter than the last, so
    // the front rib lies on top. The order of xs and ws decides this.
    for (int i = 0; i < 5; ++i)
        p.Blob(Ellipse({xs[i], 0.6f}, {ws[i], 0.27f}), Scaled(body, i < 2 ? 0.9f : (i < 4 ? 0.96f : 1.0f)), 0.014f);
}

void WaterMelon(Picture& p, const Color& body) {
    const Distance melon = Ellipse({0.5f, 0.54f}, {0.42f, 0.32f}, -12.0f);
    p.Blob(melon, body);
    const Color stripe = glm::mix(body, Color(0.04f, 0.2f, 0.07f, 1), 0.7f);
    const Distance inside = Grow(melon, -0.01f);
    for (int i = -3; i <= 3; ++i) {
        std::vector<Vec2> wave;
        for (int k = 0; k <= 10; ++k) {
            const float t = k / 10.0f;
            wave.push_back({0.05f + 0.9f * t, 0.54f + 0.085f * i + 0.018f * std::sin(t * 18.0f) - 0.2f * (t - 0.5f)});
        }
        Distance line = Capsule(wave[0], wave[1], 0.018f);
        // Eleven points make ten segments; the first was laid above. Joined into one shape, a
        // stripe is filled once instead of again at each overlap.
        for (int k = 1; k < 10; ++k) line = Union(line, Capsule(wave[k], wave[k + 1], 0.018f));
        p.Fill(Intersect(line, inside), stripe);
    }
}

engine::TextureRef FoodPicture(FoodTypes kind, const Color& body, int size) {
    Picture p(size, size);
    p.Zoom(0.9f);  // a margin all round, so no leaf or stem touches the edge
    if (kind != FoodTypes::Empty) FoodKindOf(kind).picture(p, body);
    return p.Build(std::string("picture/") + FoodTypeName(kind));
}

engine::TextureRef AnyFoodPicture(int size) {
    Picture p(size, size);
    // A pear behind, a round orange fruit and an apple in front: shapes that read at a few pixels.
    const Color pear = FoodKindOf(FoodTypes::Pear).color;
    const Color orange = FoodKindOf(FoodTypes::Pumpkin).color;
    const Color apple = FoodKindOf(FoodTypes::Apple).color;
    p.Blob(Capsule({0.52f, 0.2f}, {0.56f, 0.08f}, 0.022f), kStemBrown, 0.012f);
    p.Blob(SmoothUnion(Circle({0.52f, 0.42f}, 0.2f), Circle({0.52f, 0.26f}, 0.11f), 0.12f), pear);
    p.Blob(Circle({0.3f, 0.66f}, 0.21f), orange);
    p.Blob(SmoothUnion(Circle({0.64f, 0.67f}, 0.17f), Circle({0.8f, 0.67f}, 0.17f), 0.05f), apple);
    p.Blob(Ellipse({0.75f, 0.46f}, {0.08f, 0.035f}, -25.0f), kLeafGreen, 0.012f);
    return p.Build("picture/anyFood");
}

engine::TextureRef IconPicture(int size, const Color& banana) {
    Picture p(size, size);
    const StallStyle stall;
    // The stone of the market's floor to every edge, under the stall's striped awning with its
    // scalloped edge.
    const Color stone{0.87f, 0.80f, 0.66f, 1};
    // The half size of 0.6 reaches from -0.1 to 1.1, so the smooth edge falls outside the picture
    // and the icon is filled to its corners.
    p.Fill(RoundRect({0.5f, 0.5f}, {0.6f, 0.6f}, 0.0f), stone);
    const int stripes = stall.stripes;
    const float awning = 0.2f;
    for (int i = 0; i < stripes; ++i) {
        const Color& c = i % 2 ? stall.stripeB : stall.stripeA;
        const float x0 = static_cast<float>(i) / stripes;
        const float x1 = static_cast<float>(i + 1) / stripes;
        // Stripes reach 0.002 past their share on each side so that no seam of stone shows between
        // their smooth edges, and they start at y -0.1, above the picture.
        p.Fill(RoundRect({(x0 + x1) * 0.5f, awning * 0.5f - 0.05f}, {(x1 - x0) * 0.5f + 0.002f, awning * 0.5f + 0.05f}, 0.0f), c);
        p.Fill(Circle({(x0 + x1) * 0.5f, awning}, (x1 - x0) * 0.5f), c);
    }
    p.Fill(Ellipse({0.5f, 0.76f}, {0.24f, 0.035f}), Scaled(stone, 0.85f));  // the banana's shadow
    // The banana within the middle of the picture, where every mask a phone cuts keeps it.
    p.Zoom(0.7f);
    // The zoom set just above counts only from here on; the floor, awning and shadow keep their
    // full size.
    Banana(p, banana);
    return p.Build("picture/icon");
}

engine::TextureRef CoinPicture() {
    Picture p(128, 128);
    const Color rim{0.76f, 0.52f, 0.1f, 1};
    p.Fill(Circle({0.5f, 0.5f}, 0.47f), Scaled(rim, 0.75f));
    p.Fill(Circle({0.5f, 0.5f}, 0.44f), Picture::Lit(kGold, {0.5f, 0.5f}, 0.44f));
    p.Outline(Circle({0.5f, 0.5f}, 0.33f), 0.025f, rim);
    // The star's shadow: slightly larger and 0.02 lower than the star painted over it.
    p.Fill(Star({0.5f, 0.52f}, 0.21f, 0.095f, 5), Scaled(rim, 0.9f));
    p.Fill(Star({0.5f, 0.5f}, 0.2f, 0.09f, 5), Picture::Lit(Color(1.0f, 0.88f, 0.4f, 1), {0.5f, 0.5f}, 0.2f));
    return p.Build("picture/coin");
}

engine::TextureRef PriceSignPicture() {
    Picture p(256, 256);
    const Color frame = kDarkWood;
    const Distance board = RoundRect({0.5f, 0.47f}, {0.46f, 0.39f}, 0.08f);
    p.Fill(Grow(board, 0.012f), Scaled(frame, 0.6f));
    p.Fill(board, [](Vec2 q) {
        // Planks with a little grain.
        const float grain = 0.5f + 0.5f * std::sin(q.y * 90.0f + std::sin(q.x * 9.0f) * 2.5f);
        const float plank = std::fmod(q.y * 3.0f, 1.0f) < 0.04f ? 0.78f : 1.0f;
        return Color(engine::Vec3(kWood) * (0.9f + 0.1f * grain) * plank, 1.0f);
    });
    const Distance panel = RoundRect({0.5f, 0.47f}, {0.41f, 0.29f}, 0.05f);  // room for three digits
    p.Fill(Grow(panel, 0.01f), Scaled(frame, 0.75f));
    p.Fill(panel, Color(0.99f, 0.96f, 0.87f, 1));
    for (const Vec2 nail : {Vec2(0.1f, 0.15f), Vec2(0.9f, 0.15f), Vec2(0.1f, 0.79f), Vec2(0.9f, 0.79f)}) {
        p.Fill(Circle(nail, 0.022f), Color(0.35f, 0.33f, 0.32f, 1));
        p.Fill(Circle(nail - Vec2(0.006f), 0.009f), Color(0.75f, 0.74f, 0.72f, 1));
    }
    return p.Build("picture/priceSign");
}

}  // namespace content::art
