#include "tests/board/PlayScreenFixture.h"

#include <cstdio>
#include <fstream>

#include "data/SoundManager.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/render/TextureCache.h"
#include "engine/sprite/SpriteFrameCache.h"
#include "engine/storage/FileUtils.h"
#include "online/UserManager.h"

using namespace engine;

namespace {
void registerFrame(const std::string& name, int w, int h) {
    Image img(w, h);
    for (size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
    SpriteFrameCache::getInstance()->addSpriteFrame(SpriteFrame::create(Texture::create(img)),
                                                    name);
}

std::string numbered(const char* pattern, int n) {
    char buf[64];
    std::snprintf(buf, sizeof buf, pattern, n);
    return buf;
}
}  // namespace

void PlayScreenFixture::SetUp() {
    HeadlessAppTest::SetUp();
    for (int k = 1; k <= 12; ++k) {
        registerFrame(numbered("item%d.png", k), 120, 120);
        registerFrame(numbered("item_lock%d.png", k), 120, 120);
        registerFrame(numbered("stone_%d_shadow.png", k), 120, 120);
    }
    for (int k = 1; k <= 10; ++k) registerFrame(numbered("gem%d.png", k), 120, 120);
    for (int k = 1; k <= 9; ++k) registerFrame(numbered("sp_lock_stone%d.png", k), 60, 60);
    registerFrame("bg_main.png", 1040, 1500);
    registerFrame("bg_bottom.png", 1080, 150);
    registerFrame("bg_home.png", 300, 300);
    registerFrame("btn_pause.png", 100, 100);
    registerFrame("fireball_med.png", 30, 30);
    registerFrame("sp_new_highscore.png", 200, 100);

    // The sounds exist (as empty files) so their plays reach the recording device.
    FileUtils::getInstance()->addSearchPath(tempDir(), true);
    for (const char* s :
         {"sfx_move_rotate", "sfx_stones_drop", "sfx_combine", "sfx_dissappear",
          "sfx_small_destruct", "sfx_transmute_effect", "sfx_start_sound", "sfx_clean"}) {
        std::ofstream(tempDir() + "/" + s + ".wav") << "RIFF";
    }
    // The game's font names, served by a system font (the content build is not needed here).
    for (const char* font : {"Charcuterie_Block_Bold.ttf", "Charcuterie_Flared.ttf"}) {
        std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", std::ios::binary);
        std::ofstream(tempDir() + "/" + font, std::ios::binary) << in.rdbuf();
    }
    AudioPlayer::getInstance()->useDevice(std::make_unique<NullAudioDevice>());

    layer = GameLayer::create(kGameModeSingle, nullptr);
    ASSERT_TRUE(layer);
    scene().addChild(layer);
    advanceFrames(1);
}

void PlayScreenFixture::TearDown() {
    layer.reset();
    SoundManager::clearManager();
    UserManager::clearManager();
    HeadlessAppTest::TearDown();
}

void PlayScreenFixture::setPiece(const std::vector<int>& kinds, bool hideThird) {
    for (auto& s : layer->controlStones) s->removeFromParent();
    layer->controlStones.clear();
    // A forced triple makes three-stone blocks, a forced pair pairs: both of forcedType.
    // Build the preview from the kinds we want and turn it into the piece.
    for (auto& s : layer->nextStones) s->removeFromParent();
    layer->nextStones.clear();
    const bool pair = kinds.size() == 2;
    const size_t n = pair ? 2 : 4;
    static const Vec2 pairAnchors[2] = {{1, 0.5f}, {0, 0.5f}};
    static const Vec2 blockAnchors[4] = {{1, 1}, {1, 0}, {0, 0}, {0, 1}};
    for (size_t i = 0; i < n && i < kinds.size(); ++i) {
        auto s = Stone::createWithType(kinds[i], -1, -1);
        s->setAnchorPoint(pair ? pairAnchors[i] : blockAnchors[i]);
        layer->boardNode->addChild(s);
        if (!pair && hideThird && i == 2) s->setVisible(false);
        layer->nextStones.push_back(s);
    }
    layer->createControlStone();
}

void PlayScreenFixture::layBoard(const std::vector<std::string>& topFirst) {
    int row = static_cast<int>(topFirst.size()) - 1;
    for (const auto& line : topFirst) {
        for (int c = 0; c < 6 && c < static_cast<int>(line.size()); ++c) {
            char ch = line[static_cast<size_t>(c)];
            if (ch == '.') continue;
            int kind = ch >= 'a' ? 10 + (ch - 'a') : ch - '0';
            layer->createNewStone(kind, row, c, 0);
        }
        --row;
    }
}

void PlayScreenFixture::lockAt(int row, int column, int level) {
    if (Stone* s = layer->stoneAt(row, column)) s->setLevelStone(level);
}

// Each gesture is followed by a pause longer than the input lock, as a player's would be.
void PlayScreenFixture::tapBoard() {
    tap(Vec2(540, 700));
    advance(0.1);
}
void PlayScreenFixture::swipeRight() {
    drag(Vec2(400, 700), Vec2(475, 700), 0.1, 2);
    advance(0.1);
}
void PlayScreenFixture::swipeLeft() {
    drag(Vec2(600, 700), Vec2(525, 700), 0.1, 2);
    advance(0.1);
}
void PlayScreenFixture::swipeDown() {
    drag(Vec2(540, 900), Vec2(540, 700), 0.1, 2);
}

bool PlayScreenFixture::settle(double seconds) {
    const int frames = static_cast<int>(seconds * 60);
    for (int i = 0; i < frames; ++i) {
        advanceFrames(1);
        if (layer->isIdle() || layer->isRoundOver) {
            advanceFrames(6);  // let the input lock and the last moves end
            return true;
        }
    }
    return false;
}

std::vector<int> PlayScreenFixture::pieceColumns() const {
    std::vector<int> out;
    for (auto& s : layer->controlStones) {
        if (s->isVisible()) out.push_back(s->column);
    }
    return out;
}

int PlayScreenFixture::kindAt(int row, int column) const {
    Stone* s = layer->stoneAt(row, column);
    return s ? s->type : 0;
}

int PlayScreenFixture::soundCount(const std::string& baseName) const {
    auto* dev = dynamic_cast<NullAudioDevice*>(AudioPlayer::getInstance()->getDevice());
    int n = 0;
    for (auto& c : dev->calls()) {
        if (c.op == "playEffect" && c.path.find(baseName) != std::string::npos) ++n;
    }
    return n;
}
