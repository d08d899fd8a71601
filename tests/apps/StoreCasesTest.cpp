// The store's file in the states a player's machine can leave it in, played through the real
// program (greengrocer --headless --store PATH --script ...): held by another copy of the game or
// locked by another program, read-only, unreadable, damaged or not this game's at all, not a file
// (a named pipe, a socket, a device, a folder), or holding values that do not fit or are not
// numbers; and the same for the store's side files, its write-ahead log and the log's index. Each case starts without waiting on the file (a held store ends the start with status
// 1), says what is wrong in exactly one error line, loses nothing that was there, and saves where
// it can.
//
// A full disk at the start is real too, for the program: it runs with no room to grow any file
// (RLIMIT_FSIZE 0, as a full disk refuses every new block), and is given room again while it plays.
//
// Permission cases are real: run as root (as CI does), the program is started as the user
// "nobody", for whom the modes count; run as anyone else, it runs as that user.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/PipedChild.h"
#include "support/SqliteHolder.h"
#include "support/Strings.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

using testsupport::Contains;

std::string Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// What is at a path, read without opening anything that is not a regular file: a file's bytes, or
// what the thing is (a link by what it names).
std::string Snapshot(const fs::path& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) return "<nothing>";
    if (S_ISLNK(info.st_mode)) return "<a link to " + fs::read_symlink(path).string() + ">";
    if (S_ISREG(info.st_mode)) return Bytes(path);
    if (S_ISDIR(info.st_mode)) return "<a folder>";
    if (S_ISFIFO(info.st_mode)) return "<a named pipe>";
    if (S_ISSOCK(info.st_mode)) return "<a socket>";
    return "<something else>";
}

void Exec(const fs::path& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    EXPECT_EQ(rc, SQLITE_OK) << (message ? message : "") << " in " << sql;
    sqlite3_free(message);
    sqlite3_close(db);
}

// A store as the game writes it, with the given values as SQL literals.
void WriteStore(const fs::path& path, const std::vector<std::pair<std::string, std::string>>& values) {
    std::string sql = "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID;";
    for (const auto& [key, value] : values) sql.append("INSERT INTO prefs VALUES ('" + key + "', " + value + ");");
    Exec(path, sql);
}

// The endings of the side files SQLite keeps beside a store.
const char* const kSideFiles[] = {"-journal", "-wal", "-shm"};

fs::path WithEnding(const fs::path& path, const char* ending) {
    fs::path with = path;
    with += ending;
    return with;
}

// A store of the game's in the write-ahead log's mode, as the game leaves it at a quit: one file,
// the log copied in and gone.
void WriteLoggedStore(const fs::path& path, const std::vector<std::pair<std::string, std::string>>& values) {
    WriteStore(path, values);
    Exec(path, "PRAGMA journal_mode = WAL");
}

// As a killed game leaves its store: its last commit (a key "stale" among it) only in the log,
// with the log's index beside it.
void WriteStoreWithALog(const fs::path& path) {
    WriteLoggedStore(path, {{"money", "100"}, {"level", "2"}});
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    int was = 0;
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, &was);
    EXPECT_EQ(sqlite3_exec(db, "INSERT INTO prefs VALUES ('stale', 7)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    ASSERT_TRUE(fs::exists(WithEnding(path, "-wal")) && fs::exists(WithEnding(path, "-shm")));
}

// Every row of a store file, its value as an SQL literal (5000000000, 0.5, 'text').
std::map<std::string, std::string> Rows(const fs::path& path) {
    std::map<std::string, std::string> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* select = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT key, quote(value) FROM prefs", -1, &select, nullptr) == SQLITE_OK)
            while (sqlite3_step(select) == SQLITE_ROW)
                rows[reinterpret_cast<const char*>(sqlite3_column_text(select, 0))] =
                    reinterpret_cast<const char*>(sqlite3_column_text(select, 1));
        sqlite3_finalize(select);
    }
    sqlite3_close(db);
    return rows;
}

// Who the program runs as in the permission cases: "nobody" when the tests run as root.
struct User {
    bool drop = false;
    uid_t uid = 0;
    gid_t gid = 0;
};

User PlayerUser() {
    User user;
    user.uid = getuid();
    user.gid = getgid();
    if (geteuid() != 0) return user;
    if (const passwd* nobody = getpwnam("nobody")) {
        user = {true, nobody->pw_uid, nobody->pw_gid};
    }
    return user;
}

struct GameRun {
    int status = -1;
    std::string out;
    std::vector<std::string> errors;  // the error lines of its log
    std::string err;
    bool timedOut = false;
};

// Runs the real program on the store with the script; as `user` when asked.
// The game's program as `user` can start it: the build's own, or, where the user is another one
// (the tests run as root), a copy in a folder anyone may enter, since a build under root's home
// cannot be reached by anyone else.
std::string ProgramFor(const User* user) {
    if (!user || !user->drop) return GG_BINARY;
    static const testsupport::TempDir shared;
    static const std::string copy = [] {
        chmod(shared.Path().c_str(), 0755);
        const fs::path to = shared / "greengrocer";
        std::error_code ec;
        fs::copy_file(GG_BINARY, to, fs::copy_options::overwrite_existing, ec);
        chmod(to.c_str(), 0755);
        return to.string();
    }();
    return copy;
}

