#pragma once
// The game's texts in the player's language. Every text a player reads is written in the code in
// English and marked where it is written: Tr("DEAL") where it is shown, N_("...") in a table whose
// entries are shown later through Tr. xgettext finds the marks and makes the translators' template
// (po/README.md), the translators' files under po/ give each language's words, and the build
// compiles each into the program as GNU gettext's machine object (.mo), which a Catalog reads.
// A text a language does not translate shows in English.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

// One language's translations, from English to that language.
class Catalog {
public:
    // The translations a compiled GNU gettext catalogue (.mo) holds; nothing, with the reason in
    // `error`, for bytes that are not one.
    static std::optional<Catalog> FromMo(std::span<const unsigned char> mo, std::string* error = nullptr);
    // The given pairs of English and translation.
    static Catalog FromPairs(std::vector<std::pair<std::string, std::string>> pairs);

    // The translation of a text, if the catalogue has one.
    std::optional<std::string_view> Find(std::string_view english) const;
    std::size_t Size() const { return entries_.size(); }
    // Every English text the catalogue translates, in byte order.
    std::vector<std::string_view> Originals() const;

private:
    std::vector<std::pair<std::string, std::string>> entries_;  // sorted by the English
};

// Marks a text for translation where it is written, for a table whose entries Texts::Tr shows
// later, and gives it back as it is.
constexpr const char* N_(const char* english) { return english; }

// The language the game speaks: its code as the protocol names it ("en", "de", "pt-BR") and its
// catalogue, which must outlive it (the game's are made once and kept). Made as English, which
// translates nothing.
class Texts {
public:
    Texts() = default;
    Texts(std::string code, const Catalog* catalog) : code_(std::move(code)), catalog_(catalog) {}

    const std::string& Code() const { return code_; }
    // The text in this language: its translation, else the text as written.
    std::string Tr(std::string_view english) const;
    // A text with a whole number in it, written where the text (translated) has "%d": "Level %d".
    std::string Tr(std::string_view english, long long number) const;

private:
    std::string code_ = "en";
    const Catalog* catalog_ = nullptr;
};

}  // namespace engine
