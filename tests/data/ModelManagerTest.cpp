// The model store: the ten files in their enciphered form, what each becomes, lookups by id,
// and every way a model file can be broken, none of which may take the game down.

#include "data/ModelManager.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "data/BuildSettings.h"
#include "data/Cryptor.h"
#include "tests/data/ModelFolder.h"

namespace {

// One small, known version of each model file.
const std::vector<std::pair<std::string, std::string>>& knownFiles() {
    // The rows follow the load order, and setSizes() and kKnownSizes use the same positions.
    // ABrokenFileEmptiesOnlyItsOwnSet relies on this when it uses one index for all three, so a
    // new or moved row has to be changed in each place.
    static const std::vector<std::pair<std::string, std::string>> files = {
        {"GameConfig.json",
         R"({"life_description": "Lives come back.", "ads_app_key_android": "k",
             "ads_app_android_id": "u", "ads_app_key_ios": "i", "showAds": true})"},
        {"ItemsModel.json",
         R"([{"id": 1, "name": "Hammer", "image": "gem1.png", "description": "Smash."},
             {"id": 2, "name": "Row Sweep", "image": "gem2.png", "description": "A row."}])"},
        {"User.json", R"({"life": 5, "gem": 100, "single_mode": {"score": 0},
             "timeattack_mode": {"score": 0}, "endless_mode": {"score": 0, "playtime": 0}})"},
        {"ShopModel.json",
         R"({"items": [{"item": 1, "value": 1, "price": 10.0}],
             "life": [{"item": 1, "value": 1, "price": 12.0}, {"item": 2, "value": 5, "price": 45.0}]})"},
        {"PuzzlesModeModel.json",
         R"([{"id": 2, "unlock": 0, "name": "Second", "description": "d",
              "targets": [{"type": 1, "number": 0, "value": 100}], "map": [[1, 2, 0, 0, 0, 0]]},
             {"id": 1, "unlock": 30, "name": "First", "description": "d", "targets": [], "map": []}])"},
        {"CampaignModeModel.json",
         R"([{"id": 1, "name": "", "description": "", "targets": [{"type": 4, "number": 5, "value": 1}],
              "map": []},
             {"id": 2, "name": "", "description": "", "targets": [], "map": [[3]]}])"},
        {"Music.json",
         R"({"music": [{"name": "Meadow", "file": "mfx_endless_meadow.m4a"},
                       {"name": "Lantern", "file": "mfx_endless_lantern.m4a"}],
             "sound": [{"name": "Rain", "file": "sfx_nature_rain.m4a"}]})"},
        {"AchievementModel.json",
         R"([{"id": 7, "category": 1, "name": "Combo", "image": "sp_combo.png", "description": "d",
              "targets": {"type": 2, "number": 2, "value": 1}, "rewards": {"type": 1, "kind": 0, "value": 5}}])"},
        {"MapModel.json",
         R"([{"id": 1, "name": "Forest", "levels": [{"level": 1, "position": [100, 100]},
                                                    {"level": 2, "position": [300, 160]}]},
             {"id": 2, "name": "Sea", "levels": []}])"},
        {"Hint.json", R"(["Tap to turn the piece.", "Swipe down to drop it."])"},
    };
    return files;
}

class ModelManagerTest : public ::testing::Test {
protected:
    // Call this before the first getInstance() of a test, because the store reads its files when
    // it is made. Tests that need a special file overwrite it afterwards, leaving the other nine
    // valid.
    void writeKnownFiles() {
        for (const auto& [name, text] : knownFiles()) folder_.writeEnciphered(name, text);
    }
    // Every content set, as "name: count" (the single models as 0 or 1), for comparisons.
    static std::vector<size_t> setSizes(const ModelManager& m) {
        // Position i belongs to row i of knownFiles(). Music and sounds come from one file, so
        // they share a position and their counts are added.
        return {m.getGameConfig() ? 1u : 0u,
                m.getItemsModels().size(),
                m.getUserTemplate().isNull() ? 0u : 1u,
                m.getShopModel() ? 1u : 0u,
                m.getPuzzlesModeModel().size(),
                m.getCampaignModeModel().size(),
                m.getMusicList().size() + m.getSoundList().size(),
                m.getAchievements().size(),
                m.getMaps().size(),
                m.getHints().size()};
    }

