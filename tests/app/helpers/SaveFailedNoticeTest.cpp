// The player's record saved on a disk that fails each call of the save in turn. A program of
// its own: the player is told of a failed save once per run, so the run must be this test's.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "data/NotificationNames.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/PreferenceStore.h"
#include "tests/online/OnlineTestFixture.h"

using engine::FileUtils;
using FaultOp = FileUtils::FaultOp;

namespace {

std::optional<std::string> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    return names;
}

class SaveFailedNoticeTest : public testsupport::OnlineTestFixture {};

TEST_F(SaveFailedNoticeTest, EachFailingCallOfARecordSaveKeepsTheSavedOneAndTellsThePlayerOnce) {
    start();
    // A record well into the game.
    for (int level = 1; level <= 40; ++level) {
        manager().userFinishCampaignMode(level, 1000 + level, 60 + level);
        manager().userFinishPuzzleMode(level, 500 + level, 30);
    }
    manager().userBuyItem(7, 2);
    // Saves are written at the end of the frame.
    auto saveNow = [&](bool bump) {
        manager().saveLocalData(bump);
        advanceFrames(1);
    };
    saveNow(true);
    const std::string file = engine::PreferenceStore::getInstance()->filePath();
    const std::string folder = std::filesystem::path(file).parent_path().string();
    ASSERT_TRUE(readFile(file));

    int failed = 0;
    for (const FaultOp op :
         {FaultOp::Open, FaultOp::Write, FaultOp::Sync, FaultOp::Close, FaultOp::Rename}) {
        for (int n = 1;; ++n) {
            SCOPED_TRACE("call " + std::to_string(n) + " of kind " +
                         std::to_string(static_cast<int>(op)));
            const auto before = readFile(file);
            manager().increaseGem(1);
            FileUtils::setFaultPlan(FileUtils::FaultPlan{op, n, n % 2 ? ENOSPC : EIO});
            saveNow(true);
            const bool fired = FileUtils::faultPlanFired();
            FileUtils::setFaultPlan(std::nullopt);
            if (!fired) {
                EXPECT_NE(readFile(file), before);
                EXPECT_TRUE(manager().saveLocalData(false));
                break;
            }
            ++failed;
            EXPECT_EQ(postsOf(NotificationNames::kSaveFailed).size(), 1u)
                << "told at the first failure, and only then";
            EXPECT_FALSE(manager().saveLocalData(false)) << "the last write failed";
            // The folder's open and sync come after the rename: the new record is then in place.
            const bool afterTheRename = n == 2 && (op == FaultOp::Open || op == FaultOp::Sync);
            if (!afterTheRename) {
                EXPECT_EQ(readFile(file), before);
            }
            EXPECT_EQ(namesIn(folder), std::vector<std::string>{"preferences.json"});
            // That save asked for another write; it goes through.
            advanceFrames(1);
            EXPECT_TRUE(manager().saveLocalData(false));
        }
    }
    EXPECT_EQ(failed, 7);

    // The next start finds the last record, whole.
    const int32_t gems = manager().getCurrentGem();
    UserManager::clearManager();
    engine::PreferenceStore::destroyInstance();
    start();
    EXPECT_EQ(manager().getCurrentGem(), gems);
    EXPECT_TRUE(record().getItemModelData(7));
}

}  // namespace
