// The loading curtain: its layout and hint, the bar over one second, the call-back and the
// delegate after it, and the touches it keeps from the screen beneath.

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/base/Random.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/scene/Scene.h"
#include "engine/sprite/Scale9Sprite.h"
#include "engine/sprite/Sprite.h"
#include "tests/widgets/WidgetFixture.h"
#include "widgets/TranslateLayer.h"

using namespace engine;

namespace {

constexpr float W = 1080, H = 1920;

class RecordingDelegate : public TranslateLayerDelegate {
public:
    // Keeps a reference to the caller's log, which must outlive the delegate. The callbacks write
    // to the same log, so its order shows who ran first.
    explicit RecordingDelegate(std::vector<std::string>& log) : log_(log) {}
    void translateLayerDidFinishLoad(TranslateLayer*) override { log_.push_back("loaded"); }

private:
    std::vector<std::string>& log_;
};

}  // namespace

class TranslateLayerTest : public WidgetFixture {
protected:
    void TearDown() override {
        // Lets go of the curtain before the base fixture tears down what it was built on.
        curtain.reset();
        WidgetFixture::TearDown();
    }

    // Puts a new curtain above everything at a lower z than 100 and points the shared handle at
    // it. A second call leaves the first curtain on the scene and only drops this handle's hold on
    // it.
    void raise() {
        curtain = TranslateLayer::create();
        ASSERT_TRUE(curtain);
        curtain->setDelegate(&delegate);
        scene().addChild(curtain, 100);
    }

    std::vector<std::string> log;
    // Declared after the log it refers to, because members are built in order and destroyed in
    // reverse.
    RecordingDelegate delegate{log};
    RefPtr<TranslateLayer> curtain;
};

TEST_F(TranslateLayerTest, CoversTheScreenWithTheBarAndAHintBelowIt) {
    raise();
    const auto& children = curtain->getChildren();
    ASSERT_GE(children.size(), 3u);
    // The children are checked by position, so the backdrop has to be added before the character.
    auto* backdrop = dynamic_cast<Scale9Sprite*>(children[0].get());
    ASSERT_NE(backdrop, nullptr);
    EXPECT_EQ(backdrop->getContentSize(), Size(W, H));
    EXPECT_EQ(backdrop->getPosition(), Vec2(W / 2, H / 2));
    auto* character = dynamic_cast<Sprite*>(children[1].get());
    ASSERT_NE(character, nullptr);
    EXPECT_EQ(character->getContentSize(), Size(360, 440));
    EXPECT_EQ(character->getPosition(), Vec2(W / 2, H / 2));

    LoadingBar* bar = curtain->getLoadingBar();
    ASSERT_NE(bar, nullptr);
    Node* frame = bar->getParent();
    EXPECT_EQ(frame->getContentSize(), Size(kBarFrameWidth, kBarFrameHeight));
    EXPECT_EQ(frame->getPosition(), Vec2(W / 2, 0.2f * H));
    // The bar sits 6 units above the middle of its frame.
    EXPECT_EQ(bar->getPosition(), Vec2(kBarFrameWidth / 2, kBarFrameHeight / 2 + 6));
    EXPECT_EQ(bar->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(bar->getPercent(), 0);

    Label* hint = curtain->getHintLabel();
    ASSERT_NE(hint, nullptr);
    EXPECT_NE(std::find(hints().begin(), hints().end(), hint->getString()), hints().end());
    EXPECT_EQ(hint->getAnchorPoint(), Vec2(0.5f, 1.0f));
    // The anchor is at the top middle, so the hint hangs from the frame's lower edge: 0.2 x 1920 =
    // 384, less half the frame's height. However many lines it wraps to, it grows downwards and
    // away from the bar.
    EXPECT_EQ(hint->getPosition(), Vec2(W / 2, 0.2f * H - kBarFrameHeight / 2));
    EXPECT_EQ(hint->getMaxLineWidth(), kBarFrameWidth);
    EXPECT_EQ(hint->getHorizontalAlignment(), TextHAlignment::Center);
}

TEST_F(TranslateLayerTest, TheHintIsDrawnFromTheLooksGenerator) {
    std::set<std::string> seen;
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        // Seeding twice with the same number must give the same hint twice, which fails if the
        // choice draws on any other source of chance.
        Random::shared().seed(seed);
        // The string is copied before the temporary curtain is released at the end of the
        // statement.
        const std::string first = TranslateLayer::create()->getHintLabel()->getString();
        Random::shared().seed(seed);
        EXPECT_EQ(TranslateLayer::create()->getHintLabel()->getString(), first);
        seen.insert(first);
    }
    // Repeating itself for a seed would also be true of a fixed hint, so the seeds together must
    // give at least two different ones.
    EXPECT_GT(seen.size(), 1u);
    for (const auto& h : seen) {
        EXPECT_NE(std::find(hints().begin(), hints().end(), h), hints().end()) << h;
    }
}

