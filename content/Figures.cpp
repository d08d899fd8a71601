#include "content/Figures.h"

#include <array>
#include <cmath>
#include <functional>
#include <memory>

#include "content/Art.h"
#include "content/MeshBuilder.h"
#include "customers/CustomerMove.h"
#include "engine/Scene.h"
#include "engine/World.h"

namespace content {

using engine::Color;
using engine::Mat4;
using engine::MeshRef;
using engine::Node;
using engine::Scene;
using engine::Vec2;
using engine::Vec3;

namespace {

constexpr float kPi = engine::kPi;
const Color kWhite{1.0f};
const Color kShoe{0.24f, 0.18f, 0.14f, 1.0f};
const Color kCheekColor{1.0f, 0.72f, 0.72f, 1.0f};
const Color kNoseColor{0.97f, 0.88f, 0.85f, 1.0f};
const Color kGlintColor{1.0f, 1.0f, 1.0f, 1.0f};
const Color kTongueColor{0.9f, 0.42f, 0.45f, 1.0f};
const Color kTeethColor{0.98f, 0.97f, 0.93f, 1.0f};
// The wish over a customer's head: dark rings and digits on pale badges.
const Color kWishInk{0.24f, 0.17f, 0.11f, 1.0f};
const Color kWishCard{0.99f, 0.96f, 0.88f, 1.0f};
// Where the face's parts sit on the head, in degrees: round from the front, and up from the middle.
constexpr float kEyeAzimuth = 23.0f;
constexpr float kEyeElevation = 19.0f;
constexpr float kMouthHalfWidth = 20.0f;
constexpr float kMouthElevation = -6.0f;  // the top of the mouth's middle, clear under the nose
constexpr float kFaceLift = 0.007f;       // how far what lies on the face stands off the head, at most
// The head is drawn a little larger than life, about the neck, so that a face reads at the widest
// tier too.
constexpr float kHeadScale = 1.15f;
constexpr float kNeckY = 1.33f;

// Where the parts hang, in the model's space (feet on y = 0, facing +z).
constexpr float kHipY = 0.74f;
constexpr float kHipX = 0.1f;
constexpr float kShoulderY = 1.2f;
constexpr float kShoulderX = 0.25f;
// Has to agree with the carrying arms: shoulder plus wrist puts the right hand at about (0.24,
// 0.99, 0.33), beside the basket's rim at height 1.02. Move one and the other must follow.
const Vec3 kBasketAt{0.0f, 0.8f, 0.37f};

// The palettes customers draw from.
const Color kSkins[] = {{0.98f, 0.83f, 0.69f, 1}, {0.93f, 0.72f, 0.55f, 1}, {0.80f, 0.58f, 0.40f, 1},
                        {0.62f, 0.42f, 0.28f, 1}, {0.46f, 0.31f, 0.21f, 1}, {0.99f, 0.88f, 0.78f, 1}};
const Color kHairs[] = {{0.26f, 0.16f, 0.10f, 1}, {0.10f, 0.09f, 0.09f, 1}, {0.93f, 0.78f, 0.42f, 1},
                        {0.78f, 0.38f, 0.15f, 1}, {0.75f, 0.74f, 0.72f, 1}, {0.47f, 0.29f, 0.15f, 1}};
const Color kShirts[] = {{0.86f, 0.27f, 0.27f, 1}, {0.27f, 0.47f, 0.86f, 1}, {0.20f, 0.66f, 0.60f, 1},
                         {0.96f, 0.80f, 0.26f, 1}, {0.60f, 0.36f, 0.76f, 1}, {0.96f, 0.56f, 0.20f, 1},
                         {0.95f, 0.56f, 0.70f, 1}, {0.36f, 0.70f, 0.36f, 1}, {0.93f, 0.93f, 0.89f, 1},
                         {0.22f, 0.27f, 0.47f, 1}};
const Color kTrousers[] = {{0.25f, 0.35f, 0.60f, 1}, {0.20f, 0.20f, 0.25f, 1}, {0.70f, 0.60f, 0.42f, 1},
                           {0.45f, 0.32f, 0.22f, 1}, {0.50f, 0.50f, 0.55f, 1}};
constexpr int kHairStyles = 4;

template <class T, std::size_t N>
constexpr int Count(const T (&)[N]) {
    return static_cast<int>(N);
}

// Scrambles the bits so that neighbouring seeds give unrelated values. Each step can be undone, so
// two different inputs never give the same result. An input of 0 stays 0, but the caller adds a
// constant first.
std::uint32_t Mix32(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

// ---- Meshes, built once -------------------------------------------------------------------------

MeshRef Torso() {
    MeshBuilder b("FigureTorso");
    const auto profile = MeshBuilder::Smooth({{0.0f, 0.64f}, {0.17f, 0.655f}, {0.2f, 0.78f}, {0.21f, 0.95f},
                                              {0.215f, 1.1f}, {0.19f, 1.22f}, {0.11f, 1.3f}, {0.0f, 1.315f}},
                                             3);
    b.Lathe(MeshBuilder::At({0, 0, 0}, {1.0f, 1.0f, 0.72f}), profile, kWhite, 20);
    return b.Build();
}

// The head: a ball on a short neck, its face on the front (+z) under hair that keeps clear of the
// brow, so that the market's camera, which looks down on the figures, sees the face.
const Vec3 kHeadCentre{0.0f, 1.56f, 0.0f};
constexpr float kHeadRadius = 0.2f;

// Where the head's surface is at `azimuth` degrees round from the front and `elevation` degrees
// up from its middle, and its normal there.
Vec3 HeadNormal(float azimuth, float elevation) {
    const float a = glm::radians(azimuth), e = glm::radians(elevation);
    return {std::sin(a) * std::cos(e), std::sin(e), std::cos(a) * std::cos(e)};
}

// A part laid on the head's surface there, its local z along the normal, `size` across, up and
// deep, sunk into the head by `sink` of its depth.
Mat4 OnHead(float azimuth, float elevation, const Vec3& size, float sink = 0.3f) {
    const Vec3 normal = HeadNormal(azimuth, elevation);
    const Vec3 across = glm::normalize(glm::cross(Vec3(0, 1, 0), normal));
    const Vec3 up = glm::cross(normal, across);
    Mat4 m(1.0f);
    m[0] = engine::Vec4(across * size.x, 0);
    m[1] = engine::Vec4(up * size.y, 0);
    m[2] = engine::Vec4(normal * size.z, 0);
    m[3] = engine::Vec4(kHeadCentre + normal * (kHeadRadius + size.z * (0.5f - sink)), 1);
    return m;
}

MeshRef Head() {
    MeshBuilder b("FigureHead");
    b.Cylinder(MeshBuilder::At({0, 1.33f, 0}, {0.12f, 0.14f, 0.12f}), kWhite, 8);
    b.Ellipsoid(MeshBuilder::At(kHeadCentre, Vec3(2.0f * kHeadRadius)), kWhite, 10, 16);
    for (const float side : {-1.0f, 1.0f}) {
        b.Ellipsoid(OnHead(side * 38.0f, 4.0f, {0.07f, 0.045f, 0.02f}), kCheekColor, 4, 6);
        b.Ellipsoid(MeshBuilder::At({side * 0.2f, 1.56f, 0.0f}, {0.05f, 0.08f, 0.06f}), kWhite, 4, 6);
    }
    b.Ellipsoid(OnHead(0.0f, 8.0f, {0.05f, 0.045f, 0.05f}, 0.45f), kNoseColor, 4, 6);
    return b.Build();
}

// The eyes: dark upright ovals, big and far enough apart to read as two at the widest tier.
void Eyes(MeshBuilder& b) {
    for (const float side : {-1.0f, 1.0f}) {
        b.Ellipsoid(OnHead(side * kEyeAzimuth, kEyeElevation, {0.088f, 0.112f, 0.045f}), kEyeColor, 4, 6);
        // A glint high on each, so that the eyes look at somebody.
        b.Ellipsoid(OnHead(side * kEyeAzimuth + 4.0f, kEyeElevation + 5.0f, {0.032f, 0.036f, 0.03f}, 0.0f), kGlintColor, 3, 5);
    }
}

// A flat shape laid on the head's surface, across the face from `-width` to `width` degrees round:
// at t (-1..1 across) it reaches from elevation bottom(t) up to top(t). It is a closed, thin lens
// whose back touches the head `lift` under its crown.
void FacePatch(MeshBuilder& b, float width, const std::function<float(float)>& top,
               const std::function<float(float)>& bottom, const Color& color, float lift) {
    constexpr float kDepth = 0.0035f;  // half the lens' thickness
    MeshBuilder::SurfaceOptions lens;
    lens.uSegments = 6;  // round its edge
    lens.vSegments = 10;  // across the face
    b.Surface(
        Mat4(1.0f),
        [=](float u, float v) {
            const float t = 2.0f * v - 1.0f;
            const float a = 2.0f * kPi * u;
            const float middle = 0.5f * (top(t) + bottom(t));
            const float half = 0.5f * (top(t) - bottom(t));
            return kHeadCentre + HeadNormal(t * width, middle + half * std::cos(a)) *
                                     (kHeadRadius + lift - kDepth + kDepth * std::sin(a));
        },
        MeshBuilder::Solid(color), lens);
}

// A smile as the camera sees it from above, where a mouth low on the head shows squashed: a
// crescent just under the nose, thick in the middle and thin at its corners, which turn up by
// `curl` degrees; `width` degrees to each side.
void Smile(MeshBuilder& b, float width, float curl, float thickness) {
    const auto top = [=](float t) { return kMouthElevation + curl * t * t; };
    const auto bottom = [=](float t) { return top(t) - 0.25f * thickness - 0.75f * thickness * (1.0f - t * t); };
    FacePatch(b, width, top, bottom, kMouthColor, kFaceLift);
}

// The face on the head's front: two eyes and a smile, placed high enough on the head to show
// under the camera's look from above.
MeshRef Face() {
    MeshBuilder b("FigureFace");
    Eyes(b);
    Smile(b, kMouthHalfWidth, 10.0f, 14.0f);
    return b.Build();
}

// The face of a customer who is paying: the same eyes over a wide grin, its mouth open with its
// upper teeth and its tongue showing.
MeshRef PayingFace() {
    MeshBuilder b("FigurePayingFace");
    Eyes(b);
    const float width = kMouthHalfWidth * 1.6f;
    const auto top = [](float t) { return kMouthElevation + 1.0f + 7.0f * t * t; };
    const auto bottom = [=](float t) { return top(t) - 2.5f - 15.0f * (1.0f - t * t); };
    FacePatch(b, width, top, bottom, kMouthColor, kFaceLift);
    FacePatch(
        b, width * 0.72f, [=](float t) { return top(t * 0.72f) - 0.6f; }, [=](float t) { return top(t * 0.72f) - 4.0f; },
        kTeethColor, kFaceLift + 0.004f);
    FacePatch(
        b, width * 0.38f, [=](float t) { return bottom(0.0f) + 6.5f - 1.5f * t * t; },
        [=](float t) { return bottom(t * 0.38f) + 1.2f; }, kTongueColor, kFaceLift + 0.004f);
    return b.Build();
}

MeshRef Hair(int style) {
    MeshBuilder b("FigureHair" + std::to_string(style));
    // A cap of hair over the crown, its front lifted clear of the brow, with more at the back.
    b.Ellipsoid(MeshBuilder::At({0, 1.655f, -0.09f}, {0.44f, 0.36f, 0.44f}, {-28.0f, 0.0f, 0.0f}), kWhite, 12, 18);
    b.Ellipsoid(MeshBuilder::At({0, 1.55f, -0.09f}, {0.4f, 0.34f, 0.3f}), kWhite, 10, 14);
    switch (style) {
        case 1:  // a bob down to the jaw
            for (const float side : {-1.0f, 1.0f})
                b.Ellipsoid(MeshBuilder::At({side * 0.17f, 1.5f, -0.03f}, {0.13f, 0.3f, 0.3f}, {0.0f, 0.0f, side * 8.0f}), kWhite, 8, 12);
            break;
        case 2:  // a bun on top
            b.Ellipsoid(MeshBuilder::At({0, 1.81f, -0.08f}, Vec3(0.17f)), kWhite, 10, 14);
            break;
        case 3:  // a ponytail
            b.Tube(Mat4(1.0f), {{0, 1.68f, -0.18f}, {0, 1.6f, -0.27f}, {0, 1.42f, -0.28f}},
                   [](float t) { return 0.055f * (1.0f - 0.6f * t * t) + 0.01f; }, MeshBuilder::Solid(kWhite), 10, 10);
            break;
        default:
            break;
    }
    return b.Build();
}

// The arms, their shoulder at the origin. Carrying: the forearm points forward to the basket's rim.
std::array<Vec3, 3> ArmJoints(float side, bool carrying) {
    // Shoulder, elbow and wrist, relative to the shoulder. Sleeve and Hand both draw from these
    // joints, so the two meshes meet at the elbow in either pose, and the hand's node can sit at
    // zero under the arm.
    if (carrying) return {Vec3(0.0f), Vec3(side * 0.02f, -0.22f, 0.06f), Vec3(side * -0.01f, -0.21f, 0.33f)};
    return {Vec3(0.0f), Vec3(side * 0.03f, -0.26f, 0.0f), Vec3(side * 0.04f, -0.5f, 0.03f)};
}

MeshRef Sleeve(float side, bool carrying) {
    MeshBuilder b(std::string("FigureSleeve") + (side < 0 ? "L" : "R") + (carrying ? "C" : "H"));
    const auto j = ArmJoints(side, carrying);
    b.Ellipsoid(MeshBuilder::At({side * -0.01f, -0.01f, 0}, Vec3(0.135f)), kWhite, 8, 12);
    // Runs a tenth past the elbow, to y -0.286 instead of -0.26 for a hanging arm. The cuff's
    // radius of 0.066 is wider than the forearm's 0.052, so the forearm comes out from inside it.
    b.Tube(Mat4(1.0f), {j[0], glm::mix(j[0], j[1], 0.5f), j[1] + (j[1] - j[0]) * 0.1f},
           [](float t) { return 0.072f - 0.006f * t; }, MeshBuilder::Solid(kWhite), 12, 6);
    return b.Build();
}

MeshRef Hand(float side, bool carrying) {
    MeshBuilder b(std::string("FigureHand") + (side < 0 ? "L" : "R") + (carrying ? "C" : "H"));
    const auto j = ArmJoints(side, carrying);
    b.Tube(Mat4(1.0f), {j[1], glm::mix(j[1], j[2], 0.5f), j[2]}, [](float t) { return 0.052f - 0.008f * t; },
           MeshBuilder::Solid(kWhite), 10, 6);
    b.Ellipsoid(MeshBuilder::At(j[2] + glm::normalize(j[2] - j[1]) * 0.03f, {0.1f, 0.11f, 0.11f}), kWhite, 8, 10);
    return b.Build();
}

MeshRef Leg() {
    MeshBuilder b("FigureLeg");
    b.Tube(Mat4(1.0f), {{0, 0.02f, 0}, {0, -0.33f, 0.005f}, {0, -0.67f, 0}}, [](float t) { return 0.088f - 0.014f * t; },
           MeshBuilder::Solid(kWhite), 12, 8);
    return b.Build();
}

MeshRef Shoe() {
    MeshBuilder b("FigureShoe");
    // Lands the sole on the floor: hip 0.74, less 0.66 to the shoe's node, less 0.03 to its
    // middle, less half its height of 0.1, is 0.
    b.Ellipsoid(MeshBuilder::At({0, -0.03f, 0.05f}, {0.14f, 0.1f, 0.25f}), kShoe, 8, 12);
    return b.Build();
}

MeshRef Apron() {
    MeshBuilder b("FigureApron");
    // A bib apron over the front of the torso, with its strap round the neck.
    b.RoundedBox(MeshBuilder::At({0, 0.93f, 0.135f}, {0.34f, 0.56f, 0.04f}, {-3.0f, 0, 0}), kWhite, 0.25f, 16);
    b.Tube(Mat4(1.0f), {{-0.1f, 1.19f, 0.125f}, {-0.07f, 1.3f, 0.06f}, {0.0f, 1.33f, 0.0f}, {0.07f, 1.3f, 0.06f}, {0.1f, 1.19f, 0.125f}},
           [](float) { return 0.014f; }, MeshBuilder::Solid(kWhite), 6, 16);
    b.RoundedBox(MeshBuilder::At({0, 0.8f, 0.165f}, {0.16f, 0.09f, 0.02f}), {0.85f, 0.85f, 0.85f, 1}, 0.3f, 12);
    return b.Build();
}

MeshRef Cap() {
    MeshBuilder b("FigureCap");
    b.Lathe(Mat4(1.0f), MeshBuilder::Smooth({{0.0f, 1.6f}, {0.228f, 1.62f}, {0.22f, 1.73f}, {0.14f, 1.83f}, {0.0f, 1.85f}}, 3),
            kWhite, 20);
    b.RoundedBox(MeshBuilder::At({0, 1.635f, 0.23f}, {0.3f, 0.025f, 0.16f}, {-8.0f, 0, 0}), kWhite, 0.4f, 12);
    // Set back on the crown, its peak over the hairline, leaving the eyes clear.
    b.Transform(glm::translate(Mat4(1.0f), kHeadCentre + Vec3(0.0f, 0.02f, -0.02f)) *
                glm::mat4_cast(engine::FromEuler({-24.0f, 0.0f, 0.0f})) * glm::translate(Mat4(1.0f), -kHeadCentre));
    return b.Build();
}

// The basket, its bottom at the origin: wicker in two tones, an elliptic plan, an open top and a
// thick rim. Blend shape 0 spreads it wider towards the top.
MeshRef Basket() {
    MeshBuilder b("Basket");
    const Color light{0.86f, 0.66f, 0.38f, 1};
    const Color dark{0.68f, 0.48f, 0.26f, 1};
    // One outline for both faces: out along the bottom, up the outside, over the top and down the
    // inside to a floor at height 0.04. That gives the open basket real thickness.
    const auto wall = MeshBuilder::Smooth({{0.0f, 0.0f}, {0.17f, 0.0f}, {0.205f, 0.03f}, {0.23f, 0.12f}, {0.25f, 0.215f},
                                           {0.232f, 0.215f}, {0.212f, 0.12f}, {0.19f, 0.045f}, {0.0f, 0.04f}},
                                          2);
    const Mat4 plan = MeshBuilder::At({0, 0, 0}, {1.0f, 1.0f, 0.68f});
    b.Lathe(plan, wall,
            [&](float around, float, const Vec3& p) {
                // A woven check: rows of stakes, alternating every band.
                const int column = static_cast<int>(std::floor(around * 32.0f));
                const int row = static_cast<int>(std::floor(p.y / 0.035f));
                return (column + row) % 2 ? light : dark;
            },
            48);
    std::vector<Vec2> ring;
    // Seven points for six sides: the last repeats the first to close the ring.
    for (int i = 0; i <= 6; ++i) {
        const float a = 2.0f * kPi * i / 6.0f;
        ring.push_back({0.243f + 0.022f * std::cos(a), 0.222f + 0.022f * std::sin(a)});
    }
    b.Lathe(plan, ring, dark, 48);
    // Widen: each vertex outwards in plan, the more the higher it sits.
    engine::Mesh& mesh = b.Mesh();
    engine::BlendShape widen{"Widen", {}};
    // Runs after both lathes because the blend shape needs one offset for each vertex, in the same
    // order; geometry added later would have none.
    for (const auto& v : mesh.vertices) {
        // From 0.35 at the bottom to 1 at height 0.24. A rim point at x 0.243 and y 0.222 gets
        // 0.95, so at full weight it moves out by 0.14 to about 0.38.
        const float lift = 0.35f + 0.65f * std::clamp(v.position.y / 0.24f, 0.0f, 1.0f);
        widen.positionDeltas.push_back({v.position.x * 0.6f * lift, 0.0f, v.position.z * 0.45f * lift});
    }
    mesh.blendShapes.push_back(widen);
    return b.Build();
}

struct FigureMeshes {
    MeshRef torso = Torso();
    MeshRef head = Head();
    MeshRef face = Face();
    MeshRef payingFace = PayingFace();
    MeshRef hair[kHairStyles] = {Hair(0), Hair(1), Hair(2), Hair(3)};
    MeshRef sleeve[2][2] = {{Sleeve(-1, false), Sleeve(-1, true)}, {Sleeve(1, false), Sleeve(1, true)}};
    MeshRef hand[2][2] = {{Hand(-1, false), Hand(-1, true)}, {Hand(1, false), Hand(1, true)}};
    MeshRef leg = Leg();
    MeshRef shoe = Shoe();
    MeshRef basket = Basket();
    MeshRef apron = Apron();
    MeshRef cap = Cap();
};

const FigureMeshes& Meshes() {
    // A static inside the function is built on the first call and kept until the program ends, so
    // figures share these meshes and none is made before something asks for them.
    static const FigureMeshes meshes;
    return meshes;
}

// The basket points, bottom layer first and, in each layer, the row by the customer's body first.
std::array<Vec3, kBasketPointCount> BasketPoints() {
    std::array<Vec3, kBasketPointCount> points{};
    int n = 0;
    // Fills the array in call order, so the order of the calls below is the order of the points.
    // They come to 16 in all; a change there has to keep to kBasketPointCount.
    auto row = [&](float y, float z, std::initializer_list<float> xs) {
        for (float x : xs) points[n++] = {x, y, z};
    };
    row(0.06f, -0.055f, {-0.12f, 0.0f, 0.12f});
    row(0.06f, 0.055f, {-0.12f, 0.0f, 0.12f});
    row(0.14f, -0.05f, {-0.13f, 0.0f, 0.13f});
    row(0.14f, 0.055f, {-0.065f, 0.065f});
    row(0.22f, -0.03f, {-0.1f, 0.1f});
    row(0.22f, 0.05f, {0.0f});
    row(0.3f, 0.0f, {-0.05f, 0.05f});
    return points;
}

Node& Part(Scene& scene, const std::string& name, Node* parent, const Vec3& at, const MeshRef& mesh) {
    Node& node = scene.CreateNode(name, parent);
    node.localPosition = at;
    // Without a mesh the node stays bare: Hair starts like this and gets its renderer once a hair
    // style is known.
    if (mesh) {
        auto& renderer = node.AddComponent<engine::MeshRenderer>();
        renderer.mesh = mesh;
    }
    return node;
}

// The figure's parts under `model`; the basket (when carrying) comes first, and is returned.
Node* BuildFigure(Scene& scene, Node& model, bool carrying) {
    const FigureMeshes& m = Meshes();
    Node* carried = nullptr;
    if (carrying) {
        Node& basket = scene.CreateNode("Basket", &model);
        carried = &basket;
        basket.localPosition = kBasketAt;
        auto& skinned = basket.AddComponent<engine::SkinnedMeshRenderer>();
        skinned.mesh = m.basket;
        skinned.SetBlendShapeWeight(0, 0.0f);
        const auto points = BasketPoints();
        for (int i = 0; i < kBasketPointCount; ++i) {
            Node& point = scene.CreateNode("Basket Point " + std::to_string(i), &basket);
            point.localPosition = points[i];
        }
    }
    Node& body = Part(scene, "Body", &model, {0, 0, 0}, m.torso);
    body.GetComponent<engine::MeshRenderer>()->castsShadow = true;
    body.GetComponent<engine::MeshRenderer>()->shadowRadius = 0.42f;
    Node& head = Part(scene, "Head", &body, {0, kNeckY * (1.0f - kHeadScale), 0}, m.head);
    head.localScale = Vec3(kHeadScale);
    Part(scene, "Hair", &head, {0, 0, 0}, nullptr);
    Part(scene, "Face", &head, {0, 0, 0}, m.face);
    Part(scene, "PayingFace", &head, {0, 0, 0}, m.payingFace).SetActive(false);
    const char* sides[2] = {"Left", "Right"};
    for (int s = 0; s < 2; ++s) {
        const float side = s == 0 ? -1.0f : 1.0f;
        Node& arm = Part(scene, std::string(sides[s]) + "Arm", &body, {side * kShoulderX, kShoulderY, 0},
                         m.sleeve[s][carrying ? 1 : 0]);
        Part(scene, std::string(sides[s]) + "Hand", &arm, {0, 0, 0}, m.hand[s][carrying ? 1 : 0]);
    }
    for (int s = 0; s < 2; ++s) {
        const float side = s == 0 ? -1.0f : 1.0f;
        Node& leg = Part(scene, std::string(sides[s]) + "Leg", &model, {side * kHipX, kHipY, 0}, m.leg);
        Part(scene, std::string(sides[s]) + "Shoe", &leg, {0, -0.66f, 0}, m.shoe);
    }
    return carried;
}

// Every mesh under `node` in one colour, see-through when the colour is.
void PaintAll(Node& node, const Color& color) {
    for (const auto& component : node.Components())
        if (auto* renderer = dynamic_cast<engine::MeshRenderer*>(component.get())) {
            renderer->material.color = color;
            renderer->material.transparent = color.a < 1.0f;
        }
    for (std::size_t i = 0; i < node.ChildCount(); ++i) PaintAll(*node.Child(i), color);
}

void Tint(Node* node, const Color& color) {
    if (!node) return;
    if (auto* renderer = node->GetComponent<engine::MeshRenderer>()) renderer->material.color = color;
}

}  // namespace

void PrepareFigures() { Meshes(); }

FigureLook CustomerLookFor(std::uint32_t seed, std::uint32_t copy) {
    // The same seed and copy give the same look. Each pick starts from the hash shifted by a
    // different amount. With a shirt start of 4, copies 0 to 3 get shirts 4, 7, 0 and 3; since the
    // picks repeat after 10, 6, 6, 5 and 4 copies, the whole look comes back only after 60.
    const std::uint32_t h = Mix32(seed * 0x9e3779b9U + 0x51ed27U);
    FigureLook look;
    // Steps co-prime to each palette's size walk every colour before one comes back.
    look.shirt = kShirts[(h + copy * 3U) % Count(kShirts)];
    look.skin = kSkins[((h >> 8) + copy * 5U) % Count(kSkins)];
    look.hair = kHairs[((h >> 16) + copy * 7U) % Count(kHairs)];
    look.trousers = kTrousers[((h >> 4) + copy * 2U) % Count(kTrousers)];
    look.hairStyle = static_cast<int>(((h >> 24) + copy * 3U) % kHairStyles);
    return look;
}

void CustomerLook::Apply() {
    Node* body = node().FindChild("Body");
    if (!body) return;
    const FigureMeshes& m = Meshes();
    Tint(body, look.shirt);
    Node* head = body->FindChild("Head");
    Tint(head, look.skin);
    if (Node* hair = head ? head->FindChild("Hair") : nullptr) {
        auto* renderer = hair->GetComponent<engine::MeshRenderer>();
        // BuildFigure leaves the hair without a renderer, so the first run adds one; later runs
        // reuse it, and a changed look can be applied again.
        if (!renderer) renderer = &hair->AddComponent<engine::MeshRenderer>();
        renderer->mesh = m.hair[std::clamp(look.hairStyle, 0, kHairStyles - 1)];
        renderer->material.color = look.hair;
    }
    // Arms are looked up under the body and legs under the model, as BuildFigure hangs them. Shoes
    // are left out and keep the brown of their mesh.
    for (const char* side : {"Left", "Right"}) {
        Node* arm = body->FindChild(std::string(side) + "Arm");
        Tint(arm, look.shirt);
        Tint(arm ? arm->FindChild(std::string(side) + "Hand") : nullptr, look.skin);
        Tint(node().FindChild(std::string(side) + "Leg"), look.trousers);
    }
}

engine::TemplateRef CustomerTemplate(std::uint32_t seed) {
    auto copies = std::make_shared<std::uint32_t>(0);
    return engine::MakeTemplate("Customer", [seed, copies](Scene& scene) -> Node& {
        Node& root = scene.CreateNode("Customer");
        auto& collider = root.AddComponent<engine::BoxCollider>();
        // The figure, head to foot, and no deeper: a customer's tap area stays clear of the
        // shelves in front of it on a small phone.
        collider.center = {0.0f, 0.95f, 0.05f};
        collider.size = {0.8f, 1.9f, 0.5f};

        Node& model = scene.CreateNode("Model", &root);
        Node* basket = BuildFigure(scene, model, true);
        auto& animator = model.AddComponent<engine::Animator>();
        model.AddComponent<WalkCycle>();
        model.AddComponent<CustomerLook>().look = CustomerLookFor(seed, (*copies)++);

        // The wish over the head, kept at one tilt towards the camera: the fill bar, and over it a
        // tag with the kind the basket takes now (any, while it is empty) and how many foods it
        // still wants. In canvas units of 0.0035 world units: the bar under a unit wide, as wide
        // as the tag, well inside the space between two waiting customers.
        Node& canvasNode = scene.CreateNode("FillBar", &root);
        canvasNode.localPosition = {0.0f, 2.48f, 0.0f};
        canvasNode.localScale = Vec3(0.0035f);
        canvasNode.AddComponent<engine::Canvas>().worldSpace = true;
        const Vec2 barSize{230.0f, 44.0f};
        const Vec2 tagSize{230.0f, 104.0f};
        canvasNode.AddComponent<engine::RectTransform>().sizeDelta = {tagSize.x, tagSize.y + 14.0f + barSize.y};
        Node& barNode = scene.CreateNode("Bar", &canvasNode);
        barNode.AddComponent<engine::RectTransform>().Place({0.5f, 0.0f}, {0.0f, barSize.y * 0.5f}, barSize);
        auto& bar = barNode.AddComponent<engine::ProgressBar>();
        bar.backColor = {0.16f, 0.13f, 0.1f, 0.85f};
        bar.fillColor = {0.42f, 0.82f, 0.32f, 1.0f};
        Node& tag = scene.CreateNode("Wish", &canvasNode);
        tag.AddComponent<engine::RectTransform>().Place({0.5f, 1.0f}, {0.0f, -tagSize.y * 0.5f}, tagSize);
        auto& ring = tag.AddComponent<engine::Image>();
        ring.color = kWishInk;
        ring.cornerRadius = tagSize.y * 0.5f;
        Node& inside = scene.CreateNode("Inside", &tag);
        inside.AddComponent<engine::RectTransform>().Place({0.5f, 0.5f}, {0.0f, 0.0f}, tagSize - Vec2(12.0f));
        auto& plate = inside.AddComponent<engine::Image>();
        plate.color = kWishCard;
        plate.cornerRadius = (tagSize.y - 12.0f) * 0.5f;
        Node& picture = scene.CreateNode("Kind", &tag);
        picture.AddComponent<engine::RectTransform>().Place({0.5f, 0.5f}, {-58.0f, 0.0f}, Vec2(84.0f));
        auto& kindPicture = picture.AddComponent<engine::Image>();
        kindPicture.preserveAspect = true;
        kindPicture.sprite = MarketArt().anyFoodPicture;
        Node& digits = scene.CreateNode("Count", &tag);
        digits.AddComponent<engine::RectTransform>().Place({0.5f, 0.5f}, {50.0f, 0.0f}, {124.0f, tagSize.y});
        auto& countText = digits.AddComponent<engine::Text>();
        countText.fontSize = 92.0f;
        countText.color = kWishInk;
        auto& customer = root.AddComponent<CustomerMove>();
        customer.speed = 5.0f;
        customer.model = &model;
        customer.animator = &animator;
        customer.bar = &bar;
        customer.barCanvas = &canvasNode;
        customer.wish = &tag;
        customer.wishKind = &kindPicture;
        customer.wishCount = &countText;
        customer.kindPictures.assign(std::begin(MarketArt().wishPictures), std::end(MarketArt().wishPictures));
        customer.anyKindPicture = MarketArt().anyFoodPicture;
        Node* head = model.Find("Body/Head");
        customer.face = head ? head->FindChild("Face") : nullptr;
        customer.payingFace = head ? head->FindChild("PayingFace") : nullptr;
        customer.tapCollider = &collider;
        if (basket) {
            customer.basket = basket;
            customer.basketSkinnedMeshRenderer = basket->GetComponent<engine::SkinnedMeshRenderer>();
        }
        return root;
    });
}

engine::TemplateRef CashierTemplate() {
    return engine::MakeTemplate("Cashier", [](Scene& scene) -> Node& {
        Node& root = scene.CreateNode("Cashier");
        Node& model = scene.CreateNode("Model", &root);
        BuildFigure(scene, model, false);
        FigureLook look;
        look.skin = kSkins[1];
        look.hair = kHairs[5];
        look.shirt = {0.96f, 0.93f, 0.86f, 1.0f};
        look.trousers = kTrousers[1];
        look.hairStyle = 3;
        model.AddComponent<CustomerLook>().look = look;
        Node* body = model.FindChild("Body");
        // Coloured here, because Apply does not touch the apron or the cap. Both hang from parts
        // of the figure, so BuildFigure has to run first.
        Part(scene, "Apron", body, {0, 0, 0}, Meshes().apron).GetComponent<engine::MeshRenderer>()->material.color = {
            0.3f, 0.62f, 0.36f, 1.0f};
        Part(scene, "Cap", body->FindChild("Head"), {0, 0.0f, 0}, Meshes().cap)
            .GetComponent<engine::MeshRenderer>()
            ->material.color = {0.3f, 0.62f, 0.36f, 1.0f};
        model.AddComponent<IdleSway>();
        return root;
    });
}

engine::TemplateRef AwaitedCustomerTemplate() {
    return engine::MakeTemplate("Awaited Customer", [](Scene& scene) -> Node& {
        Node& root = scene.CreateNode("Awaited Customer");
        Node& model = scene.CreateNode("Model", &root);
        BuildFigure(scene, model, true);
        Node* head = model.FindChild("Body")->FindChild("Head");
        if (Node* hair = head->FindChild("Hair")) hair->AddComponent<engine::MeshRenderer>().mesh = Meshes().hair[1];
        // Pale all over, without the face the customer brings when the place is bought.
        if (Node* face = head->FindChild("Face")) face->SetActive(false);
        PaintAll(model, kAwaitedCustomerColor);
        return root;
    });
}

void WalkCycle::Start() {
    // The figure's parts, found once by their names in the figure the builder made.
    animator_ = GetComponent<engine::Animator>();
    body_ = node().FindChild("Body");
    basket_ = node().FindChild("Basket");
    leftLeg_ = node().FindChild("LeftLeg");
    rightLeg_ = node().FindChild("RightLeg");
    if (Node* body = body_.Get()) {
        bodyRestY_ = body->localPosition.y;
        leftArm_ = body->FindChild("LeftArm");
        rightArm_ = body->FindChild("RightArm");
    }
    // Rest heights are read once, 0 for the body and 0.8 for the basket. Update sets rest plus
    // lift afresh, so the bob cannot add up over time.
    if (Node* basket = basket_.Get()) basketRestY_ = basket->localPosition.y;
}

void WalkCycle::Update() {
    engine::Animator* animator = animator_.Get();
    if (!animator) return;
    const bool walking = animator->GetBool(animator->drivingParameter);
    if (!walking && atRest_) return;
    // The part of the ease covered in this frame: with easeSeconds 0.2 and a frame of 0.05 it is
    // 0.25, so a full change takes four frames. With easeSeconds at 0 or below the change is
    // immediate.
    const float step = easeSeconds > 0.0f ? world().clock.DeltaTime() / easeSeconds : 1.0f;
    amplitude_ = engine::MoveTowards(amplitude_, walking ? 1.0f : 0.0f, step);
    const float wave = std::sin(2.0f * kPi * animator->Phase());
    const float swing = amplitude_ * legSwingDegrees * wave;
    // The absolute value gives two lifts in each cycle, one for each leg's swing forward.
    const float lift = amplitude_ * bob * std::fabs(wave);
    if (Node* leg = leftLeg_.Get()) leg->SetLocalEulerAngles({swing, 0, 0});
    if (Node* leg = rightLeg_.Get()) leg->SetLocalEulerAngles({-swing, 0, 0});
    if (Node* body = body_.Get()) {
        body->localPosition.y = bodyRestY_ + lift;
        body->SetLocalEulerAngles({0, 0, amplitude_ * 2.0f * wave});
        const float arms = amplitude_ * armSwingDegrees * wave;
        if (Node* arm = leftArm_.Get()) arm->SetLocalEulerAngles({-arms, 0, 0});
        if (Node* arm = rightArm_.Get()) arm->SetLocalEulerAngles({arms, 0, 0});
    }
    // The basket hangs from the model, not the body, so it needs the same lift to stay in the
    // hands.
    if (Node* basket = basket_.Get()) basket->localPosition.y = basketRestY_ + lift;
    // Set only after the pose for amplitude 0 has been written above, so the early return does not
    // freeze a leg in mid-swing.
    atRest_ = !walking && amplitude_ == 0.0f;
}

void FacingCamera::Face() {
    // Copies the camera's turn instead of aiming at its position, so the node stays parallel to
    // the view wherever it stands. Without a main camera its rotation is left as it was.
    if (engine::Camera* camera = world().MainCamera()) node().SetRotation(camera->node().Rotation());
}

void IdleSway::Update() {
    const float t = static_cast<float>(world().clock.Time());
    const float a = std::sin(2.0f * kPi * cyclesPerSecond * t);
    // The angles come from the clock, not from the last frame, so errors do not add up, and they
    // replace any turn the node had. The turn reaches twice `degrees` to each side, the lean 0.4
    // of it.
    node().SetLocalEulerAngles({0.0f, a * degrees * 2.0f, a * degrees * 0.4f});
    // A breath of 0.8 percent in height; the feet are at y 0 and stay put. Its rate of 1.7 times
    // the sway's keeps the two from falling into one rhythm.
    node().localScale = {1.0f, 1.0f + 0.008f * std::sin(2.0f * kPi * cyclesPerSecond * 1.7f * t), 1.0f};
}

}  // namespace content
