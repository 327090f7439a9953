// Points and their show: the protected score, the chain multiplier, the count-up of the score
// label, the new-best badge, combo labels and chain ratings; and the looks the settling uses:
// glow and grey shaders, sparks and shakes.

#include <cmath>
#include <cstdio>

#include "board/GameLayer.h"
#include "data/GameUtils.h"
#include "engine/actions/Actions.h"
#include "engine/base/Random.h"
#include "widgets/Pictures.h"
#include "widgets/ShaderLooks.h"

using namespace engine;

namespace {
// Puts score changes and chain events on screen as short, self-ending animations. Points events
// reach showPoints, which may raise the badge and then hands the numbers to showScore, where a
// keyed timer counts the label up and a tagged scale action gives the pulse. The combo and rating
// labels run one sequence and remove themselves. Sparks and shakes are cosmetic: their randomness
// comes from cosmeticNumber and noise, and a screen shake holds shaking_ until its timer puts the
// layer back.
const char* kCountUpKey = "kKeyScoreCountUp";
constexpr int kScorePulseTag = 9101;

RefPtr<Label> bigLabel(const std::string& text, const char* font, float size, Color4B fill) {
    auto label = Label::createWithTTF(text, font, size, Size(), TextHAlignment::Center);
    if (!label) return nullptr;
    label->setTextColor(fill);
    label->enableOutline(Color4B(81, 23, 0, 255), 6);
    return label;
}
}  // namespace

void GameLayer::setScore(int score) {
    round_.setScore(score);
}

void GameLayer::addNewScore(int points) {
    playNow([points](board::Round& r) { r.addNewScore(points); });
}

// The badge's tag doubles as the record that it was already shown. With no saved best,
// bestSingleScore gives 0, so the first score above 0 earns it. The achievement call gets the new
// total, not the points gained.
void GameLayer::showPoints(const board::PointsScored& e) {
    if ((gameMode == kGameModeSingle || gameMode == kGameModeEndless) &&
        e.score > bestSingleScore() && !getChildByTag(kNewHighScoreTag)) {
        showNewHighScoreBadge();
    }
    showScore(e.before, e.gained, e.score);
    if (gameMode == kGameModeSingle) updateAchievement(3, 1, e.score);
}

void GameLayer::showScore(int from, int gained, int finalScore) {
    if (!scoreLabel) return;
    Label* label = scoreLabel;
    if (!label->getActionByTag(kScorePulseTag)) {
        auto grow = ScaleTo::create(0.08f, 1.2f);
        grow->setTag(kScorePulseTag);
        label->runAction(grow);
    }
    // Count up one point per 0.005 s from where the label stands, then settle on the score.
    auto shown = std::make_shared<double>(from);
    auto elapsed = std::make_shared<double>(0);
    const int target = finalScore;
    // Nothing to count: the label takes the score at once, and a count still running is dropped so
    // that a late tick cannot write an older number.
    if (gained <= 0) {
        label->setString(GameUtils::formatThousandSeparator(target));
        label->runAction(ScaleTo::create(0.08f, 1.0f));
        unschedule(kCountUpKey);
        return;
    }
    schedule(
        [this, label, shown, elapsed, from, target](float dt) {
            *elapsed += dt;
            // From 100 to 150, 0.052 s elapsed gives 10 whole steps, so 110 is shown; the cap at
            // target keeps a long frame from overshooting.
            const double value = std::min<double>(target, from + std::floor(*elapsed / 0.005));
            if (value != *shown) {
                *shown = value;
                label->setString(GameUtils::formatThousandSeparator(static_cast<int>(value)));
            }
            // A gain of 10 is counted in about 0.05 s, before the 0.08 s growth ends, so the
            // growth is stopped first; otherwise it and the shrink would both drive the scale.
            if (value >= target) {
                label->setString(GameUtils::formatThousandSeparator(target));
                label->stopActionByTag(kScorePulseTag);
                label->runAction(ScaleTo::create(0.08f, 1.0f));
                unschedule(kCountUpKey);
            }
        },
        kCountUpKey);
}

