#pragma once
// The game's connection to its store file and what it runs there: the checks of the file's
// integrity and shape, the values read from it, the trial write that tells whether it can be saved
// to, the journal its commits go through, and a flush's one transaction. What an outcome means for
// the game (what is read, what is saved, what is said) the store decides (SqliteStore.cpp).

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/Store.h"
#include "platform/desktop/SqliteOutcome.h"

struct sqlite3;
struct sqlite3_stmt;

namespace platform::sqlite {

// SQLite's result codes, by what they mean here.
bool IsBusy(int rc);

// What a store held, as read.
struct ReadValues {
    std::map<std::string, engine::StoreValue> values;
    // Values stored as text or bytes: those read as numbers (to be stored as numbers) and those
    // that are none (to be deleted), each with its key's bytes.
    std::map<std::string, engine::StoreValue> asNumbers;
    std::vector<std::string> notNumbers;
};

class Connection {
public:
    Connection() = default;
    ~Connection() { Close(); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens the file to read and write, made when absent, waiting up to `busyWait` for another
    // program's lock on it. Ours, or why not with the words.
    Outcome Open(const std::filesystem::path& path, std::chrono::milliseconds busyWait, std::string& problem);
    // Opens the file to read it as it is: without its log, its locks or any write.
    bool OpenAsItIs(const std::filesystem::path& path, std::string& problem);
    // Opens the file to read it, log and all, where no file can be added or grown (a full disk):
    // the log's index in memory, the file locked for this connection alone until it closes.
    bool OpenToReadAlone(const std::filesystem::path& path, std::string& problem);
    bool IsOpen() const { return db_ != nullptr; }
    sqlite3* Handle() const { return db_; }
    void Close();

    // The file's integrity and its shape: an empty database gets the game's table (`made` says
    // so); one that has the table with a unique key column is ours; anything else is not.
    Outcome Inspect(bool writeAheadLog, bool& made, std::string& problem);
    // Every value of the table.
    Outcome Load(ReadValues& read, std::string& problem);
    // Whether a change can reach the file at `path` (this connection's): a write that is rolled back.
    Outcome TryWrite(const std::filesystem::path& path, std::string& problem);
    // Commits go to the write-ahead log, or through the rollback journal.
    void ChooseJournal(bool writeAheadLog);
    // "wal" for the log, "delete" and others for a journal.
    std::string JournalMode();
    // Values read from text stored as the numbers they were read as, and those that are no number
    // deleted; nothing when the store cannot take the change now.
    void StoreReadValues(const ReadValues& read);
    // One transaction with the `dirty` keys' values (a key absent from `values` is deleted): 0 when
    // it went through, or SQLite's result code with the words.
    int Write(const std::map<std::string, engine::StoreValue>& values, const std::vector<std::string>& dirty,
              std::string& problem);
    // How long a statement waits for a file another program has locked.
    void SetBusyWait(std::chrono::milliseconds wait);
    // Syncs the store's log, if it keeps one open.
    void SyncLog();

private:
    Outcome KeepsValues(int& rc, std::string& problem);
    int PrepareWrites(std::string& problem);

    sqlite3* db_ = nullptr;
    // The statements of a flush, prepared once for the connection.
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* erase_ = nullptr;
};

}  // namespace platform::sqlite
