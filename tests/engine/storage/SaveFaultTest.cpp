// Saves under a disk that fails: each system call of a save is failed in turn through
// FileUtils' fault plan, the way a full or dying disk fails it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/storage/FileUtils.h"
#include "engine/storage/PreferenceStore.h"

using engine::FileUtils;
using engine::PreferenceStore;
using FaultOp = FileUtils::FaultOp;

namespace {

// The tests loop over this list, so an operation missing from it is never failed.
constexpr FaultOp kOps[] = {FaultOp::Open, FaultOp::Write, FaultOp::Sync, FaultOp::Close,
                            FaultOp::Rename};

const char* nameOf(FaultOp op) {
    switch (op) {
        case FaultOp::Open:
            return "open";
        case FaultOp::Write:
            return "write";
        case FaultOp::Sync:
            return "fsync";
        case FaultOp::Close:
            return "close";
        case FaultOp::Rename:
            return "rename";
    }
    return "?";
}

// The folder's open and fsync come after the rename: failing them leaves the new bytes in
// place, not known to be durable.
bool afterTheRename(FaultOp op, int n) {
    // The first open and the first sync of a write belong to the temporary file, the second ones
    // to the folder.
    return n == 2 && (op == FaultOp::Open || op == FaultOp::Sync);
}

std::optional<std::string> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// st starts zeroed, so a failed stat gives mode 0 and fails the check for 0600. The word struct is
// needed because the function stat hides the type of the same name.
struct stat statOf(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st;
}

// A record the size of a played-through player's, different for every `n`.
std::string recordText(int n, size_t size) {
    std::string text = "record " + std::to_string(n) + ":";
    // Adds letters seven apart until the size is reached. For n = 0 they run A, H, O; for n = 1
    // they run B, I, P. Neighbouring records thus differ throughout and not only in the prefix.
    for (size_t i = 0; text.size() < size; ++i) text += static_cast<char>('A' + (i * 7 + n) % 26);
    return text;
}

class SaveFaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tw-faults-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root_ = pattern;
        folder_ = root_ + "/data";
        std::filesystem::create_directories(folder_);
        FileUtils::getInstance()->setWritablePath(folder_);
    }
    void TearDown() override {
        // Destroying the store may still write, so FileUtils and the folder must outlast it.
        PreferenceStore::destroyInstance();
        FileUtils::destroyInstance();
        std::filesystem::remove_all(root_);
    }

    // A new store, as the next start reads the file.
    PreferenceStore* restart() {
        PreferenceStore::destroyInstance();
        return PreferenceStore::getInstance();
    }

    std::string root_;
    std::string folder_;
};

// Writes an old record, arms a fault for the nth call of one kind, and writes a new record over
// it. The write must fail with the injected error and leave no temporary file, and the old
// contents stay unless the rename had already happened.
TEST_F(SaveFaultTest, EachFailingCallOfAnAtomicWriteKeepsTheOldFileAndIsReported) {
    auto* files = FileUtils::getInstance();
    const std::string path = folder_ + "/slot.dat";
    // Calls of each kind one write makes, found by failing the 1st, 2nd, ... until none fails.
    std::map<FaultOp, int> calls;
    int step = 0;
    for (const int error : {ENOSPC, EIO}) {
        for (const FaultOp op : kOps) {
            // There is no upper bound: the loop ends at the first n whose fault never fires. Open,
            // for example, fires for n = 1 and 2, and at n = 3 the write succeeds, so calls
            // records 2.
            for (int n = 1;; ++n, ++step) {
                SCOPED_TRACE(std::string(nameOf(op)) + " #" + std::to_string(n) + " fails with " +
                             std::strerror(error));
                const std::string before = recordText(step, 6000);
                const std::string after = recordText(step + 1, 9000);
                ASSERT_TRUE(files->writeFileAtomically(path, before));
                ::chmod(path.c_str(), 0600);
                // Mode and inode are noted before the fault, so that an old file rewritten in
                // place can be told from one left alone.
                const ino_t inode = statOf(path).st_ino;

                // Armed only after the preparing write, whose own calls would otherwise use up the
                // count.
                FileUtils::setFaultPlan(FileUtils::FaultPlan{op, n, error});
                errno = 0;
                const bool ok = files->writeFileAtomically(path, after);
                // Read at once, because the calls that follow may change errno. It was cleared
                // before the write so that an older error cannot pass for the reported one.
                const int reported = errno;
                const bool fired = FileUtils::faultPlanFired();
                FileUtils::setFaultPlan(std::nullopt);
                if (!fired) {
                    EXPECT_TRUE(ok);
                    EXPECT_EQ(readFile(path), after);
                    if (error == ENOSPC) calls[op] = n - 1;
                    break;
                }
                EXPECT_FALSE(ok);
                EXPECT_EQ(reported, error);
                EXPECT_EQ(namesIn(folder_), std::vector<std::string>{"slot.dat"})
                    << "no temporary file stays";
                // Readable through the file layer, by its owner only, as before.
                EXPECT_EQ(files->getStringFromFile(path), afterTheRename(op, n) ? after : before);
                EXPECT_EQ(statOf(path).st_mode & 07777, 0600u);
                if (!afterTheRename(op, n)) {
                    // After the rename the path names the former temporary file, so the inode can
                    // be expected to stay only for earlier failures.
                    EXPECT_EQ(statOf(path).st_ino, inode);
                }
            }
        }
    }
    // Temporary file and folder opened, one write, file and folder synced, one rename: a save
    // that skipped a sync would show here.
    const std::map<FaultOp, int> expected = {{FaultOp::Open, 2},
                                             {FaultOp::Write, 1},
                                             {FaultOp::Sync, 2},
                                             {FaultOp::Close, 1},
                                             {FaultOp::Rename, 1}};
    EXPECT_EQ(calls, expected);
}

