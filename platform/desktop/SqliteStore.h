#pragma once
// The key-value store in an SQLite file. Values live in memory, so writes are visible at once; a
// flush writes every change since the last one in a single transaction, so it becomes durable as a
// whole or not at all. A process that is killed loses only what it had not flushed. A file that is
// corrupt or unreadable is moved aside under a new name, one error line is logged, and the game
// goes on with an empty store; it never crashes over its save.

#include <filesystem>
#include <string>

#include "engine/Log.h"
#include "engine/Store.h"

struct sqlite3;

namespace platform {

class SqliteStore : public engine::MemoryStore {
public:
    SqliteStore(std::filesystem::path path, engine::Log& log);
    ~SqliteStore() override;  // closes without flushing: only Flush() makes changes durable

    void Flush() override;

    const std::filesystem::path& Path() const { return path_; }
    // Where a corrupt file was moved, if one was.
    const std::filesystem::path& MovedAside() const { return movedAside_; }

    // $XDG_DATA_HOME/greengrocer/store.sqlite, or ~/.local/share/greengrocer/store.sqlite.
    static std::filesystem::path DefaultPath();

private:
    bool Open(std::string& problem);
    bool Load(std::string& problem);
    void Close();
    void MoveAside();

    std::filesystem::path path_;
    engine::Log& log_;
    sqlite3* db_ = nullptr;
    std::filesystem::path movedAside_;
};

}  // namespace platform
