// The OpenAL sound back end, heard through OpenAL Soft's wave writer: what a device would have
// played goes to a WAV file, which the tests read back and measure. The writer runs in real time,
// so each case plays a short tone and waits for it.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "ChildProcess.h"
#include "Wave.h"
#include "engine/Math.h"
#include "platform/desktop/OpenAlAudio.h"

namespace rendertest {
namespace {

using namespace std::chrono_literals;

engine::AudioClip Tone(float hertz, float seconds, float amplitude = 0.5f) {
    engine::AudioClip clip;
    clip.name = "tone";
    clip.sampleRate = 44100;
    const int n = static_cast<int>(seconds * clip.sampleRate);
    for (int i = 0; i < n; ++i)
        clip.samples.push_back(amplitude * std::sin(2.0f * engine::kPi * hertz * static_cast<float>(i) / clip.sampleRate));
    return clip;
}

// OpenAL Soft reads its settings once, when it first starts: the wave writer for the whole program.
class OpenAlWave : public ::testing::Test {
protected:
    static std::filesystem::path Folder() { return WaveFolder(); }
    static void SetUpTestSuite() { UseWaveWriter(); }
    static void TearDownTestSuite() {
        std::error_code ec;
        std::filesystem::remove_all(Folder(), ec);
    }
    void SetUp() override {
        std::string error;
        audio = desktop::OpenAlAudio::Open(&error);
        ASSERT_NE(audio, nullptr) << error;
    }
    // Closes the device (which finishes the file) and reads what it played.
    Recording Heard() {
        audio.reset();
        return ReadWav(Folder() / "out.wav");
    }

    std::unique_ptr<desktop::OpenAlAudio> audio;
};

TEST_F(OpenAlWave, APlayedClipIsHeardAtItsPitchAndVolume) {
    struct Case {
        float volume, pitch, expectedHertz;
    };
    const engine::AudioClip clip = Tone(440, 0.25f);
    float loudest = 0.0f;
    for (const Case c : {Case{1.0f, 1.0f, 440}, Case{1.0f, 2.0f, 880}, Case{0.25f, 1.0f, 440}}) {
        if (!audio) audio = desktop::OpenAlAudio::Open();
        ASSERT_NE(audio, nullptr);
        const engine::VoiceId voice = audio->Play(clip, c.volume, c.pitch, false);
        ASSERT_NE(voice, 0u);
        EXPECT_TRUE(audio->IsPlaying(voice));
        std::this_thread::sleep_for(450ms);
        EXPECT_FALSE(audio->IsPlaying(voice)) << "a one-shot ends";
        const Recording heard = Heard();
        ASSERT_GT(heard.Seconds(), 0.3) << "the writer wrote the time the device was open";
        const float rms = Rms(heard.samples);
        EXPECT_GT(rms, 0.005f) << "volume " << c.volume;
        EXPECT_NEAR(Frequency(heard), c.expectedHertz, c.expectedHertz * 0.03f) << "pitch " << c.pitch;
        if (c.volume == 1.0f && c.pitch == 1.0f) loudest = rms;
        if (c.volume < 1.0f) {
            EXPECT_NEAR(rms / loudest, c.volume, 0.05f);
        }
    }
}

TEST_F(OpenAlWave, StopSilencesAVoiceAndALoopOutlivesItsClip) {
    const engine::AudioClip clip = Tone(300, 0.1f);
    const engine::VoiceId loop = audio->Play(clip, 1.0f, 1.0f, true);
    std::this_thread::sleep_for(350ms);
    EXPECT_TRUE(audio->IsPlaying(loop)) << "past three lengths of its clip";
    audio->Stop(loop);
    EXPECT_FALSE(audio->IsPlaying(loop));
    std::this_thread::sleep_for(300ms);
    const Recording heard = Heard();
    EXPECT_GT(Rms(heard.Slice(0.15, 0.3)), 0.05f) << "still sounding after the clip's own length";
    EXPECT_LT(Rms(heard.Slice(heard.Seconds() - 0.15, heard.Seconds())), 0.001f) << "silent after the stop";
}

TEST_F(OpenAlWave, PausingHoldsTheSoundsAndResumingPlaysThemOn) {
    const engine::AudioClip clip = Tone(500, 0.3f);
    const engine::VoiceId voice = audio->Play(clip, 1.0f, 1.0f, false);
    audio->SetPaused(true);
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(audio->IsPlaying(voice)) << "a paused sound is still there to resume";
    const engine::VoiceId later = audio->Play(clip, 1.0f, 1.0f, false);
    EXPECT_TRUE(audio->IsPlaying(later)) << "sounds started while paused wait too";
    audio->SetPaused(false);
    std::this_thread::sleep_for(450ms);
    EXPECT_FALSE(audio->IsPlaying(voice));
    const Recording heard = Heard();
    // With room either side for the writer's own pace.
    EXPECT_LT(Rms(heard.Slice(0.05, 0.3)), 0.001f) << "nothing while paused";
    EXPECT_GT(Rms(heard.Slice(0.6, 0.75)), 0.05f) << "the tone after resuming";
}

TEST_F(OpenAlWave, ClipsUploadOnceAndBusyVoicesGiveWayOldestFirst) {
    const engine::AudioClip loopClip = Tone(200, 0.2f);
    const engine::AudioClip shot = Tone(600, 0.5f);
    const engine::VoiceId loop = audio->Play(loopClip, 0.5f, 1.0f, true);
    std::vector<engine::VoiceId> shots;
    for (int i = 0; i < desktop::OpenAlAudio::kDefaultVoices; ++i) shots.push_back(audio->Play(shot, 0.1f, 1.0f, false));
    EXPECT_EQ(audio->ClipsUploaded(), 2);
    // One more than the voices: the oldest one-shot gives way, the loop keeps going.
    EXPECT_TRUE(audio->IsPlaying(loop));
    EXPECT_FALSE(audio->IsPlaying(shots[0]));
    for (std::size_t i = 1; i < shots.size(); ++i) EXPECT_TRUE(audio->IsPlaying(shots[i])) << i;
    audio->SetVolume(loop, 0.0f);
    EXPECT_TRUE(audio->IsPlaying(loop));
    audio->Stop(shots[0]);  // an old voice id does nothing to the sound that took its voice over
    EXPECT_TRUE(audio->IsPlaying(shots.back()));
}

TEST(OpenAlNoDevice, WithoutASoundCardTheGamePlaysSilently) {
    if (!InChild()) {
        const ChildResult child = RunTestInChild(
            CurrentTestName(), {{"ALSOFT_DRIVERS", "no-such-output"}, {"ALSOFT_CONF", "/dev/null"}});
        EXPECT_EQ(child.exitCode, 0) << child.output;
        EXPECT_TRUE(child.RanOneTest()) << child.output;
        return;
    }
    std::string error;
    EXPECT_EQ(desktop::OpenAlAudio::Open(&error), nullptr);
    EXPECT_EQ(error.rfind("no sound device: ", 0), 0u) << error;
    std::string note;
    const auto device = desktop::OpenAlAudio::OpenOrSilent(&note);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(note, error);
    EXPECT_NE(dynamic_cast<engine::SilentAudio*>(device.get()), nullptr);
    EXPECT_EQ(device->Play(Tone(440, 0.1f), 1, 1, false), 0u);
}

}  // namespace
}  // namespace rendertest
