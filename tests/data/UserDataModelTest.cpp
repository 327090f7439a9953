/*
 * Builds player records from dictionaries, changes them through their operations, and compares
 * getters or the written dictionary with the expected values. A record goes in through
 * createFromDictionary() and out through createDictionary(), in some tests also through JSON text
 * or the enciphered save, and comparing whole dictionaries catches a lost, added or changed key.
 * Numbers are held masked with offsets that depend on the clock, so the fixture installs a fixed
 * clock and moves it between two records to make them mask differently. The helpers above the
 * tests build the nested dictionaries.
 */
#include "data/UserDataModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include <rapidjson/document.h>

#include "data/BuildSettings.h"
#include "data/Cryptor.h"
#include "data/JSONLoad.h"
#include "data/JSONUtils.h"
#include "engine/base/Clock.h"

using engine::RefPtr;
using engine::Value;
using engine::ValueArray;
using engine::ValueDict;

namespace {

// Installs a clock that moves only when told to, and takes it out again afterwards so that it does
// not reach other tests.
class UserDataModelTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Clock::install(clock_); }
    void TearDown() override { engine::Clock::install(nullptr); }

    // Sub-records and records made after this draw other masking offsets.
    void laterOffsets() { clock_->advance(24 * 3600 * 50); }

    std::shared_ptr<engine::FixedClock> clock_ = std::make_shared<engine::FixedClock>(1767268800);
};

Value ints(std::initializer_list<int32_t> values) {
    ValueArray out;
    for (int32_t v : values) out.emplace_back(v);
    return Value(std::move(out));
}

// One shape serves both puzzle and campaign entries; only the container around it differs.
Value level(int32_t id, int32_t score, int32_t playTime, int32_t finish) {
    return Value(ValueDict{{"id", Value(id)},
                           {"score", Value(score)},
                           {"playtime", Value(playTime)},
                           {"finish", Value(finish)}});
}

Value item(int32_t id, int32_t value) {
    return Value(ValueDict{{"id", Value(id)}, {"value", Value(value)}});
}

Value achievement(int32_t id, int32_t status, int32_t finish) {
    return Value(
        ValueDict{{"id", Value(id)}, {"status", Value(status)}, {"finish", Value(finish)}});
}

// The dictionary form of a record that sets every field away from its default.
Value fullRecord() {
    // Other tests rely on these numbers: 3 lives, 120 gems, item 3 with 1 unit, item 9 with 14,
    // the selection {3, 9, 1}, puzzle 4 with score 700 and campaign level 1 with 3000. Changing
    // one here changes what they must expect.
    return Value(ValueDict{
        {"id", Value("u-1029")},
        {"name", Value("Ann%20Lee")},
        {"avatar", Value("/1029/picture?type=large")},
        {"email", Value("ann@example.org")},
        {"token", Value("tok-xyz")},
        {"push_id", Value("push-77")},
        {"dataversion", Value(1.25f)},
        {"life", Value(3)},
        {"gem", Value(120)},
        {"life_time", Value(1767260000)},
        {"opengame", Value(41)},
        {"block_user", Value(1)},
        {"preview", Value(0)},
        {"pushnotification", Value(0)},
        {"get_push", Value(0)},
        {"tutorial", Value(1)},
        {"time_attack_info", Value(1)},
        {"puzzles_info", Value(1)},
        {"endless_info", Value(1)},
        {"campaign_info", Value(1)},
        {"single_mode", Value(ValueDict{{"score", Value(15400)}})},
        {"timeattack_mode", Value(ValueDict{{"score", Value(8800)}})},
        {"endless_mode", Value(ValueDict{{"score", Value(99000)}, {"playtime", Value(5400)}})},
        {"item_list", ints({3, 9, 1})},
        {"items", Value(ValueDict{{"1", item(1, 2)}, {"3", item(3, 1)}, {"9", item(9, 14)}})},
        {"puzzle_mode", Value(ValueDict{{"4", level(4, 700, 61, 1)}, {"12", level(12, 0, 0, 0)}})},
        {"campaign_mode",
         Value(ValueDict{{"map", Value(ValueArray{level(1, 3000, 90, 1), level(2, 0, 0, 0)})},
                         {"unlock", ints({1, 2})}})},
        {"achievements", Value(ValueArray{achievement(5, 3, 0), achievement(8, 10, 2)})},
    });
}

