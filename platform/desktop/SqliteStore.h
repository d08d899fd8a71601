#pragma once
// The key-value store in an SQLite file. Values live in memory, so writes are visible at once; a
// flush writes every change since the last one in a single transaction, so it becomes durable as a
// whole or not at all. A process that is killed loses only what it had not flushed.
//
// While a store is open it holds a lock on a companion file (the store's name + ".lock"), so a
// second copy of the game on the same store finds it taken. What the file turns out to be at start
// decides the rest, each said in one log line, and the game never crashes over its save:
// - held by another copy of the game, or locked by another program for longer than a moment: left
//   alone, nothing read and nothing written (the programs stop there); the line tells the two apart,
//   with the other program's process id where the lock says it;
// - not a file: a named pipe or a socket is moved aside as a file that is not this game's store; a
//   folder or a device is left where it is, and nothing is saved. Nothing that is not a regular
//   file is ever opened, so none of them can hold up the start;
// - a side file (the log, its index, the journal) that is not a regular file (a named pipe, a
//   socket, a folder, a device, a symbolic link): that one is moved aside, with a line of its own,
//   and the store is read and saved as usual; it is never a reason to set the store aside. Where
//   it cannot be moved (a read-only folder), everything is left as it is, and nothing is saved;
// - not readable for lack of permission: left as it is; nothing is saved;
// - readable but not writable (a read-only file or folder, another user's file): read, and nothing
//   is saved; the flushes say nothing more;
// - on a disk with no room for what saving needs (a full disk at the start): read as it is, log and
//   all, and held from a second copy of the game as a saving store is; the changes wait, and a
//   flush tries to save them again (at most once a roomRetryWait, and at the quit): the first that
//   goes through says the store is saved again. A store that cannot even be read so is never
//   written over;
// - damaged (its header among it), or not this game's store at all (a table that does not keep the
//   values written to it among them): moved aside under a new name, and a fresh store saves.
// A value stored as text or bytes that spell a whole decimal number is read as that number (an
// integer when it has neither a point nor an exponent) and stored so; any other value that is not
// a number is deleted, with one line, so that the game starts that value anew.
// During play a flush that finds the file busy waits a few milliseconds at most; its changes stay
// pending for the next flush.
//
// A flush commits to SQLite's write-ahead log (store.sqlite-wal, with its index store.sqlite-shm)
// without waiting for the disk: when it returns its bytes are with the operating system, so a
// killed process loses nothing flushed. A thread of the store's own, with a connection of its own,
// takes the wait for the disk: it syncs the log within a moment of a commit, so that a power cut
// loses at most the last commits and never the file, and keeps the log short, copying it into the
// store file and starting it afresh between two of the game's flushes (SqliteLogKeeper.h). It
// writes none of the game's values; the game's code stays on its one thread. The last connection
// to close copies the log in and removes both side files.

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Store.h"
#include "platform/desktop/SqliteConnection.h"
#include "platform/desktop/SqliteFiles.h"
#include "platform/desktop/SqliteOutcome.h"
#include "platform/desktop/StoreNotice.h"

namespace platform {

namespace sqlite {
class LogKeeper;
}

struct SqliteStoreOptions {
    // How long the start waits for a store that another process holds.
    std::chrono::milliseconds holderWait{1000};
    // How long a flush waits for a file that another program has locked.
    std::chrono::milliseconds flushWait{3};
    // Commits go to the write-ahead log, made durable by the store's own thread. Without it, every
    // flush waits for the disk through SQLite's rollback journal, as the game once saved.
    bool writeAheadLog = true;
    // How long after a commit the log is synced at the latest: what a power cut may lose.
    std::chrono::milliseconds logSyncDelay{1000};
    // How many pages (one a commit, 4 KB each) the log grows to before the store's thread copies it
    // into the store file and starts it afresh: 100 keep it under half a megabyte, and under twice
    // that while a game commits faster than the copies can keep up with.
    int checkpointPages = 100;
    // How often at most a flush tries again to save to a store that had no room at the start.
    std::chrono::milliseconds roomRetryWait{1000};
};

class SqliteStore : public engine::MemoryStore {
public:
    enum class Access {
        Saving,      // read, and every flush writes to it
        Held,        // in use by another copy of the game or another program: left alone
        Unreadable,  // no permission to read it: left alone
        ReadOnly,    // read, but it cannot be written
        Unusable,    // no store can be opened or made there
        NoRoom,      // read, but the disk has no room to save it yet: flushes try again until one can
    };

    SqliteStore(std::filesystem::path path, engine::Log& log, SqliteStoreOptions options = {});
    ~SqliteStore() override;  // closes without flushing: only Flush() makes changes durable
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    void Flush() override;

    Access GetAccess() const { return access_; }
    bool Held() const { return access_ == Access::Held; }
    // True when flushes reach the file.
    bool Saves() const { return access_ == Access::Saving; }
    // A flush at quit may wait longer for a busy file than one during play; and it tries a store
    // that had no room again at once.
    void SetFlushWait(std::chrono::milliseconds wait);
    // How long the last flush, as the game quits, may wait for a store another program holds.
    static constexpr std::chrono::milliseconds kQuitFlushWait{1000};

    const std::filesystem::path& Path() const { return path_; }
    // What the player is to be told of the start, one for each line the start said.
    const std::vector<StoreNotice>& Notices() const { return notices_; }
    // Where a damaged or foreign file was moved, if one was.
    const std::filesystem::path& MovedAside() const { return movedAside_; }
    // The companion file whose lock marks the store as in use.
    std::filesystem::path LockPath() const;

    // $XDG_DATA_HOME/greengrocer/store.sqlite, or ~/.local/share/greengrocer/store.sqlite with the
    // home folder from HOME, or from the password database where HOME is not set (or not a whole
    // path). Nothing, with the words in `problem`, where there is no home folder to be found.
    static std::filesystem::path DefaultPath(std::string* problem = nullptr);

    // Whether flushes commit to the write-ahead log.
    bool WritesAheadLog() const;

private:
    using Outcome = sqlite::Outcome;

    // Opens the store to save to it, reading its values unless `read` is false (the game plays on
    // what it has).
    Outcome Open(std::chrono::steady_clock::time_point deadline, std::string& problem, bool read = true);
    void StartSaving();
    // Reads the store as it is where nothing can be written; whether it could.
    bool ReadAlone();
    // A store that had no room: opened to save once more, at most once a roomRetryWait.
    void TryAgain();
    bool Claim(std::chrono::steady_clock::time_point deadline);
    void Close();
    void Release();
    void Report(Outcome outcome, const std::string& problem, const std::string& second);
    void Say(StoreNotice notice, const std::string& line);

    std::filesystem::path path_;
    engine::Log& log_;
    SqliteStoreOptions options_;
    sqlite::Connection connection_;
    int claim_ = -1;  // the companion file, locked while the store is open
    Access access_ = Access::Unusable;
    std::filesystem::path movedAside_;
    std::vector<sqlite::OddSideFile> oddSides_;  // side files that were not files, moved aside
    std::vector<StoreNotice> notices_;
    // Values stored as text or bytes, as read at the start: to be stored as the numbers they spell,
    // or deleted.
    sqlite::ReadValues read_;
    long lockHolder_ = 0;  // the process id of another program that has the file locked, when known
    bool failing_ = false;  // the last flush did not reach the file
    bool fresh_ = false;    // the file was made at this start
    bool loaded_ = false;   // its values were read
    std::chrono::steady_clock::time_point nextTry_{};  // when a store without room may be tried again
    std::unique_ptr<sqlite::LogKeeper> keeper_;
};

}  // namespace platform
