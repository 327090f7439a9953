// The model files the game ships, read the way the game reads them: enciphered, from the
// folder the build fills. Every level and puzzle must be playable as it stands.

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "data/ModelManager.h"
#include "engine/storage/FileUtils.h"

namespace {

// Points the engine at the shipped model folder, loads everything through ModelManager and holds
// the loaded numbers to the rules of play. boardProblems() and targetProblems() return lists of
// complaints, so a test compares them with an empty list and a failure prints what is wrong. The
// fixture must set the search path before models_.init() and clears the shared state after each
// test. The tests then check one model against another by id: map entries against campaign levels,
// achievements against puzzles and items, the new player's record against the first map. The board
// checker also has a table of made-up boards, run without the shipped files.
constexpr int kRows = 9;
constexpr int kColumns = 6;
constexpr int kMaxLock = 9;  // the lock pictures go up to 9
// The board is full once a column reaches row 7; a starting board leaves two rows above that.
constexpr int kHighestStartRow = 5;
// The map tiles are 960 x 1000 layout points; level buttons are 120 across (144 pressed).
constexpr float kMapWidth = 960, kMapHeight = 1000;
// Measured between the positions of two buttons. Two at rest need 60 + 60 = 120 and one pressed
// beside one at rest needs 72 + 60 = 132, so 140 leaves room in both cases.
constexpr float kButtonSpacing = 140;

// What is wrong with a starting board; empty when it can be played as it stands. Rows are in
// file order, the top row first.
std::vector<std::string> boardProblems(const PuzzlesModel::Board& board) {
    // Complaints are collected rather than returned at the first one, so a single run names what
    // is wrong with a board as a whole.
    std::vector<std::string> out;
    if (board.size() != kRows) out.push_back("not 9 rows");
    for (const auto& row : board)
        if (row.size() != kColumns) out.push_back("a row without 6 cells");
    // The loops below index a full 9 x 6 board. A missing row or a short one would be read past
    // its end, so a wrong shape ends the check here.
    if (!out.empty()) return out;

    // kind[r][c] with r = 0 the bottom row.
    int kind[kRows][kColumns] = {};
    for (int i = 0; i < kRows; ++i) {
        for (int c = 0; c < kColumns; ++c) {
            // A cell packs two numbers: the kind in v % 100 and the lock in v / 100. 203 is kind 3
            // with lock 2, 5 is kind 5 without a lock, and 0 is an empty cell.
            const int v = board[i][c];
            // Turns file order into height: file row 0 becomes r = 8, the top, and file row 8
            // becomes r = 0, the bottom.
            const int r = kRows - 1 - i;
            if (v == 0) continue;
            // Kinds run from 1 to 12. 13 and 100 (kind 0, lock 1) fail on the kind, 1001 (kind 1)
            // fails on its lock of 10.
            if (v < 0 || v % 100 < 1 || v % 100 > 12 || v / 100 > kMaxLock) {
                out.push_back("cell " + std::to_string(v));
                // A refused cell stays 0 in kind[][], so the checks below take it for empty, and a
                // stone resting on it is reported as hanging in the air too.
                continue;
            }
            kind[r][c] = v % 100;
        }
    }
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            if (!kind[r][c]) continue;
            // Looking one cell down is enough: once it holds for every stone, each column is
            // filled from the bottom without gaps. Row 0 rests on the floor, and r > 0 also keeps
            // the index in range.
            if (r > 0 && !kind[r - 1][c]) out.push_back("a stone in the air");
            // Rows 0 to 5 may hold stones, so a column is at most six high. A seventh stone sits
            // at r = 6 and is reported.
            if (r > kHighestStartRow) out.push_back("a column too high");
        }
    }
    // Groups of three or more would combine before the player moves.
    bool seen[kRows][kColumns] = {};
    // Flood fill over side neighbours of the same kind. seen[][] is shared by all starting cells,
    // so a group is measured once, from the first of its cells the scan meets. kind[][] has no
    // locks in it, so 1, 101, 1 in a row counts as a group of three.
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            if (!kind[r][c] || seen[r][c]) continue;
            std::vector<std::pair<int, int>> stack = {{r, c}};
            // A cell is marked when it is pushed, not when it is popped. Otherwise a cell with two
            // neighbours in the group could be pushed twice and make the size too large.
            seen[r][c] = true;
            int size = 0;
            while (!stack.empty()) {
                auto [y, x] = stack.back();
                stack.pop_back();
                ++size;
                const int next[4][2] = {{y + 1, x}, {y - 1, x}, {y, x + 1}, {y, x - 1}};
                for (const auto& n : next) {
                    // The bounds test has to come before the next line, which uses the same
                    // numbers as indices.
                    if (n[0] < 0 || n[0] >= kRows || n[1] < 0 || n[1] >= kColumns) continue;
                    // The starting cell is not empty, so comparing with its kind also keeps the
                    // fill out of empty cells.
                    if (seen[n[0]][n[1]] || kind[n[0]][n[1]] != kind[r][c]) continue;
                    seen[n[0]][n[1]] = true;
                    stack.push_back({n[0], n[1]});
                }
            }
            if (size >= 3) out.push_back("a group of " + std::to_string(size) + " at the start");
        }
    }
    return out;
}

