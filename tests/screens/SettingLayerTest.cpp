/*
 * Opens the settings dialog in a test scene, works it with taps and small steps of time, and
 * compares what the toggles show with what the sound manager, the player record and the preference
 * store hold. Each test begins with startGame(), which makes the managers again from what is on
 * disk; the restart test calls it a second time to prove that the choices were saved. The usual
 * path is open() to put the layer on the stage, then press() to tap a node found by its name.
 */
#include "screens/menus/SettingLayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "data/SoundManager.h"
#include "data/UserDataModel.h"
#include "engine/native/NativePlatform.h"
#include "engine/sprite/Sprite.h"
#include "engine/sprite/SpriteFrameCache.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/text/Label.h"
#include "engine/ui/MenuItemSprite.h"
#include "online/AdsManager.h"
#include "online/NativeBridge.h"
#include "online/UserManager.h"
#include "tests/widgets/DialogFixture.h"

using namespace engine;

namespace {

// Notes whether the layer still had a parent at the moment of the call, which makes the order
// visible: "exit (on stage)" is logged only when the delegate is told before the layer leaves the
// scene.
struct Exits : SettingLayerDelegate {
    void settingLayerDidExit(SettingLayer* layer) override {
        log.push_back(layer->getParent() ? "exit (on stage)" : "exit (removed)");
    }
    std::vector<std::string> log;
};

// Writes down what the game tells the platform side; answers nothing.
struct Recorder : NativePlatform {
    void receive(const std::string& message, const Value& params, const PlatformReply&) override {
        if (message == "trackScreen") screens.push_back(params["screenName"].asString());
    }
    std::vector<std::string> screens;
};

constexpr const char* kPictures[] = {"sound_on.png",  "sound_off.png",    "music_on.png",
                                     "music_off.png", "sp_option_on.png", "sp_option_off.png"};

// The settings pictures at their shipped sizes and a guest whose record was saved once.
class SettingLayerTest : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        for (const char* name : {"sound_on.png", "sound_off.png", "music_on.png", "music_off.png"})
            registerFrame(name, 130, 130);
        registerFrame("sp_option_on.png", 160, 80);
        registerFrame("sp_option_off.png", 160, 80);
        registerFrame("btn_exit.png", 110, 110);
        registerFrame("sp_line_shop.png", 820, 16);
        registerFrame("sp_option.png", 460, 96);
        // The bridge is made anew and has its recorder before startGame() runs, so anything the
        // managers send while they load goes to this test's recorder and not to one left from the
        // test before.
        NativeBridge::destroyInstance();
        AdsManager::clearManager();
        recorder_ = std::make_shared<Recorder>();
        NativeBridge::getInstance()->setPlatform(recorder_);
        startGame();
        ASSERT_TRUE(UserManager::getInstance()->saveLocalData(false));
    }
    void TearDown() override {
        UserManager::clearManager();
        AdsManager::clearManager();
        NativeBridge::destroyInstance();
        DialogFixture::TearDown();
    }

    // What a new start of the game does: managers made again from what the disk holds.
    static void startGame() {
        // All three go before the first getInstance() below. A manager or store left standing
        // could answer from memory, and the restart test would then pass without anything having
        // been read back from disk.
        UserManager::clearManager();
        SoundManager::clearManager();
        PreferenceStore::destroyInstance();
        UserManager& users = *UserManager::getInstance();
        users.setDeviceKeyPart("35988");
        users.loadLocalUser();
    }
    // Asks the manager anew on each call. startGame() clears the manager, so a reference taken
    // before it must not be used after it.
    static UserDataModel& record() { return *UserManager::getInstance()->getUserDataModel(); }

    SettingLayer* open() {
        auto layer = SettingLayer::create();
        // ASSERT_NE needs a function returning void, hence the EXPECT and the early return. The
        // caller gets a raw pointer, which must not be used once the layer has been removed.
        EXPECT_NE(layer, nullptr);
        if (!layer) return nullptr;
        layer->setDelegate(&exits);
        layer->showIn(&scene());
        advanceFrames(1);
        return layer.get();
    }
    void press(const std::string& name) {
        Node* node = findByName(name);
        // A failed ASSERT ends only this helper, not the test that called it, so the checks after
        // the press still run.
        ASSERT_NE(node, nullptr) << name;
        tap(centreOf(node));
        advanceFrames(1);
    }
    MenuItemToggle* toggleNamed(const std::string& name) {
        return dynamic_cast<MenuItemToggle*>(findByName(name));
    }
    // The picture the toggle shows now, by its frame.
    static std::string shownPicture(MenuItemToggle* toggle) {
        auto* item = dynamic_cast<MenuItemSprite*>(toggle->getSelectedItem());
        auto* sprite = item ? dynamic_cast<Sprite*>(item->getNormalImage()) : nullptr;
        for (const char* name : kPictures) {
            if (sprite && sprite->getSpriteFrame() ==
                              SpriteFrameCache::getInstance()->getSpriteFrameByName(name))
                return name;
        }
        return "<none>";
    }

    Exits exits;
    std::shared_ptr<Recorder> recorder_;
};

