#include "content/Languages.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <mutex>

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

}  // namespace

std::vector<std::string> LanguageCodes() {
    std::vector<std::string> codes{kSourceLanguage};
    for (const CompiledLanguage& language : Compiled()) codes.emplace_back(language.code);
    return codes;
}

std::string ChooseLanguage(const std::vector<std::string>& wanted) {
    const std::vector<std::string> codes = LanguageCodes();
    for (const std::string& w : wanted) {
        const std::string code = Tidy(w);
        if (code.empty()) continue;
        for (const std::string& c : codes)
            if (c == code) return c;
        for (const std::string& c : codes)
            if (LanguageOf(c) == LanguageOf(code)) return c;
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
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<const engine::Catalog>, std::less<>> read;
    for (const CompiledLanguage& language : Compiled()) {
        if (code != language.code) continue;
        std::lock_guard<std::mutex> lock(mutex);
        auto& catalog = read[language.code];
        if (!catalog) {
            // The build checked every catalogue with msgfmt; one it cannot read speaks English.
            auto parsed = engine::Catalog::FromMo({language.mo, language.size});
            if (!parsed) return {};
            catalog = std::make_shared<const engine::Catalog>(std::move(*parsed));
        }
        return engine::Texts(language.code, catalog);
    }
    return {};
}

}  // namespace content
