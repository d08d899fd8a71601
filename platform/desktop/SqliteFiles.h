#pragma once
// The store's files as files, before SQLite takes them: what lies at the store and at the side
// files SQLite keeps beside it, and moving a file that is not this game's store out of the way.

#include <filesystem>
#include <string>

#include "platform/desktop/SqliteOutcome.h"

namespace platform::sqlite {

// The files SQLite keeps beside a store, named by these endings after the store's own name.
inline constexpr const char* kSideFiles[] = {"-journal", "-wal", "-shm"};

std::filesystem::path WithEnding(const std::filesystem::path& path, const char* ending);

// SQLite names a store's side files after the file it opens: through a symbolic link, the file the
// link names.
std::filesystem::path SideFilesBase(const std::filesystem::path& store);

// A look at the store's files, opening none that is not a regular file (a named pipe would hold up
// the open, a device would take the writes). Ours when SQLite may open the store; otherwise why
// not, with the words in `problem`.
Outcome LookAtFiles(const std::filesystem::path& store, std::string& problem);

// Moves a damaged or foreign store aside under a new name (store.corrupt-TIME), with its side
// files; where it went, or nothing when it could not be moved.
std::filesystem::path MoveAside(const std::filesystem::path& store);

}  // namespace platform::sqlite
