// The market's furniture: the shelves (wooden market tables), the covered table of a shelf for sale, the
// padlock, the cloud puff, the tiled floor, the stalls with their awnings, the checkout counter
// with its till, and the coin.

#include <algorithm>
#include <cmath>

#include "content/ArtParts.h"
#include "content/ArtStall.h"
#include "content/MeshBuilder.h"
#include "content/Tuning.h"

namespace content::art {

using engine::Color;
using engine::Mat4;
using engine::Vec2;
using engine::Vec3;

namespace {

constexpr float kPi = engine::kPi;

// A small, steady wobble of a colour, so that boards and tiles are not all alike.
float Jitter(int i, float amount) {
    std::uint32_t h = static_cast<std::uint32_t>(i) * 0x9e3779b9U;
    h ^= h >> 15;
    h *= 0x2c1b3c6dU;
    h ^= h >> 12;
    return 1.0f + amount * (static_cast<float>(h % 1000) / 500.0f - 1.0f);
}

Mat4 Span(const Vec3& lo, const Vec3& hi, const Vec3& euler = Vec3(0.0f)) {
    return MeshBuilder::At((lo + hi) * 0.5f, glm::abs(hi - lo), euler);
}

// The usual shelf, in world units: the scene scales the unit mesh to this.
constexpr float kShelfWidth = 1.05f;
constexpr float kShelfHeight = 0.55f;
constexpr float kShelfLength = 4.76f;

}  // namespace

void RoundContactShadow(MeshBuilder& b, const Mat4& at, float radius, float fade) {
    b.GroundShadow(at * MeshBuilder::At(Vec3(0.0f), {2.0f * radius, 1.0f, 2.0f * radius}), radius, fade, kContactShadowOpacity);
}

void BoxContactShadow(MeshBuilder& b, const Mat4& at, Vec2 size, float corner, float fade) {
    b.GroundShadow(at * MeshBuilder::At(Vec3(0.0f), {size.x, 1.0f, size.y}), corner, fade, kContactShadowOpacity);
}

Vec3 TowardsMarketCamera() { return engine::FromEuler(MarketTuning().cameraEuler) * Vec3(0.0f, 0.0f, -1.0f); }

engine::MeshRef ShelfMesh(const Color& wood) {
    // Left out before the shelf is fitted into the unit box: the scene stretches it back.
    MeshBuilder b("shelf");
    b.SeenFrom(TowardsMarketCamera());
    const float w = kShelfWidth * 0.5f;
    const float l = kShelfLength * 0.5f;
    const float top = kShelfHeight;
    const Color dark = Scaled(wood, 0.72f);
    const Color darker = Scaled(wood, 0.55f);
    // The top: four rows of boards along the shelf, joined at staggered places, over a dark bed
    // that shows in the joints.
    b.Box(Span({-w + 0.01f, top - 0.07f, -l + 0.01f}, {w - 0.01f, top - 0.012f, l - 0.01f}), darker);
    const int rows = 4;
    const float boardWidth = (2.0f * w) / rows;
    int board = 0;
    for (int r = 0; r < rows; ++r) {
        const float x0 = -w + r * boardWidth + 0.008f;
        const float x1 = x0 + boardWidth - 0.016f;
        const float joints[4][3] = {{-l, 0.6f, l}, {-l, -0.9f, l}, {-l, 1.4f, l}, {-l, -0.2f, l}};
        for (int s = 0; s < 2; ++s) {
            const float z0 = joints[r][s] + (s == 0 ? 0.0f : 0.008f);
            const float z1 = joints[r][s + 1] - (s == 0 ? 0.008f : 0.0f);
            b.Box(Span({x0, top - 0.05f, z0}, {x1, top, z1}), Scaled(wood, Jitter(++board, 0.06f)));
        }
    }
    // A low lip along both long sides and the ends, so that the foods sit in a shallow tray.
    for (const float side : {-1.0f, 1.0f}) {
        b.Box(Span({side * w - 0.03f, top - 0.1f, -l}, {side * w + 0.03f, top + 0.02f, l}), dark);
        b.Box(Span({-w, top - 0.1f, side * l - 0.03f}, {w, top + 0.02f, side * l + 0.03f}), dark);
    }
    // The apron under the top and the legs, with a stretcher low down along each side.
    for (const float side : {-1.0f, 1.0f}) {
        b.Box(Span({side * (w - 0.05f) - 0.02f, top - 0.2f, -l + 0.05f}, {side * (w - 0.05f) + 0.02f, top - 0.07f, l - 0.05f}),
              dark);
        b.Box(Span({-w + 0.05f, top - 0.2f, side * (l - 0.05f) - 0.02f}, {w - 0.05f, top - 0.07f, side * (l - 0.05f) + 0.02f}),
              dark);
        b.Box(Span({side * (w - 0.09f) - 0.025f, 0.1f, -l + 0.1f}, {side * (w - 0.09f) + 0.025f, 0.15f, l - 0.1f}), dark);
    }
    for (const float sx : {-1.0f, 1.0f})
        for (const float z : {-l + 0.1f, 0.0f, l - 0.1f})
            b.Box(Span({sx * (w - 0.09f) - 0.045f, 0.0f, z - 0.045f}, {sx * (w - 0.09f) + 0.045f, top - 0.07f, z + 0.045f}),
                  dark);
    // Dark under the table, where its legs stand, and soft round it.
    BoxContactShadow(b, Mat4(1.0f), {2.0f * w, 2.0f * l}, 0.1f, 0.3f);
    // Into the unit box the scene scales: x and z -0.5..0.5, y 0..0.5.
    b.Transform(glm::scale(Mat4(1.0f), {1.0f / kShelfWidth, 0.5f / kShelfHeight, 1.0f / kShelfLength}));
    return b.Build();
}

engine::MeshRef LockedShelfMesh(float floorBelow) {
    MeshBuilder b("lockedShelf");
    b.SeenFrom(TowardsMarketCamera());
    // A market table under a blue canvas cover, tied down with two ropes, where the shelf will
    // stand: a stall still to open. The price sign stands in the cover's middle.
    const float floorY = -floorBelow;
    const float w = kShelfWidth * 0.5f + 0.04f;
    const float l = kShelfLength * 0.5f + 0.04f;
    const float hem = 0.13f;  // the cover's lower edge over the floor
    const float top = kLockedCoverTop;
    const Color canvas{0.30f, 0.44f, 0.62f, 1};
    const Color fold = Scaled(canvas, 0.8f);
    const Color rope{0.86f, 0.73f, 0.5f, 1};
    // The table's legs under the hem.
    for (const float sx : {-1.0f, 1.0f})
        for (const float z : {-l + 0.14f, 0.0f, l - 0.14f})
            b.Box(Span({sx * (w - 0.13f) - 0.045f, floorY, z - 0.045f}, {sx * (w - 0.13f) + 0.045f, floorY + hem + 0.02f, z + 0.045f}),
                  Scaled(kDarkWood, 0.9f));
    // The cover over the table, soft at its edges, with a darker hem round its foot.
    b.RoundedBox(MeshBuilder::At({0, floorY + 0.5f * (hem + top), 0}, {2.0f * w, top - hem, 2.0f * l}), canvas, 0.22f, 16);
    b.Box(Span({-w - 0.012f, floorY + hem, -l - 0.012f}, {w + 0.012f, floorY + hem + 0.05f, l + 0.012f}), Scaled(canvas, 0.68f));
    // Folds hanging down its long sides and its near end.
    const float drop = top - hem - 0.12f;
    for (const float sx : {-1.0f, 1.0f})
        for (int k = 0; k < 6; ++k) {
            const float z = -l + (2.0f * l) * (static_cast<float>(k) + 0.5f) / 6.0f;
            b.Ellipsoid(MeshBuilder::At({sx * w, floorY + hem + 0.04f + 0.5f * drop, z}, {0.05f, drop, 0.16f}), fold, 4, 8);
        }
    for (const float x : {-0.27f, 0.27f})
        b.Ellipsoid(MeshBuilder::At({x, floorY + hem + 0.04f + 0.5f * drop, -l}, {0.18f, drop, 0.05f}), fold, 4, 8);
    // The cover hangs almost to the floor: dark right under its hem.
    BoxContactShadow(b, MeshBuilder::At({0, floorY, 0}), {2.0f * w, 2.0f * l}, 0.12f, 0.28f);
    // Two ropes across it, over its top from hem to hem.
    for (const float z : {-l * 0.55f, l * 0.55f}) {
        const float y0 = floorY + hem + 0.06f;
        const float y1 = floorY + top + 0.005f;
        b.Tube(Mat4(1.0f), {{-w - 0.02f, y0, z}, {-w - 0.01f, y1 - 0.06f, z}, {-w + 0.08f, y1, z}, {w - 0.08f, y1, z},
                            {w + 0.01f, y1 - 0.06f, z}, {w + 0.02f, y0, z}},
               [](float) { return 0.022f; }, MeshBuilder::Solid(rope), 6, 24);
    }
    return b.Build();
}

engine::MeshRef PadlockMesh() {
    MeshBuilder b("padlock");
    // The body in front of the sign (the sign lies at z = 0, the camera on the -z side), its
    // middle at the origin so the wiggle turns it in place.
    const Color body{0.95f, 0.74f, 0.22f, 1};
    const Color steel{0.74f, 0.76f, 0.8f, 1};
    const float z = -0.08f;
    b.RoundedBox(MeshBuilder::At({0, -0.02f, z}, {0.34f, 0.27f, 0.12f}), body, 0.3f, 20);
    std::vector<Vec3> arc;
    for (int i = 0; i <= 8; ++i) {
        const float a = kPi * i / 8.0f;
        arc.push_back({-0.095f * std::cos(a), 0.1f + 0.12f * std::sin(a), z});
    }
    b.Tube(Mat4(1.0f), arc, [](float) { return 0.03f; }, MeshBuilder::Solid(steel), 10, 16);
    const Color hole{0.18f, 0.12f, 0.06f, 1};
    b.Ellipsoid(MeshBuilder::At({0, 0.0f, z - 0.058f}, {0.06f, 0.06f, 0.02f}), hole, 6, 10);
    b.Box(MeshBuilder::At({0, -0.05f, z - 0.058f}, {0.025f, 0.07f, 0.012f}), hole);
    return b.Build();
}

engine::MeshRef CloudMesh() {
    MeshBuilder b("cloud");
    // Soft puffs, white on top and a cool grey underneath (the cloud is drawn flat).
    const Vec3 puffs[] = {{0.0f, 0.05f, 0.0f},    {-0.26f, -0.02f, 0.05f}, {0.27f, -0.03f, 0.02f}, {-0.12f, 0.2f, 0.0f},
                          {0.14f, 0.19f, -0.04f}, {0.0f, -0.1f, -0.12f},   {0.05f, -0.08f, 0.15f}};
    const float sizes[] = {0.5f, 0.36f, 0.38f, 0.36f, 0.34f, 0.32f, 0.3f};
    const Color top{1.0f, 1.0f, 1.0f, 1.0f};
    const Color under{0.82f, 0.86f, 0.94f, 1.0f};
    for (int i = 0; i < 7; ++i) {
        MeshBuilder::SurfaceOptions options;
        options.uSegments = 14;
        options.vSegments = 9;
        const Vec3 c = puffs[i];
        const float r = sizes[i] * 0.5f;
        b.Surface(
            Mat4(1.0f),
            [c, r](float u, float v) {
                const float phi = kPi * v;
                const float theta = 2.0f * kPi * u;
                return c + r * Vec3(std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta));
            },
            [&](float, float, const Vec3& p) { return glm::mix(under, top, std::clamp((p.y + 0.22f) / 0.4f, 0.0f, 1.0f)); },
            options);
    }
    return b.Build();
}