// The record's dictionary taken through the JSON text and back, as the save and the web
// service carry it.
Value throughJSON(const Value& dictionary) {
    rapidjson::Document doc;
    const std::string text = JSONUtils::JSONStringFromParamsDictionary(dictionary.asDictionary());
    // EXPECT and not ASSERT, because a fatal assertion can only be used in a function returning
    // void. On a failed parse the text is printed and the function goes on.
    EXPECT_TRUE(JSONLoad::parse(text, doc)) << text;
    return JSONLoad::toDictionary(doc);
}

// Takes the base by value and returns the changed copy, so calls can be nested to replace several
// keys. The value under the key is replaced as a whole, not merged: a new "campaign_mode" without
// "map" has no levels.
Value with(Value base, const std::string& key, Value value) {
    base.dictionary()[key] = std::move(value);
    return base;
}

}  // namespace

TEST_F(UserDataModelTest, MissingKeysGiveTheDefaultsAndEveryKeyIsWrittenBack) {
    // No mode objects either: a record without them still reads and can be written back.
    auto record = UserDataModel::createFromDictionary(Value(ValueDict{}));
    ASSERT_TRUE(record);
    // Note the defaults that are not zero: the version is 1.0, and preview, pushnotification and
    // get_push start at 1. The other flags start at 0.
    const Value expected(ValueDict{
        {"id", Value("")},
        {"name", Value("")},
        {"avatar", Value("")},
        {"email", Value("")},
        {"token", Value("")},
        {"push_id", Value("")},
        {"dataversion", Value(1.0f)},
        {"life", Value(0)},
        {"gem", Value(0)},
        {"life_time", Value(0)},
        {"opengame", Value(0)},
        {"block_user", Value(0)},
        {"preview", Value(1)},
        {"pushnotification", Value(1)},
        {"get_push", Value(1)},
        {"tutorial", Value(0)},
        {"time_attack_info", Value(0)},
        {"puzzles_info", Value(0)},
        {"endless_info", Value(0)},
        {"campaign_info", Value(0)},
        {"single_mode", Value(ValueDict{{"score", Value(0)}})},
        {"timeattack_mode", Value(ValueDict{{"score", Value(0)}})},
        {"endless_mode", Value(ValueDict{{"score", Value(0)}, {"playtime", Value(0)}})},
        {"item_list", Value(ValueArray{})},
        {"items", Value(ValueDict{})},
        {"puzzle_mode", Value(ValueDict{})},
        {"campaign_mode",
         Value(ValueDict{{"map", Value(ValueArray{})}, {"unlock", Value(ValueArray{})}})},
        {"achievements", Value(ValueArray{})},
    });
    EXPECT_EQ(record->createDictionary(), expected);
    // The version has to be written with its decimals, as 1.000000, so that it stays recognisable
    // as a fractional number in the text.
    EXPECT_NE(JSONUtils::JSONStringFromParamsDictionary(record->createDictionary().asDictionary())
                  .find(R"("dataversion":1.000000)"),
              std::string::npos);

    // Anything but a dictionary gives a null record. The text "{}" is refused as well: it is a
    // string and is not parsed here.
    for (const Value& notARecord : {Value(), Value(7), Value("{}"), Value(ValueArray{})}) {
        EXPECT_FALSE(UserDataModel::createFromDictionary(notARecord));
    }
}