// Lists the kind of each stone with its lock taken off: 203 gives 3. Repeats are kept on purpose
// of the callers' counting, so the size of the result is the number of stones on the board.
std::vector<int> kindsOn(const PuzzlesModel::Board& board) {
    std::vector<int> kinds;
    for (const auto& row : board)
        for (int v : row)
            if (v % 100 > 0) kinds.push_back(v % 100);
    return kinds;
}

// What is wrong with a level's targets, given its board; empty when they can be met.
std::vector<std::string> targetProblems(const PuzzlesModel& level, bool campaign) {
    std::vector<std::string> out;
    const std::vector<int> kinds = kindsOn(level.getMap());
    // The highest stone counts as at least 2, even on an empty board. The empty() test guards the
    // dereference, as max_element of an empty range returns its end.
    const int highest =
        std::max(2, kinds.empty() ? 0 : *std::max_element(kinds.begin(), kinds.end()));
    int cap = 12;
    std::set<int> types;
    bool goal = false;
    // A first pass of its own, because a type 8 target may stand anywhere in the list and the
    // checks for types 3, 4 and 9 need the final cap. Without one the cap stays at 12, the largest
    // kind a board may hold.
    for (const auto& t : level.getTargetArray()) {
        if (!types.insert(t->getType()).second) out.push_back("a target type twice");
        if (t->getType() == 8) cap = t->getTargetNumber();
    }
    // With a cap of 6, a board that already shows a 7 is refused. As highest is at least 2, a cap
    // of 1 is refused here whatever the board.
    if (highest > cap) out.push_back("stones above the top stone");
    for (const auto& t : level.getTargetArray()) {
        const int type = t->getType(), n = t->getTargetNumber(), v = t->getTargetValue();
        const bool onBoard = std::find(kinds.begin(), kinds.end(), n) != kinds.end();
        bool ok = true;
        // Types 6, 8 and 10 do not set goal: they restrict play but give the player nothing to
        // reach, so a list made only of them ends as "nothing to do".
        switch (type) {
            case 1:
                ok = n == 0 && v > 0;
                goal = true;
                break;
            case 2:
                ok = n >= 2 && v >= 1;
                goal = true;
                break;
            case 3:
                ok = n >= 2 && n <= cap && v >= 1;
                goal = true;
                break;
            case 4:
                // The stone asked for must be above what the board shows and within the cap. With
                // a highest stone of 5 and a cap of 8, the numbers 6, 7 and 8 pass.
                ok = n > highest && n <= cap && v == 1;
                goal = true;
                break;
            case 5:
                // The value must be below the number of stones at the start, so the target is not
                // met before the first move. An empty board has 0 stones and lets no value pass.
                ok = v >= 0 && v < static_cast<int>(kinds.size());
                goal = true;
                break;
            case 6:
                ok = n == 1 && v >= 1;
                break;
            case 7:
                // The stone named has to be on the board from the start. The search ignores locks,
                // so a locked 203 satisfies a target for 3.
                ok = onBoard && v == 0;
                goal = true;
                break;
            case 8:
                ok = n >= 2 && n <= 12;
                break;
            case 9:
                ok = n >= 1 && n <= cap && v >= 1;
                goal = true;
                break;
            // A puzzle's clock never runs out.
            case 10:
                ok = campaign && n == 0 && v > 0;
                break;
            default:
                ok = false;
        }
        if (!ok) out.push_back("target type " + std::to_string(type));
    }
    if (!goal) out.push_back("nothing to do");
    return out;
}

