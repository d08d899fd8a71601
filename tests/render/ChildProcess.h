#pragma once
// Some back-end behaviour depends on what the process saw when a library first started (no
// display, no sound card), so such a test runs itself again in a child process with the
// environment it needs, and the parent checks the child's outcome.

#include <map>
#include <optional>
#include <string>

namespace rendertest {

inline constexpr const char* kChildVariable = "GG_TEST_CHILD";

struct ChildResult {
    int exitCode = -1;
    std::string output;  // standard output and error together
    bool RanOneTest() const { return output.find("[  PASSED  ] 1 test.") != std::string::npos; }
};

// True inside a child started by RunTestInChild.
bool InChild();
// Runs the test `suite.name` of this program in a child process whose environment is this one's
// with `changes` applied (a value of nullopt removes the variable).
ChildResult RunTestInChild(const std::string& test, const std::map<std::string, std::optional<std::string>>& changes);
// The name of the running test, as RunTestInChild takes it.
std::string CurrentTestName();

}  // namespace rendertest