void GameLayer::showNewHighScoreBadge() {
    auto badge = pictures::sprite("sp_new_highscore.png");
    if (!badge || !scoreLabel) return;
    Vec2 at = scoreLabel->getPosition() + Vec2(220, 30);
    // The label's position is read in the board's space, while the badge hangs on this layer, so
    // it is converted through world space.
    at = convertToNodeSpace(boardNode->convertToWorldSpace(at));
    badge->setPosition(at);
    badge->setScale(4);
    addChild(badge, 3, kNewHighScoreTag);
    badge->runAction(ScaleTo::create(0.25f, 1.0f));
}

void GameLayer::checkEffectCombo(int c) {
    if (c > 1) {
        shakeScreen();
        char text[32];
        std::snprintf(text, sizeof text, "COMBO %d", c);
        if (auto label =
                bigLabel(text, "Charcuterie_Block_Bold.ttf", 160, Color4B(255, 241, 90, 255))) {
            const float w = visibleSize_.x, h = visibleSize_.y;
            const float half = label->getContentSize().width / 2;
            label->setPosition(Vec2(-half, 0.46f * h) + visibleOrigin_);
            addChild(label, 10);
            label->runAction(Sequence::create({
                MoveTo::create(0.1f, Vec2(0.62f * w, 0.46f * h) + visibleOrigin_),
                DelayTime::create(0.5f),
                MoveTo::create(0.1f, Vec2(w + half, 0.5f * h) + visibleOrigin_),
                RemoveSelf::create(),
            }));
        }
        if (gameMode == kGameModeSingle) updateAchievement(2, c, 1);
    }
}

// Chains of 4, 5 and 6 or more have their own words; the rest fall through to the last one. play
// calls this for chains above 2, so from there the last word means 3.
void GameLayer::checkEffectComboStatus(int chain) {
    const char* text = chain >= 6   ? "Excellent!"
                       : chain == 5 ? "Greate!"
                       : chain == 4 ? "Awesome!"
                                    : "Good!";
    auto label = bigLabel(text, "Charcuterie_Flared.ttf", 200, Color4B(255, 156, 0, 255));
    if (!label) return;
    label->setPosition(Vec2(visibleSize_.x / 2, visibleSize_.y / 2) + visibleOrigin_);
    label->setScale(0.1f);
    addChild(label, 10);
    label->runAction(Sequence::create({ScaleTo::create(0.2f, 1.0f), DelayTime::create(0.3f),
                                       FadeOut::create(0.5f), RemoveSelf::create()}));
}

void GameLayer::bloom(Node* node) {
    looks::bloom(node);
}

void GameLayer::grayNormal(Node* node) {
    looks::grayNormal(node);
}

void GameLayer::graySprite(Node* node) {
    looks::graySprite(node);
}

