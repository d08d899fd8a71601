/*
 * Passes each line to the sinks in the order they were added, the first being one that prints to
 * stderr.
 */
#include "engine/Log.h"

#include <cstdio>

namespace engine {

Log::Log() {
    AddSink([](LogLevel level, const std::string& message) {
        std::fprintf(stderr, "[%s] %s\n", level == LogLevel::Error ? "error" : "info", message.c_str());
    });
}

void Log::Write(LogLevel level, const std::string& message) {
    for (const auto& sink : sinks_) sink(level, message);
}

}  // namespace engine
