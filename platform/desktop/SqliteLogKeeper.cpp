#include "platform/desktop/SqliteLogKeeper.h"

#include <sqlite3.h>

#include <utility>

namespace platform::sqlite {

namespace {

// Syncs one of this connection's files: the store's own or its log.
void Sync(sqlite3* db, int which) {
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(db, "main", which, &file) == SQLITE_OK && file && file->pMethods)
        file->pMethods->xSync(file, SQLITE_SYNC_NORMAL);
}

}  // namespace

LogKeeper::LogKeeper(std::filesystem::path path, std::chrono::milliseconds syncDelay, int checkpointPages, bool syncStore)
    : path_(std::move(path)),
      syncDelay_(syncDelay),
      checkpointPages_(checkpointPages),
      syncStore_(syncStore),
      thread_([this] { Run(); }) {}

LogKeeper::~LogKeeper() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void LogKeeper::Watch(sqlite3* game) { sqlite3_wal_hook(game, &LogKeeper::Committed, this); }

int LogKeeper::Committed(void* self, sqlite3* db, const char*, int pages) {
    auto* keeper = static_cast<LogKeeper*>(self);
    bool wake = false;
    {
        const std::lock_guard<std::mutex> lock(keeper->mutex_);
        // The thread waits for a first commit, then for a long log (or the sync's moment).
        wake = !keeper->pending_ || pages >= keeper->checkpointPages_;
        keeper->pending_ = true;
        keeper->pages_ = pages;
    }
    if (wake) keeper->wake_.notify_one();
    if (pages >= kFarTooLong * keeper->checkpointPages_) keeper->Checkpoint(db, -1);
    return SQLITE_OK;
}

// A checkpoint on `db`, unless (given the count of whole ones when it was asked for) a whole one
// came since, or the thread's one runs. With -1, the game's own: it waits for the thread's to end
// and then copies in whatever is left, the game's commits waiting meanwhile.
void LogKeeper::Checkpoint(sqlite3* db, long wholeBefore) {
    std::unique_lock<std::mutex> one(checkpointing_, std::defer_lock);
    if (wholeBefore < 0)
        one.lock();
    else if (!one.try_lock())
        return;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (wholeBefore >= 0 && whole_ != wholeBefore) return;
    }
    int logged = -1;
    int copied = -1;
    const int rc = sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_PASSIVE, &logged, &copied);
    if (rc != SQLITE_OK || logged < 0) return Sync(db, SQLITE_FCNTL_JOURNAL_POINTER);
    if (logged != copied) return;
    const std::lock_guard<std::mutex> lock(mutex_);
    ++whole_;
    // The commits it took in are synced; one after it found the log short and starts it afresh.
    if (pages_ >= checkpointPages_) pending_ = false;
}

void LogKeeper::Run() {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        db = nullptr;
    }
    if (db) {
        sqlite3_busy_timeout(db, 100);
        // The checkpoints sync the log before they copy it and the store after; reading takes
        // this connection into the log.
        sqlite3_exec(db, "PRAGMA synchronous = NORMAL; SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
        if (syncStore_) {
            // A store made at this start was written without a wait: now it reaches the disk.
            Sync(db, SQLITE_FCNTL_FILE_POINTER);
            Sync(db, SQLITE_FCNTL_JOURNAL_POINTER);
        }
    }
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || pending_; });
        // The moment's commits, gathered into one sync; a long log is copied in at once.
        wake_.wait_for(lock, syncDelay_, [this] { return stop_ || pages_ >= checkpointPages_; });
        if (stop_) break;
        const bool copy = pages_ >= checkpointPages_;
        const long wholeBefore = whole_;
        pending_ = false;
        lock.unlock();
        if (!db) {
        } else if (copy) {
            Checkpoint(db, wholeBefore);
        } else {
            Sync(db, SQLITE_FCNTL_JOURNAL_POINTER);
        }
        lock.lock();
    }
    const bool unsynced = pending_;
    lock.unlock();
    if (!db) return;
    if (unsynced) Sync(db, SQLITE_FCNTL_JOURNAL_POINTER);
    // The game's connection is closed by now: this last one copies the log in and removes it.
    sqlite3_close(db);
}

}  // namespace platform::sqlite
