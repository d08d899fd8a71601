#pragma once
// The named sound library: sounds listed in the scene by name, each given its own audio source when
// the library is made, played by name, and all silenced or restored at once by the player's sound
// setting. It lives for the whole run and survives scene reloads. The market's music is one of its
// sounds, looping from the start. (The game's sound effects, which the setting reaches through their
// own check, are SoundManager, audio/SoundManager.h.)

#include <memory>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Component.h"
#include "engine/Object.h"

namespace KestoTemplate {

struct Sound {
    std::string name;
    std::shared_ptr<const engine::AudioClip> clip;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    bool playOnAwake = false;
    engine::Handle<engine::AudioSource> source;  // made by Construct
};

class SoundLibrary : public engine::Component {
public:
    std::vector<Sound> sounds;

    static inline engine::Handle<SoundLibrary> instance;

    void Construct();
    // Plays the first sound of that name; a name the library lacks is one error line.
    void Play(const std::string& name);
    // Silences every sound (true) or gives each its own volume back (false).
    void AllSound(bool mute);

protected:
    void Awake() override;
};

}  // namespace KestoTemplate
