/*
 * Checks the manager of the player's record: how it is loaded at start-up, changed, enciphered
 * into the preference store and written to the device. Each test works on one manager, and the
 * fixture records every notification it posts, so a test can check the record, the saved text and
 * the posts together. The template and the device key have to be set before loadLocalUser(), which
 * picks the saved record or a fresh one. Changes reach the store's memory at once but the disk
 * only when a frame ends, so tests choose between looking at the store and at the file.
 */
#include "online/UserManager.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "data/BuildSettings.h"
#include "data/Cryptor.h"
#include "data/JSONLoad.h"
#include "data/ModelManager.h"
#include "data/NotificationNames.h"
#include "engine/notify/NotificationCenter.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/PreferenceStore.h"
#include "tests/online/BridgeTestFixture.h"

using engine::Value;
using engine::ValueArray;
using engine::ValueDict;

namespace {

constexpr char kSaveKey[] = "kGameLocalData";
// Where a save that cannot be read is put aside. A second, different one goes under this key with
// "-1" added.
constexpr char kBackupKey[] = "kGameLocalDataBackup";
// Only the first four characters, "3598", take part in the save's key.
constexpr char kDevice[] = "359881234567890";

// Builds one definition: an event counts when its type and number match, and the achievement is
// reached at the goal. Type 3, the score, ignores the number.
Value achievementModel(int32_t id, int32_t type, int32_t number, int32_t goal) {
    return Value(ValueDict{
        {"id", Value(id)},
        {"targets", Value(ValueDict{
                        {"type", Value(type)}, {"number", Value(number)}, {"value", Value(goal)}})},
    });
}

// Start values that differ from the built-in record, which has 0 gems, so a test can tell which of
// the two was used. Items are a list here, while the saved record keys them by id.
Value newUserTemplate() {
    return Value(ValueDict{
        {"life", Value(5)},
        {"gem", Value(20)},
        {"dataversion", Value(1)},
        {"items", Value(ValueArray{Value(ValueDict{{"id", Value(1)}, {"value", Value(3)}})})},
        {"single_mode", Value(ValueDict{{"score", Value(0)}})},
        {"timeattack_mode", Value(ValueDict{{"score", Value(0)}})},
        {"endless_mode", Value(ValueDict{{"score", Value(0)}, {"playtime", Value(0)}})},
    });
}

// Owns the recorded notifications and the helpers that play a quit, a restart or a new player. The
// manager and the preference store are singletons, so the helpers drop and recreate them
// explicitly.
class UserManagerTest : public testsupport::BridgeTestFixture {
protected:
    void SetUp() override {
        BridgeTestFixture::SetUp();
        // A manager left from elsewhere would already have loaded its record, and loading happens
        // once per manager.
        UserManager::clearManager();
        for (const char* name : NotificationNames::kAll) {
            // The observers are in place before any manager is made, so the posts of the start-up
            // are recorded as well.
            observers_.push_back(engine::NotificationCenter::getInstance()->observe(
                name, [this, name](const Value& v) {
                    posted_.push_back({name, v});
                }));
        }
    }
    void TearDown() override {
        // The manager goes before the base fixture takes down the bridge and platform set up for
        // it.
        UserManager::clearManager();
        BridgeTestFixture::TearDown();
    }

    // A manager at start-up on this device, with the template and the achievements set.
    UserManager& start(const std::string& device = kDevice) {
        // The order matters: the load uses the template when there is no usable save, and the
        // device key to decipher the one there is. Both must therefore be set before
        // loadLocalUser().
        UserManager& m = *UserManager::getInstance();
        m.setNewUserTemplate(newUserTemplate());
        m.setAchievementModels(Value(ValueArray{
            achievementModel(1, 2, 4, 2),     // two combos of chain 4
            achievementModel(2, 3, 1, 5000),  // a score of 5000
            achievementModel(3, 7, 12, 1),    // finish puzzle 12
            achievementModel(4, 2, 3, 1),     // one combo of chain 3
        }));
        m.setDeviceKeyPart(device);
        m.loadLocalUser();
        return m;
    }
    // The game quits and starts again; only what was flushed survives.
    UserManager& restart(const std::string& device = kDevice) {
        UserManager::clearManager();
        // Without the old store the next access has to read the device's file, so the test does
        // not see values left in memory.
        engine::PreferenceStore::destroyInstance();
        // Posts and messages of the earlier run would otherwise be counted with those of the new
        // one.
        posted_.clear();
        platform().clearMessages();
        return start(device);
    }
    // A new player on a device without a save.
    UserManager& startOver() {
        // The manager goes first, then the save is deleted and the deletion flushed, since
        // restart() reads the file again. The start that follows finds no save and takes the
        // template.
        UserManager::clearManager();
        prefs().deleteValueForKey(kSaveKey);
        EXPECT_TRUE(prefs().flush());
        return restart();
    }
    UserManager& manager() { return *UserManager::getInstance(); }
    UserDataModel& record() { return *manager().getUserDataModel(); }
    engine::PreferenceStore& prefs() { return *engine::PreferenceStore::getInstance(); }