TEST_F(UserDataModelTest, RecordsRoundTripThroughTheDictionaryAndTheJSONText) {
    // The output must equal the input exactly, so each case is already in the form the record
    // writes: every key present, and items and puzzles filed under the text of their own id.
    const struct {
        const char* what;
        Value record;
    } cases[] = {
        {"every field set", fullRecord()},
        {"text that needs escaping", with(fullRecord(), "name", Value("Zo\xc3\xab \"Q\"\\\n\t"))},
        {"numbers at the edges",
         with(with(with(fullRecord(), "gem", Value(INT32_MAX)), "life", Value(INT32_MAX)),
              "single_mode", Value(ValueDict{{"score", Value(INT32_MAX)}}))},
        {"a fractional version", with(fullRecord(), "dataversion", Value(1.03f))},
        {"options as stored, not as booleans", with(fullRecord(), "preview", Value(2))},
        {"empty containers", with(with(fullRecord(), "items", Value(ValueDict{})), "achievements",
                                  Value(ValueArray{}))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto record = UserDataModel::createFromDictionary(c.record);
        ASSERT_TRUE(record);
        // Checked once without the text step, so a failure here points to the record and a failure
        // only below points to the JSON.
        EXPECT_EQ(record->createDictionary(), c.record);

        // Moves the clock by 50 days, so the copy masks its numbers differently from the original.
        // If a masked number leaked into the dictionary, the last comparison would differ.
        laterOffsets();
        auto copy = UserDataModel::createFromDictionary(throughJSON(record->createDictionary()));
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->createDictionary(), c.record);
    }
}

TEST_F(UserDataModelTest, RecordRoundTripsThroughTheEncipheredSaveForm) {
    const std::string key =
        std::string(BuildSettings::kLocalSaveKeyPrefix) + BuildSettings::kLocalSaveKeyFallback;
    auto record = UserDataModel::createFromDictionary(fullRecord());
    const std::string cipher = Cryptor::encryptAES128(
        key, JSONUtils::JSONStringFromParamsDictionary(record->createDictionary().asDictionary()));
    // The cipher text is plain lower-case hex, so it can be stored as ordinary text.
    EXPECT_EQ(cipher.find_first_not_of("0123456789abcdef"), std::string::npos);

    rapidjson::Document doc;
    ASSERT_TRUE(JSONLoad::parse(Cryptor::decryptAES128(key, cipher), doc));
    auto back = UserDataModel::createFromDictionary(JSONLoad::toDictionary(doc));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->createDictionary(), fullRecord());
    // The getters are read as well as the dictionary, in the main record and in its sub-records,
    // so that both ways out give the unmasked numbers.
    EXPECT_EQ(back->getLife(), 3);
    EXPECT_EQ(back->getGem(), 120);
    EXPECT_EQ(back->getItemModelData(9)->getValue(), 14);
    EXPECT_EQ(back->getEndlessModeData()->getScore(), 99000);
}

