#include "platform/desktop/SqliteFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

namespace platform::sqlite {

namespace {

// What kind of thing a mode says a path is, for a line; empty for a regular file.
const char* NotAFileKind(mode_t mode) {
    if (S_ISREG(mode)) return "";
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISLNK(mode)) return "a symbolic link";
    return "not a file";
}

// A pipe or a socket can be moved aside like a file; a folder or a device stays where it is.
bool Movable(mode_t mode) { return S_ISFIFO(mode) || S_ISSOCK(mode); }

bool Present(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

// A name beside `path` for a file set aside: path + ".corrupt-TIME", with a count after it when
// that is taken (by the name itself or by one of its side files); empty when none is free.
std::filesystem::path NameAside(const std::filesystem::path& path) {
    const auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string suffix = ".corrupt-";
        suffix.append(std::to_string(stamp));
        if (attempt) suffix.append("-").append(std::to_string(attempt));
        const std::filesystem::path target = WithEnding(path, suffix.c_str());
        bool taken = Present(target);
        for (const char* ending : kSideFiles) taken = taken || Present(WithEnding(target, ending));
        if (!taken) return target;
    }
    return {};
}

}  // namespace

std::filesystem::path WithEnding(const std::filesystem::path& path, const char* ending) {
    std::filesystem::path with = path;
    with += ending;
    return with;
}

std::filesystem::path SideFilesBase(const std::filesystem::path& store) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(store, ec)) return store;
    const std::filesystem::path target = std::filesystem::weakly_canonical(store, ec);
    return ec ? store : target;
}

std::vector<OddSideFile> MoveOddSideFilesAside(const std::filesystem::path& store) {
    std::vector<OddSideFile> odd;
    for (const char* ending : kSideFiles) {
        const std::filesystem::path side = WithEnding(SideFilesBase(store), ending);
        struct stat info {};
        if (::lstat(side.c_str(), &info) != 0 || S_ISREG(info.st_mode)) continue;
        OddSideFile file{side, NotAFileKind(info.st_mode), NameAside(side)};
        std::error_code ec;
        if (!file.to.empty()) std::filesystem::rename(side, file.to, ec);
        if (ec) file.to.clear();
        odd.push_back(std::move(file));
    }
    return odd;
}

// A symbolic link is looked through, as SQLite opens what it names. SQLite would also read a file
// too short for its header as an empty database and write over it, and takes a header with a
// field out of its range for a file it cannot write or read only when the first statement fails.
Outcome LookAtFiles(const std::filesystem::path& store, std::string& problem) {
    struct stat look {};
    // Absent: a first start; anything else SQLite says. A link that names nothing yet is a first
    // start too.
    if (::stat(store.c_str(), &look) == 0 && !S_ISREG(look.st_mode)) {
        const char* kind = NotAFileKind(look.st_mode);
        if (!Movable(look.st_mode)) {
            // The line goes on ": it cannot be used as a store".
            problem = std::string("is ") + kind + ", not a file";
            return Outcome::NotAFile;
        }
        problem = std::string("it is ") + kind + ", not a file";
        return Outcome::Foreign;
    }

    const int fd = ::open(store.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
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

std::filesystem::path MoveAside(const std::filesystem::path& store) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // The side files (a journal, a log and its index) belong to the damaged file, not to the new
    // store, which must never replay them: they go with it. A store that is a symbolic link is
    // moved as the link; the side files beside the file it names stay with that file.
    const bool link = fs::is_symlink(store, ec);
    std::vector<const char*> sides;
    if (!link)
        for (const char* ending : kSideFiles)
            if (Present(WithEnding(store, ending))) sides.push_back(ending);
    const bool there = Present(store);
    if (!there && sides.empty()) return {};
    const fs::path target = NameAside(store);
    if (target.empty()) return {};
    if (there) {
        fs::rename(store, target, ec);
        if (ec) return {};
    }
    for (const char* ending : sides) fs::rename(WithEnding(store, ending), WithEnding(target, ending), ec);
    return there ? target : WithEnding(target, sides.front());
}

}  // namespace platform::sqlite
