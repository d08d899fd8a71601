#pragma once
// Small string checks the tests share.

#include <string>

namespace testsupport {

inline bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace testsupport
