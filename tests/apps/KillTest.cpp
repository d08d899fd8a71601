// The real program killed with SIGKILL at many moments of scripted play: during a shelf's and a
// customer place's purchase, with a payment's coins in flight, during the new-food reveal and right
// after a settings toggle. After each kill the store file must open as it is, hold everything the
// game had flushed (nothing happens between commands, so that is what the last state showed), hold
// no purchase without its price nor a price without its purchase, and lose at most the coins of a
// payment that had not landed. The game started again on it shows what it holds, and a relaunch
// adds nothing that was lost.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "apps/automation/Json.h"
#include "platform/desktop/SqliteStore.h"
#include "state/StoreKeys.h"
#include "support/Program.h"
#include "support/TempDir.h"

namespace {

using automation::JsonValue;

struct Moment {
    std::string name;
    std::uint32_t seed;
    std::string script;  // ends where the kill comes
    // What the last state shows there, so that the kill comes at the moment named: a field's path
    // and its value as JSON.
    std::string path;
    std::string value;
};

// The keys the game flushes the moment it writes them: a kill can never lose them.
bool FlushedAtOnce(const std::string& key) {
    for (const char* plain : {keys::kMoney, keys::kLevel, keys::kSound, keys::kVibration, keys::kCameraTier,
                              keys::kCustomerSpawnCount})
        if (key == plain) return true;
    for (const char* family : {keys::kIsLocked, keys::kIsOpened, keys::kCustomerOpened})
        if (key.rfind(family, 0) == 0) return true;
    return false;
}

double NumberAt(const JsonValue& state, std::initializer_list<const char*> path) {
    const JsonValue* at = &state;
    for (const char* key : path) {
        at = at ? at->Member(key) : nullptr;
    }
    return at && at->type == JsonValue::Type::Number ? at->number : -1;
}

std::optional<JsonValue> ParseState(const std::string& line) {
    std::string error;
    auto value = automation::ParseJson(line, error);
    if (!value || value->type != JsonValue::Type::Object || !value->Member("frame")) return std::nullopt;
    return value;
}

std::vector<std::string> ErrorLines(const JsonValue& state) {
    std::vector<std::string> lines;
    if (const JsonValue* events = state.Member("events"))
        for (const JsonValue& e : events->items)
            if (e.items.size() >= 3 && e.items[0].text == "log" && e.items[1].text == "error") lines.push_back(e.items[2].text);
    return lines;
}

// Plays the moment's script, reads the state it ends with, and kills the program there.
std::optional<JsonValue> PlayAndKill(const Moment& moment, const std::filesystem::path& store) {
    testsupport::Program game(GG_BINARY, {"--headless", "--seed", std::to_string(moment.seed), "--store", store.string()});
    EXPECT_TRUE(game.Running());
    game.Send(moment.script + "expect " + moment.path + " " + moment.value + "\nstate\n");
    std::optional<JsonValue> state;
    for (std::string line = game.ReadLine(); !line.empty(); line = game.ReadLine()) {
        EXPECT_EQ(line.find("\"error\""), std::string::npos) << "the script went wrong: " << line;
        if ((state = ParseState(line))) break;
    }
    game.Kill();
    EXPECT_TRUE(WIFSIGNALED(game.Finish())) << "the kill came too late";
    return state;
}

struct Reopened {
    std::map<std::string, engine::StoreValue> values;
    std::vector<std::string> errors;
};

Reopened Reopen(const std::filesystem::path& path) {
    Reopened r;
    engine::Log log;
    log.ClearSinks();
    log.AddSink([&r](engine::LogLevel level, const std::string& line) {
        if (level == engine::LogLevel::Error) r.errors.push_back(line);
    });
    platform::SqliteStore store(path, log);
    r.values = store.Entries();
    return r;
}

// An int the file holds; `absent` when it holds no such key (money that was never earned yet).
long long Stored(const Reopened& r, const std::string& key, long long absent = -1) {
    const auto it = r.values.find(key);
    return it == r.values.end() || it->second.type != engine::StoreValue::Type::Int ? absent : it->second.intValue;
}

// Scripted play up to the moment of the kill, as the scenarios of the same play have it.
const std::string kRich = "pref int money 100\nrelaunch\nwait-until 1 locks.3.tint \"green\"\n";
const std::string kWaiting = "wait-until 3 customers.0.phase \"waiting\"\n";
// The customer takes the run handed over, and can take more once its last food has landed.
const std::string kTaken = "wait-until 1 customers.0.tappable false\nwait-until 2 customers.0.tappable true\n";
const std::string kPaid = "wait-until 3 customers.0.phase \"leaving\"\n";
// Seed 2: two runs of apples fill the first customer's basket; it pays 16 in four coins of 4.
const std::string kServe =
    "pref int money 10\nrelaunch\n" + kWaiting + "tap platform:1\ntap customer:1\n" + kTaken + "tap platform:3\ntap customer:1\n";
// The guided first game serves its customer with the food bar one step from full: the reveal.
const std::string kReveal = "pref float succeedAmountFood 0.95\nrelaunch\n" + kWaiting +
                            "tap platform:1\ntap platform:2\nwait-until 1 ui.tutorial.texts [3]\ntap platform:2\ntap place:0\n" +
                            kTaken + "tap platform:3\ntap place:0\n";

const std::vector<Moment> kMoments = {
    {"a shelf's lock just tapped", 1, kRich + "tap lock:4\n", "store.isLocked4", "1"},
    {"a shelf's lock half shrunk", 1, kRich + "tap lock:4\nframes 6\n", "store.isLocked4", "1"},
    {"a shelf's lock one frame from gone", 1, kRich + "tap lock:4\nframes 10\n", "store.isLocked4", "1"},
    {"a shelf bought and opening", 1, kRich + "tap lock:4\nframes 20\n", "store.isLocked4", "0"},
    {"a place's lock just tapped", 1, kRich + "tap lock:13\n", "customerSpawnCount", "2"},
    {"a place's lock half shrunk", 1, kRich + "tap lock:13\nframes 6\n", "store.customerOpened13", "0"},
    {"a place bought, its customer walking in", 1, kRich + "tap lock:13\nframes 30\n", "store.customerOpened13", "1"},
    {"a full basket on its way to pay", 2, kServe + "wait-until 2 customers.0.phase \"served\"\nframes 20\n", "customers.0.phase",
     "\"served\""},
    {"four coins popping up", 2, kServe + kPaid, "coins.flying", "4"},
    {"coins flying", 2, kServe + kPaid + "wait 0.8\n", "coins.flying", "4"},
    {"three coins landed", 2, kServe + "wait-until 4 coins.flying 1\n", "money", "22"},
    {"every coin landed", 2, kServe + "wait-until 4 money 26\n", "coins.flying", "0"},
    {"the new food's reveal growing in", 1, kReveal + kPaid + "wait 0.1\n", "ui.reveal", "true"},
    {"the new food's reveal open", 1, kReveal + kPaid + "wait 1.6\n", "ui.reveal", "true"},
    {"the sound just turned off", 1, kRich + "tap button:settings\nwait 0.5\ntap button:sound\n", "store.sound", "0"},
    {"the vibration just turned off", 1, kRich + "tap button:settings\nwait 0.5\ntap button:vibration\n", "store.vibration", "0"},
};

TEST(KillTest, AKilledGameKeepsWhatItFlushedAndNoPurchaseOrCoinIsHalfSaved) {
    for (const Moment& moment : kMoments) {
        SCOPED_TRACE("killed at: " + moment.name);
        testsupport::TempDir dir;
        const auto path = dir / "store.sqlite";
        const auto state = PlayAndKill(moment, path);
        ASSERT_TRUE(state) << "no state before the kill";
        const JsonValue* shown = state->Member("store");
        ASSERT_TRUE(shown);

        const Reopened saved = Reopen(path);
        EXPECT_TRUE(saved.errors.empty()) << saved.errors.front();
        // Nothing flushed is lost: the file holds what the market last showed.
        for (const auto& [key, value] : shown->members)
            if (FlushedAtOnce(key)) {
                EXPECT_EQ(Stored(saved, key), static_cast<long long>(value.number)) << key;
            }

        // No purchase without its price, no price without its purchase.
        const long long start = moment.script.rfind(kRich, 0) == 0 ? 100 : (moment.script.rfind(kServe, 0) == 0 ? 10 : 0);
        const long long shelfPrice = Stored(saved, keys::IsLocked(4)) == 0 ? 40 : 0;
        const long long placePrice = Stored(saved, keys::CustomerOpened(13)) == 1 ? 60 : 0;
        EXPECT_EQ(Stored(saved, keys::kCustomerSpawnCount), placePrice ? 2 : 1);
        // Coins: the ones that had landed count once; those in flight may be lost.
        const double flying = NumberAt(*state, {"coins", "flying"});
        const JsonValue* customers = state->Member("customers");
        bool paid = moment.script.rfind(kRich, 0) != 0;
        if (customers)
            for (const JsonValue& c : customers->items)
                if (NumberAt(c, {"id"}) == 1) paid = c.Member("phase")->text == "leaving";
        // Both customers served below buy apples or bananas, at 1 a food: coins of 4.
        const long long coin = moment.script.rfind(kRich, 0) == 0 ? 0 : 4;
        const long long landed = coin && paid ? 4 - static_cast<long long>(flying) : 0;
        const long long money = Stored(saved, keys::kMoney, 0);
        EXPECT_EQ(money, start - shelfPrice - placePrice + coin * landed);

        // The game on the file shows what it holds, and a relaunch brings nothing lost back.
        testsupport::Program again(GG_BINARY, {"--headless", "--seed", std::to_string(moment.seed), "--store", path.string()});
        again.Send("state\nrelaunch\nwait 1\nstate\nquit\n");
        const auto opened = ParseState(again.ReadLine());
        const auto later = ParseState(again.ReadLine());
        EXPECT_EQ(again.Finish(), 0);
        ASSERT_TRUE(opened && later);
        EXPECT_TRUE(ErrorLines(*opened).empty() && ErrorLines(*later).empty()) << ToJson(*opened);
        EXPECT_EQ(NumberAt(*opened, {"money"}), money);
        EXPECT_EQ(NumberAt(*later, {"money"}), money);
        EXPECT_EQ(NumberAt(*opened, {"customerSpawnCount"}), Stored(saved, keys::kCustomerSpawnCount));
        const JsonValue* platforms = opened->Member("platforms");
        ASSERT_TRUE(platforms && platforms->items.size() >= 4);
        EXPECT_EQ(platforms->items[3].Member("locked")->boolean, shelfPrice == 0);
        EXPECT_EQ(opened->Member("ui")->Member("settings")->Member("sound")->boolean, Stored(saved, keys::kSound) != 0);
    }
}

}  // namespace
