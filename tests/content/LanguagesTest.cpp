// The game's languages: each one's catalogue is built into the game, and a player's languages
// choose among them as players expect, the browser's list by language and then by region, the
// desktop's settings as GNU gettext reads them.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "content/Languages.h"

namespace {

TEST(Languages, EnglishAndEveryTranslatorsFileAreBuiltIn) {
    const std::vector<std::string> codes = content::LanguageCodes();
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes.front(), "en");
    // The files of po/LINGUAS, by the protocol's spelling of their codes.
    std::ifstream linguas(GG_SOURCE_DIR "/po/LINGUAS");
    ASSERT_TRUE(linguas);
    std::vector<std::string> listed{"en"};
    for (std::string line; std::getline(linguas, line);) {
        if (line.rfind('#', 0) == 0) continue;
        std::istringstream words(line);
        for (std::string code; words >> code;) {
            for (char& c : code)
                if (c == '_') c = '-';
            listed.push_back(code);
        }
    }
    EXPECT_EQ(codes, listed);
    EXPECT_GE(codes.size(), 11u);
    for (const std::string& code : codes) {
        const engine::Texts texts = content::TextsIn(code);
        EXPECT_EQ(texts.Code(), code);
        // Every language has its own word for the deal button.
        if (code != "en") {
            EXPECT_NE(texts.Tr("DEAL"), "DEAL") << code;
        }
    }
    EXPECT_EQ(content::TextsIn("xx").Code(), "en");
    EXPECT_EQ(content::TextsIn("xx").Tr("DEAL"), "DEAL");
}

// The guide's last instruction names the deal button by the word the button shows.
TEST(Languages, TheGuideNamesTheDealButtonByItsWord) {
    for (const std::string& code : content::LanguageCodes()) {
        const engine::Texts texts = content::TextsIn(code);
        EXPECT_NE(texts.Tr("Tap DEAL for more fruit").find(texts.Tr("DEAL")), std::string::npos) << code;
    }
}

TEST(Languages, APlayersFirstLanguageTheGameHasIsChosenByLanguageThenRegion) {
    struct Case {
        std::vector<std::string> wanted;
        const char* chosen;
    };
    const Case cases[] = {
        {{}, "en"},
        {{"de"}, "de"},
        {{"de-AT"}, "de"},                 // a region the game does not have: its language
        {{"pt-PT"}, "pt-BR"},              // the one Portuguese the game has
        {{"pt-BR"}, "pt-BR"},
        {{"PT_br.UTF-8"}, "pt-BR"},        // as a locale writes it
        {{"ru_RU.UTF-8@latin"}, "ru"},
        {{"xx", "fr-CA", "de"}, "fr"},     // the first the game has
        {{"en-US", "de"}, "en"},           // English is one of them
        {{"zh-Hans", "ja"}, "en"},         // none of them: English
        {{"", "uk"}, "uk"},
        {{"pt", "es"}, "pt-BR"},
    };
    for (const Case& c : cases) {
        std::string said;
        for (const std::string& w : c.wanted) said += w + " ";
        EXPECT_EQ(content::ChooseLanguage(c.wanted), c.chosen) << said;
    }
}

// What the desktop game speaks for the environment it starts in.
TEST(Languages, TheDesktopsSettingsChooseAsGnuGettextReadsThem) {
    struct Case {
        std::map<std::string, std::string> environment;
        const char* chosen;
    };
    const Case cases[] = {
        {{}, "en"},
        {{{"LANG", "de_DE.UTF-8"}}, "de"},
        {{{"LANG", "pt_PT.UTF-8"}}, "pt-BR"},
        {{{"LC_ALL", "fr_FR.UTF-8"}, {"LANG", "de_DE.UTF-8"}}, "fr"},       // LC_ALL first
        {{{"LC_MESSAGES", "it_IT.UTF-8"}, {"LANG", "de_DE.UTF-8"}}, "it"},  // then LC_MESSAGES
        {{{"LC_ALL", ""}, {"LANG", "nl_NL.UTF-8"}}, "nl"},                  // an empty one is not set
        {{{"LANG", "en_GB.UTF-8"}, {"LANGUAGE", "de:fr"}}, "de"},           // LANGUAGE's list, in order
        {{{"LANG", "en_GB.UTF-8"}, {"LANGUAGE", "xx:fr"}}, "fr"},
        {{{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "xx"}}, "en"},              // only LANGUAGE's list counts
        {{{"LANG", "C"}, {"LANGUAGE", "de"}}, "en"},                        // the C locale ignores LANGUAGE
        {{{"LANG", "C.UTF-8"}, {"LANGUAGE", "de"}}, "en"},
        {{{"LC_ALL", "POSIX"}, {"LANGUAGE", "de"}}, "en"},
        {{{"LANGUAGE", "de"}}, "en"},                                       // no locale at all is C
        {{{"LANG", "tlh_XX.UTF-8"}}, "en"},                                 // a language the game lacks
    };
    for (const Case& c : cases) {
        std::string said;
        for (const auto& [name, value] : c.environment) said += name + "=" + value + " ";
        const auto getenv = [&](const char* name) -> const char* {
            const auto it = c.environment.find(name);
            return it == c.environment.end() ? nullptr : it->second.c_str();
        };
        EXPECT_EQ(content::ChooseLanguage(content::LanguagesFromEnvironment(getenv)), c.chosen) << said;
    }
}

}  // namespace
