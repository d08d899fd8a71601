#include "content/Gallery.h"

#include "board/PlatformController.h"
#include "content/Art.h"
#include "content/Figures.h"
#include "content/Templates.h"
#include "content/Tuning.h"
#include "engine/World.h"

namespace content {

using engine::Node;
using engine::Vec3;
using engine::World;

namespace {

Node& Child(World& world, const std::string& name, Node* parent, Vec3 position = Vec3(0.0f)) {
    Node& node = world.scene.CreateNode(name, parent);
    node.localPosition = position;
    return node;
}

engine::MeshRenderer& Show(World& world, const std::string& name, Node* parent, Vec3 position,
                           const engine::MeshRef& mesh) {
    auto& renderer = Child(world, name, parent, position).AddComponent<engine::MeshRenderer>();
    renderer.mesh = mesh;
    return renderer;
}

// A name on the floor, leaning back towards the camera; it stands on its lowest point, so that none
// of it sinks into the floor.
void Label(World& world, Node* parent, const std::string& text, Vec3 position, float size = 0.16f) {
    Node& node = Child(world, "Label", parent, position);
    node.localRotation = engine::FromEuler({55.0f, 0.0f, 0.0f});
    auto& label = node.AddComponent<engine::TextMesh>();
    label.text = text;
    label.characterSize = size;
    label.anchor = engine::TextAnchor::LowerCenter;
    label.color = {0.25f, 0.18f, 0.1f, 1.0f};
}

void BuildGallery(World& world) {
    const Art& art = MarketArt();
    const Tuning t = MarketTuning();

    Node& camera = Child(world, "Main Camera", nullptr);
    camera.localRotation = engine::FromEuler(t.cameraEuler);
    // Looking at the middle of the gallery from the market's height and tilt.
    const Vec3 lookAt(0.0f, 0.0f, 4.0f);
    camera.localPosition = lookAt - camera.localRotation * Vec3(0, 0, 1) * 20.0f;
    auto& cam = camera.AddComponent<engine::Camera>();
    cam.orthographicSize = 4.6f;
    cam.minimumHalfWidth = 3.2f;
    cam.backgroundColor = {0.55f, 0.78f, 0.92f, 1};

    Show(world, "Floor", nullptr, {0, 0, 0}, art.floor);

    // The foods in the order they unlock: two rows at the front.
    Node& foods = Child(world, "Foods", nullptr);
    for (std::size_t i = 0; i < t.foods.size(); ++i) {
        const bool firstRow = i < 6;
        const float x = firstRow ? -2.5f + 1.0f * static_cast<float>(i) : -2.0f + 1.0f * static_cast<float>(i - 6);
        const float z = firstRow ? 0.9f : -0.4f;
        auto templ = world.resources.Load(std::string("foods/") + FoodTypeName(t.foods[i]));
        if (!templ) templ = FoodTemplate(t.foods[i]);
        Node& food = world.Instantiate(*templ, &foods);
        food.localPosition = {x, 0.0f, z};
        Label(world, &foods, world.texts.Tr(FoodTypeName(t.foods[i])), {x, 0.02f, z - 0.5f});
    }

    // A shelf as the market builds it (Model / Visual / Mesh, scaled), with foods on it.
    Node& shelf = Child(world, "Shelf", nullptr, {-2.1f, 0.0f, 2.1f});
    Node& model = Child(world, "Model", &shelf, {0, 0, t.shelfSize.y * 0.5f});
    Node& visual = Child(world, "Visual", &model);
    Node& mesh = Child(world, "Mesh", &visual);
    mesh.localScale = {t.shelfSize.x, t.slotHeight / 0.5f, t.shelfSize.y};
    auto& shelfRenderer = mesh.AddComponent<engine::MeshRenderer>();
    shelfRenderer.mesh = art.shelf;
    shelfRenderer.material.SetFloat(PlatformController::kHueProperty, PlatformController::kHueAtRest);
    const FoodTypes onShelf[] = {FoodTypes::Apple, FoodTypes::Apple, FoodTypes::Banana, FoodTypes::Banana,
                                 FoodTypes::Banana, FoodTypes::Carrot, FoodTypes::Grape};
    for (int i = 0; i < 7; ++i) {
        Node& food = world.Instantiate(*FoodTemplate(onShelf[i], 1), &shelf);
        food.localPosition = {0.0f, t.slotHeight, t.firstSlotOffset + t.slotSpacing * static_cast<float>(i)};
    }

    // A lock as the market builds it: the covered table and the sign, the price, the padlock.
    Node& lockSpot = Child(world, "LockedShelf", nullptr, {-0.7f, 0.0f, 2.1f});
    Node& lock = Child(world, "Lock", &lockSpot, {0, art.lockHeight, t.shelfSize.y * 0.5f});
    lock.AddComponent<engine::MeshRenderer>().mesh = art.lockedShelf;
    auto& sign = lock.AddComponent<engine::SpriteRenderer>();
    sign.sprite = art.priceSign;
    sign.size = {1.3f, 1.3f};
    Node& price = Child(world, "Price", &lock, {0, 0.11f, -0.05f});
    price.localRotation = engine::FromEuler({t.cameraEuler.x, 0.0f, 0.0f});
    auto& text = price.AddComponent<engine::TextMesh>();
    text.text = "120";
    text.characterSize = 0.45f;
    Show(world, "Padlock", &lock, {0, 0.7f, 0}, art.padlock);

    // A customer walking in place, her basket a little filled.
    Node& customer = world.Instantiate(*CustomerTemplate(3), nullptr);
    customer.localPosition = {1.0f, 0.0f, 3.4f};
    customer.SetEulerAngles({0.0f, 180.0f, 0.0f});
    if (auto* animator = customer.GetComponentInChildren<engine::Animator>()) animator->SetBool("Walk", true);
    if (auto* basket = customer.GetComponentInChildren<engine::SkinnedMeshRenderer>()) {
        basket->SetBlendShapeWeight(0, kBasketFullWeight * 0.5f);
        engine::Node& points = basket->node();
        for (int i = 0; i < 8; ++i) {
            Node& food = world.Instantiate(*FoodTemplate(static_cast<FoodTypes>(i % kFoodKindCount), 1), points.Child(i));
            food.localScale = Vec3(0.42f);
        }
    }
    if (auto* bar = customer.GetComponentInChildren<engine::ProgressBar>()) {
        bar->SetValue(0.5f);
        bar->SnapPicture();
    }

    // The checkout with its cashier, and a stall behind everything.
    Node& desk = Child(world, "Checkout", nullptr, {2.4f, 0.9f, 4.3f});
    desk.AddComponent<engine::MeshRenderer>().mesh = art.desk;
    Node& cashier = world.Instantiate(*CashierTemplate(), nullptr);
    cashier.localPosition = {2.4f, 0.0f, 3.6f};
    Show(world, "Stall", nullptr, {0.6f, 0.0f, 6.8f}, art.stall);

    // A coin spinning and a cloud puffing, over the front rows.
    Node& coin = Child(world, "Coin", nullptr, {2.4f, 1.4f, 2.4f});
    Show(world, "Mesh", &coin, {0, 0, 0}, art.coin).castsShadow = true;
    coin.AddComponent<Spinner>();
    Node& puffs = Child(world, "Puffs", nullptr, {1.0f, 1.2f, 1.8f});
    auto& repeater = puffs.AddComponent<Repeater>();
    repeater.templ = world.resources.Load("effects/cloud");
    if (!repeater.templ) repeater.templ = CloudTemplate();
}

}  // namespace

int RegisterGallery(World& world) { return world.scenes.Register("gallery", [](World& w) { BuildGallery(w); }); }

void Spinner::Update() {
    node().localRotation =
        engine::FromEuler({0.0f, degreesPerSecond * world().clock.DeltaTime(), 0.0f}) * node().localRotation;
}

void Repeater::Update() {
    wait_ -= world().clock.DeltaTime();
    if (wait_ > 0.0f || !templ) return;
    wait_ = interval;
    world().Instantiate(*templ, node().Position(), engine::Quat(1, 0, 0, 0));
}

}  // namespace content
