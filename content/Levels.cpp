#include "content/Levels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>

#include "content/ArtParts.h"
#include "content/ArtStall.h"
#include "content/MeshBuilder.h"
#include "content/Tuning.h"
#include "engine/Node.h"
#include "engine/World.h"

namespace content {

using art::Scaled;
using art::StallStyle;
using engine::Color;
using engine::Mat4;
using engine::Node;
using engine::Vec2;
using engine::Vec3;

namespace {

constexpr float kPi = engine::kPi;

// A steady stream of numbers for one level: the same level always gets the same dressing.
class Dice {
public:
    explicit Dice(std::uint32_t seed) : state_(seed * 0x9e3779b9U + 0x6a09e667U) {}
    float Next() {  // 0..1
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<float>(state_ % 10000) / 10000.0f;
    }
    float Range(float a, float b) { return a + (b - a) * Next(); }
    int Pick(int count) { return std::min(count - 1, static_cast<int>(Next() * count)); }

private:
    std::uint32_t state_;
};

// What sets one level apart.
struct Dressing {
    Color stripeA;
    Color stripeB;
    Color wood;
    Color rug;        // the runner along the customers' lane
    Color rugBorder;
    int stripes;
    int plant;        // 0 round shrub, 1 flowers, 2 little tree
    int lamp;         // 0 lantern on a post, 1 globe lamp
    std::array<Color, 4> flags;
};

const Color kRed{0.86f, 0.24f, 0.22f, 1};
const Color kWhite{0.97f, 0.95f, 0.9f, 1};
const Color kGreen{0.3f, 0.62f, 0.3f, 1};
const Color kBlue{0.25f, 0.45f, 0.82f, 1};
const Color kOrange{0.96f, 0.55f, 0.18f, 1};
const Color kCream{0.98f, 0.9f, 0.7f, 1};
const Color kTeal{0.16f, 0.6f, 0.6f, 1};
const Color kYellow{0.98f, 0.82f, 0.25f, 1};
const Color kPurple{0.56f, 0.34f, 0.72f, 1};
const Color kPink{0.95f, 0.52f, 0.66f, 1};
const Color kNavy{0.2f, 0.25f, 0.46f, 1};
const Color kGold{0.9f, 0.72f, 0.3f, 1};

Dressing DressingOf(int level) {
    const Color woods[3] = {{0.72f, 0.5f, 0.3f, 1}, {0.62f, 0.42f, 0.26f, 1}, {0.8f, 0.62f, 0.4f, 1}};
    const std::array<Color, 4> bright{kRed, kYellow, kBlue, kGreen};
    switch (level) {
        case 1: return {kRed, kWhite, woods[0], {0.72f, 0.3f, 0.26f, 1}, kCream, 8, 0, 0, bright};
        case 2: return {kGreen, kWhite, woods[2], {0.38f, 0.56f, 0.34f, 1}, kCream, 10, 1, 1, {kGreen, kYellow, kWhite, kOrange}};
        case 3: return {kBlue, kWhite, woods[1], {0.3f, 0.42f, 0.66f, 1}, kWhite, 8, 2, 0, {kBlue, kWhite, kRed, kYellow}};
        case 4: return {kOrange, kCream, woods[0], {0.8f, 0.5f, 0.26f, 1}, kCream, 6, 1, 0, {kOrange, kCream, kRed, kYellow}};
        case 5: return {kTeal, kYellow, woods[2], {0.26f, 0.52f, 0.52f, 1}, kYellow, 8, 0, 1, {kTeal, kYellow, kPink, kWhite}};
        case 6: return {kPurple, kWhite, woods[1], {0.5f, 0.36f, 0.6f, 1}, kCream, 10, 2, 1, {kPurple, kYellow, kWhite, kPink}};
        case 7: return {kYellow, kGreen, woods[0], {0.74f, 0.64f, 0.3f, 1}, kGreen, 8, 1, 0, {kYellow, kGreen, kOrange, kWhite}};
        case 8: return {kPink, kWhite, woods[2], {0.8f, 0.48f, 0.56f, 1}, kWhite, 12, 0, 1, {kPink, kWhite, kTeal, kYellow}};
        case 9: return {kNavy, kGold, woods[1], {0.26f, 0.3f, 0.5f, 1}, kGold, 8, 2, 0, {kNavy, kGold, kWhite, kRed}};
        default: return {kRed, kGreen, woods[0], {0.62f, 0.3f, 0.24f, 1}, kGold, 6, 1, 1, {kRed, kGreen, kGold, kWhite}};
    }
}

// Produce in the stalls' crates, by colour.
const Color kProduce[] = {{0.9f, 0.2f, 0.15f, 1},  {0.98f, 0.6f, 0.1f, 1}, {0.45f, 0.7f, 0.2f, 1},
                          {0.98f, 0.86f, 0.25f, 1}, {0.5f, 0.26f, 0.64f, 1}, {0.9f, 0.45f, 0.12f, 1},
                          {0.3f, 0.55f, 0.25f, 1},  {0.95f, 0.9f, 0.6f, 1}};

std::vector<Color> Produce(Dice& dice, int count) {
    std::vector<Color> out;
    for (int i = 0; i < count; ++i) out.push_back(kProduce[dice.Pick(static_cast<int>(std::size(kProduce)))]);
    return out;
}

Mat4 Place(const Vec3& at, float yawDegrees = 0.0f, float scale = 1.0f) {
    return MeshBuilder::At(at, Vec3(scale), {0.0f, yawDegrees, 0.0f});
}

void Crate(MeshBuilder& b, const Mat4& at, const Color& wood, const Color* produce) {
    const Color dark = Scaled(wood, 0.72f);
    art::BoxContactShadow(b, at, {0.58f, 0.42f}, 0.04f, 0.2f);
    b.Box(at * MeshBuilder::At({0, 0.02f, 0}, {0.56f, 0.04f, 0.4f}), dark);
    for (int slat = 0; slat < 3; ++slat) {
        const float y = 0.07f + 0.11f * slat;
        for (const float s : {-1.0f, 1.0f}) {
            b.Box(at * MeshBuilder::At({0, y, s * 0.19f}, {0.56f, 0.08f, 0.025f}), wood);
            b.Box(at * MeshBuilder::At({s * 0.27f, y, 0}, {0.025f, 0.08f, 0.4f}), wood);
        }
    }
    for (const float sx : {-1.0f, 1.0f})
        for (const float sz : {-1.0f, 1.0f}) b.Box(at * MeshBuilder::At({sx * 0.26f, 0.17f, sz * 0.18f}, {0.04f, 0.34f, 0.04f}), dark);
    if (!produce) return;
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 3; ++k)
            b.Ellipsoid(at * MeshBuilder::At({-0.18f + 0.12f * i, 0.33f + 0.02f * ((i + k) % 2), -0.12f + 0.12f * k}, Vec3(0.13f)),
                        Scaled(*produce, 0.94f + 0.04f * ((i * 3 + k) % 3)), 3, 6);
}

void Barrel(MeshBuilder& b, const Mat4& at, const Color& wood) {
    art::RoundContactShadow(b, at, 0.26f);
    b.Lathe(at, MeshBuilder::Smooth({{0.0f, 0.0f}, {0.24f, 0.0f}, {0.29f, 0.3f}, {0.24f, 0.62f}, {0.0f, 0.62f}}, 2), wood, 12);
    for (const float y : {0.1f, 0.52f}) b.Cylinder(at * MeshBuilder::At({0, y, 0}, {0.56f, 0.035f, 0.56f}), {0.35f, 0.33f, 0.32f, 1}, 12);
    b.Cylinder(at * MeshBuilder::At({0, 0.31f, 0}, {0.6f, 0.035f, 0.6f}), {0.35f, 0.33f, 0.32f, 1}, 12);
}

void Sack(MeshBuilder& b, const Mat4& at) {
    const Color burlap{0.78f, 0.68f, 0.5f, 1};
    art::RoundContactShadow(b, at, 0.22f);
    b.Lathe(at, MeshBuilder::Smooth({{0.0f, 0.0f}, {0.2f, 0.02f}, {0.24f, 0.18f}, {0.19f, 0.36f}, {0.11f, 0.42f}, {0.0f, 0.44f}}, 2),
            burlap, 10);
    b.Cylinder(at * MeshBuilder::At({0, 0.44f, 0}, {0.18f, 0.06f, 0.18f}), Scaled(burlap, 0.85f), 8);
}

void Plant(MeshBuilder& b, const Mat4& at, int kind, Dice& dice) {
    const Color pot{0.76f, 0.4f, 0.26f, 1};
    art::RoundContactShadow(b, at, 0.19f);
    b.Lathe(at, {{0.0f, 0.0f}, {0.17f, 0.0f}, {0.22f, 0.34f}, {0.25f, 0.36f}, {0.25f, 0.4f}, {0.2f, 0.4f}, {0.2f, 0.34f}, {0.0f, 0.33f}}, pot, 12);
    const Color leaf{0.3f, 0.58f, 0.26f, 1};
    if (kind == 2) {  // a little tree: a trunk and a round crown
        b.Cylinder(at * MeshBuilder::At({0, 0.75f, 0}, {0.07f, 0.8f, 0.07f}), {0.45f, 0.3f, 0.18f, 1}, 6);
        for (int i = 0; i < 5; ++i) {
            const float a = 2.0f * kPi * i / 5.0f;
            b.Ellipsoid(at * MeshBuilder::At({0.16f * std::cos(a), 1.25f + 0.1f * (i % 2), 0.16f * std::sin(a)}, Vec3(0.42f)),
                        Scaled(leaf, 0.9f + 0.1f * (i % 3)), 5, 8);
        }
        b.Ellipsoid(at * MeshBuilder::At({0, 1.45f, 0}, Vec3(0.44f)), Scaled(leaf, 1.08f), 5, 8);
        return;
    }
    for (int i = 0; i < 6; ++i) {
        const float a = 2.0f * kPi * i / 6.0f + dice.Range(0.0f, 0.5f);
        b.Ellipsoid(at * MeshBuilder::At({0.11f * std::cos(a), 0.5f + 0.06f * (i % 2), 0.11f * std::sin(a)}, Vec3(0.26f)),
                    Scaled(leaf, 0.85f + 0.05f * (i % 4)), 4, 7);
    }
    b.Ellipsoid(at * MeshBuilder::At({0, 0.62f, 0}, Vec3(0.28f)), Scaled(leaf, 1.05f), 4, 7);
    if (kind == 1) {  // flowers on the shrub
        const Color petals[3] = {{0.98f, 0.86f, 0.3f, 1}, {0.95f, 0.45f, 0.55f, 1}, {0.98f, 0.98f, 0.95f, 1}};
        for (int i = 0; i < 7; ++i) {
            const float a = 2.0f * kPi * i / 7.0f;
            const float r = i % 2 ? 0.16f : 0.09f;
            b.Ellipsoid(at * MeshBuilder::At({r * std::cos(a), 0.7f + 0.05f * (i % 3), r * std::sin(a)}, Vec3(0.07f)),
                        petals[dice.Pick(3)], 3, 5);
        }
    }
}

void Lamp(MeshBuilder& b, const Mat4& at, int style) {
    const Color iron{0.2f, 0.21f, 0.23f, 1};
    const Color glow{1.0f, 0.93f, 0.62f, 1};
    art::RoundContactShadow(b, at, 0.13f, 0.14f);
    b.Cylinder(at * MeshBuilder::At({0, 0.06f, 0}, {0.26f, 0.12f, 0.26f}), iron, 8);
    b.Cylinder(at * MeshBuilder::At({0, 1.1f, 0}, {0.07f, 2.0f, 0.07f}), iron, 6);
    if (style == 1) {
        b.Ellipsoid(at * MeshBuilder::At({0, 2.25f, 0}, Vec3(0.34f)), glow, 6, 10);
        b.Cylinder(at * MeshBuilder::At({0, 2.08f, 0}, {0.14f, 0.05f, 0.14f}), iron, 8);
        return;
    }
    b.Box(at * MeshBuilder::At({0, 2.2f, 0}, {0.22f, 0.3f, 0.22f}), glow);
    b.Cone(at * MeshBuilder::At({0, 2.43f, 0}, {0.34f, 0.16f, 0.34f}), iron, 8);
    b.Box(at * MeshBuilder::At({0, 2.05f, 0}, {0.28f, 0.04f, 0.28f}), iron);
    for (const float sx : {-1.0f, 1.0f})
        for (const float sz : {-1.0f, 1.0f}) b.Box(at * MeshBuilder::At({sx * 0.11f, 2.2f, sz * 0.11f}, {0.025f, 0.32f, 0.025f}), iron);
}

// A string of little triangular flags sagging between two points.
void Bunting(MeshBuilder& b, const Vec3& from, const Vec3& to, const std::array<Color, 4>& colors) {
    const float length = glm::length(to - from);
    const int flags = std::max(2, static_cast<int>(length / 0.42f));
    auto point = [&](float t) { return glm::mix(from, to, t) - Vec3(0, 0.35f * std::sin(kPi * t), 0); };
    std::vector<Vec3> line;
    for (int i = 0; i <= 8; ++i) line.push_back(point(i / 8.0f));
    b.Tube(Mat4(1.0f), line, [](float) { return 0.012f; }, MeshBuilder::Solid({0.9f, 0.88f, 0.82f, 1}), 4, 8);
    MeshBuilder::SurfaceOptions flat;
    flat.uSegments = 1;
    flat.vSegments = 1;
    flat.closed = false;
    flat.twoSided = true;
    flat.wrapU = false;
    for (int i = 0; i < flags; ++i) {
        const float t0 = (i + 0.15f) / flags;
        const float t1 = (i + 0.85f) / flags;
        const Vec3 a = point(t0);
        const Vec3 c = point(t1);
        const Vec3 tip = 0.5f * (a + c) - Vec3(0, 0.26f, 0);
        b.Surface(
            Mat4(1.0f), [=](float u, float v) { return glm::mix(glm::mix(a, c, u), tip, v); },
            MeshBuilder::Solid(colors[static_cast<std::size_t>(i) % colors.size()]), flat);
    }
}

// Under the customers' lane: on odd levels a boardwalk of planks with painted edges, on even ones a
// woven runner with stripes. Both are toned towards the floor's colour, to lie quietly under the
// customers, and both lie flat (a few millimetres up, under the shadows).
void Runner(MeshBuilder& b, const Vec2& min, const Vec2& max, const Dressing& dressing, bool boards) {
    const Color floor{0.86f, 0.79f, 0.65f, 1};
    const Color edge = glm::mix(dressing.stripeA, floor, 0.25f);
    const float y = 0.0015f;
    const float depth = max.y - min.y;
    auto strip = [&](float z0, float z1, float x0, float x1, float lift, const Color& c) {
        b.Quad(MeshBuilder::At({0.5f * (x0 + x1), y + lift, 0.5f * (z0 + z1)}, {x1 - x0, 1, z1 - z0}), c);
    };
    if (boards) {
        const Color wood = glm::mix(dressing.wood, floor, 0.5f);
        strip(min.y, max.y, min.x, max.x, 0.0f, Scaled(wood, 0.75f));
        int i = 0;
        for (float x = min.x; x < max.x - 1e-3f; x += 0.3f, ++i)
            strip(min.y + 0.1f, max.y - 0.1f, x + 0.008f, std::min(x + 0.3f, max.x) - 0.008f, 0.001f,
                  Scaled(wood, 0.92f + 0.08f * static_cast<float>((i * 7) % 5) / 4.0f));
        strip(min.y, min.y + 0.1f, min.x, max.x, 0.002f, edge);
        strip(max.y - 0.1f, max.y, min.x, max.x, 0.002f, edge);
        return;
    }
    const Color rug = glm::mix(dressing.rug, floor, 0.45f);
    const Color border = glm::mix(dressing.rugBorder, floor, 0.2f);
    strip(min.y, max.y, min.x, max.x, 0.0f, border);
    strip(min.y + 0.12f, max.y - 0.12f, min.x + 0.12f, max.x - 0.12f, 0.001f, rug);
    // Stripes along the runner, in the awnings' colour.
    for (const float at : {0.22f, 0.5f, 0.78f}) {
        const float z = min.y + depth * at;
        strip(z - 0.04f, z + 0.04f, min.x + 0.12f, max.x - 0.12f, 0.002f, glm::mix(edge, rug, at == 0.5f ? 0.0f : 0.4f));
    }
}

// A level's decoration in the making, a piece of a task's worth at a time where the start spreads
// its work (PrepareLevelLayout): the runner under the customers' lane, the stalls behind it two at
// a time, their crates and flags, each side in three, the front edge, and the mesh made of them
// all. The pieces always add to the one builder in this order, so the mesh is the same to the last
// bit however it was spread.
struct LevelInMaking {
    static constexpr int kPieces = 12;
    const int level;
    const Dressing d;
    Dice dice;
    MeshBuilder b;
    const Tuning t = MarketTuning();
    const float wait = t.shelfSize.y + 1.5f;
    const float back = wait + 3.2f;  // the stalls behind the lane
    const float xs[5] = {-6.5f, -3.25f, 0.0f, 3.25f, 6.5f};
    const float sideX = 3.45f;
    engine::MeshRef mesh;
    int made = 0;  // pieces

