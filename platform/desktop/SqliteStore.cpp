#include "platform/desktop/SqliteStore.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "platform/desktop/SqliteFiles.h"
#include "platform/desktop/SqliteLockHolder.h"
#include "platform/desktop/SqliteLogKeeper.h"

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

std::chrono::milliseconds Remaining(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? left : std::chrono::milliseconds(0);
}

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

}  // namespace

std::filesystem::path SqliteStore::DefaultPath(std::string* problem) {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg && std::filesystem::path(xdg).is_absolute()) return std::filesystem::path(xdg) / "greengrocer" / "store.sqlite";
    // A home that is not a whole path would put the save in whatever folder the game started in.
    const char* home = std::getenv("HOME");
    std::filesystem::path folder = home ? home : "";
    if (!folder.is_absolute()) {
        const passwd* user = ::getpwuid(::getuid());
        folder = user && user->pw_dir ? user->pw_dir : "";
    }
    if (!folder.is_absolute()) {
        if (problem)
            *problem = "there is no home folder to keep the save in (HOME is not set, and the password database has none "
                       "for this user); name a store with --store PATH";
        return {};
    }
    return folder / ".local" / "share" / "greengrocer" / "store.sqlite";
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
        read_ = {};
        movedAside_ = sqlite::MoveAside(path_);
        if (!movedAside_.empty()) {
            const Outcome fresh = Open(deadline, second);
            access_ = fresh == Outcome::Ours ? Access::Saving : Access::Unusable;
            if (fresh != Outcome::Ours && second.empty()) second = "the new store could not be made";
        } else {
            access_ = Access::Unusable;
        }
    } else if (outcome == Outcome::NoRoom) {
        // Played from what is there; saving waits for room. A store that cannot be read even so is
        // never written over.
        access_ = loaded_ || ReadAlone() ? Access::NoRoom : Access::Unusable;
    } else {
        access_ = outcome == Outcome::Ours                                  ? Access::Saving
                  : outcome == Outcome::Held || outcome == Outcome::Locked ? Access::Held
                  : outcome == Outcome::ReadOnly                          ? Access::ReadOnly
                  : outcome == Outcome::Unreadable                        ? Access::Unreadable
                                                                          : Access::Unusable;
    }
    if (access_ != Access::Saving) Close();
    if (access_ == Access::Held || access_ == Access::Unreadable) LoadValues({});  // nothing of it is read
    // With no connection of ours open.
    if (outcome == Outcome::Locked) lockHolder_ = sqlite::LockHolder(sqlite::SideFilesBase(path_));
    // A store read is kept from a second copy of the game, which would play the same progress.
    if (access_ != Access::Saving && access_ != Access::ReadOnly && access_ != Access::NoRoom) Release();
    if (access_ == Access::Saving) StartSaving();
    failing_ = access_ == Access::NoRoom;  // said once it saves
    Report(outcome, problem, second);
}

void SqliteStore::StartSaving() {
    if (connection_.JournalMode() == "wal") {
        // The first sync of a log SQLite opened also syncs its folder: for the game's connection,
        // that one comes now, at the start, and not in the frame of the first commit that starts
        // the log afresh, which must sync the log's header.
        connection_.SyncLog();
        keeper_ = std::make_unique<sqlite::LogKeeper>(path_, options_.logSyncDelay, options_.checkpointPages, fresh_);
        keeper_->Watch(connection_.Handle());
    }
    {
        const auto commit = keeper_ ? keeper_->Commit() : std::unique_lock<std::mutex>();
        connection_.StoreReadValues(read_);
    }
    connection_.SetBusyWait(options_.flushWait);
}

bool SqliteStore::ReadAlone() {
    std::error_code ec;
    if (!std::filesystem::exists(path_, ec) || std::filesystem::file_size(path_, ec) == 0) {
        LoadValues({});  // nothing there yet: a first start
        return true;
    }
    std::string problem;
    bool made = false;
    const bool read = connection_.OpenToReadAlone(path_, problem) &&
                      connection_.Inspect(options_.writeAheadLog, made, problem) == Outcome::Ours &&
                      connection_.Load(read_, problem) == Outcome::Ours;
    connection_.Close();
    if (read) LoadValues(std::move(read_.values));
    return read;
}