TEST_F(TranslateLayerTest, WithoutHintsTheCurtainStillRises) {
    removeModel("Hint.json");
    raise();
    // A missing model gives an empty label and not a null one, and the call-back and delegate
    // still follow.
    EXPECT_EQ(curtain->getHintLabel()->getString(), "");
    curtain->setCallback([this] { log.push_back("callback"); });
    advance(1.1);
    EXPECT_EQ(log, (std::vector<std::string>{"callback", "loaded"}));
}

TEST_F(TranslateLayerTest, TheBarFillsInOneSecond) {
    raise();
    advance(0.5);
    EXPECT_NEAR(curtain->getLoadingBar()->getPercent(), 50, 3);
    advance(0.5);
    EXPECT_NEAR(curtain->getLoadingBar()->getPercent(), 100, 0.01);
    advance(1);
    // The bar stays at 100 while the progress time runs on to 2 seconds.
    EXPECT_EQ(curtain->getLoadingBar()->getPercent(), 100);
    EXPECT_NEAR(curtain->getProgressTime(), 2, 0.05);
}

TEST_F(TranslateLayerTest, AfterOneSecondTheCallbackRunsThenTheDelegateHears) {
    raise();
    curtain->setCallback([this] { log.push_back("callback"); });
    // 0.95 seconds is just short of the mark and the next 0.1 crosses it at 1.05. The 2 seconds
    // after that show that neither call repeats.
    advance(0.95);
    EXPECT_TRUE(log.empty());
    advance(0.1);
    EXPECT_EQ(log, (std::vector<std::string>{"callback", "loaded"}));
    advance(2);
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(TranslateLayerTest, TheDelegateHearsEvenWhenTheSceneIsReplaced) {
    raise();
    curtain->setCallback([this] {
        log.push_back("callback");
        // Replacing the scene takes the curtain off the stage in the middle of its own finishing
        // step, and the delegate must still be told afterwards. The fixture's handle keeps the
        // curtain alive through this.
        director().replaceScene(Scene::create());
    });
    Scene* before = &scene();
    advance(1.1);
    EXPECT_EQ(log, (std::vector<std::string>{"callback", "loaded"}));
    EXPECT_NE(&scene(), before);
}

TEST_F(TranslateLayerTest, CallbackAndDelegateAreEachOptional) {
    raise();
    curtain->setCallback(nullptr);
    advance(1.1);
    EXPECT_EQ(log, std::vector<std::string>{"loaded"});

    log.clear();
    raise();
    // raise() has already set the delegate, so it has to be cleared afterwards. The first curtain
    // has finished by now and adds nothing to the log.
    curtain->setDelegate(nullptr);
    curtain->setCallback([this] { log.push_back("callback"); });
    advance(1.1);
    EXPECT_EQ(log, std::vector<std::string>{"callback"});
}

TEST_F(TranslateLayerTest, ALaterCallbackReplacesThePendingOne) {
    raise();
    curtain->setCallback([this] { log.push_back("first"); });
    advance(0.5);
    curtain->setCallback([this] { log.push_back("second"); });
    // Setting a call-back starts the second anew. By now 1.4 seconds have passed since the curtain
    // rose but only 0.9 since the second call-back was set, so nothing has run. The next 0.2
    // brings that to 1.1.
    advance(0.9);
    EXPECT_TRUE(log.empty());
    advance(0.2);
    EXPECT_EQ(log, (std::vector<std::string>{"second", "loaded"}));
}

TEST_F(TranslateLayerTest, ACurtainTakenDownEarlyRunsNothing) {
    raise();
    curtain->setCallback([this] { log.push_back("callback"); });
    advance(0.5);
    // The fixture still holds the curtain, so it is leaving the scene that stops the pending
    // calls, not its destruction.
    curtain->removeFromParent();
    advance(1);
    EXPECT_TRUE(log.empty());
}

TEST_F(TranslateLayerTest, NoTouchReachesTheScreenBeneath) {
    auto board = Node::create();
    scene().addChild(board, 0);
    int touches = 0;
    auto listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](const Touch&) {
        ++touches;
        return true;
    };
    // The listener takes its priority from the board's place in the scene, at z 0 and so beneath
    // the curtain at 100.
    director().getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, board.get());
    raise();
    // The centre, a point near the top edge and one by the bottom left corner, each with a tap and
    // a swipe, so cover limited to the middle would be noticed.
    for (Vec2 at : {Vec2(W / 2, H / 2), Vec2(W / 2, 0.95f * H), Vec2(10, 10)}) {
        tap(at);
        swipe(at, at + Vec2(0, -200));
    }
    EXPECT_EQ(touches, 0);
    // With the curtain gone the same kind of tap is counted, which shows the listener was working
    // and the zero above came from the curtain.
    curtain->removeFromParent();
    tap(Vec2(W / 2, H / 2));
    EXPECT_EQ(touches, 1);
}
