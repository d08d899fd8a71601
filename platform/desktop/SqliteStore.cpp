#include "platform/desktop/SqliteStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

int Primary(int rc) { return rc & 0xff; }
bool IsBusy(int rc) { return Primary(rc) == SQLITE_BUSY || Primary(rc) == SQLITE_LOCKED; }
// A file SQLite cannot take as a database: damaged pages, or a header it does not read.
bool IsDamage(int rc) {
    const int p = Primary(rc);
    return p == SQLITE_CORRUPT || p == SQLITE_NOTADB || p == SQLITE_FORMAT;
}
bool IsNotWritable(int rc) {
    const int p = Primary(rc);
    return p == SQLITE_READONLY || p == SQLITE_CANTOPEN || p == SQLITE_PERM || p == SQLITE_AUTH;
}

// The message of the call that just failed on `db`, with the system's reason where there is one.
std::string ErrorText(sqlite3* db) {
    if (!db) return "out of memory";
    std::string text = sqlite3_errmsg(db);
    const int system = sqlite3_system_errno(db);
    if (system != 0 && (Primary(sqlite3_extended_errcode(db)) == SQLITE_CANTOPEN ||
                        Primary(sqlite3_extended_errcode(db)) == SQLITE_IOERR))
        text.append(": ").append(std::strerror(system));
    return text;
}

// Runs a statement without parameters or results; returns its result code.
int Exec(sqlite3* db, const char* sql, std::string& problem) {
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK) problem = message ? message : ErrorText(db);
    sqlite3_free(message);
    return rc;
}

// A prepared statement that keeps the error of its own preparation.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) : db_(db) {
        code_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
        if (code_ != SQLITE_OK) {
            error_ = ErrorText(db);
            sqlite3_finalize(stmt_);
            stmt_ = nullptr;
        }
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* get() const { return stmt_; }
    explicit operator bool() const { return stmt_ != nullptr; }
    // The result of the last step, with its message when it failed.
    int Step() {
        code_ = sqlite3_step(stmt_);
        if (code_ != SQLITE_ROW && code_ != SQLITE_DONE) error_ = ErrorText(db_);
        return code_;
    }
    int Code() const { return code_; }
    const std::string& Error() const { return error_; }
    std::string Text(int column) const {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return text ? text : "";
    }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    int code_ = SQLITE_OK;
    std::string error_;
};

