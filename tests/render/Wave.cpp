#include "Wave.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

namespace rendertest {

std::vector<float> Recording::Slice(double from, double to) const {
    const auto a = static_cast<std::size_t>(std::clamp(from, 0.0, 1e9) * sampleRate);
    const auto b = static_cast<std::size_t>(std::clamp(to, 0.0, 1e9) * sampleRate);
    if (a >= samples.size()) return {};
    return {samples.begin() + static_cast<std::ptrdiff_t>(a),
            samples.begin() + static_cast<std::ptrdiff_t>(std::min(b, samples.size()))};
}

std::filesystem::path WaveFolder() {
    return std::filesystem::temp_directory_path() / std::string("greengrocer-openal-").append(std::to_string(getpid()));
}

void UseWaveWriter() {
    std::filesystem::create_directories(WaveFolder());
    std::ofstream(WaveFolder() / "alsoft.conf") << "[general]\ndrivers=wave\n[wave]\nfile=" << WaveFile().string() << "\n";
    setenv("ALSOFT_CONF", (WaveFolder() / "alsoft.conf").c_str(), 1);
    setenv("ALSOFT_DRIVERS", "wave", 1);
}

float Rms(const std::vector<float>& s) {
    double sum = 0;
    for (float v : s) sum += v * v;
    return s.empty() ? 0.0f : static_cast<float>(std::sqrt(sum / s.size()));
}

// From the rising zero crossings of the part that sounds.
float Frequency(const Recording& r) {
    const float threshold = 0.02f;
    std::size_t first = 0, last = 0;
    for (std::size_t i = 0; i < r.samples.size(); ++i)
        if (std::fabs(r.samples[i]) > threshold) {
            if (!first) first = i;
            last = i;
        }
    int crossings = 0;
    std::size_t firstCrossing = 0, lastCrossing = 0;
    for (std::size_t i = first + 1; i <= last; ++i)
        if (r.samples[i - 1] < 0 && r.samples[i] >= 0) {
            if (!crossings) firstCrossing = i;
            lastCrossing = i;
            ++crossings;
        }
    if (crossings < 2) return 0.0f;
    return static_cast<float>(crossings - 1) * r.sampleRate / static_cast<float>(lastCrossing - firstCrossing);
}

namespace {

// Where a WAV file's samples are and how they are laid out, from its chunks; `data` is the offset of
// the samples and `dataSize` their length as the header gives it.
struct WavLayout {
    int sampleRate = 0;
    unsigned format = 0, channels = 0, bits = 0;
    std::size_t data = 0, dataSize = 0;
    std::size_t FrameBytes() const { return channels * bits / 8; }
};

std::optional<WavLayout> ReadLayout(const std::vector<char>& bytes) {
    const auto u16 = [&](std::size_t at) { return static_cast<unsigned>(static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8); };
    const auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return std::nullopt;
    WavLayout layout;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::string id(bytes.data() + at, 4);
        const std::size_t size = u32(at + 4);
        const std::size_t body = at + 8;
        if (id == "fmt " && body + 16 <= bytes.size()) {
            layout.format = u16(body);
            layout.channels = u16(body + 2);
            layout.sampleRate = static_cast<int>(u32(body + 4));
            layout.bits = u16(body + 14);
            if (layout.format == 0xFFFE) layout.format = layout.bits == 32 ? 3 : 1;  // extensible: float or integer by size
        } else if (id == "data") {
            layout.data = body;
            layout.dataSize = size;
            return layout.FrameBytes() ? std::optional(layout) : std::nullopt;
        }
        at = body + size + (size & 1);
    }
    return std::nullopt;
}

}  // namespace

Recording ReadWav(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    Recording r;
    const std::optional<WavLayout> layout = ReadLayout(bytes);
    if (!layout) return r;
    r.sampleRate = layout->sampleRate;
    // A writer stopped early leaves the size short.
    const std::size_t end = layout->data + std::min(layout->dataSize, bytes.size() - layout->data);
    const std::size_t frame = layout->FrameBytes();
    for (std::size_t f = layout->data; f + frame <= end; f += frame) {
        if (layout->format == 3 && layout->bits == 32) {
            float v;
            std::memcpy(&v, bytes.data() + f, 4);
            r.samples.push_back(v);
        } else if (layout->format == 1 && layout->bits == 16) {
            std::int16_t v;
            std::memcpy(&v, bytes.data() + f, 2);  // little-endian, as this machine
            r.samples.push_back(v / 32768.0f);
        }
    }
    return r;
}

std::string Listener::Start(platform::RecordingAudio& audio) {
    UseWaveWriter();
    // The writer's clock starts inside Open: ours starts before it, so that Now() is never behind
    // the file, however long Open takes on a busy machine.
    opened_ = std::chrono::steady_clock::now();
    std::string error;
    device_ = desktop::OpenAlAudio::Open(&error);
    if (!device_) return error.empty() ? "no sound card" : error;
    audio_ = &audio;
    audio_->SetForward(device_.get());
    return "";
}

double Listener::Now() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - opened_).count(); }

void Listener::Listen(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

double Listener::Written() const {
    // The header and the samples the writer has handed to the file so far: no more than it has
    // mixed, since it mixes before it writes.
    std::ifstream file(WaveFile(), std::ios::binary);
    std::vector<char> header(256);
    file.read(header.data(), static_cast<std::streamsize>(header.size()));
    header.resize(static_cast<std::size_t>(file.gcount()));
    const std::optional<WavLayout> layout = ReadLayout(header);
    std::error_code error;
    const auto size = std::filesystem::file_size(WaveFile(), error);
    if (!layout || error || size < layout->data || !layout->sampleRate) return 0.0;
    return static_cast<double>((size - layout->data) / layout->FrameBytes()) / layout->sampleRate;
}

bool Listener::WaitUntilWritten(double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Written() < seconds) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        Listen(0.005);
    }
    return true;
}

Recording Listener::Heard() {
    if (device_) WaitUntilWritten(Now());
    if (audio_) audio_->SetForward(nullptr);
    device_.reset();
    return ReadWav(WaveFile());
}

}  // namespace rendertest