GameRun RunGame(const fs::path& store, const fs::path& script, const fs::path& scratch, const User* user) {
    const std::string binary = ProgramFor(user);
    const fs::path outPath = scratch / "out.txt";
    const fs::path errPath = scratch / "err.txt";
    const pid_t pid = fork();
    if (pid == 0) {
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0) _exit(125);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        if (user && user->drop &&
            (setgroups(0, nullptr) != 0 || setresgid(user->gid, user->gid, user->gid) != 0 ||
             setresuid(user->uid, user->uid, user->uid) != 0))
            _exit(126);
        std::vector<std::string> args = {binary, "--headless", "--store", store.string(), "--script", script.string()};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(binary.c_str(), argv.data());
        _exit(127);
    }
    GameRun run;
    int status = 0;
    // A start that waits on its file is a fault, not a hang of the tests.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            run.timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = Bytes(outPath);
    run.err = Bytes(errPath);
    std::istringstream lines(run.err);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("[error] ", 0) == 0) run.errors.push_back(line);
    return run;
}

// Another copy of the game, playing on the store until it is told to quit.
class GameCopy {
public:
    explicit GameCopy(const fs::path& store) {
        const testsupport::PipedChild child = testsupport::StartPiped(GG_BINARY, {"--headless", "--store", store.string()}, true);
        pid_ = child.pid;
        if (pid_ < 0) return;
        in_ = fdopen(child.toChild, "w");
        out_ = fdopen(child.fromChild, "r");
        // Once it answers, it has its store open.
        fputs("state\n", in_);
        fflush(in_);
        char line[1 << 16];
        playing_ = fgets(line, sizeof line, out_) != nullptr && Contains(line, "\"frame\"");
    }
    ~GameCopy() {
        if (in_) {
            fputs("quit\n", in_);
            fclose(in_);
        }
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
        if (out_) fclose(out_);
    }
    bool Playing() const { return playing_; }

private:
    pid_t pid_ = -1;
    FILE* in_ = nullptr;
    FILE* out_ = nullptr;
    bool playing_ = false;
};

enum class Holder { None, GameCopy, SqliteLock };
enum class Outcome {
    Kept,       // the file is left byte for byte, its progress played; nothing is saved to it
    Untouched,  // the file is left byte for byte, unread; nothing is saved to it
    Aside,      // the file is moved aside whole, and a fresh store saves
    Corrected,  // the store is read, its unfit values stored as corrected
    Left,       // what is there is left where it is and as it is; the game plays, nothing is saved
    Numbers,    // the store is read, its values stored as text read as numbers, the others deleted
    SideAside,  // the odd side file is moved aside whole, and the store is read and saved as usual
};

struct StoreCase {
    const char* name;
    Holder holder;
    bool asPlayer;  // run as the user the permission modes are for
    // Makes the store in `folder` (the store is folder/store.sqlite); false: not possible here.
    bool (*prepare)(const fs::path& folder, const User& player);
    Outcome outcome;
    const char* cause;  // a part of the one error line
};

void PrintTo(const StoreCase& c, std::ostream* os) { *os << c.name; }

const std::vector<std::pair<std::string, std::string>> kProgress = {
    {"money", "100"}, {"level", "2"}, {"isLocked4", "0"}, {"customerSpawnCount", "1"}, {"cameraTier", "0"}};

fs::path StoreIn(const fs::path& folder) { return folder / "store.sqlite"; }

// The player's own file and folder, as a store on their machine.
void Own(const fs::path& path, const User& player) {
    if (player.drop) (void)!chown(path.c_str(), player.uid, player.gid);
}

bool Progress(const fs::path& folder, const User&) {
    WriteStore(StoreIn(folder), kProgress);
    return true;
}

bool ReadOnlyFile(const fs::path& folder, const User& player) {
    WriteStore(StoreIn(folder), kProgress);
    Own(folder, player);
    Own(StoreIn(folder), player);
    chmod(StoreIn(folder).c_str(), 0444);
    return true;
}

bool ReadOnlyFolder(const fs::path& folder, const User& player) {
    WriteStore(StoreIn(folder), kProgress);
    Own(StoreIn(folder), player);
    chmod(folder.c_str(), 0555);
    return true;
}

bool AnotherOwnersFile(const fs::path& folder, const User& player) {
    if (!player.drop) return false;  // only root can give a file to another user
    WriteStore(StoreIn(folder), kProgress);
    Own(folder, player);
    chmod(StoreIn(folder).c_str(), 0644);  // root's, readable by all
    return true;
}

bool NoPermission(const fs::path& folder, const User& player) {
    WriteStore(StoreIn(folder), kProgress);
    Own(folder, player);
    Own(StoreIn(folder), player);
    chmod(StoreIn(folder).c_str(), 0000);
    return true;
}

// A home folder the player cannot write in: the store's folder is not there and cannot be made.
bool AFolderThatCannotBeMade(const fs::path& folder, const User&) {
    fs::remove(folder);
    chmod(folder.parent_path().c_str(), 0555);
    return true;
}

