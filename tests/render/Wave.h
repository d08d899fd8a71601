#pragma once
// What OpenAL Soft's wave writer heard: the sound back end plays into a WAV file instead of a sound
// card, and the tests read it back and measure it. OpenAL reads its settings once, when it first
// starts, so every test of the program shares one writer and one file.

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/desktop/OpenAlAudio.h"
#include "platform/headless/Recording.h"

namespace rendertest {

// The first channel of a WAV file, in -1..1.
struct Recording {
    int sampleRate = 0;
    std::vector<float> samples;

    // Between two times in seconds.
    std::vector<float> Slice(double from, double to) const;
    double Seconds() const { return sampleRate ? static_cast<double>(samples.size()) / sampleRate : 0.0; }
};

float Rms(const std::vector<float>& samples);
// From the rising zero crossings of the part that sounds.
float Frequency(const Recording& recording);
Recording ReadWav(const std::filesystem::path& path);

// The writer's folder for this process, and its file.
std::filesystem::path WaveFolder();
inline std::filesystem::path WaveFile() { return WaveFolder() / "out.wav"; }
// Points OpenAL at the wave writer (before the first device opens) and makes sure its folder is
// there.
void UseWaveWriter();

// A test listening to the game: from Start the game's sounds go on from its recording back end to
// the sound card, whose writer begins a new file; Heard closes the card and reads what it wrote.
//
// The writer mixes on its own thread, paced by the clock: on a busy machine it falls behind and
// then mixes what it missed all at once, as the sounds are by then. So a change made at Now() is
// in the file from Now() on, but may also reach back into the part the writer had not mixed yet:
// a test that wants the file before a change as it was waits until that part is written first.
class Listener {
public:
    // Empty when the card opened, else why not.
    std::string Start(platform::RecordingAudio& audio);
    // Seconds since just before the card opened: the file is never ahead of it.
    double Now() const;
    static void Listen(double seconds);
    // How many seconds of sound the writer has put into the file so far.
    double Written() const;
    // Waits (ten seconds at most) until the file holds the sound up to `seconds`; false if not.
    bool WaitUntilWritten(double seconds);
    // Waits until the file holds the sound up to now, closes the card and reads the file.
    Recording Heard();

private:
    platform::RecordingAudio* audio_ = nullptr;
    std::unique_ptr<desktop::OpenAlAudio> device_;
    std::chrono::steady_clock::time_point opened_;
};

}  // namespace rendertest
