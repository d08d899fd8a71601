#include "platform/desktop/SqliteConnection.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#include "platform/desktop/SqliteNumbers.h"

namespace platform::sqlite {

namespace {

int Primary(int rc) { return rc & 0xff; }
// A file SQLite cannot take as a database: damaged pages, or a header it does not read.
bool IsDamage(int rc) {
    const int p = Primary(rc);
    return p == SQLITE_CORRUPT || p == SQLITE_NOTADB || p == SQLITE_FORMAT;
}
bool IsNotWritable(int rc) {
    const int p = Primary(rc);
    return p == SQLITE_READONLY || p == SQLITE_CANTOPEN || p == SQLITE_PERM || p == SQLITE_AUTH;
}

// Whether the call that just failed on `db` with `rc` found no room: a full disk, a full quota, or
// a file grown to the size this process may write.
bool NoRoom(sqlite3* db, int rc) {
    if (Primary(rc) == SQLITE_FULL) return true;
    if (!db || (Primary(rc) != SQLITE_IOERR && Primary(rc) != SQLITE_CANTOPEN)) return false;
    const int system = sqlite3_system_errno(db);
    return system == ENOSPC || system == EDQUOT || system == EFBIG;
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

// Runs a statement without parameters or results; returns its result code, SQLITE_FULL for any
// failure for want of room.
int Exec(sqlite3* db, const char* sql, std::string& problem) {
    char* message = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        problem = ErrorText(db);  // the message, with the system's reason where there is one
        if (NoRoom(db, rc)) rc = SQLITE_FULL;
    }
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
            if (NoRoom(db, code_)) code_ = SQLITE_FULL;
            sqlite3_finalize(stmt_);
            stmt_ = nullptr;
        }
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* get() const { return stmt_; }
    explicit operator bool() const { return stmt_ != nullptr; }
    // The result of the last step, with its message when it failed: SQLITE_FULL for any failure
    // for want of room.
    int Step() {
        code_ = sqlite3_step(stmt_);
        if (code_ != SQLITE_ROW && code_ != SQLITE_DONE) {
            error_ = ErrorText(db_);
            if (NoRoom(db_, code_)) code_ = SQLITE_FULL;
        }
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

// The statement every flush writes a value with.
constexpr const char* kUpsert =
    "INSERT INTO prefs (key, value) VALUES (?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value";

}  // namespace

bool IsBusy(int rc) { return Primary(rc) == SQLITE_BUSY || Primary(rc) == SQLITE_LOCKED; }

Outcome Connection::Open(const std::filesystem::path& path, std::chrono::milliseconds busyWait, std::string& problem) {
    Close();
    const int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        problem = ErrorText(db_);
        const bool noRoom = NoRoom(db_, rc);
        Close();
        return noRoom ? Outcome::NoRoom : Outcome::Unusable;
    }
    sqlite3_extended_result_codes(db_, 1);
    SetBusyWait(busyWait);
    return Outcome::Ours;
}

bool Connection::OpenToReadAlone(const std::filesystem::path& path, std::string& problem) {
    Close();
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        problem = ErrorText(db_);
        Close();
        return false;
    }
    sqlite3_extended_result_codes(db_, 1);
    // Closing leaves the log as it is: its copy into the store is the next saving start's.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // Alone on the file, the log's index is kept in memory, not in a file beside it.
    std::string ignored;
    Exec(db_, "PRAGMA locking_mode = EXCLUSIVE", ignored);
    return true;
}

bool Connection::OpenAsItIs(const std::filesystem::path& path, std::string& problem) {
    Close();
    const std::string uri = "file:" + UriPath(path) + "?immutable=1";
    if (sqlite3_open_v2(uri.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) != SQLITE_OK) {
        problem = ErrorText(db_);
        Close();
        return false;
    }
    sqlite3_extended_result_codes(db_, 1);
    return true;
}

void Connection::Close() {
    for (sqlite3_stmt** statement : {&begin_, &commit_, &upsert_, &erase_}) {
        sqlite3_finalize(*statement);
        *statement = nullptr;
    }
    if (db_) {
        sqlite3_wal_hook(db_, nullptr, nullptr);
        sqlite3_close(db_);
    }
    db_ = nullptr;
}

void Connection::SetBusyWait(std::chrono::milliseconds wait) {
    if (db_) sqlite3_busy_timeout(db_, static_cast<int>(wait.count()));
}

void Connection::SyncLog() {
    sqlite3_file* log = nullptr;
    if (db_ && sqlite3_file_control(db_, "main", SQLITE_FCNTL_JOURNAL_POINTER, &log) == SQLITE_OK && log && log->pMethods)
        log->pMethods->xSync(log, SQLITE_SYNC_NORMAL);
}

std::string Connection::JournalMode() {
    Statement mode(db_, "PRAGMA journal_mode");
    return mode && mode.Step() == SQLITE_ROW ? mode.Text(0) : std::string();
}

