// The web game: the market in a phone's browser. The page (index.html) holds one canvas; this
// program draws into it with WebGL 2, takes touches and the mouse from it, keeps the save in the
// page's local storage, plays sound through Web Audio and pulses through navigator.vibrate. Each
// animation frame of the browser may run one frame of the game, held to the game's own frame cap.
// While the page is hidden the game and its sound pause, and the store is flushed, as a normal
// quit would flush it.
//
// The automation protocol runs in the page too, on the same session the player sees:
//   Module.greengrocer(line)                 runs one command, its frames drawn, and returns the
//                                            reply ("" for commands with nothing to say);
//   Module.greengrocerTargetPoint(target)    where a target is, as {x, y} in CSS pixels of the
//                                            page's viewport (for real taps), or {error};
//   Module.greengrocerFile(path)             a file the game wrote, as a data: URL, or null.
// `screenshot PATH` keeps a PNG of the current picture under the name PATH in the page's memory,
// where Module.greengrocerFile(PATH) gives it back. With ?automation in the address the game's
// clock moves only through commands, so two pages given the same commands are in the same state;
// ?seed=N chooses the seed (1 by default).
//
// One tab plays at a time. The tab that plays holds the page's lock on the store (the Web Locks
// API); a tab opened while another plays says so, with a button to play there instead. Pressing it
// asks the playing tab, over a BroadcastChannel, to let go: that tab saves, says that the game
// moved, and releases the lock, with the text it saved; the new tab then loads the newest store.
// A tab that waits to play also plays once the other tab closes. Without Web Locks (an old
// browser, or a page not served from a secure origin) the tab plays at once, as a single tab.

#include <emscripten.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "apps/automation/Automation.h"
#include "apps/automation/GameAdapter.h"
#include "apps/automation/MarketGame.h"
#include "apps/automation/Session.h"
#include "apps/web/PaintedPictures.h"
#include "board/FoodManager2.h"
#include "content/Art.h"
#include "content/Figures.h"
#include "content/InterfaceArt.h"
#include "content/Languages.h"
#include "content/Levels.h"
#include "content/Tuning.h"
#include "content/Sounds.h"
#include "engine/World.h"
#include "platform/desktop/OpenAlAudio.h"
#include "platform/web/WebDevices.h"
#include "platform/web/WebPage.h"
#include "platform/web/WebPointer.h"
#include "platform/web/WebStore.h"
#include "render/Renderer.h"
#include "state/LevelManager.h"
#include "state/StoreKeys.h"

