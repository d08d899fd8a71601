#include "platform/desktop/SqliteLogKeeper.h"

#include <sqlite3.h>

#include <string>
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
      copyAt_(checkpointPages),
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

std::unique_lock<std::mutex> LogKeeper::Commit() {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        copied_.wait_for(lock, kCatchUp, [this] { return stop_ || !copying_ || pages_ < copyAt_ + checkpointPages_; });
    }
    return std::unique_lock<std::mutex>(commits_);
}

int LogKeeper::Committed(void* self, sqlite3*, const char*, int pages) {
    auto* keeper = static_cast<LogKeeper*>(self);
    bool wake = false;
    {
        const std::lock_guard<std::mutex> lock(keeper->mutex_);
        // The thread waits for a first commit, then for a long log (or the sync's moment).
        wake = !keeper->pending_ || pages >= keeper->copyAt_;
        keeper->pending_ = true;
        keeper->pages_ = pages;
    }
    if (wake) keeper->wake_.notify_one();
    return SQLITE_OK;
}

// The first commit of a log writes its header and syncs it; the store's first page, rewritten as
// it is, is such a commit without a change. Nothing waits for another program here: one that
// holds the file leaves the header to the game's next commit.
void LogKeeper::StartAfresh(sqlite3* db) {
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return;
    sqlite3_stmt* read = nullptr;
    int version = -1;
    if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &read, nullptr) == SQLITE_OK && sqlite3_step(read) == SQLITE_ROW)
        version = sqlite3_column_int(read, 0);
    sqlite3_finalize(read);
    const std::string rewrite = "PRAGMA user_version = " + std::to_string(version);
    const bool ok = version >= 0 && sqlite3_exec(db, rewrite.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK &&
                    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ok && !sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
}

bool LogKeeper::CopyIn(sqlite3* db) {
    // The log's long sync first, while the game may still commit: the copy, which holds the
    // game's commits off, then syncs only what came since.
    Sync(db, SQLITE_FCNTL_JOURNAL_POINTER);
    const std::lock_guard<std::mutex> hold(commits_);
    int logged = -1;
    int copied = -1;
    // Whole, synced and emptied, or SQLITE_BUSY where another program holds the file or reads the log.
    const bool whole = sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_TRUNCATE, &logged, &copied) == SQLITE_OK;
    if (whole)
        StartAfresh(db);
    else
        Sync(db, SQLITE_FCNTL_JOURNAL_POINTER);  // what it could not copy in is synced all the same
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (whole) pages_ = 0;  // as good as: the game's next commit tells
        copyAt_ = whole ? checkpointPages_ : pages_ + checkpointPages_;
    }
    copied_.notify_all();
    return whole;
}

void LogKeeper::Run() {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        db = nullptr;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            copying_ = false;  // no commit waits for a copy that cannot come
        }
        copied_.notify_all();
    }
    if (db) {
        // The checkpoints sync the log before they copy it and the store after; reading takes
        // this connection into the log. No wait for another program: the game's commits may be
        // held off meanwhile.
        sqlite3_wal_autocheckpoint(db, 0);  // its own commits copy nothing in by themselves
        sqlite3_exec(db, "PRAGMA synchronous = NORMAL; SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
        if (syncStore_) {
            // A store made at this start was written without a wait: now it reaches the disk.
            Sync(db, SQLITE_FCNTL_FILE_POINTER);
            Sync(db, SQLITE_FCNTL_JOURNAL_POINTER);
        }
        // A log that is empty at the start is started here too, its header synced on this thread.
        const std::lock_guard<std::mutex> hold(commits_);
        bool empty = false;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            empty = !pending_;
        }
        if (empty) {
            int logged = -1;
            int copied = -1;
            if (sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_PASSIVE, &logged, &copied) == SQLITE_OK && logged == 0)
                StartAfresh(db);
        }
    }
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || pending_; });
        // The moment's commits, gathered into one sync; a long log is copied in at once.
        wake_.wait_for(lock, syncDelay_, [this] { return stop_ || pages_ >= copyAt_; });
        if (stop_) break;
        const bool copy = pages_ >= copyAt_;
        pending_ = false;
        lock.unlock();
        if (!db) {
        } else if (copy) {
            CopyIn(db);  // syncs the log, whether it can copy it in or not
        } else {
            Sync(db, SQLITE_FCNTL_JOURNAL_POINTER);
        }
        lock.lock();
    }
    const bool unsynced = pending_;
    copied_.notify_all();
    lock.unlock();
    if (!db) return;
    if (unsynced) Sync(db, SQLITE_FCNTL_JOURNAL_POINTER);
    // The game's connection is closed by now: this last one copies the log in and removes it.
    sqlite3_close(db);
}

}  // namespace platform::sqlite
