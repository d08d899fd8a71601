// The play bot: its game on the real market from a fresh start, what it does with the pop-ups and
// the hidden deal of the interface to come, and the real program's --bot.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <map>
#include <memory>
#include <set>

#include "apps/automation/Automation.h"
#include "apps/automation/Bot.h"
#include "apps/automation/Json.h"
#include "apps/automation/MarketGame.h"
#include "platform/desktop/SqliteStore.h"
#include "support/Program.h"
#include "support/StrictJson.h"
#include "support/TempDir.h"

using automation::Automation;
using automation::Bot;
using automation::JsonValue;
using automation::Session;

namespace {

JsonValue Parse(const std::string& line) {
    std::string error;
    auto value = automation::ParseJson(line, error);
    EXPECT_TRUE(value) << error << ": " << line.substr(0, 200);
    return value ? *value : JsonValue{};
}

double Number(const JsonValue& object, const std::string& key) {
    const JsonValue* member = object.Member(key);
    EXPECT_TRUE(member && member->type == JsonValue::Type::Number) << key;
    return member ? member->number : 0;
}

// The market on a fresh store file, as the program plays it, with the bot at its runner.
struct BotOnTheMarket {
    explicit BotOnTheMarket(std::uint32_t seed) {
        options.seed = seed;
        options.echoLog = false;
        options.openStore = [this](engine::Log& log) { return std::make_unique<platform::SqliteStore>(dir / "store.sqlite", log); };
        session = std::make_unique<Session>(options, market);
        session->Launch();
        runner = std::make_unique<Automation>(*session);
        bot = std::make_unique<Bot>(*runner);
    }
    testsupport::TempDir dir;
    automation::MarketGame market;
    automation::SessionOptions options;
    std::unique_ptr<Session> session;
    std::unique_ptr<Automation> runner;
    std::unique_ptr<Bot> bot;
};

// What the shopkeeper has spent: the price of every shelf and customer place bought since the
// start (the shelves open at the start cost nothing).
int Spent(const JsonValue& start, const JsonValue& end) {
    std::set<double> openAtStart;
    for (const JsonValue& p : start.Member("platforms")->items)
        if (!p.Member("locked")->boolean) openAtStart.insert(p.Member("id")->number);
    std::map<double, bool> lockedAtEnd;
    for (const JsonValue& p : end.Member("platforms")->items) lockedAtEnd[p.Member("id")->number] = p.Member("locked")->boolean;
    const JsonValue& store = *end.Member("store");
    int spent = 0;
    for (const JsonValue& lock : end.Member("locks")->items) {
        const int cost = static_cast<int>(lock.Member("cost")->number);
        if (lock.Member("for")->text == "platform") {
            const double platform = lock.Member("platform")->number;
            if (!openAtStart.count(platform) && !lockedAtEnd[platform]) spent += cost;
        } else {
            const JsonValue* opened = store.Member("customerOpened" + ToJson(*lock.Member("id")));
            if (opened && opened->number == 1) spent += cost;
        }
    }
    return spent;
}

TEST(BotTest, FromAFreshStartWithSeedOneItEarnsAndBuysShelfFourAndACustomerPlaceWithinTwentyMinutes) {
    BotOnTheMarket game(1);
    std::vector<std::string> refused;  // taps the game answered with an error
    game.bot->onCommand = [&](const std::string& command, const std::string& reply) {
        // The deal button rests a moment after each press; the bot may find it so.
        if (reply.rfind("{\"error\"", 0) == 0 && command != "tap button:deal") refused.push_back(command + " -> " + reply);
    };
    const JsonValue start = Parse(game.runner->State());
    // Minute by minute, the same game as one long run, until what the goal asks is there: nothing
    // bought is ever lost and the money earned only grows, so the first minute that shows it is
    // as good as the twentieth.
    JsonValue end;
    int minutes = 0;
    for (; minutes < 20; ++minutes) {
        end = Parse(game.bot->Play(1));
        if (!end.Member("platforms")->items.at(3).Member("locked")->boolean && Number(end, "customerSpawnCount") > 1)
            break;
    }
    ASSERT_LT(minutes, 20) << "shelf 4 and a customer place within 20 minutes";
    EXPECT_GE(Number(end, "time"), (minutes + 1) * 60.0);
    EXPECT_LT(Number(end, "time"), (minutes + 1) * 60.0 + 2) << "the bot plays the minutes it is given";
    const int spent = Spent(start, end);
    const double money = Number(end, "money");
    EXPECT_GE(money, 0);
    EXPECT_GE(spent, 40 + 60) << "shelf 4 and the first place were paid for";
    EXPECT_GT(money + spent, 0) << "money earned";
    EXPECT_TRUE(refused.empty()) << refused.size() << " refused, first: " << refused.front();
}

TEST(BotTest, FromASaveWithMoneyToSpareItBuysTheCheapestLockEachTime) {
    BotOnTheMarket game(1);
    game.runner->Execute("pref int money 700");
    game.runner->Execute("relaunch");
    JsonValue seen;  // the last state the bot read
    struct Bought {
        int lock;
        int cost;
        int cheapest;  // of the locks offered then
        double money;
    };
    std::vector<Bought> bought;
    game.bot->onCommand = [&](const std::string& command, const std::string& reply) {
        if (command == "state") seen = Parse(reply);
        if (command.rfind("tap lock:", 0) != 0) return;
        const int id = std::stoi(command.substr(9));
        Bought b{id, -1, 1 << 30, Number(seen, "money")};
        for (const JsonValue& lock : seen.Member("locks")->items) {
            const int cost = static_cast<int>(lock.Member("cost")->number);
            if (lock.Member("active")->boolean) b.cheapest = std::min(b.cheapest, cost);
            if (lock.Member("id")->number == id) b.cost = cost;
        }
        bought.push_back(b);
    };
    const JsonValue end = Parse(game.bot->Play(0.25));
    ASSERT_GE(bought.size(), 3u) << "700 buys shelf 4, the first place and shelf 5 at least";
    for (const Bought& b : bought) {
        EXPECT_EQ(b.cost, b.cheapest) << "lock " << b.lock;
        EXPECT_LE(b.cost, b.money) << "lock " << b.lock;
    }
    EXPECT_FALSE(end.Member("platforms")->items.at(3).Member("locked")->boolean);
    EXPECT_GT(Number(end, "customerSpawnCount"), 1);
    EXPECT_GE(Number(end, "money"), 0);
}

TEST(BotTest, TheSameSeedPlaysTheSameGame) {
    auto play = [] {
        BotOnTheMarket game(5);  // one market at a time: the game's managers are the process's own
        return game.bot->Play(1);
    };
    const std::string first = play();
    EXPECT_GT(Number(Parse(first), "money") + Number(Parse(first), "customerSpawnCount"), 1) << "a game worth comparing";
    EXPECT_EQ(play(), first);
}

// ---- The interface to come: pop-ups, the end panel and a hidden deal button -------------------------

// A market frozen in one state: the same board and interface whatever the bot taps; every target
// but a hidden deal button stands in the middle of the screen.
class FixedMarket : public automation::GameAdapter {
public:
    FixedMarket(const std::string& fields, bool dealHidden) : fields_(Parse("{" + fields + "}")), dealHidden_(dealHidden) {}
    void Install(engine::World&) override {}
    std::optional<engine::Vec2> TargetPoint(engine::World&, const std::string& kind, const std::string& argument,
                                            std::string& error) override {
        if (kind == "button" && argument == "deal" && dealHidden_) {
            error = "button:deal is not shown";
            return std::nullopt;
        }
        return engine::Vec2(540.0f, 960.0f);
    }
    void WriteState(engine::World&, automation::JsonWriter& json) override {
        for (const auto& [key, member] : fields_.members) automation::WriteJson(json.Key(key), member);
    }
    void Restart(engine::World&) override {}

private:
    JsonValue fields_;
    bool dealHidden_;
};

TEST(BotTest, ClosesPopUpsAndDealsOnlyWhenTheButtonIsShown) {
    // One customer waits for apples; the one shelf holds pears: nothing to hand over or gather.
    const std::string board =
        R"("money":0,"selected":null,"platforms":[{"id":1,"locked":false,"model":true,"slots":["Pear","Pear",null]}],)"
        R"("locks":[],"customers":[{"id":1,"place":0,"phase":"waiting","tappable":true,"basket":["Apple",null]}],)";
    const struct {
        const char* what;
        std::string ui;
        bool dealHidden;
        const char* firstTap;  // "" for none
    } cases[] = {
        {"a new food's pop-up is closed first", R"("ui":{"reveal":true,"dealButton":true,"panels":{"end":null}})", false,
         "tap button:continue"},
        {"the end panel starts the game again", R"("ui":{"reveal":false,"dealButton":true,"panels":{"end":"fail"}})",
         false, "tap button:end-restart"},
        {"stuck, with the deal shown: deal", R"("ui":{"reveal":false,"dealButton":true,"panels":{"end":null}})", false,
         "tap button:deal"},
        {"stuck, with no interface yet: deal", R"("ui":null)", false, "tap button:deal"},
        {"stuck, with the deal hidden: wait", R"("ui":{"reveal":false,"dealButton":false,"panels":{"end":null}})", true,
         ""},
        {"stuck, the button said shown but not on screen: wait", R"("ui":{"dealButton":true})", true, "tap button:deal"},
    };
    for (const auto& c : cases) {
        FixedMarket market(board + c.ui, c.dealHidden);
        automation::SessionOptions options;
        options.echoLog = false;
        Session session(options, market);
        session.Launch();
        Automation runner(session);
        Bot bot(runner);
        std::vector<std::string> taps;
        bot.onCommand = [&](const std::string& command, const std::string&) {
            if (command.rfind("tap ", 0) == 0) taps.push_back(command);
        };
        const JsonValue end = Parse(bot.Play(0.05));
        EXPECT_GE(Number(end, "time"), 3) << c.what << ": the bot plays on";
        EXPECT_EQ(taps.empty() ? "" : taps.front(), c.firstTap) << c.what;
    }
}

// ---- The real program -----------------------------------------------------------------------------

TEST(BotProgramTest, PlaysTheGivenMinutesAndPrintsOneFinalStateLine) {
    testsupport::Program game(GG_BINARY, {"--headless", "--bot", "--minutes", "1", "--seed", "3"});
    ASSERT_TRUE(game.Running());
    const std::string line = game.ReadLine();
    EXPECT_EQ(testsupport::StrictJson::Check(line), "") << line.substr(0, 200);
    const JsonValue state = Parse(line);
    EXPECT_GE(Number(state, "time"), 60);
    EXPECT_LT(Number(state, "time"), 62);
    EXPECT_EQ(Number(state, "seed"), 3);
    EXPECT_EQ(game.ReadLine(), "") << "one line only";
    const int status = game.Finish();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(BotProgramTest, RefusesOptionsThatDoNotGoTogether) {
    const std::vector<std::vector<std::string>> cases = {
        {"--bot"},                                        // the bot plays headless
        {"--headless", "--minutes", "5"},                 // minutes without the bot
        {"--headless", "--bot", "--minutes", "0"},        // nothing to play
        {"--headless", "--bot", "--minutes", "-3"},
        {"--headless", "--bot", "--minutes", "ten"},
        {"--headless", "--bot", "--minutes", "1441"},     // past a game day
        {"--headless", "--bot", "--script", "moves.txt"},  // the bot plays by itself
        {"--headless", "--bot", "--demo"},
    };
    for (const auto& args : cases) {
        testsupport::Program game(GG_BINARY, args);
        ASSERT_TRUE(game.Running());
        EXPECT_EQ(game.ReadLine(), "") << "no state line for " << args.back();
        const int status = game.Finish();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << args.back();
    }
}

}  // namespace
