// A shelf bought just before the game ends: the purchase and its price are saved together or not
// at all, through the runner and with the real program killed at moments of the lock's shrink.
#include <gtest/gtest.h>

#include "apps/automation/Automation.h"
#include "apps/automation/MarketGame.h"
#include "platform/desktop/SqliteStore.h"
#include "support/Program.h"
#include "support/TempDir.h"

namespace {

struct Saved {
    int isLocked4 = -1;
    int money = -1;
    bool operator==(const Saved&) const = default;
};

Saved ReadStore(const std::filesystem::path& path) {
    engine::Log quiet;
    quiet.ClearSinks();
    platform::SqliteStore store(path, quiet);
    return {store.GetInt("isLocked4", -1), store.GetInt("money", -1)};
}

std::ostream& operator<<(std::ostream& out, const Saved& s) {
    return out << "{isLocked4 " << s.isLocked4 << ", money " << s.money << "}";
}

const std::string kBuyAShelf = "pref int money 100\nrelaunch\nwait 0.5\ntap lock:4\n";

// The lock's shrink takes 0.2 s, twelve frames, from the frame of the tap.
TEST(PurchaseProgramTest, AKillDuringTheShrinkLeavesThePurchaseWholeOrAbsent) {
    for (const int frames : {0, 5, 9, 11, 30}) {
        SCOPED_TRACE("killed " + std::to_string(frames) + " frames after the tap");
        testsupport::TempDir dir;
        const auto path = dir / "store.sqlite";
        {
            testsupport::Program game(GG_BINARY, {"--headless", "--store", path.string()});
            ASSERT_TRUE(game.Running());
            game.Send(kBuyAShelf + "frames " + std::to_string(frames) + "\nstate\n");
            const std::string state = game.ReadLine();  // the frames have run
            ASSERT_NE(state.find("\"frame\":"), std::string::npos) << state;
            game.Kill();
            const int status = game.Finish();
            EXPECT_TRUE(WIFSIGNALED(status));
        }
        const Saved saved = ReadStore(path);
        const Saved whole{0, 60};
        const Saved absent{1, 100};
        EXPECT_TRUE(saved == whole || saved == absent) << saved;
        if (frames >= 11) {
            EXPECT_EQ(saved, whole) << "the shrink had ended";
        } else if (frames <= 9) {
            EXPECT_EQ(saved, absent) << "the shrink was still running";
        }
    }
}

TEST(PurchaseProgramTest, AQuitOrARelaunchDuringTheShrinkCompletesThePurchase) {
    for (const std::string& cut : {std::string("relaunch\nwait 0.5\n"), std::string("quit\n"),
                                   std::string("restart\nwait 0.5\n")}) {
        SCOPED_TRACE(cut);
        testsupport::TempDir dir;
        const auto path = dir / "store.sqlite";
        testsupport::Program game(GG_BINARY, {"--headless", "--store", path.string()});
        ASSERT_TRUE(game.Running());
        game.Send(kBuyAShelf + cut);
        const int status = game.Finish();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_EQ(ReadStore(path), (Saved{0, 60}));
    }
}

}  // namespace