namespace {

constexpr const char* kCanvas = "#canvas";
// Where the page has no worker to make them in: how long a frame may spend making sounds and then
// letters not made yet (a 60 Hz frame lasts 16.7 ms).
constexpr double kMakingSeconds = 0.003;

// The steps of the start after main() (GameStartStep); Art and Ahead run a piece a task until
// their work is done.
enum class Step { Sound = 1, Renderer, Art, Pictures, Shaders, Ahead, Scene, SendAhead };

// Runs GameStartStep(step) in a task of its own, as soon as the browser has done what waits.
EM_JS(void, PageLater, (int step), {
    if (!Module["steps"]) {
        Module["steps"] = new MessageChannel();
        Module["steps"].port1.onmessage = function(event) { ccall("GameStartStep", null, ["number"], [event.data]); };
    }
    Module["steps"].port2.postMessage(step);
});

// Runs GameStartStep(step) in a task of its own a few milliseconds from now, for a step that waits
// on the browser's other processes.
EM_JS(void, PageSoon, (int step), {
    setTimeout(function() { ccall("GameStartStep", null, ["number"], [step]); }, 2);
});

// How many times the start looks whether the shaders are compiled before it waits for them.
constexpr int kShaderLooks = 500;

EM_JS(void, PageFailed, (const char* message), {
    var text = UTF8ToString(message);
    console.error("greengrocer: " + text);
    if (Module["onFailure"]) Module["onFailure"](text);
});

EM_JS(void, PageFirstFrame, (), {
    Module["firstFrameMs"] = performance.now();
    if (Module["onFirstFrame"]) Module["onFirstFrame"]();
});

// A mark on the page's timeline ("greengrocer NAME"), for seeing where the start's time goes.
EM_JS(void, PageMark, (const char* name), { performance.mark("greengrocer " + UTF8ToString(name)); });

// The language the page speaks, which it chose from the browser's (index.html), for the game's.
EM_JS(void, PageLanguage, (char* out, int size), { stringToUTF8(String(Module.language || ""), out, size); });

EM_JS(void, PageLog, (int error, const char* message), {
    (error ? console.error : console.log)("greengrocer: " + UTF8ToString(message));
});

EM_JS(void, PageInstallHooks, (), {
    Module["greengrocer"] = function(line) {
        return ccall("GameCommand", "string", ["string"], [String(line)]);
    };
    Module["greengrocerTargetPoint"] = function(target) {
        if (!ccall("GameTargetPoint", "number", ["string"], [String(target)]))
            return {error: ccall("GameLastError", "string", [], [])};
        var canvas = document.querySelector("#canvas");
        var box = canvas.getBoundingClientRect();
        var x = ccall("GameTargetAxis", "number", ["number"], [0]);
        var y = ccall("GameTargetAxis", "number", ["number"], [1]);
        return {x: box.left + x * box.width / canvas.width, y: box.top + (canvas.height - y) * box.height / canvas.height};
    };
    Module["greengrocerFile"] = function(path) {
        var size = ccall("GameFileSize", "number", ["string"], [String(path)]);
        if (size < 0) return null;
        var at = ccall("GameFileBytes", "number", [], []);
        var bytes = HEAPU8.subarray(at, at + size);
        var binary = "";
        for (var i = 0; i < bytes.length; i += 0x8000)
            binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
        var type = String(path).toLowerCase().endsWith(".png") ? "image/png" : "application/octet-stream";
        return "data:" + type + ";base64," + btoa(binary);
    };
    Module["greengrocerSound"] = function() { return ccall("GameSoundState", "string", [], []); };
    Module["greengrocerMade"] = function() { return JSON.parse(ccall("GameMadeDigest", "string", [], [])); };
});

// The maker: a worker running this same program (greengrocer.js, its head maker.js), given the
// page's compiled WebAssembly, that makes letters, sounds and pictures and sends each back; the
// page hands them to the game between its frames (GameMade). False where there is none (no
// workers, or no compiled WebAssembly to give it).
EM_JS(int, PageStartMaker, (), {
    var module = Module["wasmModule"];
    if (typeof Worker === "undefined" || !module || !Module["script"]) return 0;
    var maker;
    try {
        maker = new Worker(Module["script"]);
    } catch (e) {
        return 0;
    }
    var kinds = {letter: 0, sound: 1, picture: 2};
    Module["madeSounds"] = {};
    maker.onmessage = function(event) {
        var made = event.data || {};
        if (!(made.kind in kinds) || !made.bytes) return;
        if (made.kind === "sound") Module["madeSounds"][made.name] = made.heard;
        var at = ccall("GameMadeSpace", "number", ["number"], [made.bytes.length]);
        HEAPU8.set(made.bytes, at);
        ccall("GameMade", null, ["number", "string", "number"], [kinds[made.kind], made.name || "", made.code || 0]);
    };
    maker.onerror = function(event) {
        event.preventDefault();
        console.info("greengrocer: the maker stopped (" + (event.message || "an error") + "); the game makes the rest itself");
        ccall("GameMakerStopped", null, [], []);
    };
    maker.postMessage({module: module});
    Module["maker"] = maker;
    return 1;
});

EM_JS(void, PageAskMaker, (const char* jobs), {
    if (Module["maker"]) Module["maker"].postMessage({jobs: JSON.parse(UTF8ToString(jobs))});
});

// Fills an OpenAL buffer with a sound the maker made, as OpenAL would fill it from the 16-bit
// samples; false when the maker has not made this one.
EM_JS(int, PageFillSoundBuffer, (const char* name, int count, int rate, int buffer), {
    var heard = Module["madeSounds"] && Module["madeSounds"][UTF8ToString(name)];
    var kept = AL.buffers[buffer];
    if (!heard || heard.length !== count || !kept || !AL.currentCtx || count === 0) return 0;
    var audio = AL.currentCtx.audioCtx.createBuffer(1, count, rate);
    audio.copyToChannel(heard, 0);
    kept.audioBuf = audio;
    kept.frequency = rate;
    kept.bytesPerSample = 2;
    kept.channels = 1;
    kept.length = count;
    return 1;
});

// Asks for the store; GameStoreClaimed runs once this tab may play (see the top of the file).
EM_JS(void, PageClaimStore, (const char* key), {
    var name = UTF8ToString(key);
    var claimed = function() { ccall("GameStoreClaimed", null, [], []); };
    if (!navigator.locks) {
        claimed();
        return;
    }
    var tabs = {holding: false, release: null, waiting: false, handoff: null, expectHandoff: false, leaving: false};
    var channel = typeof BroadcastChannel !== "undefined" ? new BroadcastChannel(name) : null;
    var play = function() {
        tabs.holding = true;
        tabs.waiting = false;
        // The text the last tab saved as it let go wins over a copy of the page's storage that has
        // not caught up with it yet: this tab is the only one to write now.
        if (tabs.handoff !== null) {
            try {
                if (localStorage.getItem(name) !== tabs.handoff) localStorage.setItem(name, tabs.handoff);
            } catch (e) {
            }
        }
        tabs.handoff = null;
        tabs.expectHandoff = false;
        if (Module["onStoreHere"]) Module["onStoreHere"]();
        claimed();
    };
    var granted = function() {
        return new Promise(function(resolve) {
            tabs.release = resolve;
            if (!tabs.expectHandoff || tabs.handoff !== null) return play();
            // The lock can come before the other tab's last word: wait for it a moment.
            var until = performance.now() + 1000;
            var wait = function() {
                if (tabs.handoff !== null || performance.now() > until) return play();
                setTimeout(wait, 20);
            };
            wait();
        });
    };
    var queue = function() {
        if (tabs.waiting || tabs.holding) return;
        tabs.waiting = true;
        navigator.locks.request(name, granted);
    };
    var letGo = function() {
        if (!tabs.holding) return;
        var text = ccall("GameStoreRelease", "string", [], []);
        tabs.holding = false;
        if (channel) channel.postMessage({type: "released", text: text});
        var release = tabs.release;
        tabs.release = null;
        if (release) release();
    };
    // Another tab plays only if it says so: a load that is going (this page's own, reloaded) holds
    // the lock a moment longer but answers nothing.
    var elsewhere = function() {
        if (!tabs.holding && !tabs.leaving && Module["onStoreElsewhere"]) Module["onStoreElsewhere"]();
    };
    if (channel) {
        channel.onmessage = function(event) {
            var message = event.data || {};
            if (tabs.leaving) return;
            if (message.type === "take" && tabs.holding) {
                letGo();
                if (Module["onStoreMoved"]) Module["onStoreMoved"]();
            } else if (message.type === "released" && !tabs.holding && typeof message.text === "string") {
                tabs.handoff = message.text;
            } else if (message.type === "who" && tabs.holding) {
                channel.postMessage({type: "here"});
            } else if (message.type === "here") {
                elsewhere();
            }
        };
    }
    // A closing tab tells the next one what it saved last, and answers no more.
    window.addEventListener("pagehide", function() {
        tabs.leaving = true;
        if (!tabs.holding || !channel) return;
        var text = null;
        try {
            text = localStorage.getItem(name);
        } catch (e) {
        }
        if (text !== null) channel.postMessage({type: "released", text: text});
    });
    window.addEventListener("pageshow", function() { tabs.leaving = false; });
    Module["greengrocerPlayHere"] = function() {
        if (tabs.holding) return;
        tabs.expectHandoff = true;
        tabs.handoff = null;
        if (channel) channel.postMessage({type: "take"});
        queue();
    };
    Module["greengrocerPlaysHere"] = function() { return tabs.holding; };
    // A reload releases the lock as the old page goes: a moment later this one has it. Whether
    // another tab plays meanwhile, that tab says (without a channel to ask on, a wait that long
    // says so).
    queue();
    setTimeout(function() {
        if (tabs.holding) return;
        if (channel) channel.postMessage({type: "who"});
        else elsewhere();
    }, channel ? 0 : 500);
});

// Everything the page plays with; it lives as long as the page.
struct WebGame {
    web::LocalStorage storage;
    web::PointerFilter pointer;
    web::WebHaptics haptics;
    std::unique_ptr<web::WebSound> sound;
    std::unique_ptr<render::Renderer> renderer;
    automation::MarketGame game;
    std::unique_ptr<automation::Session> session;
    std::unique_ptr<automation::Automation> runner;

