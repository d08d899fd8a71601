#pragma once
// The wait for the disk, off the game's thread. Commits reach the write-ahead log without a sync;
// this thread, over a connection of its own, syncs the log a moment after them (gathering the
// commits of that moment into one sync) and, once the log is long, copies it into the store file
// (a checkpoint, which syncs the log before and the store after), after which the game's next
// commit starts the log afresh. It writes no commit of its own.
//
// A game that commits faster than a checkpoint takes (the headless runner, many times faster than
// play) may keep the thread's checkpoints from ever taking the whole log in; then, once the log is
// far too long, the game's own commit copies it in, waiting for the disk that once. A player, with
// a commit every few hundred milliseconds at the most, never gets there.
//
// SQLite before 3.51.3 can lose track of a log started afresh while a checkpoint starts right
// after another one that took the whole log in. So one checkpoint runs at a time, and none starts
// after a whole one unless a commit since found the log long, which means that commit did not
// start it afresh.

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

struct sqlite3;

namespace platform::sqlite {

class LogKeeper {
public:
    // For the store at `path`: its log synced at most `syncDelay` after a commit, and copied in
    // once it is `checkpointPages` long. With `syncStore`, the store file itself is synced first (a
    // store made at this start, written without a wait).
    LogKeeper(std::filesystem::path path, std::chrono::milliseconds syncDelay, int checkpointPages, bool syncStore);
    ~LogKeeper();  // after the game's connection has closed: the keeper's closes last and copies the log in
    LogKeeper(const LogKeeper&) = delete;
    LogKeeper& operator=(const LogKeeper&) = delete;

    // Hears every commit of the game's connection.
    void Watch(sqlite3* game);

private:
    static constexpr int kFarTooLong = 4;  // times the length that asks for a checkpoint

    // Called on the game's thread after every commit, with the log's length in pages. Waits for
    // nothing, but for a log far too long.
    static int Committed(void* self, sqlite3* db, const char*, int pages);
    void Checkpoint(sqlite3* db, long wholeBefore);
    void Run();

    const std::filesystem::path path_;
    const std::chrono::milliseconds syncDelay_;
    const int checkpointPages_;
    const bool syncStore_;
    std::mutex mutex_;  // guards the five below
    std::condition_variable wake_;
    bool stop_ = false;
    bool pending_ = false;  // commits since the last sync
    int pages_ = 0;         // the log's length at the last commit
    long whole_ = 0;        // checkpoints that took the whole log in
    std::mutex checkpointing_;
    std::thread thread_;  // last: it starts with every member above ready
};

}  // namespace platform::sqlite
