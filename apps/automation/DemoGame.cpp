#include "apps/automation/DemoGame.h"

#include <cmath>

#include "engine/Audio.h"
#include "engine/Backends.h"
#include "engine/Camera.h"
#include "engine/Node.h"
#include "engine/Store.h"
#include "engine/World.h"

namespace automation {

namespace {

std::shared_ptr<engine::AudioClip> Tone(const char* name, float frequency, float seconds) {
    auto clip = std::make_shared<engine::AudioClip>();
    clip->name = name;
    const int n = static_cast<int>(seconds * clip->sampleRate);
    clip->samples.resize(n);
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / clip->sampleRate;
        clip->samples[i] = 0.4f * std::sin(2.0f * engine::kPi * frequency * t) * (1.0f - t / seconds);
    }
    return clip;
}

// A crate that hops and spins when tapped, and remembers how often that happened.
class Crate : public engine::Component {
public:
    int id = 0;
    int taps = 0;
    engine::AudioSource* sound = nullptr;

    void Tapped() {
        ++taps;
        // Not flushed here: it becomes durable with the next flush, or at a normal quit.
        const std::string key = "crateTaps" + std::to_string(id);
        world().store.SetInt(key, world().store.GetInt(key) + 1);
        world().tweens.Complete(node().Id());
        world().tweens.Rotate(node(), {0, 360, 0}, 0.4f, engine::RotateMode::FullTurns).SetEase(engine::Ease::OutBack);
        world().tweens.Jump(node(), node().Position(), 1.0f, 1, 0.4f);
        if (sound) sound->Play();
        world().haptics.Pulse(engine::HapticPulse::Medium);
    }
};

// Sends taps that hit a crate to it; the frame's tap handling.
class DemoTaps : public engine::Component {
protected:
    void Update() override {
        if (!world().input.PointerWentDown()) return;
        engine::Camera* camera = world().MainCamera();
        if (!camera) return;
        auto hit = world().physics.Raycast(camera->ScreenPointToRay(world().input.PointerPosition()));
        if (!hit) return;
        if (auto* crate = hit->node->GetComponent<Crate>()) crate->Tapped();
    }
};

void BuildDemo(engine::World& world) {
    using namespace engine;
    Node& cameraNode = world.scene.CreateNode("Main Camera");
    cameraNode.localPosition = {0, 10, -8};
    cameraNode.LookAt({0, 0, 0});
    cameraNode.AddComponent<Camera>().orthographicSize = 6.0f;

    auto select = Tone("select", 660.0f, 0.12f);
    auto button = Tone("button", 440.0f, 0.08f);
    for (int i = 1; i <= 2; ++i) {
        Node& crateNode = world.scene.CreateNode("crate" + std::to_string(i));
        crateNode.localPosition = {i == 1 ? -2.0f : 2.0f, 0.5f, 0};
        auto& crate = crateNode.AddComponent<Crate>();
        crate.id = i;
        crateNode.AddComponent<BoxCollider>();
        auto& source = crateNode.AddComponent<AudioSource>();
        source.clip = select;
        crate.sound = &source;
    }
    world.scene.CreateNode("taps").AddComponent<DemoTaps>();

    Node& canvas = world.scene.CreateNode("Canvas");
    canvas.AddComponent<Canvas>();
    canvas.AddComponent<RectTransform>().Stretch();
    Node& dealNode = world.scene.CreateNode("deal", &canvas);
    dealNode.AddComponent<RectTransform>().Place({0.5f, 0.0f}, {0, 329}, {360, 140});
    dealNode.AddComponent<Image>().color = {0.3f, 0.75f, 0.3f, 1};
    auto& buttonSound = dealNode.AddComponent<AudioSource>();
    buttonSound.clip = button;
    auto& deal = dealNode.AddComponent<Button>();
    Handle<AudioSource> soundHandle(&buttonSound);
    Handle<Button> dealHandle(&deal);
    deal.AddListener([&world, soundHandle, dealHandle] {
        if (soundHandle) soundHandle->Play();
        // The button rests for a moment after each press.
        dealHandle->interactable = false;
        world.routines.Start(dealHandle.Get(), Routine().Wait(0.75).Then([dealHandle] {
            if (dealHandle) dealHandle->interactable = true;
        }));
        std::vector<Crate*> crates;
        world.scene.FindComponents(crates);
        for (Crate* crate : crates) world.tweens.Jump(crate->node(), crate->node().Position(), 2.0f, 2, 0.5f);
    });
}

}  // namespace

void DemoGame::Install(engine::World& world) {
    const int index = world.scenes.Register("demo", BuildDemo);
    world.scenes.LoadSceneNow(index);
}

std::optional<engine::Vec2> DemoGame::TargetPoint(engine::World& world, const std::string& kind,
                                                  const std::string& argument, std::string& error) {
    engine::Camera* camera = world.MainCamera();
    if (kind == "platform" && camera) {
        std::vector<Crate*> crates;
        world.scene.FindComponents(crates);
        for (Crate* crate : crates)
            if (std::to_string(crate->id) == argument) return engine::Vec2(camera->WorldToScreenPoint(crate->node().Position()));
        error = "the demo has no crate " + argument;
        return std::nullopt;
    }
    if (kind == "button" && argument == "deal") {
        if (engine::Node* node = world.scene.FindNode("deal"))
            return world.ui.ScreenRect(*node->GetComponent<engine::RectTransform>()).Center();
    }
    error = "the demo has no target " + kind + ":" + argument;
    return std::nullopt;
}

void DemoGame::WriteState(engine::World& world, JsonWriter& json) {
    std::vector<Crate*> crates;
    world.scene.FindComponents(crates);
    json.Key("crates").BeginArray();
    for (Crate* crate : crates) {
        json.BeginObject().Key("id").Int(crate->id).Key("taps").Int(crate->taps);
        json.Key("spin").Float(crate->node().EulerAngles().y).EndObject();
    }
    json.EndArray();
}

void DemoGame::Restart(engine::World& world) { world.scenes.ReloadScene(); }

}  // namespace automation