    bool automationOnly = false;  // ?automation: frames run only through commands
    bool ready = false;           // the start is done: the renderer and the art are there
    bool claimed = false;         // the store came while the start was going on
    bool playsHere = false;       // this tab holds the store
    bool hidden = false;
    bool drawnFirst = false;
    bool soundsMade = false;
    int framesShown = 0;  // animation frames since the first frame was drawn
    // The font's letters, made as texts first show them, the rest by the maker (or, without one,
    // in spare time after the sounds).
    std::shared_ptr<const render::Font> font;
    bool lettersMade = false;
    int shaderLooks = 0;  // at the start, while the shaders compile
    bool sentAhead = false;  // what the first frame draws, sent to the GPU in a task before it
    bool maker = false;        // a worker makes the letters, sounds and pictures
    std::vector<std::uint8_t> made;  // what the maker sent, as the page copies it in
    std::map<std::string, std::vector<std::uint8_t>> files;  // the screenshots, by the path asked for
    const std::uint8_t* fileBytes = nullptr;
    double lastStep = 0.0;  // ms on the page's clock
    double nextDue = 0.0;
    std::string reply;
    std::string lastError;
    engine::Vec2 point{0.0f};
    struct {
        engine::Vec2 screen{1.0f}, css{1.0f}, viewport{1.0f};
    } layout;  // the canvas' and the page's, as last read