int RemainingMs(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// The files SQLite keeps beside a store, named by these endings after the store's own name.
constexpr const char* kSideFiles[] = {"-journal", "-wal", "-shm"};

std::filesystem::path WithEnding(const std::filesystem::path& path, const char* ending) {
    std::filesystem::path with = path;
    with += ending;
    return with;
}

// What kind of thing a mode says a path is, for a line; empty for a regular file.
const char* NotAFileKind(mode_t mode) {
    if (S_ISREG(mode)) return "";
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    return "not a file";
}

// A pipe or a socket can be moved aside like a file; a folder or a device stays where it is.
bool Movable(mode_t mode) { return S_ISFIFO(mode) || S_ISSOCK(mode); }

// A key as a line shows it: in quotes, with quotes, backslashes and bytes outside printable ASCII
// written as escapes, so that a key from a file can neither break the line nor hide in it.
std::string Quoted(const std::string& key) {
    std::string out = "\"";
    for (const unsigned char c : key) {
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(static_cast<char>(c));
        } else if (c >= 0x20 && c < 0x7f) {
            out.push_back(static_cast<char>(c));
        } else {
            static const char* hex = "0123456789abcdef";
            out.append("\\x").push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    out.push_back('"');
    return out;
}

// Whether the text is wholly a decimal integer: a sign at most, then digits, nothing else.
bool IsDecimalInteger(std::string_view text) {
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) text.remove_prefix(1);
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Whether the text is wholly a decimal number: a sign at most, digits with a point among or around
// them, and an exponent at most. No spaces, no hexadecimal, no infinity or NaN.
bool IsDecimalNumber(std::string_view text) {
    std::size_t i = 0;
    auto digits = [&] {
        const std::size_t from = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
        return i - from;
    };
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t mantissa = digits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        if (digits() == 0) return false;
    }
    return i == text.size();
}

// A stored text (or bytes) that spells a number, as the value it spells: an integer when it is a
// whole decimal integer that fits 64 bits, otherwise a float when it is a decimal number a float
// holds. Nothing for anything else.
std::optional<engine::StoreValue> NumberFromText(std::string_view text) {
    if (IsDecimalInteger(text)) {
        std::string_view digits = text[0] == '+' ? text.substr(1) : text;
        std::int64_t value = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (error == std::errc() && end == digits.data() + digits.size()) return engine::StoreValue::Int(value);
    }
    if (!IsDecimalNumber(text)) return std::nullopt;
    // strtod wants a terminated string and reads the C locale's point, which the game never changes.
    const std::string copy(text);
    char* end = nullptr;
    const double value = std::strtod(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size() || !std::isfinite(value) ||
        std::fabs(value) > static_cast<double>(std::numeric_limits<float>::max()))
        return std::nullopt;
    return engine::StoreValue::Float(static_cast<float>(value));
}

// The journal mode of the connection's store: "wal" for the log, "delete" and others for a journal.
std::string JournalMode(sqlite3* db) {
    Statement mode(db, "PRAGMA journal_mode");
    return mode && mode.Step() == SQLITE_ROW ? mode.Text(0) : std::string();
}

// A path as the path of a file: URI, every byte but the plain ones written as %XX.
std::string UriPath(const std::filesystem::path& path) {
    std::string out;
    for (const unsigned char c : std::filesystem::absolute(path).string()) {
        if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            static const char* hex = "0123456789ABCDEF";
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

// The process id of another program's lock on the store: SQLite's lock bytes in the file, or the
// writer's and readers' locks of its log index. 0 when no lock says. Only asked while this process
// has no connection to the file: closing the descriptor asked with drops every lock of this
// process on the file, as POSIX locks go.
long LockHolder(const std::filesystem::path& store) {
    struct Range {
        std::filesystem::path file;
        off_t start;
        off_t length;
    };
    const Range ranges[] = {{store, 0x40000000, 2 + 510}, {WithEnding(store, "-shm"), 120, 8}};
    for (const Range& r : ranges) {
        struct stat info {};
        if (::stat(r.file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        const int fd = ::open(r.file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) continue;
        struct flock query {};
        query.l_type = F_WRLCK;
        query.l_whence = SEEK_SET;
        query.l_start = r.start;
        query.l_len = r.length;
        const bool asked = ::fcntl(fd, F_GETLK, &query) == 0;
        ::close(fd);
        if (asked && query.l_type != F_UNLCK && query.l_pid > 0) return static_cast<long>(query.l_pid);
    }
    return 0;
}

}  // namespace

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
class SqliteStore::LogKeeper {
public:
    LogKeeper(const std::filesystem::path& path, const SqliteStoreOptions& options, bool syncStore)
        : path_(path), options_(options), syncStore_(syncStore), thread_([this] { Run(); }) {}
    ~LogKeeper() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }
    LogKeeper(const LogKeeper&) = delete;
    LogKeeper& operator=(const LogKeeper&) = delete;

    // Called on the game's thread after every commit, with the log's length in pages. Waits for
    // nothing, but for a log far too long.
    static int Committed(void* self, sqlite3* db, const char*, int pages) {
        auto* keeper = static_cast<LogKeeper*>(self);
        bool wake = false;
        {
            const std::lock_guard<std::mutex> lock(keeper->mutex_);
            // The thread waits for a first commit, then for a long log (or the sync's moment).
            wake = !keeper->pending_ || pages >= keeper->options_.checkpointPages;
            keeper->pending_ = true;
            keeper->pages_ = pages;
        }
        if (wake) keeper->wake_.notify_one();
        if (pages >= kFarTooLong * keeper->options_.checkpointPages) keeper->Checkpoint(db, -1);
        return SQLITE_OK;
    }

private:
    static constexpr int kFarTooLong = 4;  // times the length that asks for a checkpoint

    // Syncs one of this connection's files: the store's own or its log.
    static void Sync(sqlite3* db, int which) {
        sqlite3_file* file = nullptr;
        if (sqlite3_file_control(db, "main", which, &file) == SQLITE_OK && file && file->pMethods)
            file->pMethods->xSync(file, SQLITE_SYNC_NORMAL);
    }

    // A checkpoint on `db`, unless (given the count of whole ones when it was asked for) a whole
    // one came since, or the thread's one runs. With -1, the game's own: it waits for the thread's
    // to end and then copies in whatever is left, the game's commits waiting meanwhile.
    void Checkpoint(sqlite3* db, long wholeBefore) {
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
        if (pages_ >= options_.checkpointPages) pending_ = false;
    }

    void Run() {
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
            wake_.wait_for(lock, options_.logSyncDelay, [this] { return stop_ || pages_ >= options_.checkpointPages; });
            if (stop_) break;
            const bool copy = pages_ >= options_.checkpointPages;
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

    const std::filesystem::path path_;
    const SqliteStoreOptions options_;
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

std::filesystem::path SqliteStore::DefaultPath() {
    std::filesystem::path base;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg && std::filesystem::path(xdg).is_absolute()) {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        base = std::filesystem::path(home && *home ? home : ".") / ".local" / "share";
    }
    return base / "greengrocer" / "store.sqlite";
}

std::filesystem::path SqliteStore::LockPath() const {
    std::filesystem::path lock = path_;
    lock += ".lock";
    return lock;
}

SqliteStore::SqliteStore(std::filesystem::path path, engine::Log& log, SqliteStoreOptions options)
    : path_(std::move(path)), log_(log), options_(options) {
    const Clock::time_point deadline = Clock::now() + options_.holderWait;
    std::string problem;
    const Outcome outcome = Open(deadline, problem);
    std::string second;
    if (outcome == Outcome::Foreign) {
        // Keep the file for whoever wants to look at it, and start afresh.
        Close();
        LoadValues({});
        readAsNumbers_.clear();
        notNumbers_.clear();
        MoveAside();
        if (!movedAside_.empty()) {
            const Outcome fresh = Open(deadline, second);
            access_ = fresh == Outcome::Ours ? Access::Saving : Access::Unusable;
            if (fresh != Outcome::Ours && second.empty()) second = "the new store could not be made";
        } else {
            access_ = Access::Unusable;
        }
    } else {
        access_ = outcome == Outcome::Ours                                  ? Access::Saving
                  : outcome == Outcome::Held || outcome == Outcome::Locked ? Access::Held
                  : outcome == Outcome::ReadOnly                          ? Access::ReadOnly
                  : outcome == Outcome::Unreadable                        ? Access::Unreadable
                                                                          : Access::Unusable;
    }
    if (access_ != Access::Saving) Close();
    if (access_ == Access::Held || access_ == Access::Unreadable) LoadValues({});  // nothing of it is read
    if (outcome == Outcome::Locked) lockHolder_ = LockHolder(SideFilesBase());  // with no connection of ours open
    if (access_ != Access::Saving && access_ != Access::ReadOnly) Release();
    if (access_ == Access::Saving && JournalMode(db_) == "wal") {
        // The first sync of a log SQLite opened also syncs its folder: for the game's connection,
        // that one comes now, at the start, and not in the frame of the first commit that starts
        // the log afresh, which must sync the log's header.
        sqlite3_file* log = nullptr;
        if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_JOURNAL_POINTER, &log) == SQLITE_OK && log && log->pMethods)
            log->pMethods->xSync(log, SQLITE_SYNC_NORMAL);
        keeper_ = std::make_unique<LogKeeper>(path_, options_, fresh_);
        sqlite3_wal_hook(db_, &LogKeeper::Committed, keeper_.get());
    }
    if (access_ == Access::Saving) StoreReadValues();
    if (db_) sqlite3_busy_timeout(db_, static_cast<int>(options_.flushWait.count()));
    Report(outcome, problem, second);
}

SqliteStore::~SqliteStore() {
    Close();
    Release();
}

void SqliteStore::SetFlushWait(std::chrono::milliseconds wait) {
    options_.flushWait = wait;
    if (db_) sqlite3_busy_timeout(db_, static_cast<int>(wait.count()));
}

void SqliteStore::Report(Outcome outcome, const std::string& problem, const std::string& second) {
    // Built by appending: GCC 12 warns falsely about chains of string additions at -O3.
    std::string line = "the store ";
    line.append(path_.string());
    switch (outcome) {
        case Outcome::Ours: {
            if (notNumbers_.empty()) return;
            line.append(" held values that are not numbers; they are deleted, and the game starts them anew: ");
            constexpr std::size_t kNamed = 20;  // a line, not a page
            for (std::size_t i = 0; i < notNumbers_.size() && i < kNamed; ++i)
                line.append(i ? ", " : "").append(Quoted(notNumbers_[i]));
            if (notNumbers_.size() > kNamed)
                line.append(" and ").append(std::to_string(notNumbers_.size() - kNamed)).append(" more");
            break;
        }
        case Outcome::Held:
            line.append(" is in use by another copy of the game; it is left as it is, and nothing is saved to it");
            break;
        case Outcome::Locked:
            line.append(" is locked by another program");
            if (lockHolder_ > 0) line.append(" (process ").append(std::to_string(lockHolder_)).append(")");
            line.append(", not by this game; it is left as it is, and nothing is saved to it");
            break;
        case Outcome::Unreadable:
            line.append(" cannot be read (").append(problem).append("); it is left as it is, and progress will not be saved");
            break;
        case Outcome::ReadOnly:
            line.append(" cannot be written (").append(problem).append("); progress will not be saved");
            break;
        case Outcome::NotAFile:
            line.append(" ").append(problem).append(": it cannot be used as a store; progress will not be saved");
            break;
        case Outcome::Unusable:
        case Outcome::LogUnreadable:  // read without the log by then
            line.append(" cannot be opened (").append(problem).append("); progress will not be saved");
            break;
        case Outcome::Foreign:
            line.append(" could not be read as this game's store (").append(problem).append(")");
            if (movedAside_.empty()) {
                line.append("; it could not be moved aside, so it is left as it is, and progress will not be saved");
                break;
            }
            line.append("; it was moved to ").append(movedAside_.string());
            if (access_ == Access::Saving)
                line.append("; starting with an empty store");
            else
                line.append("; playing without saving (").append(second).append(")");
            break;
    }
    log_.Error(line);
}

bool SqliteStore::Claim(Clock::time_point deadline) {
    if (claim_ >= 0) return true;
    const std::filesystem::path lock = LockPath();
    // Without waiting for whatever is there (a named pipe would hold up the open).
    int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0) fd = ::open(lock.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    // No lock can be kept there (a read-only folder): then nothing is written there either.
    if (fd < 0) return true;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            claim_ = fd;
            return true;
        }
        const int error = errno;
        if (error == EINTR) continue;
        if (error != EWOULDBLOCK || Clock::now() >= deadline) {
            ::close(fd);
            return error != EWOULDBLOCK;  // a file system without locks does not stop the game
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void SqliteStore::Release() {
    if (claim_ >= 0) ::close(claim_);
    claim_ = -1;
}

// SQLite names a store's side files after the file it opens: through a symbolic link, the file the
// link names.
std::filesystem::path SqliteStore::SideFilesBase() const {
    std::error_code ec;
    if (!std::filesystem::is_symlink(path_, ec)) return path_;
    const std::filesystem::path target = std::filesystem::weakly_canonical(path_, ec);
    return ec ? path_ : target;
}

SqliteStore::Outcome SqliteStore::Open(Clock::time_point deadline, std::string& problem) {
    std::error_code ec;
    if (path_.has_parent_path()) std::filesystem::create_directories(path_.parent_path(), ec);
    fresh_ = false;
    if (!Claim(deadline)) return Outcome::Held;
    const Outcome look = LookAtFiles(problem);
    if (look != Outcome::Ours) return look;

    const int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        problem = ErrorText(db_);
        return Outcome::Unusable;
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, RemainingMs(deadline));
    Outcome outcome = Inspect(problem);
    if (outcome == Outcome::LogUnreadable) {
        // A store that keeps a log, in a folder where its log's index cannot be made: read as it
        // is, without the log and without locks. Nothing can write it there either.
        Close();
        const std::string uri = "file:" + UriPath(path_) + "?immutable=1";
        if (sqlite3_open_v2(uri.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) != SQLITE_OK) {
            problem = ErrorText(db_);
            return Outcome::Unusable;
        }
        sqlite3_extended_result_codes(db_, 1);
        outcome = Inspect(problem);
    }
    if (outcome != Outcome::Ours) return outcome;
    outcome = Load(problem);
    if (outcome != Outcome::Ours) return outcome;
    outcome = TryWrite(problem);
    if (outcome == Outcome::Ours) ChooseJournal();
    return outcome;
}

// Commits go to the log or to the rollback journal, as the options say; the log needs no sync at a
// commit (the keeper takes the disk's wait), the journal a full one. A store another program has
// open stays as it is.
void SqliteStore::ChooseJournal() {
    std::string ignored;
    const std::string mode = JournalMode(db_);
    if (options_.writeAheadLog && mode != "wal") Exec(db_, "PRAGMA journal_mode = WAL", ignored);
    if (!options_.writeAheadLog && mode == "wal") Exec(db_, "PRAGMA journal_mode = DELETE", ignored);
    Exec(db_, JournalMode(db_) == "wal" ? "PRAGMA synchronous = NORMAL" : "PRAGMA synchronous = FULL", ignored);
}

// A look at the store's files before SQLite takes them, opening none that is not a regular file (a
// named pipe would hold up the open, a device would take the writes). A symbolic link is looked
// through, as SQLite opens what it names. SQLite would also read a file too short for its header
// as an empty database and write over it, and takes a header with a field out of its range for a
// file it cannot write or read only when the first statement fails.
SqliteStore::Outcome SqliteStore::LookAtFiles(std::string& problem) {
    std::vector<std::filesystem::path> files{path_};
    for (const char* ending : kSideFiles) files.push_back(WithEnding(SideFilesBase(), ending));
    for (const auto& file : files) {
        struct stat info {};
        if (::lstat(file.c_str(), &info) != 0) continue;  // absent: a first start; anything else SQLite says
        if (S_ISLNK(info.st_mode) && ::stat(file.c_str(), &info) != 0) continue;  // names nothing yet
        const char* kind = NotAFileKind(info.st_mode);
        if (!*kind) continue;
        const bool store = file == path_;
        if (!Movable(info.st_mode)) {
            // The line goes on ": it cannot be used as a store".
            problem = store ? std::string("is ") + kind + ", not a file"
                            : std::string("has ") + kind + ", not a file, at " + file.string();
            return Outcome::NotAFile;
        }
        problem = (store ? std::string("it") : file.string()) + " is " + kind + ", not a file";
        return Outcome::Foreign;
    }

    const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == EACCES || errno == EPERM) {
            problem = std::strerror(errno);
            return Outcome::Unreadable;
        }
        return Outcome::Ours;  // absent: a first start. Anything else, SQLite says.
    }
    struct stat info {};
    unsigned char header[100] = {};
    ssize_t got = 0;
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);  // not swapped since the look
    if (regular && info.st_size > 0) got = ::pread(fd, header, sizeof header, 0);
    ::close(fd);
    if (!regular) {
        problem = "is not a file";
        return Outcome::NotAFile;
    }
    if (info.st_size == 0) return Outcome::Ours;
    if (got < 16 || std::memcmp(header, "SQLite format 3", 16) != 0) {
        problem = "it is not an SQLite file";
        return Outcome::Foreign;
    }
    if (got == static_cast<ssize_t>(sizeof header)) {
        const unsigned schemaFormat = (unsigned{header[44]} << 24) | (unsigned{header[45]} << 16) |
                                      (unsigned{header[46]} << 8) | unsigned{header[47]};
        if (schemaFormat > 4) {
            problem = "its header is damaged: a schema format of " + std::to_string(schemaFormat) + ", where 4 is the last";
            return Outcome::Foreign;
        }
        if (header[18] > 2) {
            problem = "its header is damaged: a write version of " + std::to_string(header[18]) + ", where 2 is the last";
            return Outcome::Foreign;
        }
    }
    return Outcome::Ours;
}

