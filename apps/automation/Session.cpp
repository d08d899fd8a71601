#include "apps/automation/Session.h"

#include "apps/automation/GameAdapter.h"
#include "content/Languages.h"
#include "engine/World.h"

namespace automation {

Session::Session(SessionOptions options, GameAdapter& game)
    : options_(std::move(options)),
      game_(game),
      audio_(events_, options_.audio),
      haptics_(events_, options_.haptics),
      analytics_(events_) {
    log_.ClearSinks();
    if (options_.echoLog) {
        log_.AddSink([](engine::LogLevel level, const std::string& message) {
            std::fprintf(stderr, "[%s] %s\n", level == engine::LogLevel::Error ? "error" : "info", message.c_str());
        });
    }
    log_.AddSink([this](engine::LogLevel level, const std::string& message) {
        events_.Add({"log", level == engine::LogLevel::Error ? "error" : "info", message, 0, false});
    });
}

Session::~Session() {
    if (Running()) Quit();
}

void Session::Launch() {
    if (Running()) return;
    store_ = options_.openStore ? options_.openStore(log_) : std::make_unique<engine::MemoryStore>();
    world_ = std::make_unique<engine::World>(
        engine::Backends{store_.get(), &audio_, &haptics_, &analytics_}, options_.seed);
    world_->screenSize = options_.screen;
    world_->texts = content::TextsIn(options_.language);
    world_->log.ClearSinks();
    world_->log.AddSink([this](engine::LogLevel level, const std::string& message) { log_.Write(level, message); });
    audio_.SetClock([this] { return world_ ? world_->clock.Time() : 0.0; });
    game_.Install(*world_);
    if (options_.onLaunch) options_.onLaunch(*world_);
}

void Session::Save() {
    if (!Running()) return;
    world_->Settle();
    store_->Flush();
}

void Session::Quit() {
    if (!Running()) return;
    Save();
    world_.reset();
    store_.reset();
}

void Session::Kill() {
    world_.reset();
    store_.reset();  // closes the file without a flush
}

}  // namespace automation
