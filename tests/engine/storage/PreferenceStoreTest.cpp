/*
 * Exercises the preference store end to end: values are set through its typed setters, saved to
 * preferences.json, and read back by a new instance, so that the file is the only thing linking
 * the two. The fixture gives each test its own temporary folder and a clock that stands still, and
 * its restart and useFolder destroy the singleton to force a fresh load. Around that core the
 * tests check when a save is written at all, what a failed save leaves behind, and how loading
 * treats damaged files, odd numbers and leftover temporary files. Failures that would disturb the
 * test process itself are provoked in a forked child. Store pointers taken before a restart or a
 * change of folder must not be used afterwards.
 */
#include "engine/storage/PreferenceStore.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Clock.h"
#include "engine/scene/Director.h"
#include "engine/storage/FileUtils.h"

using engine::Clock;
using engine::Director;
using engine::FileUtils;
using engine::FixedClock;
using engine::PreferenceStore;

namespace {

// The installed clock stands still at this value, so a test can work out the exact name of a file
// set aside as damaged, which ends in this number.
constexpr int64_t kNow = 1767268800;

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Gives nullopt when the file cannot be opened, which keeps a missing file distinct from an empty
// one.
std::optional<std::string> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Sorted, because directory iteration has no defined order. Names starting with a dot are listed
// too, so a temporary file left behind makes a comparison with the expected names fail.
std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Tells a replaced file from an untouched one even when the bytes are equal, since a save that
// renames a new file into place changes the inode. Gives 0 when the file cannot be examined.
ino_t inodeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Runs body in a forked child and gives its exit status, or -1 when it did not exit normally.
// The child leaves through _exit so that nothing of the test harness runs twice.
int runInChild(const std::function<int()>& body) {
    // The child works on a copy of the parent's memory: what body does to the store or to process
    // limits stays in the child, and only files and the exit status come back. The status carries
    // 8 bits, so body should return 0 to 255.
    pid_t pid = ::fork();
    if (pid == 0) ::_exit(body());
    if (pid < 0) return -1;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// Makes every write past `bytes` fail with EFBIG, as a full disk would fail it.
void limitFileSize(rlim_t bytes) {
    ::signal(SIGXFSZ, SIG_IGN);
    // Ignoring the signal above is what lets write return an error, as SIGXFSZ would otherwise end
    // the process. The limit holds for the whole process, so call this only inside runInChild. The
    // current limits are read first so that the hard one is put back unchanged.
    struct rlimit limit {};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

// Raises the soft limit back to the hard one, which needs no privilege. It works because
// limitFileSize lowered only the soft limit.
void liftFileSizeLimit() {
    struct rlimit limit {};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

// Gives each test a temporary root_ that TearDown removes whole. folder_ is the data folder below
// it that the store currently uses, and tests with several cases move it with useFolder so that no
// case sees another's files.
class PreferenceStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tw-prefs-XXXXXX";
        // mkdtemp replaces the X characters of pattern in place, so root_ can be taken from it
        // only after this call.
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root_ = pattern;
        useFolder(root_ + "/data");
        Clock::install(std::make_shared<FixedClock>(kNow));
    }
    void TearDown() override {
        // The store goes first: destroying it can still write a change that flushSoon was asked to
        // save, and that write needs FileUtils and the folder.
        PreferenceStore::destroyInstance();
        FileUtils::destroyInstance();
        Clock::install(nullptr);
        std::filesystem::remove_all(root_);
    }

    // Points the store at a fresh folder, as a new process would find it.
    void useFolder(const std::string& folder) {
        // Destroying the old instance before the path changes lets a write still pending go to the
        // folder it belongs to, and makes the next getInstance load from the new one.
        PreferenceStore::destroyInstance();
        folder_ = folder;
        std::filesystem::create_directories(folder_);
        FileUtils::getInstance()->setWritablePath(folder_);
    }
    // Stands for quitting and starting again: the new instance knows only what is in the file.
    // Changes neither flushed nor asked for through flushSoon are lost, and pointers from before
    // the call dangle.
    PreferenceStore* restart() {
        PreferenceStore::destroyInstance();
        return PreferenceStore::getInstance();
    }
    std::string file() const { return folder_ + "/preferences.json"; }

    std::string root_;
    std::string folder_;
};

TEST_F(PreferenceStoreTest, ValuesSurviveARestartWithTheirJsonTypes) {
    const double tricky = 0.1 + 0.2;  // needs every digit to read back exactly
    // The explicit length of 28 is needed because the text holds a zero byte after 22 characters,
    // where a plain C string would end. Quote, backslash, newline, zero byte and non-ASCII letters
    // must all survive the JSON escaping.
    const std::string text = std::string("quote\" slash\\ nl\n zero\0 end ", 28) + "Grüße";
    auto* store = PreferenceStore::getInstance();
    store->setBoolForKey("sound", true);
    store->setBoolForKey("music", false);
    store->setIntegerForKey("level", -42);
    store->setIntegerForKey("coins", INT_MAX);
    store->setFloatForKey("volume", 0.7f);
    store->setDoubleForKey("ratio", tricky);
    store->setDoubleForKey("whole", 2.0);
    store->setStringForKey("name", text);
    store->setStringForKey("", "empty key");
    store->setStringForKey("gone", "soon");
    // The first flush puts "gone" into the file, so that the second has to take it out again
    // rather than merely never write it.
    ASSERT_TRUE(store->flush());
    store->deleteValueForKey("gone");
    ASSERT_TRUE(store->flush());

    rapidjson::Document doc;
    // Parse stops at the first zero byte, so the document comes out whole only if the zero inside
    // "name" was written as an escape. A file that cannot be read becomes empty text, which fails
    // the object check below.
    doc.Parse(readFile(file()).value_or("").c_str());
    ASSERT_TRUE(doc.IsObject());
    EXPECT_TRUE(doc["sound"].IsBool());
    EXPECT_TRUE(doc["level"].IsInt());
    EXPECT_TRUE(doc["volume"].IsDouble());
    EXPECT_TRUE(doc["whole"].IsDouble()) << "2.0 must not come back as an integer";
    EXPECT_TRUE(doc["name"].IsString());
    EXPECT_FALSE(doc.HasMember("gone"));

    store = restart();
    EXPECT_TRUE(store->getBoolForKey("sound"));
    // The default passed here is the opposite of the stored value, so a lost key would show as
    // true.
    EXPECT_FALSE(store->getBoolForKey("music", true));
    EXPECT_EQ(store->getIntegerForKey("level"), -42);
    EXPECT_EQ(store->getIntegerForKey("coins"), INT_MAX);
    // Exact comparison is meant here and for the doubles below: a save must not lose a single bit.
    EXPECT_EQ(store->getFloatForKey("volume"), 0.7f);
    EXPECT_EQ(store->getDoubleForKey("ratio"), tricky);
    EXPECT_EQ(store->getDoubleForKey("whole"), 2.0);
    EXPECT_EQ(store->getStringForKey("name"), text);
    EXPECT_EQ(store->getStringForKey(""), "empty key");
    EXPECT_FALSE(store->hasKey("gone"));
    EXPECT_FALSE(store->hasKey("never set"));
}

// Stores one value under "k" per case and reads it through all five getters. Doubles are cut
// toward zero and clamped when read as int, and text counts as a number only when the whole of it
// is one. Where no conversion exists the caller's default comes back.
TEST_F(PreferenceStoreTest, ReadingAsAnotherTypeConvertsOrGivesTheDefault) {
    struct Case {
        const char* why;
        std::function<void(PreferenceStore*)> store;
        int asInt;  // defaults: 99, -1.5, true, "dflt"
        double asDouble;
        bool asBool;
        std::string asString;
    };
    auto setInt = [](int v) { return [v](PreferenceStore* s) { s->setIntegerForKey("k", v); }; };
    auto setDouble = [](double v) {
        return [v](PreferenceStore* s) { s->setDoubleForKey("k", v); };
    };
    auto setBool = [](bool v) { return [v](PreferenceStore* s) { s->setBoolForKey("k", v); }; };
    auto setText = [](const char* v) {
        return [v](PreferenceStore* s) { s->setStringForKey("k", v); };
    };
    // Examples: 3.9 reads as int 3 and -3.9 as -3, while 1e12 is clamped to INT_MAX. "12abc" is
    // not taken as 12 but gives 99 and -1.5. Empty text is still a stored string, so it reads as
    // "" and only the missing key gives "dflt".
    const Case cases[] = {
        {"int", setInt(7), 7, 7.0, true, "7"},
        {"zero int", setInt(0), 0, 0.0, false, "0"},
        {"double", setDouble(3.9), 3, 3.9, true, "3.9"},
        {"negative double", setDouble(-3.9), -3, -3.9, true, "-3.9"},
        {"huge double", setDouble(1e12), INT_MAX, 1e12, true, "1e+12"},
        {"huge negative double", setDouble(-1e12), INT_MIN, -1e12, true, "-1e+12"},
        {"true", setBool(true), 1, 1.0, true, "true"},
        {"false", setBool(false), 0, 0.0, false, "false"},
        {"integer text", setText("12"), 12, 12.0, true, "12"},
        {"decimal text", setText("2.5"), 2, 2.5, true, "2.5"},
        {"zero text", setText("0"), 0, 0.0, false, "0"},
        {"text true", setText("true"), 99, -1.5, true, "true"},
        {"text false", setText("false"), 99, -1.5, false, "false"},
        {"words", setText("abc"), 99, -1.5, true, "abc"},
        {"number then words", setText("12abc"), 99, -1.5, true, "12abc"},
        {"empty text", setText(""), 99, -1.5, true, ""},
        {"nan text", setText("nan"), 99, -1.5, true, "nan"},
        {"missing", [](PreferenceStore*) {}, 99, -1.5, true, "dflt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        auto* store = restart();
        store->deleteValueForKey("k");
        c.store(store);
        EXPECT_EQ(store->getIntegerForKey("k", 99), c.asInt);
        EXPECT_DOUBLE_EQ(store->getDoubleForKey("k", -1.5), c.asDouble);
        // The default -1.5 is exact in both float and double, so one expected column serves both
        // getters.
        EXPECT_FLOAT_EQ(store->getFloatForKey("k", -1.5f), static_cast<float>(c.asDouble));
        EXPECT_EQ(store->getBoolForKey("k", true), c.asBool);
        EXPECT_EQ(store->getStringForKey("k", "dflt"), c.asString);
    }
}

// Detects a rewrite by the file's inode rather than its contents, as writing the same values again
// would leave the bytes equal.
TEST_F(PreferenceStoreTest, FlushWritesOnlyWhenSomethingChanged) {
    auto* store = PreferenceStore::getInstance();
    EXPECT_FALSE(store->hasKey("coins"));
    // Having nothing to save counts as success, so flush gives true although no file appears.
    EXPECT_TRUE(store->flush());
    EXPECT_FALSE(std::filesystem::exists(file())) << "nothing to save, nothing written";

    store->setIntegerForKey("coins", 5);
    ASSERT_TRUE(store->flush());
    const ino_t written = inodeOf(file());

    // Starting from a loaded store shows that neither loading nor reading marks it as changed.
    store = restart();
    store->getIntegerForKey("coins");
    store->setIntegerForKey("coins", 5);  // same value
    store->deleteValueForKey("absent");
    store->setDoubleForKey("coins", NAN);  // refused: JSON cannot hold it
    store->setFloatForKey("coins", INFINITY);
    EXPECT_TRUE(store->flush());
    EXPECT_EQ(inodeOf(file()), written) << "an unchanged store was rewritten";

    store->setIntegerForKey("coins", 6);
    ASSERT_TRUE(store->flush());
    // The old file keeps its inode in use until the new one is renamed over it, so the two numbers
    // must differ.
    EXPECT_NE(inodeOf(file()), written);
    EXPECT_EQ(restart()->getIntegerForKey("coins"), 6);
}

// Follows writeCount through the stages: 1 for the immediate write, 2 for a whole frame of
// requests, 3 for an explicit flush, 4 after the director was replaced. Each callback must be
// answered once, by whichever write serves its request.
TEST_F(PreferenceStoreTest, FlushesAskedForSoonAreOneWriteAtTheEndOfTheFrame) {
    auto* store = PreferenceStore::getInstance();
    std::vector<bool> answers;
    auto answer = [&](bool written) { answers.push_back(written); };

    // No frames without a director: at once.
    store->setIntegerForKey("coins", 1);
    store->flushSoon(answer);
    EXPECT_EQ(store->writeCount(), 1u);
    EXPECT_EQ(answers, std::vector<bool>{true});

    answers.clear();
    // Creating the director is what switches flushSoon from writing at once to waiting for the end
    // of the frame.
    Director::getInstance();
    auto frame = [] { Director::getInstance()->mainLoop(1.0f / 60); };
    for (int i = 0; i < 20; ++i) {
        store->setIntegerForKey("coins", i);
        store->flushSoon(answer);
    }
    // A request without a callback joins the same write. It adds no answer, which is why 20 are
    // expected below and not 21.
    store->flushSoon();
    EXPECT_EQ(store->writeCount(), 1u) << "written before the frame ended";
    frame();
    EXPECT_EQ(store->writeCount(), 2u);
    EXPECT_EQ(answers, std::vector<bool>(20, true));
    // The last of the values 0 to 19 is the one saved, because the write takes the state at the
    // end of the frame and not the state at each request.
    EXPECT_NE(readFile(file())->find("\"coins\": 19"), std::string::npos);
    frame();
    EXPECT_EQ(store->writeCount(), 2u);

    // A flush before the frame ends (the app going to the background) writes at once and
    // leaves nothing for the frame.
    store->setIntegerForKey("coins", 20);
    store->flushSoon(answer);
    ASSERT_TRUE(store->flush());
    EXPECT_EQ(store->writeCount(), 3u);
    // The 20 earlier answers plus one: the explicit flush also answers the callback that was
    // waiting for the frame.
    EXPECT_EQ(answers.size(), 21u);
    frame();
    EXPECT_EQ(store->writeCount(), 3u);

    // A director going with its queue takes no request with it.
    store->setIntegerForKey("coins", 21);
    store->flushSoon();
    Director::destroyInstance();
    Director::getInstance();
    // The second request has to be scheduled with the new director although the first was never
    // served. A store that still believed itself queued would write nothing in the next frame.
    store->setIntegerForKey("coins", 22);
    store->flushSoon();
    EXPECT_EQ(store->writeCount(), 3u);
    frame();
    // One write covers both requests, the one made before the director was replaced and the one
    // after.
    EXPECT_EQ(store->writeCount(), 4u);

    // Quitting within the frame of a change still writes it; a change never asked to be
    // saved is not.
    store->setIntegerForKey("coins", 23);
    store->flushSoon();
    PreferenceStore::destroyInstance();
    // store dangles from here on, so the instance is fetched anew each time.
    EXPECT_EQ(PreferenceStore::getInstance()->getIntegerForKey("coins"), 23);
    PreferenceStore::getInstance()->setIntegerForKey("coins", 24);
    EXPECT_EQ(restart()->getIntegerForKey("coins"), 23);
    // Later tests must again find no director, or their flushSoon calls would wait for a frame.
    Director::destroyInstance();
}

TEST_F(PreferenceStoreTest, FlushFailingMidWriteLeavesTheOldFileIntact) {
    auto* store = PreferenceStore::getInstance();
    store->setIntegerForKey("coins", 5);
    ASSERT_TRUE(store->flush());
    const auto before = readFile(file());
    ASSERT_TRUE(before);

    // Neither is 0 or -1, so a child that crashed or left in some other way is not mistaken for
    // either outcome.
    constexpr int kFlushed = 10, kFailed = 20;
    const int status = runInChild([&] {
        // 64 KiB cannot fit under the 1024-byte limit set next, so the save fails partway through
        // its data. The limit comes after the change and touches only the child.
        store->setStringForKey("note", std::string(64 * 1024, 'x'));
        limitFileSize(1024);
        return store->flush() ? kFlushed : kFailed;
    });
    EXPECT_EQ(status, kFailed);
    EXPECT_EQ(readFile(file()), before);
    // The temporary file that was begun must be gone as well, not only the real file unharmed.
    EXPECT_EQ(namesIn(folder_), std::vector<std::string>{"preferences.json"});
}

TEST_F(PreferenceStoreTest, FailedFlushKeepsTheChangesForALaterOne) {
    auto* store = PreferenceStore::getInstance();
    store->setIntegerForKey("coins", 5);
    ASSERT_TRUE(store->flush());

    // Bit 1: the flush under the limit succeeded; bit 2: the one after lifting it did.
    const int status = runInChild([&] {
        store->setStringForKey("note", std::string(64 * 1024, 'x'));
        // Set only for the first flush. The second runs with no new change made, so it can succeed
        // in writing the note only if the failed one kept it as unsaved.
        limitFileSize(1024);
        const bool first = store->flush();
        liftFileSizeLimit();
        const bool second = store->flush();
        return (first ? 1 : 0) | (second ? 2 : 0);
    });
    // 2 means the first flush failed and the second succeeded; 3 would mean that the limit never
    // took effect.
    EXPECT_EQ(status, 2);
    // The parent's own store never saw the note, which was set in the child's copy. A fresh load
    // reads what the child wrote.
    store = restart();
    EXPECT_EQ(store->getStringForKey("note").size(), 64u * 1024u);
    EXPECT_EQ(store->getIntegerForKey("coins"), 5);
}

TEST_F(PreferenceStoreTest, LeftoverTemporaryFilesAreIgnored) {
    struct Case {
        const char* why;
        std::optional<std::string> real;
        // nullopt means the key must be absent after loading; the -1 used below is then the
        // getter's default.
        std::optional<int> coins;
    };
    const Case cases[] = {
        {"next to the real file", R"({"coins": 5})", 5},
        {"with no real file", std::nullopt, std::nullopt},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.why);
        useFolder(root_ + "/case" + std::to_string(i));
        if (c.real) writeFile(file(), *c.real);
        // As a crash mid-flush leaves it, named as this very process would name its own.
        const std::string stray =
            folder_ + "/.preferences.json.tmp-" + std::to_string(::getpid()) + "-0";
        // Its values differ from those of the real file, so reading the stray by mistake would
        // show as 999 coins or as the "cheat" key.
        writeFile(stray, R"({"coins": 999, "cheat": true})");

        auto* store = PreferenceStore::getInstance();
        EXPECT_EQ(store->hasKey("coins"), c.coins.has_value());
        EXPECT_EQ(store->getIntegerForKey("coins", -1), c.coins.value_or(-1));
        EXPECT_FALSE(store->hasKey("cheat"));

        // Nothing of this process is writing it: a leftover of an earlier run with our pid.
        EXPECT_FALSE(std::filesystem::exists(stray));
        store->setIntegerForKey("coins", 8);
        ASSERT_TRUE(store->flush());
        EXPECT_EQ(restart()->getIntegerForKey("coins"), 8);
    }
}

TEST_F(PreferenceStoreTest, StaleTemporaryFilesOfInterruptedSavesAreClearedAtLoad) {
    // A process that has ended, as a save killed mid-write leaves it.
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ASSERT_GT(gone, 0);
    ::waitpid(gone, nullptr, 0);
    // The wait above matters: until it is reaped, an ended child still holds its pid as a zombie,
    // and the pid would go on naming a process.
    const std::string ended = std::to_string(gone);
    for (int i = 0; i < 40; ++i) {
        writeFile(folder_ + "/.preferences.json.tmp-" + ended + "-" + std::to_string(i), "{}");
    }
    // Another store's leftovers, and names that only look alike, are not this store's to clear.
    const std::vector<std::string> others = {
        ".other.json.tmp-" + ended + "-0",
        "preferences.json.tmp-" + ended + "-0",
        ".preferences.json.tmp-" + ended + "-x",
        ".preferences.json.tmp-" + ended,
        ".preferences.json.tmp-notes",
        ".preferences.json.tmp--1-0",
        // A live process (the one that started the tests) may be saving right now.
        ".preferences.json.tmp-" + std::to_string(::getppid()) + "-0",
    };
    for (const auto& name : others) writeFile(folder_ + "/" + name, "{}");
    writeFile(file(), R"({"coins": 5})");

    // No flush is made, so it is loading alone that clears the 40 leftovers.
    EXPECT_EQ(PreferenceStore::getInstance()->getIntegerForKey("coins"), 5);
    std::vector<std::string> expected = others;
    expected.push_back("preferences.json");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(namesIn(folder_), expected);
}

// A file that is not one complete JSON object is renamed, byte for byte, before the store starts
// empty. Later saves then create a new preferences.json and leave the damaged one as it was.
TEST_F(PreferenceStoreTest, DamagedFileIsSetAsideAndNeverOverwritten) {
    struct Case {
        const char* why;
        std::string contents;
    };
    // An array and a bare string are valid JSON but not objects. An empty file counts as damaged,
    // unlike a missing one. In the zero byte case the text before the zero is a valid "{}", so a
    // parser stopping there would accept the file and lose the rest.
    const Case cases[] = {
        {"not JSON", "coins=5"},
        {"an array", "[1, 2, 3]"},
        {"a bare string", R"("coins")"},
        {"empty", ""},
        {"cut short", R"({"coins": 5, "name": "Ad)"},
        {"zero byte inside", std::string("{}\0{\"coins\": 5}", 15)},
        // Deep enough to overflow the stack of a recursive parser.
        {"deep nesting", std::string(1000000, '[')},
        {"deep nesting closed", std::string(1000000, '[') + std::string(1000000, ']')},
    };
    const std::string setAside = "preferences.json.damaged-" + std::to_string(kNow);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.why);
        // The clock stands still, so cases sharing a folder would clash on the set-aside name and
        // get counters.
        useFolder(root_ + "/case" + std::to_string(i));
        writeFile(file(), c.contents);

        auto* store = PreferenceStore::getInstance();
        EXPECT_FALSE(store->hasKey("coins"));
        EXPECT_EQ(namesIn(folder_), std::vector<std::string>{setAside});
        EXPECT_EQ(readFile(folder_ + "/" + setAside), c.contents);

        store->setIntegerForKey("coins", 7);
        ASSERT_TRUE(store->flush());
        EXPECT_EQ(namesIn(folder_), (std::vector<std::string>{"preferences.json", setAside}));
        EXPECT_EQ(readFile(folder_ + "/" + setAside), c.contents);
        EXPECT_EQ(restart()->getIntegerForKey("coins"), 7);
    }
}

