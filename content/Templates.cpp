#include "content/Templates.h"

#include "board/FoodController.h"
#include "content/Art.h"
#include "content/FoodKinds.h"
#include "customers/CoinManager.h"
#include "engine/Scene.h"
#include "engine/World.h"

namespace content {

using engine::Node;
using engine::Scene;
using engine::Vec3;

engine::TemplateRef FoodTemplate(FoodTypes kind, int price) {
    return engine::MakeTemplate(FoodTypeName(kind), [kind, price](Scene& scene) -> Node& {
        Node& root = scene.CreateNode(FoodTypeName(kind));
        auto& food = root.AddComponent<FoodController>();
        food.myType = kind;
        food.myPrice = price;
        food.myCurrentPrice = price;
        root.AddComponent<engine::HighlightEffect>();
        Node& model = scene.CreateNode("Model", &root);
        auto& renderer = model.AddComponent<engine::MeshRenderer>();
        // The enum's value indexes both art tables, so their order must match FoodTypes.
        renderer.mesh = MarketArt().foods[static_cast<int>(kind)];
        renderer.castsShadow = true;
        renderer.shadowRadius = MarketArt().foodShadowRadius[static_cast<int>(kind)];
        model.AddComponent<FrontInBasket>().food = &food;
        return root;
    });
}

engine::TemplateRef FoodTemplate(FoodTypes kind) { return FoodTemplate(kind, FoodKindOf(kind).price); }

// Compares the controller's canLookAt with turned_ and writes the rotation only when they differ.
// A handle that yields no controller counts as not in a basket, which turns the model back.
void FrontInBasket::Update() {
    const FoodController* controller = food.Get();
    const bool inBasket = controller && controller->canLookAt;
    if (inBasket == turned_) return;
    turned_ = inBasket;
    node().localRotation = inBasket ? engine::FromEuler({0.0f, 180.0f, 0.0f}) : engine::Quat(1.0f, 0.0f, 0.0f, 0.0f);
}

engine::TemplateRef CloudTemplate() {
    return engine::MakeTemplate("Cloud", [](Scene& scene) -> Node& {
        Node& root = scene.CreateNode("Cloud");
        root.localScale = Vec3(0.3f);
        auto& renderer = root.AddComponent<engine::MeshRenderer>();
        renderer.mesh = MarketArt().cloud;
        renderer.material.shading = engine::Shading::Unlit;
        renderer.material.transparent = true;
        renderer.material.color = {1, 1, 1, 0.9f};
        root.AddComponent<CloudPuff>();
        return root;
    });
}

void CloudPuff::Start() {
    engine::TweenManager& tweens = world().tweens;
    tweens.Scale(node(), Vec3(1.1f), lifetime).SetEase(engine::Ease::OutBack);
    if (auto* renderer = GetComponent<engine::MeshRenderer>()) {
        // The fade's callbacks hold a handle, not the raw pointer: once the renderer is gone, they
        // read white and write nothing.
        engine::Handle<engine::MeshRenderer> handle(renderer);
        tweens.FadeAlpha(
            renderer->Id(), [handle] { return handle ? handle->material.color : engine::Color(1.0f); },
            [handle](const engine::Color& c) {
                if (handle) handle->material.color = c;
            },
            0.0f, lifetime);
    }
    world().routines.Start(this, engine::Routine().Wait(lifetime).Then([this] { world().Destroy(&node()); }));
}

engine::TemplateRef CoinTemplate() {
    return engine::MakeTemplate("Coin", [](Scene& scene) -> Node& {
        Node& root = scene.CreateNode("Coin");
        root.AddComponent<engine::RectTransform>().Place({0.0f, 0.0f}, {0.0f, 0.0f}, {96.0f, 96.0f});
        auto& picture = root.AddComponent<engine::Image>();
        picture.sprite = MarketArt().coinPicture;
        picture.preserveAspect = true;
        Node& amount = scene.CreateNode("Amount", &root);
        amount.AddComponent<engine::RectTransform>().Stretch();
        auto& text = amount.AddComponent<engine::Text>();
        text.fontSize = 40.0f;
        text.color = {1, 1, 1, 1};
        root.AddComponent<DesignPatterns::ObjectPool::PooledObject>();
        // The amount's Text must exist before this link is set.
        root.AddComponent<Coin>().caoinText = &text;
        return root;
    });
}

}  // namespace content