    // Made anew for each test. Its constructor drops the store, so the first getInstance() in a
    // test loads what that test wrote.
    ModelFolder folder_;
};

// What setSizes() gives for knownFiles(), in the same order. The 3 is Music.json: two music
// entries and one sound.
const std::vector<size_t> kKnownSizes = {1, 2, 1, 1, 2, 2, 3, 1, 2, 2};

}  // namespace

TEST_F(ModelManagerTest, ModelFilesComeInLoadOrder) {
    std::vector<std::string> names;
    for (const auto& f : ModelManager::modelFiles()) names.push_back(f.name);
    EXPECT_EQ(names, (std::vector<std::string>{
                         "GameConfig.json", "ItemsModel.json", "User.json", "ShopModel.json",
                         "PuzzlesModeModel.json", "CampaignModeModel.json", "Music.json",
                         "AchievementModel.json", "MapModel.json", "Hint.json"}));
}

TEST_F(ModelManagerTest, EachKnownFileBecomesItsModels) {
    writeKnownFiles();
    ModelManager* m = ModelManager::getInstance();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(setSizes(*m), kKnownSizes);

    ASSERT_TRUE(m->getGameConfig());
    EXPECT_EQ(m->getGameConfig()->getLife_description(), "Lives come back.");
    EXPECT_TRUE(m->getGameConfig()->getShowAds());

    ASSERT_TRUE(m->getItemsModel(2));
    EXPECT_EQ(m->getItemsModel(2)->getName(), "Row Sweep");
    // Items are held under the decimal text of their id, so the key is "1" and not the number 1.
    // Campaign levels are keyed the same way.
    EXPECT_EQ(m->getItemsModels().count("1"), 1u);

    EXPECT_EQ(m->getUserTemplate()["life"], engine::Value(5));
    EXPECT_EQ(m->getUserTemplate()["endless_mode"]["playtime"], engine::Value(0));

    ASSERT_TRUE(m->getShopModel());
    EXPECT_EQ(m->getShopModel()->getLifeOffers().size(), 2u);
    EXPECT_FLOAT_EQ(m->getShopModel()->getLifeOffers()[1]->getPrice(), 45.0f);

    // Puzzles keep the file order.
    ASSERT_EQ(m->getPuzzlesModeModel().size(), 2u);
    // The file lists id 2 before id 1, so position 0 holds id 2; a set sorted by id would fail
    // here.
    EXPECT_EQ(m->getPuzzlesModeModel()[0]->getID(), 2);
    // getPuzzleModel() goes by id, not by position: id 1 is the second entry, the one with unlock
    // 30.
    EXPECT_EQ(m->getPuzzleModel(1)->getUnlock(), 30);
    EXPECT_EQ(m->getPuzzleModel(2)->getMap(), (PuzzlesModel::Board{{1, 2, 0, 0, 0, 0}}));

    ASSERT_TRUE(m->getCampaignModel(1));
    EXPECT_EQ(m->getCampaignModel(1)->getTargetArray()[0]->getTargetNumber(), 5);
    EXPECT_EQ(m->getCampaignModeModel().count("2"), 1u);

    ASSERT_EQ(m->getMusicList().size(), 2u);
    EXPECT_EQ(m->getMusicList()[1]["file"], engine::Value("mfx_endless_lantern.m4a"));
    EXPECT_EQ(m->getSoundList()[0]["name"], engine::Value("Rain"));

    ASSERT_TRUE(m->getAchievementByID(7));
    // An achievement has one target object under "targets", where puzzles and levels have an array
    // of them.
    EXPECT_EQ(m->getAchievementByID(7)->getTargetData()->getType(), 2);

    ASSERT_TRUE(m->getMapModelByID(1));
    EXPECT_EQ(m->getMapModelByID(1)->getLevels().back().level, 2);
    EXPECT_EQ(m->getHints(),
              (std::vector<std::string>{"Tap to turn the piece.", "Swipe down to drop it."}));
}