// With the clock fixed, every set-aside file wants the same name. The first is taken by "earlier",
// so the next two become -1 and -2 and nothing is overwritten.
TEST_F(PreferenceStoreTest, SetAsideFilesOfTheSameSecondGetACounter) {
    const std::string base = folder_ + "/preferences.json.damaged-" + std::to_string(kNow);
    writeFile(base, "earlier");
    for (const char* damaged : {"first damage", "second damage"}) {
        writeFile(file(), damaged);
        // Each restart loads the file just written and moves it away, which frees preferences.json
        // for the next round.
        EXPECT_FALSE(restart()->hasKey("x"));
    }
    EXPECT_EQ(readFile(base), "earlier");
    EXPECT_EQ(readFile(base + "-1"), "first damage");
    EXPECT_EQ(readFile(base + "-2"), "second damage");
    EXPECT_FALSE(std::filesystem::exists(file()));
}

// Four set-aside files exist and loading adds a fifth. The oldest, 1000, and the two latest,
// 3000-1 and the new one, stay; 2000 and 3000 go. A counter ranks after its bare stamp, so 3000-1
// is later than 3000.
TEST_F(PreferenceStoreTest, OnlyTheFirstAndTheNewestDamagedFilesAreKept) {
    const std::string damaged = "preferences.json.damaged-";
    for (const char* stamp : {"1000", "2000", "3000", "3000-1"}) {
        writeFile(folder_ + "/" + damaged + stamp, stamp);
    }
    // Not set aside by the store: never removed by it.
    const std::vector<std::string> others = {damaged + "notes", damaged + "500.txt",
                                             "other.json.damaged-100", damaged};
    // The name ending in 500.txt begins with a number below 1000, so taking it for a set-aside
    // file would change which one counts as the first.
    for (const auto& name : others) writeFile(folder_ + "/" + name, "keep");
    writeFile(file(), "coins=5");

    // Capturing starts before the first getInstance, because the message is logged while the file
    // loads.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(PreferenceStore::getInstance()->hasKey("coins"));
    const std::string log = testing::internal::GetCapturedStderr();
    const std::string newest = damaged + std::to_string(kNow);
    EXPECT_NE(log.find(newest), std::string::npos) << log;

    std::vector<std::string> expected = others;
    // The first holds the record of before the damage; the later ones, records started afresh.
    for (const std::string& kept : {damaged + "1000", damaged + "3000-1", newest}) {
        expected.push_back(kept);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(namesIn(folder_), expected);
    EXPECT_EQ(readFile(folder_ + "/" + newest), "coins=5");
}

// Each number is written into the file as text, loaded, and compared bit for bit. A value too
// large for a double costs only its own member: the file is not treated as damaged and the other
// keys stay.
TEST_F(PreferenceStoreTest, NumbersReadBackExactlyAndThoseBeyondADoubleAreDropped) {
    struct Case {
        const char* number;
        std::optional<double> loaded;  // nullopt: dropped
    };
    // The largest double is about 1.7976931348623157e308. The last case, ending in 59, lies past
    // the point where rounding gives infinity, so it is dropped. Numbers too small become zero and
    // keep their sign, and the 30-digit integer is rounded to the nearest double.
    const Case cases[] = {
        // Far below the smallest double: zero, as the setters would store it.
        {"0.00000000000000000000000000000000000000000000000000001e-300", 0.0},
        {"0e139", 0.0},
        {"1e-400", 0.0},
        {"-1e-400", -0.0},
        {"4.9e-324", 4.9e-324},
        {"0.30000000000000004", 0.1 + 0.2},
        {"1.7976931348623157e308", 1.7976931348623157e308},
        {"123456789012345678901234567890", 1.2345678901234568e29},
        {"2.1e308", std::nullopt},
        {"-2.1e308", std::nullopt},
        {"1.7976931348623159e308", std::nullopt},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.number);
        useFolder(root_ + "/case" + std::to_string(i));
        // "keep" comes after the number under test, so finding it shows that reading went on past
        // a dropped member.
        writeFile(file(), std::string(R"({"n": )") + c.number + R"(, "keep": "yes"})");

        testing::internal::CaptureStderr();
        auto* store = PreferenceStore::getInstance();
        EXPECT_EQ(store->hasKey("n"), c.loaded.has_value());
        const std::string log = testing::internal::GetCapturedStderr();
        if (c.loaded) {
            const double got = store->getDoubleForKey("n", -1.0);
            EXPECT_EQ(got, *c.loaded);
            // -0.0 equals 0.0 in a comparison, so the sign needs a check of its own.
            EXPECT_EQ(std::signbit(got), std::signbit(*c.loaded));
            EXPECT_EQ(log, "");
        } else {
            // Dropping a value is not silent: the log must name the key, in quotes.
            EXPECT_NE(log.find("\"n\""), std::string::npos) << log;
        }
        EXPECT_EQ(store->getStringForKey("keep"), "yes");
        EXPECT_EQ(namesIn(folder_), std::vector<std::string>{"preferences.json"});

        // The file saves again, with what was loaded.
        store->setIntegerForKey("coins", 3);
        ASSERT_TRUE(store->flush());
        store = restart();
        EXPECT_EQ(store->getIntegerForKey("coins"), 3);
        EXPECT_EQ(store->hasKey("n"), c.loaded.has_value());
    }
}