    explicit LevelInMaking(int level)
        : level(level), d(DressingOf(level)), dice(static_cast<std::uint32_t>(level)), b("level-" + std::to_string(level)) {
        b.SeenFrom(art::TowardsMarketCamera());
    }
    bool Done() const { return made == kPieces; }

    void MakePiece() {
        const int piece = made++;
        if (piece == 0) {
            // The runner under the customers' lane.
            Runner(b, {-9.0f, wait - 0.55f}, {9.0f, wait + 1.85f}, d, level % 2 == 1);
        } else if (piece <= 3) {
            // Stalls behind the lane, facing the players.
            for (int i = 2 * (piece - 1); i < std::min(2 * piece, 5); ++i) {
                StallStyle style;
                style.width = 2.6f;
                style.wood = Scaled(d.wood, 0.95f + 0.1f * dice.Next());
                style.stripeA = i % 2 ? d.stripeB : d.stripeA;
                style.stripeB = i % 2 ? d.stripeA : d.stripeB;
                style.stripes = d.stripes;
                style.produce = Produce(dice, 3);
                style.sign = i % 2 == 0;
                style.overhang = 0.2f;
                art::AddStall(b, Place({xs[i], 0.0f, back}), style);
            }
        } else if (piece == 4) {
            // Crates of produce on the floor before the stalls: what shows of them over the customers.
            for (int i = 0; i < 9; ++i) {
                const float x = -8.0f + 2.0f * i + dice.Range(-0.3f, 0.3f);
                const Color produce = kProduce[dice.Pick(static_cast<int>(std::size(kProduce)))];
                Crate(b, Place({x, 0.0f, back - 0.75f}, dice.Range(-8, 8)), d.wood, &produce);
                if (i % 3 == 1) Sack(b, Place({x + 0.55f, 0.0f, back - 0.72f}, dice.Range(0, 90)));
            }
            // Flags along the stalls' fronts, from post to post.
            for (int i = 0; i + 1 < 5; ++i)
                Bunting(b, {xs[i] + 1.2f, 2.35f, back - 0.45f}, {xs[i + 1] - 1.2f, 2.35f, back - 0.45f}, d.flags);
        } else if (piece <= 10) {
            // The sides, the left one first: crates, barrels and sacks in small heaps, plants and
            // lamps, and a stall each side facing the shelves, all beyond the shelves' reach.
            Side(piece <= 7 ? -1.0f : 1.0f, (piece - 5) % 3);
        } else {
            // The front edge of the market, below the nearest row: plants and crates in a line.
            for (int i = 0; i < 6; ++i) {
                const float x = -5.0f + 2.0f * i;
                if (i % 2) {
                    Plant(b, Place({x, 0.0f, -12.4f}), d.plant, dice);
                } else {
                    const Color produce = kProduce[dice.Pick(static_cast<int>(std::size(kProduce)))];
                    Crate(b, Place({x, 0.0f, -12.4f}, dice.Range(-20, 20)), d.wood, &produce);
                }
            }
            mesh = b.Build();
        }
    }

