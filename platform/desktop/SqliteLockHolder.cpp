#include "platform/desktop/SqliteLockHolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/desktop/SqliteFiles.h"

namespace platform::sqlite {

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

}  // namespace platform::sqlite
