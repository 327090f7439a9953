/*
 * Checks file lookup, reading, writing and folder creation against real files in a temporary
 * folder made for each test. The helpers reach the disk through the standard library and system
 * calls, so results are compared with something other than the class under test. FileUtils is a
 * process-wide singleton that remembers lookups, so the fixture destroys it after each test.
 * Environment variables and the umask are process-wide as well, and tests change them through
 * guards that restore the old value at the end of a scope.
 */
#include "engine/storage/FileUtils.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

using engine::FileUtils;

namespace {

// Replaces earlier contents, and the stream is flushed and closed on return, so the bytes can be
// read back at once.
void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Gives nullopt for a file that cannot be opened, which keeps it apart from one that holds
// nothing.
std::optional<std::string> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Directory iteration has no fixed order, so the names are sorted to compare with a literal list.
std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Keeps the permission and special bits and drops the file type. A failed stat gives 0, which
// matches none of the modes expected in these tests.
mode_t modeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Sets an environment variable (or clears it, for nullopt) for the life of the guard.
class EnvGuard {
public:
    EnvGuard(const char* name, std::optional<std::string> value) : name_(name) {
        // The old value is copied before the change, because the pointer from getenv may no longer
        // hold once the variable is set or cleared.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    // A variable that was not set before is cleared again, not left behind with a value. Nested
    // guards for one name unwind in reverse order, each restoring what it found.
    ~EnvGuard() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

private:
    // Only the pointer is kept, so the name must outlive the guard; the tests pass literals.
    const char* name_;
    std::optional<std::string> old_;
};

// Sets the process's umask for a scope, so that expected modes do not depend on the shell that
// runs the tests.
class UmaskGuard {
public:
    // umask returns the mask it replaces, so one call both sets the new one and saves the old.
    explicit UmaskGuard(mode_t mask) : old_(::umask(mask)) {}
    ~UmaskGuard() { ::umask(old_); }

private:
    mode_t old_;
};

class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name into this buffer, so it has to be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/tw-files-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root_ = pattern;
        files_ = FileUtils::getInstance();
        // Points saves into the temporary folder, so tests stay out of the user's real data
        // folder.
        files_->setWritablePath(root_ + "/writable");
    }
    void TearDown() override {
        // The next test then starts with a new instance, without this one's search paths or
        // remembered lookups.
        FileUtils::destroyInstance();
        std::filesystem::remove_all(root_);
    }

    // Makes a folder below the test's root, parents included, and returns its path without a
    // trailing slash.
    std::string mkdir(const std::string& name) {
        std::string path = root_ + "/" + name;
        std::filesystem::create_directories(path);
        return path;
    }

    std::string root_;
    FileUtils* files_ = nullptr;
};

TEST_F(FileUtilsTest, FirstSearchPathHoldingTheNameWins) {
    const std::string a = mkdir("a"), b = mkdir("b"), c = mkdir("c");
    writeFile(a + "/same.txt", "from a");
    writeFile(b + "/same.txt", "from b");
    std::filesystem::create_directories(b + "/sub");
    writeFile(b + "/sub/deep.txt", "deep in b");
    writeFile(b + "/only-b.txt", "only b");

    // A case with no expected path stands for a name that must not be found; a folder such as sub
    // counts as one, since only files match.
    struct Case {
        std::vector<std::string> paths;
        const char* name;
        std::string expected;
    };
    // Same name asked again right after the order changes: a stale cache would show here.
    const Case cases[] = {
        {{a, b}, "same.txt", a + "/same.txt"},
        {{b, a}, "same.txt", b + "/same.txt"},
        {{a + "/", b + "/"}, "same.txt", a + "/same.txt"},
        {{a, b}, "only-b.txt", b + "/only-b.txt"},
        {{a, b}, "sub/deep.txt", b + "/sub/deep.txt"},
        {{a}, "only-b.txt", ""},
        {{a, b}, "missing.txt", ""},
        {{a, b}, "sub", ""},
        {{a, b}, "", ""},
        {{}, "same.txt", ""},
    };
    // Inside the loop c is the case and hides the folder string of the same name; after the loop c
    // is the folder again.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " via " + (c.paths.empty() ? "" : c.paths[0]));
        files_->setSearchPaths(c.paths);
        EXPECT_EQ(files_->fullPathForFilename(c.name), c.expected);
        EXPECT_EQ(files_->isFileExist(c.name), !c.expected.empty());
        // The lookup, the existence check and the read must agree: contents for a found name,
        // nullopt otherwise.
        EXPECT_EQ(files_->getStringFromFile(c.name),
                  c.expected.empty() ? std::nullopt : readFile(c.expected));
    }

    files_->setSearchPaths({a, b});
    // Paths are stored with a trailing slash, whether or not they were given one.
    EXPECT_EQ(files_->getSearchPaths(), (std::vector<std::string>{a + "/", b + "/"}));
    writeFile(c + "/same.txt", "from c");
    // Appended last, so the copy in a still wins. Adding the same folder again at the front then
    // puts it first.
    files_->addSearchPath(c);
    EXPECT_EQ(files_->fullPathForFilename("same.txt"), a + "/same.txt");
    files_->addSearchPath(c, /*front=*/true);
    EXPECT_EQ(files_->fullPathForFilename("same.txt"), c + "/same.txt");
    EXPECT_EQ(files_->getStringFromFile("same.txt"), "from c");
}