bool AView(const fs::path& folder, const User&) {
    Exec(StoreIn(folder),
         "CREATE TABLE t (a, b); INSERT INTO t VALUES ('money', 100);"
         "CREATE VIEW prefs AS SELECT a AS key, b AS value FROM t;");
    return true;
}

bool NoUniqueKey(const fs::path& folder, const User&) {
    Exec(StoreIn(folder), "CREATE TABLE prefs (key TEXT, value); INSERT INTO prefs VALUES ('money', 100);");
    return true;
}

// A prefs table of the game's shape but for its value column, declared with a type that turns the
// values the game writes into others: NUMERIC keeps 2.0 as the integer 2, REAL keeps 2 as 2.0.
bool NumericValues(const fs::path& folder, const User&) {
    Exec(StoreIn(folder), "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value NOU NULL) WITHOUT ROWID;"
                          "INSERT INTO prefs VALUES ('money', 100), ('succeedAmountFood', 0.0);");
    return true;
}

bool RealValues(const fs::path& folder, const User&) {
    Exec(StoreIn(folder), "CREATE TABLE prefs (key TEXT PRIMARY KEY, value REAL); INSERT INTO prefs VALUES ('money', 100);");
    return true;
}

// A table whose key column takes numbers only: no key the game writes fits it.
bool NumberKeys(const fs::path& folder, const User&) {
    Exec(StoreIn(folder), "CREATE TABLE prefs (key INTEGER PRIMARY KEY, value); INSERT INTO prefs VALUES (1, 100);");
    return true;
}

// A store whose rows are out of their keys' order (two keys swapped in the file): a save of
// "level" would find no row for it and add a second one.
bool KeysOutOfOrder(const fs::path& folder, const User&) {
    WriteStore(StoreIn(folder), {{"level", "3"}, {"lives", "0"}});
    std::string bytes = Bytes(StoreIn(folder));
    const auto level = bytes.find("level");
    const auto lives = bytes.find("lives");
    if (level == std::string::npos || lives == std::string::npos) {
        ADD_FAILURE() << "the keys are not written as they are in the file";
        return true;
    }
    bytes.replace(level, 5, "lives");
    bytes.replace(lives, 5, "level");
    std::ofstream(StoreIn(folder), std::ios::binary) << bytes;
    return true;
}

bool OneByte(const fs::path& folder, const User&) {
    std::ofstream(StoreIn(folder), std::ios::binary) << 'x';
    return true;
}

bool NamedPipe(const fs::path& folder, const User&) { return mkfifo(StoreIn(folder).c_str(), 0644) == 0; }

bool Socket(const fs::path& folder, const User&) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = StoreIn(folder).string();
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    const bool bound = fd >= 0 && bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0) close(fd);  // the socket's file stays, with nobody listening
    return bound;
}

bool LinkToADevice(const fs::path& folder, const User&) {
    fs::create_symlink("/dev/null", StoreIn(folder));
    return true;
}

bool AFolder(const fs::path& folder, const User&) {
    fs::create_directory(StoreIn(folder));
    return true;
}

// A store of the game's with one field of its header out of range: the schema format, 1 to 4.
bool SchemaFormatOutOfRange(const fs::path& folder, const User&) {
    WriteStore(StoreIn(folder), kProgress);
    std::string bytes = Bytes(StoreIn(folder));
    bytes.replace(44, 4, std::string("\0\0\0\x09", 4));
    std::ofstream(StoreIn(folder), std::ios::binary) << bytes;
    return true;
}

// Values as text and as bytes: those that spell numbers and those that do not.
bool TextValues(const fs::path& folder, const User&) {
    WriteStore(StoreIn(folder), {{"money", "'12'"},
                                 {"level", "'lots'"},
                                 {"isLocked4", "x'30'"},
                                 {"customerSpawnCount", "'1'"},
                                 {"cameraTier", "x'00ff'"},
                                 {"succeedAmountFood", "'0.5'"}});
    return true;
}

bool ReadOnlyFolderOfALoggedStore(const fs::path& folder, const User& player) {
    WriteLoggedStore(StoreIn(folder), kProgress);
    Own(StoreIn(folder), player);
    chmod(folder.c_str(), 0555);
    return true;
}

bool ReadOnlyLoggedStoreInAReadOnlyFolder(const fs::path& folder, const User& player) {
    WriteLoggedStore(StoreIn(folder), kProgress);
    Own(StoreIn(folder), player);
    chmod(StoreIn(folder).c_str(), 0444);
    chmod(folder.c_str(), 0555);
    return true;
}

// A store whose last commit is in its log, its own header damaged: the log must go with it.
bool DamagedWithALog(const fs::path& folder, const User&) {
    WriteStoreWithALog(StoreIn(folder));
    std::string bytes = Bytes(StoreIn(folder));
    bytes.replace(0, 16, "not a store file");
    std::ofstream(StoreIn(folder), std::ios::binary) << bytes;
    return true;
}