// Repeated failures would fill the log with the same line, so only the first of a run is reported.
// A successful save ends the run, and the next failure is reported again.
TEST_F(PreferenceStoreTest, AFailingSaveIsLoggedOnceUntilASaveSucceeds) {
    auto* store = PreferenceStore::getInstance();
    store->setIntegerForKey("coins", 1);
    ASSERT_TRUE(store->flush());

    // The data folder becomes a file, and back.
    auto block = [&] {
        // With a plain file in the folder's place, nothing can be created under that path,
        // whatever rights the test runs with.
        std::filesystem::rename(folder_, folder_ + ".away");
        writeFile(folder_, "in the way");
    };
    auto unblock = [&] {
        // The plain file has to go first, as a folder cannot be renamed over it.
        std::filesystem::remove(folder_);
        std::filesystem::rename(folder_ + ".away", folder_);
    };
    auto failedLines = [](const std::string& log) {
        int n = 0;
        for (size_t at = log.find("could not be saved"); at != std::string::npos;
             at = log.find("could not be saved", at + 1)) {
            ++n;
        }
        return n;
    };

    block();
    testing::internal::CaptureStderr();
    // Three changes and three failing flushes, of which only the first may log.
    for (int coins = 2; coins <= 4; ++coins) {
        store->setIntegerForKey("coins", coins);
        EXPECT_FALSE(store->flush());
    }
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(failedLines(log), 1) << log;
    EXPECT_NE(log.find(file()), std::string::npos) << log;

    unblock();
    testing::internal::CaptureStderr();
    EXPECT_TRUE(store->flush()) << "the change waited in memory";
    block();
    store->setIntegerForKey("coins", 5);
    EXPECT_FALSE(store->flush());
    // Nothing was set since the previous flush, yet this one must fail too: the unsaved change is
    // still pending, so it may not report success.
    EXPECT_FALSE(store->flush());
    log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(failedLines(log), 1) << "a new run of failures: " << log;

    unblock();
    // 5 was never written, and destroying the store does not save it, since flushSoon was not
    // asked to. The file still holds the 4 saved between the two blocks.
    EXPECT_EQ(restart()->getIntegerForKey("coins"), 4);
}

