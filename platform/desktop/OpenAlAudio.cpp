#include "platform/desktop/OpenAlAudio.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>
#include <vector>

namespace desktop {

struct OpenAlAudio::State {
    struct Voice {
        ALuint source = 0;
        engine::VoiceId id = 0;  // the sound it plays now; 0: free
        bool loop = false;
        // Marks a voice held by the device-wide pause, so that resuming restarts these voices and
        // no others.
        bool pausedByUs = false;
    };
    struct Buffer {
        ALuint id = 0;
        std::size_t samples = 0;
        int sampleRate = 0;
        std::string name;
    };

    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    std::vector<Voice> voices;
    std::unordered_map<const engine::AudioClip*, Buffer> buffers;
    // Starts at 1 because 0 means a free voice or no sound. Ids only rise, so a smaller id is an
    // older sound.
    engine::VoiceId nextId = 1;
    bool paused = false;

    // Id 0 is refused first, as it would otherwise match any free voice.
    Voice* Find(engine::VoiceId id) {
        if (id == 0) return nullptr;
        for (Voice& v : voices)
            if (v.id == id) return &v;
        return nullptr;
    }
    ALint StateOf(const Voice& v) const {
        // The starting value stands if the query fails, so such a voice counts as stopped.
        ALint s = AL_STOPPED;
        alGetSourcei(v.source, AL_SOURCE_STATE, &s);
        return s;
    }
    // A voice keeps its id after its sound ends, so OpenAL is asked for the real state. A sound
    // held by the device-wide pause still counts, which keeps FreeVoice from treating its voice as
    // idle.
    bool Sounding(const Voice& v) const {
        if (v.id == 0) return false;
        const ALint s = StateOf(v);
        return s == AL_PLAYING || (s == AL_PAUSED && v.pausedByUs);
    }
    ALuint BufferFor(const engine::AudioClip& clip);
    Voice& FreeVoice();
};

ALuint OpenAlAudio::State::BufferFor(const engine::AudioClip& clip) {
    Buffer& buffer = buffers[&clip];
    // A clip at the same address with other samples is another clip: upload it again.
    if (buffer.id && buffer.samples == clip.Samples().size() && buffer.sampleRate == clip.sampleRate &&
        buffer.name == clip.name)
        return buffer.id;
    if (buffer.id) {
        for (Voice& v : voices) {
            ALint attached = 0;
            alGetSourcei(v.source, AL_BUFFER, &attached);
            if (static_cast<ALuint>(attached) == buffer.id) {
                alSourceStop(v.source);
                alSourcei(v.source, AL_BUFFER, 0);
                v.id = 0;
            }
        }
        alDeleteBuffers(1, &buffer.id);
        buffer.id = 0;
    }
    const std::vector<float>& samples = clip.Samples();
    alGenBuffers(1, &buffer.id);
    if (!fillBuffer || !fillBuffer(clip, buffer.id)) {
        std::vector<std::int16_t> pcm(samples.size());
        std::transform(samples.begin(), samples.end(), pcm.begin(), Pcm);
        alBufferData(buffer.id, AL_FORMAT_MONO16, pcm.data(), static_cast<ALsizei>(pcm.size() * sizeof(std::int16_t)),
                     clip.sampleRate);
    }
    buffer.samples = samples.size();
    buffer.sampleRate = clip.sampleRate;
    buffer.name = clip.name;
    return buffer.id;
}

// Returns the first voice that is not sounding. With all busy it gives up the oldest one-shot, and
// a loop only when every voice loops: among loop 4 and one-shots 7 and 9, voice 7 goes. The result
// may still be playing, so the caller must stop it. The pool must not be empty, which Open
// ensures.
OpenAlAudio::State::Voice& OpenAlAudio::State::FreeVoice() {
    Voice* oldestOneShot = nullptr;
    Voice* oldest = nullptr;
    for (Voice& v : voices) {
        if (!Sounding(v)) return v;
        if (!oldest || v.id < oldest->id) oldest = &v;
        if (!v.loop && (!oldestOneShot || v.id < oldestOneShot->id)) oldestOneShot = &v;
    }
    return oldestOneShot ? *oldestOneShot : *oldest;
}

namespace {
// While OpenAL looks for an output, the system's sound libraries write their own complaints to
// standard error; the game says in one line what came of it instead. Someone who asks OpenAL for
// its log (ALSOFT_LOGLEVEL) sees everything.
class QuietErrors {
public:
    QuietErrors() {
#ifdef __EMSCRIPTEN__
        return;  // the web game's OpenAL writes nothing there, and its page has no files to move
#endif
        if (std::getenv("ALSOFT_LOGLEVEL")) return;
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        const int sink = open("/dev/null", O_WRONLY);
        if (saved_ >= 0 && sink >= 0) dup2(sink, STDERR_FILENO);
        if (sink >= 0) close(sink);
    }
    ~QuietErrors() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }
    QuietErrors(const QuietErrors&) = delete;
    QuietErrors& operator=(const QuietErrors&) = delete;

private:
    int saved_ = -1;
};
}  // namespace

OpenAlAudio::OpenAlAudio() : state_(std::make_unique<State>()) {}

