#pragma once
// The store's files as files, before SQLite takes them: what lies at the store and at the side
// files SQLite keeps beside it, and moving a file that is not this game's store out of the way.

#include <filesystem>
#include <string>
#include <vector>

#include "platform/desktop/SqliteOutcome.h"

namespace platform::sqlite {

// The files SQLite keeps beside a store, named by these endings after the store's own name.
inline constexpr const char* kSideFiles[] = {"-journal", "-wal", "-shm"};

std::filesystem::path WithEnding(const std::filesystem::path& path, const char* ending);

// SQLite names a store's side files after the file it opens: through a symbolic link, the file the
// link names.
std::filesystem::path SideFilesBase(const std::filesystem::path& store);

// A side file that was not a regular file: a named pipe, a socket, a folder, a device, or a
// symbolic link (which SQLite does not follow for a side file, whatever it names).
struct OddSideFile {
    std::filesystem::path at;
    std::string kind;        // "a named pipe"
    std::filesystem::path to;  // where it was moved: at + ".corrupt-TIME"; empty when it could not be
};

// Moves every odd side file of the store out of the way (none is opened), so that SQLite makes its
// own in their place and the store itself is read and saved as usual.
std::vector<OddSideFile> MoveOddSideFilesAside(const std::filesystem::path& store);

// A look at the store's file, opening nothing that is not a regular file (a named pipe would hold
// up the open, a device would take the writes). Ours when SQLite may open it; otherwise why not,
// with the words in `problem`.
Outcome LookAtFiles(const std::filesystem::path& store, std::string& problem);

// Moves a damaged or foreign store aside under a new name (store.corrupt-TIME), with its side
// files; where it went, or nothing when it could not be moved.
std::filesystem::path MoveAside(const std::filesystem::path& store);

}  // namespace platform::sqlite
