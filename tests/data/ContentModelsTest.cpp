// The content models read from converted JSON: every field, the defaults of damaged entries,
// the round trip through createDictionary, and the small rules some of them carry.

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

#include "data/AchievementModel.h"
#include "data/AdsModel.h"
#include "data/GameConfig.h"
#include "data/ItemsModel.h"
#include "data/JSONLoad.h"
#include "data/MapModel.h"
#include "data/ModelFields.h"
#include "data/PuzzlesModel.h"
#include "data/PvPUserModel.h"
#include "data/RewardModel.h"
#include "data/ShopItemsModel.h"
#include "data/ShopModel.h"
#include "data/TargetAchievModel.h"
#include "data/TargetModel.h"
#include "engine/base/Clock.h"

using engine::Value;

namespace {

// Parses inline JSON into the Value the models read. A helper that returns a value cannot use
// ASSERT_TRUE, so a bad text only records a failure, printed with the text, and the test runs on
// with whatever the document holds.
Value json(const std::string& text) {
    rapidjson::Document doc;
    EXPECT_TRUE(JSONLoad::parse(text, doc)) << text;
    return JSONLoad::toValue(doc);
}

// A clock that sits at a time where the offsets of the protected numbers are far from 0.
class ContentModelsTest : public ::testing::Test {
protected:
    // Runs before each test body, so every model in these tests is built, written and read under
    // the same fixed time. The installed clock is shared state: a model built before this would
    // see another one.
    void SetUp() override { engine::Clock::install(clock_); }
    // Takes the fixture's clock out again, so that tests running later in the same program do not
    // go on under its fixed time.
    void TearDown() override { engine::Clock::install(nullptr); }

    // Created with the fixture, which gtest builds anew for each test, so no test inherits a clock
    // another has used.
    std::shared_ptr<engine::FixedClock> clock_ = std::make_shared<engine::FixedClock>(1767268933);
};

}  // namespace

TEST_F(ContentModelsTest, PuzzleReadsEveryFieldAndKeepsTheBoardRowsAsWritten) {
    auto p = PuzzlesModel::createFromDictionary(json(R"({
        "id": 12, "unlock": 40, "name": "Twin Towers", "description": "Clear the towers.",
        "targets": [{"type": 7, "number": 3, "value": 0}, {"type": 6, "number": 1, "value": 15}],
        "map": [[0, 0, 0, 0, 0, 0], [203, 1, 7], [4, 5, 6, 1, 2, 3]]})"));
    // An assertion that ends the test: the lines below go through the pointer and would crash on
    // an empty one.
    ASSERT_TRUE(p);
    EXPECT_EQ(p->getID(), 12);
    EXPECT_EQ(p->getUnlock(), 40);
    EXPECT_EQ(p->getName(), "Twin Towers");
    EXPECT_EQ(p->getDescription(), "Clear the towers.");
    EXPECT_EQ(p->getLocationID(), 0);
    ASSERT_EQ(p->getTargetArray().size(), 2u);
    EXPECT_EQ(p->getTargetArray()[0]->getType(), 7);
    EXPECT_EQ(p->getTargetArray()[0]->getTargetNumber(), 3);
    EXPECT_EQ(p->getTargetArray()[1]->getTargetValue(), 15);
    // The rows have six, three and six cells. Comparing the whole nested vector checks row order
    // and row lengths as well as the cells, so padding the short row or turning the board over
    // would fail.
    const PuzzlesModel::Board expected = {{0, 0, 0, 0, 0, 0}, {203, 1, 7}, {4, 5, 6, 1, 2, 3}};
    EXPECT_EQ(p->getMap(), expected);
}