void GameLayer::createEffect(Stone* from, Stone* to) {
    if (!from || !boardNode) return;
    const Vec2 start = from->getPosition();
    const float w = stoneSize_.width, h = stoneSize_.height;
    for (int i = 0; i < 4; ++i) {
        auto spark = pictures::sprite("fireball_med.png");
        if (!spark) return;
        spark->setPosition(start);
        boardNode->addChild(spark, 2);
        if (to) {
            Vec2 e = start - to->getPosition();
            // e points from the target back to the stone, so the curve first swings away. On a
            // shared column or row one part is 0 and mirroring it changes nothing, so a coin toss
            // may push it three stone sizes out to vary the arcs.
            if (e.x == 0 && GameLayer::cosmeticNumber() % 2 == 0) e.x = -3 * w;
            if (e.y == 0 && GameLayer::cosmeticNumber() % 2 == 0) e.y = -3 * h;
            Vec2 dir = e;
            float grow = 0.2f, growTime = 0.01f;
            // With e = (-200, 100), spark 1 leaves along (200, 100) and spark 3 along (-200,
            // -100); sparks 0 and 2 keep e.
            if (i == 1) {
                dir = Vec2(-e.x, e.y);
                grow = 0.6f;
                growTime = 0.1f;
            } else if (i == 3) {
                dir = Vec2(e.x, -e.y);
                grow = 0.4f;
            }
            // The second control point is half of c1 as a board position, not halfway from start:
            // c1 = (-500, 400) gives (-250, 200).
            const Vec2 c1 = start + dir * 3;
            spark->runAction(Sequence::create({
                ScaleBy::create(growTime, grow),
                BezierTo::create(0.5f, BezierConfig{c1, c1 / 2, to->getPosition()}),
                ScaleTo::create(0.01f, 1.0f),
                DelayTime::create(0.1f),
                RemoveSelf::create(),
            }));
        } else {
            float grow = i == 1 ? 0.7f : i == 3 ? 0.4f : 0.2f;
            float growTime = i == 1 ? 0.1f : 0.01f;
            const float angle =
                static_cast<float>(GameLayer::cosmeticNumber() % 360) * 3.14159265f / 180.0f;
            const float r = static_cast<float>(150 + GameLayer::cosmeticNumber() % 150);
            const Vec2 u(std::cos(angle), std::sin(angle));
            spark->runAction(Sequence::create({
                ScaleBy::create(growTime, grow),
                BezierTo::create(0.35f, BezierConfig{start + u * r, start + u * (1.7f * r),
                                                     start + u * (2 * r)}),
                ScaleTo::create(0.01f, 0.1f),
                RemoveSelf::create(),
            }));
        }
    }
}

namespace {
// The jitter of a shake at progress p (0..1): full strength for the first half, then fading.
Vec2 shakeOffset(float p, float amplitude, float speed) {
    const int n =
        static_cast<int>(static_cast<float>(GameLayer::cosmeticNumber() % 2000 - 1000) + speed * p);
    // At p = 0.75 d is 0.5, so an amplitude of 15 is down to 7.5; at p = 1 it reaches 0.
    const float d = p < 0.5f ? 0.0f : std::min(2 * p - 1, 1.0f);
    const float a = amplitude * (1 - d);
    return Vec2((2 * GameLayer::noise(n, 0) - 1) * a, (2 * GameLayer::noise(0, n) - 1) * a);
}
}  // namespace

void GameLayer::shakeScreen() {
    if (shaking_) return;  // the running shake carries on
    shaking_ = true;
    shakeElapsed_ = 0;
    // Read only while no shake runs; taken in mid-shake, a jittered position would become the
    // resting place and the layer would drift.
    const Vec2 origin = getPosition();
    schedule(
        [this, origin](float dt) {
            shakeElapsed_ += dt;
            if (shakeElapsed_ >= 0.35f) {
                setPosition(origin);
                shaking_ = false;
                unschedule("Shake");
                return;
            }
            setPosition(origin + shakeOffset(shakeElapsed_ / 0.35f, 15, 5));
        },
        "Shake");
}

// The key names the timer, so nodes with different keys can shake at the same time, independently
// of shaking_. A duration of 0 or less is refused because progress divides by it.
void GameLayer::shakeObject(Node* node, float duration, int key) {
    if (!node || duration <= 0) return;
    char name[32];
    std::snprintf(name, sizeof name, "shake_%d", key);
    const std::string k = name;
    // The timer's callback owns the node, so it can still be moved back if it leaves the scene
    // meanwhile.
    RefPtr<Node> keep(node);
    const Vec2 start = node->getPosition();
    auto elapsed = std::make_shared<float>(0);
    schedule(
        [this, keep, start, elapsed, duration, k](float dt) {
            *elapsed += dt;
            if (*elapsed >= duration) {
                keep->setPosition(start);
                unschedule(k);
                return;
            }
            keep->setPosition(start + shakeOffset(*elapsed / duration, 10, 2));
        },
        k);
}