TEST_F(SettingLayerTest, BoardShowsTheVersionTheSwitchesAndTheOptionsOnTheirLines) {
    AdsManager::getInstance()->setVersion("2.4");
    AdsManager::getInstance()->setBuild("17");
    SettingLayer* layer = open();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(findByName("SettingLayer"), layer);
    EXPECT_EQ(layer->getOpacity(), 200);
    EXPECT_EQ(recorder_->screens, std::vector<std::string>{"SettingLayer"});

    Scale9Sprite* board = layer->getBoard();
    const Size b = board->getContentSize();
    EXPECT_FLOAT_EQ(b.width, kBoardWidth);
    EXPECT_FLOAT_EQ(b.height, 1.4f * kBoardHeight);
    Label* version = layer->getVersionLabel();
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->getString(), "v 2.4.17");
    EXPECT_FLOAT_EQ(version->getBoundingBox().getMaxX(), b.width - 60);
    EXPECT_FLOAT_EQ(version->getBoundingBox().getMinY(), 50);
    EXPECT_EQ(findByName("btn_exit", layer)->getTag(), SettingLayer::kTagExit);

    // The two switches start at 0.62 of the board width on the lines of their words.
    for (const auto& [name, tag, part] : {std::tuple{"sound", SettingLayer::kTagSound, 0.85f},
                                          std::tuple{"music", SettingLayer::kTagMusic, 0.66f}}) {
        MenuItemToggle* t = toggleNamed(name);
        ASSERT_NE(t, nullptr) << name;
        EXPECT_EQ(t, layer->getToggle(tag));
        EXPECT_FLOAT_EQ(t->getBoundingBox().getMinX(), 0.62f * b.width) << name;
        EXPECT_FLOAT_EQ(t->getBoundingBox().getMidY(), part * b.height) << name;
    }

    // The options end at 0.9 of the board width, the first at least 140 under the music line; each
    // text stays on the board, left of its toggle, under the separator, above the version and
    // clear of the other rows.
    const float separatorBottom = 0.66f * b.height - 65 - 50 - 8;
    // y grows upwards, so each text has to end below this value. It starts 123 under the music
    // line: 65 is half of the 130 high music picture, and the other 58 reach down to the lower
    // edge of the separator.
    float above = separatorBottom;
    const std::vector<std::pair<const char*, const char*>> options = {
        {"option_preview", "Show stones preview"},
        {"option_life", "Receive notification when life recovered"},
        {"option_battle", "Receive notification when other player beat you on Battle Mode"}};
    for (size_t i = 0; i < options.size(); ++i) {
        const auto& [name, text] = options[i];
        SCOPED_TRACE(name);
        MenuItemToggle* t = toggleNamed(name);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->getTag(), static_cast<int>(i) + 1);
        EXPECT_FLOAT_EQ(t->getBoundingBox().getMaxX(), 0.9f * b.width);
        if (i == 0) {
            EXPECT_LE(t->getBoundingBox().getMidY(), 0.66f * b.height - 140);
        }
        auto* label = dynamic_cast<Label*>(board->getChildByName(std::string(name) + "_text"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getString(), text);
        EXPECT_EQ(label->getTextColor(), Color4B(255, 235, 155, 255));
        const Rect box = label->getBoundingBox();
        EXPECT_FLOAT_EQ(box.getMinX(), 0.1f * b.width);
        EXPECT_FLOAT_EQ(box.getMidY(), t->getBoundingBox().getMidY());
        EXPECT_LT(box.getMaxX(), t->getBoundingBox().getMinX());
        EXPECT_LE(box.getMaxY(), above);
        EXPECT_GT(box.getMinY(), version->getBoundingBox().getMaxY());
        EXPECT_GE(label->getScale(), 0.49f);
        // The lower of the two edges counts, as the toggle can reach further down than its text:
        // 80 high, it ends 40 under the middle of the row.
        above = std::min(box.getMinY(), t->getBoundingBox().getMinY());
    }
}

