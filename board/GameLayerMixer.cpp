// The endless mode's mixer: the play clock on the bottom bar, and the music and natural-sound
// buttons along the top, each opening its list under its drop-down arrow.

#include <functional>
#include <string>

#include "board/GameLayer.h"
#include "data/SoundManager.h"
#include "engine/actions/Actions.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "widgets/MusicLayer.h"
#include "widgets/Pictures.h"

using namespace engine;

namespace {

constexpr int kTagMusic = 1;
constexpr int kTagSound = 2;
constexpr int kZMixer = 5;

// Twice up to 1.3 and back, then a rest, forever: the player's eye is drawn now and then.
void pulse(Node* icon, float rest) {
    auto beat = Sequence::create({ScaleTo::create(0.25f, 1.3f), ScaleTo::create(0.25f, 1.0f)});
    icon->runAction(RepeatForever::create(
        Sequence::create({Repeat::create(beat, 2), DelayTime::create(rest)})));
}

// The arrow sticks out beside its button, so it answers a press as the button does: `released`
// runs when a touch that began on the arrow lifts on it. The listener is the arrow's and ends
// with it.
void pressLikeAButton(Node* arrow, std::function<void()> released) {
    auto listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    auto inside = [arrow](const Touch& touch) {
        const Size s = arrow->getContentSize();
        return Rect(0, 0, s.width, s.height).containsPoint(arrow->convertTouchToNodeSpace(touch));
    };
    listener->onTouchBegan = inside;
    listener->onTouchEnded = [inside, released = std::move(released)](const Touch& touch) {
        if (inside(touch)) released();
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener,
                                                                                          arrow);
}

}  // namespace

void GameLayer::buildMixer() {
    const float h = visibleSize_.y;

    if (Node* bar = getChildByName("bottomBar")) {
        if (auto clock =
                Label::createWithTTF(clockText(0, true), "Charcuterie_Block_Bold.ttf", 54)) {
            clock->enableOutline(Color4B(0, 0, 0, 255), 2);
            const Size bs = bar->getContentSize();
            clock->setPosition(bs.width / 2, 0.48f * bs.height);
            bar->addChild(clock, 1);
            timeLabel = clock.get();
        }
    }

    // One button with its icon and its drop-down arrow (`drop`, null when that picture is
    // missing); null when the button picture is missing.
    auto addButton = [this](int tag, const std::string& icon, Vec2 at, Vec2 iconAt, float rest,
                            Sprite*& drop) -> ImageButton* {
        auto button = pictures::button("sp_timer.png");
        if (!button) return nullptr;
        // Both buttons share their picture, so each is named after its icon.
        const std::string word = icon.substr(0, icon.rfind('.'));
        button->setName(word);
        button->setAnchorPoint(Vec2(0, 1));
        button->setPosition(at + visibleOrigin_);
        button->addTouchEventListener([this, tag](ImageButton*, TouchEventType type) {
            if (type == TouchEventType::Ended) onMixerButton(tag);
        });
        addChild(button, kZMixer, tag);
        const Size bs = button->getContentSize();

        if (auto sprite = pictures::sprite(icon)) {
            sprite->setPosition(bs.width * iconAt.x, bs.height * iconAt.y);
            button->addChild(sprite, 1);
            pulse(sprite.get(), rest);
        }
        if (auto arrow = pictures::sprite("sp_droplist.png")) {
            arrow->setName("sp_droplist_" + word.substr(word.find('_') + 1));
            arrow->setAnchorPoint(Vec2(0, 0.5f));
            arrow->setPosition(bs.width - 15, bs.height / 2);
            pressLikeAButton(arrow.get(), [this, tag] { onMixerButton(tag); });
            button->addChild(arrow, -1, tag);
            drop = arrow.get();
        }
        return button.get();
    };

    const float top = h - 30;
    ImageButton* music =
        addButton(kTagMusic, "sp_music.png", Vec2(80, top), Vec2(0.5f, 0.5f), 10, musicDrop);
    if (!music) return;
    const float soundLeft = music->getBoundingBox().getMaxX() - visibleOrigin_.x + 280;
    addButton(kTagSound, "sp_sound.png", Vec2(soundLeft, top), Vec2(0.48f, 0.55f), 15, soundDrop);
    if (soundDrop) {
        // A looping sound would outlive the screen: it stops when the screen leaves the stage.
        soundDrop->setOnExitCallback([this] {
            if (!ambientSound.empty()) SoundManager::sharedManager()->stopSound(ambientSound);
        });
    }
}

void GameLayer::onMixerButton(int tag) {
    const bool music = tag == kTagMusic;
    Sprite* drop = music ? musicDrop : soundDrop;
    if (!drop) return;
    if (drop->getChildByTag(kTagMixerList)) {
        drop->removeChildByTag(kTagMixerList);
        return;
    }
    auto list = MusicLayer::create();
    if (!list) return;
    list->setDelegate(this);
    list->setTag(kTagMixerList);
    list->loadMusicOrSound(music);
    const Size size = list->getContentSize();
    // Hanging under the arrow, centred on its inner end, but never past the screen's sides:
    // the music arrow is close to the left edge.
    Vec2 at(-size.width / 2, -size.height);
    const float left = drop->convertToWorldSpace(at).x;
    const float minX = visibleOrigin_.x, maxX = visibleOrigin_.x + visibleSize_.x;
    if (left < minX) at.x += minX - left;
    if (left + size.width > maxX) at.x -= left + size.width - maxX;
    list->setPosition(at);
    drop->addChild(list);
}

void GameLayer::closeMixerLists() {
    for (Sprite* drop : {musicDrop, soundDrop}) {
        if (drop) drop->removeChildByTag(kTagMixerList);
    }
}

void GameLayer::musicLayerLayerDidChoseMusicLayer(MusicLayer*, const std::string& file) {
    SoundManager::sharedManager()->playBackgroundMusic(file, true);
}

void GameLayer::musicLayerLayerDidChoseSoundLayer(MusicLayer*, const std::string& file) {
    SoundManager* sounds = SoundManager::sharedManager();
    if (!ambientSound.empty()) sounds->stopSound(ambientSound);
    ambientSound = file;
    sounds->playSound(ambientSound, true);
}
