// The named sound library on the real market: the music follows the sound setting from the first
// frame, plays by name, and a name the library lacks says so once.
#include <gtest/gtest.h>

#include "audio/SoundLibrary.h"
#include "engine/Store.h"
#include "support/MarketFixture.h"

using testsupport::MarketFixture;

namespace {

class SoundLibraryTest : public MarketFixture {
protected:
    KestoTemplate::SoundLibrary& Library() { return *KestoTemplate::SoundLibrary::instance; }
    engine::AudioSource& Music() {
        for (auto& sound : Library().sounds)
            if (sound.name == "music") return *sound.source;
        ADD_FAILURE() << "no music";
        return *Library().sounds.front().source;
    }
};

TEST_F(SoundLibraryTest, TheMusicLoopsFromTheStartAtTheVolumeTheSettingAllows) {
    for (const int setting : {1, 0}) {
        SCOPED_TRACE("sound " + std::to_string(setting));
        // Both passes share one fixture, so the store and events are emptied, and the setting
        // written, before the launch.
        store = engine::MemoryStore();
        events.Clear();
        store.SetInt("sound", setting);
        LaunchAndFill();
        engine::AudioSource& music = Music();
        EXPECT_TRUE(music.loop);
        EXPECT_TRUE(music.IsPlaying()) << "it plays silenced too, so turning sound on brings it back where it is";
        // Takes the music to be the library's first entry, whereas Music() searches by name.
        const float authored = Library().sounds.front().volume;
        EXPECT_GT(authored, 0.0f);
        EXPECT_FLOAT_EQ(music.volume, setting ? authored : 0.0f);
        EXPECT_EQ(events.Count("sound", "music"), setting) << "listed only when heard";
        // True silences: with setting 1 the volume drops to 0, with setting 0 it rises from 0 to
        // the authored volume.
        Library().AllSound(setting == 1);
        EXPECT_FLOAT_EQ(music.volume, setting ? 0.0f : authored);
    }
}

TEST_F(SoundLibraryTest, TheLibrarySurvivesAReloadWithOneSetOfSources) {
    LaunchAndFill();
    const KestoTemplate::SoundLibrary* first = &Library();
    const auto sources = Library().node().Components().size();
    Game().RestartScene();
    Frame();
    EXPECT_EQ(&Library(), first);
    EXPECT_EQ(Library().node().Components().size(), sources) << "the reloaded copy builds nothing";
}

TEST_F(SoundLibraryTest, PlayTakesTheFirstOfAName) {
    LaunchAndFill();
    KestoTemplate::SoundLibrary& library = Library();
    KestoTemplate::Sound a;
    a.name = "chime";
    a.clip = library.sounds.front().clip;
    a.source = &library.node().AddComponent<engine::AudioSource>();
    a.source->clip = a.clip;
    KestoTemplate::Sound b = a;
    b.source = &library.node().AddComponent<engine::AudioSource>();
    b.source->clip = b.clip;
    library.sounds.push_back(a);
    library.sounds.push_back(b);
    library.Play("chime");
    EXPECT_TRUE(a.source->IsPlaying());
    EXPECT_FALSE(b.source->IsPlaying());
    events.Clear();
    library.Play("Chime");  // names are exact
    library.Play("nothing");
    EXPECT_EQ(events.Count("log", "error"), 2);
    EXPECT_FALSE(b.source->IsPlaying());
}

}  // namespace