std::unique_ptr<OpenAlAudio> OpenAlAudio::Open(std::string* error, int voices) {
    std::unique_ptr<OpenAlAudio> audio(new OpenAlAudio());
    State& s = *audio->state_;
    {
        // The redirection covers the whole process, so its scope ends as soon as the device is
        // opened.
        QuietErrors quiet;
        s.device = alcOpenDevice(nullptr);
    }
    if (!s.device) {
        if (error) *error = "no sound device: OpenAL found no output to play on";
        return nullptr;
    }
    s.context = alcCreateContext(s.device, nullptr);
    if (!s.context || !alcMakeContextCurrent(s.context)) {
        if (error) *error = "no sound device: OpenAL could not start on the default output";
        return nullptr;  // the destructor closes the device
    }
    // Tries for at least one voice and settles for what OpenAL grants: asking for 32 with the 17th
    // refused leaves a pool of 16.
    for (int i = 0; i < std::max(1, voices); ++i) {
        State::Voice v;
        alGenSources(1, &v.source);
        if (alGetError() != AL_NO_ERROR) break;
        // Sounds are not placed in space: every voice sits at the listener.
        alSourcei(v.source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(v.source, AL_POSITION, 0.0f, 0.0f, 0.0f);
        s.voices.push_back(v);
    }
    if (s.voices.empty()) {
        if (error) *error = "no sound device: OpenAL gave no voices";
        return nullptr;
    }
    return audio;
}

// The result is never null: a failed Open leaves its reason in `note` and gives a silent device,
// while success clears `note`.
std::unique_ptr<engine::AudioDevice> OpenAlAudio::OpenOrSilent(std::string* note) {
    std::string error;
    if (auto audio = Open(&error)) {
        if (note) note->clear();
        return audio;
    }
    if (note) *note = error;
    return std::make_unique<engine::SilentAudio>();
}

// Also cleans up after an Open that failed halfway, hence the null checks. Sources go before
// buffers because an attached buffer cannot be deleted, and both need the context current. The
// context is released before it is destroyed, and the device closes last.
OpenAlAudio::~OpenAlAudio() {
    State& s = *state_;
    if (s.context) {
        alcMakeContextCurrent(s.context);
        for (State::Voice& v : s.voices) {
            alSourceStop(v.source);
            alDeleteSources(1, &v.source);
        }
        for (auto& [clip, buffer] : s.buffers) alDeleteBuffers(1, &buffer.id);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(s.context);
    }
    if (s.device) alcCloseDevice(s.device);
}

engine::VoiceId OpenAlAudio::Play(const engine::AudioClip& clip, float volume, float pitch, bool loop) {
    State& s = *state_;
    if (clip.Samples().empty() || clip.sampleRate <= 0) return 0;
    // Done before a voice is picked, since replacing an old upload can free voices.
    const ALuint buffer = s.BufferFor(clip);
    State::Voice& v = s.FreeVoice();
    // The picked voice may still be sounding, and its buffer can be changed only once it is
    // stopped.
    alSourceStop(v.source);
    alSourcei(v.source, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcef(v.source, AL_GAIN, std::max(0.0f, volume));
    alSourcef(v.source, AL_PITCH, std::clamp(pitch, 0.05f, 8.0f));
    alSourcei(v.source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcePlay(v.source);
    v.pausedByUs = false;
    // A sound started during a pause is held at its beginning and plays on resume. It has to be
    // started first, as OpenAL pauses only a playing source.
    if (s.paused) {
        alSourcePause(v.source);
        v.pausedByUs = true;
    }
    v.loop = loop;
    v.id = s.nextId++;
    return v.id;
}

void OpenAlAudio::Stop(engine::VoiceId voice) {
    if (State::Voice* v = state_->Find(voice)) {
        alSourceStop(v->source);
        v->id = 0;
        // Without this, the next resume would start the stopped sound again.
        v->pausedByUs = false;
    }
}

void OpenAlAudio::SetVolume(engine::VoiceId voice, float volume) {
    if (State::Voice* v = state_->Find(voice)) alSourcef(v->source, AL_GAIN, std::max(0.0f, volume));
}

bool OpenAlAudio::IsPlaying(engine::VoiceId voice) const {
    const State::Voice* v = state_->Find(voice);
    return v && state_->Sounding(*v);
}

void OpenAlAudio::SetPaused(bool paused) {
    State& s = *state_;
    if (paused == s.paused) return;
    s.paused = paused;
    for (State::Voice& v : s.voices) {
        // Sounds that have already ended are left unmarked, so resuming does not replay them.
        if (paused && v.id && s.StateOf(v) == AL_PLAYING) {
            alSourcePause(v.source);
            v.pausedByUs = true;
        } else if (!paused && v.pausedByUs) {
            alSourcePlay(v.source);
            v.pausedByUs = false;
        }
    }
}

std::string OpenAlAudio::DeviceName() const {
    const ALCchar* name = alcGetString(state_->device, ALC_DEVICE_SPECIFIER);
    return name ? name : "";
}

// Counts clip addresses, so a new upload for the same address does not raise it.
int OpenAlAudio::ClipsUploaded() const { return static_cast<int>(state_->buffers.size()); }

}  // namespace desktop
