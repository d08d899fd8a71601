// The desktop store opening a file whose bytes come from the fuzzer, and the game started on it.
// Whatever the file holds (a store of the game's, one with odd values or keys, a damaged one, not
// an SQLite file at all), the game starts and plays a few frames on values that fit their rules
// (GameOnStore.h), and a store that saves gives back, when opened again, exactly what the game
// had when it quit: nothing lost, nothing changed. A file that is not the game's store is moved
// aside with its bytes as they were.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "GameOnStore.h"
#include "engine/Log.h"
#include "platform/desktop/SqliteStore.h"

namespace {

namespace fs = std::filesystem;
using fuzzsupport::Fault;

// A folder of this process's own, in memory where the system has a place for it (the store
// writes and syncs its file several times an input). Made anew for every input and removed after
// it (libFuzzer may end a process without running destructors); an input that fails leaves it.
const fs::path& Folder() {
    static const fs::path folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::path(tmp && *tmp ? tmp : "/tmp");
        return base / ("greengrocer-fuzz-store-" + std::to_string(::getpid()));
    }();
    return folder;
}

struct FolderForOneInput {
    FolderForOneInput() {
        std::error_code ec;
        fs::remove_all(Folder(), ec);
        fs::create_directories(Folder());
    }
    ~FolderForOneInput() {
        std::error_code ec;
        fs::remove_all(Folder(), ec);
    }
};

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Opens quickly: nothing else holds these files, so a wait would only slow the fuzzer down.
platform::SqliteStoreOptions Quick() {
    platform::SqliteStoreOptions options;
    options.holderWait = std::chrono::milliseconds(50);
    options.flushWait = std::chrono::milliseconds(1);
    return options;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const FolderForOneInput folder;
    const fs::path path = Folder() / "store.sqlite";
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream out(path, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    engine::Log quiet;
    quiet.ClearSinks();
    bool saves = false;
    fs::path aside;
    const fuzzsupport::Values last = fuzzsupport::PlayAndQuit([&](engine::Log& log) {
        auto store = std::make_unique<platform::SqliteStore>(path, log, Quick());
        saves = store->Saves();
        aside = store->MovedAside();
        return store;
    });
    if (!aside.empty() && Read(aside) != bytes) Fault("a file moved aside is not the file as it was", aside.string());
    if (!saves) return 0;

    platform::SqliteStore again(path, quiet, Quick());
    if (!again.Saves()) Fault("a store the game saved to does not open again", again.Path().string());
    if (!again.MovedAside().empty()) Fault("a store the game saved to was moved aside");
    if (!fuzzsupport::Same(again.Entries(), last))
        Fault("the store opened again does not hold what the game had at its quit",
              fuzzsupport::Difference(last, again.Entries()));
    return 0;
}