TEST_F(FileUtilsTest, AbsoluteNamesBypassTheSearchPaths) {
    const std::string a = mkdir("a"), b = mkdir("b");
    writeFile(a + "/x.txt", "a");
    writeFile(b + "/x.txt", "b");
    files_->setSearchPaths({a});
    // Folder b is not a search path, so only the absolute name can lead to this file.
    EXPECT_EQ(files_->fullPathForFilename(b + "/x.txt"), b + "/x.txt");
    EXPECT_EQ(files_->fullPathForFilename(b + "/nope.txt"), "");
    EXPECT_EQ(files_->getStringFromFile(b + "/x.txt"), "b");
}

TEST_F(FileUtilsTest, ReadsWholeFilesByteForByte) {
    const std::string dir = mkdir("data");
    files_->setSearchPaths({dir});
    std::string binary(70000, '\0');
    // Since 7 and 256 share no factor, all 256 byte values occur, including zero and line breaks,
    // so text conversion or stopping at a zero byte would show. The size of 70000 is also more
    // than 64 KiB, so one read of that size would not be enough.
    for (size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>(i * 7 % 256);
    writeFile(dir + "/blob.bin", binary);
    writeFile(dir + "/empty.txt", "");

    EXPECT_EQ(files_->getStringFromFile("blob.bin"), binary);
    auto data = files_->getDataFromFile("blob.bin");
    ASSERT_TRUE(data);
    EXPECT_EQ(std::string(data->begin(), data->end()), binary);
    // Empty is a file with nothing in it, not a missing file.
    EXPECT_EQ(files_->getStringFromFile("empty.txt"), "");
    EXPECT_EQ(files_->getStringFromFile("nothing.txt"), std::nullopt);
    EXPECT_EQ(files_->getDataFromFile("nothing.txt"), std::nullopt);
    // A folder exists but has no contents to read, so it gives the same answer as a missing file.
    EXPECT_EQ(files_->getStringFromFile(dir), std::nullopt);
    EXPECT_TRUE(files_->isDirectoryExist(dir));
    EXPECT_FALSE(files_->isDirectoryExist(dir + "/blob.bin"));
    EXPECT_FALSE(files_->isDirectoryExist(dir + "/nothing"));
}

TEST_F(FileUtilsTest, ABoundedReadRefusesWhatIsLargerWithoutReadingIt) {
    const std::string dir = mkdir("data");
    files_->setSearchPaths({dir});
    writeFile(dir + "/fits.txt", std::string(100, 'a'));
    writeFile(dir + "/over.txt", std::string(101, 'a'));
    writeFile(dir + "/empty.txt", "");
    // A gigabyte that takes no room: reading it whole would take seconds and the memory.
    writeFile(dir + "/huge.txt", "");
    std::filesystem::resize_file(dir + "/huge.txt", 1ull << 30);

    // The limit is inclusive: 100 bytes pass a limit of 100 and 101 do not. A refusal is nullopt,
    // never a shortened string.
    EXPECT_EQ(files_->getStringFromFile("fits.txt", 100), std::string(100, 'a'));
    EXPECT_EQ(files_->getStringFromFile("over.txt", 100), std::nullopt);
    EXPECT_EQ(files_->getStringFromFile("empty.txt", 0), "");
    EXPECT_EQ(files_->getStringFromFile("fits.txt", 0), std::nullopt);
    EXPECT_EQ(files_->getStringFromFile("huge.txt", 64 * 1024), std::nullopt);
    EXPECT_EQ(files_->getStringFromFile("missing.txt", 100), std::nullopt);
    EXPECT_EQ(files_->getStringFromFile(dir, 100), std::nullopt);
}

TEST_F(FileUtilsTest, OurOwnRemovalsAndRenamesAreNotHiddenByTheCache) {
    const std::string a = mkdir("a"), b = mkdir("b");
    writeFile(a + "/x.txt", "a");
    writeFile(b + "/x.txt", "b");
    files_->setSearchPaths({a, b});
    // This lookup puts the name in the cache; without it the checks after the removal would not
    // exercise a stale entry.
    ASSERT_EQ(files_->fullPathForFilename("x.txt"), a + "/x.txt");

    EXPECT_TRUE(files_->removeFile(a + "/x.txt"));
    // With the first copy gone, the search moves on to the next folder.
    EXPECT_EQ(files_->fullPathForFilename("x.txt"), b + "/x.txt");
    EXPECT_FALSE(files_->removeFile(a + "/x.txt"));

    EXPECT_TRUE(files_->renameFile(b + "/x.txt", b + "/y.txt"));
    EXPECT_EQ(files_->fullPathForFilename("x.txt"), "");
    EXPECT_EQ(files_->getStringFromFile("y.txt"), "b");
    EXPECT_FALSE(files_->renameFile(b + "/x.txt", b + "/z.txt"));

    // A file written later in an earlier search path takes over.
    EXPECT_TRUE(files_->writeFileAtomically(a + "/y.txt", "new a"));
    // The read before this write had found y.txt in b, so that remembered answer must be dropped
    // for the new file in a to be seen.
    EXPECT_EQ(files_->getStringFromFile("y.txt"), "new a");
}

TEST_F(FileUtilsTest, CreateDirectoryMakesEveryLevelUnderTheUmask) {
    struct Case {
        mode_t umask;
        mode_t expected;
    };
    // Each expected mode is 0777 with the mask's bits taken out, for example 0777 without 022 is
    // 0755.
    const Case cases[] = {{022, 0755}, {077, 0700}, {002, 0775}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.umask);
        const std::string top = root_ + "/m" + std::to_string(c.umask);
        {
            // The guard sits in its own block, so the old mask is back before the checks run.
            UmaskGuard mask(c.umask);
            ASSERT_TRUE(files_->createDirectory(top + "/one/two/three/"));
        }
        // The first level is the top folder itself, which did not exist either and must get the
        // same mode as the ones below it.
        for (const char* level : {"", "/one", "/one/two", "/one/two/three"}) {
            SCOPED_TRACE(level);
            EXPECT_TRUE(files_->isDirectoryExist(top + level));
            EXPECT_EQ(modeOf(top + level), c.expected);
        }
    }

    const std::string dir = mkdir("exists");
    // A folder that is already there counts as success, but a file in its place, or in the middle
    // of the path, is a failure.
    EXPECT_TRUE(files_->createDirectory(dir));
    writeFile(dir + "/file", "x");
    EXPECT_FALSE(files_->createDirectory(dir + "/file"));
    EXPECT_FALSE(files_->createDirectory(dir + "/file/below"));
    EXPECT_FALSE(files_->createDirectory(""));
}