Outcome Connection::Inspect(bool writeAheadLog, bool& made, std::string& problem) {
    made = false;
    auto failed = [&](const Statement& s) {
        problem = s.Error();
        if (IsBusy(s.Code())) return Outcome::Locked;
        if (Primary(s.Code()) == SQLITE_FULL) return Outcome::NoRoom;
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
        if (writeAheadLog) {
            // A new store holds nothing a power cut could lose yet: it is made without waiting for
            // the disk, and the keeper syncs it as soon as it starts.
            std::string ignored;
            Exec(db_, "PRAGMA synchronous = OFF", ignored);
            Exec(db_, "PRAGMA journal_mode = WAL", ignored);
        }
        const int rc = Exec(db_, "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID",
                            problem);
        made = rc == SQLITE_OK;
        if (rc == SQLITE_OK) return Outcome::Ours;
        if (IsBusy(rc)) return Outcome::Locked;
        if (Primary(rc) == SQLITE_FULL) return Outcome::NoRoom;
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

Outcome Connection::Load(ReadValues& read, std::string& problem) {
    Statement select(db_, "SELECT key, value FROM prefs");
    read = {};
    int rc = select ? SQLITE_ROW : select.Code();
    while (select && (rc = select.Step()) == SQLITE_ROW) {
        if (sqlite3_column_type(select.get(), 0) == SQLITE_NULL) continue;
        const std::string key = select.Text(0);
        switch (sqlite3_column_type(select.get(), 1)) {
            case SQLITE_INTEGER:
                read.values[key] = engine::StoreValue::Int(sqlite3_column_int64(select.get(), 1));
                break;
            case SQLITE_FLOAT:
                read.values[key] = engine::StoreValue::Float(static_cast<float>(sqlite3_column_double(select.get(), 1)));
                break;
            case SQLITE_TEXT:
            case SQLITE_BLOB: {
                // Not what the game writes, but a number all the same when it spells one.
                const auto* bytes = static_cast<const char*>(sqlite3_column_blob(select.get(), 1));
                const std::string_view text(bytes ? bytes : "", static_cast<std::size_t>(sqlite3_column_bytes(select.get(), 1)));
                if (const auto number = NumberFromText(text)) {
                    read.values[key] = *number;
                    read.asNumbers[key] = *number;
                } else {
                    read.notNumbers.push_back(key);
                }
                break;
            }
            default:  // nothing: a table of the game's never holds it, but one like it may
                read.notNumbers.push_back(key);
                break;
        }
    }
    if (rc != SQLITE_DONE) {
        problem = select.Error();
        if (IsBusy(rc)) return Outcome::Locked;
        if (Primary(rc) == SQLITE_FULL) return Outcome::NoRoom;
        return IsDamage(rc) ? Outcome::Foreign : Outcome::Unusable;
    }
    return Outcome::Ours;
}

// So that the game reads the file as it played it and says so only once. A store that cannot
// take the change now is read the same way at the next start.
void Connection::StoreReadValues(const ReadValues& read) {
    if (read.asNumbers.empty() && read.notNumbers.empty()) return;
    std::string ignored;
    if (Exec(db_, "BEGIN IMMEDIATE", ignored) != SQLITE_OK) return;
    // By the key's bytes, whatever type the key itself was stored as.
    Statement update(db_, "UPDATE prefs SET value = ?2 WHERE CAST(key AS BLOB) = ?1");
    Statement erase(db_, "DELETE FROM prefs WHERE CAST(key AS BLOB) = ?1");
    bool ok = update && erase;
    for (const auto& [key, value] : read.asNumbers) {
        if (!ok) break;
        sqlite3_reset(update.get());
        sqlite3_bind_blob(update.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        if (value.type == engine::StoreValue::Type::Int)
            sqlite3_bind_int64(update.get(), 2, value.intValue);
        else
            sqlite3_bind_double(update.get(), 2, value.floatValue);
        ok = update.Step() == SQLITE_DONE;
    }
    for (const auto& key : read.notNumbers) {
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

// Whether the prefs table gives back what is written to it, type and all: an integer no double
// holds and a float that is a whole number, written in the trial transaction and read back. A
// value column declared with a type turns one into the other (or both into text), and a table's
// own constraints or triggers may refuse them or do more; such a table is not this game's store.
// Other failures (a busy or read-only file) come back in rc.
Outcome Connection::KeepsValues(int& rc, std::string& problem) {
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

// The file stays as it was. A folder that is not writable lets SQLite open the file for writing
// and fails only when the first change needs its journal.
Outcome Connection::TryWrite(const std::filesystem::path& path, std::string& problem) {
    auto notWritable = [&](const std::string& sqliteText) {
        const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
        if (::access(path.c_str(), W_OK) != 0)
            problem = errno == EROFS ? "it is on a read-only file system" : "the file is read-only for this user";
        else if (::access(folder.c_str(), W_OK) != 0)
            problem = "its folder " + folder.string() + " is read-only for this user";
        else
            problem = sqliteText;
        return Outcome::ReadOnly;
    };
    if (sqlite3_db_readonly(db_, "main") == 1) return notWritable("the file opened read-only");
    int rc = Exec(db_, "BEGIN IMMEDIATE", problem);
    if (rc != SQLITE_OK && Primary(rc) == SQLITE_FULL) return Outcome::NoRoom;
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
    if (Primary(rc) == SQLITE_FULL) return Outcome::NoRoom;
    return IsNotWritable(rc) || Primary(rc) == SQLITE_IOERR ? notWritable(problem) : Outcome::Unusable;
}

// The log needs no sync at a commit (the store's own thread takes the disk's wait), the journal a
// full one. A store another program has open stays as it is.
void Connection::ChooseJournal(bool writeAheadLog) {
    std::string ignored;
    const std::string mode = JournalMode();
    if (writeAheadLog && mode != "wal") Exec(db_, "PRAGMA journal_mode = WAL", ignored);
    if (!writeAheadLog && mode == "wal") Exec(db_, "PRAGMA journal_mode = DELETE", ignored);
    Exec(db_, JournalMode() == "wal" ? "PRAGMA synchronous = NORMAL" : "PRAGMA synchronous = FULL", ignored);
}

// The statements of a flush, prepared the first time; a result code.
int Connection::PrepareWrites(std::string& problem) {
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

int Connection::Write(const std::map<std::string, engine::StoreValue>& values, const std::vector<std::string>& dirty,
                      std::string& problem) {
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
    for (const auto& key : dirty) {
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

}  // namespace platform::sqlite