// Each switch starts from a new player's values and is pressed twice; after each press its
// index, its store and the click are checked.
TEST_F(SettingLayerTest, EveryToggleStoresItsIndexWhereItBelongsAndClicks) {
    struct Case {
        const char* name;
        size_t startIndex;
        // The stored value, read back as the index it stands for.
        std::function<size_t()> stored;
    };
    // The two switches are on at index 0 and off at index 1. The options need no such turning,
    // since the record stores their index itself: 1 for on, 0 for off.
    auto flag = [](bool on) { return on ? size_t{0} : size_t{1}; };
    const std::vector<Case> cases = {
        {"sound", 0, [&] { return flag(SoundManager::sharedManager()->getIsSoundTurnOn()); }},
        {"music", 0,
         [&] { return flag(SoundManager::sharedManager()->getIsBackgroundMusicTurnOn()); }},
        {"option_preview", 1, [] { return static_cast<size_t>(record().getPreview()); }},
        {"option_life", 1, [] { return static_cast<size_t>(record().getPushNotification()); }},
        {"option_battle", 1, [] { return static_cast<size_t>(record().getGetPush()); }},
    };
    SettingLayer* layer = open();
    ASSERT_NE(layer, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MenuItemToggle* t = toggleNamed(c.name);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->getSelectedIndex(), c.startIndex);
        for (size_t step = 1; step <= 2; ++step) {
            const int clicks = soundCount("sfx_clickbutton");
            press(c.name);
            // Two presses lead away and back: an option starting at 1 goes to (1 + 1) % 2 = 0 and
            // then to (1 + 2) % 2 = 1. Ending on the start value also leaves sound on for the
            // later cases, whose clicks are counted.
            const size_t expected = (c.startIndex + step) % 2;
            EXPECT_EQ(t->getSelectedIndex(), expected) << "press " << step;
            EXPECT_EQ(c.stored(), expected) << "press " << step;
            // Only a press that leaves effects off is silent.
            const bool silent = std::string(c.name) == "sound" && expected == 1;
            EXPECT_EQ(soundCount("sfx_clickbutton"), clicks + (silent ? 0 : 1)) << "press " << step;
        }
    }
    // Both flags went back on; the preference store says so too.
    EXPECT_FALSE(PreferenceStore::getInstance()->getBoolForKey("sound_state", true));
    // The default passed is true, so a key that was not written would fail the check; it passes
    // only with false in the store, the value kept while the flag is on.
    EXPECT_FALSE(PreferenceStore::getInstance()->getBoolForKey("music_state", true));
}