// A side file that is not a regular file, beside a store of the game's with progress.
template <const char* Ending, bool Logged>
bool OddSide(const fs::path& folder, bool (*make)(const fs::path& side)) {
    if (Logged)
        WriteLoggedStore(StoreIn(folder), kProgress);
    else
        WriteStore(StoreIn(folder), kProgress);
    return make(WithEnding(StoreIn(folder), Ending));
}

bool MakePipe(const fs::path& side) { return mkfifo(side.c_str(), 0644) == 0; }
bool MakeFolder(const fs::path& side) { return fs::create_directory(side); }
bool MakeSocket(const fs::path& side) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = side.string();
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    const bool bound = fd >= 0 && bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0) close(fd);  // the socket's file stays, with nobody listening
    return bound;
}
// To a file elsewhere, empty, as one that once held a log would be after a quit.
bool MakeLinkToAFile(const fs::path& side) {
    std::ofstream(side.parent_path().parent_path() / "elsewhere-wal").close();
    fs::create_symlink("../elsewhere-wal", side);
    return true;
}
bool MakeLinkToNothing(const fs::path& side) {
    fs::create_symlink("nothing-here", side);
    return true;
}

constexpr char kJournal[] = "-journal";
constexpr char kLog[] = "-wal";
constexpr char kLogIndex[] = "-shm";

bool NamedPipeForTheLog(const fs::path& folder, const User&) { return OddSide<kLog, false>(folder, MakePipe); }
bool NamedPipeForTheLogIndex(const fs::path& folder, const User&) { return OddSide<kLogIndex, true>(folder, MakePipe); }
bool FolderForTheLog(const fs::path& folder, const User&) { return OddSide<kLog, true>(folder, MakeFolder); }
bool FolderForTheLogIndex(const fs::path& folder, const User&) { return OddSide<kLogIndex, true>(folder, MakeFolder); }
bool FolderForTheJournal(const fs::path& folder, const User&) { return OddSide<kJournal, false>(folder, MakeFolder); }
bool SocketForTheJournal(const fs::path& folder, const User&) { return OddSide<kJournal, false>(folder, MakeSocket); }
bool LinkForTheLog(const fs::path& folder, const User&) { return OddSide<kLog, true>(folder, MakeLinkToAFile); }
bool LinkToNothingForTheLogIndex(const fs::path& folder, const User&) {
    return OddSide<kLogIndex, true>(folder, MakeLinkToNothing);
}
// Where nothing can be moved: the side file stays, and so does everything else.
bool FolderForTheLogInAReadOnlyFolder(const fs::path& folder, const User& player) {
    if (!OddSide<kLog, true>(folder, MakeFolder)) return false;
    Own(StoreIn(folder), player);
    chmod(folder.c_str(), 0555);
    return true;
}

bool UnfitValues(const fs::path& folder, const User&) {
    WriteStore(StoreIn(folder), {{"money", "5000000000"},
                                 {"level", "0"},
                                 {"createFoodIndex", "-2"},
                                 {"sound", "0.0"},
                                 {"isLocked4", "0"},
                                 {"customerSpawnCount", "1"},
                                 {"cameraTier", "0"},
                                 {"succeedAmountFood", "0.5"}});
    return true;
}