TEST_F(FileUtilsTest, AtomicWriteReplacesTheFileAndLeavesNothingBehind) {
    // Fixes the mask so that a new file's mode is known: 0666 without 022 is 0644.
    UmaskGuard mask(022);
    const std::string dir = mkdir("save");
    const std::string path = dir + "/slot.dat";

    // The length is given because the text contains a zero byte; without it the string would end
    // after the first five characters. The 11 is 5 + 1 + 5.
    ASSERT_TRUE(files_->writeFileAtomically(path, std::string("first\0bytes", 11)));
    EXPECT_EQ(readFile(path), std::string("first\0bytes", 11));
    EXPECT_EQ(modeOf(path), 0644u);

    ::chmod(path.c_str(), 0600);
    // Under the current mask a new file would get 0644, so the 0600 must be carried over from the
    // file being replaced.
    ASSERT_TRUE(files_->writeFileAtomically(path, "second"));
    EXPECT_EQ(readFile(path), "second");
    EXPECT_EQ(modeOf(path), 0600u) << "a replaced file keeps its permissions";
    ASSERT_TRUE(files_->writeFileAtomically(path, ""));
    EXPECT_EQ(readFile(path), "");
    // The slot must be the only entry, which shows that no temporary file remains after three
    // writes.
    EXPECT_EQ(namesIn(dir), std::vector<std::string>{"slot.dat"});

    // Failures: nowhere to put the temporary file, or a folder where the file should go.
    EXPECT_FALSE(files_->writeFileAtomically(dir + "/missing/slot.dat", "x"));
    std::filesystem::create_directories(dir + "/taken/inside");
    // The folder is not empty, and the check after this shows that its contents survive the failed
    // write.
    EXPECT_FALSE(files_->writeFileAtomically(dir + "/taken", "x"));
    EXPECT_TRUE(files_->isDirectoryExist(dir + "/taken/inside"));
    EXPECT_FALSE(files_->writeFileAtomically(dir + "/", "x"));
    EXPECT_FALSE(files_->writeFileAtomically("", "x"));
    // Failed writes have to clear up after themselves too, so only the folder made by the test has
    // been added.
    EXPECT_EQ(namesIn(dir), (std::vector<std::string>{"slot.dat", "taken"}));
}

