/*
 * Drives an image button with simulated touches and checks the events it reports, its highlight
 * state and the textures it draws. The fixture puts one button into the scene and logs its events
 * in `events`; some tests add a second listener behind it that logs in `behind`, which shows
 * whether a touch was passed on. Both logs keep growing, so tests clear them between scenarios.
 * What the button shows is found by drawing one frame into a recording renderer.
 */
#include "engine/ui/ImageButton.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/events/EventDispatcher.h"
#include "engine/sprite/SpriteFrameCache.h"
#include "engine/storage/FileUtils.h"
#include "tests/engine/ui/WidgetTestSupport.h"
#include "tests/support/HeadlessAppTest.h"

using namespace engine;

namespace {

using Events = std::vector<TouchEventType>;
constexpr auto kBegan = TouchEventType::Began;
constexpr auto kMoved = TouchEventType::Moved;
constexpr auto kEnded = TouchEventType::Ended;
constexpr auto kCanceled = TouchEventType::Canceled;

// A 200 x 100 button centred at (540, 960), logging what it reports.
class ImageButtonTest : public testsupport::HeadlessAppTest {
protected:
    void SetUp() override {
        HeadlessAppTest::SetUp();
        // Each state gets a texture of its own, so the texture of a recorded draw tells which
        // picture was shown.
        normal = uitest::solidTexture(200, 100, {10, 10, 10, 255});
        pressed = uitest::solidTexture(200, 100, {20, 20, 20, 255});
        disabled = uitest::solidTexture(200, 100, {30, 30, 30, 255});
        button =
            ImageButton::createWithFrames(SpriteFrame::create(normal), SpriteFrame::create(pressed),
                                          SpriteFrame::create(disabled));
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use the button
        // without checking it.
        ASSERT_TRUE(button);
        button->setPosition(Vec2(540, 960));
        button->addTouchEventListener(
            [this](ImageButton*, TouchEventType e) { events.push_back(e); });
        scene().addChild(button, 1);
    }

    void addListenerBehind() {
        auto back = Node::create();
        // Order 0 puts this node behind the button, which was added with order 1, so the button is
        // offered the touch first.
        scene().addChild(back, 0);
        auto l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = [this](const Touch&) {
            behind.push_back("began");
            // Returning true claims the touch; without that the listener would not be told when it
            // ends.
            return true;
        };
        l->onTouchEnded = [this](const Touch&) { behind.push_back("ended"); };
        director().getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, back.get());
    }

    // The textures of the quads the button drew in one frame.
    std::vector<const Texture*> drawnTextures() {
        uitest::RecordingRenderer r;
        director().setRenderer(&r);
        advanceFrames(1);
        // The fixture's renderer has to go back in before returning, because the director holds a
        // pointer to the local recorder.
        director().setRenderer(&renderer());
        std::vector<const Texture*> out;
        for (auto& d : r.draws) out.push_back(d.texture);
        // Kept for tests that also need the quads' positions. It holds the latest call's draws, in
        // the order they were submitted.
        lastDraws = r.draws;
        return out;
    }

    RefPtr<Texture> normal, pressed, disabled;
    RefPtr<ImageButton> button;
    Events events;
    std::vector<std::string> behind;
    std::vector<uitest::RecordingRenderer::Draw> lastDraws;
};

TEST_F(ImageButtonTest, SwallowingDecidesWhetherListenersBehindHearTheTouch) {
    addListenerBehind();
    EXPECT_TRUE(button->isSwallowTouches());
    tap(Vec2(540, 960));
    EXPECT_EQ(events, (Events{kBegan, kEnded}));
    EXPECT_TRUE(behind.empty());

    events.clear();
    button->setSwallowTouches(false);
    tap(Vec2(540, 960));
    EXPECT_EQ(events, (Events{kBegan, kEnded}));
    EXPECT_EQ(behind, (std::vector<std::string>{"began", "ended"}));

    // A touch that misses the button is not the button's at all.
    events.clear();
    behind.clear();
    button->setSwallowTouches(true);
    // The button spans y from 910 to 1010, so 1200 misses it. Swallowing is on again, yet the
    // listener behind must hear this touch.
    tap(Vec2(540, 1200));
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(behind, (std::vector<std::string>{"began", "ended"}));
}

