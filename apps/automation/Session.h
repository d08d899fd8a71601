#pragma once
// One run of the game as a player has it: a store on disk, back ends, and a world that can be quit
// and started again (relaunch) or killed and started again (crash). What the game records (sounds,
// pulses, analytics, log lines) goes into one event list that outlives the launches.

#include <functional>
#include <memory>
#include <string>

#include "engine/Backends.h"
#include "engine/Log.h"
#include "engine/Math.h"
#include "engine/Store.h"
#include "platform/headless/Recording.h"

namespace engine {
class World;
}  // namespace engine

namespace automation {

// The game plugged into the session and the runner: how to install it into a fresh world, where
// its tap targets are, and what it adds to the state.
class GameAdapter;

struct SessionOptions {
    std::uint32_t seed = 1;
    engine::Vec2 screen{1080.0f, 1920.0f};
    // The language of the game's texts: one of content::LanguageCodes().
    std::string language = "en";
    // Opens the store anew at every launch; a kill loses whatever it had not flushed.
    std::function<std::unique_ptr<engine::Store>(engine::Log&)> openStore;
    // Real back ends to forward to (the desktop and web game); none in the headless runner.
    engine::AudioDevice* audio = nullptr;
    engine::Haptics* haptics = nullptr;
    bool echoLog = true;  // log lines also go to standard error
    // Called with every fresh world, after the game is installed (the desktop game hands it to its
    // renderer).
    std::function<void(engine::World&)> onLaunch;
};

class Session {
public:
    Session(SessionOptions options, GameAdapter& game);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    void Launch();
    // Finishes what the game has promised (Settle) and flushes the store: before a quit, and
    // whenever the game goes out of sight (a hidden page, a minimised window), where it may be
    // ended without another word.
    void Save();
    // As a player closing the game would: saved, then everything goes.
    void Quit();
    // As a killed process: nothing more is written.
    void Kill();
    bool Running() const { return world_ != nullptr; }

    engine::World& world() { return *world_; }
    engine::Store& store() { return *store_; }
    engine::Log& log() { return log_; }
    platform::EventLog& events() { return events_; }
    GameAdapter& game() { return game_; }
    const SessionOptions& options() const { return options_; }

private:
    SessionOptions options_;
    GameAdapter& game_;
    engine::Log log_;
    platform::EventLog events_;
    platform::RecordingAudio audio_;
    platform::RecordingHaptics haptics_;
    platform::RecordingAnalytics analytics_;
    std::unique_ptr<engine::Store> store_;
    std::unique_ptr<engine::World> world_;
};

}  // namespace automation