TEST_F(PreferenceStoreTest, MembersOfOtherTypesAreSkipped) {
    const std::string deep = std::string(1000000, '[') + std::string(1000000, ']');
    // The members that cannot be stored come first, so "sound", "big" and "coins" are found only
    // if each of them, the million nested arrays included, is skipped to its matching end.
    writeFile(file(), R"({"list": [1, 2], "table": {"a": 1}, "nothing": null, "deep": )" + deep +
                          R"(, "sound": true, "big": 2147483648, "coins": 3})");
    auto* store = PreferenceStore::getInstance();
    for (const char* key : {"list", "table", "nothing", "deep"}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(store->hasKey(key));
    }
    EXPECT_TRUE(store->getBoolForKey("sound"));
    EXPECT_EQ(store->getIntegerForKey("coins"), 3);
    // Too big for our integers: kept as the number it is.
    EXPECT_EQ(store->getDoubleForKey("big"), 2147483648.0);
    // 2147483648 is INT_MAX + 1, so reading it as int clamps while the double above keeps it
    // exact.
    EXPECT_EQ(store->getIntegerForKey("big"), INT_MAX);
    // Unlike a file that is itself a deeply nested array, an object with such a member is not
    // damaged and stays in place.
    EXPECT_EQ(namesIn(folder_), std::vector<std::string>{"preferences.json"});
}

}  // namespace