TEST_F(ModelManagerTest, LookupsOfUnknownIdsGiveNothing) {
    writeKnownFiles();
    ModelManager* m = ModelManager::getInstance();
    // None of these ids is in the known files, whose ids are 1 and 2, and 7 for the achievement.
    // The 3 is one past the last id, and the negative and largest values check that an id is not
    // used as an index.
    for (int32_t id : {0, -1, 3, 99, INT32_MAX}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(m->getPuzzleModel(id));
        EXPECT_FALSE(m->getCampaignModel(id));
        EXPECT_FALSE(m->getItemsModel(id));
        EXPECT_FALSE(m->getAchievementByID(id));
        EXPECT_FALSE(m->getMapModelByID(id));
    }
}

// Levels and items are filed by id, so the later entry wins; puzzles, achievements and maps are
// searched in file order, so the first one does.
TEST_F(ModelManagerTest, DuplicateIdsResolveByHowTheSetIsHeld) {
    // The other files stay valid, so only the five sets rewritten below differ from the known
    // content.
    writeKnownFiles();
    folder_.writeEnciphered("CampaignModeModel.json",
                            R"([{"id": 4, "name": "early"}, {"id": 4, "name": "late"}])");
    folder_.writeEnciphered("ItemsModel.json",
                            R"([{"id": 3, "name": "early"}, {"id": 3, "name": "late"}])");
    folder_.writeEnciphered("PuzzlesModeModel.json",
                            R"([{"id": 5, "name": "early"}, {"id": 5, "name": "late"}])");
    folder_.writeEnciphered("AchievementModel.json",
                            R"([{"id": 6, "name": "early"}, {"id": 6, "name": "late"}])");
    folder_.writeEnciphered("MapModel.json",
                            R"([{"id": 2, "name": "early"}, {"id": 2, "name": "late"}])");
    ModelManager* m = ModelManager::getInstance();
    EXPECT_EQ(m->getCampaignModel(4)->getName(), "late");
    // Both entries have the key "4", so the later one replaced the earlier and a single level is
    // left.
    EXPECT_EQ(m->getCampaignModeModel().size(), 1u);
    EXPECT_EQ(m->getItemsModel(3)->getName(), "late");
    EXPECT_EQ(m->getPuzzleModel(5)->getName(), "early");
    // Both puzzles stay in the list; only the lookup by id stops at the first.
    EXPECT_EQ(m->getPuzzlesModeModel().size(), 2u);
    EXPECT_EQ(m->getAchievementByID(6)->getName(), "early");
    EXPECT_EQ(m->getMapModelByID(2)->getName(), "early");
}