const StoreCase kCases[] = {
    {"HeldByAnotherCopyOfTheGame", Holder::GameCopy, false, Progress, Outcome::Untouched,
     "is in use by another copy of the game"},
    {"LockedByAnotherProgram", Holder::SqliteLock, false, Progress, Outcome::Untouched,
     "is locked by another program (process "},
    {"ReadOnlyFile", Holder::None, true, ReadOnlyFile, Outcome::Kept,
     "cannot be written (the file is read-only for this user); progress will not be saved"},
    {"ReadOnlyFolder", Holder::None, true, ReadOnlyFolder, Outcome::Kept,
     "is read-only for this user); progress will not be saved"},
    {"ReadOnlyFolderOfALoggedStore", Holder::None, true, ReadOnlyFolderOfALoggedStore, Outcome::Kept,
     "is read-only for this user); progress will not be saved"},
    {"ReadOnlyLoggedStoreInAReadOnlyFolder", Holder::None, true, ReadOnlyLoggedStoreInAReadOnlyFolder, Outcome::Kept,
     "cannot be written (the file is read-only for this user); progress will not be saved"},
    {"AnotherUsersFile", Holder::None, true, AnotherOwnersFile, Outcome::Kept,
     "cannot be written (the file is read-only for this user); progress will not be saved"},
    {"AFolderThatCannotBeMade", Holder::None, true, AFolderThatCannotBeMade, Outcome::Left,
     "greengrocer cannot be made: Permission denied); progress will not be saved"},
    {"NoPermissionToRead", Holder::None, true, NoPermission, Outcome::Untouched,
     "cannot be read (Permission denied); it is left as it is, and progress will not be saved"},
    {"AViewInsteadOfATable", Holder::None, false, AView, Outcome::Aside, "its prefs is a view, not a table"},
    {"NoUniqueKey", Holder::None, false, NoUniqueKey, Outcome::Aside, "its prefs table has no unique key"},
    {"ValuesTurnedIntoIntegers", Holder::None, false, NumericValues, Outcome::Aside,
     "its prefs table does not keep the values written to it (a float came back as an integer)"},
    {"ValuesTurnedIntoFloats", Holder::None, false, RealValues, Outcome::Aside,
     "its prefs table does not keep the values written to it (an integer came back as a float)"},
    {"KeysThatMustBeNumbers", Holder::None, false, NumberKeys, Outcome::Aside,
     "its prefs table refuses the values written to it (datatype mismatch)"},
    {"KeysOutOfOrder", Holder::None, false, KeysOutOfOrder, Outcome::Aside, "row not in PRIMARY KEY order for prefs"},
    {"OneByteFile", Holder::None, false, OneByte, Outcome::Aside, "it is not an SQLite file"},
    {"SchemaFormatOutOfRange", Holder::None, false, SchemaFormatOutOfRange, Outcome::Aside,
     "(its header is damaged: a schema format of 9, where 4 is the last)"},
    {"ANamedPipe", Holder::None, false, NamedPipe, Outcome::Aside, "(it is a named pipe, not a file); it was moved to"},
    {"ASocket", Holder::None, false, Socket, Outcome::Aside, "(it is a socket, not a file); it was moved to"},
    {"ALinkToADevice", Holder::None, false, LinkToADevice, Outcome::Left,
     "is a device, not a file: it cannot be used as a store; progress will not be saved"},
    {"AFolder", Holder::None, false, AFolder, Outcome::Left,
     "is a folder, not a file: it cannot be used as a store; progress will not be saved"},
    {"DamagedWithALog", Holder::None, false, DamagedWithALog, Outcome::Aside, "(it is not an SQLite file)"},
    {"ANamedPipeForTheLog", Holder::None, false, NamedPipeForTheLog, Outcome::SideAside,
     "had a named pipe, not a file, at "},
    {"ANamedPipeForTheLogIndex", Holder::None, false, NamedPipeForTheLogIndex, Outcome::SideAside,
     "had a named pipe, not a file, at "},
    {"AFolderForTheLog", Holder::None, false, FolderForTheLog, Outcome::SideAside, "had a folder, not a file, at "},
    {"AFolderForTheLogIndex", Holder::None, false, FolderForTheLogIndex, Outcome::SideAside,
     "had a folder, not a file, at "},
    {"AFolderForTheJournal", Holder::None, false, FolderForTheJournal, Outcome::SideAside,
     "had a folder, not a file, at "},
    {"ASocketForTheJournal", Holder::None, false, SocketForTheJournal, Outcome::SideAside,
     "had a socket, not a file, at "},
    {"ALinkForTheLog", Holder::None, false, LinkForTheLog, Outcome::SideAside, "had a symbolic link, not a file, at "},
    {"ALinkToNothingForTheLogIndex", Holder::None, false, LinkToNothingForTheLogIndex, Outcome::SideAside,
     "had a symbolic link, not a file, at "},
    {"AFolderForTheLogInAReadOnlyFolder", Holder::None, true, FolderForTheLogInAReadOnlyFolder, Outcome::Left,
     "store.sqlite-wal, which could not be moved aside: it cannot be used as a store; progress will not be saved"},
    {"ValuesAsText", Holder::None, false, TextValues, Outcome::Numbers,
     "held values that are not numbers; they are deleted, and the game starts them anew: \"cameraTier\", \"level\""},
    {"ValuesThatDoNotFit", Holder::None, false, UnfitValues, Outcome::Corrected,
     "money 5000000000 as 2147483647, sound 0 (a float) as 0"},
};

class StoreCases : public ::testing::TestWithParam<StoreCase> {
protected:
    void SetUp() override {
        // Others may pass through the test's folders, as through a home folder.
        for (fs::path p = dir.Path(); !p.empty() && p != p.root_path(); p = p.parent_path()) {
            struct stat info {};
            if (stat(p.c_str(), &info) != 0 || (p != dir.Path() && !(info.st_mode & S_IXOTH)))
                GTEST_SKIP() << p << " cannot be entered by another user";
        }
        chmod(dir.Path().c_str(), 0755);
        fs::create_directories(folder);
        std::ofstream(script) << "wait 0.5\nstate\n";
    }
    void TearDown() override {
        chmod(folder.c_str(), 0755);  // so that the folder can go
        chmod(dir.Path().c_str(), 0755);
    }
    // The files set aside, but for their side files.
    std::vector<fs::path> SetAside() const {
        std::vector<fs::path> found;
        if (!fs::exists(folder)) return found;
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            bool side = false;
            for (const char* ending : kSideFiles)
                side = side || (name.size() > std::strlen(ending) && name.ends_with(ending));
            if (Contains(name, ".corrupt-") && !side) found.push_back(entry.path());
        }
        return found;
    }
    // What lies at the store's side files, by ending; nothing for those that are absent.
    std::map<std::string, std::string> Sides(const fs::path& of) const {
        std::map<std::string, std::string> sides;
        for (const char* ending : kSideFiles)
            if (const std::string what = Snapshot(WithEnding(of, ending)); what != "<nothing>") sides[ending] = what;
        return sides;
    }

    testsupport::TempDir dir;
    fs::path folder = dir / "greengrocer";
    fs::path store = StoreIn(folder);
    fs::path script = dir / "script.txt";
};

