#pragma once
// Another program with a store file open, in a process of its own: told to, it runs a statement on
// the file and keeps what that took (a write lock, or a read lock inside a transaction) until it is
// told to let go.
//
// Start it before this process opens the store: a process forked while its parent has the file
// open inherits SQLite's own record of the parent's locks on it, and would count them as its own.

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/PipedChild.h"

namespace testsupport {

class SqliteHolder {
public:
    explicit SqliteHolder(const std::filesystem::path& store) {
        const PipedChild child = ForkPiped([&](int in, int out) { Serve(store, in, out); });
        pid_ = child.pid;
        toChild_ = child.toChild;
        fromChild_ = child.fromChild;
    }
    ~SqliteHolder() {
        if (toChild_ >= 0) close(toChild_);  // the program rolls back, closes and ends
        if (fromChild_ >= 0) close(fromChild_);
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
    }
    SqliteHolder(const SqliteHolder&) = delete;
    SqliteHolder& operator=(const SqliteHolder&) = delete;

    // Runs `sql` on the store (opened the first time); whether it went through, so that the
    // program now holds what it took.
    bool Take(const std::string& sql = "BEGIN EXCLUSIVE") { return Tell("t" + sql); }
    // Rolls back whatever the statement began; the program waits to be told again.
    bool LetGo() { return Tell("r"); }
    pid_t Pid() const { return pid_; }

private:
    // A command is its text and a zero byte; the answer is one byte, 'y' or 'n'.
    bool Tell(const std::string& command) {
        if (toChild_ < 0) return false;
        const std::string bytes = command + '\0';
        if (write(toChild_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) return false;
        char answer = 'n';
        return read(fromChild_, &answer, 1) == 1 && answer == 'y';
    }

    static void Serve(const std::filesystem::path& store, int in, int out) {
        sqlite3* db = nullptr;
        std::string command;
        for (char c; read(in, &c, 1) == 1;) {
            if (c != '\0') {
                command.push_back(c);
                continue;
            }
            bool ok = false;
            if (!command.empty() && command[0] == 't') {
                if (!db && sqlite3_open(store.c_str(), &db) != SQLITE_OK) {
                    sqlite3_close(db);
                    db = nullptr;
                }
                ok = db && sqlite3_exec(db, command.c_str() + 1, nullptr, nullptr, nullptr) == SQLITE_OK;
            } else if (!command.empty() && command[0] == 'r') {
                ok = !db || sqlite3_get_autocommit(db) ||
                     sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr) == SQLITE_OK;
            }
            const char answer = ok ? 'y' : 'n';
            (void)!write(out, &answer, 1);
            command.clear();
        }
        if (db && !sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }

    pid_t pid_ = -1;
    int toChild_ = -1;
    int fromChild_ = -1;
};

}  // namespace testsupport
