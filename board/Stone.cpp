/*
 * Shows a board stone as a menu item with pictures from the sprite frame cache. Each factory hands
 * its own init to make, which sets the default fields, runs the init and returns null if the
 * picture is not in the cache. A lock is shown by setLevelStone, which changes the picture and
 * lays a numbered overlay on it. Movement goes through restPosition, the place where the stone
 * belongs once no move is running.
 */
#include "board/Stone.h"

#include <cstdio>

#include "engine/actions/Actions.h"
#include "engine/sprite/Sprite.h"
#include "engine/sprite/SpriteFrameCache.h"

using namespace engine;

namespace {
std::string frameName(const char* pattern, int n) {
    char buf[64];
    std::snprintf(buf, sizeof buf, pattern, n);
    return buf;
}

template <class Init>
RefPtr<Stone> make(Init init, MenuItem::Callback callback) {
    auto s = makeRef<Stone>();
    s->row = -1;
    s->column = -1;
    s->type = 0;
    s->isMarked = false;
    s->compineStyle = 0;
    s->levelStone = 0;
    s->isHit = false;
    // The defaults have to come before this call, because init writes the real type, row and
    // column over them.
    if (!init(*s)) return nullptr;
    s->setCallback(std::move(callback));
    return s;
}
}  // namespace

RefPtr<Stone> Stone::createWithType(int type, int row, int column, Callback callback) {
    return make([&](Stone& s) { return s.initWithType(type, row, column); }, std::move(callback));
}

RefPtr<Stone> Stone::createWithGemsType(int type, int row, int column, Callback callback) {
    return make([&](Stone& s) { return s.initWithGemsType(type, row, column); },
                std::move(callback));
}

RefPtr<Stone> Stone::createWithShadowType(int type, int row, int column, Callback callback) {
    return make([&](Stone& s) { return s.initWithShadowType(type, row, column); },
                std::move(callback));
}

bool Stone::initWithType(int t, int r, int c) {
    return initWithFrame(frameName("item%d.png", t), t, r, c, false);
}

bool Stone::initWithGemsType(int t, int r, int c) {
    return initWithFrame(frameName("gem%d.png", t), t, r, c, true);
}

bool Stone::initWithShadowType(int t, int r, int c) {
    return initWithFrame(frameName("stone_%d_shadow.png", t), t, r, c, false);
}

bool Stone::initWithFrame(const std::string& name, int t, int r, int c, bool gem) {
    // Tested before any field changes, so a failed init leaves the defaults in place.
    if (!SpriteFrameCache::getInstance()->hasSpriteFrame(name)) return false;
    // Fades and tints of the stone reach the pictures it is drawn with.
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    showFrame(name);
    type = t;
    row = r;
    column = c;
    isGem = gem;
    return true;
}

void Stone::showFrame(const std::string& name) {
    setNormalImage(Sprite::createWithSpriteFrameName(name));
    setSelectedImage(Sprite::createWithSpriteFrameName(name));
    setDisabledImage(Sprite::createWithSpriteFrameName(name));
}

void Stone::setLevelStone(int level) {
    if (level < 1) {
        removeChildByTag(kLockOverlayTag);
        showFrame(frameName("item%d.png", type));
    } else {
        std::string locked = frameName("item_lock%d.png", type);
        // Without a locked picture for this type, the current one stays and the overlay alone
        // shows the lock.
        if (SpriteFrameCache::getInstance()->hasSpriteFrame(locked)) showFrame(locked);
        // The old overlay goes first, so that going from level 2 to 1 does not leave two on top of
        // each other.
        removeChildByTag(kLockOverlayTag);
        if (auto overlay =
                Sprite::createWithSpriteFrameName(frameName("sp_lock_stone%d.png", level))) {
            overlay->setPosition(getContentSize().width / 2, getContentSize().height / 2);
            addChild(overlay, 2, kLockOverlayTag);
        }
    }
    levelStone = level;
}

namespace {
constexpr int kMoveActionTag = 7001;
}  // namespace

void Stone::moveStoneTo(Vec2 to, float seconds) {
    stopActionByTag(kMoveActionTag);
    // A move cut short is completed at once, so the new one starts from the old target instead of
    // somewhere along the way.
    setPosition(restPosition);
    restPosition = to;
    auto move = MoveTo::create(seconds, to);
    move->setTag(kMoveActionTag);
    runAction(move);
}

void Stone::placeAt(Vec2 at) {
    // A move still running would otherwise carry the stone away from its new place.
    stopActionByTag(kMoveActionTag);
    restPosition = at;
    setPosition(at);
}