TEST_P(StoreCases, StartsSaysWhyInOneLineAndLosesNothing) {
    const StoreCase& c = GetParam();
    const User player = PlayerUser();
    if (!c.prepare(folder, player)) GTEST_SKIP() << "only root can give a file to another user";

    std::unique_ptr<GameCopy> copy;
    std::unique_ptr<testsupport::SqliteHolder> lock;
    if (c.holder == Holder::GameCopy) {
        copy = std::make_unique<GameCopy>(store);
        ASSERT_TRUE(copy->Playing());
    } else if (c.holder == Holder::SqliteLock) {
        lock = std::make_unique<testsupport::SqliteHolder>(store);
        ASSERT_TRUE(lock->Take());
    }
    const std::string before = Snapshot(store);
    const auto sidesBefore = Sides(store);
    ASSERT_FALSE(before.empty());
    // Something to save, where the store saves as usual.
    if (c.outcome == Outcome::SideAside) std::ofstream(script) << "wait 0.5\nstate\npref int money 150\n";

    const GameRun run = RunGame(store, script, dir.Path(), c.asPlayer ? &player : nullptr);
    ASSERT_FALSE(run.timedOut) << "the start waits on the file";
    ASSERT_NE(run.status, 126) << "cannot run as another user";
    const bool held = c.holder != Holder::None;
    EXPECT_EQ(run.status, held ? 1 : 0) << run.err;
    ASSERT_EQ(run.errors.size(), 1u) << run.err;
    EXPECT_TRUE(Contains(run.errors[0], c.cause)) << run.errors[0];
    if (lock) {
        EXPECT_TRUE(Contains(run.errors[0], "(process " + std::to_string(lock->Pid()) + "), not by this game"))
            << "the other program's process: " << run.errors[0];
    }
    if (c.outcome != Outcome::Corrected) {
        EXPECT_TRUE(Contains(run.errors[0], store.string())) << "the line names the file: " << run.errors[0];
    }
    if (held) {
        EXPECT_EQ(run.out, "") << "a held store ends the start";
    } else {
        EXPECT_TRUE(Contains(run.out, "\"frame\":30,")) << "the game plays: " << run.out;
    }

    switch (c.outcome) {
        case Outcome::Kept:
        case Outcome::Untouched:
        case Outcome::Left:
            EXPECT_EQ(Snapshot(store), before) << "the file is left as it was";
            EXPECT_EQ(Sides(store), sidesBefore) << "its side files are left as they were";
            EXPECT_TRUE(SetAside().empty());
            if (c.outcome == Outcome::Kept) {
                EXPECT_TRUE(Contains(run.out, "\"money\":100,")) << "the progress that was there is played: " << run.out;
            }
            break;
        case Outcome::Aside: {
            const auto aside = SetAside();
            ASSERT_EQ(aside.size(), 1u);
            EXPECT_EQ(Snapshot(aside[0]), before) << "the file is kept whole under its new name";
            EXPECT_EQ(Sides(aside[0]), sidesBefore) << "its side files go with it, whole";
            EXPECT_EQ(Rows(store).count("stale"), 0u) << "the fresh store replays no log of the old one";
            EXPECT_TRUE(Contains(run.errors[0], aside[0].string())) << run.errors[0];
            const auto rows = Rows(store);
            EXPECT_EQ(rows.count("customerSpawnCount"), 1u) << "a fresh store saves";
            EXPECT_EQ(rows.count("succeedAmountFood"), 1u) << "a fresh store saves";
            break;
        }
        case Outcome::Corrected: {
            EXPECT_TRUE(SetAside().empty());
            const auto rows = Rows(store);
            EXPECT_EQ(rows.at("money"), "2147483647");
            EXPECT_EQ(rows.at("level"), "1");
            EXPECT_EQ(rows.at("createFoodIndex"), "0");
            EXPECT_EQ(rows.at("sound"), "0");
            EXPECT_EQ(rows.at("isLocked4"), "0") << "the shelf bought stays bought";
            EXPECT_EQ(rows.at("succeedAmountFood"), "0.5");
            EXPECT_TRUE(Contains(run.out, "\"money\":2147483647,\"level\":1,")) << run.out;
            for (const char* note : {"level 0 as 1", "createFoodIndex -2 as 0"})
                EXPECT_TRUE(Contains(run.errors[0], note)) << run.errors[0];
            break;
        }
        case Outcome::SideAside: {
            EXPECT_TRUE(Contains(run.out, "\"money\":100,")) << "the progress that was there is played: " << run.out;
            EXPECT_EQ(Rows(store).at("money"), "150") << "the store saves";
            for (const auto& aside : SetAside())
                EXPECT_FALSE(aside.filename().string().starts_with(store.filename().string() + ".corrupt-"))
                    << "the store itself was set aside: " << aside;
            // The odd one is kept whole under its new name, and nothing odd is left in its place.
            ASSERT_EQ(sidesBefore.size(), 1u);
            const auto& [ending, odd] = *sidesBefore.begin();
            const auto aside = SetAside();
            ASSERT_EQ(aside.size(), 1u);
            EXPECT_TRUE(aside[0].filename().string().starts_with(WithEnding(store, ending.c_str()).filename().string() + ".corrupt-"))
                << aside[0];
            EXPECT_EQ(Snapshot(aside[0]), odd);
            EXPECT_TRUE(Contains(run.errors[0], "it was moved to " + aside[0].string())) << run.errors[0];
            const std::string now = Snapshot(WithEnding(store, ending.c_str()));
            EXPECT_TRUE(now == "<nothing>" || now[0] != '<') << ending << " is now " << now;
            break;
        }
        case Outcome::Numbers: {
            EXPECT_TRUE(SetAside().empty());
            EXPECT_TRUE(Contains(run.out, "\"money\":12,\"level\":1,")) << run.out;
            const auto rows = Rows(store);
            EXPECT_EQ(rows.at("money"), "12");
            EXPECT_EQ(rows.at("isLocked4"), "0");
            EXPECT_EQ(rows.at("customerSpawnCount"), "1");
            EXPECT_EQ(rows.at("succeedAmountFood"), "0.5");
            for (const auto& [key, value] : rows)
                EXPECT_TRUE(value[0] != '\'' && value[0] != 'X') << key << " is still stored as " << value;
            break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Store, StoreCases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<StoreCase>& info) { return std::string(info.param.name); });

// A save of a game that has bought shelf 4 (which moved the camera to tier 1 and brought the second
// row's locks) and the first customer place (lock 13), every key as the game writes it: the game
// started on it shows both bought, the place's customer comes, and the file holds the same rows.
TEST(StoreSave, AShelfAndAPlaceBoughtAreReadAndWrittenBackTheSame) {
    std::vector<std::pair<std::string, std::string>> save = {
        {"Tavora", "1"}, {"cameraTier", "1"}, {"createCustomerIndex", "0"}, {"createFoodIndex", "0"},
        {"customerSpawnCount", "2"}, {"money", "100"}, {"succeedAmountFood", "0.0"}};
    for (int id = 1; id <= 15; ++id) save.emplace_back("customerOpened" + std::to_string(id), id == 13 ? "1" : "0");
    for (int id = 1; id <= 12; ++id) {
        save.emplace_back("isLocked" + std::to_string(id), id <= 4 ? "0" : "1");
        save.emplace_back("isOpened" + std::to_string(id), id >= 4 && id <= 8 ? "1" : "0");
    }
    testsupport::TempDir dir;
    const fs::path store = StoreIn(dir.Path());
    WriteStore(store, save);
    const fs::path script = dir / "script.txt";
    std::ofstream(script) << "wait-until 2 customers# 2\n"
                             "expect cameraTier 1\n"
                             "expect customerSpawnCount 2\n"
                             "expect platforms.3.locked false\n"
                             "expect platforms.4.lock true\n"
                             "wait-until 3 customers.1.phase \"waiting\"\n"
                             "expect customers.1.place 1\n"
                             "quit\n";
    const GameRun run = RunGame(store, script, dir.Path(), nullptr);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.errors.empty()) << run.errors.front();
    EXPECT_FALSE(Contains(run.out, "\"error\"")) << run.out;
    const auto rows = Rows(store);
    for (const auto& [key, value] : save) {
        const auto it = rows.find(key);
        EXPECT_TRUE(it != rows.end() && it->second == value) << key << " was " << value;
    }
}