void SqliteStore::TryAgain() {
    const Clock::time_point now = Clock::now();
    if (now < nextTry_) return;
    nextTry_ = now + options_.roomRetryWait;
    std::string problem;
    if (Open(now + options_.flushWait, problem, false) != Outcome::Ours) return Close();
    access_ = Access::Saving;
    StartSaving();
}

SqliteStore::~SqliteStore() {
    Close();
    Release();
}

void SqliteStore::SetFlushWait(std::chrono::milliseconds wait) {
    options_.flushWait = wait;
    connection_.SetBusyWait(wait);
    nextTry_ = {};
}

bool SqliteStore::WritesAheadLog() const { return keeper_ != nullptr; }

void SqliteStore::Report(Outcome outcome, const std::string& problem, const std::string& second) {
    // Built by appending: GCC 12 warns falsely about chains of string additions at -O3.
    for (const sqlite::OddSideFile& side : oddSides_) {
        std::string moved = "the store ";
        moved.append(path_.string()).append(" had ").append(side.kind).append(", not a file, at ");
        moved.append(side.at.string()).append("; it was moved to ").append(side.to.string());
        Say(StoreNotice::SideFileMovedAside, moved.append(", and the store is read and saved as usual"));
    }
    std::string line = "the store ";
    line.append(path_.string());
    switch (outcome) {
        case Outcome::Ours: {
            const auto& notNumbers = read_.notNumbers;
            if (notNumbers.empty()) return;
            line.append(" held values that are not numbers; they are deleted, and the game starts them anew: ");
            constexpr std::size_t kNamed = 20;  // a line, not a page
            for (std::size_t i = 0; i < notNumbers.size() && i < kNamed; ++i)
                line.append(i ? ", " : "").append(Quoted(notNumbers[i]));
            if (notNumbers.size() > kNamed)
                line.append(" and ").append(std::to_string(notNumbers.size() - kNamed)).append(" more");
            return Say(StoreNotice::SomeValuesDeleted, line);
        }
        case Outcome::Held:
            line.append(" is in use by another copy of the game; it is left as it is, and nothing is saved to it");
            return Say(StoreNotice::InUse, line);
        case Outcome::Locked:
            line.append(" is locked by another program");
            if (lockHolder_ > 0) line.append(" (process ").append(std::to_string(lockHolder_)).append(")");
            line.append(", not by this game; it is left as it is, and nothing is saved to it");
            return Say(StoreNotice::LockedByAnotherProgram, line);
        case Outcome::Unreadable:
            line.append(" cannot be read (").append(problem).append("); it is left as it is, and progress will not be saved");
            return Say(StoreNotice::NoPermission, line);
        case Outcome::ReadOnly:
            line.append(" cannot be written (").append(problem).append("); progress will not be saved");
            return Say(loaded_ ? StoreNotice::ReadOnly : StoreNotice::FolderNotWritable, line);
        case Outcome::NotAFile:
            line.append(" ").append(problem).append(": it cannot be used as a store; progress will not be saved");
            return Say(StoreNotice::NotAFile, line);
        case Outcome::NoRoom:
            if (access_ == Access::NoRoom) {
                line.append(" cannot be saved for now (").append(problem);
                line.append("); the progress in it is played, and saving is tried again as the game goes on");
                return Say(StoreNotice::NoRoom, line);
            }
            [[fallthrough]];  // not even read
        case Outcome::Unusable:
        case Outcome::LogUnreadable:  // read without the log by then
            line.append(" cannot be opened (").append(problem).append("); progress will not be saved");
            return Say(StoreNotice::CannotBeOpened, line);
        case Outcome::Foreign:
            line.append(" could not be read as this game's store (").append(problem).append(")");
            if (movedAside_.empty()) {
                line.append("; it could not be moved aside, so it is left as it is, and progress will not be saved");
                return Say(StoreNotice::NotReadNotSaved, line);
            }
            line.append("; it was moved to ").append(movedAside_.string());
            if (access_ == Access::Saving) {
                line.append("; starting with an empty store");
                return Say(StoreNotice::StartedAfresh, line);
            }
            line.append("; playing without saving (").append(second).append(")");
            return Say(StoreNotice::NotReadNotSaved, line);
    }
}