TEST_F(FileUtilsTest, WritableFolderFollowsTheXdgRules) {
    const std::string home = mkdir("home");
    const std::string xdg = mkdir("xdg");
    struct Case {
        const char* why;
        std::optional<std::string> xdgDataHome;
        std::string expected;
    };
    // Only an absolute XDG_DATA_HOME is followed, with or without a final slash; the other rows
    // fall back to .local/share below HOME.
    const Case cases[] = {
        {"absolute XDG_DATA_HOME", xdg, xdg + "/tarnwick/"},
        {"XDG_DATA_HOME with a slash", xdg + "/", xdg + "/tarnwick/"},
        {"no XDG_DATA_HOME", std::nullopt, home + "/.local/share/tarnwick/"},
        {"empty XDG_DATA_HOME", "", home + "/.local/share/tarnwick/"},
        {"relative XDG_DATA_HOME", "relative/data", home + "/.local/share/tarnwick/"},
    };
    EnvGuard homeGuard("HOME", home);
    // The caller's own XDG_DATA_HOME must not decide the cases that go back to the default.
    EnvGuard outerXdgGuard("XDG_DATA_HOME", std::nullopt);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EnvGuard xdgGuard("XDG_DATA_HOME", c.xdgDataHome);
        // A new instance is needed for each row, so that the folder is worked out from the
        // variables just set and not kept from the row before.
        FileUtils::destroyInstance();
        EXPECT_EQ(FileUtils::getInstance()->getWritablePath(), c.expected);
        // The folder is expected to exist by now, although the test creates only its parents home
        // and xdg.
        EXPECT_TRUE(FileUtils::getInstance()->isDirectoryExist(c.expected));
    }

    // The last row's guard has ended, so XDG_DATA_HOME is unset again, and the default checked at
    // the end is the one below HOME.
    auto* files = FileUtils::getInstance();
    files->setWritablePath(root_ + "/override");
    EXPECT_EQ(files->getWritablePath(), root_ + "/override/");
    EXPECT_TRUE(files->isDirectoryExist(root_ + "/override"));
    files->setWritablePath("");
    EXPECT_EQ(files->getWritablePath(), home + "/.local/share/tarnwick/");
}

}  // namespace