engine::MeshRef FloorMesh() {
    MeshBuilder b("floor");
    // Warm stone tiles over dark grout, 40 x 60 units about the middle of the market. The tiles lie
    // only as far as a camera looks (the widest tier sees the floor from z = -20.8 to 12.4, the
    // gallery less), a few rows more; beyond is grout.
    const float halfX = 20.0f;
    const float halfZ = 30.0f;
    const float tilesLo = -23.6f;
    const float tilesHi = 14.8f;
    const float tile = 0.8f;
    const float gap = 0.025f;
    b.Quad(MeshBuilder::At({0, -0.004f, 0}, {2 * halfX, 1, 2 * halfZ}), {0.73f, 0.66f, 0.54f, 1});
    const Color stone{0.87f, 0.80f, 0.66f, 1};
    int n = 0;
    for (float z = -halfZ; z < halfZ - 1e-3f; z += tile) {
        const int row = static_cast<int>(std::floor(z / tile));
        const float shift = (row % 2) * tile * 0.5f;  // running bond
        for (float x = -halfX - shift; x < halfX - 1e-3f; x += tile) {
            const float x0 = std::max(x + gap * 0.5f, -halfX);
            const float x1 = std::min(x + tile - gap * 0.5f, halfX);
            if (x1 <= x0) continue;
            const Color shade = Scaled(stone, Jitter(++n, 0.045f));  // each tile its own, wherever they lie
            if (z < tilesLo - 1e-3f || z > tilesHi - 1e-3f) continue;
            b.Quad(Span({x0, 0, z + gap * 0.5f}, {x1, 0, z + tile - gap * 0.5f}), shade);
        }
    }
    return b.Build();
}