// ---- A full disk at the start -------------------------------------------------------------------

// The program on a disk with no room for anything more: no file it writes can grow (a write past a
// file's end fails, as on a full disk; SIGXFSZ, which would end it, is ignored as a full disk sends
// none). Spoken to through pipes, which the limit does not reach. Room() gives it room again.
class GameWithoutRoom {
public:
    explicit GameWithoutRoom(const fs::path& store) {
        std::string binary = GG_BINARY;
        std::vector<std::string> args = {binary, "--headless", "--store", store.string()};
        const testsupport::PipedChild child = testsupport::ForkPiped([&](int in, int out) {
            dup2(in, 0);
            dup2(out, 1);
            dup2(open("/dev/null", O_WRONLY), 2);
            signal(SIGXFSZ, SIG_IGN);
            const rlimit none{0, RLIM_INFINITY};
            if (setrlimit(RLIMIT_FSIZE, &none) != 0) _exit(126);
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(binary.c_str(), argv.data());
            _exit(127);
        });
        pid_ = child.pid;
        if (pid_ < 0) return;
        in_ = fdopen(child.toChild, "w");
        out_ = fdopen(child.fromChild, "r");
    }
    ~GameWithoutRoom() { Quit(); }

    // Commands, and the next line of answer (`state` has one; `pref` none, but for an error).
    std::string Say(const std::string& commands) {
        fputs(commands.c_str(), in_);
        fflush(in_);
        std::string line;
        for (int c; (c = fgetc(out_)) != EOF && c != '\n';) line.push_back(static_cast<char>(c));
        return line;
    }
    bool Room() const {
        const rlimit all{RLIM_INFINITY, RLIM_INFINITY};
        return prlimit(pid_, RLIMIT_FSIZE, &all, nullptr) == 0;
    }
    // Quits; the exit status.
    int Quit() {
        if (pid_ <= 0) return status_;
        fputs("quit\n", in_);
        fclose(in_);
        int status = 0;
        waitpid(pid_, &status, 0);
        fclose(out_);
        pid_ = -1;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return status_;
    }

private:
    pid_t pid_ = -1;
    FILE* in_ = nullptr;
    FILE* out_ = nullptr;
    int status_ = -1;
};

