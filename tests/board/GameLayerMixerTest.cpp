/*
 * Drives the music and sound controls of the endless screen by touch and reads the results from
 * the layer and from a silent audio device that logs its calls. A press on a button or its arrow
 * hangs a MusicLayer under the arrow, and a press on an entry of that list starts a looping track.
 * Music and natural sounds are separate: a pick of one kind must leave the other playing. The
 * fixture has to write its music model and drop the caches before it builds the screen.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "board/GameLayer.h"
#include "data/BuildSettings.h"
#include "data/Cryptor.h"
#include "data/ModelManager.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/storage/FileUtils.h"
#include "tests/board/PlayScreenFixture.h"
#include "widgets/MusicLayer.h"

using namespace engine;

namespace {

// The endless screen with the mixer's pictures at their shipped sizes and a small music model.
class GameLayerMixerTest : public PlayScreenFixture {
protected:
    // The picture size of both mixer buttons; the layout tests derive the expected places of
    // buttons, arrows and icons from it.
    static constexpr float kButtonSide = 124;

    void SetUp() override {
        PlayScreenFixture::SetUp();
        registerPicture("bg_bottom_endless.png", 1080, 150);
        // Given the size 124 by 124, on which the expected positions are based.
        registerPicture("sp_timer.png", static_cast<int>(kButtonSide),
                        static_cast<int>(kButtonSide));
        registerPicture("sp_music.png", 80, 80);
        registerPicture("sp_sound.png", 80, 80);
        registerPicture("sp_droplist.png", 46, 40);
        registerPicture("bg_list.png", 440, 520);
        registerPicture("sp_hightlight.png", 120, 60);
        registerPicture("sp_line.png", 400, 8);
        // Written as .wav although the model below names .m4a files, so the checks on the device's
        // paths look for the base name and not the extension.
        for (const char* file : {"mfx_meadow", "mfx_tavern", "sfx_rain", "sfx_wind"}) {
            std::ofstream(tempDir() + "/" + file + ".wav") << "RIFF";
        }
        std::ofstream(tempDir() + "/Music.json")
            << Cryptor::encryptAES128(BuildSettings::kValueKey, R"({
              "music": [{"name": "Meadow", "file": "mfx_meadow.m4a"},
                        {"name": "Tavern", "file": "mfx_tavern.m4a"}],
              "sound": [{"name": "Rain", "file": "sfx_rain.m4a"},
                        {"name": "Wind", "file": "sfx_wind.m4a"}]})");
        // Both caches go after the files are written and before the screen is built; otherwise
        // models left from an earlier test could be used.
        FileUtils::getInstance()->purgeCachedEntries();
        ModelManager::clearManager();
        newScreen(kSeed, kGameModeEndless);
    }
    void TearDown() override {
        ModelManager::clearManager();
        PlayScreenFixture::TearDown();
    }

    // Takes the middle in the node's own coordinates and converts it to the world, so it also
    // works for arrows and list cells nested deep in other nodes.
    static Vec2 centreOf(const Node* node) {
        const Size s = node->getContentSize();
        return node->convertToWorldSpace(Vec2(s.width / 2, s.height / 2));
    }
    Node* button(const char* name) { return findByName(name, layer.get()); }
    // The list open under a drop-down, or null.
    MusicLayer* listUnder(Sprite* drop) {
        // Looks the child up by tag and checks its type, so a closed list, another kind of child
        // and a missing arrow all give null.
        return drop ? dynamic_cast<MusicLayer*>(drop->getChildByTag(GameLayer::kTagMixerList))
                    : nullptr;
    }
    NullAudioDevice& device() {
        return *dynamic_cast<NullAudioDevice*>(AudioPlayer::getInstance()->getDevice());
    }
    // The natural sounds among the effect plays still alive (the board's own effects never
    // end on the silent device), by base name.
    std::vector<std::string> liveNaturalSounds() {
        std::vector<std::string> out;
        // The device reports live plays only by id, so each id is looked up in the call log to
        // find its file. Two live plays of one sound give two entries, which lets a test notice a
        // play that was not stopped.
        for (unsigned id : device().liveEffectIds()) {
            for (auto& c : device().calls()) {
                if (c.op != "playEffect" || c.id != id) continue;
                for (const char* name : {"sfx_rain", "sfx_wind"}) {
                    if (c.path.find(name) != std::string::npos) out.push_back(name);
                }
            }
        }
        return out;
    }
};

TEST_F(GameLayerMixerTest, ClockAndButtonsStandWhereTheBarAndTopEdgeSay) {
    const float h = director().getVisibleSize().height;
    ASSERT_NE(layer->timeLabel, nullptr);
    Node* bar = layer->getChildByName("bottomBar");
    EXPECT_EQ(layer->timeLabel->getParent(), bar);
    EXPECT_EQ(layer->timeLabel->getString(), "00:00:00");
    // The middle of the 1080-wide bar, at 0.48 of its height: 72 of 150 points.
    EXPECT_EQ(layer->timeLabel->getPosition(), Vec2(540, 0.48f * 150));

    Node* music = button("sp_music");
    Node* sound = button("sp_sound");
    ASSERT_NE(music, nullptr);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(music->getTag(), 1);
    EXPECT_EQ(sound->getTag(), 2);
    EXPECT_EQ(music->getLocalZOrder(), 5);
    const Rect musicBox = music->getBoundingBox(), soundBox = sound->getBoundingBox();
    // The box's origin is its lower left corner, so the button's own height comes off as well to
    // leave 30 points free above it.
    EXPECT_EQ(musicBox.origin, Vec2(80, h - 30 - kButtonSide));
    // The music button ends at 80 + 124 = 204, so the sound button starts at 484.
    EXPECT_FLOAT_EQ(soundBox.getMinX(), musicBox.getMaxX() + 280);
    EXPECT_FLOAT_EQ(soundBox.getMaxY(), h - 30);

    // Each arrow sits behind its button, 15 points inside its right edge.
    for (auto [drop, owner, tag] :
         {std::tuple{layer->musicDrop, music, 1}, std::tuple{layer->soundDrop, sound, 2}}) {
        ASSERT_NE(drop, nullptr);
        EXPECT_EQ(drop->getParent(), owner);
        EXPECT_EQ(drop->getTag(), tag);
        // A negative order draws the arrow before its parent, which is what puts it behind the
        // button.
        EXPECT_LT(drop->getLocalZOrder(), 0);
        // Measured inside the button: 124 - 15 = 109.
        EXPECT_EQ(drop->getBoundingBox().getMinX(), kButtonSide - 15);
        EXPECT_EQ(drop->getBoundingBox().getMidY(), kButtonSide / 2);
    }
}

TEST_F(GameLayerMixerTest, IconsPulseTwiceThenRestTenOrFifteenSeconds) {
    // Finds the icon by its 80 by 80 size, which tells it from the 46 by 40 arrow that is also a
    // child of the button.
    auto iconOf = [](Node* b) -> Node* {
        for (auto& c : b->getChildren()) {
            if (c->getContentSize() == Size(80, 80)) return c.get();
        }
        return nullptr;
    };
    Node* music = iconOf(button("sp_music"));
    Node* sound = iconOf(button("sp_sound"));
    ASSERT_NE(music, nullptr);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(music->getPosition(), Vec2(kButtonSide / 2, kButtonSide / 2));
    // Unlike the music icon, this one sits slightly off centre, at about 59.5 and 68.2.
    EXPECT_EQ(sound->getPosition(), Vec2(0.48f * kButtonSide, 0.55f * kButtonSide));

    // The screen was built one frame ago; times below are from its build.
    struct Moment {
        double at;
        float music, sound;
    };
    // One frame has already passed, so the first step is 0.25 s less 1/60 s; after that each step
    // is the difference between two moments.
    double now = 1.0 / 60;
    // A pulse lasts 0.5 s and peaks at 1.3 halfway, so two of them fill the first second. Music
    // then rests 10 s, starts again at 11 and peaks at 11.25; sound rests 15 s, starts again at 16
    // and peaks at 16.25, when music is in its second rest.
    for (const Moment& m :
         {Moment{0.25, 1.3f, 1.3f}, Moment{0.5, 1.0f, 1.0f}, Moment{0.75, 1.3f, 1.3f},
          Moment{1.0, 1.0f, 1.0f}, Moment{10.75, 1.0f, 1.0f}, Moment{11.25, 1.3f, 1.0f},
          Moment{16.25, 1.0f, 1.3f}}) {
        advance(m.at - now);
        now = m.at;
        SCOPED_TRACE(testing::Message() << "at " << m.at << " s");
        // The small tolerance allows for frames that do not fall exactly on a peak.
        EXPECT_NEAR(music->getScale(), m.music, 0.02f);
        EXPECT_NEAR(sound->getScale(), m.sound, 0.02f);
    }
}

// The button and the arrow beside it both open their list and close it again.
TEST_F(GameLayerMixerTest, EachButtonOrArrowOpensItsListUnderTheArrowAndClosesIt) {
    struct Case {
        const char* pressed;
        bool music;
    };
    for (const Case& c : {Case{"sp_music", true}, Case{"sp_sound", false},
                          Case{"sp_droplist_music", true}, Case{"sp_droplist_sound", false}}) {
        SCOPED_TRACE(c.pressed);
        // The arrow owns the list even when the button was pressed, so the list is looked for
        // under drop in all four cases.
        Sprite* drop = c.music ? layer->musicDrop : layer->soundDrop;
        Sprite* other = c.music ? layer->soundDrop : layer->musicDrop;
        Node* pressed = button(c.pressed);
        ASSERT_NE(pressed, nullptr);
        // Where the arrow shows beside the button, not under it.
        const Vec2 at =
            pressed == drop ? drop->convertToWorldSpace(Vec2(40, 20)) : centreOf(pressed);
        // The first 15 points of an arrow lie behind its button, so x = 40 on the arrow is 25
        // points past the button's edge and the touch reaches the arrow itself.
        tap(at);
        MusicLayer* list = listUnder(drop);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(listUnder(other), nullptr);
        EXPECT_EQ(list->isMusicList(), c.music);
        EXPECT_EQ(list->getDelegate(), layer.get());
        EXPECT_EQ(list->getTable()->getNumberOfCells(), 2u);
        // Below the arrow, and wholly on the screen even for the arrow near the left edge.
        const Size size = list->getContentSize();
        // The position is relative to the arrow, so minus the list's own height puts the list
        // directly beneath it.
        EXPECT_FLOAT_EQ(list->getPositionY(), -size.height);
        // The list's position is in the arrow's coordinates and has to be converted before it can
        // be compared with the 1080-wide screen.
        const Vec2 left = drop->convertToWorldSpace(list->getPosition());
        EXPECT_GE(left.x, 0);
        EXPECT_LE(left.x + size.width, 1080);

        // The same spot must close the list, which also leaves both lists closed for the next
        // case.
        tap(at);
        EXPECT_EQ(listUnder(drop), nullptr);
    }
}

TEST_F(GameLayerMixerTest, AMusicEntryPlaysAsLoopingBackgroundMusicAndLeavesTheSoundAlone) {
    // The screen starts a natural sound on entering, so the check is that this list stays the
    // same, not that it is empty.
    const std::vector<std::string> ambient = liveNaturalSounds();
    tap(centreOf(button("sp_music")));
    tap(centreOf(findByName("music_0", layer.get())));
    EXPECT_NE(device().currentMusicPath().find("mfx_meadow"), std::string::npos);
    // Being the last call in the log, the music start was not followed by any stop or by another
    // play.
    const auto& last = device().calls().back();
    EXPECT_EQ(last.op, "playMusic");
    EXPECT_TRUE(last.loop);
    EXPECT_EQ(liveNaturalSounds(), ambient);
    EXPECT_NE(listUnder(layer->musicDrop), nullptr) << "the list stays open for another pick";
}

// Whatever natural sound plays (the screen starts one on entering), a new pick replaces it.
TEST_F(GameLayerMixerTest, EachNaturalSoundPickStopsThePreviousOneAndLeavingTheScreenStopsIt) {
    const std::string music = device().currentMusicPath();
    tap(centreOf(button("sp_sound")));
    // The last entry is picked twice in a row: choosing the sound that already plays must still
    // leave one live play, not two on top of each other.
    for (auto [cell, file, base] : {std::tuple{"sound_0", "sfx_rain.m4a", "sfx_rain"},
                                    std::tuple{"sound_1", "sfx_wind.m4a", "sfx_wind"},
                                    std::tuple{"sound_1", "sfx_wind.m4a", "sfx_wind"}}) {
        SCOPED_TRACE(cell);
        tap(centreOf(findByName(cell, layer.get())));
        EXPECT_EQ(layer->getAmbientSound(), file);
        // Comparing the whole list proves both that the new sound plays and that the one before it
        // has stopped.
        EXPECT_EQ(liveNaturalSounds(), std::vector<std::string>{base});
        EXPECT_TRUE(device().calls().back().loop);
    }
    EXPECT_EQ(device().currentMusicPath(), music) << "a natural sound leaves the music alone";

    // A looping sound would not end by itself, so taking the layer off its parent has to stop it.
    layer->removeFromParent();
    EXPECT_TRUE(liveNaturalSounds().empty());
}

TEST_F(GameLayerMixerTest, CloseMixerListsClosesWhateverIsOpen) {
    tap(centreOf(button("sp_music")));
    tap(centreOf(button("sp_sound")));
    // Opening the sound list leaves the music list open, so both can be up at once and one call
    // has to close the two.
    ASSERT_NE(listUnder(layer->musicDrop), nullptr);
    ASSERT_NE(listUnder(layer->soundDrop), nullptr);
    layer->closeMixerLists();
    EXPECT_EQ(listUnder(layer->musicDrop), nullptr);
    EXPECT_EQ(listUnder(layer->soundDrop), nullptr);
    layer->closeMixerLists();  // nothing open: nothing happens

    // The next press opens a fresh list again.
    tap(centreOf(button("sp_music")));
    // Closing from code must not leave a button believing its list is still open, or this press
    // would only close it again.
    EXPECT_NE(listUnder(layer->musicDrop), nullptr);
}

}  // namespace