// Each broken form of each of the ten files: that set is empty, the nine others load, and the
// store says that not everything loaded.
TEST_F(ModelManagerTest, ABrokenFileEmptiesOnlyItsOwnSet) {
    // The brackets balance, so this is well-formed JSON and depth is the only reason to refuse it.
    // A parser that recursed once per level without a limit could run out of stack on 100000
    // levels.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const struct {
        const char* what;
        // Spoils one file that writeKnownFiles() has just written. It gets the folder, the file's
        // name and its plain text; the text lets a case build a damaged form of the real content.
        std::function<void(const ModelFolder&, const std::string& name, const std::string& text)>
            write;
    } breakages[] = {
        {"missing", [](auto& f, auto& name, auto&) { f.remove(name); }},
        {"empty", [](auto& f, auto& name, auto&) { f.writePlain(name, ""); }},
        {"blank", [](auto& f, auto& name, auto&) { f.writePlain(name, " \n\n "); }},
        {"not enciphered", [](auto& f, auto& name, auto& text) { f.writePlain(name, text); }},
        {"truncated",
         [](auto& f, auto& name, auto& text) {
             // The hex is a whole number of 32-digit blocks. Half of it ends inside a block when
             // that number is odd and between two blocks when it is even; either way the end of
             // the JSON is gone.
             const std::string hex = Cryptor::encryptAES128(BuildSettings::kValueKey, text);
             f.writePlain(name, hex.substr(0, hex.size() / 2));
         }},
        {"truncated to an odd digit",
         [](auto& f, auto& name, auto& text) {
             const std::string hex = Cryptor::encryptAES128(BuildSettings::kValueKey, text);
             // Hex has two digits per byte, so its length is even, and taking 7 away leaves an odd
             // length whose last byte is half a pair.
             f.writePlain(name, hex.substr(0, hex.size() - 7));
         }},
        {"another key", [](auto& f, auto& name,
                           auto& text) { f.writeEnciphered(name, text, "not-the-value-key"); }},
        {"hex damaged",
         [](auto& f, auto& name, auto& text) {
             std::string hex = Cryptor::encryptAES128(BuildSettings::kValueKey, text);
             // 'g' is the first letter that is not a hex digit. The length stays right, so only a
             // check of the digits themselves can notice it.
             hex[hex.size() / 2] = 'g';
             f.writePlain(name, hex);
         }},
        {"malformed JSON",
         [](auto& f, auto& name, auto& text) { f.writeEnciphered(name, text + ",}"); }},
        {"nested too deeply",
         [deep](auto& f, auto& name, auto&) { f.writeEnciphered(name, deep); }},
        {"null root", [](auto& f, auto& name, auto&) { f.writeEnciphered(name, "null"); }},
        {"number root", [](auto& f, auto& name, auto&) { f.writeEnciphered(name, "42"); }},
        {"root of the other kind",
         [](auto& f, auto& name, auto& text) {
             // Wraps the real text so that it stays valid JSON and only the root is wrong: an
             // array becomes the value of key "0" in an object, and an object becomes the one
             // element of an array.
             f.writeEnciphered(name, text[0] == '[' ? "{\"0\": " + text + "}" : "[" + text + "]");
         }},
        {"binary", [](auto& f, auto& name,
                      auto&) { f.writePlain(name, std::string("\x00\xff\x13\x37", 4)); }},
    };
    const auto& files = knownFiles();
    for (size_t i = 0; i < files.size(); ++i) {
        // Ten files with fourteen breakages each make 140 rounds, and the trace names the file and
        // the breakage of a failing one.
        for (const auto& b : breakages) {
            SCOPED_TRACE(files[i].first + ": " + b.what);
            // All ten files are written again each round, which undoes the breakage of the round
            // before. The breakage has to come after this, or it would be overwritten.
            writeKnownFiles();
            b.write(folder_, files[i].first, files[i].second);
            ModelManager::clearManager();
            // A store local to the round, filled by calling init() directly, because getInstance()
            // hands back the store but not the result of loading it.
            ModelManager m;
            // False means that not everything loaded, not that the store is unusable: the sizes
            // below show the other nine sets filled.
            EXPECT_FALSE(m.init());
            std::vector<size_t> expected = kKnownSizes;
            // Only the broken file's position drops to zero. With Music.json, i is 6 and the 3
            // becomes 0, as its music and sounds are lost together.
            expected[i] = 0;
            EXPECT_EQ(setSizes(m), expected);
        }
    }
}