// The file's integrity and its shape: an empty database gets the game's table; one that has the
// table with a unique key column is ours; anything else is not.
SqliteStore::Outcome SqliteStore::Inspect(std::string& problem) {
    auto failed = [&](const Statement& s) {
        problem = s.Error();
        if (IsBusy(s.Code())) return Outcome::Locked;
        // Only a store in the log's mode needs to write to be read: its log's index.
        if (Primary(s.Code()) == SQLITE_READONLY) return Outcome::LogUnreadable;
        return IsDamage(s.Code()) ? Outcome::Foreign : Outcome::Unusable;
    };
    {
        // The whole check, not the quick one: only it finds rows out of their key's order, where a
        // save would add a second row for a key instead of changing the first. A store is small.
        Statement check(db_, "PRAGMA integrity_check");
        if (!check || check.Step() != SQLITE_ROW) return failed(check);
        const std::string verdict = check.Text(0);
        if (verdict != "ok") {
            problem = verdict.empty() ? "its integrity check failed" : verdict;
            return Outcome::Foreign;
        }
    }
    std::string prefsType;
    int objects = 0;
    {
        Statement schema(db_, "SELECT type, name FROM sqlite_schema WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\'");
        if (!schema) return failed(schema);
        int rc;
        while ((rc = schema.Step()) == SQLITE_ROW) {
            ++objects;
            if (schema.Text(1) == "prefs") prefsType = schema.Text(0);
        }
        if (rc != SQLITE_DONE) return failed(schema);
    }
    if (objects == 0) {
        if (options_.writeAheadLog) {
            // A new store holds nothing a power cut could lose yet: it is made without waiting for
            // the disk, and the keeper syncs it as soon as it starts.
            std::string ignored;
            Exec(db_, "PRAGMA synchronous = OFF", ignored);
            Exec(db_, "PRAGMA journal_mode = WAL", ignored);
        }
        const int rc = Exec(db_, "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID",
                            problem);
        fresh_ = rc == SQLITE_OK;
        if (rc == SQLITE_OK) return Outcome::Ours;
        if (IsBusy(rc)) return Outcome::Locked;
        return IsNotWritable(rc) ? Outcome::ReadOnly : Outcome::Unusable;
    }
    if (prefsType.empty()) {
        problem = "it has no table of the game's values";
        return Outcome::Foreign;
    }
    if (prefsType != "table") {
        problem = "its prefs is a " + prefsType + ", not a table";
        return Outcome::Foreign;
    }
    // Columns key and value, and nothing but the key decides which row a key is in.
    Statement shape(db_,
                    "SELECT (SELECT count(*) FROM pragma_table_info('prefs') WHERE name = 'key'), "
                    "(SELECT count(*) FROM pragma_table_info('prefs') WHERE name = 'value'), "
                    "(SELECT count(*) FROM pragma_table_info('prefs') WHERE pk > 0) = 1 AND "
                    "(SELECT pk FROM pragma_table_info('prefs') WHERE name = 'key') = 1, "
                    "(SELECT count(*) FROM pragma_index_list('prefs') AS i WHERE i.\"unique\" = 1 AND i.partial = 0 "
                    "AND (SELECT count(*) FROM pragma_index_info(i.name)) = 1 "
                    "AND (SELECT name FROM pragma_index_info(i.name)) = 'key')");
    if (!shape || shape.Step() != SQLITE_ROW) return failed(shape);
    if (sqlite3_column_int(shape.get(), 0) != 1 || sqlite3_column_int(shape.get(), 1) != 1) {
        problem = "its prefs table has no key and value columns";
        return Outcome::Foreign;
    }
    if (sqlite3_column_int(shape.get(), 2) != 1 && sqlite3_column_int(shape.get(), 3) == 0) {
        problem = "its prefs table has no unique key";
        return Outcome::Foreign;
    }
    return Outcome::Ours;
}

