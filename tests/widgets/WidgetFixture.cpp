/*
 * Gives widget tests a small world to run in: plain pictures under the names the widgets ask for,
 * fonts, a minimal guide skeleton, encrypted model files and a silent audio device. SetUp writes
 * the files into the test's temporary directory and adds it to the search paths. Tests then change
 * models through writeModel and removeModel, which also drop cached data so the next read sees the
 * change. Sounds are checked afterwards from the calls the silent device recorded.
 */
#include "tests/widgets/WidgetFixture.h"

#include <filesystem>
#include <fstream>

#include "data/BuildSettings.h"
#include "data/Cryptor.h"
#include "data/ModelManager.h"
#include "data/SoundManager.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"
#include "engine/sprite/SpriteFrameCache.h"
#include "engine/storage/FileUtils.h"

using namespace engine;

namespace {
// One bone, one picture, and a "talking" loop: enough for the overlay to show and animate.
constexpr const char* kGuideSkeleton = R"({
  "bones": [{"name": "root"}],
  "slots": [{"name": "body", "bone": "root", "region": "body", "x": 0, "y": 200}],
  "animations": {"talking": {"duration": 0.8, "bones": {"root": {
    "rotate": [[0, 0], [0.4, 4], [0.8, 0]]}}}}
})";
// The region covers the whole 200 by 400 picture SetUp saves, and its name is the one the
// skeleton's slot refers to.
constexpr const char* kGuideAtlas =
    R"({"image": "Vevido.png", "regions": {"body": [0, 0, 200, 400]}})";
}  // namespace

void WidgetFixture::registerFrame(const std::string& name, int w, int h) {
    Image img(w, h);
    // Four bytes a pixel; setting red and alpha gives a solid, opaque picture. Tests depend on its
    // size, not its look.
    for (size_t i = 0; i < img.rgba.size(); i += 4) {
        img.rgba[i] = 200;
        img.rgba[i + 3] = 255;
    }
    SpriteFrameCache::getInstance()->addSpriteFrame(SpriteFrame::create(Texture::create(img)),
                                                    name);
}

const std::vector<std::string>& WidgetFixture::hints() {
    // Built once and kept for the whole run, so the returned reference stays valid. The texts go
    // into JSON unescaped and so must not contain quotes or backslashes.
    static const std::vector<std::string> list = {
        "Stones merge in threes.", "Lives come back every hour.", "Plan for the next piece.",
        "Locked stones need several hits."};
    return list;
}

void WidgetFixture::SetUp() {
    HeadlessAppTest::SetUp();
    // Sized from the same constants the tests calculate with, so picture and expected positions
    // change together.
    registerFrame("sp_hand.png", static_cast<int>(kHandWidth), static_cast<int>(kHandHeight));
    registerFrame("sp_narrow.png", 200, 150);
    registerFrame("btn_mode.png", static_cast<int>(kButtonSide), static_cast<int>(kButtonSide));
    registerFrame("sp_single.png", 200, 80);
    registerFrame("gem9.png", 120, 120);
    registerFrame("bg_home.png", 300, 300);
    registerFrame("sp_char_loading.png", 360, 440);
    registerFrame("bg_loading_line.png", static_cast<int>(kBarFrameWidth),
                  static_cast<int>(kBarFrameHeight));
    registerFrame("bar_loading_line.png", 690, 52);

    const std::string dir = tempDir() + "/";
    FileUtils::getInstance()->addSearchPath(dir, true);
    for (const char* font : {"Charcuterie_Block_Bold.ttf", "Charcuterie_Flared.ttf"}) {
        std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", std::ios::binary);
        // The temporary stream closes at the end of the statement, so the file is complete before
        // anything reads it. If the system font cannot be opened, the copy is left empty and
        // nothing fails here.
        std::ofstream(dir + font, std::ios::binary) << in.rdbuf();
    }
    std::ofstream(dir + "Vevido.json") << kGuideSkeleton;
    std::ofstream(dir + "Vevido.atlas") << kGuideAtlas;
    Image guide(200, 400);
    for (size_t i = 0; i < guide.rgba.size(); i += 4) {
        guide.rgba[i + 2] = 220;
        guide.rgba[i + 3] = 255;
    }
    ASSERT_TRUE(guide.savePng(dir + "Vevido.png"));
    // Only there so that the file exists; four bytes are not a playable sound.
    std::ofstream(dir + "sfx_clickbutton.wav") << "RIFF";

    std::string hintJson = "[";
    // While the text is just "[" its size is 1 and no comma is added; later hints get one, giving
    // ["a","b"].
    for (const auto& h : hints()) hintJson += (hintJson.size() > 1 ? ",\"" : "\"") + h + "\"";
    writeModel("Hint.json", hintJson + "]");
    writeModel(
        "ItemsModel.json",
        R"([{"id": 9, "name": "Mirror Stone", "image": "gem9.png", "description": "A copy."}])");
    // A new device for every test, so soundCount starts from nothing.
    AudioPlayer::getInstance()->useDevice(std::make_unique<NullAudioDevice>());
}

void WidgetFixture::TearDown() {
    // The managers outlive a single test, so they are dropped here to keep its models and sounds
    // from the next one.
    ModelManager::clearManager();
    SoundManager::clearManager();
    HeadlessAppTest::TearDown();
}

void WidgetFixture::writeModel(const std::string& name, const std::string& json) const {
    std::ofstream(tempDir() + "/" + name, std::ios::trunc)
        << Cryptor::encryptAES128(BuildSettings::kValueKey, json);
    // Without these two calls, a model already loaded or looked up could still be served from
    // before the write.
    FileUtils::getInstance()->purgeCachedEntries();
    ModelManager::clearManager();
}

void WidgetFixture::removeModel(const std::string& name) const {
    std::error_code ec;
    // The error_code form does not throw, so removing a model that is not there is harmless.
    std::filesystem::remove(tempDir() + "/" + name, ec);
    FileUtils::getInstance()->purgeCachedEntries();
    ModelManager::clearManager();
}

int WidgetFixture::soundCount(const std::string& baseName) const {
    // Needs the device SetUp installed; with another kind the cast gives null and the loop would
    // dereference it.
    auto* dev = dynamic_cast<NullAudioDevice*>(AudioPlayer::getInstance()->getDevice());
    int n = 0;
    for (auto& c : dev->calls()) {
        // Matches part of the path, so "sfx_clickbutton" finds the .wav in any directory, but a
        // longer name containing it would count too.
        if (c.op == "playEffect" && c.path.find(baseName) != std::string::npos) ++n;
    }
    return n;
}

void WidgetFixture::writeTenItemsAndAShop() const {
    std::string items = "[";
    for (int n = 1; n <= 10; ++n) {
        const std::string id = std::to_string(n);
        // Each item gets a picture of its own, gem1.png to gem10.png, so items can be told apart
        // by image although their names are the same.
        registerFrame("gem" + id + ".png", 120, 120);
        items += (n > 1 ? "," : "") + std::string(R"({"id": )") + id +
                 R"(, "name": "Jewel", "image": "gem)" + id + R"(.png", "description": "."})";
    }
    // Replaces the single item SetUp wrote.
    writeModel("ItemsModel.json", items + "]");
    writeModel("ShopModel.json", R"({"items": [{"item": 1, "value": 1, "price": 10.0}],
                                     "life": [{"item": 1, "value": 1, "price": 10.0}]})");
}