TEST_F(ContentModelsTest, PuzzleUnlockPriceSurvivesTheOffsetForEveryValue) {
    // Zero, negatives and both ends of int32_t are included because an offset added to a value
    // near the ends could leave the range; the price still has to come back exactly.
    for (int32_t price : {0, -5, 1, 233, 234, 500, INT32_MAX, INT32_MIN}) {
        SCOPED_TRACE(price);
        // The dictionary is built directly with "unlock" as its one key, so no JSON parsing stands
        // between the number and the model.
        auto p =
            PuzzlesModel::createFromDictionary(Value(engine::ValueDict{{"unlock", Value(price)}}));
        EXPECT_EQ(p->getUnlock(), price);
        // Stores a second value through the setter, since the read above only covers the path from
        // the dictionary. Integer division cuts toward zero, so -5 becomes -2 and 1 becomes 0.
        p->setUnlock(price / 2);
        EXPECT_EQ(p->getUnlock(), price / 2);
    }
}

TEST_F(ContentModelsTest, DamagedPuzzleEntriesReadAsEmptyRatherThanAsSomethingElse) {
    // Each case pairs a damaged text with the id, the number of targets and the board expected
    // from it. Nothing is converted: the text "7" and the number 7.5 both give id 0, not 7. Of the
    // targets 3, "x" and one object, just the object counts.
    const struct {
        const char* json;
        int32_t id;
        size_t targets;
        PuzzlesModel::Board map;
    } cases[] = {
        {R"({})", 0, 0, {}},
        {R"({"id": "7", "targets": {"type": 1}, "map": "none"})", 0, 0, {}},
        {R"({"id": 7.5, "targets": [3, "x", {"type": 1, "number": 0, "value": 10}]})", 0, 1, {}},
        // A row that is not an array is an empty row; cells that are not integers are empty.
        {R"({"id": 3, "map": [5, [1, "2", 3.0, true, 4], []]})", 3, 0, {{}, {1, 0, 0, 0, 4}, {}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        auto p = PuzzlesModel::createFromDictionary(json(c.json));
        ASSERT_TRUE(p);
        EXPECT_EQ(p->getID(), c.id);
        EXPECT_EQ(p->getTargetArray().size(), c.targets);
        // A bad row keeps its place: for [5, [1, "2", 3.0, true, 4], []] the good row is still at
        // index 1, and its bad cells become 0 without shifting the 4 from column 4. Even 3.0 and
        // true are not taken as integers.
        EXPECT_EQ(p->getMap(), c.map);
        // No case carries "unlock" or "name", so these two check the defaults of missing members
        // next to damaged ones.
        EXPECT_EQ(p->getUnlock(), 0);
        EXPECT_EQ(p->getName(), "");
    }
}

TEST_F(ContentModelsTest, TargetMembersOfTheWrongTypeReadAsZero) {
    // The number 4.0 is whole but written with a fraction, so it does not count as an integer. The
    // good "value" beside the two bad members is still read: damage to one member does not void
    // the entry.
    auto t = TargetModel::createFromDictionary(json(R"({"type": "2", "number": 4.0, "value": 3})"));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->getType(), 0);
    EXPECT_EQ(t->getTargetNumber(), 0);
    EXPECT_EQ(t->getTargetValue(), 3);
}

TEST_F(ContentModelsTest, MapReadsPicturesPositionsAndLevels) {
    auto m = MapModel::createFromDictionary(json(R"({
        "id": 2, "name": "Sea", "description": "Wet.", "image": "map_sea.png",
        "imageselect": "map_sea_lock.png", "background": "bg_sea.png",
        "position": [60, 980], "namePos": [480, 690], "friendPos": [850, 640],
        "levels": [{"level": 9, "position": [150, 120]}, 4, {"level": 10, "position": [330.6, 200]},
                   {"position": [1, 2]}]})"));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->getID(), 2);
    EXPECT_EQ(m->getName(), "Sea");
    EXPECT_EQ(m->getDescription(), "Wet.");
    EXPECT_EQ(m->getImage(), "map_sea.png");
    EXPECT_EQ(m->getImageSelect(), "map_sea_lock.png");
    EXPECT_EQ(m->getBackground(), "bg_sea.png");
    EXPECT_EQ(m->getPos(), engine::Vec2(60, 980));
    EXPECT_EQ(m->getNamePos(), engine::Vec2(480, 690));
    EXPECT_EQ(m->getFriendPos(), engine::Vec2(850, 640));
    // The entry that is not an object is left out; one without "level" is level 0.
    ASSERT_EQ(m->getLevels().size(), 3u);
    EXPECT_EQ(m->getLevels()[0].level, 9);
    EXPECT_EQ(m->getLevels()[0].position, engine::Vec2(150, 120));
    // Leaving out the bare 4 moves later entries up, so level 10 sits at index 1 although it is
    // third in the JSON. An index into this list is therefore no index into the file.
    EXPECT_EQ(m->getLevels()[1].level, 10);
    EXPECT_EQ(m->getLevels()[2].level, 0);
}

TEST_F(ContentModelsTest, MapPositionsThatAreNotTwoNumbersAreZero) {
    // Covers too few elements, a non-number inside the pair, and values that are not arrays. For
    // ["1", 2] the result is the zero point and not (0, 2): one bad coordinate discards both.
    for (const char* position : {"[]", "[5]", "[\"1\", 2]", "7", "{\"x\": 1, \"y\": 2}", "null"}) {
        SCOPED_TRACE(position);
        auto m =
            MapModel::createFromDictionary(json(std::string(R"({"position": )") + position + "}"));
        ASSERT_TRUE(m);
        EXPECT_EQ(m->getPos(), engine::Vec2());
        EXPECT_TRUE(m->getLevels().empty());
        EXPECT_EQ(m->getImage(), "");
    }
}

TEST_F(ContentModelsTest, WrittenPositionsAreWholePoints) {
    const struct {
        engine::Vec2 in;
        int32_t x, y;
    } cases[] = {{{99.9999f, 0.4f}, 100, 0},
                 {{-2.5f, -2.4f}, -3, -2},
                 {{1e20f, -1e20f}, INT32_MAX, INT32_MIN}};
    for (const auto& c : cases) {
        // Coordinates are rounded to the nearest integer, halves away from zero: 99.9999 gives 100
        // where cutting would give 99, -2.5 gives -3 and -2.4 gives -2. Values beyond int32_t,
        // such as 1e20, stop at its limits, because converting them directly is undefined in C++.
        Value v = ModelFields::pointValue(c.in);
        EXPECT_EQ(v.at(0), Value(c.x));
        EXPECT_EQ(v.at(1), Value(c.y));
    }
}

TEST_F(ContentModelsTest, GameConfigShowsAdsOnlyForALiteralTrue) {
    // The flag falls back to false for a missing member and for the lookalikes 1 and "true", so a
    // damaged config leaves ads off.
    const struct {
        const char* json;
        bool showAds;
    } cases[] = {{R"({"showAds": true})", true},
                 {R"({"showAds": false})", false},
                 {R"({})", false},
                 {R"({"showAds": 1})", false},
                 {R"({"showAds": "true"})", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        auto config = GameConfig::createFromDictionary(json(c.json));
        ASSERT_TRUE(config);
        EXPECT_EQ(config->getShowAds(), c.showAds);
    }
}

TEST_F(ContentModelsTest, GameConfigReadsItsTexts) {
    auto config = GameConfig::createFromDictionary(json(R"({
        "life_description": "One back every hour.", "ads_app_key_android": "key-a",
        "ads_app_android_id": "unit-a", "ads_app_key_ios": "key-i", "showAds": true})"));
    ASSERT_TRUE(config);
    EXPECT_EQ(config->getLife_description(), "One back every hour.");
    EXPECT_EQ(config->getAds_app_key_android(), "key-a");
    // The getter's name differs from its key: the value comes from "ads_app_android_id". Renaming
    // either to match the other needs care, since the JSON key must stay.
    EXPECT_EQ(config->getAds_app_id(), "unit-a");
    EXPECT_EQ(config->getAds_app_key_ios(), "key-i");
}

TEST_F(ContentModelsTest, ShopOfferPriceIsAnyNumber) {
    // Unlike the integer members, the price accepts numbers with and without a fraction. Text is
    // still refused, so "10.0" reads as 0, while the item and value beside it are kept.
    const struct {
        const char* json;
        float price;
    } cases[] = {{R"({"item": 3, "value": 1, "price": 10.0})", 10.0f},
                 {R"({"item": 3, "value": 1, "price": 12.9})", 12.9f},
                 // Written without a fraction it is still a price, not a free offer.
                 {R"({"item": 3, "value": 1, "price": 10})", 10.0f},
                 {R"({"item": 3, "value": 1, "price": "10.0"})", 0.0f},
                 {R"({"item": 3, "value": 1})", 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        auto offer = ShopItemsModel::createFromDictionary(json(c.json));
        ASSERT_TRUE(offer);
        EXPECT_EQ(offer->getID(), 3);
        EXPECT_EQ(offer->getValue(), 1);
        // Compared with a float tolerance because 12.9 has no exact binary form.
        EXPECT_FLOAT_EQ(offer->getPrice(), c.price);
    }
}

TEST_F(ContentModelsTest, OfferCostIsQuantityTimesTheWholePrice) {
    // The fraction is cut from the price before multiplying: 12.9 x 2 is 12 x 2 = 24, not 25 from
    // 25.8, and 0.5 x 4 is 0. A negative price or quantity costs 0, so a purchase cannot add
    // money. Results too large for int32_t stop at INT32_MAX, whether the price alone is too big
    // or just the product.
    const struct {
        float price;
        int32_t quantity;
        int32_t cost;
    } cases[] = {
        {10.0f, 3, 30}, {12.9f, 1, 12},       {12.9f, 2, 24},
        {0.5f, 4, 0},   {10.0f, 0, 0},        {10.0f, -2, 0},
        {-5.0f, 3, 0},  {3e9f, 1, INT32_MAX}, {1000.0f, INT32_MAX, INT32_MAX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.price << " x " << c.quantity);
        ShopItemsModel offer;
        offer.setPrice(c.price);
        EXPECT_EQ(offer.getCost(c.quantity), c.cost);
    }
}

TEST_F(ContentModelsTest, ShopKeepsBothListsInFileOrderAndFindsTheFirstItemOffer) {
    // The items list holds a non-object, which is dropped, and two offers for item 2. The life
    // list also has an entry with item 2, so a lookup that mixed the lists or took the last match
    // would show a different value.
    auto shop = ShopModel::createFromDictionary(json(R"({
        "items": [{"item": 2, "value": 1, "price": 8.0}, "junk", {"item": 5, "value": 3, "price": 20.0},
                  {"item": 2, "value": 9, "price": 99.0}],
        "life": [{"item": 1, "value": 1, "price": 10.0}, {"item": 2, "value": 5, "price": 40.0}]})"));
    ASSERT_TRUE(shop);
    ASSERT_EQ(shop->getItemOffers().size(), 3u);
    EXPECT_EQ(shop->getItemOffers()[1]->getID(), 5);
    ASSERT_EQ(shop->getLifeOffers().size(), 2u);
    EXPECT_EQ(shop->getLifeOffers()[1]->getValue(), 5);
    ASSERT_TRUE(shop->getItemOffer(2));
    // Value 1 identifies the first entry in "items"; the later duplicate has 9 and the life entry
    // has 5.
    EXPECT_EQ(shop->getItemOffer(2)->getValue(), 1);
    // An item without an offer gives an empty result, so callers have to test it before use.
    EXPECT_FALSE(shop->getItemOffer(7));

    // An object or a number where a list belongs gives an empty list; the shop itself is still
    // created.
    auto empty = ShopModel::createFromDictionary(json(R"({"items": {"item": 2}, "life": 3})"));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->getItemOffers().empty());
    EXPECT_TRUE(empty->getLifeOffers().empty());
}

TEST_F(ContentModelsTest, AchievementReadsItsTargetAndReward) {
    // Despite their plural keys, "targets" and "rewards" each hold a single object here, whereas a
    // puzzle's "targets" is an array.
    auto a = AchievementModel::createFromDictionary(json(R"({
        "id": 4, "category": 2, "name": "Chain Four", "image": "sp_combo.png",
        "description": "Make a combo of 4.", "targets": {"type": 2, "number": 4, "value": 3},
        "rewards": {"type": 2, "kind": 6, "value": 2}})"));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->getID(), 4);
    EXPECT_EQ(a->getCategory(), 2);
    EXPECT_EQ(a->getName(), "Chain Four");
    EXPECT_EQ(a->getImage(), "sp_combo.png");
    EXPECT_EQ(a->getDescription(), "Make a combo of 4.");
    EXPECT_EQ(a->getTargetData()->getType(), 2);
    EXPECT_EQ(a->getTargetData()->getTargetNumber(), 4);
    EXPECT_EQ(a->getTargetData()->getTargetValue(), 3);
    EXPECT_EQ(a->getRewardData()->getType(), RewardModel::kRewardItem);
    EXPECT_EQ(a->getRewardData()->getRewardKind(), 6);
    EXPECT_EQ(a->getRewardData()->getRewardValue(), 2);
}

TEST_F(ContentModelsTest, AchievementWithoutTargetOrRewardNeverAdvancesAndGivesNothing) {
    for (const char* text :
         {R"({"id": 1})", R"({"id": 1, "targets": [1, 2], "rewards": "gems"})"}) {
        SCOPED_TRACE(text);
        auto a = AchievementModel::createFromDictionary(json(text));
        ASSERT_TRUE(a);
        // Missing or malformed parts are replaced by blank models rather than null, so code using
        // an achievement can read its target and reward without a check.
        ASSERT_NE(a->getTargetData(), nullptr);
        ASSERT_NE(a->getRewardData(), nullptr);
        EXPECT_EQ(a->getTargetData()->getType(), 0);
        EXPECT_EQ(a->getRewardData()->getType(), 0);
        // A blank target has type 0, which none of these event types equals, so no event can match
        // it. That matters because a goal of 0 would otherwise be met by the first event.
        for (int32_t type : {1, 2, 3, 4, 7, 8})
            EXPECT_FALSE(a->progressAfter(type, 0, 1, 0, 0)) << type;
    }
}

TEST_F(ContentModelsTest, AchievementProgressFollowsTheEventRules) {
    using P = AchievementModel::Progress;
    // An event must have the target's type and, except for type 3, its number. Type 3 keeps the
    // larger of old and new, so 1200 then 5000 gives 5000, not 6200. Other types add: 5 friends
    // plus 6 gives 11, not cut to the goal of 10. Sums stop at INT32_MAX.
    const struct {
        const char* what;
        int32_t targetType, qualifier, goal;  // the achievement
        int32_t type, number, amount;         // the event
        // In these cases finish is 0 while the goal is open, 1 once it is reached and 2 after the
        // reward is taken; from 2 on, events are ignored.
        int32_t status, finish;               // the player's entry
        // No value means the event does not apply. A lower score does apply and returns the
        // unchanged progress, so a result does not prove that something moved.
        std::optional<P> expected;
    } cases[] = {
        {"combo of the asked size", 2, 4, 3, 2, 4, 1, 0, 0, P{1, 0}},
        {"combo of another size", 2, 4, 3, 2, 3, 1, 0, 0, std::nullopt},
        {"another event type", 2, 4, 3, 4, 4, 1, 0, 0, std::nullopt},
        {"third combo completes it", 2, 4, 3, 2, 4, 1, 2, 0, P{3, 1}},
        {"more after completion", 2, 4, 3, 2, 4, 1, 3, 1, P{4, 1}},
        {"reward taken: nothing moves", 2, 4, 3, 2, 4, 1, 3, 2, std::nullopt},
        {"score ignores the qualifier", 3, 1, 5000, 3, 77, 1200, 0, 0, P{1200, 0}},
        {"score reaching the goal", 3, 1, 5000, 3, 1, 5000, 1200, 0, P{5000, 1}},
        // A lower score later neither lowers the progress nor takes the completion away.
        {"lower score after completion", 3, 1, 5000, 3, 1, 300, 5000, 1, P{5000, 1}},
        {"lower score before completion", 3, 1, 5000, 3, 1, 300, 1200, 0, P{1200, 0}},
        {"effect code", 4, 7, 2, 4, 7, 1, 1, 0, P{2, 1}},
        {"puzzle id", 7, 12, 1, 7, 12, 1, 0, 0, P{1, 1}},
        {"other puzzle", 7, 12, 1, 7, 11, 1, 0, 0, std::nullopt},
        {"friends invited at once", 8, 1, 10, 8, 1, 6, 5, 0, P{11, 1}},
        {"progress never wraps", 2, 2, INT32_MAX, 2, 2, INT32_MAX, INT32_MAX - 1, 0,
         P{INT32_MAX, 1}},
        {"goal of 0 is met at once", 7, 3, 0, 7, 3, 0, 0, 0, P{0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AchievementModel a;
        auto target = engine::makeRef<TargetAchievModel>();
        target->setType(c.targetType);
        target->setTargetNumber(c.qualifier);
        target->setTargetValue(c.goal);
        a.setTargetData(target);
        auto got = a.progressAfter(c.type, c.number, c.amount, c.status, c.finish);
        // Both sides must agree on having a value before either is opened; once they do, testing
        // got alone is enough to skip the cases that expect none.
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (!got) continue;
        EXPECT_EQ(got->status, c.expected->status);
        EXPECT_EQ(got->finish, c.expected->finish);
    }
}

TEST_F(ContentModelsTest, AdsModelTakesDecimalTextAndPlainNumbers) {
    // These members arrive as decimal text or as plain numbers. Leading digits count and the rest
    // is ignored: "2x" gives 2, and "abc", with no digits, gives 0.
    auto ad = AdsModel::createFromDictionary(json(
        R"({"id": "ca-unit-7", "name": "result", "freq": "3", "pos": "2x", "time": 3, "kind": "abc"})"));
    ASSERT_TRUE(ad);
    EXPECT_EQ(ad->getID(), "ca-unit-7");
    EXPECT_EQ(ad->getName(), "result");
    EXPECT_EQ(ad->getFreq(), 3);
    EXPECT_EQ(ad->getPos(), 2);
    EXPECT_EQ(ad->getTime(), 3);
    EXPECT_EQ(ad->getKind(), 0);
    // The number is written back as text, even though the getter returns an integer.
    EXPECT_EQ(ad->createDictionary()["freq"], Value("3"));

    auto bare = AdsModel::createFromDictionary(json(R"({"id": 12})"));
    // The reverse also holds for the id: a plain number 12 becomes the text "12".
    EXPECT_EQ(bare->getID(), "12");
    EXPECT_EQ(bare->getFreq(), 0);
}

TEST_F(ContentModelsTest, BattlePlayerNumbersAreSealedAndMissingOnesAreZero) {
    auto p = PvPUserModel::createFromDictionary(json(R"({
        "userid": "u-81", "name": "Mira", "avatar": "http://pics.example/81.png",
        "push_id": "push-81", "get_push": "1", "point": "1250"})"));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->getUserID(), "u-81");
    EXPECT_EQ(p->getUserName(), "Mira");
    EXPECT_EQ(p->getImage(), "http://pics.example/81.png");
    EXPECT_EQ(p->getPushId(), "push-81");
    EXPECT_EQ(p->getGetPush(), 1);
    EXPECT_EQ(p->getScore(), 1250);
    // The text above has no "rank", so this is the default; the setter then has to replace it.
    EXPECT_EQ(p->getRanking(), 0);
    p->setRanking(17);
    EXPECT_EQ(p->getRanking(), 17);

    // The same members given as plain numbers read the same way as their text forms.
    auto numbers = PvPUserModel::createFromDictionary(json(R"({"point": 90, "rank": 4})"));
    EXPECT_EQ(numbers->getScore(), 90);
    EXPECT_EQ(numbers->getRanking(), 4);
    EXPECT_EQ(numbers->getGetPush(), 0);
}

TEST_F(ContentModelsTest, EveryModelRefusesWhatIsNotADictionary) {
    // An array, a number, a text and a boolean: valid JSON, but no dictionary. Each factory
    // answers with an empty reference instead of a model full of defaults, which is what {} gives
    // a puzzle.
    for (const char* text : {"[]", "3", "\"text\"", "true"}) {
        SCOPED_TRACE(text);
        const Value v = json(text);
        EXPECT_FALSE(PuzzlesModel::createFromDictionary(v));
        EXPECT_FALSE(TargetModel::createFromDictionary(v));
        EXPECT_FALSE(MapModel::createFromDictionary(v));
        EXPECT_FALSE(GameConfig::createFromDictionary(v));
        EXPECT_FALSE(ShopModel::createFromDictionary(v));
        EXPECT_FALSE(ShopItemsModel::createFromDictionary(v));
        EXPECT_FALSE(ItemsModel::createFromDictionary(v));
        EXPECT_FALSE(AchievementModel::createFromDictionary(v));
        EXPECT_FALSE(TargetAchievModel::createFromDictionary(v));
        EXPECT_FALSE(RewardModel::createFromDictionary(v));
        EXPECT_FALSE(AdsModel::createFromDictionary(v));
        EXPECT_FALSE(PvPUserModel::createFromDictionary(v));
    }
    // A default-constructed Value, which no JSON text above produces, is refused as well.
    EXPECT_FALSE(PuzzlesModel::createFromDictionary(Value()));
}

// Written back and read again, every model gives the dictionary it was read from.
TEST_F(ContentModelsTest, EveryModelWritesBackWhatItRead) {
    const struct {
        const char* what;
        const char* json;
        // Lambdas without captures convert to this plain function pointer, which lets different
        // model types share one table. They use the created model unchecked, so each text must be
        // a dictionary its model accepts.
        Value (*roundTrip)(const Value&);
    } cases[] = {
        {"puzzle",
         R"({"id": 3, "unlock": 25, "name": "n", "description": "d",
             "targets": [{"type": 1, "number": 0, "value": 900}], "map": [[0, 1], [102, 3, 4]]})",
         [](const Value& v) { return PuzzlesModel::createFromDictionary(v)->createDictionary(); }},
        {"target", R"({"type": 9, "number": 4, "value": 12})",
         [](const Value& v) { return TargetModel::createFromDictionary(v)->createDictionary(); }},
        {"map",
         R"({"id": 1, "name": "n", "description": "d", "image": "a.png", "imageselect": "b.png",
             "background": "c.png", "position": [60, 150], "namePos": [1, 2], "friendPos": [3, 4],
             "levels": [{"level": 1, "position": [100, 110]}]})",
         [](const Value& v) { return MapModel::createFromDictionary(v)->createDictionary(); }},
        {"config",
         R"({"life_description": "l", "ads_app_key_android": "a", "ads_app_android_id": "b",
             "ads_app_key_ios": "c", "showAds": true})",
         [](const Value& v) { return GameConfig::createFromDictionary(v)->createDictionary(); }},
        {"shop",
         R"({"items": [{"item": 1, "value": 1, "price": 10.5}], "life": [{"item": 1, "value": 3, "price": 25.0}]})",
         [](const Value& v) { return ShopModel::createFromDictionary(v)->createDictionary(); }},
        {"item", R"({"id": 4, "name": "n", "image": "gem4.png", "description": "d"})",
         [](const Value& v) { return ItemsModel::createFromDictionary(v)->createDictionary(); }},
        {"achievement",
         R"({"id": 2, "category": 1, "name": "n", "image": "i.png", "description": "d",
             "targets": {"type": 3, "number": 1, "value": 5000},
             "rewards": {"type": 1, "kind": 0, "value": 20}})",
         [](const Value& v) {
             return AchievementModel::createFromDictionary(v)->createDictionary();
         }},
        {"ad", R"({"id": "x", "name": "y", "freq": "2", "pos": "1", "time": "3", "kind": "0"})",
         [](const Value& v) { return AdsModel::createFromDictionary(v)->createDictionary(); }},
        {"battle player",
         R"({"userid": "u", "name": "n", "avatar": "a", "push_id": "p", "get_push": "1",
             "point": "300", "rank": "12"})",
         [](const Value& v) { return PvPUserModel::createFromDictionary(v)->createDictionary(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Value original = json(c.json);
        // The whole dictionaries are compared, so each text has to be in the form the model
        // writes. The ad's numbers are quoted for that reason: a plain 3 would come back as "3".
        // Positions are whole numbers because writing rounds them.
        EXPECT_EQ(c.roundTrip(original), original);
    }
}