TEST_F(ModelManagerTest, NoFilesAtAllGiveAnEmptyStore) {
    ModelManager* m = ModelManager::getInstance();
    // A store whose files are all missing is still handed out, so callers get empty sets and null
    // models rather than a null store.
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(setSizes(*m), std::vector<size_t>(10, 0));
    EXPECT_FALSE(m->getGameConfig());
    EXPECT_FALSE(m->getPuzzleModel(1));
    EXPECT_TRUE(m->getUserTemplate().isNull());
}

// Wrong entries are dropped one by one and the rest of the file is kept. Of the five items only
// the object with id 3 stays. Of the six hints the number, the null, the object and also the empty
// string go. The map whose "levels" is text stays, but with no levels.
TEST_F(ModelManagerTest, EntriesOfTheWrongKindAreLeftOut) {
    writeKnownFiles();
    folder_.writeEnciphered("ItemsModel.json", R"([1, "two", null, [], {"id": 3, "name": "x"}])");
    folder_.writeEnciphered("Hint.json", R"(["one", 2, null, "", {"t": "x"}, "three"])");
    folder_.writeEnciphered("MapModel.json", R"([{"id": 1, "levels": "all"}, 7])");
    ModelManager* m = ModelManager::getInstance();
    ASSERT_EQ(m->getItemsModels().size(), 1u);
    EXPECT_EQ(m->getItemsModel(3)->getName(), "x");
    EXPECT_EQ(m->getHints(), (std::vector<std::string>{"one", "three"}));
    ASSERT_EQ(m->getMaps().size(), 1u);
    EXPECT_TRUE(m->getMapModelByID(1)->getLevels().empty());
}

TEST_F(ModelManagerTest, AFileIsLoadedOncePerStoreAndAgainAfterClearing) {
    writeKnownFiles();
    ModelManager* m = ModelManager::getInstance();
    // The counted reference keeps this puzzle alive after the store that made it is cleared, which
    // the last check of the test depends on.
    engine::RefPtr<PuzzlesModel> held = m->getPuzzleModel(2);
    // Changes the file after the store has loaded, so any later read of it would show up as one
    // puzzle instead of two.
    folder_.writeEnciphered("PuzzlesModeModel.json", R"([{"id": 9, "name": "new"}])");

    // A second init() reports success without reading the files again, so the two old puzzles are
    // still there.
    EXPECT_TRUE(m->init());
    EXPECT_EQ(ModelManager::getInstance(), m);
    EXPECT_EQ(m->getPuzzlesModeModel().size(), 2u);

    // From here m points at the dropped store, so the test goes on with the pointer that the next
    // getInstance() returns.
    ModelManager::clearManager();
    ModelManager* again = ModelManager::getInstance();
    ASSERT_EQ(again->getPuzzlesModeModel().size(), 1u);
    EXPECT_EQ(again->getPuzzleModel(9)->getName(), "new");
    // A model handed out before the clearing is still whole.
    EXPECT_EQ(held->getName(), "Second");
}

// The flag says whether the file is taken as cipher text. A line break after the hex is accepted,
// so output saved from a command line still loads. Plain text read as cipher text, a missing file
// and an empty name all give an empty string, so a caller cannot tell these failures apart by the
// result.
TEST_F(ModelManagerTest, ContentFromFileNameReadsPlainAndEncipheredText) {
    folder_.writePlain("plain.json", "{\"a\": 1}");
    folder_.writeEnciphered("sealed.json", "{\"a\": 1}");
    folder_.writePlain("sealed-newline.json",
                       Cryptor::encryptAES128(BuildSettings::kValueKey, "[1]") + "\r\n");
    EXPECT_EQ(ModelManager::contentFromFileName("plain.json", false), "{\"a\": 1}");
    EXPECT_EQ(ModelManager::contentFromFileName("sealed.json", true), "{\"a\": 1}");
    EXPECT_EQ(ModelManager::contentFromFileName("sealed-newline.json", true), "[1]");
    EXPECT_EQ(ModelManager::contentFromFileName("plain.json", true), "");
    EXPECT_EQ(ModelManager::contentFromFileName("missing.json", true), "");
    EXPECT_EQ(ModelManager::contentFromFileName("", false), "");

    // One document serves all three calls on purpose: after the first has filled it with an
    // object, the failing second call has to leave it null, not holding the earlier content.
    rapidjson::Document doc;
    EXPECT_TRUE(ModelManager::loadFileAndParse("sealed.json", true, doc));
    EXPECT_TRUE(doc.IsObject());
    EXPECT_FALSE(ModelManager::loadFileAndParse("plain.json", true, doc));
    EXPECT_TRUE(doc.IsNull());
    EXPECT_FALSE(ModelManager::loadFileAndParse("missing.json", false, doc));
    EXPECT_TRUE(doc.IsNull());
}