SqliteStore::Outcome SqliteStore::Load(std::string& problem) {
    Statement select(db_, "SELECT key, value FROM prefs");
    std::map<std::string, engine::StoreValue> values;
    readAsNumbers_.clear();
    notNumbers_.clear();
    int rc = select ? SQLITE_ROW : select.Code();
    while (select && (rc = select.Step()) == SQLITE_ROW) {
        if (sqlite3_column_type(select.get(), 0) == SQLITE_NULL) continue;
        const std::string key = select.Text(0);
        switch (sqlite3_column_type(select.get(), 1)) {
            case SQLITE_INTEGER:
                values[key] = engine::StoreValue::Int(sqlite3_column_int64(select.get(), 1));
                break;
            case SQLITE_FLOAT:
                values[key] = engine::StoreValue::Float(static_cast<float>(sqlite3_column_double(select.get(), 1)));
                break;
            case SQLITE_TEXT:
            case SQLITE_BLOB: {
                // Not what the game writes, but a number all the same when it spells one.
                const auto* bytes = static_cast<const char*>(sqlite3_column_blob(select.get(), 1));
                const std::string_view text(bytes ? bytes : "", static_cast<std::size_t>(sqlite3_column_bytes(select.get(), 1)));
                if (const auto number = NumberFromText(text)) {
                    values[key] = *number;
                    readAsNumbers_[key] = *number;
                } else {
                    notNumbers_.push_back(key);
                }
                break;
            }
            default:  // nothing: a table of the game's never holds it, but one like it may
                notNumbers_.push_back(key);
                break;
        }
    }
    if (rc != SQLITE_DONE) {
        problem = select.Error();
        if (IsBusy(rc)) return Outcome::Locked;
        return IsDamage(rc) ? Outcome::Foreign : Outcome::Unusable;
    }
    LoadValues(std::move(values));
    return Outcome::Ours;
}

