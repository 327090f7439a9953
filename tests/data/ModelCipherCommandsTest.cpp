// The content tool's model commands: what "encrypt" and "decrypt" print, and how "models"
// builds the shipped folder or refuses a set the game could not load.

#include "tools/content/ModelCipherCommands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "data/BuildSettings.h"
#include "data/Cryptor.h"
#include "data/ModelManager.h"
#include "tests/data/ModelFolder.h"

namespace fs = std::filesystem;

namespace {

// Bytes are read in binary mode, so line breaks compare exactly as written. A file that cannot be
// opened gives an empty string rather than an error.
std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces the whole file and writes zero bytes like any others, since the length comes from the
// string. It does not create folders, so callers make the parent folder first.
void writeAll(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Runs a command, returning its exit code and what it printed.
int run(const std::function<int()>& command, std::string& printed) {
    testing::internal::CaptureStdout();
    const int code = command();
    // Text still waiting in the stdio buffer has to reach the captured stream before it is read
    // back.
    std::fflush(stdout);
    printed = testing::internal::GetCapturedStdout();
    return code;
}

// A content folder with the ten model files, each a small valid one of its kind.
class ModelCipherCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An existing folder is no error here, which lets a test call SetUp again to repair the
        // set.
        fs::create_directories(source() / "models");
        for (const auto& f : ModelManager::modelFiles())
            writeAll(source() / "models" / f.name, f.objectRoot ? "{\"k\": 1}\n" : "[1, 2]\n");
    }

    fs::path source() const { return fs::path(folder_.path()) / "content"; }
    fs::path out() const { return fs::path(folder_.path()) / "encrypted"; }
    // The names found in the output folder. The error code overload makes a folder that does not
    // exist count as an empty one instead of throwing, so a refused run can be checked whether or
    // not it created the folder.
    std::set<std::string> written() const {
        std::set<std::string> names;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(out(), ec))
            names.insert(e.path().filename().string());
        return names;
    }

    ModelFolder folder_;
};

}  // namespace

TEST_F(ModelCipherCommandsTest, EncryptAndDecryptRoundTrip) {
    const fs::path plain = source() / "models" / "Hint.json";
    const std::string text = "[\"Stones fall.\", \"Three make one.\"]\n";
    writeAll(plain, text);
    std::string printed;
    ASSERT_EQ(run([&] { return ModelCipherCommands::encrypt(plain.string()); }, printed), 0);
    EXPECT_EQ(printed, Cryptor::encryptAES128(BuildSettings::kValueKey, text) + "\n");

    // What "encrypt" printed, line break and all, is a model file the game reads.
    const fs::path sealed = fs::path(folder_.path()) / "Hint.sealed";
    // This must come before the next run, which overwrites printed with the deciphered text.
    writeAll(sealed, printed);
    ASSERT_EQ(run([&] { return ModelCipherCommands::decrypt(sealed.string()); }, printed), 0);
    EXPECT_EQ(printed, text);
}

TEST_F(ModelCipherCommandsTest, EncryptRefusesWhatCannotComeBackWhole) {
    writeAll(source() / "empty.json", "");
    // The length is given because a plain literal would end at the zero byte: the file gets all 7
    // bytes, not just the first 3.
    writeAll(source() / "zero.json", std::string("[\"a\0b\"]", 7));
    for (const char* name : {"missing.json", "empty.json", "zero.json"}) {
        SCOPED_TRACE(name);
        std::string printed;
        EXPECT_EQ(
            run([&] { return ModelCipherCommands::encrypt((source() / name).string()); }, printed),
            1);
        // A refusal leaves standard output empty, so output sent to a file never holds half a
        // result.
        EXPECT_EQ(printed, "");
    }
}

// Each input stops at a different point: text that is no cipher text, cipher text under another
// key, text that deciphers properly but is not JSON, and a file that is not there.
TEST_F(ModelCipherCommandsTest, DecryptRefusesWhatIsNotAModelFileUnderTheValueKey) {
    const fs::path dir(folder_.path());
    writeAll(dir / "plain.json", "{\"k\": 1}");
    writeAll(dir / "other-key.json", Cryptor::encryptAES128("another key", "{\"k\": 1}"));
    writeAll(dir / "not-json.json", Cryptor::encryptAES128(BuildSettings::kValueKey, "k = 1"));
    for (const char* name : {"plain.json", "other-key.json", "not-json.json", "missing.json"}) {
        SCOPED_TRACE(name);
        std::string printed;
        EXPECT_EQ(run([&] { return ModelCipherCommands::decrypt((dir / name).string()); }, printed),
                  1);
        EXPECT_EQ(printed, "");
    }
}

TEST_F(ModelCipherCommandsTest, ModelsEnciphersEveryFileAndDropsStaleOnes) {
    fs::create_directories(out());
    // No source file has this name, so comparing the whole set of names below shows that it was
    // removed.
    writeAll(out() / "Renamed.json", "stale");
    // Not one of the names in modelFiles(), yet a file found in the models folder is enciphered
    // along with them.
    writeAll(source() / "models" / "Extra.json", "{\"extra\": true}");
    std::string printed;
    ASSERT_EQ(
        run([&] { return ModelCipherCommands::encryptModels(source().string(), out().string()); },
            printed),
        0);
    std::set<std::string> expected = {"Extra.json"};
    for (const auto& f : ModelManager::modelFiles()) expected.insert(f.name);
    EXPECT_EQ(written(), expected);
    for (const auto& name : expected) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Cryptor::decryptAES128(BuildSettings::kValueKey, readAll(out() / name)),
                  readAll(source() / "models" / name));
    }
}

TEST_F(ModelCipherCommandsTest, ModelsRefusesASetTheGameCouldNotLoadAndWritesNothing) {
    const std::string deep(300, '[');
    const struct {
        const char* what;
        const char* file;
        std::optional<std::string> text;  // none: the file is removed
    } cases[] = {
        {"a model file missing", "Music.json", std::nullopt},
        {"not JSON", "CampaignModeModel.json", "[{\"id\": 1,}]"},
        {"an array where an object belongs", "GameConfig.json", "[]"},
        {"an object where an array belongs", "Hint.json", "{}"},
        {"empty", "ItemsModel.json", ""},
        {"nested too deeply", "MapModel.json", deep},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Rewrites all ten files in the same scratch folder, which brings back the one that the
        // case before removed or spoiled.
        SetUp();  // a fresh, valid set each time
        // Without this, output left by an earlier case could be taken for output of this one.
        fs::remove_all(out());
        const fs::path broken = source() / "models" / c.file;
        if (c.text) {
            writeAll(broken, *c.text);
        } else {
            fs::remove(broken);
        }
        std::string printed;
        EXPECT_EQ(run(
                      [&] {
                          return ModelCipherCommands::encryptModels(source().string(),
                                                                    out().string());
                      },
                      printed),
                  1);
        EXPECT_TRUE(written().empty());
    }
}