// Read in binary so the bytes compare exactly. A file that cannot be opened gives an empty string
// and no failure here; the comparison or parse in the calling test has to show it. The name may
// climb out of the folder, as "../sounds/sounds.json" does.
std::string readSource(const std::string& name) {
    std::ifstream in(std::string(TARNWICK_MODEL_SOURCES_DIR) + "/" + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Loads the shipped models afresh for each test, since the test framework builds a new fixture
// object, and with it a new models_, every time.
class ShippedModelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ModelManager::clearManager();
        engine::FileUtils::getInstance()->setSearchPaths({TARNWICK_SHIPPED_MODELS_DIR});
        // The result is kept instead of asserted, so one test reports a failed load as such while
        // the others still run and show which part is affected.
        loaded_ = models_.init();
    }
    void TearDown() override {
        ModelManager::clearManager();
        engine::FileUtils::destroyInstance();
    }

    // Follows the maps and their entries, so levels come in the order they are played. A level
    // that no map lists is absent from the result, and pointers are passed on unchecked: the
    // caller asserts each one before using it.
    std::vector<engine::RefPtr<PuzzlesModel>> campaignInMapOrder() const {
        std::vector<engine::RefPtr<PuzzlesModel>> levels;
        for (const auto& map : models_.getMaps())
            for (const auto& entry : map->getLevels())
                levels.push_back(models_.getCampaignModel(entry.level));
        return levels;
    }

    ModelManager models_;
    bool loaded_ = false;
};

}  // namespace

