// Lines of the automation protocol from the fuzzer, through the runner on the real market. What
// must hold whatever comes in: every reply is empty or one line of valid UTF-8 JSON; a line
// answered with an error changes nothing (but for a wait-until that waited in vain); nothing
// crashes and no sanitizer fires; and the runner goes on, answering `state` after the last line.
//
// One input is one script, played from a first launch on a store of its own. The store lives in
// memory but keeps what the game flushed across `relaunch` and `crash`, as the file would. Each
// input may run a few seconds of game time in all; the frames a wait asks for beyond that are
// skipped, so a fuzzed `wait 86400` stays cheap and its parsing is still exercised.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "apps/automation/Automation.h"
#include "apps/automation/MarketGame.h"
#include "apps/automation/Session.h"
#include "engine/World.h"
#include "support/StrictJson.h"

namespace {

// Frames one input may run; the rest of what it asks for is skipped.
constexpr int kFramesPerInput = 300;

// A store in memory whose flushed values outlive it, as a file's do.
class KeptStore : public engine::MemoryStore {
public:
    explicit KeptStore(std::map<std::string, engine::StoreValue>& file) : MemoryStore(file), file_(file) {}
    ~KeptStore() override { file_ = Durable(); }

private:
    std::map<std::string, engine::StoreValue>& file_;
};

[[noreturn]] void Fault(const std::string& what, const std::string& line, const std::string& detail) {
    std::fprintf(stderr, "%s\n  line: %s\n  %s\n", what.c_str(), automation::Excerpt(line, 300).c_str(),
                 automation::Excerpt(detail, 2000).c_str());
    std::abort();
}

void CheckReply(const std::string& line, const std::string& reply) {
    if (reply.empty()) return;
    const std::string problem = testsupport::StrictJson::Check(reply);
    if (!problem.empty()) Fault("a reply is not valid JSON (" + problem + ")", line, reply);
    if (reply.find('\n') != std::string::npos) Fault("a reply takes more than one line", line, reply);
    if (reply.front() != '{') Fault("a reply is not an object", line, reply);
}

// The error of a wait-until whose field did not come to the value in time, as opposed to one
// that refused its line: "wait-until PATH: wanted ...", where PATH is one word.
bool WaitedInVain(const std::string& reply) {
    const std::string start = "{\"error\":\"wait-until ";
    if (reply.rfind(start, 0) != 0) return false;
    const std::size_t space = reply.find(' ', start.size());
    return space != std::string::npos && reply[space - 1] == ':' && reply.compare(space, 8, " wanted ") == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string script(reinterpret_cast<const char*>(data), size);
    std::map<std::string, engine::StoreValue> file;
    automation::MarketGame game;
    automation::SessionOptions options;
    options.echoLog = false;
    options.openStore = [&file](engine::Log&) { return std::make_unique<KeptStore>(file); };
    automation::Session session(options, game);
    session.Launch();
    automation::Automation runner(session);
    int frames = kFramesPerInput;
    runner.runFrame = [&] {
        if (frames > 0 && session.Running()) --frames, session.world().Step();
    };

    std::size_t start = 0;
    while (start <= script.size() && !runner.QuitRequested()) {
        std::size_t end = script.find('\n', start);
        if (end == std::string::npos) end = script.size();
        const std::string line = script.substr(start, end - start);
        start = end + 1;
        const std::string before = runner.State(false);
        const std::string reply = runner.Execute(line);
        CheckReply(line, reply);
        // A wait-until that runs out of time has run its frames, as asked, before it answers; any
        // other error changes nothing.
        if (reply.rfind("{\"error\":", 0) == 0 && !WaitedInVain(reply)) {
            const std::string after = runner.State(false);
            if (after != before) Fault("a line answered with an error changed the state", line, before + "\n  " + after);
        }
    }
    const std::string last = runner.Execute("state");
    CheckReply("state", last);
    if (last.rfind("{\"frame\":", 0) != 0) Fault("the runner does not answer state after the script", "state", last);
    return 0;
}
