/*
 * Shows one named object as a sprite and plays the animations ObjectManager holds for it. Only the
 * name is kept here: the start frame and the animations are looked up by objectName_ on each call,
 * so create loads the object's description before it asks for the start frame. The play methods go
 * through animateFromName and run nothing when it finds no animation.
 */
#include "board/GameObject.h"

#include "board/ObjectManager.h"
#include "engine/actions/Actions.h"
#include "engine/render/TextureCache.h"
#include "engine/sprite/SpriteFrameCache.h"

using namespace engine;

RefPtr<GameObject> GameObject::create(const std::string& object) {
    auto g = makeRef<GameObject>();
    g->objectName_ = object;
    if (!object.empty()) {
        ObjectManager::sharedManager()->loadObject(object);
        g->showStartFrame();
    }
    return g;
}

void GameObject::showStartFrame() {
    const std::string start =
        ObjectManager::sharedManager()->startSpriteFrameNameForObject(objectName_);
    if (start.empty()) return;
    // The start frame may be a frame of an atlas or a picture of its own, so the file is loaded
    // only when the frame cache does not know the name.
    if (SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName(start)) {
        setSpriteFrame(RefPtr<SpriteFrame>(f));
    } else if (auto t = TextureCache::getInstance()->addImage(start)) {
        setTexture(t);
    }
}

void GameObject::reset() {
    stopAllActions();
    unscheduleAllCallbacks();
    // Of the sprite's transform only the rotation is put back; position and scale stay as the last
    // action left them.
    setRotation(0);
    showStartFrame();
}

bool GameObject::isHaveAnimationName(const std::string& anim) {
    return ObjectManager::sharedManager()->animationByName(anim, objectName_) != nullptr;
}

RefPtr<Animate> GameObject::animateFromName(const std::string& anim) {
    Animation* a = ObjectManager::sharedManager()->animationByName(anim, objectName_);
    return a ? Animate::create(RefPtr<Animation>(a)) : nullptr;
}

void GameObject::playAnimation(const std::string& anim) {
    playAnimation(anim, 1);
}

void GameObject::playAnimation(const std::string& anim, int times) {
    if (times < 1) return;
    auto a = animateFromName(anim);
    if (!a) return;
    if (times == 1) {
        runAction(a);
    } else {
        runAction(Repeat::create(a, static_cast<unsigned>(times)));
    }
}

void GameObject::playAnimationForever(const std::string& anim) {
    if (auto a = animateFromName(anim)) runAction(RepeatForever::create(a));
}

void GameObject::playAnimationForeverWithDelayTime(const std::string& anim, float seconds) {
    if (auto a = animateFromName(anim)) {
        // The pause follows each pass, so the first one starts at once: a 0.5 second animation
        // with seconds 2 starts again every 2.5 seconds.
        runAction(RepeatForever::create(Sequence::create({a, DelayTime::create(seconds)})));
    }
}

std::string GameObject::firstFrameOfAnimation(const std::string& anim) {
    return ObjectManager::sharedManager()->startFrameForAnim(anim, objectName_);
}