    std::string localKey(const std::string& device = kDevice) const {
        // Rebuilds the key the manager uses from the same parts, so the tests can decipher a save
        // on their own.
        return std::string(BuildSettings::kLocalSaveKeyPrefix) + device.substr(0, 4);
    }
    // The saved record as the device holds it, deciphered and parsed; null when unreadable.
    Value savedRecord(const std::string& device = kDevice) {
        // Reads the store's memory, which may be ahead of the file within a frame. Use
        // recordOnDisk() to see what was written.
        rapidjson::Document doc;
        const std::string text =
            Cryptor::decryptAES128(localKey(device), prefs().getStringForKey(kSaveKey));
        return JSONLoad::parse(text, doc) ? JSONLoad::toDictionary(doc) : Value();
    }
    // The saved record as the device's file holds it, not the store's memory; null when
    // there is none.
    Value recordOnDisk(const std::string& device = kDevice) {
        // Opens the file directly, past the preference store. A missing file gives empty text,
        // which does not parse to an object and so ends as null.
        std::ifstream in(tempDir() + "/preferences.json");
        const std::string file((std::istreambuf_iterator<char>(in)), {});
        rapidjson::Document stored;
        stored.Parse(file.c_str());
        // The order of the checks matters: rapidjson allows a member lookup only on an object, and
        // the value must be known as a string before it is read as one.
        if (!stored.IsObject() || !stored.HasMember(kSaveKey) || !stored[kSaveKey].IsString())
            return Value();
        rapidjson::Document doc;
        const std::string text =
            Cryptor::decryptAES128(localKey(device), stored[kSaveKey].GetString());
        return JSONLoad::parse(text, doc) ? JSONLoad::toDictionary(doc) : Value();
    }
    // Puts a local save on the device, flushed, as an earlier run would have left it.
    void leaveSave(const std::string& storedText) {
        // Sets the text exactly as given, without enciphering, so damaged saves can be left too.
        // Dropping the store makes the next start read the file.
        prefs().setStringForKey(kSaveKey, storedText);
        ASSERT_TRUE(prefs().flush());
        engine::PreferenceStore::destroyInstance();
    }

    int postsOf(const std::string& name) const {
        int n = 0;
        // The comparison counts as 0 or 1, so the sum is the number of posts with this name.
        for (const auto& p : posted_) n += p.first == name;
        return n;
    }

    std::vector<std::pair<std::string, Value>> posted_;
    // The recorders of SetUp; they end with the fixture.
    std::vector<engine::ObserverHandle> observers_;
};

}  // namespace

TEST_F(UserManagerTest, AFirstStartUsesTheTemplateAndSaysItIsReady) {
    start();
    EXPECT_TRUE(manager().isLocalDataLoaded());
    EXPECT_EQ(manager().getCurrentLife(), 5);
    EXPECT_EQ(manager().getCurrentGem(), 20);
    EXPECT_EQ(record().getItemModelData(1)->getValue(), 3);
    EXPECT_EQ(postsOf(NotificationNames::kInitManager), 1);
    // A fresh record asks for the device's push id.
    EXPECT_EQ(platform().messageNames(), (std::vector<std::string>{"setNetworkReciever", "getImei",
                                                                   "GetPushNotificationUserID"}));
    // Loading happens once per manager.
    EXPECT_FALSE(manager().loadLocalUser());
    EXPECT_EQ(postsOf(NotificationNames::kInitManager), 1);

    // Without a usable template the built-in record lets the player start with full lives.
    for (const Value& tmpl : {Value(), Value("User.json"), Value(ValueArray{})}) {
        // A template counts only when it is a dictionary; null, a text and an array all lead to
        // the built-in record with 5 lives and 0 gems.
        UserManager::clearManager();
        UserManager::getInstance()->setNewUserTemplate(tmpl);
        UserManager::getInstance()->loadLocalUser();
        EXPECT_EQ(manager().getCurrentLife(), 5);
        EXPECT_EQ(manager().getCurrentGem(), 0);
        EXPECT_EQ(record().getSingleModeData()->getScore(), 0);
    }
}