TEST_F(UserDataModelTest, ReadingCopesWithWhatOlderSavesAndTheServerSend) {
    // Each case replaces part of the full record and checks what reading made of it. An ASSERT
    // inside a check leaves only that lambda, and the loop goes on with the next case.
    const struct {
        const char* what;
        Value input;
        std::function<void(const UserDataModel&)> check;
    } cases[] = {
        {"entries are filed under their own id, not the key they stood under",
         with(fullRecord(), "items", Value(ValueDict{{"77", item(2, 5)}})),
         [](const UserDataModel& r) {
             // The entry stood under key "77" but carries id 2, so it is found under 2.
             EXPECT_EQ(r.getItemModelData(77), nullptr);
             ASSERT_NE(r.getItemModelData(2), nullptr);
             EXPECT_EQ(r.getItemModelData(2)->getValue(), 5);
         }},
        {"keyed containers sent as arrays, as an empty object often arrives",
         with(with(fullRecord(), "puzzle_mode", Value(ValueArray{level(6, 50, 9, 1)})), "items",
              Value(ValueArray{})),
         [](const UserDataModel& r) {
             ASSERT_NE(r.getPuzzleModeByID(6), nullptr);
             EXPECT_EQ(r.getPuzzleModeByID(6)->getScore(), 50);
             EXPECT_EQ(r.getItemModelData(1), nullptr);
         }},
        {"the later of two entries with one id wins",
         with(fullRecord(), "achievements",
              Value(ValueArray{achievement(5, 3, 0), achievement(5, 9, 1)})),
         [](const UserDataModel& r) {
             // Both entries have id 5. The second replaces the first entirely, giving status 9
             // instead of 3 and finish 1 instead of 0.
             EXPECT_EQ(r.getAchievementDataByID(5)->getStatus(), 9);
             EXPECT_EQ(r.getAchievementDataByID(5)->getFinish(), kFinishCompleted);
         }},
        {"numbers sent as text, text sent as numbers",
         with(with(fullRecord(), "life", Value("4")), "id", Value(1029)),
         [](const UserDataModel& r) {
             EXPECT_EQ(r.getLife(), 4);
             EXPECT_EQ(r.getID(), "1029");
         }},
        {"an integer version from the template", with(fullRecord(), "dataversion", Value(2)),
         [](const UserDataModel& r) { EXPECT_EQ(r.getDataVersion(), 2.0f); }},
        {"values of the wrong kind keep the defaults",
         with(with(with(fullRecord(), "gem", Value(ValueDict{})), "preview", Value(ValueArray{})),
              "single_mode", Value(5)),
         [](const UserDataModel& r) {
             // A value that cannot be read as a number leaves the field at the default of a new
             // record, not at what the full record would have had: 0 gems instead of 120, and
             // preview at 1.
             EXPECT_EQ(r.getGem(), 0);
             EXPECT_EQ(r.getPreview(), 1);
             EXPECT_EQ(r.getSingleModeData()->getScore(), 0);
         }},
        {"the unlocked locations once each, junk ids left out",
         with(fullRecord(), "campaign_mode",
              Value(ValueDict{{"unlock", Value(ValueArray{Value(2), Value(ValueDict{}), Value(2),
                                                          Value(3)})}})),
         [](const UserDataModel& r) {
             // From 2, an object, 2 and 3 remain 2 and 3, in the order they came. The replaced
             // "campaign_mode" has no "map", so campaign level 1 is gone too.
             EXPECT_EQ(r.getUnlockedLocations(), (std::vector<int32_t>{2, 3}));
             EXPECT_EQ(r.getCampaignModeByID(1), nullptr);
         }},
        {"entries that are not objects are skipped",
         with(fullRecord(), "items", Value(ValueArray{Value(4), item(8, 1)})),
         [](const UserDataModel& r) {
             // The bare number 4 is dropped and does not become an entry with id 0; the valid item
             // after it is still read.
             EXPECT_EQ(r.getItemModelData(0), nullptr);
             EXPECT_EQ(r.getItemModelData(8)->getValue(), 1);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto record = UserDataModel::createFromDictionary(c.input);
        ASSERT_TRUE(record);
        c.check(*record);
    }
}

TEST_F(UserDataModelTest, SealedValuesReadTheSameInEveryObject) {
    auto first = UserDataModel::createFromDictionary(Value(ValueDict{}));
    // The second record is made 50 days later than the first, so the two mask the same value
    // differently and still have to read back alike.
    laterOffsets();
    auto second = UserDataModel::createFromDictionary(Value(ValueDict{}));
    // The largest and smallest numbers are included because masking must not lose them. The
    // setters take -1 as it is, while loading a record raises negative lives and gems to 0.
    for (int32_t v : {0, 7, -1, INT32_MAX, INT32_MIN}) {
        SCOPED_TRACE(v);
        first->setLife(v);
        second->setLife(v);
        first->setGem(v);
        EXPECT_EQ(first->getLife(), v);
        EXPECT_EQ(second->getLife(), v);
        EXPECT_EQ(first->getGem(), v);
        first->setOpenGame(v);
        EXPECT_EQ(first->getOpenGame(), v);
    }

    // Every sub-record draws its own offset, yet a copy between objects keeps the numbers.
    PuzzleModeData early(4);
    ItemModeData earlyItem(2, 31);
    early.setScore(700);
    laterOffsets();
    // The dictionary carries the plain number, so the copy can seal it with its own offset.
    // Copying the masked form would give a wrong score.
    auto late = PuzzleModeData::createFromDictionary(early.createDictionary());
    auto lateItem = ItemModeData::createFromDictionary(earlyItem.createDictionary());
    EXPECT_EQ(late->getScore(), 700);
    EXPECT_EQ(lateItem->getValue(), 31);
    // The level score is sealed, not a best: it may go down.
    late->setScore(10);
    EXPECT_EQ(late->getScore(), 10);
}

TEST_F(UserDataModelTest, BestScoresAndAchievementProgressOnlyRise) {
    auto record = UserDataModel::createFromDictionary(Value(ValueDict{}));
    AchievementModelData progress(5);
    // Four different owners go through the same steps. The lambdas hold record and progress by
    // reference, so both must outlive the table.
    const struct {
        const char* what;
        std::function<void(int32_t)> set;
        std::function<int32_t()> get;
    } owners[] = {
        {"single", [&](int32_t s) { record->getSingleModeData()->setScore(s); },
         [&] { return record->getSingleModeData()->getScore(); }},
        {"time attack", [&](int32_t s) { record->getTimeAttackModeData()->setScore(s); },
         [&] { return record->getTimeAttackModeData()->getScore(); }},
        {"endless", [&](int32_t s) { record->getEndlessModeData()->setScore(s); },
         [&] { return record->getEndlessModeData()->getScore(); }},
        {"achievement", [&](int32_t s) { progress.setStatus(s); },
         [&] { return progress.getStatus(); }},
    };
    // (score offered, best afterwards), in order.
    const std::pair<int32_t, int32_t> steps[] = {{500, 500}, {499, 500}, {500, 500},
                                                 {-3, 500},  {501, 501}, {INT32_MAX, INT32_MAX}};
    for (const auto& owner : owners) {
        SCOPED_TRACE(owner.what);
        EXPECT_EQ(owner.get(), 0);
        // Each step starts from the best the one before left: after 500, offers of 499, 500 and -3
        // change nothing, and 501 raises it. The order of the steps is part of the test.
        for (const auto& [offered, best] : steps) {
            owner.set(offered);
            EXPECT_EQ(owner.get(), best) << "after offering " << offered;
        }
    }
}

TEST_F(UserDataModelTest, FinishingALevelKeepsTheBestResultAndSetsTheFlag) {
    struct Result {
        int32_t score, playTime, finish;
    };
    // before is read only when hasEntry is true; the first case leaves it empty. The playing time
    // belongs to the best score and is not a record of its own, so finishing in 20 with a lower
    // score keeps the 40 that came with 500.
    const struct {
        const char* what;
        bool hasEntry;
        Result before;
        int32_t score, playTime;
        Result after;
    } cases[] = {
        {"first finish creates the entry", false, {}, 800, 70, {800, 70, 1}},
        {"a higher score replaces score and time", true, {500, 40, 1}, 800, 70, {800, 70, 1}},
        {"a lower score keeps both but sets the flag", true, {500, 40, 0}, 300, 20, {500, 40, 1}},
        {"the same score changes only the flag", true, {500, 40, 0}, 500, 99, {500, 40, 1}},
        {"an unlocked level finished with 0", true, {0, 0, 0}, 0, 12, {0, 0, 1}},
    };
    // Puzzles and campaign levels follow the same rules, so one table runs against both
    // containers.
    for (bool campaign : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(campaign ? "campaign: " : "puzzle: ") + c.what);
            auto record = UserDataModel::createFromDictionary(Value(ValueDict{}));
            const char* container = campaign ? "campaign_mode" : "puzzle_mode";
            if (c.hasEntry) {
                // The same entry needs a different wrapping: campaign levels stand in an array
                // under "map", while puzzles can be given directly as an array.
                const Value entry = level(7, c.before.score, c.before.playTime, c.before.finish);
                record = UserDataModel::createFromDictionary(
                    campaign ? Value(ValueDict{{container, Value(ValueDict{
                                                               {"map", Value(ValueArray{entry})},
                                                           })}})
                             : Value(ValueDict{{container, Value(ValueArray{entry})}}));
            }
            if (campaign) {
                record->userDataFinishCampaignMode(7, c.score, c.playTime);
            } else {
                record->userDataFinishPuzzleMode(7, c.score, c.playTime);
            }
            const PuzzleModeData* entry =
                campaign ? record->getCampaignModeByID(7) : record->getPuzzleModeByID(7);
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(entry->getScore(), c.after.score);
            EXPECT_EQ(entry->getPlayTime(), c.after.playTime);
            // The flag is set to 1 in every case, even when score and time stay as they were or
            // the score is 0.
            EXPECT_EQ(entry->getFinish(), c.after.finish);
            // The other container is untouched.
            EXPECT_EQ(campaign ? record->getPuzzleModeByID(7) : record->getCampaignModeByID(7),
                      nullptr);
        }
    }
}