    // One of a side's three parts: its lamps and plants, its heaps, its two stalls.
    void Side(float side, int part) {
        if (part == 0) {
            for (int k = 0; k < 3; ++k) {
                // The nearest lamp stands short of the checkout, so it never hides the counter.
                const float z = 2.4f - 5.2f * k;
                Lamp(b, Place({side * sideX, 0.0f, z}), d.lamp);
                const float pz = z - 2.4f;
                Plant(b, Place({side * (sideX + 0.15f), 0.0f, pz}), (d.plant + k) % 3, dice);
            }
        } else if (part == 1) {
            const float heaps[3] = {2.2f, -4.2f, -10.6f};
            for (int heap = 0; heap < 3; ++heap) {
                const float z = heaps[heap] + dice.Range(-0.3f, 0.3f);
                const float x = side * (sideX + 0.85f + dice.Range(0.0f, 0.3f));
                const Color produce = kProduce[dice.Pick(static_cast<int>(std::size(kProduce)))];
                const int what = (heap + level) % 3;
                if (what == 0) {
                    Crate(b, Place({x, 0.0f, z}, dice.Range(-15, 15)), d.wood, &produce);
                    Crate(b, Place({x + side * 0.62f, 0.0f, z + 0.1f}, dice.Range(-15, 15)), d.wood, nullptr);
                    Crate(b, Place({x + side * 0.3f, 0.36f, z + 0.05f}, dice.Range(-10, 10)), d.wood, &produce);
                } else if (what == 1) {
                    Barrel(b, Place({x, 0.0f, z}), Scaled(d.wood, 0.9f));
                    Barrel(b, Place({x + side * 0.62f, 0.0f, z - 0.2f}), Scaled(d.wood, 0.85f));
                    Sack(b, Place({x + side * 0.2f, 0.0f, z + 0.55f}, dice.Range(0, 90)));
                } else {
                    Sack(b, Place({x, 0.0f, z}, dice.Range(0, 90)));
                    Sack(b, Place({x + side * 0.45f, 0.0f, z + 0.25f}, dice.Range(0, 90)));
                    Crate(b, Place({x + side * 0.3f, 0.0f, z - 0.5f}, dice.Range(-15, 15)), d.wood, &produce);
                }
            }
        } else {
            // Two stalls on each side, their counters turned to the shelves.
            for (const float z : {-1.0f, -7.4f}) {
                StallStyle style;
                style.width = 2.4f;
                style.wood = d.wood;
                style.stripeA = z < -2.0f ? d.stripeB : d.stripeA;
                style.stripeB = z < -2.0f ? d.stripeA : d.stripeB;
                style.stripes = d.stripes;
                style.produce = Produce(dice, 3);
                style.sign = false;
                art::AddStall(b, Place({side * t.sideStallX, 0.0f, z}, side * 90.0f), style);
            }
        }
    }
};

LevelInMaking& Making(int level) {
    static std::map<int, std::unique_ptr<LevelInMaking>> making;
    std::unique_ptr<LevelInMaking>& it = making[level];
    if (!it) it = std::make_unique<LevelInMaking>(level);
    return *it;
}

engine::MeshRef LevelMesh(int level) {
    LevelInMaking& making = Making(level);
    while (!making.Done()) making.MakePiece();
    return making.mesh;
}

}  // namespace

