#pragma once
// A child process spoken to through a pipe each way: the tests' other programs (a copy of the
// game, another program holding a store) start here.

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace testsupport {

struct PipedChild {
    pid_t pid = -1;      // -1 when it could not start
    int toChild = -1;    // what the parent writes, the child reads
    int fromChild = -1;  // what the child writes, the parent reads
};

// Forks; the child runs `body(in, out)` with its ends of the pipes and ends there.
template <class Body>
PipedChild ForkPiped(Body&& body) {
    int toChild[2];
    int fromChild[2];
    if (pipe(toChild) != 0) return {};
    if (pipe(fromChild) != 0) {
        close(toChild[0]);
        close(toChild[1]);
        return {};
    }
    const pid_t pid = fork();
    if (pid == 0) {
        close(toChild[1]);
        close(fromChild[0]);
        body(toChild[0], fromChild[1]);
        _exit(0);
    }
    close(toChild[0]);
    close(fromChild[1]);
    if (pid < 0) {
        close(toChild[1]);
        close(fromChild[0]);
        return {};
    }
    return {pid, toChild[1], fromChild[0]};
}

// Starts `binary` with `args`, the pipes as its standard input and output; its standard error is
// the test's, or nothing when `quiet`.
inline PipedChild StartPiped(const std::string& binary, const std::vector<std::string>& args, bool quiet = false) {
    return ForkPiped([&](int in, int out) {
        dup2(in, 0);
        dup2(out, 1);
        if (quiet) dup2(open("/dev/null", O_WRONLY), 2);
        std::vector<std::string> copy = args;
        std::string path = binary;
        std::vector<char*> argv{path.data()};
        for (auto& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(path.c_str(), argv.data());
        _exit(127);
    });
}

}  // namespace testsupport
