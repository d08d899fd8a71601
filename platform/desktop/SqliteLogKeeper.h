#pragma once
// The wait for the disk, off the game's thread. Commits reach the write-ahead log without a sync;
// this thread, over a connection of its own, syncs the log a moment after them (gathering the
// commits of that moment into one sync) and keeps the log short: once it is long, the thread
// copies it into the store file (a checkpoint, which syncs the log before and the store after),
// empties it, and starts it afresh with a commit of its own that rewrites the store's first page
// as it is. That commit writes and syncs the new log's header, which the game's next commit would
// otherwise wait for; it changes nothing the game reads.
//
// A copy runs between two of the game's commits, never beside one (Commit() holds them off
// meanwhile), so the log can always be taken in whole, however fast the game commits: the headless
// runner commits many times faster than play, a player every few hundred milliseconds at the most.
// This also keeps clear of the race by which SQLite before 3.51.3 can lose track of a log started
// afresh while a checkpoint starts. A game that commits faster than the thread is given time for
// its copy waits for it once the log is twice its length, a moment at most; a copy that another
// program holds up (a reader in the log) is tried again only once the log has grown as much again.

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
    // Held by the game around each of its commits.
    std::unique_lock<std::mutex> Commit();

private:
    // The longest a commit waits for a copy that the thread has not come to.
    static constexpr std::chrono::milliseconds kCatchUp{1000};

    // Called on the game's thread after every commit, with the log's length in pages.
    static int Committed(void* self, sqlite3* db, const char*, int pages);
    // Copies the log in, empties it and starts it afresh; whether it went through.
    bool CopyIn(sqlite3* db);
    void StartAfresh(sqlite3* db);
    void Run();

    const std::filesystem::path path_;
    const std::chrono::milliseconds syncDelay_;
    const int checkpointPages_;
    const bool syncStore_;
    std::mutex mutex_;  // guards the six below
    std::condition_variable wake_;    // the thread's: a first commit, a long log, the end
    std::condition_variable copied_;  // a waiting commit's: a copy done
    bool stop_ = false;
    bool pending_ = false;  // commits since the last sync
    int pages_ = 0;         // the log's length
    int copyAt_;            // the length at which the log is copied in next
    bool copying_ = true;   // copies come: the thread has its connection, or will have
    std::mutex commits_;    // held by a commit of the game's and by a copy
    std::thread thread_;    // last: it starts with every member above ready
};

}  // namespace platform::sqlite