TEST_F(UserManagerTest, TheRecordSurvivesARestartThroughTheEncipheredSave) {
    start();
    // Touches many kinds of field, such as account, items, puzzle, campaign and scores, so that a
    // field lost in saving or loading shows in the comparison after the restart.
    record().setID("u-1029");
    record().setName("Ann%20Lee");
    record().setPreview(0);
    record().setTutorial(1);
    manager().increaseGem(15);
    manager().userBuyItem(7, 2);
    manager().userFinishPuzzleMode(12, 900, 80);
    manager().userFinishCampaignMode(3, 4100, 95);
    manager().userUnlockCampaignLocation(2);
    manager().updateScore(15400, kGameModeSingle, false);
    record().addItemToList(7);
    ASSERT_TRUE(manager().saveLocalData(true));
    // Taken after the save, because the marked save raises the version; a copy from before it
    // would differ.
    const Value before = record().createDictionary();

    // What the device holds is hex cipher text under the prefix + device key, nothing plain.
    const std::string stored = prefs().getStringForKey(kSaveKey);
    // Finding no character outside the lower-case hex digits proves that the whole text is hex.
    EXPECT_EQ(stored.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(stored.find("Ann"), std::string::npos);
    EXPECT_EQ(savedRecord(), before);
    EXPECT_EQ(manager().getUserLocalData(), manager().getUserData());

    restart();
    EXPECT_EQ(record().createDictionary(), before);
    // The template's 20 plus the 15 added above.
    EXPECT_EQ(manager().getCurrentGem(), 35);
    EXPECT_EQ(record().getItemModelData(7)->getValue(), 2);
    EXPECT_EQ(manager().getBestScoreForGame(kGameModeSingle, 0), 15400);
    EXPECT_TRUE(manager().getIsLogin());
    // The saved record was used: nothing was set aside, no fresh record asked for a push id.
    EXPECT_FALSE(prefs().hasKey(kBackupKey));
    // A fresh record would have added a third message, the one for the push id.
    EXPECT_EQ(platform().messageNames(),
              (std::vector<std::string>{"setNetworkReciever", "getImei"}));
}

TEST_F(UserManagerTest, EveryMarkedSaveRaisesTheVersionByAHundredth) {
    start();
    EXPECT_EQ(record().getDataVersion(), 1.0f);
    for (int i = 1; i <= 3; ++i) ASSERT_TRUE(manager().saveLocalData(true));
    // Compared with a margin, because adding a hundredth three times as a float need not give
    // exactly 1.03.
    EXPECT_NEAR(record().getDataVersion(), 1.03f, 1e-6);
    EXPECT_NE(manager().getUserLocalData().find(R"("dataversion":1.030000)"), std::string::npos);
    // A server copy may carry a version finer than the six decimals the save writes.
    record().setDataVersion(std::nextafter(1.03f, 2.0f));
    ASSERT_TRUE(manager().saveLocalData(false));
    // Read after the save and not before, since it is the adjusted value that has to survive the
    // restart.
    const float saved = record().getDataVersion();

    restart();
    // Memory and the save agree exactly, so the next comparison with the server is fair.
    EXPECT_EQ(record().getDataVersion(), saved);
}

TEST_F(UserManagerTest, ADamagedSaveIsKeptAsideAndAFreshRecordUsed) {
    // A well-formed save under another device's key: nothing is wrong with the text, only with the
    // key used to read it.
    const std::string underOtherKey = Cryptor::encryptAES128(
        std::string(BuildSettings::kLocalSaveKeyPrefix) + "ABCD", R"({"life":2,"gem":900})");
    // Each row fails at a later stage: hex, cipher, JSON, and at last the shape of the record. The
    // cut one has 40 hex digits, which are 20 bytes and no whole number of 16-byte AES blocks.
    const struct {
        const char* what;
        std::string stored;
    } cases[] = {
        {"not hex at all", "{\"life\":2}"},
        {"hex of random bytes", "00112233445566778899aabbccddeeff"},
        {"cut short", Cryptor::encryptAES128(localKey(), R"({"life":2,"gem":900})").substr(0, 40)},
        {"not JSON", Cryptor::encryptAES128(localKey(), "life=2;gem=900")},
        {"JSON, but no record", Cryptor::encryptAES128(localKey(), "[1,2,3]")},
        {"enciphered for another device", underOtherKey},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UserManager::clearManager();
        engine::PreferenceStore::destroyInstance();
        // Each row needs the first backup key free; otherwise its text would land beside the
        // previous row's copy, under a suffixed key.
        prefs().deleteValueForKey(kBackupKey);
        leaveSave(c.stored);

        start();
        // The damaged text is kept as it was stored, byte for byte, and not in some repaired form.
        EXPECT_EQ(prefs().getStringForKey(kBackupKey), c.stored);
        EXPECT_EQ(manager().getCurrentGem(), 20) << "the template's record";
        EXPECT_EQ(postsOf(NotificationNames::kInitManager), 1);
        // The next save replaces the damaged text; the copy stays.
        ASSERT_TRUE(manager().saveLocalData(true));
        EXPECT_EQ(savedRecord()["gem"], Value(20));
        EXPECT_EQ(prefs().getStringForKey(kBackupKey), c.stored);
        // The next row expects exactly one start-up post and must not count this one.
        posted_.clear();
        ASSERT_TRUE(prefs().flush());
    }

    // The same damage met again is kept once; other damage goes beside it, not over it.
    UserManager::clearManager();
    engine::PreferenceStore::destroyInstance();
    prefs().deleteValueForKey(kBackupKey);
    leaveSave("first damage");
    start();
    ASSERT_TRUE(prefs().flush());  // some other setting was saved, the record was not
    restart();                     // so the same damaged text is met again
    EXPECT_EQ(prefs().getStringForKey(kBackupKey), "first damage");
    // The same text is recognised as already kept, so a save that stays damaged over many starts
    // does not fill the store with copies.
    EXPECT_FALSE(prefs().hasKey(std::string(kBackupKey) + "-1"));
    UserManager::clearManager();
    // This time the earlier backup is left in place, which forces the second text to find another
    // key.
    leaveSave("second damage");
    start();
    EXPECT_EQ(prefs().getStringForKey(kBackupKey), "first damage");
    EXPECT_EQ(prefs().getStringForKey(std::string(kBackupKey) + "-1"), "second damage");
}

TEST_F(UserManagerTest, NothingIsSavedBeforeTheStartUpLoad) {
    const std::string real =
        Cryptor::encryptAES128(localKey(), R"({"life":4,"gem":300,"dataversion":2.5})");
    // Stands for a real player's save, with 300 gems. A save made before the load would replace it
    // with an unloaded record and lose it.
    leaveSave(real);
    UserManager& m = *UserManager::getInstance();
    m.setDeviceKeyPart(kDevice);
    // Refused even though the key is already set; what counts is whether the load has run.
    EXPECT_FALSE(m.saveLocalData(true));
    // Buying saves as a side effect, so the rule has to hold inside the saving itself and not just
    // for direct callers.
    m.userBuyItem(3, 1);  // saves too
    EXPECT_EQ(prefs().getStringForKey(kSaveKey), real);

    m.loadLocalUser();
    EXPECT_EQ(m.getCurrentGem(), 300);
    // 2.5 has an exact float form, so equality needs no margin. It also shows that neither early
    // attempt raised the version.
    EXPECT_EQ(record().getDataVersion(), 2.5f);
}

TEST_F(UserManagerTest, TheDeviceIdReplyPicksTheKeyAndLoads) {
    // An id is cut to four characters; a reply without a usable id falls back to a fixed part, so
    // the game still loads.
    const struct {
        const char* what;
        Value reply;
        std::string keyPart;
    } cases[] = {
        {"a device id", Value(ValueDict{{"imei", Value("359881234567890")}}), "3598"},
        {"no dictionary", Value("359881234567890"), BuildSettings::kLocalSaveKeyFallback},
        {"an empty id", Value(ValueDict{{"imei", Value("")}}),
         BuildSettings::kLocalSaveKeyFallback},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UserManager::clearManager();
        posted_.clear();
        // Called directly instead of through the bridge, so each row reaches the load without
        // running a frame.
        UserManager::getInstance()->onDeviceIdReply(c.reply);
        EXPECT_EQ(manager().getDeviceKeyPart(), c.keyPart);
        EXPECT_TRUE(manager().isLocalDataLoaded());
        EXPECT_EQ(postsOf(NotificationNames::kInitManager), 1);
    }
}

TEST_F(UserManagerTest, LivesAndGemsChangeWithOneNotificationEach) {
    // Recovery is expected to start at exactly this second in the rows further down.
    const int32_t now = static_cast<int32_t>(clock().unixSeconds());
    const struct {
        const char* what;
        int32_t before;
        // Holds a pointer to a member function; the manager passed as first argument becomes the
        // object it is called on.
        std::function<void(UserManager&, int32_t)> act;
        int32_t amount;
        int32_t after;
        // A post is due when the number really changed, not whenever the method was called. Taking
        // 1 from 0 lives posts nothing, but taking 4 from 1 does and ends at 0.
        bool posted;
    } lifeCases[] = {
        {"one more", 2, &UserManager::increaseLife, 1, 3, true},
        {"past five from the shop", 5, &UserManager::increaseLife, 3, 8, true},
        {"one less", 3, &UserManager::decreaseLife, 1, 2, true},
        {"never below zero", 1, &UserManager::decreaseLife, 4, 0, true},
        {"none to take", 0, &UserManager::decreaseLife, 1, 0, false},
        {"zero changes nothing", 3, &UserManager::increaseLife, 0, 3, false},
        {"a negative amount changes nothing", 3, &UserManager::decreaseLife, -2, 3, false},
        {"stops at the largest number", INT32_MAX - 1, &UserManager::increaseLife, 5, INT32_MAX,
         true},
        {"nothing past the largest number", INT32_MAX, &UserManager::increaseLife, 1, INT32_MAX,
         false},
    };
    start();
    for (const auto& c : lifeCases) {
        SCOPED_TRACE(c.what);
        record().setLife(c.before);
        // Cleared after the start value is set and before the act, so just the act is counted.
        posted_.clear();
        c.act(manager(), c.amount);
        EXPECT_EQ(manager().getCurrentLife(), c.after);
        EXPECT_EQ(postsOf(NotificationNames::kChangeUserLife), c.posted ? 1 : 0);
        EXPECT_EQ(postsOf(NotificationNames::kChangeUserGem), 0);
        // The total is checked as well, which rules out a post under some third name.
        EXPECT_EQ(posted_.size(), c.posted ? 1u : 0u);
    }

    // The same rules for gems.
    const struct {
        int32_t before;
        std::function<void(UserManager&, int32_t)> act;
        int32_t amount;
        int32_t after;
        bool posted;
    } gemCases[] = {
        {10, &UserManager::increaseGem, 10, 20, true}, {20, &UserManager::decreaseGem, 15, 5, true},
        {5, &UserManager::decreaseGem, 9, 0, true},    {0, &UserManager::decreaseGem, 1, 0, false},
        {5, &UserManager::increaseGem, -1, 5, false},
    };
    for (const auto& c : gemCases) {
        SCOPED_TRACE(c.before);
        record().setGem(c.before);
        posted_.clear();
        c.act(manager(), c.amount);
        EXPECT_EQ(manager().getCurrentGem(), c.after);
        EXPECT_EQ(postsOf(NotificationNames::kChangeUserGem), c.posted ? 1 : 0);
        EXPECT_EQ(posted_.size(), c.posted ? 1u : 0u);
    }

    // Recovery counts from the moment lives drop below five, not from later losses.
    const struct {
        int32_t before, take;
        bool clockStarts;
    } recovery[] = {{5, 1, true}, {7, 3, true}, {7, 2, false}, {4, 1, false}};
    // Five lives is the line. Going from 5 to 4 or from 7 to 4 crosses it and sets the time; 7 to
    // 5 does not reach below it, and 4 to 3 was below already, so both keep the old time.
    for (const auto& c : recovery) {
        SCOPED_TRACE(c.before);
        record().setLife(c.before);
        // A value unlike the current time, so an untouched field can be told from one that was
        // set.
        record().setLifeTime(12345);
        manager().decreaseLife(c.take);
        EXPECT_EQ(record().getLifeTime(), c.clockStarts ? now : 12345);
    }
    // None of these saves.
    EXPECT_FALSE(prefs().hasKey(kSaveKey));
}

TEST_F(UserManagerTest, BuyingAndUsingItemsPostsTheIdAndSaves) {
    start();
    // Puts the item on the list before any is owned, so the test can watch it leave the list when
    // the last one is used.
    record().addItemToList(6);
    manager().userBuyItem(6, 2);
    ASSERT_EQ(postsOf(NotificationNames::kChangeUserItem), 1);
    EXPECT_EQ(posted_.back().second, Value(6));
    EXPECT_EQ(savedRecord()["items"]["6"]["value"], Value(2));
    // The purchase saved with a version bump: 1.00 becomes 1.01. The two uses below bring it to
    // 1.03.
    EXPECT_NEAR(savedRecord()["dataversion"].asFloat(), 1.01f, 1e-6);

    manager().userUseItem(6, 1);
    manager().userUseItem(6, 1);
    EXPECT_EQ(postsOf(NotificationNames::kChangeUserItem), 3);
    EXPECT_EQ(savedRecord()["items"]["6"]["value"], Value(0));
    // At zero the item leaves the list, but its entry stays in the record with the value 0.
    EXPECT_EQ(savedRecord()["item_list"], Value(ValueArray{}));
    EXPECT_NEAR(savedRecord()["dataversion"].asFloat(), 1.03f, 1e-6);

    // Nothing to take or nothing bought: no notification, no save.
    posted_.clear();
    // Three refusals: an item with none left, an item not in the record and an amount of zero. The
    // unchanged version below shows that none of them saved.
    EXPECT_FALSE(manager().userUseItem(6, 1));
    EXPECT_FALSE(manager().userUseItem(99, 1));
    EXPECT_FALSE(manager().userBuyItem(6, 0));
    EXPECT_TRUE(posted_.empty());
    EXPECT_NEAR(savedRecord()["dataversion"].asFloat(), 1.03f, 1e-6);
}

// The player is told of a failed save once per run, so this test runs in a program of its own:
// the test program started again for this test alone.
TEST_F(UserManagerTest, AFailedSaveIsToldOncePerRunAndTheRecordSavedAtTheNextChange) {
    // In this style the child process starts the test program afresh, so a save failure told by an
    // earlier test cannot hide the one expected here.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Runs in the child process, where a failed gtest expectation would not reach the parent.
    // Failures are therefore gathered as text and turned into the exit code.
    auto run = [this]() -> std::string {
        std::string failed;
        auto check = [&](bool ok, const char* what) {
            if (!ok) failed += std::string(what) + "; ";
        };
        // The data folder is a file, so nothing can be written there.
        const std::string folder = tempDir() + "/blocked";
        // Creates an ordinary file where a folder is needed. The stream is a temporary, so the
        // file is closed as soon as the statement ends.
        auto block = [&] { std::ofstream(folder) << "in the way"; };
        block();
        // The store is dropped before the path changes, so the one made next works with the
        // blocked folder.
        engine::PreferenceStore::destroyInstance();
        engine::FileUtils::getInstance()->setWritablePath(folder + "/data");
        start();
        posted_.clear();

        manager().saveLocalData(true);
        manager().userBuyItem(3, 1);
        advanceFrames(1);
        // Two changes were saved in the frame, but there is one write at its end and so one
        // failure to tell.
        check(postsOf(NotificationNames::kSaveFailed) == 1, "told when the frame's write failed");
        // The result reflects that writing fails at present, although the player is not told
        // again.
        check(!manager().saveLocalData(true), "a save says so while the writes fail");
        manager().userBuyItem(3, 1);
        advanceFrames(1);
        check(postsOf(NotificationNames::kSaveFailed) == 1, "told once");
        // Two purchases of one each were made while nothing could be written, and both still
        // count.
        check(record().getItemModelData(3) && record().getItemModelData(3)->getValue() == 2,
              "the record stays in memory");

        std::filesystem::remove(folder);
        // Clearing the way writes nothing by itself; it takes a new change to trigger the next
        // write, which then carries the whole record.
        manager().userBuyItem(4, 1);
        advanceFrames(1);
        check(manager().saveLocalData(false), "the writes work again");
        // Reads the file again, so item 3 with its value of 2 proves that the purchases made
        // during the failure reached the device.
        restart();
        check(record().getItemModelData(3) && record().getItemModelData(3)->getValue() == 2 &&
                  record().getItemModelData(4),
              "the next change saved everything");

        // By now the folder really exists. It is moved aside and a file put in its place, so the
        // writes fail once more.
        std::filesystem::rename(folder, folder + ".away");
        block();
        manager().userBuyItem(5, 1);
        advanceFrames(1);
        // The restart made a new manager and emptied the recorded posts, so a count of 0 shows
        // that the telling is remembered beyond one manager.
        check(postsOf(NotificationNames::kSaveFailed) == 0, "not told again in the same run");
        return failed;
    };
    // The child must exit with code 0 and must have written "could not be saved" to its error
    // output. None of the texts gathered by run() contain those words, so they have to come from
    // the code being tested. Leaving by _Exit skips the clean-up of statics in the child.
    EXPECT_EXIT(
        {
            const std::string failed = run();
            std::fprintf(stderr, "%s\n", failed.empty() ? "all held" : failed.c_str());
            std::_Exit(failed.empty() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "could not be saved");
}

TEST_F(UserManagerTest, AchievementsAdvanceByTypeAndQualifier) {
    struct Progress {
        int32_t status;
        FinishType finish;
    };
    // The definitions come from start(). Chain 4 needs two events, so one leaves status 1 in
    // progress and two complete it. An id left out of the expected map must have no progress entry
    // at all.
    const struct {
        const char* what;
        std::vector<std::array<int32_t, 3>> events;  // type, number, amount
        std::map<int32_t, Progress> expected;        // achievement id -> progress
        // Counts posts, not achievements: the row with scores 6000 and then 100 expects two,
        // because the second report posts again for a goal that stays reached.
        int32_t finishedPosts;
    } cases[] = {
        {"a combo of chain 4 advances only the chain-4 achievement",
         {{2, 4, 1}},
         {{1, {1, kFinishInProgress}}},
         0},
        {"two of them reach the goal", {{2, 4, 1}, {2, 4, 1}}, {{1, {2, kFinishCompleted}}}, 1},
        {"a chain of 5 matches nothing", {{2, 5, 1}}, {}, 0},
        {"the score replaces, whatever the number",
         {{3, 77, 1200}, {3, 1, 1800}},
         {{2, {1800, kFinishInProgress}}},
         0},
        {"a reached score goal stays reached after a worse round",
         {{3, 1, 6000}, {3, 1, 100}},
         {{2, {6000, kFinishCompleted}}},
         2},
        {"finishing puzzle 12", {{7, 12, 1}, {7, 13, 1}}, {{3, {1, kFinishCompleted}}}, 1},
        {"an unknown type", {{9, 1, 1}}, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Progress is saved with each update, so without a new player the rows would add to each
        // other.
        startOver();
        for (const auto& [type, number, amount] : c.events) {
            manager().userUpdateChievementData(type, number, amount);
        }
        for (int32_t id : {1, 2, 3, 4}) {
            SCOPED_TRACE(id);
            const AchievementModelData* progress = record().getAchievementDataByID(id);
            auto it = c.expected.find(id);
            if (it == c.expected.end()) {
                // A definition without a matching event must not create an empty entry in the
                // record.
                EXPECT_EQ(progress, nullptr);
                continue;
            }
            ASSERT_NE(progress, nullptr);
            EXPECT_EQ(progress->getStatus(), it->second.status);
            EXPECT_EQ(progress->getFinish(), it->second.finish);
        }
        EXPECT_EQ(postsOf(NotificationNames::kChangeUserAchievement), c.finishedPosts);
    }

    // The notification carries the number of rewards waiting; a taken reward is left alone.
    startOver();
    // Completes achievement 4 by one combo of chain 3 and achievement 3 by puzzle 12, so two
    // rewards wait.
    manager().userUpdateChievementData(2, 3, 1);
    manager().userUpdateChievementData(7, 12, 1);
    EXPECT_EQ(manager().getAchievementFinishNumber(), 2);
    EXPECT_EQ(posted_.back().second, Value(2));
    // Marking one reward as taken lowers the number waiting from 2 to 1, and the post carries the
    // new number.
    manager().userUpdateAchievement(4, 1, kFinishRewardTaken);
    EXPECT_EQ(posted_.back().second, Value(1));
    manager().userUpdateChievementData(2, 3, 1);
    // Once the reward is taken, further matching events no longer count: the status stays at 1.
    EXPECT_EQ(record().getAchievementDataByID(4)->getStatus(), 1);
    EXPECT_EQ(record().getAchievementDataByID(4)->getFinish(), kFinishRewardTaken);
    // Each update is saved.
    EXPECT_EQ(savedRecord()["achievements"].size(), 2u);

    // A content update that raises a goal does not take back a reward the player earned.
    manager().userUpdateChievementData(2, 4, 2);
    ASSERT_EQ(record().getAchievementDataByID(1)->getFinish(), kFinishCompleted);
    manager().setAchievementModels(Value(ValueArray{achievementModel(1, 2, 4, 10)}));
    manager().userUpdateChievementData(2, 4, 1);
    // Progress still grows, from 2 to 3, and the state stays completed although 3 is below the new
    // goal of 10.
    EXPECT_EQ(record().getAchievementDataByID(1)->getStatus(), 3);
    EXPECT_EQ(record().getAchievementDataByID(1)->getFinish(), kFinishCompleted);
}

// A move reports its score and achievements, each saving the record: the disk is written once,
// when the frame ends.
TEST_F(UserManagerTest, TheSavesOfOneFrameAreOneWriteAtItsEnd) {
    start();
    ValueArray scoreGoals;
    // Five score goals from 1000 to 5000, so a single score of 3500 updates five entries, and each
    // update saves the record.
    for (int32_t id = 1; id <= 5; ++id) scoreGoals.push_back(achievementModel(id, 3, 1, id * 1000));
    manager().setAchievementModels(Value(std::move(scoreGoals)));
    // Lets writes still pending from the start-up go out first, so they are not counted as part of
    // the measured frame.
    advanceFrames(1);
    const uint64_t before = prefs().writeCount();

    manager().updateScore(3500, kGameModeSingle, false);
    manager().userUpdateChievementData(3, 1, 3500);
    manager().userBuyItem(7, 1);
    EXPECT_EQ(prefs().writeCount(), before) << "written before the frame ended";
    advanceFrames(1);
    // Seven or so saves would be costly one by one; exactly one more write shows that they were
    // gathered.
    EXPECT_EQ(prefs().writeCount(), before + 1);
    const Value onDisk = recordOnDisk();
    EXPECT_EQ(onDisk["single_mode"]["score"], Value(3500));
    EXPECT_EQ(onDisk["achievements"].size(), 5u);
    // The single write holds the state after the last change of the frame, not after the first.
    EXPECT_EQ(onDisk, record().createDictionary());
    advanceFrames(3);
    EXPECT_EQ(prefs().writeCount(), before + 1) << "nothing changed, nothing written";

    // The game going away within the frame of a change still leaves it on the device.
    manager().userBuyItem(8, 1);
    // No frame has run since the purchase, so it is the closing of the store that writes what is
    // pending.
    engine::PreferenceStore::destroyInstance();
    // Item 1 of the template plus items 7 and 8 bought here.
    EXPECT_EQ(recordOnDisk()["items"].size(), 3u);
    EXPECT_EQ(recordOnDisk(), record().createDictionary());
}

// The definitions come from the model store at each use: content loaded again is followed.
TEST_F(UserManagerTest, AchievementsFollowTheModelStoreWhenItIsLoadedAgain) {
    auto* files = engine::FileUtils::getInstance();
    files->setSearchPaths({tempDir()});
    // Plays a content update. The file is written and closed within the first statement, then the
    // file cache is emptied and the model store dropped, so that the next use has to load the new
    // content.
    auto content = [&](const std::string& json) {
        std::ofstream(tempDir() + "/AchievementModel.json", std::ios::trunc)
            << Cryptor::encryptAES128(BuildSettings::kValueKey, json);
        files->purgeCachedEntries();
        ModelManager::clearManager();
    };
    content(R"([{"id": 5, "targets": {"type": 7, "number": 12, "value": 2}}])");
    // Set up by hand and not by start(), because start() hands over definitions of its own and the
    // store would not be asked.
    UserManager& m = *UserManager::getInstance();
    m.setNewUserTemplate(newUserTemplate());
    m.setDeviceKeyPart(kDevice);
    m.loadLocalUser();
    // Gives -1 when there is no entry, which cannot be confused with a real status.
    auto progress = [&](int32_t id) -> std::pair<int32_t, FinishType> {
        const AchievementModelData* p = record().getAchievementDataByID(id);
        return p ? std::make_pair(p->getStatus(), p->getFinish())
                 : std::make_pair(-1, kFinishInProgress);
    };

    m.userUpdateChievementData(7, 12, 1);
    // The definition asks for 2, so one event leaves it half done.
    EXPECT_EQ(progress(5), std::make_pair(1, kFinishInProgress));

    // The store's own list handed over, as the start does, is no copy that goes stale.
    ValueArray handedOver;
    // Copies the store's definitions into the form the setter takes, equal in content to what the
    // store holds.
    for (const auto& a : ModelManager::getInstance()->getAchievements())
        handedOver.push_back(a->createDictionary());
    m.setAchievementModels(Value(std::move(handedOver)));
    content(R"([{"id": 5, "targets": {"type": 7, "number": 12, "value": 2}},
                {"id": 6, "targets": {"type": 7, "number": 13, "value": 1}}])");
    m.userUpdateChievementData(7, 13, 1);
    // Achievement 6 was not in the list handed over, so its progress shows that the manager still
    // asks the store.
    EXPECT_EQ(progress(6), std::make_pair(1, kFinishCompleted));
    // Only number 6 is complete; number 5 stands at 1 of 2.
    EXPECT_EQ(m.getAchievementFinishNumber(), 1);

    // Definitions of its own hold whatever the store does, until they are taken back.
    m.setAchievementModels(Value(ValueArray{achievementModel(9, 8, 1, 1)}));
    content("[]");
    // The event matches nothing in the definitions now in force, so achievement 5 keeps its
    // earlier 1.
    m.userUpdateChievementData(7, 12, 1);
    m.userUpdateChievementData(8, 1, 1);
    EXPECT_EQ(progress(5), std::make_pair(1, kFinishInProgress));
    EXPECT_EQ(progress(9), std::make_pair(1, kFinishCompleted));
    // Null takes the manager's own definitions away and leads it back to the store.
    m.setAchievementModels(Value());
    content(R"([{"id": 5, "targets": {"type": 7, "number": 12, "value": 2}}])");
    m.userUpdateChievementData(7, 12, 1);
    // The progress kept from before the detour counts on: 1 plus 1 reaches the goal of 2.
    EXPECT_EQ(progress(5), std::make_pair(2, kFinishCompleted));
    // The store is a singleton and would otherwise carry this test's content into later tests.
    ModelManager::clearManager();
}

TEST_F(UserManagerTest, BestScoresPerMode) {
    start();
    manager().userFinishCampaignMode(3, 4100, 95);
    manager().userFinishPuzzleMode(12, 900, 80);
    manager().updateScore(700, kGameModeTimeAttack, false);
    // Lower than the 700 before it, so the best has to stay at 700.
    manager().updateScore(600, kGameModeTimeAttack, false);
    manager().updateScore(8000, kGameModeEndless, false);
    // Campaign and puzzle scores are looked up by id and kept apart: 3 is known in the campaign
    // but not as a puzzle. A mode or id without a score gives 0.
    const struct {
        kGameMode mode;
        int32_t id;
        int32_t best;
    } cases[] = {
        {kGameModeSingle, 0, 0},      {kGameModeTimeAttack, 0, 700}, {kGameModeEndless, 0, 8000},
        {kGameModeCampaign, 3, 4100}, {kGameModeCampaign, 4, 0},     {kGameModePuzzle, 12, 900},
        {kGameModePuzzle, 3, 0},      {kGameModeOnline, 3, 0},       {kGameModeBattle, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + "/" + std::to_string(c.id));
        EXPECT_EQ(manager().getBestScoreForGame(c.mode, c.id), c.best);
    }

    // Scores from the server go through the same best rule.
    const struct {
        const char* point;
        const char* type;
        kGameMode mode;
        int32_t best;
    } fromServer[] = {
        {"9000", "Single", kGameModeSingle, 9000},
        {"100", "TimeAttack", kGameModeTimeAttack, 700},
        {"12000", "Endless", kGameModeEndless, 12000},
        {"50000", "Battle", kGameModeSingle, 9000},
        {"junk", "Single", kGameModeSingle, 9000},
    };
    for (const auto& c : fromServer) {
        SCOPED_TRACE(c.type);
        manager().updateScoreFromServer(c.point, c.type);
        EXPECT_EQ(manager().getBestScoreForGame(c.mode, 0), c.best);
    }
}

TEST_F(UserManagerTest, UpdatingAScoreSavesOnlyWhereItShould) {
    start();
    // Campaign, puzzle and the online mode neither store nor save.
    for (kGameMode mode : {kGameModeCampaign, kGameModePuzzle, kGameModeOnline}) {
        // Upload is asked for on purpose; even so these modes must not cause a save.
        manager().updateScore(5000, mode, true);
    }
    EXPECT_FALSE(prefs().hasKey(kSaveKey));
    EXPECT_EQ(manager().getBestScoreForGame(kGameModeSingle, 0), 0);

    // Without upload the version stays; with it the save is marked.
    manager().updateScore(300, kGameModeEndless, false);
    EXPECT_EQ(savedRecord()["endless_mode"]["score"], Value(300));
    // The score was saved, but the version is still the template's 1.
    EXPECT_EQ(savedRecord()["dataversion"], Value(1.0f));
    manager().updateScore(400, kGameModeSingle, true);
    EXPECT_NEAR(savedRecord()["dataversion"].asFloat(), 1.01f, 1e-6);
    // Lower than the 400 stored before, so the best score is kept even when an upload is asked
    // for.
    manager().updateScore(250, kGameModeSingle, true);
    EXPECT_EQ(manager().getBestScoreForGame(kGameModeSingle, 0), 400);
}

TEST_F(UserManagerTest, SessionFieldsReachTheRecord) {
    start();
    record().setID("u-1029");
    record().setToken("tok");
    // No login ran in this run: copying the empty session makes the player a guest again.
    manager().saveUserInfo();
    EXPECT_FALSE(manager().getIsLogin());
    EXPECT_EQ(record().getToken(), "");
    EXPECT_FALSE(manager().getIsLoginSync());

    // The server's copy replaces the record as a whole.
    auto server = UserDataModel::createFromDictionary(Value(ValueDict{{"gem", Value(77)}}));
    manager().setUserDataModel(server);
    EXPECT_EQ(manager().getCurrentGem(), 77);
    manager().setUserDataModel(nullptr);
    // A null record is ignored. The pointers are compared, which also shows that the manager holds
    // the very object it was given and not a copy.
    EXPECT_EQ(manager().getUserDataModel(), server.get());
}