TEST_F(UserDataModelTest, UnlockingNeverWipesAResult) {
    auto record = UserDataModel::createFromDictionary(fullRecord());
    // Puzzle 4 and campaign level 1 already have results in the full record. Unlocking them again
    // has to leave the entries alone instead of putting fresh ones in their place.
    record->userDataUnlockPuzzleMode(4);
    record->userDataUnlockCampaignMode(1);
    EXPECT_EQ(record->getPuzzleModeByID(4)->getScore(), 700);
    EXPECT_EQ(record->getPuzzleModeByID(4)->getFinish(), 1);
    EXPECT_EQ(record->getCampaignModeByID(1)->getScore(), 3000);

    // Neither id is in the full record, so these calls create entries with score, time and finish
    // at 0.
    record->userDataUnlockPuzzleMode(30);
    record->userDataUnlockCampaignMode(3);
    for (const PuzzleModeData* fresh :
         {record->getPuzzleModeByID(30), record->getCampaignModeByID(3)}) {
        ASSERT_NE(fresh, nullptr);
        EXPECT_EQ(fresh->getScore(), 0);
        EXPECT_EQ(fresh->getPlayTime(), 0);
        EXPECT_EQ(fresh->getFinish(), 0);
    }

    // Map locations are kept once, in the order unlocked.
    record->userDataUnlockCampaignLocation(2);
    // Location 2 was unlocked already and is not added a second time, so {1, 2} becomes {1, 2, 5}.
    record->userDataUnlockCampaignLocation(5);
    EXPECT_EQ(record->getUnlockedLocations(), (std::vector<int32_t>{1, 2, 5}));
    EXPECT_TRUE(record->userDataIsUnlockLocation(5));
    EXPECT_FALSE(record->userDataIsUnlockLocation(4));
}