// Values read from text are stored as the numbers they were read as, and values that are no number
// are deleted, so that the game reads the file as it played it and says so only once. A store that
// cannot take the change now is read the same way at the next start.
void SqliteStore::StoreReadValues() {
    if (readAsNumbers_.empty() && notNumbers_.empty()) return;
    std::string ignored;
    if (Exec(db_, "BEGIN IMMEDIATE", ignored) != SQLITE_OK) return;
    // By the key's bytes, whatever type the key itself was stored as.
    Statement update(db_, "UPDATE prefs SET value = ?2 WHERE CAST(key AS BLOB) = ?1");
    Statement erase(db_, "DELETE FROM prefs WHERE CAST(key AS BLOB) = ?1");
    bool ok = update && erase;
    for (const auto& [key, value] : readAsNumbers_) {
        if (!ok) break;
        sqlite3_reset(update.get());
        sqlite3_bind_blob(update.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        if (value.type == engine::StoreValue::Type::Int)
            sqlite3_bind_int64(update.get(), 2, value.intValue);
        else
            sqlite3_bind_double(update.get(), 2, value.floatValue);
        ok = update.Step() == SQLITE_DONE;
    }
    for (const auto& key : notNumbers_) {
        if (!ok) break;
        sqlite3_reset(erase.get());
        sqlite3_bind_blob(erase.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        ok = erase.Step() == SQLITE_DONE;
    }
    sqlite3_reset(update.get());
    sqlite3_reset(erase.get());
    Exec(db_, ok ? "COMMIT" : "ROLLBACK", ignored);
    if (!sqlite3_get_autocommit(db_)) Exec(db_, "ROLLBACK", ignored);
}

// The statement every flush writes a value with.
constexpr const char* kUpsert =
    "INSERT INTO prefs (key, value) VALUES (?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value";

// Whether the prefs table gives back what is written to it, type and all: an integer no double
// holds and a float that is a whole number, written in the trial transaction and read back. A
// value column declared with a type turns one into the other (or both into text), and a table's
// own constraints or triggers may refuse them or do more; such a table is not this game's store.
// Other failures (a busy or read-only file) come back in rc.
SqliteStore::Outcome SqliteStore::KeepsValues(int& rc, std::string& problem) {
    constexpr std::int64_t kWhole = (std::int64_t{1} << 53) + 1;
    constexpr double kFloat = 2.0;
    const char* kIntKey = "greengrocer: a trial integer";
    const char* kFloatKey = "greengrocer: a trial float";
    Statement upsert(db_, kUpsert);
    Statement select(db_, "SELECT value FROM prefs WHERE key = ?1");
    for (const Statement* s : {&upsert, &select})
        if (!*s) {
            rc = s->Code();
            problem = s->Error();
            return Outcome::Unusable;
        }
    for (const char* key : {kIntKey, kFloatKey}) {
        sqlite3_reset(upsert.get());
        sqlite3_bind_text(upsert.get(), 1, key, -1, SQLITE_STATIC);
        if (key == kIntKey)
            sqlite3_bind_int64(upsert.get(), 2, kWhole);
        else
            sqlite3_bind_double(upsert.get(), 2, kFloat);
        if (upsert.Step() == SQLITE_DONE) continue;
        if (Primary(upsert.Code()) != SQLITE_CONSTRAINT && Primary(upsert.Code()) != SQLITE_MISMATCH) {
            rc = upsert.Code();
            problem = upsert.Error();
            return Outcome::Unusable;
        }
        problem = "its prefs table refuses the values written to it (" + upsert.Error() + ")";
        return Outcome::Foreign;
    }
    for (const char* key : {kIntKey, kFloatKey}) {
        sqlite3_reset(select.get());
        sqlite3_bind_text(select.get(), 1, key, -1, SQLITE_STATIC);
        const int step = select.Step();
        if (step != SQLITE_ROW && step != SQLITE_DONE) {
            rc = step;
            problem = select.Error();
            return Outcome::Unusable;
        }
        const int wanted = key == kIntKey ? SQLITE_INTEGER : SQLITE_FLOAT;
        const int type = step == SQLITE_ROW ? sqlite3_column_type(select.get(), 0) : SQLITE_NULL;
        const bool same = type == wanted && (type == SQLITE_INTEGER ? sqlite3_column_int64(select.get(), 0) == kWhole
                                                                    : sqlite3_column_double(select.get(), 0) == kFloat);
        if (same) continue;
        const char* names[] = {"", "an integer", "a float", "text", "bytes", "nothing"};
        problem = std::string("its prefs table does not keep the values written to it (") + names[wanted] +
                  " came back as " + (step == SQLITE_ROW ? names[type] : "no row") + ")";
        return Outcome::Foreign;
    }
    return Outcome::Ours;
}

// Whether a change can reach the file: a write that is rolled back, so the file stays as it was.
// A folder that is not writable lets SQLite open the file for writing and fails only when the
// first change needs its journal.
SqliteStore::Outcome SqliteStore::TryWrite(std::string& problem) {
    auto notWritable = [&](const std::string& sqliteText) {
        const std::filesystem::path folder = path_.has_parent_path() ? path_.parent_path() : ".";
        if (::access(path_.c_str(), W_OK) != 0)
            problem = errno == EROFS ? "it is on a read-only file system" : "the file is read-only for this user";
        else if (::access(folder.c_str(), W_OK) != 0)
            problem = "its folder " + folder.string() + " is read-only for this user";
        else
            problem = sqliteText;
        return Outcome::ReadOnly;
    };
    if (sqlite3_db_readonly(db_, "main") == 1) return notWritable("the file opened read-only");
    int rc = Exec(db_, "BEGIN IMMEDIATE", problem);
    if (rc != SQLITE_OK) return IsBusy(rc) ? Outcome::Locked : IsNotWritable(rc) ? notWritable(problem) : Outcome::Unusable;
    {
        Statement version(db_, "PRAGMA user_version");
        const int current = version && version.Step() == SQLITE_ROW ? sqlite3_column_int(version.get(), 0) : 0;
        const std::string set = "PRAGMA user_version = " + std::to_string(current == 0x7fffffff ? 0 : current + 1);
        rc = Exec(db_, set.c_str(), problem);
    }
    const Outcome keeps = rc == SQLITE_OK ? KeepsValues(rc, problem) : Outcome::Ours;
    std::string ignored;
    Exec(db_, "ROLLBACK", ignored);
    if (keeps == Outcome::Foreign) return keeps;
    if (rc == SQLITE_OK) return Outcome::Ours;
    if (IsBusy(rc)) return Outcome::Locked;
    return IsNotWritable(rc) || Primary(rc) == SQLITE_IOERR ? notWritable(problem) : Outcome::Unusable;
}

void SqliteStore::Close() {
    for (sqlite3_stmt** statement : {&begin_, &commit_, &upsert_, &erase_}) {
        sqlite3_finalize(*statement);
        *statement = nullptr;
    }
    if (db_) {
        sqlite3_wal_hook(db_, nullptr, nullptr);
        sqlite3_close(db_);
    }
    db_ = nullptr;
    keeper_.reset();  // after the game's connection: the keeper's closes last and copies the log in
}

void SqliteStore::MoveAside() {
    namespace fs = std::filesystem;
    std::error_code ec;
    auto present = [&ec](const fs::path& p) { return fs::exists(fs::symlink_status(p, ec)); };
    // The side files (a journal, a log and its index) belong to the damaged file, not to the new
    // store, which must never replay them: they go with it. A store that is a symbolic link is
    // moved as the link; the side files beside the file it names stay with that file.
    const bool link = fs::is_symlink(path_, ec);
    std::vector<const char*> sides;
    if (!link)
        for (const char* ending : kSideFiles)
            if (present(WithEnding(path_, ending))) sides.push_back(ending);
    const bool store = present(path_);
    if (!store && sides.empty()) return;
    const auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string suffix = ".corrupt-";
        suffix.append(std::to_string(stamp));
        if (attempt) suffix.append("-").append(std::to_string(attempt));
        const fs::path target = WithEnding(path_, suffix.c_str());
        bool taken = present(target);
        for (const char* ending : kSideFiles) taken = taken || present(WithEnding(target, ending));
        if (taken) continue;
        if (store) {
            fs::rename(path_, target, ec);
            if (ec) return;
        }
        for (const char* ending : sides) fs::rename(WithEnding(path_, ending), WithEnding(target, ending), ec);
        movedAside_ = store ? target : WithEnding(target, sides.front());
        return;
    }
}

// The statements of a flush, prepared the first time; a result code.
int SqliteStore::PrepareWrites(std::string& problem) {
    if (erase_) return SQLITE_OK;
    const std::pair<sqlite3_stmt**, const char*> statements[] = {
        {&begin_, "BEGIN IMMEDIATE"}, {&commit_, "COMMIT"}, {&upsert_, kUpsert}, {&erase_, "DELETE FROM prefs WHERE key = ?1"}};
    for (const auto& [slot, sql] : statements) {
        if (*slot) continue;
        const int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, slot, nullptr);
        if (rc != SQLITE_OK) {
            problem = ErrorText(db_);
            return rc;
        }
    }
    return SQLITE_OK;
}

