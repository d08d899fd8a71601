#pragma once
// The real greengrocer program as a child process, spoken to through its standard input and
// output: for tests of what only a whole process shows (a kill, an exit status).

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/PipedChild.h"

namespace testsupport {

class Program {
public:
    // Starts `binary` with `args`; Running() tells whether that worked.
    Program(const std::string& binary, const std::vector<std::string>& args) {
        const PipedChild child = StartPiped(binary, args);
        pid_ = child.pid;
        if (pid_ < 0) return;
        in_ = fdopen(child.toChild, "w");
        out_ = fdopen(child.fromChild, "r");
    }
    ~Program() {
        if (pid_ > 0 && !finished_) Kill();
        Finish();
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool Running() const { return pid_ > 0 && in_ && out_; }

    // Sends lines (each ends with a newline) at once.
    void Send(const std::string& lines) {
        if (!in_) return;
        std::fputs(lines.c_str(), in_);
        std::fflush(in_);
    }
    // The next line the program prints, or "" at its end.
    std::string ReadLine() {
        std::string line;
        if (!out_) return line;
        for (int c; (c = std::fgetc(out_)) != EOF;) {
            if (c == '\n') return line;
            line.push_back(static_cast<char>(c));
        }
        return line;
    }
    void Kill() {
        if (pid_ > 0) ::kill(pid_, SIGKILL);
    }
    // Closes its input and waits for it to end; the wait status.
    int Finish() {
        if (in_) {
            std::fclose(in_);
            in_ = nullptr;
        }
        if (pid_ > 0 && !finished_) {
            waitpid(pid_, &status_, 0);
            finished_ = true;
        }
        if (out_) {
            std::fclose(out_);
            out_ = nullptr;
        }
        return status_;
    }

private:
    pid_t pid_ = -1;
    FILE* in_ = nullptr;
    FILE* out_ = nullptr;
    bool finished_ = false;
    int status_ = 0;
};

}  // namespace testsupport