engine::MeshRef StallMesh() {
    MeshBuilder b("stall");
    b.SeenFrom(TowardsMarketCamera());
    AddStall(b, Mat4(1.0f), StallStyle{});
    return b.Build();
}

void AddStall(MeshBuilder& b, const Mat4& at, const StallStyle& style) {
    auto place = [&](const Vec3& lo, const Vec3& hi, const Color& c) { b.Box(at * Span(lo, hi), c); };
    const float w = style.width * 0.5f;
    const float d = 0.5f;
    const float h = 0.85f;
    const Color wood = style.wood;
    const Color dark = Scaled(wood, 0.7f);
    // The counter: a frame of posts with upright boards in front.
    place({-w, 0.0f, -d}, {w, h - 0.06f, d}, dark);
    const int boards = std::max(4, static_cast<int>(style.width / 0.22f));
    for (int i = 0; i < boards; ++i) {
        const float x0 = -w + style.width * i / boards + 0.01f;
        const float x1 = -w + style.width * (i + 1) / boards - 0.01f;
        place({x0, 0.03f, -d - 0.03f}, {x1, h - 0.08f, -d}, Scaled(wood, Jitter(i + 7, 0.07f)));
    }
    place({-w - 0.06f, h - 0.07f, -d - 0.08f}, {w + 0.06f, h, d + 0.04f}, Scaled(wood, 1.08f));
    BoxContactShadow(b, at * MeshBuilder::At({0.0f, 0.0f, -0.015f}), {2.0f * w, 2.0f * d + 0.03f}, 0.05f, 0.3f);
    // Posts up to the awning.
    for (const float x : {-w + 0.04f, w - 0.04f})
        for (const float z : {-d + 0.04f, d - 0.04f}) place({x - 0.04f, h, z - 0.04f}, {x + 0.04f, 2.25f, z + 0.04f}, dark);
    // Crates of produce on the counter, tipped towards the buyers.
    const int crates = std::max(1, static_cast<int>(style.produce.size()));
    for (int i = 0; i < crates; ++i) {
        const float cw = std::min(0.62f, (style.width - 0.3f) / crates - 0.06f);
        const float cx = -w + 0.15f + (style.width - 0.3f) * (i + 0.5f) / crates;
        const Mat4 crate = at * MeshBuilder::At({cx, h, -0.05f}, Vec3(1.0f), {-14.0f, 0.0f, 0.0f});
        b.Box(crate * Span({-cw * 0.5f, 0.0f, -0.3f}, {cw * 0.5f, 0.06f, 0.3f}), dark);
        for (const float s : {-1.0f, 1.0f}) {
            b.Box(crate * Span({-cw * 0.5f, 0.0f, s * 0.3f - 0.02f}, {cw * 0.5f, 0.16f, s * 0.3f + 0.02f}), wood);
            b.Box(crate * Span({s * cw * 0.5f - 0.02f, 0.0f, -0.3f}, {s * cw * 0.5f + 0.02f, 0.16f, 0.3f}), wood);
        }
        if (style.produce.empty()) continue;
        const Color fruit = style.produce[static_cast<std::size_t>(i) % style.produce.size()];
        const int across = std::max(2, static_cast<int>(cw / 0.13f));
        for (int row = 0; row < 3; ++row)
            for (int k = 0; k < across; ++k) {
                const float fx = -cw * 0.5f + cw * (k + 0.5f) / across + (row % 2 ? 0.03f : -0.03f);
                const float fz = -0.19f + 0.19f * row;
                b.Ellipsoid(crate * MeshBuilder::At({fx, 0.11f, fz}, Vec3(0.16f)), Scaled(fruit, Jitter(row * 9 + k, 0.07f)),
                            3, 6);
            }
    }
    // The awning: stripes sloping down to the front, and a scalloped valance.
    const float backY = 2.45f;
    const float frontY = 2.05f;
    const float front = -d - style.overhang;
    const float back = d + 0.05f;
    const float pitch = std::atan2(backY - frontY, back - front) * engine::kRadToDeg;
    const float run = std::hypot(back - front, backY - frontY);
    const int stripes = std::max(4, style.stripes);
    const float span = style.width + 0.3f;
    for (int i = 0; i < stripes; ++i) {
        const Color c = i % 2 ? style.stripeB : style.stripeA;
        const float x0 = -span * 0.5f + span * i / stripes;
        const float x1 = -span * 0.5f + span * (i + 1) / stripes;
        const Mat4 slope = at * MeshBuilder::At({0.5f * (x0 + x1), 0.5f * (backY + frontY), 0.5f * (back + front)},
                                                Vec3(1.0f), {pitch, 0.0f, 0.0f});
        b.Box(slope * MeshBuilder::At({0, 0, 0}, {x1 - x0, 0.03f, run}), c);
        // The flap hanging from the front edge, rounded at the bottom.
        const float fx = 0.5f * (x0 + x1);
        b.Box(at * Span({x0, frontY - 0.18f, front - 0.02f}, {x1, frontY, front + 0.01f}), c);
        MeshBuilder::SurfaceOptions half;
        half.uSegments = 6;
        half.vSegments = 1;
        half.closed = false;
        half.twoSided = true;
        half.wrapU = false;
        const float r = (x1 - x0) * 0.5f;
        b.Surface(
            at,
            [=](float u, float v) {
                const float a = kPi * (1.0f + u);
                return Vec3(fx + r * v * std::cos(a), frontY - 0.18f + r * v * std::sin(a) * 0.8f, front - 0.02f);
            },
            MeshBuilder::Solid(c), half);
    }
    if (style.sign) {
        place({-0.45f, backY + 0.02f, back - 0.12f}, {0.45f, backY + 0.32f, back - 0.06f}, Scaled(wood, 1.1f));
        place({-0.38f, backY + 0.07f, back - 0.125f}, {0.38f, backY + 0.27f, back - 0.12f}, style.stripeA);
    }
}

