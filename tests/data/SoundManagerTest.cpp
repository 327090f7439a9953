/*
 * Drives SoundManager against a silent device that logs the calls it receives, and judges the
 * manager by that log. Requests go from the manager through AudioPlayer to the NullAudioDevice,
 * where tests read operation names, live effect ids and the current music path. The on/off options
 * go to PreferenceStore, and restart() takes down manager, store and player to show which of them
 * survive. Tests clear the log just before the step they measure, since earlier calls would be
 * counted with it.
 */
#include "data/SoundManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioPlayer.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/PreferenceStore.h"
#include "tests/support/HeadlessAppTest.h"

using engine::NullAudioDevice;

namespace {

// Gives each test a folder of dummy sound files, a new SoundManager and a new logging device.
class SoundManagerTest : public testsupport::HeadlessAppTest {
protected:
    void SetUp() override {
        HeadlessAppTest::SetUp();
        engine::FileUtils::getInstance()->setSearchPaths({tempDir()});
        // The silent device only needs the files to exist; we ship OGG for the ".m4a" names.
        for (const char* name :
             {"mfx_main_menu.ogg", "mfx_campaign.ogg", "sfx_clickbutton.ogg", "sfx_combine.ogg"}) {
            // The temporary stream closes at the end of the statement, so the file is complete
            // before anything looks for it.
            std::ofstream(tempDir() + "/" + name) << "sound";
        }
        SoundManager::clearManager();
        useFreshDevice();
    }
    void TearDown() override {
        SoundManager::clearManager();
        HeadlessAppTest::TearDown();
    }

    void useFreshDevice() {
        auto device = std::make_unique<NullAudioDevice>();
        // The raw pointer has to be taken before the move, which empties the unique_ptr. From then
        // on the player owns the device, and device_ is valid only until the player is destroyed
        // or given another one.
        device_ = device.get();
        engine::AudioPlayer::getInstance()->useDevice(std::move(device));
        // Drops anything logged while the device was being installed, so counts start from zero.
        device_->clearCalls();
    }

    // The game quits (the store is flushed only if `flushed`) and starts again.
    void restart(bool flushed) {
        if (flushed) {
            ASSERT_TRUE(engine::PreferenceStore::getInstance()->flush());
        }
        SoundManager::clearManager();
        // Destroying the store discards what was not flushed, so the next getInstance() has to
        // read the options from storage. Destroying the player below leaves device_ dangling until
        // useFreshDevice() sets it again.
        engine::PreferenceStore::destroyInstance();
        engine::AudioPlayer::destroyInstance();
        useFreshDevice();
    }

    SoundManager& sound() { return *SoundManager::sharedManager(); }
    NullAudioDevice& device() { return *device_; }
    std::string path(const std::string& name) const { return tempDir() + "/" + name; }
    int count(const std::string& op) const {
        int n = 0;
        for (const auto& c : device_->calls()) n += c.op == op;
        return n;
    }

private:
    NullAudioDevice* device_ = nullptr;
};

}  // namespace

TEST_F(SoundManagerTest, FirstStartPlaysMusicAndEffects) {
    EXPECT_TRUE(sound().getIsBackgroundMusicTurnOn());
    EXPECT_TRUE(sound().getIsSoundTurnOn());
    sound().playBackgroundMusic("mfx_main_menu.m4a");
    const unsigned click = sound().playSound("sfx_clickbutton.m4a");

    EXPECT_NE(click, 0u);
    // The request names ".m4a" while only the ".ogg" file exists, so the lookup goes by base name.
    EXPECT_EQ(device().currentMusicPath(), path("mfx_main_menu.ogg"));
    EXPECT_TRUE(sound().isBackgroundMusicPlaying());
    ASSERT_EQ(count("playEffect"), 1);
    for (const auto& c : device().calls()) {
        if (c.op == "playMusic") {
            EXPECT_TRUE(c.loop) << "music loops by default";
        }
        if (c.op != "playEffect") continue;
        EXPECT_FALSE(c.loop);
        EXPECT_EQ(c.pitch, 1.0f);
        EXPECT_EQ(c.pan, 0.0f);
        EXPECT_EQ(c.gain, 1.0f);
    }
}

TEST_F(SoundManagerTest, NothingPlaysWhileItsOptionIsOff) {
    // Started while effects are on, so that switching them off has something to stop. Its id is
    // checked to be non-zero at the end, as 0 is what a refused play returns.
    const unsigned looping = sound().playSound("sfx_combine.m4a", true);
    sound().setIsSoundTurnOn(false);
    // Switching off stops what was playing.
    EXPECT_TRUE(device().liveEffectIds().empty());

    device().clearCalls();
    EXPECT_EQ(sound().playSound("sfx_clickbutton.m4a"), 0u);
    sound().playSound("sfx_combine.m4a", true);
    sound().stopSound("sfx_combine.m4a");
    sound().resumeAllSound();
    EXPECT_EQ(count("playEffect"), 0);
    EXPECT_EQ(count("stopEffect"), 0);
    EXPECT_EQ(count("resumeAllEffects"), 0);
    EXPECT_NE(looping, 0u);

    sound().setIsBackgroundMusicTurnOn(false);
    device().clearCalls();
    sound().playBackgroundMusic("mfx_main_menu.m4a");
    sound().resumeBackgroundMusic();
    // Resuming everything must respect the option too, or returning to the game would bring back
    // music the player has switched off.
    sound().resumeAll();  // back from the background
    EXPECT_EQ(count("playMusic"), 0);
    EXPECT_EQ(count("resumeMusic"), 0);
    EXPECT_FALSE(sound().isBackgroundMusicPlaying());
}

