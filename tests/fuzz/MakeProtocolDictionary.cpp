// Writes the protocol fuzzer's dictionary at build time: how every command line can start, from
// the runner's table of commands, every control's name, from the table of controls, and then the
// hand-kept words of the file given (targets, fields of the state, keys of the store, values that
// are hard to read). A new command or control is in the dictionary without anyone writing it here.
//
//   make-protocol-dictionary WORDS.dict OUT.dict

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "apps/automation/Automation.h"
#include "apps/automation/Controls.h"

namespace {

// A dictionary entry: the text in double quotes, with quotes, backslashes and what is not
// printable written as escapes.
std::string Entry(const std::string& text) {
    std::string entry = "\"";
    for (const unsigned char c : text) {
        if (c == '"' || c == '\\') {
            entry += '\\';
            entry += static_cast<char>(c);
        } else if (std::isprint(c)) {
            entry += static_cast<char>(c);
        } else {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02x", c);
            entry += escape;
        }
    }
    return entry + "\"";
}

std::vector<std::string> Split(std::string_view text, std::string_view by) {
    std::vector<std::string> parts;
    for (std::size_t at = 0;;) {
        const std::size_t next = text.find(by, at);
        parts.emplace_back(text.substr(at, next == std::string_view::npos ? std::string_view::npos : next - at));
        if (next == std::string_view::npos) return parts;
        at = next + by.size();
    }
}

// A word the protocol takes as it stands ("int" of "pref int KEY VALUE"), not a placeholder for
// what the line puts there ("KEY", "ARG...").
bool Literal(const std::string& word) {
    if (word.empty()) return false;
    for (const unsigned char c : word)
        if (!std::islower(c) && !std::isdigit(c) && c != '-') return false;
    return true;
}

// How a line of the command can start: its name and the literal words of each of its forms, with
// the space that comes next where more follows ("pref int ", "wait ", "state").
std::vector<std::string> Starts(const automation::Automation::Command& command) {
    if (command.args.empty()) return {std::string(command.name)};
    std::vector<std::string> starts;
    for (const std::string& form : Split(command.args, " / ")) {
        std::string start(command.name);
        std::istringstream words(form);
        std::string word;
        bool more = false;
        while (words >> word) {
            if (!Literal(word)) {
                more = true;
                break;
            }
            start += " " + word;
        }
        starts.push_back(more ? start + " " : start);
    }
    return starts;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: make-protocol-dictionary WORDS.dict OUT.dict\n";
        return 2;
    }
    std::ifstream words(argv[1]);
    if (!words) {
        std::cerr << "make-protocol-dictionary: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::ostringstream out;
    out << "# The protocol fuzzer's dictionary, made by the build: do not edit it, edit " << argv[1] << "\n";
    std::set<std::string> written;
    const auto write = [&](const std::string& text) {
        if (written.insert(text).second) out << Entry(text) << "\n";
    };
    out << "# How the runner's commands start\n";
    for (const auto& command : automation::Automation::Commands())
        for (const std::string& start : Starts(command)) write(start);
    out << "# The controls' names\n";
    for (const automation::Control& control : automation::Controls()) write(control.name);
    out << words.rdbuf();
    std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
    file << out.str();
    if (!file.flush()) {
        std::cerr << "make-protocol-dictionary: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