engine::MeshRef DeskMesh() {
    MeshBuilder b("desk");
    b.SeenFrom(TowardsMarketCamera());
    // The counter, its top at y = 0, longer to the right: the cashier stands by its left end. The
    // middle of the top stays clear for the baskets' foods; the till sits at the cashier's end,
    // the scale at the other. The cashier's side (-z, towards the players) has open shelves.
    const float left = -0.5f;  // short enough that the cashier at its end stands inside the narrowest view
    const float right = 0.82f;
    const float d = 0.32f;
    const float h = 0.9f;
    const Color wood = kWood;
    const Color dark = Scaled(wood, 0.7f);
    b.Box(Span({left, -h, -d + 0.06f}, {right, -0.05f, d}), dark);
    for (int i = 0; i < 9; ++i) {
        const float x0 = left + (right - left) * i / 9.0f + 0.01f;
        const float x1 = left + (right - left) * (i + 1) / 9.0f - 0.01f;
        b.Box(Span({x0, -h + 0.05f, d}, {x1, -0.08f, d + 0.025f}), Scaled(wood, Jitter(i + 31, 0.07f)));
    }
    // Open shelves on the cashier's side, with paper bags and a box on them.
    for (const float x : {left, 0.12f, right}) b.Box(Span({x - 0.03f, -h, -d}, {x + 0.03f, -0.05f, -d + 0.08f}), Scaled(wood, 0.9f));
    for (const float y : {-h + 0.06f, -0.47f}) b.Box(Span({left, y - 0.03f, -d}, {right, y + 0.03f, d - 0.05f}), Scaled(wood, 0.95f));
    const Color paper{0.86f, 0.74f, 0.55f, 1};
    for (int i = 0; i < 3; ++i)
        b.Box(Span({left + 0.08f + 0.1f * i, -0.44f, -d + 0.05f}, {left + 0.16f + 0.1f * i, -0.16f, -d + 0.22f}),
              Scaled(paper, Jitter(i + 3, 0.05f)));
    b.Box(Span({0.3f, -h + 0.09f, -d + 0.04f}, {0.62f, -h + 0.33f, -d + 0.28f}), {0.75f, 0.55f, 0.35f, 1});
    b.Box(Span({left - 0.04f, -h, -d}, {right + 0.04f, -h + 0.05f, d + 0.05f}), Scaled(wood, 0.55f));
    BoxContactShadow(b, MeshBuilder::At({0.5f * (left + right), -h, 0.025f}), {right - left + 0.08f, 2.0f * d + 0.05f}, 0.05f,
                     0.3f);
    b.Box(Span({left - 0.05f, -0.06f, -d - 0.05f}, {right + 0.05f, 0.0f, d + 0.06f}), {0.9f, 0.86f, 0.78f, 1});
    // The till: a drawer block, a sloped keyboard and a little screen on a post.
    const Color till{0.32f, 0.55f, 0.6f, 1};
    const Color keys{0.95f, 0.93f, 0.88f, 1};
    const float tx = -0.29f;
    b.RoundedBox(MeshBuilder::At({tx, 0.07f, 0.0f}, {0.4f, 0.14f, 0.4f}), till, 0.15f, 16);
    b.Box(MeshBuilder::At({tx, 0.16f, -0.06f}, {0.36f, 0.05f, 0.26f}, {-18.0f, 0, 0}), Scaled(till, 0.85f));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            b.Box(MeshBuilder::At({tx - 0.12f + 0.08f * c, 0.19f + 0.025f * r, -0.14f + 0.065f * r}, {0.055f, 0.025f, 0.045f},
                                  {-18.0f, 0, 0}),
                  (r == 0 && c == 3) ? Color(0.9f, 0.35f, 0.3f, 1) : keys);
    b.Cylinder(MeshBuilder::At({tx, 0.26f, 0.1f}, {0.04f, 0.16f, 0.04f}), dark, 8);
    b.Box(MeshBuilder::At({tx, 0.38f, 0.1f}, {0.26f, 0.13f, 0.04f}, {10.0f, 0, 0}), Scaled(till, 0.8f));
    b.Box(MeshBuilder::At({tx, 0.38f, 0.078f}, {0.21f, 0.09f, 0.005f}, {10.0f, 0, 0}), {0.55f, 0.85f, 0.6f, 1});
    // A small weighing scale at the right end.
    b.Cylinder(MeshBuilder::At({0.6f, 0.05f, 0.0f}, {0.2f, 0.1f, 0.2f}), {0.85f, 0.85f, 0.88f, 1}, 16);
    b.Cylinder(MeshBuilder::At({0.6f, 0.115f, 0.0f}, {0.32f, 0.03f, 0.32f}), {0.75f, 0.76f, 0.8f, 1}, 20);
    return b.Build();
}

