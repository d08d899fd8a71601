#pragma once
// The languages the game speaks: English, in which its texts are written, and one more for each
// translators' file under po/ (po/LINGUAS lists them), compiled into the program by the build.
// A player never picks one in the game: the game takes the first of the player's own languages
// that it has, the browser's list on the web, the locale's settings on the desktop, matched by
// language and then by region ("de-AT" is German, "pt-PT" the Portuguese of Brazil).

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Texts.h"

namespace content {

inline constexpr const char* kSourceLanguage = "en";

// Every language's code as the protocol names them ("en", "de", "pt-BR"), English first.
std::vector<std::string> LanguageCodes();

// The game's language for a player's languages, best first: the first of them the game has, by
// the whole code ("pt-BR"; case, "_" for "-", a codeset and a modifier as in "pt_BR.UTF-8@x" do
// not matter), else by its language alone ("de" for "de-AT", "pt-BR" for "pt-PT"). English when
// the game has none of them.
std::string ChooseLanguage(const std::vector<std::string>& wanted);

// The player's languages as GNU gettext reads them from the environment: the locale is the first
// of LC_ALL, LC_MESSAGES and LANG that is set and not empty; a locale of C or POSIX (C.UTF-8
// among them) asks for the texts as written, whatever LANGUAGE says; else LANGUAGE's list, colon
// between, where it is set, and the locale where not.
std::vector<std::string> LanguagesFromEnvironment(const std::function<const char*(const char*)>& getenv);

// The game's texts in the language of that code (English for a code the game does not have).
engine::Texts TextsIn(std::string_view code);

}  // namespace content
