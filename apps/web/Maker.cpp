// The maker's side of the web game: what a worker runs, with a copy of the game of its own, to make
// the game's letters, sounds and pictures away from the page's thread (maker.js drives it; the page
// hands each result to the game's own font, clips and pictures). Made by the same code compiled
// the same way, each is the same to the last bit as the page would make it itself.

#include <emscripten.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "content/Art.h"
#include "content/InterfaceArt.h"
#include "content/Sounds.h"
#include "platform/desktop/OpenAlAudio.h"
#include "render/Font.h"

namespace {

std::vector<std::uint8_t>& Result() {
    static std::vector<std::uint8_t> bytes;
    return bytes;
}

template <class T>
void Append(const std::vector<T>& values) {
    const std::size_t at = Result().size();
    Result().resize(at + values.size() * sizeof(T));
    if (!values.empty()) std::memcpy(Result().data() + at, values.data(), values.size() * sizeof(T));
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE const std::uint8_t* MakerResult() { return Result().data(); }

// A letter's pixels as its place in the atlas holds them; their count.
EMSCRIPTEN_KEEPALIVE int MakerLetter(int codepoint) {
    static const std::shared_ptr<const render::Font> font =
        render::Font::Shipped(nullptr, render::Font::Fill::WhenLaidOut);
    Result().clear();
    if (font) Append(font->LetterPixels(static_cast<char32_t>(codepoint)));
    return static_cast<int>(Result().size());
}

// A sound's samples, then the same as the sound card takes them (16 bits); the number of samples
// (0 for a name with no sound).
EMSCRIPTEN_KEEPALIVE int MakerSound(const char* name) {
    Result().clear();
    const auto clip = content::NewClip(name ? name : "");
    if (!clip) return 0;
    const std::vector<float>& samples = clip->Samples();
    std::vector<std::int16_t> pcm(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) pcm[i] = desktop::OpenAlAudio::Pcm(samples[i]);
    Append(samples);
    Append(pcm);
    return static_cast<int>(samples.size());
}

// A picture's pixels (RGBA, top row first); their count, 0 for a picture the art has not.
EMSCRIPTEN_KEEPALIVE int MakerPicture(const char* name, int width, int height) {
    Result().clear();
    content::MarketArt();
    content::InterfacePictures();
    for (const engine::TextureRef& picture : content::PaintedPictures()) {
        if (picture->name != name || picture->width != width || picture->height != height) continue;
        Append(picture->Pixels());
        break;
    }
    return static_cast<int>(Result().size());
}

}  // extern "C"
