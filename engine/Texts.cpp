#include "engine/Texts.h"

#include <algorithm>
#include <cstdint>

namespace engine {

namespace {

// The machine object's layout (GNU gettext's manual, "The Format of GNU MO Files"): a magic number
// that also tells the byte order, a revision, the number of strings, and the offsets of two tables
// of (length, offset) pairs, the originals sorted and the translations in the same order.
constexpr std::uint32_t kMagic = 0x950412de;
constexpr std::uint32_t kMagicSwapped = 0xde120495;

std::uint32_t Word(std::span<const unsigned char> bytes, std::size_t at, bool swapped) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        const unsigned char b = bytes[at + static_cast<std::size_t>(swapped ? i : 3 - i)];
        value = (value << 8) | b;
    }
    return value;
}

bool Fail(std::string* error, const char* why) {
    if (error) *error = why;
    return false;
}

}  // namespace

std::optional<Catalog> Catalog::FromMo(std::span<const unsigned char> mo, std::string* error) {
    const auto read = [&](std::vector<std::pair<std::string, std::string>>& out) {
        if (mo.size() < 28) return Fail(error, "too short for a .mo file");
        const std::uint32_t magic = Word(mo, 0, false);
        if (magic != kMagic && magic != kMagicSwapped) return Fail(error, "not a .mo file");
        const bool swapped = magic == kMagicSwapped;
        if (Word(mo, 4, swapped) >> 16 != 0) return Fail(error, "a .mo file of a revision this game cannot read");
        const std::uint64_t count = Word(mo, 8, swapped);
        const std::uint64_t originals = Word(mo, 12, swapped);
        const std::uint64_t translations = Word(mo, 16, swapped);
        if (originals + count * 8 > mo.size() || translations + count * 8 > mo.size())
            return Fail(error, "a .mo file whose tables run past its end");
        const auto string = [&](std::uint64_t table, std::uint64_t i, std::string& into) {
            const std::uint64_t length = Word(mo, static_cast<std::size_t>(table + i * 8), swapped);
            const std::uint64_t offset = Word(mo, static_cast<std::size_t>(table + i * 8 + 4), swapped);
            // Each string is followed by a NUL, which its length does not count.
            if (offset + length >= mo.size()) return false;
            const char* begin = reinterpret_cast<const char*>(mo.data()) + offset;
            // A text with plural forms holds them one after another, NUL between: the first serves.
            into.assign(begin, std::find(begin, begin + length, '\0'));
            return true;
        };
        for (std::uint64_t i = 0; i < count; ++i) {
            std::pair<std::string, std::string> entry;
            if (!string(originals, i, entry.first) || !string(translations, i, entry.second))
                return Fail(error, "a .mo file with a string past its end");
            if (entry.first.empty()) continue;  // the header: the file's own description
            // The originals come sorted, for a lookup by halves.
            if (!out.empty() && !(out.back().first < entry.first)) return Fail(error, "a .mo file whose texts are out of order");
            out.push_back(std::move(entry));
        }
        return true;
    };
    Catalog catalog;
    if (!read(catalog.entries_)) return std::nullopt;
    return catalog;
}

Catalog Catalog::FromPairs(std::vector<std::pair<std::string, std::string>> pairs) {
    Catalog catalog;
    catalog.entries_ = std::move(pairs);
    std::sort(catalog.entries_.begin(), catalog.entries_.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    return catalog;
}

std::optional<std::string_view> Catalog::Find(std::string_view english) const {
    const auto it = std::lower_bound(entries_.begin(), entries_.end(), english,
                                     [](const auto& entry, std::string_view key) { return entry.first < key; });
    if (it == entries_.end() || it->first != english || it->second.empty()) return std::nullopt;
    return std::string_view(it->second);
}

std::vector<std::string_view> Catalog::Originals() const {
    std::vector<std::string_view> originals;
    for (const auto& entry : entries_) originals.emplace_back(entry.first);
    return originals;
}

std::string Texts::Tr(std::string_view english) const {
    if (catalog_)
        if (const auto translation = catalog_->Find(english)) return std::string(*translation);
    return std::string(english);
}

std::string Texts::Tr(std::string_view english, long long number) const {
    std::string text = Tr(english);
    // Only the one directive the texts use; a translation without it shows no number rather than
    // reading anything else as a directive (the template's check holds them to the English's).
    const std::size_t at = text.find("%d");
    if (at != std::string::npos) text.replace(at, 2, std::to_string(number));
    return text;
}

}  // namespace engine
