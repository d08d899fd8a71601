// The eleven foods. Each stands on y = 0 over its origin and fits a slot (about 0.44 across the
// shelf's length, up to 0.6 across its width). Long foods lie across the shelf, along x, so that
// they do not reach into the neighbouring slots. The players see them from the front and above, so
// every kind is told apart by its outline from there and by its lightness, not by hue alone:
//   Aubergine  a long dark teardrop with a green cap
//   Apple      a red fruit broader at the shoulders, a stem in its hollow and a leaf
//   Pear       an upright light bulb with a neck
//   Banana     a bunch of three yellow crescents
//   Carrot     two orange cones with leafy tops
//   Corn       a pale bumpy cob between green husks
//   Grape      a heap of small violet balls with a vine leaf
//   Leek       two white-and-green stalks with fanned leaves
//   PineApple  a tall golden body with a spiky crown
//   Pumpkin    a wide squat ribbed ball with a thick stem
//   WaterMelon the biggest: a dark green oval with darker stripes
// The body of each is all of its kind's colour; only stems, leaves and tips have colours of their
// own.
//
// Each is cut as finely as its size on a phone needs. At the widest view a food is some 30 pixels
// across in the 540 x 960 window and covers 600 to 1100 of its pixels (four times that on a
// 1080 x 1920 phone), so a body gets 6 to 18 sides and a handful of rings, more only where its
// outline bends (the aubergine's round end) or where a pattern lives in its shape (the corn's
// kernels, the pineapple's scales, the pumpkin's creases); a stem or a stalk, a pixel or two thick,
// gets 3 to 6 sides; a leaf two to four steps. That is one triangle for every three to eight pixels
// a food covers on the phone, with every outline that tells the kinds apart.

#include <algorithm>
#include <cmath>

#include "content/ArtParts.h"
#include "content/FoodKinds.h"
#include "content/FoodRecipes.h"
#include "content/MeshBuilder.h"

