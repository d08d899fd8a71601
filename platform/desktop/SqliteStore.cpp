#include "platform/desktop/SqliteStore.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <map>

namespace platform {

namespace {

// Runs a statement without parameters or results.
bool Exec(sqlite3* db, const char* sql, std::string& problem) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    problem = message ? message : sqlite3_errmsg(db);
    sqlite3_free(message);
    return false;
}

class Statement {
public:
    Statement(sqlite3* db, const char* sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* get() const { return stmt_; }
    explicit operator bool() const { return stmt_ != nullptr; }
    std::string Error() const { return sqlite3_errmsg(db_); }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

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

SqliteStore::SqliteStore(std::filesystem::path path, engine::Log& log) : path_(std::move(path)), log_(log) {
    std::string problem;
    if (Open(problem) && Load(problem)) return;
    // Keep the damaged file for whoever wants to look at it, and start afresh.
    Close();
    MoveAside();
    std::string second;
    const bool fresh = Open(second) && Load(second);
    // Built by appending: GCC 12 warns falsely about chains of string additions at -O3.
    std::string line = "the store ";
    line.append(path_.string()).append(" could not be read (").append(problem).append(")");
    if (!movedAside_.empty()) line.append("; it was moved to ").append(movedAside_.string());
    if (fresh)
        line.append("; starting with an empty store");
    else
        line.append("; playing without saving (").append(second).append(")");
    log_.Error(line);
    if (!fresh) Close();
}

SqliteStore::~SqliteStore() { Close(); }

bool SqliteStore::Open(std::string& problem) {
    std::error_code ec;
    if (path_.has_parent_path()) std::filesystem::create_directories(path_.parent_path(), ec);
    if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        problem = db_ ? sqlite3_errmsg(db_) : "cannot open";
        return false;
    }
    sqlite3_busy_timeout(db_, 2000);
    return Exec(db_,
                "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID",
                problem);
}

bool SqliteStore::Load(std::string& problem) {
    {
        Statement check(db_, "PRAGMA quick_check");
        if (!check || sqlite3_step(check.get()) != SQLITE_ROW) {
            problem = check ? check.Error() : "integrity check failed";
            return false;
        }
        const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
        if (!verdict || std::string(verdict) != "ok") {
            problem = verdict ? verdict : "integrity check failed";
            return false;
        }
    }
    Statement select(db_, "SELECT key, value FROM prefs");
    if (!select) {
        problem = select.Error();
        return false;
    }
    std::map<std::string, engine::StoreValue> values;
    int rc;
    while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
        const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 0));
        if (!key) continue;
        switch (sqlite3_column_type(select.get(), 1)) {
            case SQLITE_INTEGER:
                values[key] = engine::StoreValue::Int(sqlite3_column_int(select.get(), 1));
                break;
            case SQLITE_FLOAT:
                values[key] = engine::StoreValue::Float(static_cast<float>(sqlite3_column_double(select.get(), 1)));
                break;
            default:
                break;  // not a value this game writes
        }
    }
    if (rc != SQLITE_DONE) {
        problem = sqlite3_errmsg(db_);
        return false;
    }
    LoadValues(std::move(values));
    return true;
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

void SqliteStore::Flush() {
    if (!db_) {
        MemoryStore::Flush();  // playing without saving: nothing can be made durable
        return;
    }
    if (Dirty().empty()) return MemoryStore::Flush();
    std::string problem;
    if (!Exec(db_, "BEGIN IMMEDIATE", problem)) {
        log_.Error(std::string("the store could not be saved: ").append(problem));
        return;
    }
    Statement upsert(db_, "INSERT INTO prefs (key, value) VALUES (?1, ?2) "
                          "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
    Statement erase(db_, "DELETE FROM prefs WHERE key = ?1");
    bool ok = upsert && erase;
    if (!ok) problem = upsert ? erase.Error() : upsert.Error();
    for (const auto& key : Dirty()) {
        if (!ok) break;
        const auto& values = Values();
        auto it = values.find(key);
        sqlite3_stmt* stmt = it == values.end() ? erase.get() : upsert.get();
        sqlite3_reset(stmt);
        sqlite3_bind_text(stmt, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        if (it != values.end()) {
            if (it->second.type == engine::StoreValue::Type::Int)
                sqlite3_bind_int(stmt, 2, it->second.intValue);
            else
                sqlite3_bind_double(stmt, 2, it->second.floatValue);
        }
        if (sqlite3_step(stmt) != SQLITE_DONE) {
            ok = false;
            problem = sqlite3_errmsg(db_);
        }
    }
    if (ok && Exec(db_, "COMMIT", problem)) {
        MemoryStore::Flush();
        return;
    }
    std::string ignored;
    Exec(db_, "ROLLBACK", ignored);
    // The changes stay pending for the next flush.
    log_.Error(std::string("the store could not be saved: ").append(problem));
}

}  // namespace platform
