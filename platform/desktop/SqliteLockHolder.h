#pragma once
// Which other program holds the store's file locked, for the line that says so.

#include <filesystem>

namespace platform::sqlite {

// The process id of another program's lock on the store: SQLite's lock bytes in the file, or the
// writer's and readers' locks of its log index. 0 when no lock says. Only asked while this process
// has no connection to the file: closing the descriptor asked with drops every lock of this
// process on the file, as POSIX locks go.
long LockHolder(const std::filesystem::path& store);

}  // namespace platform::sqlite