// Proves the checker on known boards, so an empty complaint list for a shipped board means
// something. The comparison is only empty or not empty, which is why the broken boards are built
// to break as little else as possible.
TEST(StartingBoardCheckTest, FindsEveryKindOfBrokenBoard) {
    using Board = PuzzlesModel::Board;
    const std::vector<int> empty(6, 0);
    // Takes rows from the bottom up, the way a board is pictured, and writes them in file order;
    // rows not given stay empty. The first row given lands at index 8, the second at 7. More than
    // nine rows would run out of the board.
    auto bottom = [&](std::vector<std::vector<int>> rowsFromBottom) {
        Board b(kRows, empty);
        for (size_t i = 0; i < rowsFromBottom.size(); ++i) b[kRows - 1 - i] = rowsFromBottom[i];
        return b;
    };
    const struct {
        const char* what;
        Board board;
        bool valid;
    } cases[] = {
        {"pairs only", bottom({{1, 1, 0, 2, 2, 0}, {2, 0, 0, 1, 0, 0}}), true},
        {"locked stones", bottom({{203, 3, 0, 0, 905, 5}}), true},
        {"an L of three", bottom({{1, 1, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0}}), false},
        {"three with a locked one", bottom({{1, 101, 1, 0, 0, 0}}), false},
        {"a snake of five", bottom({{2, 2, 3, 0, 0, 0}, {3, 2, 3, 0, 0, 0}, {0, 2, 2, 0, 0, 0}}),
         false},
        {"corners do not touch", bottom({{1, 2, 1, 0, 0, 0}, {2, 1, 2, 0, 0, 0}}), true},
        {"eight rows", Board(8, empty), false},
        {"a short row",
         [&] {
             Board b(kRows, empty);
             // Shortens one row in a board of nine, so the row count is right and the width check
             // alone has to catch it.
             b[3] = {0, 0, 0};
             return b;
         }(),
         false},
        {"kind 13", bottom({{13, 0, 0, 0, 0, 0}}), false},
        {"kind 0 with a lock", bottom({{100, 0, 0, 0, 0, 0}}), false},
        {"a negative cell", bottom({{-3, 0, 0, 0, 0, 0}}), false},
        {"lock 10", bottom({{1001, 0, 0, 0, 0, 0}}), false},
        {"a stone in the air", bottom({{0, 0, 0, 0, 0, 0}, {4, 0, 0, 0, 0, 0}}), false},
        {"a tower of seven",
         bottom({{1, 0, 0, 0, 0, 0},
                 {2, 0, 0, 0, 0, 0},
                 {1, 0, 0, 0, 0, 0},
                 {2, 0, 0, 0, 0, 0},
                 {1, 0, 0, 0, 0, 0},
                 {2, 0, 0, 0, 0, 0},
                 {1, 0, 0, 0, 0, 0}}),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(boardProblems(c.board).empty(), c.valid);
    }
}

TEST_F(ShippedModelsTest, EveryFileLoadsThroughTheCipher) {
    EXPECT_TRUE(loaded_);
    ASSERT_TRUE(models_.getGameConfig());
    EXPECT_FALSE(models_.getGameConfig()->getLife_description().empty());
    ASSERT_TRUE(models_.getShopModel());
    EXPECT_TRUE(models_.getUserTemplate().isDictionary());
    EXPECT_EQ(models_.getItemsModels().size(), 10u);
    EXPECT_GE(models_.getPuzzlesModeModel().size(), 24u);
    EXPECT_EQ(models_.getMaps().size(), 6u);
    // Six maps with at least eight levels each make 48, the same minimum the map test asks of each
    // map. Lists free to grow have lower bounds here, while items and maps have exact counts.
    EXPECT_GE(models_.getCampaignModeModel().size(), 6u * 8);
    EXPECT_GE(models_.getAchievements().size(), 20u);
    EXPECT_GE(models_.getMusicList().size(), 3u);
    EXPECT_GE(models_.getSoundList().size(), 3u);
    EXPECT_GE(models_.getHints().size(), 15u);
}

TEST_F(ShippedModelsTest, TheShippedFolderHoldsExactlyTheSourcesEnciphered) {
    std::set<std::string> shipped;
    for (const auto& e : std::filesystem::directory_iterator(TARNWICK_SHIPPED_MODELS_DIR))
        shipped.insert(e.path().filename().string());
    std::set<std::string> expected;
    // Two checks in one pass: the content of each listed file against its source, and the names
    // for the set comparison below. That comparison fails for a stray file in the folder as well
    // as for a missing one.
    for (const auto& f : ModelManager::modelFiles()) {
        expected.insert(f.name);
        EXPECT_EQ(ModelManager::contentFromFileName(f.name, true), readSource(f.name)) << f.name;
    }
    EXPECT_EQ(shipped, expected);
}

TEST_F(ShippedModelsTest, CampaignLevelsRunConsecutivelyThroughTheMaps) {
    // The expected id is carried across maps and does not start again: if the first map lists
    // levels 1 to 8, the second has to begin with 9.
    int32_t expectedId = 1;
    int32_t expectedMap = 1;
    for (const auto& map : models_.getMaps()) {
        SCOPED_TRACE(map->getName());
        EXPECT_EQ(map->getID(), expectedMap++);
        EXPECT_GE(map->getLevels().size(), 8u);
        EXPECT_LE(map->getLevels().size(), 12u);
        EXPECT_FALSE(map->getImage().empty());
        EXPECT_FALSE(map->getImageSelect().empty());
        EXPECT_FALSE(map->getBackground().empty());
        const engine::Vec2 friendPos = map->getFriendPos();
        EXPECT_TRUE(friendPos.x > 0 && friendPos.x < kMapWidth && friendPos.y > 0 &&
                    friendPos.y < kMapHeight);
        // Reset for each map, because positions are measured inside one map's own picture and
        // distances between two maps would mean nothing.
        const MapModel::Level* previous = nullptr;
        // The margin of 80 covers half a pressed button, 72, with 8 points to spare.
        for (const auto& entry : map->getLevels()) {
            SCOPED_TRACE(entry.level);
            EXPECT_EQ(entry.level, expectedId++);
            EXPECT_TRUE(models_.getCampaignModel(entry.level));
            // Buttons inside the picture and far enough apart not to overlap.
            EXPECT_TRUE(entry.position.x >= 80 && entry.position.x <= kMapWidth - 80 &&
                        entry.position.y >= 80 && entry.position.y <= kMapHeight - 80);
            if (previous) {
                EXPECT_GE(previous->position.distance(entry.position), kButtonSpacing);
            }
            previous = &entry;
        }
    }
    // Nothing in the campaign that no map lists.
    EXPECT_EQ(models_.getCampaignModeModel().size(), static_cast<size_t>(expectedId - 1));
    // Maps stack up the paper map without overlapping.
    for (size_t i = 1; i < models_.getMaps().size(); ++i)
        EXPECT_GE(models_.getMaps()[i]->getPos().y,
                  models_.getMaps()[i - 1]->getPos().y + kMapHeight);
}

TEST_F(ShippedModelsTest, EveryTargetTypeIsPlayedInTheCampaign) {
    std::set<int32_t> types;
    for (const auto& [key, level] : models_.getCampaignModeModel())
        for (const auto& t : level->getTargetArray()) types.insert(t->getType());
    EXPECT_EQ(types, (std::set<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST_F(ShippedModelsTest, EveryStartingBoardAndTargetListCanBePlayed) {
    for (const auto& level : campaignInMapOrder()) {
        ASSERT_TRUE(level);
        SCOPED_TRACE("level " + std::to_string(level->getID()));
        // Compared with an empty list instead of testing empty(), so that the failure message
        // prints the complaints themselves.
        EXPECT_EQ(boardProblems(level->getMap()), std::vector<std::string>{});
        EXPECT_EQ(targetProblems(*level, true), std::vector<std::string>{});
        EXPECT_FALSE(level->getDescription().empty());
    }
    for (const auto& puzzle : models_.getPuzzlesModeModel()) {
        SCOPED_TRACE("puzzle " + std::to_string(puzzle->getID()));
        EXPECT_EQ(boardProblems(puzzle->getMap()), std::vector<std::string>{});
        // Passing false makes a type 10 target count as a problem, since it is allowed in the
        // campaign alone.
        EXPECT_EQ(targetProblems(*puzzle, false), std::vector<std::string>{});
        EXPECT_FALSE(puzzle->getName().empty());
        EXPECT_FALSE(puzzle->getDescription().empty());
    }
}

TEST_F(ShippedModelsTest, PuzzlesHaveTheirOwnIdsAndSomeAreFree) {
    std::set<int32_t> ids;
    int free = 0, priced = 0;
    for (const auto& p : models_.getPuzzlesModeModel()) {
        EXPECT_TRUE(ids.insert(p->getID()).second) << p->getID();
        (p->getUnlock() <= 0 ? free : priced)++;
    }
    EXPECT_GE(free, 3);
    EXPECT_GE(priced, 3);
    // The first puzzle is what the puzzles screen shows first: it must be open.
    EXPECT_LE(models_.getPuzzlesModeModel().front()->getUnlock(), 0);
}

TEST_F(ShippedModelsTest, TheTenItemsAreDescribedAndSold) {
    for (int32_t id = 1; id <= 10; ++id) {
        SCOPED_TRACE(id);
        auto item = models_.getItemsModel(id);
        ASSERT_TRUE(item);
        EXPECT_FALSE(item->getName().empty());
        EXPECT_GE(item->getDescription().size(), 20u);
        // The picture name follows from the id: item 3 must use "gem3.png".
        EXPECT_EQ(item->getImage(), "gem" + std::to_string(id) + ".png");
        auto offer = models_.getShopModel()->getItemOffer(id);
        ASSERT_TRUE(offer);
        EXPECT_GE(offer->getValue(), 1);
        EXPECT_GE(offer->getCost(1), 1);
    }
    const auto& lives = models_.getShopModel()->getLifeOffers();
    EXPECT_GE(lives.size(), 3u);
    for (const auto& offer : lives) {
        EXPECT_GE(offer->getValue(), 1);
        EXPECT_GE(offer->getCost(1), 1);
    }
}

TEST_F(ShippedModelsTest, AchievementsCoverTheEventsAndGiveRealRewards) {
    std::set<int32_t> ids, types, rewardTypes;
    for (const auto& a : models_.getAchievements()) {
        SCOPED_TRACE(a->getName());
        EXPECT_TRUE(ids.insert(a->getID()).second);
        EXPECT_FALSE(a->getName().empty());
        EXPECT_FALSE(a->getDescription().empty());
        EXPECT_FALSE(a->getImage().empty());
        const TargetAchievModel* t = a->getTargetData();
        types.insert(t->getType());
        EXPECT_GE(t->getTargetValue(), 1);
        // For this type the target number is a puzzle id, so it must lead to a puzzle that exists,
        // or the achievement could not be reached.
        if (t->getType() == AchievementModel::kAchievPuzzle) {
            EXPECT_TRUE(models_.getPuzzleModel(t->getTargetNumber()));
        }
        if (t->getType() == AchievementModel::kAchievInvite) {
            EXPECT_EQ(t->getTargetNumber(), 1);
        }
        const RewardModel* r = a->getRewardData();
        rewardTypes.insert(r->getType());
        EXPECT_GE(r->getRewardValue(), 1);
        if (r->getType() == RewardModel::kRewardItem) {
            EXPECT_TRUE(models_.getItemsModel(r->getRewardKind()));
        }
    }
    // These five types must each occur, and others may be present as well. The reward types on the
    // next line are compared as a whole set, so a third kind of reward would fail.
    for (int32_t type : {2, 3, 4, 7, 8}) EXPECT_EQ(types.count(type), 1u) << type;
    EXPECT_EQ(rewardTypes, (std::set<int32_t>{RewardModel::kRewardGem, RewardModel::kRewardItem}));
}

TEST_F(ShippedModelsTest, ANewPlayerStartsWithLivesGiftsAndTheFirstLevel) {
    const engine::Value& user = models_.getUserTemplate();
    EXPECT_EQ(user["life"], engine::Value(5));
    EXPECT_GT(user["gem"].asInt(), 0);
    EXPECT_TRUE(user["dataversion"].isFloat());
    for (const char* flag :
         {"preview", "pushnotification", "get_push", "tutorial", "time_attack_info", "puzzles_info",
          "endless_info", "campaign_info", "life_time", "opengame", "block_user"})
        EXPECT_TRUE(user[flag].isInt()) << flag;
    for (const char* mode : {"single_mode", "timeattack_mode", "endless_mode"})
        EXPECT_TRUE(user[mode].isDictionary()) << mode;
    ASSERT_FALSE(user["items"].asDictionary().empty());
    for (const auto& [key, item] : user["items"].asDictionary()) {
        // An item is stored under the text of its own id: key "3" holds id 3.
        EXPECT_EQ(key, std::to_string(item["id"].asInt()));
        EXPECT_TRUE(models_.getItemsModel(item["id"].asInt()));
        EXPECT_GT(item["value"].asInt(), 0);
    }
    const auto& firstMap = models_.getMaps().front();
    const engine::Value& campaign = user["campaign_mode"];
    // The new player owns exactly one location, the first map, and below it exactly one level, the
    // first of that map. Reordering the maps without changing the user template breaks this.
    EXPECT_EQ(campaign["unlock"],
              engine::Value(engine::ValueArray{engine::Value(firstMap->getID())}));
    ASSERT_EQ(campaign["map"].size(), 1u);
    EXPECT_EQ(campaign["map"].at(0)["id"], engine::Value(firstMap->getLevels().front().level));
}

TEST_F(ShippedModelsTest, MusicAndHintsAreThere) {
    // The content build makes every sound from a recipe of sounds.json, shipped under the base
    // name (the audio player finds it whatever the extension the model file writes).
    rapidjson::Document recipes;
    recipes.Parse(readSource("../sounds/sounds.json").c_str());
    // An unreadable recipe file gives an empty text, which does not parse to an object, so the
    // test stops here instead of at the lookups below.
    ASSERT_TRUE(recipes.IsObject());
    const struct {
        const char* what;
        const engine::ValueArray& list;
        const char* section;
    } lists[] = {
        {"music", models_.getMusicList(), "music"},
        {"natural sounds", models_.getSoundList(), "ambience"},
    };
    for (const auto& l : lists) {
        SCOPED_TRACE(l.what);
        // The endless mode starts on the second entry.
        ASSERT_GE(l.list.size(), 2u);
        // HasMember has to come first, because RapidJSON's operator[] asserts on a name that is
        // not there.
        ASSERT_TRUE(recipes.HasMember(l.section) && recipes[l.section].IsObject());
        for (const auto& entry : l.list) {
            const std::string file = entry["file"].asString();
            SCOPED_TRACE(file);
            EXPECT_FALSE(entry["name"].asString().empty());
            // More than four characters keeps size() - 4 from wrapping around and leaves a base
            // name. "mfx_main_menu.m4a" has 17 characters and gives the 13 of "mfx_main_menu".
            ASSERT_GT(file.size(), 4u);
            EXPECT_EQ(file.substr(file.size() - 4), ".m4a");
            const std::string base = file.substr(0, file.size() - 4);
            EXPECT_TRUE(recipes[l.section].HasMember(base.c_str()))
                << "no such sound in the content";
        }
    }
    ASSERT_FALSE(models_.getHints().empty());
    for (const auto& hint : models_.getHints()) EXPECT_GE(hint.size(), 20u) << hint;
}