// The ids are compared as numbers: as text, "9" would come after "10". The answer does not go
// below 1, whether there are no levels or only ids such as 0 and -4.
TEST_F(UserDataModelTest, HighestCampaignLevel) {
    const struct {
        const char* what;
        std::vector<int32_t> levels;
        int32_t max;
    } cases[] = {
        {"no levels", {}, 1},
        {"one level", {1}, 1},
        {"numeric, not text order", {2, 10, 9}, 10},
        {"all ids below 1", {0, -4}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto record = UserDataModel::createFromDictionary(Value(ValueDict{}));
        for (int32_t id : c.levels) record->userDataUnlockCampaignMode(id);
        EXPECT_EQ(record->userDataGetMaxLevelInCampaignMode(), c.max);
    }
}

TEST_F(UserDataModelTest, ItemStocksAndTheSelectionList) {
    // Each case states the result of its action, the stock of item 3 and the selection afterwards.
    // Where an action chains calls with &&, the result is that of the last call reached: choosing
    // item 7 succeeds as the fourth, then item 8 is refused, so the case expects false and a list
    // that includes 7.
    const struct {
        const char* what;
        std::function<bool(UserDataModel&)> act;
        bool changed;
        int32_t stockOf3;  // -1: no entry
        std::vector<int32_t> list;
    } cases[] = {
        // The record starts with item 3 at 1 unit, item 9 at 14 and the list {3, 9, 1}.
        {"buying an item never held creates its entry",
         [](UserDataModel& r) {
             // The table only records the stock of item 3, so the new stock of item 5 is checked
             // inside the action.
             return r.userDataBuyItem(5, 2) && r.getItemModelData(5)->getValue() == 2;
         },
         true,
         1,
         {3, 9, 1}},
        {"buying adds to the stock",
         [](UserDataModel& r) { return r.userDataBuyItem(3, 4); },
         true,
         5,
         {3, 9, 1}},
        {"using the last unit takes it off the list",
         [](UserDataModel& r) { return r.userDataUseItem(3, 1); },
         true,
         0,
         {9, 1}},
        {"using more than held empties the stock and the choice",
         [](UserDataModel& r) { return r.userDataUseItem(3, 6); },
         true,
         0,
         {9, 1}},
        {"using while more remain keeps it chosen",
         [](UserDataModel& r) { return r.userDataBuyItem(3, 1) && r.userDataUseItem(3, 1); },
         true,
         1,
         {3, 9, 1}},
        {"using an item never held",
         [](UserDataModel& r) { return r.userDataUseItem(4, 1); },
         false,
         1,
         {3, 9, 1}},
        {"using from an empty stock",
         [](UserDataModel& r) { return r.userDataUseItem(3, 1) && r.userDataUseItem(3, 1); },
         false,
         0,
         {9, 1}},
        {"amounts of 0 or less do nothing",
         [](UserDataModel& r) {
             // Joined with ||, so a single accepted amount would make the result true and fail the
             // case.
             return r.userDataBuyItem(3, 0) || r.userDataBuyItem(3, -5) ||
                    r.userDataUseItem(3, 0) || r.userDataUseItem(3, -1);
         },
         false,
         1,
         {3, 9, 1}},
        {"the stock stops at the largest number",
         [](UserDataModel& r) { return r.userDataBuyItem(3, INT32_MAX); },
         true,
         INT32_MAX,
         {3, 9, 1}},
        {"choosing a fourth item",
         [](UserDataModel& r) { return r.addItemToList(7); },
         true,
         1,
         {3, 9, 1, 7}},
        {"no fifth item",
         [](UserDataModel& r) { return r.addItemToList(7) && r.addItemToList(8); },
         false,
         1,
         {3, 9, 1, 7}},
        {"no item twice", [](UserDataModel& r) { return r.addItemToList(9); }, false, 1, {3, 9, 1}},
        {"unchoosing", [](UserDataModel& r) { return r.removeItemFromList(9); }, true, 1, {3, 1}},
    };
    // Every case starts from a new full record. Using 6 units of an item held once succeeds,
    // leaves 0 and takes it off the selection. Buying INT32_MAX on top of 1 stays at INT32_MAX
    // instead of overflowing into a negative stock.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto record = UserDataModel::createFromDictionary(fullRecord());
        EXPECT_EQ(c.act(*record), c.changed);
        const ItemModeData* stock = record->getItemModelData(3);
        // -1 stands for a missing entry, which keeps it apart from an entry with a stock of 0.
        EXPECT_EQ(stock ? stock->getValue() : -1, c.stockOf3);
        EXPECT_EQ(record->getItemList(), c.list);
        EXPECT_EQ(record->isHaveItem(3), std::count(c.list.begin(), c.list.end(), 3) > 0);
    }

    // Only items there are can be chosen.
    auto record = UserDataModel::createFromDictionary(Value(ValueDict{}));
    // Both sides of the valid range: 0 and below, and one past the last kind. The last kind itself
    // is accepted after the loop.
    for (int32_t id : {0, -1, UserDataModel::kItemKinds + 1, INT32_MIN}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(record->addItemToList(id));
    }
    EXPECT_TRUE(record->addItemToList(UserDataModel::kItemKinds));
    EXPECT_EQ(record->getItemList(), (std::vector<int32_t>{UserDataModel::kItemKinds}));
}