TEST_F(ImageButtonTest, WhereTheFingerLiftsDecidesEndedOrCanceled) {
    enum Kind { Begin, Move, End, Cancel };
    struct Step {
        Kind kind;
        Vec2 at;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        Events events;
        // Must have one entry per step, since the loop below indexes both lists with the same
        // counter.
        std::vector<bool> highlighted;  // after each step
    };
    // The button covers x from 440 to 640 and y from 910 to 1010. `edge` is one unit inside its
    // top right corner and `out` is 160 past its right side.
    const Vec2 in(540, 960), edge(639, 1009), out(800, 960);
    const std::vector<Case> cases = {
        {"tap", {{Begin, in}, {End, in}}, {kBegan, kEnded}, {true, false}},
        {"lift outside",
         {{Begin, in}, {Move, out}, {End, out}},
         {kBegan, kMoved, kCanceled},
         {true, false, false}},
        {"out and back",
         {{Begin, in}, {Move, out}, {Move, edge}, {End, edge}},
         {kBegan, kMoved, kMoved, kEnded},
         {true, false, true, false}},
        {"lift outside without a move",
         {{Begin, in}, {End, out}},
         {kBegan, kCanceled},
         {true, false}},
        {"cancelled", {{Begin, in}, {Cancel, in}}, {kBegan, kCanceled}, {true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            switch (s.kind) {
                case Begin:
                    touchBegin(s.at);
                    break;
                case Move:
                    touchMove(s.at);
                    break;
                case End:
                    touchEnd(s.at);
                    break;
                case Cancel:
                    touchCancel(s.at);
                    break;
            }
            EXPECT_EQ(button->isHighlighted(), c.highlighted[i]) << "step " << i;
        }
        EXPECT_EQ(events, c.events);
    }
}

TEST_F(ImageButtonTest, ShowsThePictureOfItsStateAndIgnoresTouchesWhenDisabled) {
    auto title = uitest::solidSprite(40, 20);
    button->setTitleNode(title);
    // The title draws over the picture, centred on the button.
    EXPECT_EQ(drawnTextures(), (std::vector<const Texture*>{normal, title->getTexture()}));
    // A 40 x 20 title centred on (540, 960) has its bottom left corner at 540 - 20 = 520 and 960 -
    // 10 = 950.
    EXPECT_FLOAT_EQ(lastDraws[1].quad.bl.x, 520);
    EXPECT_FLOAT_EQ(lastDraws[1].quad.bl.y, 950);
    // Without the title the following frames hold one draw each, so they can be compared with a
    // single texture.
    button->setTitleNode(nullptr);

    touchBegin(Vec2(540, 960));
    EXPECT_EQ(drawnTextures(), (std::vector<const Texture*>{pressed}));
    touchMove(Vec2(900, 960));
    EXPECT_EQ(drawnTextures(), (std::vector<const Texture*>{normal}));
    touchEnd(Vec2(900, 960));

    addListenerBehind();
    events.clear();
    // Swallowing is still at its default, on, but a disabled button takes no touches, so the tap
    // below reaches the listener behind.
    button->setEnabled(false);
    EXPECT_EQ(drawnTextures(), (std::vector<const Texture*>{disabled}));
    tap(Vec2(540, 960));
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(behind, (std::vector<std::string>{"began", "ended"}));
}

TEST_F(ImageButtonTest, PressedZoomGrowsThePictureOnlyWhilePressed) {
    button->setPressedActionEnabled(true);
    // Draws a fresh frame for its side effect on lastDraws, then measures the picture. at(0)
    // throws if nothing was drawn, where plain indexing would be undefined.
    auto width = [&] {
        drawnTextures();
        return lastDraws.at(0).quad.br.x - lastDraws.at(0).quad.bl.x;
    };
    EXPECT_FLOAT_EQ(width(), 200);
    touchBegin(Vec2(540, 960));
    // Gives the zoom time to grow. The check asks for more than 210, which is over 5 percent, and
    // not for an exact scale.
    advance(0.2);
    EXPECT_GT(width(), 210);
    EXPECT_EQ(button->getContentSize(), Size(200, 100));  // the touch area stays put
    touchEnd(Vec2(540, 960));
    advance(0.2);
    EXPECT_FLOAT_EQ(width(), 200);
}

TEST_F(ImageButtonTest, ListenerMayRemoveTheButton) {
    // A plain pointer, because a RefPtr captured by the button's own listener would keep the
    // button alive.
    ImageButton* raw = button.get();
    button->addTouchEventListener([raw](ImageButton*, TouchEventType e) {
        if (e == TouchEventType::Ended) raw->removeFromParent();
    });
    // Drops the test's own reference, so removing the button from its parent inside the callback
    // may release it while it is still handling the touch.
    button.reset();
    tap(Vec2(540, 960));
    advance(0.1);
    EXPECT_EQ(scene().getChildrenCount(), 0u);
}

TEST_F(ImageButtonTest, LoadsPicturesFromFilesOrFramesAndNeedsTheNormalOne) {
    ASSERT_TRUE(uitest::solidImage(64, 32, {1, 1, 1, 255}).savePng(tempDir() + "/ok.png"));
    FileUtils::getInstance()->addSearchPath(tempDir(), true);
    // A missing pressed picture is accepted; without the normal one, as below, creation gives
    // null.
    auto fromFile = ImageButton::create("ok.png", "missing_pressed.png");
    ASSERT_TRUE(fromFile);
    EXPECT_EQ(fromFile->getContentSize(), Size(64, 32));
    EXPECT_FALSE(ImageButton::create("missing.png", "ok.png"));

    SpriteFrameCache::getInstance()->addSpriteFrame(
        SpriteFrame::create(uitest::solidTexture(30, 12)), "image_button_test_frame");
    auto fromFrame = ImageButton::create("image_button_test_frame", "", "", ImageSource::Frame);
    ASSERT_TRUE(fromFrame);
    EXPECT_EQ(fromFrame->getContentSize(), Size(30, 12));
    // The name exists as a file but not as a registered frame, so this shows that the Frame source
    // does not fall back to files.
    EXPECT_FALSE(ImageButton::create("ok.png", "", "", ImageSource::Frame));
}

}  // namespace