// EINTR means that a signal cut the call short, not that the disk failed. The plan fails just the
// nth call, so a repeated one gets through and the write succeeds.
TEST_F(SaveFaultTest, InterruptedWritesAndSyncsAreRetriedNotReported) {
    auto* files = FileUtils::getInstance();
    const std::string path = folder_ + "/slot.dat";
    struct Case {
        FaultOp op;
        int n;
    };
    // The two syncs are separate cases because one is for the file and the other for its folder.
    const Case cases[] = {{FaultOp::Write, 1}, {FaultOp::Sync, 1}, {FaultOp::Sync, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(nameOf(c.op)) + " #" + std::to_string(c.n));
        const std::string bytes = recordText(c.n, 5000);
        FileUtils::setFaultPlan(FileUtils::FaultPlan{c.op, c.n, EINTR});
        EXPECT_TRUE(files->writeFileAtomically(path, bytes));
        // Without this check a fault that never struck would look like a successful retry.
        EXPECT_TRUE(FileUtils::faultPlanFired());
        FileUtils::setFaultPlan(std::nullopt);
        EXPECT_EQ(readFile(path), bytes);
        EXPECT_EQ(namesIn(folder_), std::vector<std::string>{"slot.dat"});
    }
}

// Repeats the search for every failing call one level higher, through the store's flush. Besides
// the old file it checks the log line and that the unsaved change reaches the disk with the next
// flush.
TEST_F(SaveFaultTest, EachFailingCallOfAFlushKeepsTheLastSaveLogsItAndRetries) {
    auto* store = PreferenceStore::getInstance();
    const std::string file = folder_ + "/preferences.json";
    store->setStringForKey("kGameLocalData", recordText(0, 8000));
    store->setIntegerForKey("saves", 0);
    ASSERT_TRUE(store->flush());

    int step = 0;
    int failed = 0;
    for (const FaultOp op : kOps) {
        for (int n = 1;; ++n) {
            ++step;
            // step starts at 1, so odd steps fail with ENOSPC and even ones with EIO.
            const int error = step % 2 ? ENOSPC : EIO;
            SCOPED_TRACE(std::string(nameOf(op)) + " #" + std::to_string(n) + " fails with " +
                         std::strerror(error));
            const auto before = readFile(file);
            ASSERT_TRUE(before);
            // The size goes through 9000, 10000 and 8000 bytes, so a new record may be longer or
            // shorter than the one it replaces.
            const std::string record = recordText(step, 8000 + step % 3 * 1000);
            store->setStringForKey("kGameLocalData", record);
            store->setIntegerForKey("saves", step);

            FileUtils::setFaultPlan(FileUtils::FaultPlan{op, n, error});
            // Each failure here follows a successful save, so the store's rule of logging only the
            // first failure of a run does not suppress the message.
            testing::internal::CaptureStderr();
            const bool ok = store->flush();
            const std::string log = testing::internal::GetCapturedStderr();
            const bool fired = FileUtils::faultPlanFired();
            FileUtils::setFaultPlan(std::nullopt);
            if (!fired) {
                EXPECT_TRUE(ok);
                EXPECT_EQ(restart()->getIntegerForKey("saves"), step);
                // restart destroyed the instance that store pointed to, so the pointer is renewed
                // before the next operation uses it.
                store = PreferenceStore::getInstance();
                break;
            }
            ++failed;
            EXPECT_FALSE(ok);
            EXPECT_NE(log.find("could not be saved to " + file + ": " + std::strerror(error)),
                      std::string::npos)
                << log;
            EXPECT_EQ(namesIn(folder_), std::vector<std::string>{"preferences.json"});
            if (!afterTheRename(op, n)) {
                EXPECT_EQ(readFile(file), before);
            }

            // The change waited in memory: the next flush writes it, and it reads back.
            EXPECT_TRUE(store->flush());
            // Reading through a new instance shows that the record came from the file and not from
            // memory.
            store = restart();
            EXPECT_EQ(store->getIntegerForKey("saves"), step);
            EXPECT_EQ(store->getStringForKey("kGameLocalData"), record);
        }
    }
    // Two opens, one write, two syncs, one close and one rename. A different total means that a
    // save now makes other calls than these.
    EXPECT_EQ(failed, 7);
}

}  // namespace
