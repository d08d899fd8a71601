#include "platform/desktop/SqliteStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <thread>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

int Primary(int rc) { return rc & 0xff; }
bool IsBusy(int rc) { return Primary(rc) == SQLITE_BUSY || Primary(rc) == SQLITE_LOCKED; }
bool IsDamage(int rc) { return Primary(rc) == SQLITE_CORRUPT || Primary(rc) == SQLITE_NOTADB; }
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

}  // namespace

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
        unread_.clear();
        MoveAside();
        if (!movedAside_.empty()) {
            const Outcome fresh = Open(deadline, second);
            access_ = fresh == Outcome::Ours ? Access::Saving : Access::Unusable;
            if (fresh != Outcome::Ours && second.empty()) second = "the new store could not be made";
        } else {
            access_ = Access::Unusable;
        }
    } else {
        access_ = outcome == Outcome::Ours       ? Access::Saving
                  : outcome == Outcome::Held     ? Access::Held
                  : outcome == Outcome::ReadOnly ? Access::ReadOnly
                  : outcome == Outcome::Unreadable ? Access::Unreadable
                                                   : Access::Unusable;
    }
    if (access_ != Access::Saving) Close();
    if (access_ == Access::Held || access_ == Access::Unreadable) LoadValues({});  // nothing of it is read
    if (access_ != Access::Saving && access_ != Access::ReadOnly) Release();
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
        case Outcome::Ours:
            if (unread_.empty()) return;
            line.append(" holds values that are not numbers, which the game does not read: ").append(unread_);
            break;
        case Outcome::Held:
            line.append(" is in use by another copy of the game; it is left as it is, and nothing is saved to it");
            break;
        case Outcome::Unreadable:
            line.append(" cannot be read (").append(problem).append("); it is left as it is, and progress will not be saved");
            break;
        case Outcome::ReadOnly:
            line.append(" cannot be written (").append(problem).append("); progress will not be saved");
            break;
        case Outcome::Unusable:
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
    int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) fd = ::open(lock.c_str(), O_RDONLY | O_CLOEXEC);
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

SqliteStore::Outcome SqliteStore::Open(Clock::time_point deadline, std::string& problem) {
    std::error_code ec;
    if (path_.has_parent_path()) std::filesystem::create_directories(path_.parent_path(), ec);
    if (!Claim(deadline)) return Outcome::Held;

    // A look at the file before SQLite takes it: SQLite would read a file too short for its header
    // as an empty database and write over it.
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == EACCES || errno == EPERM) {
            problem = std::strerror(errno);
            return Outcome::Unreadable;
        }
        // Absent: a first start. Anything else, SQLite says below.
    } else {
        struct stat info {};
        bool foreign = false;
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
            char header[16] = {};
            foreign = ::pread(fd, header, sizeof header, 0) != static_cast<ssize_t>(sizeof header) ||
                      std::memcmp(header, "SQLite format 3", sizeof header) != 0;
        }
        ::close(fd);
        if (foreign) {
            problem = "it is not an SQLite file";
            return Outcome::Foreign;
        }
    }

    const int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        problem = ErrorText(db_);
        return Outcome::Unusable;
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, RemainingMs(deadline));
    Outcome outcome = Inspect(problem);
    if (outcome != Outcome::Ours) return outcome;
    outcome = Load(problem);
    if (outcome != Outcome::Ours) return outcome;
    return TryWrite(problem);
}

// The file's integrity and its shape: an empty database gets the game's table; one that has the
// table with a unique key column is ours; anything else is not.
SqliteStore::Outcome SqliteStore::Inspect(std::string& problem) {
    auto failed = [&](const Statement& s) {
        problem = s.Error();
        if (IsBusy(s.Code())) return Outcome::Held;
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
        const int rc = Exec(db_, "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID",
                            problem);
        if (rc == SQLITE_OK) return Outcome::Ours;
        if (IsBusy(rc)) return Outcome::Held;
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
            default:  // text, bytes or nothing: not a value this game writes
                if (!unread_.empty()) unread_.append(", ");
                unread_.append("\"").append(key).append("\"");
                break;
        }
    }
    if (rc != SQLITE_DONE) {
        problem = select.Error();
        if (IsBusy(rc)) return Outcome::Held;
        return IsDamage(rc) ? Outcome::Foreign : Outcome::Unusable;
    }
    LoadValues(std::move(values));
    return Outcome::Ours;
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
    if (rc != SQLITE_OK) return IsBusy(rc) ? Outcome::Held : IsNotWritable(rc) ? notWritable(problem) : Outcome::Unusable;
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
    if (IsBusy(rc)) return Outcome::Held;
    return IsNotWritable(rc) || Primary(rc) == SQLITE_IOERR ? notWritable(problem) : Outcome::Unusable;
}

void SqliteStore::Close() {
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
}

void SqliteStore::MoveAside() {
    std::error_code ec;
    if (!std::filesystem::exists(path_, ec)) return;
    const auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::path target = path_;
        std::string suffix = ".corrupt-";
        suffix.append(std::to_string(stamp));
        if (attempt) suffix.append("-").append(std::to_string(attempt));
        target += suffix;
        if (std::filesystem::exists(target, ec)) continue;
        std::filesystem::rename(path_, target, ec);
        if (ec) return;
        movedAside_ = target;
        // The journal of a damaged file belongs to it, not to the new store.
        for (const char* suffix : {"-journal", "-wal", "-shm"}) {
            std::filesystem::path side = path_;
            side += suffix;
            if (std::filesystem::exists(side, ec)) {
                std::filesystem::path sideTarget = target;
                sideTarget += suffix;
                std::filesystem::rename(side, sideTarget, ec);
            }
        }
        return;
    }
}

// One transaction with every change since the last flush; its result code.
int SqliteStore::Write(std::string& problem) {
    int rc = Exec(db_, "BEGIN IMMEDIATE", problem);
    if (rc != SQLITE_OK) return rc;
    {
        Statement upsert(db_, kUpsert);
        Statement erase(db_, "DELETE FROM prefs WHERE key = ?1");
        if (!upsert || !erase) {
            const Statement& bad = upsert ? erase : upsert;
            problem = bad.Error();
            rc = bad.Code();
        }
        const auto& values = Values();
        for (const auto& key : Dirty()) {
            if (rc != SQLITE_OK) break;
            auto it = values.find(key);
            Statement& s = it == values.end() ? erase : upsert;
            sqlite3_reset(s.get());
            sqlite3_bind_text(s.get(), 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
            if (it != values.end()) {
                if (it->second.type == engine::StoreValue::Type::Int)
                    sqlite3_bind_int64(s.get(), 2, it->second.intValue);
                else
                    sqlite3_bind_double(s.get(), 2, it->second.floatValue);
            }
            if (s.Step() != SQLITE_DONE) {
                rc = s.Code();
                problem = s.Error();
            }
            sqlite3_reset(s.get());
        }
    }
    if (rc == SQLITE_OK) rc = Exec(db_, "COMMIT", problem);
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