std::string LevelLayoutPath(int level) { return "levels/level-" + std::to_string(level); }

bool PrepareLevelLayout(int level) {
    if (level < 1 || level > kLevelLayoutCount) return true;
    LevelInMaking& making = Making(level);
    if (!making.Done()) making.MakePiece();
    return making.Done();
}

const std::vector<ClearArea>& LevelClearAreas() {
    static const std::vector<ClearArea> areas = [] {
        const Tuning t = MarketTuning();
        std::vector<ClearArea> out;
        // The shelves and locks, with room around them for a finger.
        Vec2 lo(1e9f), hi(-1e9f);
        for (const auto& p : t.platforms) {
            lo = glm::min(lo, Vec2(p.position.x - t.shelfSize.x * 0.5f, p.position.z));
            hi = glm::max(hi, Vec2(p.position.x + t.shelfSize.x * 0.5f, p.position.z + t.shelfSize.y));
        }
        out.push_back({lo - Vec2(0.3f), hi + Vec2(0.3f)});
        // The customers' lane, where they walk and wait.
        Vec2 laneLo(1e9f), laneHi(-1e9f);
        for (const auto* list : {&t.enterPoints, &t.exitPoints})
            for (const Vec3& p : *list) {
                laneLo = glm::min(laneLo, Vec2(p.x, p.z));
                laneHi = glm::max(laneHi, Vec2(p.x, p.z));
            }
        out.push_back({laneLo - Vec2(0.6f), laneHi + Vec2(0.6f)});
        // The checkout and the cashier.
        const Vec2 desk(t.customerCase.x, t.customerCase.z);
        const Vec2 cashier(t.female.x, t.female.z);
        out.push_back({glm::min(desk, cashier) - Vec2(0.9f, 0.6f), glm::max(desk, cashier) + Vec2(0.9f, 0.6f)});
        return out;
    }();
    return areas;
}

void RegisterLevels(engine::World& world) {
    for (int level = 1; level <= kLevelLayoutCount; ++level) {
        const std::string name = "Level " + std::to_string(level);
        world.resources.Register(LevelLayoutPath(level), engine::MakeTemplate(name, [level, name](engine::Scene& scene) -> Node& {
            Node& root = scene.CreateNode(name);
            Node& decoration = scene.CreateNode("Decoration", &root);
            decoration.AddComponent<engine::MeshRenderer>().mesh = LevelMesh(level);
            return root;
        }));
    }
}

}  // namespace content