TEST_F(ModelManagerTest, EncryptFileWritesTheCipherTextIntoTheEncryptedFolder) {
    const std::string text = R"(["Hint one", "Hint two"])";
    folder_.writePlain("Hint.json", text);
    // The file is found by name through the search path, while the result goes under the writable
    // folder, so the plain source is not overwritten.
    ASSERT_TRUE(ModelManager::encryptFile("Hint.json"));
    const std::string out = folder_.path() + "/writable/encrypted/Hint.json";
    std::ifstream in(out, std::ios::binary);
    // The extra parentheses keep this from being read as a function declaration.
    const std::string hex((std::istreambuf_iterator<char>(in)), {});
    // The file holds the hex alone, with no line break after it, unlike what the "encrypt" command
    // prints.
    EXPECT_EQ(hex, Cryptor::encryptAES128(BuildSettings::kValueKey, text));

    // The enciphered file is what the store reads.
    engine::FileUtils::getInstance()->setSearchPaths({folder_.path() + "/writable/encrypted"});
    EXPECT_EQ(ModelManager::getInstance()->getHints().size(), 2u);
}

TEST_F(ModelManagerTest, EncryptFileWritesOnlyInsideTheEncryptedFolder) {
    std::filesystem::create_directories(folder_.path() + "/sub");
    folder_.writePlain("sub/Music.json", "{}");
    // Only the last part of the path names the output, so the folders before it, the ".." among
    // them, do not carry over: the result is encrypted/Music.json.
    ASSERT_TRUE(ModelManager::encryptFile(folder_.path() + "/sub/../sub/Music.json"));
    // Here the last part is ".." and in the next call it is empty. Neither is a file name, and
    // joined to the output folder they would name its parent or the folder itself.
    EXPECT_FALSE(ModelManager::encryptFile(folder_.path() + "/sub/.."));
    EXPECT_FALSE(ModelManager::encryptFile(folder_.path() + "/sub/"));

    std::vector<std::string> written;
    // The walk lists folders as well as files, so a stray folder anywhere under the writable one
    // would also fail the comparison.
    for (const auto& e :
         std::filesystem::recursive_directory_iterator(folder_.path() + "/writable"))
        written.push_back(std::filesystem::relative(e.path(), folder_.path()).string());
    // A directory walk gives its entries in no fixed order.
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written,
              (std::vector<std::string>{"writable/encrypted", "writable/encrypted/Music.json"}));
}

TEST_F(ModelManagerTest, EncryptFileRefusesWhatCannotBecomeAModelFile) {
    folder_.writePlain("empty.json", "");
    folder_.writePlain("zero.json", std::string("[\"a\0b\"]", 7));
    for (const char* name : {"missing.json", "empty.json", "zero.json", ""}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(ModelManager::encryptFile(name));
        // With an empty name the path would be the encrypted folder itself, whose existence says
        // nothing about a written file.
        if (*name) {
            EXPECT_FALSE(std::filesystem::exists(folder_.path() + "/writable/encrypted/" + name));
        }
    }
}