TEST_F(UserDataModelTest, ALoadedRecordIsHeldToTheLimitsItsOperationsKeep) {
    ValueArray manyIds;
    // Gives 1 to 10 over and over, so the first four ids are valid and different, and the expected
    // selection is {1, 2, 3, 4}.
    for (int32_t i = 0; i < 100000; ++i) manyIds.emplace_back(i % 10 + 1);
    const struct {
        const char* what;
        Value input;
        std::function<void(const UserDataModel&)> check;
    } cases[] = {
        {"a huge selection keeps its first four",
         with(fullRecord(), "item_list", Value(std::move(manyIds))),
         [](const UserDataModel& r) {
             EXPECT_EQ(r.getItemList(), (std::vector<int32_t>{1, 2, 3, 4}));
         }},
        {"doubled and unknown ids are left out, as choosing would",
         with(fullRecord(), "item_list", ints({3, 3, 0, 11, -1, 5, 3, 9, 2, 7})),
         [](const UserDataModel& r) {
             // Traced through the input: 3 is kept, its repeat, 0, 11 and -1 are left out, then 5,
             // 9 and 2 fill the list, with another 3 skipped between them. The 7 comes too late,
             // as four are chosen.
             EXPECT_EQ(r.getItemList(), (std::vector<int32_t>{3, 5, 9, 2}));
         }},
        {"counts below zero are zero",
         with(with(with(fullRecord(), "life", Value(-5)), "gem", Value(INT32_MIN)), "items",
              Value(ValueArray{item(2, -4), item(3, 1)})),
         [](const UserDataModel& r) {
             EXPECT_EQ(r.getLife(), 0);
             EXPECT_EQ(r.getGem(), 0);
             // Item 2 keeps its entry with the stock raised from -4 to 0; it is not removed.
             EXPECT_EQ(r.getItemModelData(2)->getValue(), 0);
             EXPECT_EQ(r.getItemModelData(3)->getValue(), 1);
         }},
        // Bought lives go past the five that recovery stops at.
        {"lives above five are the player's", with(fullRecord(), "life", Value(40)),
         [](const UserDataModel& r) { EXPECT_EQ(r.getLife(), 40); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto record = UserDataModel::createFromDictionary(c.input);
        ASSERT_TRUE(record);
        c.check(*record);
        // What is written back is what was kept.
        auto back = UserDataModel::createFromDictionary(throughJSON(record->createDictionary()));
        ASSERT_TRUE(back);
        // Limits are applied on reading, so a second trip through the text has nothing left to
        // correct and gives the same dictionary.
        EXPECT_EQ(back->createDictionary(), record->createDictionary());
        EXPECT_LE(record->createDictionary()["item_list"].size(), UserDataModel::kMaxChosenItems);
    }
}

TEST_F(UserDataModelTest, AchievementProgressIsCreatedOrRaised) {
    auto record = UserDataModel::createFromDictionary(fullRecord());
    record->userDataUpdateAchievent(5, 1, kFinishInProgress);  // lower than the stored 3
    EXPECT_EQ(record->getAchievementDataByID(5)->getStatus(), 3);
    // 6 is above the stored 3, so the status rises, and the finish state is taken over in the same
    // call.
    record->userDataUpdateAchievent(5, 6, kFinishCompleted);
    EXPECT_EQ(record->getAchievementDataByID(5)->getStatus(), 6);
    EXPECT_EQ(record->getAchievementDataByID(5)->getFinish(), kFinishCompleted);

    EXPECT_EQ(record->getAchievementDataByID(40), nullptr);
    record->userDataUpdateAchievent(40, 2, kFinishInProgress);
    ASSERT_NE(record->getAchievementDataByID(40), nullptr);
    EXPECT_EQ(record->getAchievementDataByID(40)->getStatus(), 2);
    // Taking the reward keeps the progress.
    record->userDataUpdateAchievent(40, 0, kFinishRewardTaken);
    // The call passed a status of 0, which is lower than 2 and does not replace it, while the
    // finish state did change.
    EXPECT_EQ(record->getAchievementDataByID(40)->getStatus(), 2);
    EXPECT_EQ(record->getAchievementDataByID(40)->getFinish(), kFinishRewardTaken);
}

TEST_F(UserDataModelTest, VersionRefusesWhatJSONCannotCarry) {
    auto record = UserDataModel::createFromDictionary(fullRecord());
    // JSON has no way to write NaN or infinity, so a record holding one could not be saved. The
    // setter ignores both, and the 1.25 of the full record stays.
    record->setDataVersion(std::numeric_limits<float>::quiet_NaN());
    record->setDataVersion(std::numeric_limits<float>::infinity());
    EXPECT_EQ(record->getDataVersion(), 1.25f);
    EXPECT_EQ(throughJSON(record->createDictionary())["dataversion"], Value(1.25f));
}