    // One frame: the canvas fitted to the screen (when the page's layout may have changed), the
    // pointer's events, the game's step (which draws).
    void Frame(double step) {
        if (!session->Running()) return;
        engine::World& world = session->world();
        if (web::CanvasLayoutChanged(kCanvas)) {
            layout.screen = web::FitCanvas(kCanvas);
            layout.css = web::CanvasCssSize(kCanvas);
            layout.viewport = web::ViewportSize();
        }
        world.screenSize = layout.screen;
        // How large a CSS pixel is in the picture, and the page around it: a phone held sideways
        // shows the card that asks for it upright.
        world.pixelsPerPoint = layout.css.x > 0.0f ? layout.screen.x / layout.css.x : 1.0f;
        world.viewportPoints = layout.viewport;
        pointer.Drain(world.input);
        world.Step(step);
        if (!drawnFirst) {
            drawnFirst = true;
            PageMark("first frame");
            PageFirstFrame();
        }
    }

    // The browser's animation frame.
    void Tick() {
        if (hidden || !session->Running() || !sentAhead) return;
        const double now = web::Now();
        if (!drawnFirst) {
            Frame(engine::Clock::kFixedStep);
            lastStep = nextDue = now;
            return;
        }
        // Without a maker the sounds are made once the first frame is on screen (two animation
        // frames after it was drawn), then the letters, a few milliseconds of each frame; pictures
        // are painted when first drawn. A loop asked for before (the tune) starts once it is made.
        if (!maker && !soundsMade && ++framesShown > 2) {
            soundsMade = content::MakeSoundsAhead(kMakingSeconds);
            sound->StartWaiting();
        } else if (!maker && soundsMade && !lettersMade) {
            lettersMade = !font || !font->FillFor(kMakingSeconds);
        }
        if (automationOnly) return;
        // The game's frame cap (60 a second): on faster screens some animation frames draw
        // nothing, and the picture stays as it was.
        const int cap = session->world().clock.targetFrameRate;
        if (cap > 0) {
            const double period = 1000.0 / cap;
            if (now < nextDue - 4.0) return;
            nextDue = std::max(nextDue + period, now - period);
        }
        // Real time, at most a tenth of a second a frame so that a stall does not throw
        // everything forward at once.
        const double seconds = std::clamp((now - lastStep) / 1000.0, 1e-4, 0.1);
        lastStep = now;
        Frame(seconds);
    }

