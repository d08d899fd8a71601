#include "content/Languages.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace content {

// Defined by the source the build makes from po/ (cmake/Translations.cmake): each language's code
// and its compiled catalogue, in the order of po/LINGUAS.
struct CompiledLanguage {
    const char* code;
    const unsigned char* mo;
    std::size_t size;
};
extern const CompiledLanguage kCompiledLanguages[];
extern const std::size_t kCompiledLanguageCount;

namespace {

std::span<const CompiledLanguage> Compiled() { return {kCompiledLanguages, kCompiledLanguageCount}; }

// A code as the protocol writes it: "pt_BR.UTF-8@euro" and "PT-br" are "pt-BR".
std::string Tidy(std::string_view wanted) {
    wanted = wanted.substr(0, wanted.find_first_of(".@"));
    std::string code;
    bool region = false;
    for (const char c : wanted) {
        if (c == '_' || c == '-') {
            region = true;
            code.push_back('-');
        } else {
            const auto u = static_cast<unsigned char>(c);
            code.push_back(static_cast<char>(region ? std::toupper(u) : std::tolower(u)));
        }
    }
    return code;
}

std::string_view LanguageOf(std::string_view code) { return code.substr(0, code.find('-')); }

// The game's language of that code, or of that code's language alone.
const char* Find(std::string_view code, bool byLanguage) {
    const auto matches = [&](std::string_view c) { return byLanguage ? LanguageOf(c) == LanguageOf(code) : c == code; };
    if (matches(kSourceLanguage)) return kSourceLanguage;
    for (const CompiledLanguage& language : Compiled())
        if (matches(language.code)) return language.code;
    return nullptr;
}

}  // namespace

std::vector<std::string> LanguageCodes() {
    std::vector<std::string> codes{kSourceLanguage};
    for (const CompiledLanguage& language : Compiled()) codes.emplace_back(language.code);
    return codes;
}

std::string ChooseLanguage(const std::vector<std::string>& wanted) {
    for (const std::string& w : wanted) {
        const std::string code = Tidy(w);
        if (code.empty()) continue;
        if (const char* found = Find(code, false)) return found;
        if (const char* found = Find(code, true)) return found;
    }
    return kSourceLanguage;
}

std::vector<std::string> LanguagesFromEnvironment(const std::function<const char*(const char*)>& getenv) {
    const auto value = [&](const char* name) -> std::string {
        const char* v = getenv(name);
        return v ? v : "";
    };
    std::string locale;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (locale = value(name); !locale.empty()) break;
    if (locale.empty() || locale == "C" || locale == "POSIX" || locale.rfind("C.", 0) == 0) return {};
    const std::string list = value("LANGUAGE");
    if (list.empty()) return {locale};
    std::vector<std::string> languages;
    std::size_t begin = 0;
    while (begin <= list.size()) {
        std::size_t end = list.find(':', begin);
        if (end == std::string::npos) end = list.size();
        if (end > begin) languages.push_back(list.substr(begin, end - begin));
        begin = end + 1;
    }
    return languages;
}

engine::Texts TextsIn(std::string_view code) {
    // Each catalogue is read once, the first time a world speaks its language, and kept.
    static std::vector<std::optional<engine::Catalog>> read(Compiled().size());
    for (std::size_t i = 0; i < Compiled().size(); ++i) {
        const CompiledLanguage& language = Compiled()[i];
        if (code != language.code) continue;
        // The build checked every catalogue with msgfmt; one it cannot read speaks English.
        if (!read[i]) read[i] = engine::Catalog::FromMo({language.mo, language.size});
        return read[i] ? engine::Texts(language.code, &*read[i]) : engine::Texts();
    }
    return {};
}

}  // namespace content