TEST_F(SettingLayerTest, ChoicesComeBackAfterARestart) {
    SettingLayer* layer = open();
    ASSERT_NE(layer, nullptr);
    // The options save the record, which flushes the switches' flags with it.
    for (const char* name : {"sound", "music", "option_preview", "option_life", "option_battle"})
        press(name);
    const float savedVersion = record().getDataVersion();
    layer->removeFromParent();

    startGame();
    EXPECT_FLOAT_EQ(record().getDataVersion(), savedVersion);
    // These five values are the opposite of a new player's, so a start that found nothing on disk
    // and fell back to the defaults could not pass.
    EXPECT_FALSE(SoundManager::sharedManager()->getIsSoundTurnOn());
    EXPECT_FALSE(SoundManager::sharedManager()->getIsBackgroundMusicTurnOn());
    EXPECT_EQ(record().getPreview(), 0);
    EXPECT_EQ(record().getPushNotification(), 0);
    EXPECT_EQ(record().getGetPush(), 0);

    layer = open();
    ASSERT_NE(layer, nullptr);
    const std::vector<std::tuple<const char*, size_t, const char*>> shown = {
        {"sound", 1, "sound_off.png"},
        {"music", 1, "music_off.png"},
        {"option_preview", 0, "sp_option_off.png"},
        {"option_life", 0, "sp_option_off.png"},
        {"option_battle", 0, "sp_option_off.png"}};
    for (const auto& [name, index, picture] : shown) {
        MenuItemToggle* t = toggleNamed(name);
        ASSERT_NE(t, nullptr) << name;
        EXPECT_EQ(t->getSelectedIndex(), index) << name;
        EXPECT_EQ(shownPicture(t), picture) << name;
    }
}

TEST_F(SettingLayerTest, WithSoundOffTheSoundToggleShowsItsSecondPictureAndOnePressTurnsEffectsOn) {
    SoundManager::sharedManager()->setIsSoundTurnOn(false);
    SettingLayer* layer = open();
    ASSERT_NE(layer, nullptr);
    MenuItemToggle* sound = layer->getToggle(SettingLayer::kTagSound);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->getSelectedIndex(), 1u);
    EXPECT_EQ(shownPicture(sound), "sound_off.png");
    EXPECT_EQ(shownPicture(layer->getToggle(SettingLayer::kTagMusic)), "music_on.png");

    press("sound");
    EXPECT_TRUE(SoundManager::sharedManager()->getIsSoundTurnOn());
    EXPECT_EQ(shownPicture(sound), "sound_on.png");
    // The flag has to change before the click is played; the other way round this press would be
    // silent and the count 0.
    EXPECT_EQ(soundCount("sfx_clickbutton"), 1) << "the press is heard once effects are on";
}

TEST_F(SettingLayerTest, ExitPopsTheBoardOutThenAnswersAndGoesAndSwitchesNothingOnTheWay) {
    SettingLayer* layer = open();
    ASSERT_NE(layer, nullptr);
    press("btn_exit");
    EXPECT_EQ(soundCount("sfx_clickbutton"), 1);
    // The waits add up to 0.28 seconds plus a frame for each press: above full size at 0.03, below
    // it at 0.13, gone at 0.28. A change to the length of the exit animation has to be followed
    // here.
    advance(0.03);
    EXPECT_GT(layer->getBoard()->getScale(), 1.0f) << "swells first";
    press("option_preview");  // the panel still covers the screen, but nothing switches
    EXPECT_EQ(record().getPreview(), 1);
    advance(0.1);
    EXPECT_LT(layer->getBoard()->getScale(), 1.0f) << "then shrinks";
    EXPECT_TRUE(exits.log.empty());
    EXPECT_EQ(findByName("SettingLayer"), layer);

    advance(0.15);
    // The delegate is told first and the layer removed within the same wait, so from here on the
    // layer pointer must not be used.
    EXPECT_EQ(exits.log, std::vector<std::string>{"exit (on stage)"});
    EXPECT_EQ(findByName("SettingLayer"), nullptr);
}

}  // namespace
