#include "content/Sounds.h"

#include "engine/Math.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace content {

namespace {

constexpr int kRate = 44100;

// A plucked tone: a sine with a quick attack and an exponential fall.
void AddTone(engine::AudioClip& clip, float start, float frequency, float length, float volume) {
    const int first = static_cast<int>(start * kRate);
    const int count = static_cast<int>(length * kRate);
    if (static_cast<int>(clip.samples.size()) < first + count) clip.samples.resize(first + count, 0.0f);
    for (int i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float envelope = std::min(1.0f, t / 0.004f) * std::exp(-t * 6.0f / length);
        clip.samples[first + i] += volume * envelope * std::sin(2.0f * engine::kPi * frequency * t);
    }
}

std::shared_ptr<engine::AudioClip> Make(const std::string& name) {
    auto clip = std::make_shared<engine::AudioClip>();
    clip->name = name;
    clip->sampleRate = kRate;
    if (name == "select") {
        AddTone(*clip, 0.0f, 880.0f, 0.12f, 0.5f);
    } else if (name == "transfer") {
        AddTone(*clip, 0.0f, 520.0f, 0.08f, 0.45f);
    } else if (name == "wrong") {
        AddTone(*clip, 0.0f, 180.0f, 0.25f, 0.6f);
        AddTone(*clip, 0.0f, 190.0f, 0.25f, 0.4f);
    } else if (name == "button") {
        AddTone(*clip, 0.0f, 660.0f, 0.07f, 0.5f);
    } else if (name == "basketFill") {
        AddTone(*clip, 0.0f, 740.0f, 0.1f, 0.45f);
    } else if (name == "purchase") {
        AddTone(*clip, 0.0f, 523.0f, 0.15f, 0.45f);
        AddTone(*clip, 0.1f, 784.0f, 0.25f, 0.45f);
    } else if (name == "coin") {
        AddTone(*clip, 0.0f, 1319.0f, 0.1f, 0.4f);
        AddTone(*clip, 0.07f, 1760.0f, 0.25f, 0.4f);
    } else if (name == "newFood") {
        AddTone(*clip, 0.0f, 523.0f, 0.2f, 0.4f);
        AddTone(*clip, 0.12f, 659.0f, 0.2f, 0.4f);
        AddTone(*clip, 0.24f, 784.0f, 0.4f, 0.4f);
    } else {
        AddTone(*clip, 0.0f, 440.0f, 0.1f, 0.3f);
    }
    return clip;
}

}  // namespace

std::shared_ptr<const engine::AudioClip> EffectClip(const std::string& name) {
    static std::map<std::string, std::shared_ptr<const engine::AudioClip>> cache;
    auto it = cache.find(name);
    if (it != cache.end()) return it->second;
    return cache[name] = Make(name);
}

}  // namespace content