engine::MeshRef CoinMesh() {
    MeshBuilder b("coin");
    // Standing on its edge, its faces towards -z and +z: a raised rim and a star on each face.
    const Mat4 upright = MeshBuilder::At({0, 0, 0}, Vec3(1.0f), {90.0f, 0.0f, 0.0f});
    const Color rim = Scaled(kGold, 0.86f);
    b.Lathe(upright,
            {{0.0f, -0.022f}, {0.15f, -0.022f}, {0.16f, -0.033f}, {0.19f, -0.033f}, {0.205f, -0.02f}, {0.205f, 0.02f},
             {0.19f, 0.033f}, {0.16f, 0.033f}, {0.15f, 0.022f}, {0.0f, 0.022f}},
            MeshBuilder::Solid(rim), 32);
    b.Lathe(
        upright, {{0.0f, -0.03f}, {0.1f, -0.03f}, {0.1f, 0.03f}, {0.0f, 0.03f}},
        MeshBuilder::Solid(Color(1.0f, 0.86f, 0.35f, 1)), 60, [](float around, float) {
            // A five-pointed star in polar form: tips at 1, valleys at 0.45.
            const float a = std::fmod(around * 5.0f + 0.25f, 1.0f);
            const float t = std::fabs(a - 0.5f) * 2.0f;
            return 0.45f + 0.55f * t;
        });
    return b.Build();
}

}  // namespace content::art