TEST_F(SoundManagerTest, MusicSwitchedOffAndOnResumesWhereItStopped) {
    sound().playBackgroundMusic("mfx_main_menu.m4a");
    sound().setIsBackgroundMusicTurnOn(false);
    EXPECT_TRUE(device().isMusicPaused());
    EXPECT_FALSE(sound().isBackgroundMusicPlaying());

    device().clearCalls();
    sound().setIsBackgroundMusicTurnOn(true);
    // The whole log is compared: a single "resumeMusic" and no "playMusic" means the tune went on
    // from where it was and did not start again.
    EXPECT_EQ(device().ops(), (std::vector<std::string>{"resumeMusic"}));
    EXPECT_TRUE(sound().isBackgroundMusicPlaying());
    EXPECT_EQ(device().currentMusicPath(), path("mfx_main_menu.ogg"));
}

TEST_F(SoundManagerTest, MusicAskedForWhileOffStartsWhenSwitchedOn) {
    sound().playBackgroundMusic("mfx_main_menu.m4a");
    sound().setIsBackgroundMusicTurnOn(false);
    // The player moves to the map with music off, then switches it on there.
    sound().playBackgroundMusic("mfx_campaign.m4a");
    // While music is off a new request is only remembered; the device still holds the old tune,
    // paused. Switching on then has to play the remembered one instead of resuming.
    EXPECT_EQ(device().currentMusicPath(), path("mfx_main_menu.ogg"));
    sound().setIsBackgroundMusicTurnOn(true);
    EXPECT_EQ(device().currentMusicPath(), path("mfx_campaign.ogg"));
    EXPECT_TRUE(sound().isBackgroundMusicPlaying());

    // A tune stopped while off is not brought back.
    sound().setIsBackgroundMusicTurnOn(false);
    sound().playBackgroundMusic("mfx_main_menu.m4a");
    sound().stopBackgroundMusic();
    device().clearCalls();
    sound().setIsBackgroundMusicTurnOn(true);
    EXPECT_EQ(count("playMusic"), 0);
}

TEST_F(SoundManagerTest, StoppingAnEffectStopsOnlyItsLastPlay) {
    const unsigned first = sound().playSound("sfx_combine.m4a", true);
    const unsigned second = sound().playSound("sfx_combine.m4a", true);
    ASSERT_NE(first, second);
    sound().stopSound("sfx_combine.m4a");
    // Two plays of one file have two ids, and the name leads to the later one. The first keeps
    // looping.
    EXPECT_EQ(device().liveEffectIds(), (std::vector<unsigned>{first}));
    // It was forgotten: a second stop does nothing.
    device().clearCalls();
    sound().stopSound("sfx_combine.m4a");
    sound().stopSound("never_played.m4a");
    EXPECT_TRUE(device().calls().empty());
}

TEST_F(SoundManagerTest, GroupOperationsKeepTheirOrder) {
    const struct {
        const char* what;
        std::function<void(SoundManager&)> act;
        std::vector<std::string> ops;
    } cases[] = {
        {"pause all", [](SoundManager& s) { s.pauseAll(); }, {"pauseMusic", "pauseAllEffects"}},
        {"resume all", [](SoundManager& s) { s.resumeAll(); }, {"resumeAllEffects", "resumeMusic"}},
        {"stop all", [](SoundManager& s) { s.stopAll(); }, {"stopAllEffects", "stopMusic"}},
    };
    sound().playBackgroundMusic("mfx_main_menu.m4a");
    // The cases share one running tune and depend on their order: pause, then resume, then stop.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        device().clearCalls();
        c.act(sound());
        EXPECT_EQ(device().ops(), c.ops);
    }
}

TEST_F(SoundManagerTest, OptionsReachTheStoreAtItsNextFlushAndSurviveARestart) {
    sound().setIsSoundTurnOn(false);
    sound().setIsBackgroundMusicTurnOn(false);
    auto* prefs = engine::PreferenceStore::getInstance();
    // The stored values are the reverse of the options: true in the store means switched off.
    EXPECT_TRUE(prefs->getBoolForKey("sound_state"));
    EXPECT_TRUE(prefs->getBoolForKey("music_state"));
    // Written, not flushed: quitting now forgets them.
    restart(false);
    EXPECT_TRUE(sound().getIsSoundTurnOn());
    EXPECT_TRUE(sound().getIsBackgroundMusicTurnOn());

    sound().setIsSoundTurnOn(false);
    sound().setIsBackgroundMusicTurnOn(false);
    restart(true);
    EXPECT_FALSE(sound().getIsSoundTurnOn());
    EXPECT_FALSE(sound().getIsBackgroundMusicTurnOn());
    sound().playSound("sfx_clickbutton.m4a");
    sound().playBackgroundMusic("mfx_main_menu.m4a");
    EXPECT_EQ(count("playEffect"), 0);
    EXPECT_EQ(count("playMusic"), 0);

    // Only one option is changed before this restart, which shows that the two are stored
    // independently.
    sound().setIsSoundTurnOn(true);
    restart(true);
    EXPECT_TRUE(sound().getIsSoundTurnOn());
    EXPECT_FALSE(sound().getIsBackgroundMusicTurnOn());
}