    // The maker's jobs, as each kind comes to be wanted: the letters as the font is made, the
    // pictures as the art is, the sounds (the effects first) once the scene has handed them out.
    // The pictures of the first frame and the sounds go before the jobs asked for earlier: the
    // first frame shows those pictures, the first touches play the sounds, and the page made of
    // them itself in a frame what the maker had not would cost that frame the most.
    enum class Ask { Letters, Pictures, Sounds };
    void AskMaker(Ask what) {
        if (!maker) return;
        std::string jobs;
        const auto add = [&jobs](const std::string& job) { jobs += (jobs.empty() ? "[" : ",") + job; };
        if (what == Ask::Letters && font) {
            for (char32_t letter : font->MissingLetters())
                add("{\"kind\":\"letter\",\"code\":" + std::to_string(static_cast<std::uint32_t>(letter)) + "}");
        } else if (what == Ask::Pictures) {
            // Those of the first frame first; then the new foods' in the order they come, the
            // interface showing the next one from the first frame on; then the others.
            const std::vector<engine::TextureRef> first = content::FirstFramePictures();
            std::vector<engine::TextureRef> pictures = first;
            const std::vector<FoodTypes> foods = content::MarketTuning().foods;
            for (std::size_t k = FoodManager2::kFirstUnlockedTemplate; k < foods.size(); ++k)
                pictures.push_back(content::MarketArt().foodPictures[static_cast<int>(foods[k])]);
            for (engine::TextureRef& picture : content::PaintedPictures())
                if (std::find(pictures.begin(), pictures.end(), picture) == pictures.end()) pictures.push_back(std::move(picture));
            for (const engine::TextureRef& picture : pictures)
                if (!picture->Made())
                    add("{\"kind\":\"picture\",\"name\":\"" + picture->name + "\",\"width\":" +
                        std::to_string(picture->width) + ",\"height\":" + std::to_string(picture->height) +
                        (std::find(first.begin(), first.end(), picture) != first.end() ? ",\"first\":true}" : "}"));
        } else if (what == Ask::Sounds) {
            std::vector<std::string> sounds = content::SoundsNotMade();
            std::stable_partition(sounds.begin(), sounds.end(), [](const std::string& name) { return name != "music"; });
            for (const std::string& name : sounds) add("{\"kind\":\"sound\",\"name\":\"" + name + "\",\"first\":true}");
        }
        if (!jobs.empty()) PageAskMaker((jobs + "]").c_str());
    }

    // What the maker sent, in `made`: a letter into the atlas, a sound into the clips waiting for
    // it, a picture into the picture of its name and size (each only where it is still missing).
    void TakeMade(int kind, const std::string& name, int code) {
        if (kind == 0 && font) {
            font->PutLetter(static_cast<char32_t>(code), made);
        } else if (kind == 1) {
            std::vector<float> samples(made.size() / sizeof(float));
            std::memcpy(samples.data(), made.data(), samples.size() * sizeof(float));
            content::TakeMadeSound(name, samples);
            sound->StartWaiting();
        } else if (kind == 2) {
            for (const engine::TextureRef& picture : content::PaintedPictures()) {
                if (picture->Made() || picture->name != name ||
                    made.size() != static_cast<std::size_t>(picture->width) * picture->height * 4)
                    continue;
                picture->rgba = made;
                picture->painter = nullptr;
            }
        }
    }

    // What laying out the market would make, made before, a piece a task: the room of the market's
    // tune (its samples are made later), the figures' meshes, and the decoration of the level the
    // save is at, so that neither the layout nor the first frame makes them; true once all is made.
    int madeAhead = 0;
    int layoutAhead = 0;  // the level's layout, once known
    bool MakeAhead() {
        switch (madeAhead++) {
            case 0:
                content::MusicClip();
                return false;
            case 1:
                content::PrepareFigures();
                return false;
            case 2: {
                std::map<std::string, engine::StoreValue> values;
                std::string problem;
                int level = 1;
                if (const auto text = storage.Read(web::WebStore::kKey); text && web::DecodeStore(*text, values, problem)) {
                    const auto it = values.find(keys::kLevel);
                    if (it != values.end() && it->second.type == engine::StoreValue::Type::Int)
                        level = static_cast<int>(std::clamp<std::int64_t>(it->second.intValue, 1, INT_MAX));
                }
                const content::Tuning tuning = content::MarketTuning();
                layoutAhead = KestoTemplate::LevelManager::LayoutFor(level, tuning.levelCount, tuning.levelLoopFrom);
                [[fallthrough]];
            }
            default:
                return content::PrepareLevelLayout(layoutAhead);
        }
    }

    // The automation protocol on this page's session: frames drawn, screenshots kept in memory.
    void StartRunner() {
        runner = std::make_unique<automation::Automation>(*session);
        runner->runFrame = [this] { Frame(engine::Clock::kFixedStep); };
        runner->screenshot = [this](const std::string& path, std::string& problem) {
            // The browser clears the picture once it is shown, so it is drawn again to be read.
            if (session->Running()) renderer->Draw(session->world());
            if (renderer->Screenshot(files[path])) return true;
            files.erase(path);
            problem = "cannot take the screenshot " + path;
            return false;
        };
    }