// One transaction with every change since the last flush; its result code.
int SqliteStore::Write(std::string& problem) {
    // Runs a prepared statement once; its result code, and its message when it failed.
    auto run = [&](sqlite3_stmt* statement) {
        int rc = sqlite3_step(statement);
        if (rc == SQLITE_DONE || rc == SQLITE_ROW)
            rc = SQLITE_OK;
        else
            problem = ErrorText(db_);
        sqlite3_reset(statement);
        return rc;
    };
    int rc = PrepareWrites(problem);
    if (rc == SQLITE_OK) rc = run(begin_);
    if (rc != SQLITE_OK) return rc;
    const auto& values = Values();
    for (const auto& key : Dirty()) {
        auto it = values.find(key);
        sqlite3_stmt* s = it == values.end() ? erase_ : upsert_;
        sqlite3_bind_text(s, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (it != values.end()) {
            if (it->second.type == engine::StoreValue::Type::Int)
                sqlite3_bind_int64(s, 2, it->second.intValue);
            else
                sqlite3_bind_double(s, 2, it->second.floatValue);
        }
        rc = run(s);
        sqlite3_clear_bindings(s);
        if (rc != SQLITE_OK) break;
    }
    if (rc == SQLITE_OK) rc = run(commit_);
    if (rc != SQLITE_OK && !sqlite3_get_autocommit(db_)) {
        std::string ignored;
        Exec(db_, "ROLLBACK", ignored);
    }
    return rc;
}

void SqliteStore::Flush() {
    // Playing without saving, as said at start: nothing can be made durable, and nothing more is said.
    if (access_ != Access::Saving || Dirty().empty()) return MemoryStore::Flush();
    std::string problem;
    const int rc = Write(problem);
    if (rc == SQLITE_OK) {
        MemoryStore::Flush();
        if (failing_) log_.Info("the store " + path_.string() + " is saved again");
        failing_ = false;
        return;
    }
    // The changes stay pending for the next flush; one line for a spell of failing flushes.
    if (failing_) return;
    failing_ = true;
    std::string line = "the store ";
    line.append(path_.string());
    if (IsBusy(rc))
        line.append(" is busy (another program has it open)");
    else
        line.append(" could not be saved (").append(problem).append(")");
    line.append("; the changes are kept for the next save");
    log_.Error(line);
}

}  // namespace platform