// The log lines of one level that a state line reports.
std::vector<std::string> LogLines(const std::string& state, const std::string& level) {
    std::vector<std::string> lines;
    const std::string start = "[\"log\",\"" + level + "\",\"";
    for (std::size_t at = state.find(start); at != std::string::npos; at = state.find(start, at + 1)) {
        const std::size_t from = at + start.size();
        lines.push_back(state.substr(from, state.find("\"]", from) - from));
    }
    return lines;
}

struct StoreOnAFullDisk {
    const char* name;
    bool (*prepare)(const fs::path& folder);
    long long money;  // what the store holds
};

bool LoggedStoreAtRest(const fs::path& folder) {
    WriteLoggedStore(StoreIn(folder), kProgress);
    return true;
}
bool StoreSavedThroughItsJournal(const fs::path& folder) {
    WriteStore(StoreIn(folder), kProgress);
    return true;
}
bool LoggedStoreAfterAKill(const fs::path& folder) {
    WriteStoreWithALog(StoreIn(folder));
    return true;
}
bool NoStoreYet(const fs::path&) { return true; }

TEST(StoreOnAFullDisk, IsPlayedAsItIsAndSavedOnceThereIsRoomWhileASecondCopyIsStillRefused) {
    const StoreOnAFullDisk cases[] = {
        {"a store in the log's way at rest, whose log and index cannot be made", LoggedStoreAtRest, 100},
        {"a store saved through its journal, which cannot be written", StoreSavedThroughItsJournal, 100},
        {"a store with its log and index left by a killed game", LoggedStoreAfterAKill, 100},
        {"no store yet, none can be made", NoStoreYet, 0},
    };
    signal(SIGXFSZ, SIG_IGN);  // for prlimit's children: this process writes no file past a limit
    for (const StoreOnAFullDisk& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        const fs::path folder = dir / "greengrocer";
        const fs::path store = StoreIn(folder);
        fs::create_directories(folder);
        ASSERT_TRUE(c.prepare(folder));
        const bool killed = fs::exists(WithEnding(store, "-wal"));

        GameWithoutRoom game(store);
        const std::string start = game.Say("state\n");
        ASSERT_TRUE(Contains(start, "\"frame\"")) << start;
        EXPECT_TRUE(Contains(start, "\"money\":" + std::to_string(c.money) + ",")) << "the progress is played: " << start;
        std::vector<std::string> errors = LogLines(start, "error");

        // Another copy started meanwhile finds the store in use.
        const fs::path script = dir / "script.txt";
        std::ofstream(script) << "state\n";
        const GameRun second = RunGame(store, script, dir.Path(), nullptr);
        EXPECT_EQ(second.status, 1) << second.err;
        ASSERT_EQ(second.errors.size(), 1u) << second.err;
        EXPECT_TRUE(Contains(second.errors[0], "is in use by another copy of the game")) << second.errors[0];

        const std::string full = game.Say("pref int money 150\nstate\n");
        ASSERT_TRUE(Contains(full, "\"frame\"")) << full;
        EXPECT_TRUE(Contains(full, "\"money\":150")) << "the store has what the game wrote: " << full;
        for (const auto& line : LogLines(full, "error")) errors.push_back(line);
        // One line for it all: at the start, or at the first save that finds no room.
        ASSERT_EQ(errors.size(), 1u) << start << full;
        EXPECT_TRUE(Contains(errors[0], store.string())) << errors[0];
        EXPECT_TRUE(Contains(errors[0], "saving is tried again") || Contains(errors[0], "kept for the next save"))
            << errors[0];

        ASSERT_TRUE(game.Room());
        std::this_thread::sleep_for(std::chrono::milliseconds(1100));  // a save is tried once a second at most
        const std::string saved = game.Say("pref int money 160\nstate\n");
        ASSERT_TRUE(Contains(saved, "\"frame\"")) << saved;
        EXPECT_TRUE(LogLines(saved, "error").empty()) << saved;
        const auto infos = LogLines(saved, "info");
        EXPECT_TRUE(std::count(infos.begin(), infos.end(), "the store " + store.string() + " is saved again") == 1)
            << saved;
        EXPECT_EQ(game.Quit(), 0);

        const auto rows = Rows(store);
        EXPECT_EQ(rows.at("money"), "160");
        EXPECT_EQ(rows.count("customerSpawnCount"), 1u);
        if (c.money) {
            EXPECT_EQ(rows.at("level"), "2") << "what was there stays";
        }
        if (killed) {
            EXPECT_EQ(rows.at("stale"), "7") << "the killed game's last commit, in its log, is kept";
        }
    }
}

}  // namespace