    void SetHidden(bool isHidden) {
        if (isHidden == hidden) return;
        hidden = isHidden;
        // A hidden page may be closed or discarded without another word: settle and save now.
        if (hidden) session->Save();
        sound->SetPaused(hidden);
        if (!hidden) lastStep = nextDue = web::Now();  // the time away does not count
    }
};

WebGame* theGame = nullptr;

// The pictures of the first frame as the build painted them, in place of painting them now; one
// whose name or size the build did not paint is painted when first drawn, as every other is.
void UsePaintedPictures() {
    for (const engine::TextureRef& picture : content::FirstFramePictures()) {
        if (picture->Made()) continue;
        for (std::size_t i = 0; i < web::kPaintedPictureCount; ++i) {
            const web::PaintedPicture& painted = web::kPaintedPictures[i];
            if (picture->name != painted.name || picture->width != painted.width || picture->height != painted.height)
                continue;
            picture->rgba.assign(painted.rgba, painted.rgba + static_cast<std::size_t>(painted.width) * painted.height * 4);
            picture->painter = nullptr;
            break;
        }
    }
}

void Fail(const std::string& message) { PageFailed(message.c_str()); }

constexpr const char* kPlaysElsewhere =
    "{\"error\":\"the game is open in another tab; Play here in this tab takes it over\"}";

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void GameStoreClaimed() {
    if (!theGame || theGame->playsHere) return;
    WebGame& g = *theGame;
    if (!g.ready) {
        g.claimed = true;  // the start is not done yet: the game starts at its end
        return;
    }
    g.playsHere = true;
    PageMark("store");
    PageLater(static_cast<int>(Step::Ahead));
}

// The start, a step a task, so that the browser draws and answers in between; each step asks for
// the next. main() takes the page's context, makes the session and the font and asks for the
// store; then the sound card's context is made, the renderer sets its shaders compiling, the
// market's art is made a piece at a time, the pictures of the first frame are put in, the shaders
// are done with; once this tab has the store, what laying out the market would make is made a
// piece at a time (MakeAhead), the market is laid out (Launch), what its first frame draws is sent
// to the GPU (SendAhead), and the frames begin.
EMSCRIPTEN_KEEPALIVE void GameStartStep(int step) {
    if (!theGame) return;
    WebGame& g = *theGame;
    std::string error;
    switch (static_cast<Step>(step)) {
        case Step::Sound: {
            std::string note;
            g.sound->OpenDevice(&note);
            if (!note.empty()) PageLog(0, note.c_str());
            PageLater(static_cast<int>(Step::Renderer));
            break;
        }
        case Step::Renderer:
            g.renderer = render::Renderer::Start(g.font);
            PageLater(static_cast<int>(Step::Art));
            break;
        case Step::Art:
            PageLater(static_cast<int>(content::MakeMarketArtPiece() ? Step::Pictures : Step::Art));
            break;
        case Step::Pictures:
            content::InterfacePictures();
            UsePaintedPictures();
            g.AskMaker(WebGame::Ask::Pictures);
            PageMark("art");
            PageLater(static_cast<int>(Step::Shaders));
            break;
        case Step::Shaders:
            // The browser's GPU process compiles them meanwhile: asking how they went before they
            // are done would hold the page until they are.
            if (!g.renderer->ShadersReady() && ++g.shaderLooks < kShaderLooks) {
                PageSoon(static_cast<int>(Step::Shaders));
                break;
            }
            if (!g.renderer->Finish(&error)) {
                Fail("the renderer cannot start: " + error);
                theGame = nullptr;  // nothing starts
                return;
            }
            PageMark("renderer");
            g.ready = true;
            emscripten_set_main_loop([] { theGame->Tick(); }, 0, false);
            PageMark("main done");
            if (g.claimed) GameStoreClaimed();
            break;
        case Step::Ahead:
            PageLater(static_cast<int>(g.MakeAhead() ? Step::Scene : Step::Ahead));
            break;
        case Step::Scene:
            if (!g.playsHere || g.session->Running()) return;
            g.session->Launch();  // reads the store as it is now
            g.AskMaker(WebGame::Ask::Sounds);
            PageMark("scene");
            PageLater(static_cast<int>(Step::SendAhead));
            break;
        case Step::SendAhead:
            if (g.sentAhead || !g.session->Running()) return;
            g.renderer->SendAhead(g.session->world());
            g.sentAhead = true;
            g.lastStep = g.nextDue = web::Now();
            break;
    }
}

// Saves and ends the game in this tab; the text saved, for the tab that plays next.
EMSCRIPTEN_KEEPALIVE const char* GameStoreRelease() {
    static std::string saved;
    saved.clear();
    if (!theGame || !theGame->playsHere) return saved.c_str();
    WebGame& g = *theGame;
    if (g.session->Running()) {
        g.session->Save();
        saved = web::EncodeStore(g.session->store().Entries());
        g.session->Quit();
    }
    g.playsHere = false;
    g.StartRunner();
    return saved.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* GameCommand(const char* line) {
    if (!theGame) return "";
    if (!theGame->playsHere) return kPlaysElsewhere;
    theGame->reply = theGame->runner->Execute(line ? line : "");
    if (theGame->runner->QuitRequested()) {
        // As a player closing the game: the store is flushed and the picture stays as it was. The
        // next command starts the game again, with a runner of its own.
        theGame->session->Quit();
        theGame->StartRunner();
    }
    return theGame->reply.c_str();
}

EMSCRIPTEN_KEEPALIVE int GameTargetPoint(const char* target) {
    if (!theGame) return 0;
    WebGame& g = *theGame;
    const std::string text = target ? target : "";
    if (!g.playsHere) {
        g.lastError = "the game is open in another tab";
        return 0;
    }
    if (!g.session->Running()) g.session->Launch();
    const auto colon = text.find(':');
    if (colon == std::string::npos) {
        g.lastError = "a target is KIND:WHAT, e.g. platform:1, not \"" + text + "\"";
        return 0;
    }
    const std::string kind = text.substr(0, colon);
    const std::string argument = text.substr(colon + 1);
    if (kind == "xy") {
        const auto comma = argument.find(',');
        char* end = nullptr;
        const float x = std::strtof(argument.c_str(), &end);
        if (comma == std::string::npos || end != argument.c_str() + comma) {
            g.lastError = "xy takes X,Y in pixels, e.g. xy:540,960";
            return 0;
        }
        g.point = engine::Vec2(x, std::strtof(argument.c_str() + comma + 1, nullptr));
        return 1;
    }
    std::string error;
    const auto point = g.game.TargetPoint(g.session->world(), kind, argument, error);
    if (!point) {
        g.lastError = error.empty() ? "no target " + text : error;
        return 0;
    }
    g.point = *point;
    return 1;
}

EMSCRIPTEN_KEEPALIVE double GameTargetAxis(int axis) { return theGame ? (axis == 0 ? theGame->point.x : theGame->point.y) : 0.0; }

EMSCRIPTEN_KEEPALIVE const char* GameLastError() { return theGame ? theGame->lastError.c_str() : ""; }

// A file the game wrote (a screenshot): its size, or -1 when there is none; GameFileBytes then
// points at its bytes until the next call.
EMSCRIPTEN_KEEPALIVE int GameFileSize(const char* path) {
    if (!theGame) return -1;
    const auto it = theGame->files.find(path ? path : "");
    if (it == theGame->files.end()) return -1;
    theGame->fileBytes = it->second.data();
    return static_cast<int>(it->second.size());
}

EMSCRIPTEN_KEEPALIVE const std::uint8_t* GameFileBytes() { return theGame ? theGame->fileBytes : nullptr; }

EMSCRIPTEN_KEEPALIVE std::uint8_t* GameMadeSpace(int bytes) {
    if (!theGame) return nullptr;
    theGame->made.resize(static_cast<std::size_t>(std::max(bytes, 0)));
    return theGame->made.data();
}

EMSCRIPTEN_KEEPALIVE void GameMade(int kind, const char* name, int code) {
    if (theGame) theGame->TakeMade(kind, name ? name : "", code);
}

// The maker is gone: the game makes what is left itself, in its frames' spare time.
EMSCRIPTEN_KEEPALIVE void GameMakerStopped() {
    if (theGame) theGame->maker = false;
}

// What the game has made so far and what it still waits for, each sound, picture and the atlas by
// a hash of its bytes: for seeing that what a worker made is what the page makes itself.
EMSCRIPTEN_KEEPALIVE const char* GameMadeDigest() {
    static std::string digest;
    if (!theGame) return "";
    const auto hash = [](const void* data, std::size_t size) {
        std::uint64_t h = 1469598103934665603ull;
        for (std::size_t i = 0; i < size; ++i) h = (h ^ static_cast<const std::uint8_t*>(data)[i]) * 1099511628211ull;
        char text[20];
        std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
        return std::string(text);
    };
    const WebGame& g = *theGame;
    digest = "{\"letters\":" + std::to_string(g.font ? g.font->MissingLetters().size() : 0) +
             ",\"sounds\":" + std::to_string(content::SoundsNotMade().size());
    if (g.font) digest += ",\"atlas\":\"" + hash(g.font->AtlasPixels().data(), g.font->AtlasPixels().size()) + "\"";
    int waiting = 0;
    std::string pictures;
    for (const engine::TextureRef& picture : content::PaintedPictures()) {
        if (!picture->Made()) {
            ++waiting;
            continue;
        }
        pictures += (pictures.empty() ? "" : ",") + std::string("\"") + picture->name + "\":\"" +
                    hash(picture->rgba.data(), picture->rgba.size()) + "\"";
    }
    digest += ",\"pictures\":" + std::to_string(waiting) + ",\"made\":{" + pictures + "}}";
    return digest.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* GameSoundState() {
    static std::string state;
    state = web::WebSound::ContextState();
    return state.c_str();
}

}  // extern "C"

int main() {
    PageMark("main");
    std::string error;
    if (!web::CreateWebGl2Context(kCanvas, &error)) {
        Fail(error);
        return 1;
    }
    // The page gave the canvas its size before it made the context; a drawing buffer that had to
    // be resized now is made twice (the page's rule and the game's disagree: the browser test says so).
    bool resized = false;
    const engine::Vec2 screen = web::FitCanvas(kCanvas, &resized);
    if (resized) PageMark("canvas resized");
    auto game = std::make_unique<WebGame>();
    WebGame& g = *game;
    g.automationOnly = web::QueryParameter("automation", "-") != "-";
    std::uint32_t seed = 1;
    const std::string seedText = web::QueryParameter("seed");
    if (!seedText.empty()) seed = static_cast<std::uint32_t>(std::strtoul(seedText.c_str(), nullptr, 10));

    g.sound = std::make_unique<web::WebSound>();  // opened in the start's first step

    automation::SessionOptions options;
    options.seed = seed;
    char language[32] = {};
    PageLanguage(language, sizeof language);
    options.language = content::ChooseLanguage({language});
    options.screen = screen;
    options.audio = g.sound.get();
    options.haptics = &g.haptics;
    options.echoLog = false;  // the log goes to the console below
    web::PageStorage* storage = &g.storage;
    options.openStore = [storage](engine::Log& log) { return std::make_unique<web::WebStore>(*storage, log); };
    options.onLaunch = [&g](engine::World& world) { g.renderer->Attach(world); };
    g.session = std::make_unique<automation::Session>(options, g.game);
    g.session->log().AddSink([](engine::LogLevel level, const std::string& message) {
        PageLog(level == engine::LogLevel::Error ? 1 : 0, message.c_str());
    });

    g.StartRunner();
    g.hidden = web::PageHidden();
    if (g.hidden) g.sound->SetPaused(true);
    web::ListenToPointer(kCanvas, g.pointer, [] {
        if (theGame) theGame->sound->Wake();
    });
    web::ListenToVisibility([](bool hidden) {
        if (theGame) theGame->SetHidden(hidden);
    });
    web::AskForPersistentStorage();

    theGame = game.release();  // lives as long as the page
    PageInstallHooks();
    // The store is asked for first: while the browser hands it over, the rest of the start goes
    // on, none of which reads or writes a key (the font, the renderer, the market's meshes and
    // pictures). The game starts once this tab may play and all that is done.
    PageClaimStore(web::WebStore::kKey);

    // The game's font is built into the program; its letters are made as the texts show them.
    g.font = render::Font::Shipped(&error, render::Font::Fill::WhenLaidOut);
    if (!g.font) PageLog(1, ("no font, so no text: " + error).c_str());
    PageMark("font");
    // The maker starts on the letters at once: by the first frame most are there.
    g.maker = PageStartMaker() != 0;
    g.AskMaker(WebGame::Ask::Letters);
    desktop::OpenAlAudio::fillBuffer = [](const engine::AudioClip& clip, unsigned buffer) {
        return PageFillSoundBuffer(clip.name.c_str(), static_cast<int>(clip.Samples().size()), clip.sampleRate,
                                   static_cast<int>(buffer)) != 0;
    };
    PageLater(static_cast<int>(Step::Sound));
    return 0;
}