namespace content::art {

using engine::Color;
using engine::Mat4;
using engine::Vec2;
using engine::Vec3;

namespace {

constexpr float kPi = engine::kPi;

float Smoothstep(float a, float b, float x) {
    const float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

Color Mix(const Color& a, const Color& b, float t) { return glm::mix(a, b, t); }
// A frame at `origin` whose x axis runs along `direction` and whose y axis leans to `up`.
Mat4 Frame(const Vec3& origin, const Vec3& direction, const Vec3& up = Vec3(0, 1, 0)) {
    const Vec3 x = glm::normalize(direction);
    Vec3 z = glm::cross(x, up);
    if (glm::length(z) < 1e-4f) z = glm::cross(x, Vec3(0, 0, 1));
    z = glm::normalize(z);
    const Vec3 y = glm::cross(z, x);
    Mat4 m(1.0f);
    m[0] = engine::Vec4(x, 0);
    m[1] = engine::Vec4(y, 0);
    m[2] = engine::Vec4(z, 0);
    m[3] = engine::Vec4(origin, 1);
    return m;
}

// Places a lathe (built about y from y = 0) so that its axis runs from `origin` along `direction`.
Mat4 AxisAlong(const Vec3& origin, const Vec3& direction) {
    return Frame(origin, direction) * glm::mat4(glm::mat3(Vec3(0, -1, 0), Vec3(1, 0, 0), Vec3(0, 0, 1)));
}

// A stem: a short tube through the points, a little thinner at its tip, bent only at the points.
void Stem(MeshBuilder& b, const std::vector<Vec3>& points, float radius, const Color& color, int sides = 5) {
    b.Tube(Mat4(1.0f), points, [radius](float t) { return radius * (1.0f - 0.3f * t); }, MeshBuilder::Solid(color), sides,
           static_cast<int>(points.size()) - 1);
}

}  // namespace

void Aubergine(MeshBuilder& b, const Color& body) {
    // Radius along the length: a narrow neck at the stem end, a full round bottom at the far end.
    auto radius = [](float t) {
        const float r = 0.058f + 0.072f * Smoothstep(0.0f, 0.78f, t);
        const float end = t > 0.8f ? std::sqrt(std::max(0.0f, 1.0f - std::pow((t - 0.8f) / 0.2f, 2.0f))) : 1.0f;
        return r * end;
    };
    // Rings along the length: sparse over the even middle, close where the round end closes.
    const std::vector<float> rings{0.0f, 0.1f, 0.2f, 0.32f, 0.45f, 0.58f, 0.7f, 0.8f, 0.88f, 0.94f, 0.98f, 1.0f};
    const int last = static_cast<int>(rings.size()) - 1;
    auto ring = [&rings, last](float v) { return rings[std::clamp(static_cast<int>(std::lround(v * last)), 0, last)]; };
    std::vector<Vec3> path;
    for (const float t : rings) {
        const float x = -0.24f + 0.50f * t;
        // Resting on the shelf, the neck lifted a little.
        path.push_back({x, radius(std::min(t, 0.8f)) + 0.02f * (1.0f - t) * (1.0f - t), 0.015f * std::sin(kPi * t)});
    }
    // The tube's rings are the path's points, one for one. The neck, under the cap, is green like
    // the cap itself.
    b.Tube(Mat4(1.0f), path, [&](float v) { return radius(ring(v)); },
           [&](float, float v, const Vec3&) { return ring(v) < 0.07f ? kLeafGreen : body; }, 12, last);
    // The cap: five pointed sepals around the neck, hugging the body, and the stem.
    const Vec3 neck = path[0] + Vec3(0.01f, 0.0f, 0.0f);
    for (int k = 0; k < 5; ++k) {
        const float a = 2.0f * kPi * k / 5.0f + 0.3f;
        const Vec3 radial(0.0f, std::cos(a), std::sin(a));
        const Mat4 m = Frame(neck + radial * 0.05f, Vec3(1.0f, 0.0f, 0.0f) + radial * 0.3f, radial);
        b.Leaf(m, 0.13f, 0.07f, 0.01f, kLeafGreen, Mix(kLeafGreen, kDarkLeaf, 0.5f), 3);
    }
    b.Lathe(AxisAlong(neck, {1, 0, 0}), {{0.0f, -0.01f}, {0.062f, 0.0f}, {0.05f, 0.03f}, {0.0f, 0.035f}}, kLeafGreen, 10);
    Stem(b, {neck, neck + Vec3(-0.06f, 0.01f, 0.0f), neck + Vec3(-0.1f, 0.05f, 0.0f)}, 0.02f,
         Mix(kLeafGreen, kStemBrown, 0.4f));
}

void Apple(MeshBuilder& b, const Color& body) {
    // Broad shoulders over a narrower bottom, a deep hollow at the top where the stem stands and a
    // shallow one underneath: the outline an apple has and a tomato has not.
    const std::vector<Vec2> profile = MeshBuilder::Even(
        {{0.0f, 0.03f}, {0.035f, 0.012f}, {0.07f, 0.0f}, {0.105f, 0.012f}, {0.138f, 0.045f}, {0.165f, 0.095f},
         {0.186f, 0.155f}, {0.198f, 0.215f}, {0.194f, 0.262f}, {0.172f, 0.3f}, {0.132f, 0.326f}, {0.088f, 0.332f},
         {0.05f, 0.318f}, {0.022f, 0.292f}, {0.0f, 0.275f}},
        14);
    // The hollow is a deeper red than the body, so that it shows as a dent from above.
    const Color hollow = Scaled(body, 0.62f);
    b.Lathe(
        Mat4(1.0f), profile,
        [&](float, float, const Vec3& p) {
            const float r = std::sqrt(p.x * p.x + p.z * p.z);
            return p.y > 0.22f ? Mix(hollow, body, Smoothstep(0.03f, 0.1f, r)) : body;
        },
        15,
        // Five soft lobes, stronger towards the bottom, three sides to each.
        [](float around, float along) {
            return 1.0f + 0.03f * std::cos(2.0f * kPi * 5.0f * around) * (1.0f - along) * (1.0f - along);
        });
    // A short, stout stem leaning out of the hollow, and a leaf from its middle lying out to the side.
    Stem(b, {{0.0f, 0.27f, 0.0f}, {0.008f, 0.34f, 0.0f}, {0.03f, 0.41f, 0.0f}}, 0.024f, kStemBrown);
    b.Leaf(Frame({0.01f, 0.35f, 0.0f}, {-1.0f, 0.35f, -0.1f}, {0.0f, 0.7f, -0.7f}), 0.19f, 0.1f, 0.035f, kLeafGreen,
           Mix(kLeafGreen, kDarkLeaf, 0.6f), 4);
    // Leaning back a little, away from the players, who then see it more from the side.
    b.Transform(glm::rotate(Mat4(1.0f), glm::radians(28.0f), Vec3(1.0f, 0.0f, 0.0f)));
}

void Pear(MeshBuilder& b, const Color& body) {
    const std::vector<Vec2> profile = MeshBuilder::Smooth(
        {{0.0f, 0.02f}, {0.08f, 0.003f}, {0.138f, 0.04f}, {0.152f, 0.11f}, {0.138f, 0.19f}, {0.1f, 0.26f},
         {0.072f, 0.33f}, {0.062f, 0.39f}, {0.045f, 0.44f}, {0.0f, 0.455f}},
        1);
    const Mat4 lean = MeshBuilder::At({0.0f, 0.0f, 0.0f}, Vec3(1.0f), {0.0f, 0.0f, -14.0f});
    b.Lathe(lean, profile, MeshBuilder::Solid(body), 14);
    const Vec3 top = Vec3(lean * engine::Vec4(0.0f, 0.445f, 0.0f, 1.0f));
    Stem(b, {top, top + Vec3(0.01f, 0.05f, 0.0f), top + Vec3(0.035f, 0.085f, 0.0f)}, 0.014f, kStemBrown);
    b.Leaf(Frame(top + Vec3(0.008f, 0.04f, 0.0f), {0.7f, 0.3f, -0.65f}), 0.12f, 0.06f, 0.03f, kLeafGreen,
           Mix(kLeafGreen, kDarkLeaf, 0.6f), 3);
}

void Banana(MeshBuilder& b, const Color& body) {
    const Vec3 crown(-0.25f, 0.1f, 0.05f);
    const Color tipBrown{0.33f, 0.24f, 0.12f, 1.0f};
    const Color stemGreen = Mix(kLeafGreen, body, 0.45f);
    // Three crescents fanned from the crown; the middle one on top of the other two.
    const float turns[3] = {-20.0f, 18.0f, -2.0f};
    const float lifts[3] = {0.0f, 0.0f, 0.05f};
    for (int k = 0; k < 3; ++k) {
        const Mat4 m = glm::translate(Mat4(1.0f), crown) * glm::mat4_cast(engine::FromEuler({0.0f, turns[k], 0.0f}));
        std::vector<Vec3> path;
        for (int i = 0; i <= 12; ++i) {
            const float t = i / 12.0f;
            const float x = 0.5f * t;
            path.push_back(Vec3(m * engine::Vec4(x, -0.05f + lifts[k] + 0.07f * (1.0f - std::sin(kPi * t)) - 0.02f * t,
                                                 -0.12f * std::sin(kPi * t) + 0.04f * t, 1.0f)));
        }
        b.Tube(
            Mat4(1.0f), path,
            [](float t) {
                return 0.014f + 0.038f * std::pow(std::max(0.0f, std::sin(kPi * std::clamp((t - 0.04f) / 0.92f, 0.0f, 1.0f))), 0.55f);
            },
            [&](float, float t, const Vec3&) {
                if (t < 0.1f) return Mix(stemGreen, body, Smoothstep(0.02f, 0.1f, t));
                if (t > 0.94f) return Mix(body, tipBrown, Smoothstep(0.94f, 0.99f, t));
                return body;
            },
            6, 12);  // six sides, as a banana has ridges
    }
    Stem(b, {crown + Vec3(0.03f, -0.02f, 0.0f), crown + Vec3(-0.02f, 0.0f, 0.0f), crown + Vec3(-0.05f, 0.03f, 0.0f)},
         0.028f, stemGreen);
}

void Carrot(MeshBuilder& b, const Color& body) {
    // Along the lathe's axis: the tip at 0, the shoulder at 0.4.
    const std::vector<Vec2> profile = MeshBuilder::Smooth(
        {{0.0f, 0.0f}, {0.016f, 0.03f}, {0.036f, 0.12f}, {0.056f, 0.24f}, {0.07f, 0.34f}, {0.072f, 0.385f},
         {0.045f, 0.405f}, {0.0f, 0.41f}},
        1);
    auto grooves = [](float, float along) { return 1.0f - 0.07f * std::pow(std::fabs(std::sin(kPi * along * 9.5f)), 14.0f); };
    // A bunch of three: two side by side, their tips together, and one on top between them.
    struct Lay {
        Vec3 shoulder;
        float turn;  // of the carrot towards the middle, in z per unit of length
    };
    const Lay lays[3] = {{{-0.2f, 0.072f, -0.1f}, 0.14f}, {{-0.2f, 0.072f, 0.1f}, -0.14f}, {{-0.24f, 0.16f, 0.0f}, 0.0f}};
    for (const Lay& lay : lays) {
        const Vec3 direction = glm::normalize(Vec3(1.0f, lay.shoulder.y > 0.1f ? -0.12f : 0.0f, lay.turn));
        // The lathe's +y axis runs from the tip to the shoulder: laid from the tip towards -x.
        const Vec3 tip = lay.shoulder + direction * 0.41f;
        b.Lathe(AxisAlong(tip, -direction), profile, MeshBuilder::Solid(body), 8, grooves);
        // Leafy tops: thin stalks fanning from the shoulder, each with a feathery leaf.
        const float side = lay.shoulder.z > 0.0f ? 1.0f : (lay.shoulder.z < 0.0f ? -1.0f : 0.0f);
        for (int k = 0; k < 3; ++k) {
            const float spread = (k - 1) * 0.5f + side * 0.3f;
            const Vec3 out = glm::normalize(Vec3(-1.0f, 0.45f + 0.15f * (k == 1), spread));
            const Vec3 start = lay.shoulder + Vec3(-0.005f, 0.0f, 0.0f);
            const Vec3 end = start + out * 0.07f;
            Stem(b, {start, end}, 0.008f, kLeafGreen, 3);
            b.Leaf(Frame(end, out + Vec3(0.0f, -0.25f, 0.0f)), 0.1f, 0.06f, 0.02f, kLeafGreen, kDarkLeaf, 3);
        }
    }
}

void Corn(MeshBuilder& b, const Color& body) {
    const std::vector<Vec2> profile = MeshBuilder::Even(
        {{0.0f, 0.0f}, {0.055f, 0.008f}, {0.085f, 0.04f}, {0.098f, 0.1f}, {0.1f, 0.22f}, {0.096f, 0.34f},
         {0.082f, 0.41f}, {0.05f, 0.45f}, {0.0f, 0.46f}},
        13);
    // Rows of kernels: bumps around and along the cob, two sides and two rings to a kernel, its
    // top and the groove beside it.
    auto kernels = [](float around, float along) {
        const float a = 0.5f + 0.5f * std::cos(2.0f * kPi * 8.0f * around);
        const float l = 0.5f + 0.5f * std::cos(2.0f * kPi * 6.0f * along + kPi * std::floor(around * 16.0f));
        return 1.0f + 0.09f * std::pow(a * l, 0.35f);
    };
    const Vec3 base(-0.22f, 0.105f, 0.0f);
    b.Lathe(AxisAlong(base, {1, 0, 0}), profile, MeshBuilder::Solid(body), 16, kernels, 0.0f, true);
    // Husks: three long leaves from the base along the sides and underneath, open at the top.
    const Color husk = Mix(kLeafGreen, Color(0.75f, 0.8f, 0.35f, 1.0f), 0.3f);
    const float angles[3] = {-1.25f, 1.25f, kPi};
    for (const float a : angles) {
        const Vec3 radial(0.0f, std::cos(a), std::sin(a));
        const Mat4 m = Frame(base + Vec3(0.0f, 0.0f, 0.0f) + radial * 0.095f, Vec3(1.0f, 0.0f, 0.0f) + radial * 0.16f, radial);
        b.Leaf(m, 0.27f, 0.16f, -0.035f, husk, Mix(husk, Color(0.85f, 0.85f, 0.5f, 1.0f), 0.5f), 4);
    }
    Stem(b, {base + Vec3(0.02f, 0.0f, 0.0f), base + Vec3(-0.05f, -0.005f, 0.0f), base + Vec3(-0.09f, 0.0f, 0.0f)}, 0.03f,
         Mix(husk, kStemBrown, 0.3f), 6);
}

void Grape(MeshBuilder& b, const Color& body) {
    const float r = 0.056f;
    // A bunch lying on its side: wide by the stem, narrowing away from it, two layers deep.
    struct Row {
        float x;
        int count;
    };
    const Row bottom[] = {{-0.15f, 4}, {-0.055f, 4}, {0.04f, 3}, {0.13f, 2}, {0.215f, 1}};
    for (const Row& row : bottom)
        for (int i = 0; i < row.count; ++i) {
            const float z = (i - (row.count - 1) * 0.5f) * 2.0f * r * 0.98f;
            b.Ellipsoid(MeshBuilder::At({row.x, r, z}, Vec3(2.0f * r)), body, 4, 8);
        }
    const Row top[] = {{-0.11f, 3}, {-0.01f, 3}, {0.085f, 2}};
    for (const Row& row : top)
        for (int i = 0; i < row.count; ++i) {
            const float z = (i - (row.count - 1) * 0.5f) * 2.0f * r;
            b.Ellipsoid(MeshBuilder::At({row.x, r * 2.35f, z}, Vec3(2.0f * r)), body, 4, 8);
        }
    Stem(b, {{-0.18f, 0.12f, 0.0f}, {-0.24f, 0.15f, 0.01f}, {-0.28f, 0.19f, 0.03f}}, 0.013f, kStemBrown);
    b.Leaf(Frame({-0.235f, 0.15f, 0.0f}, {-0.55f, -0.15f, -0.9f}), 0.15f, 0.13f, 0.03f, kLeafGreen,
           Mix(kLeafGreen, kDarkLeaf, 0.5f), 4);
}

void Leek(MeshBuilder& b, const Color& body) {
    const Color white{0.94f, 0.93f, 0.84f, 1.0f};
    const Color root{0.78f, 0.70f, 0.52f, 1.0f};
    const Color leaf = Mix(body, kDarkLeaf, 0.45f);
    const float r = 0.06f;
    for (const float side : {-1.0f, 1.0f}) {
        const float z = side * 0.06f;
        const float turn = -side * 0.015f;
        // The stalk: white at the root end, the kind's green from the middle on.
        std::vector<Vec3> path;
        for (int i = 0; i <= 4; ++i) {
            const float t = i / 4.0f;
            path.push_back({-0.28f + 0.4f * t, r, z + turn * t});
        }
        b.Tube(
            Mat4(1.0f), path, [r](float t) { return r * (0.92f + 0.08f * Smoothstep(0.0f, 0.2f, t)); },
            [&](float, float t, const Vec3&) { return Mix(white, body, Smoothstep(0.36f, 0.62f, t)); }, 8, 8);
        // The root: a pale disc with a tuft.
        b.Lathe(AxisAlong({-0.28f, r, z}, {-1, 0, 0}), {{0.0f, -0.002f}, {0.05f, 0.0f}, {0.035f, 0.018f}, {0.0f, 0.022f}}, root, 8);
        // Flat leaves fanning out at the far end.
        const Vec3 split(0.1f, r + 0.01f, z + turn);
        for (int k = 0; k < 3; ++k) {
            const float fan = (k - 1) * 0.26f + side * 0.12f;
            b.Leaf(Frame(split, {1.0f, 0.05f * (k == 1), fan}), 0.22f, 0.08f, -0.01f, body, leaf, 4);
        }
    }
}

void PineApple(MeshBuilder& b, const Color& body) {
    const std::vector<Vec2> profile = MeshBuilder::Even(
        {{0.0f, 0.0f}, {0.085f, 0.006f}, {0.13f, 0.04f}, {0.148f, 0.12f}, {0.142f, 0.215f}, {0.115f, 0.285f},
         {0.065f, 0.318f}, {0.0f, 0.325f}},
        17);
    // The scales: a diamond lattice of bumps with sharp grooves between them. Only the shape
    // shows them; the colour stays the kind's all over the body.
    auto lattice = [](float around, float along) {
        const float s1 = around * 9.0f + along * 4.0f;
        const float s2 = around * 9.0f - along * 4.0f;
        const float bump = std::sin(kPi * (s1 - std::floor(s1))) * std::sin(kPi * (s2 - std::floor(s2)));
        return 0.94f + 0.08f * std::pow(std::max(0.0f, bump), 0.35f);
    };
    // The mesh winds with one family of grooves, so that both run along its edges: the first family
    // along every other column, the second along the cells' diagonals (9 / 18 around a column for
    // 8 / 16 along a ring), two sides to a scale around the body and a point at every scale's middle.
    b.Lathe(Mat4(1.0f), profile, MeshBuilder::Solid(body), 18, lattice, -4.0f / 9.0f, true);
    // The crown: two rings of stiff pointed leaves.
    const Vec3 top(0.0f, 0.31f, 0.0f);
    for (int ring = 0; ring < 2; ++ring) {
        const int count = ring == 0 ? 8 : 5;
        for (int k = 0; k < count; ++k) {
            const float a = 2.0f * kPi * (k + 0.5f * ring) / count + 0.2f;
            const Vec3 out(std::cos(a), 0.0f, std::sin(a));
            const float rise = ring == 0 ? 1.5f : 3.2f;
            const Vec3 direction = out + Vec3(0.0f, rise, 0.0f);
            const float length = ring == 0 ? 0.17f : 0.2f;
            b.Leaf(Frame(top + out * 0.02f + Vec3(0.0f, 0.01f, 0.0f), direction, out), length, 0.06f, ring == 0 ? 0.02f : 0.0f, kLeafGreen,
                   Mix(kDarkLeaf, Color(0.4f, 0.55f, 0.25f, 1.0f), 0.3f), 3);
        }
    }
}

void Pumpkin(MeshBuilder& b, const Color& body) {
    const std::vector<Vec2> profile = MeshBuilder::Smooth(
        {{0.0f, 0.03f}, {0.11f, 0.0f}, {0.2f, 0.025f}, {0.24f, 0.085f}, {0.232f, 0.16f}, {0.18f, 0.215f},
         {0.09f, 0.238f}, {0.03f, 0.226f}, {0.0f, 0.215f}},
        1);
    // Eight lobes with creases between them; a lobe's middle faces the player.
    auto ribs = [](float around, float) { return 0.9f + 0.1f * std::sqrt(std::fabs(std::cos(8.0f * kPi * around))); };
    b.Lathe(MeshBuilder::At({0, 0, 0}, {1.1f, 1.0f, 0.9f}), profile,
            [body](float around, float, const Vec3&) {
                const float crease = std::fabs(std::cos(8.0f * kPi * around));
                return crease < 0.12f ? Scaled(body, 0.82f) : body;
            },
            32, ribs);  // four sides to a lobe: its middle, a crease and a shoulder each side
    const Color stem{0.40f, 0.42f, 0.16f, 1.0f};
    b.Tube(Mat4(1.0f), {{0.0f, 0.2f, 0.0f}, {0.004f, 0.25f, 0.0f}, {0.025f, 0.29f, -0.005f}},
           [](float t) { return 0.034f - 0.01f * t; }, MeshBuilder::Solid(stem), 6, 2);
}

void WaterMelon(MeshBuilder& b, const Color& body) {
    const Color stripe = Mix(body, Color(0.04f, 0.2f, 0.07f, 1.0f), 0.7f);
    const Vec3 radii(0.28f, 0.175f, 0.205f);
    MeshBuilder::SurfaceOptions options;
    options.uSegments = 40;  // four to a stripe
    options.vSegments = 12;
    // u runs around the long (x) axis from the top, v from one end to the other.
    auto point = [radii](float u, float v) {
        const float a = 2.0f * kPi * u;
        const float s = std::sin(kPi * v);
        return Vec3(-radii.x * std::cos(kPi * v), radii.y + radii.y * s * std::cos(a), radii.z * s * std::sin(a));
    };
    b.Surface(
        Mat4(1.0f), point,
        [&](float u, float v, const Vec3&) {
            // Ten wavy stripes from end to end, placed to leave the side towards the player plain.
            const float wave = 0.012f * std::sin(kPi * v * 9.0f);
            const float s = (u + wave) * 10.0f + 0.18f;
            const float d = std::fabs(s - std::round(s));
            return d < 0.14f ? stripe : body;
        },
        options);
    const Color stem{0.45f, 0.42f, 0.2f, 1.0f};
    Stem(b, {{-0.27f, 0.19f, 0.0f}, {-0.3f, 0.2f, 0.0f}, {-0.315f, 0.225f, 0.0f}}, 0.014f, stem);
}

engine::MeshRef FoodMesh(FoodTypes kind, const Color& body) {
    MeshBuilder b(FoodTypeName(kind));
    if (kind == FoodTypes::Empty) return b.Build();
    FoodKindOf(kind).model(b, body);
    // Onto the slot: its lowest point on y = 0, the middle of its footprint over the origin.
    Vec3 lo(1e9f), hi(-1e9f);
    for (const auto& v : b.Mesh().vertices) {
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
    }
    b.Transform(glm::translate(Mat4(1.0f), Vec3(-0.5f * (lo.x + hi.x), -lo.y, -0.5f * (lo.z + hi.z))));
    return b.Build();
}

}  // namespace content::art