void SqliteStore::Say(StoreNotice notice, const std::string& line) {
    notices_.push_back(notice);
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

void SqliteStore::Close() {
    connection_.Close();
    keeper_.reset();  // after the game's connection: the keeper's closes last and copies the log in
}

SqliteStore::Outcome SqliteStore::Open(Clock::time_point deadline, std::string& problem, bool read) {
    const std::filesystem::path folder = path_.has_parent_path() ? path_.parent_path() : ".";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec == std::errc::permission_denied || ec == std::errc::operation_not_permitted ||
        ec == std::errc::read_only_file_system) {
        problem = "its folder " + folder.string() + " cannot be made: " + ec.message();
        return Outcome::ReadOnly;
    }
    fresh_ = false;
    if (!Claim(deadline)) return Outcome::Held;
    for (sqlite::OddSideFile& side : sqlite::MoveOddSideFilesAside(path_)) {
        if (side.to.empty()) {
            // The line goes on ": it cannot be used as a store".
            problem = "has " + side.kind + ", not a file, at " + side.at.string() + ", which could not be moved aside";
            return Outcome::NotAFile;
        }
        oddSides_.push_back(std::move(side));
    }
    const Outcome look = sqlite::LookAtFiles(path_, problem);
    if (look != Outcome::Ours) return look;

    Outcome outcome = connection_.Open(path_, Remaining(deadline), problem);
    if (outcome == Outcome::Unusable && !std::filesystem::exists(path_, ec) && ::access(folder.c_str(), W_OK) != 0) {
        problem = "its folder " + folder.string() + " is read-only for this user";
        return Outcome::ReadOnly;
    }
    if (outcome != Outcome::Ours) return outcome;
    outcome = connection_.Inspect(options_.writeAheadLog, fresh_, problem);
    if (outcome == Outcome::LogUnreadable) {
        // A store that keeps a log, in a folder where its log's index cannot be made: read as it
        // is, without the log and without locks. Nothing can write it there either.
        if (!connection_.OpenAsItIs(path_, problem)) return Outcome::Unusable;
        outcome = connection_.Inspect(options_.writeAheadLog, fresh_, problem);
    }
    if (outcome != Outcome::Ours) return outcome;
    if (read) {
        outcome = connection_.Load(read_, problem);
        if (outcome != Outcome::Ours) return outcome;
        LoadValues(std::move(read_.values));
        loaded_ = true;
    }
    outcome = connection_.TryWrite(path_, problem);
    if (outcome == Outcome::Ours) connection_.ChooseJournal(options_.writeAheadLog);
    return outcome;
}

void SqliteStore::Flush() {
    // Without room at the start: the changes wait for a flush that finds room.
    if (access_ == Access::NoRoom && !Dirty().empty()) TryAgain();
    if (access_ == Access::NoRoom) return;
    // Playing without saving, as said at start: nothing can be made durable, and nothing more is said.
    if (access_ != Access::Saving || Dirty().empty()) return MemoryStore::Flush();
    std::string problem;
    const int rc = [&] {
        const auto commit = keeper_ ? keeper_->Commit() : std::unique_lock<std::mutex>();
        return connection_.Write(Values(), Dirty(), problem);
    }();
    if (rc == 0) {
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
    if (sqlite::IsBusy(rc))
        line.append(" is busy (another program has it open)");
    else
        line.append(" could not be saved (").append(problem).append(")");
    line.append("; the changes are kept for the next save");
    log_.Error(line);
}

}  // namespace platform