TEST_F(ModelManagerTest, CreateDirectoryHonoursTheProcessMask) {
    // The expected mode is 0777 without the bits of the mask: 022 leaves 0755, 077 leaves 0700,
    // and 0 leaves all of it.
    const struct {
        mode_t mask;
        mode_t mode;
    } cases[] = {{022, 0755}, {077, 0700}, {0, 0777}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        // A new name for each case, since a folder that already exists would keep the mode of its
        // first creation.
        const std::string dir = folder_.path() + "/made" + std::to_string(n++);
        // The mask belongs to the whole process. It is put back straight after the call and before
        // the assertion, which could otherwise leave the test with the changed mask still in
        // force.
        const mode_t old = ::umask(c.mask);
        const bool made = ModelManager::createDirectory(dir);
        ::umask(old);
        ASSERT_TRUE(made);
        struct stat st {};
        ASSERT_EQ(::stat(dir.c_str(), &st), 0);
        // st_mode also holds the file type, so only the nine permission bits are compared.
        EXPECT_EQ(st.st_mode & 0777, c.mode);
        // The process mask is ours again.
        EXPECT_EQ(::umask(old), old);
        // A folder that is already there counts as success; below, a plain file in its place and
        // an empty name do not.
        EXPECT_TRUE(ModelManager::createDirectory(dir));
    }
    folder_.writePlain("afile", "x");
    EXPECT_FALSE(ModelManager::createDirectory(folder_.file("afile")));
    EXPECT_FALSE(ModelManager::createDirectory(""));
}

// The endless mode plays the second entry of each list: the file's second, whatever the first is.
TEST_F(ModelManagerTest, MusicEntriesKeepTheirPlacesInTheFile) {
    writeKnownFiles();
    // Six music entries go in and six come out. An entry that cannot be used becomes a placeholder
    // with an empty name and file, where the item and hint lists would drop it, because dropping
    // the first here would move "Lantern" out of second place.
    folder_.writeEnciphered(
        "Music.json",
        R"({"music": [{"name": "no file"}, {"name": "Lantern", "file": "mfx_endless_lantern.m4a"},
                      {"file": ""}, {"name": 7, "file": 5}, "a.m4a", {"file": "t.m4a", "x": 1}],
            "sound": [{"name": "Rain", "file": "sfx_nature_rain.m4a"}, {"name": "Hush"}]})");
    ModelManager* m = ModelManager::getInstance();
    auto entry = [](const char* name, const char* file) {
        return engine::Value(
            engine::ValueDict{{"name", engine::Value(name)}, {"file", engine::Value(file)}});
    };
    // A missing "file" becomes empty text while the name stays; values that are not text become
    // empty too, and so do both fields of the bare string entry. Keys such as "x" are kept as they
    // are.
    EXPECT_EQ(m->getMusicList(),
              (engine::ValueArray{
                  entry("no file", ""),
                  entry("Lantern", "mfx_endless_lantern.m4a"),
                  entry("", ""),
                  entry("", ""),
                  entry("", ""),
                  engine::Value(engine::ValueDict{{"name", engine::Value("")},
                                                  {"file", engine::Value("t.m4a")},
                                                  {"x", engine::Value(1)}}),
              }));
    // A second entry without a file is a silent one: the endless mode starts no sound.
    EXPECT_EQ(m->getSoundList(),
              (engine::ValueArray{entry("Rain", "sfx_nature_rain.m4a"), entry("Hush", "")}));

    // The root is still an object, but "music" is text and "sound" is absent, so both lists come
    // out empty.
    folder_.writeEnciphered("Music.json", R"({"music": "mfx_endless_lantern.m4a"})");
    // The store has already loaded the earlier file and would keep its lists without this.
    ModelManager::clearManager();
    EXPECT_TRUE(ModelManager::getInstance()->getMusicList().empty());
    EXPECT_TRUE(ModelManager::getInstance()->getSoundList().empty());
}
