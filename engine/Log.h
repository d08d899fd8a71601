#pragma once
// The game's log: error and information lines. Lines go to every sink; by default that is standard
// error. The headless runner adds a sink that reports them as events.

#include <functional>
#include <string>
#include <vector>

namespace engine {

enum class LogLevel { Info, Error };

class Log {
public:
    using Sink = std::function<void(LogLevel, const std::string&)>;

    Log();
    void Info(const std::string& message) { Write(LogLevel::Info, message); }
    void Error(const std::string& message) { Write(LogLevel::Error, message); }
    void Write(LogLevel level, const std::string& message);

    void AddSink(Sink sink) { sinks_.push_back(std::move(sink)); }
    void ClearSinks() { sinks_.clear(); }

private:
    std::vector<Sink> sinks_;
};

}  // namespace engine
