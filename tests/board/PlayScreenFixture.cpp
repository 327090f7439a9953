/*
 * Builds a play screen that runs without the game's content, and gives tests the means to steer
 * and inspect it. SetUp registers plain pictures, placeholder sounds and a recording audio device,
 * loads the local user, then opens a seeded GameLayer. Tests lay out stones, send touches, step
 * frames until the round settles, and read the result from the layer, its round or the audio
 * calls. The helpers act on the current `layer`, which newScreen replaces.
 */
#include "tests/board/PlayScreenFixture.h"

#include <cstdio>
#include <fstream>

#include "board/RoundSeeds.h"
#include "data/SoundManager.h"
#include "data/UserDataModel.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/render/TextureCache.h"
#include "engine/sprite/SpriteFrameCache.h"
#include "engine/storage/FileUtils.h"
#include "online/UserManager.h"

using namespace engine;

namespace {
void registerFrame(const std::string& name, int w, int h) {
    PlayScreenFixture::registerPicture(name, w, h);
}

std::string numbered(const char* pattern, int n) {
    char buf[64];
    std::snprintf(buf, sizeof buf, pattern, n);
    return buf;
}
}  // namespace

void PlayScreenFixture::registerPicture(const std::string& name, int w, int h) {
    Image img(w, h);
    // Starts at the fourth byte of each RGBA pixel and so sets only the alpha, making the picture
    // opaque.
    for (size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
    SpriteFrameCache::getInstance()->addSpriteFrame(SpriteFrame::create(Texture::create(img)),
                                                    name);
}

// Writes the same mark to all five fields, 1 for seen and 0 for not.
void PlayScreenFixture::setTutorialsSeen(bool seen) {
    UserDataModel* record = UserManager::getInstance()->getUserDataModel();
    const int32_t flag = seen ? 1 : 0;
    record->setTutorial(flag);
    record->setTimeAttackInfo(flag);
    record->setCampaignInfo(flag);
    record->setPuzzlesInfo(flag);
    record->setEndlessInfo(flag);
}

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

    // The record loads now, as at start-up; later device-id answers leave a loaded one alone.
    UserManager::getInstance()->loadLocalUser();
    setTutorialsSeen(true);
    newScreen(kSeed);
}

void PlayScreenFixture::TearDown() {
    layer.reset();
    SoundManager::clearManager();
    UserManager::clearManager();
    HeadlessAppTest::TearDown();
}

void PlayScreenFixture::setPiece(const std::vector<int>& kinds, bool hideThird) {
    layer->dealPiece(kinds, hideThird);
}

// Lines come top first and the last one is row 0, so the first gets the highest index. With
// {"1.a", "22"} kind 1 goes to row 1 column 0, kind 10 to row 1 column 2, and kind 2 to columns 0
// and 1 of row 0. Characters past the sixth are ignored, and a dot leaves its cell as it was
// rather than clearing it.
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

// Works on a copy of the cell's state, so the new level reaches the board only through placeStone;
// the other fields keep their values.
void PlayScreenFixture::lockAt(int row, int column, int level) {
    board::StoneState s = layer->round().at(row, column);
    s.levelStone = level;
    layer->placeStone(row, column, s);
}

void PlayScreenFixture::newScreen(uint32_t seed, kGameMode mode, PuzzlesModel* model) {
    if (layer) layer->removeFromParent();
    // The seed goes in before create() so that whatever the new round draws while being built
    // already follows it.
    board::RoundSeeds::start(seed);
    layer = GameLayer::create(mode, model);
    ASSERT_TRUE(layer);
    scene().addChild(layer);
    advanceFrames(1);
}

// Compares each cell's sprite with the round's own record, then does the same for the control
// stones. A mismatch in presence or list size stops the check, since what follows relies on it.
// The next stones are compared by number only.
void PlayScreenFixture::expectViewMatchesRound() const {
    const board::Round& round = layer->round();
    for (int r = 0; r < board::kRows; ++r) {
        for (int c = 0; c < board::kColumns; ++c) {
            SCOPED_TRACE(testing::Message() << "cell " << r << "," << c);
            const board::StoneState& cell = round.at(r, c);
            Stone* s = layer->stoneAt(r, c);
            ASSERT_EQ(s != nullptr, !cell.empty());
            if (!s) continue;
            EXPECT_EQ(s->type, cell.type);
            EXPECT_EQ(s->getLevelStone(), cell.levelStone);
            EXPECT_EQ(s->row, r);
            EXPECT_NE(s->getParent(), nullptr);
        }
    }
    const auto& piece = round.controlStones();
    const auto& sprites = layer->getControlStones();
    ASSERT_EQ(sprites.size(), piece.size());
    for (size_t i = 0; i < piece.size(); ++i) {
        EXPECT_EQ(sprites[i]->type, piece[i].type);
        EXPECT_EQ(sprites[i]->column, piece[i].column);
        EXPECT_EQ(sprites[i]->isVisible(), piece[i].visible);
    }
    ASSERT_EQ(layer->getNextStones().size(), round.nextStones().size());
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
// Leaves the clock where the drag ended, so a caller must advance it to see the drop play out.
void PlayScreenFixture::swipeDown() {
    drag(Vec2(540, 900), Vec2(540, 700), 0.1, 2);
}

bool PlayScreenFixture::tapNode(const std::string& name) {
    Node* node = findByName(name);
    if (!node || !node->getParent()) return false;
    const Rect box = node->getBoundingBox();
    // The bounding box is in the parent's coordinates, so the parent, not the node, has to convert
    // it.
    tap(node->getParent()->convertToWorldSpace(Vec2(box.getMidX(), box.getMidY())));
    advance(0.1);
    return true;
}

// A missing node gives a default Vec2, which can't be told from a real node at that point.
Vec2 PlayScreenFixture::nodeCentre(const std::string& name) {
    Node* node = findByName(name);
    if (!node || !node->getParent()) return Vec2();
    const Rect box = node->getBoundingBox();
    return node->getParent()->convertToWorldSpace(Vec2(box.getMidX(), box.getMidY()));
}

// Allows 60 frames for each second, so 0.5 gives at most 30. True means the layer went idle or the
// round ended; false means the frames ran out, and the six closing frames are then not run.
bool PlayScreenFixture::settle(double seconds) {
    const int frames = static_cast<int>(seconds * 60);
    for (int i = 0; i < frames; ++i) {
        advanceFrames(1);
        if (layer->isIdle() || layer->isRoundOver()) {
            advanceFrames(6);  // let the input lock and the last moves end
            return true;
        }
    }
    return false;
}

std::vector<int> PlayScreenFixture::pieceColumns() const {
    std::vector<int> out;
    for (auto& s : layer->getControlStones()) {
        if (s->isVisible()) out.push_back(s->column);
    }
    return out;
}

int PlayScreenFixture::kindAt(int row, int column) const {
    Stone* s = layer->stoneAt(row, column);
    return s ? s->type : 0;
}

// Counts plays since SetUp installed the device, so a test should compare with an earlier count.
// The name may match any part of the path, and the current device has to be a NullAudioDevice.
int PlayScreenFixture::soundCount(const std::string& baseName) const {
    auto* dev = dynamic_cast<NullAudioDevice*>(AudioPlayer::getInstance()->getDevice());
    int n = 0;
    for (auto& c : dev->calls()) {
        if (c.op == "playEffect" && c.path.find(baseName) != std::string::npos) ++n;
    }
    return n;
}
