// The tutorial overlay driven through real touches: what each step shows, which gestures
// complete which steps, busy, the untouched top fifth, and what the delegate hears.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/skeleton/SkeletonNode.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemSprite.h"
#include "tests/widgets/WidgetFixture.h"
#include "widgets/TutorialLayer.h"

using namespace engine;

namespace {

// The screen the expected positions are worked out from, so 0.4f * H is 768 and the 0.7f * W line
// width is 756.
constexpr float W = 1080, H = 1920;
// Taken from the fixture, which registers the hand picture at this size; the expected arrow
// positions follow from it.
constexpr float HW = WidgetFixture::kHandWidth, HH = WidgetFixture::kHandHeight;
// Below 0.8 * 1920 = 1536, where the top fifth begins, so a touch here belongs to the overlay.
const Vec2 kMiddle(540, 900);

// Writes down what the overlay says, and answers as the test asks.
class RecordingDelegate : public TutorialLayerDelegate {
public:
    void tutorialLayerDidStartStep(TutorialLayer*, int step) override {
        events.push_back("start " + std::to_string(step));
    }
    void tutorialLayerDidFinishStep(TutorialLayer* tutorial, int step) override {
        events.push_back("finish " + std::to_string(step));
        // The hook runs after the event is written down, so whatever it triggers on the overlay is
        // listed after the "finish" that caused it.
        if (onFinish) onFinish(tutorial, step);
    }
    void tutorialLayerDidFinishAll(TutorialLayer* tutorial) override {
        events.push_back("all");
        if (onFinishAll) onFinishAll(tutorial);
    }
    // In the order heard. The tests compare the whole list, so an extra or missing call fails as
    // surely as a wrong one.
    std::vector<std::string> events;
    // An empty hook means only recording. show() leaves the hooks alone, so one set early in a
    // test also serves the overlays shown later in it.
    std::function<void(TutorialLayer*, int)> onFinish;
    std::function<void(TutorialLayer*)> onFinishAll;
};

// The default half unit absorbs float rounding in positions computed from screen fractions; a
// distance equal to the tolerance still passes.
bool near(Vec2 a, Vec2 b, float tolerance = 0.5f) {
    return a.distance(b) <= tolerance;
}

}  // namespace

// Each test calls show() for a step, sends touches, then compares delegate.events with what that
// step should report. The fixture keeps its own reference to the overlay, so a test can still
// examine it after it has left the scene.
class TutorialLayerTest : public WidgetFixture {
protected:
    void TearDown() override {
        // Lets go of the overlay before the base class takes down the app it lives in.
        tutorial.reset();
        WidgetFixture::TearDown();
    }

    // A fresh overlay over the scene at the game's z-order, showing `step`; what the delegate
    // heard while it was set up is forgotten.
    void show(int step) {
        // Tests call show() in loops. An old overlay left in the scene would still take touches
        // and report to the same delegate.
        if (tutorial) tutorial->removeFromParent();
        tutorial = TutorialLayer::create();
        // A failed ASSERT here only leaves show(), not the test that called it.
        ASSERT_TRUE(tutorial);
        tutorial->setDelegate(&delegate);
        scene().addChild(tutorial, 10);
        // The delegate has to be set before this, yet the "start" it hears is setup noise.
        // Clearing the list next leaves only what the test's own touches cause.
        tutorial->setTutorialStep(step);
        delegate.events.clear();
    }

    // A node behind the overlay that counts the touches reaching it, as the board would.
    int* boardBehind() {
        auto board = Node::create();
        scene().addChild(board, 0);
        auto listener = EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [this](const Touch&) {
            // Counts beginnings, not moves or ends, so one gesture adds at most one.
            ++boardTouches;
            return true;
        };
        // With scene graph priority, the overlay at z-order 10 is asked before this node at 0,
        // whichever was added first. The board therefore counts only touches the overlay lets
        // through.
        director().getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener,
                                                                                board.get());
        return &boardTouches;
    }

    // Press at `from`, one move per entry of `path` (offsets from `from`), release at the last.
    void gesture(const std::vector<Vec2>& path) {
        // The press is at kMiddle, and the entries are places, not steps: {-40, 0} then {-100, 0}
        // moves 40 to the left and then 60 more. A frame runs after each event, so a gesture with
        // one entry lasts three frames.
        touchBegin(kMiddle);
        advanceFrames(1);
        for (const Vec2& p : path) {
            touchMove(kMiddle + p);
            advanceFrames(1);
        }
        // An empty path lifts the finger where it pressed; calling back() on an empty vector would
        // be undefined.
        touchEnd(kMiddle + (path.empty() ? Vec2() : path.back()));
        advanceFrames(1);
    }

    std::vector<std::string> finished(int step) const {
        // For step 3 this is "finish 3", "start 4": the overlay announces the next step itself as
        // part of completing one. It does not fit step 1, which reports only its finish, nor the
        // last pages, which report "all".
        return {"finish " + std::to_string(step), "start " + std::to_string(step + 1)};
    }

    // Nothing of a step is on show.
    void expectCleared() const {
        // The button, guide and item picture are children that must be gone, while the label, hand
        // and arrow stay and are only hidden. Their rotation must return to 0, or the half turn of
        // step 14's hand or step 4's arrow would carry over to a later step.
        EXPECT_EQ(tutorial->getChildByTag(TutorialLayer::kTagButton), nullptr);
        EXPECT_EQ(tutorial->getChildByTag(TutorialLayer::kTagGuide), nullptr);
        EXPECT_EQ(tutorial->getChildByTag(TutorialLayer::kTagItemPicture), nullptr);
        EXPECT_FALSE(tutorial->getMessageLabel()->isVisible());
        EXPECT_FALSE(tutorial->getHand()->isVisible());
        EXPECT_EQ(tutorial->getHand()->getRotation(), 0);
        // A swing left running would go on moving the hidden hand away from where the next step
        // puts it.
        EXPECT_EQ(tutorial->getHand()->getNumberOfRunningActions(), 0u);
        EXPECT_FALSE(tutorial->getArrow()->isVisible());
        EXPECT_EQ(tutorial->getArrow()->getRotation(), 0);
    }

    // Declared before the overlay, so it is destroyed after the overlay that reports to it.
    RecordingDelegate delegate;
    RefPtr<TutorialLayer> tutorial;
    // Counted by boardBehind()'s listener. A test that reuses one board for several cases has to
    // zero it between them.
    int boardTouches = 0;
};

TEST_F(TutorialLayerTest, IsABlackDimmerOverTheVisibleArea) {
    show(3);
    EXPECT_EQ(tutorial->getColor(), Color3B(0, 0, 0));
    EXPECT_EQ(tutorial->getOpacity(), 200);
    EXPECT_EQ(tutorial->getContentSize(), Size(W, H));
    Label* label = tutorial->getMessageLabel();
    EXPECT_EQ(label->getTextColor(), Color4B(255, 241, 90, 255));
    EXPECT_FLOAT_EQ(label->getMaxLineWidth(), 0.7f * W);
    EXPECT_EQ(label->getHorizontalAlignment(), TextHAlignment::Center);
    // Anchored at its top centre, so the text grows downwards from its position. The step 15 test
    // relies on this to find the bottom of the message.
    EXPECT_EQ(label->getAnchorPoint(), Vec2(0.5f, 1.0f));
}

// Goes through the steps as a table with a fresh overlay for each row. An empty hand or arrow
// means that sprite must be hidden, and its rotation in the row is then not looked at.
TEST_F(TutorialLayerTest, EachStepShowsItsMessageHandArrowAndGuide) {
    // Right stands at (780, 0). Left and Raised are mirrored and stand at x 300, at heights 768
    // and 998.4. None means no guide node at all.
    enum class Guide { None, Right, Left, Raised };
    struct Row {
        int step;
        const char* message;
        Vec2 label;
        std::optional<Vec2> hand;
        float handRotation;
        // Whether the hand must have a running action; the movement itself is checked in the flick
        // test.
        bool swings;
        std::optional<Vec2> arrow;
        float arrowRotation;
        Guide guide;
    };
    const Vec2 handMiddle(W / 2, 0.4f * H);
    // Half a hand height above the hand's resting height of 768, at mid screen.
    const Vec2 arrowUnder(W / 2, 0.4f * H + HH / 2);
    // The same height, one hand width to the right. Step 6 has its arrow at 768 itself, so its row
    // spells the point out.
    const Vec2 arrowBeside(W / 2 + HW, 0.4f * H + HH / 2);
    // Shared by steps 6, 10 and 12, as the next text is by steps 5 and 11.
    const char* drop = "Swipe down to drop the stones.";
    const char* right = "Swipe right to move stones to the right.";
    // Messages are compared whole, line break included, so rewording one in the overlay means
    // changing its row too.
    const std::vector<Row> rows = {
        {1,
         "Welcome to Tarnwick!\nI will be your guide in this dangerous and interesting "
         "adventure.",
         {W / 2, 0.9f * H},
         Vec2(W / 2, 0.46f * H),
         0,
         false,
         std::nullopt,
         0,
         Guide::Right},
        {2,
         "Please choose 4 support items that will help you to play. You also can buy it from "
         "shop.",
         {W / 2, 0.96f * H},
         std::nullopt,
         0,
         false,
         std::nullopt,
         0,
         Guide::Right},
        {3,
         "Touch screen to rotate the stones.",
         {W / 2, 0.3f * H},
         handMiddle,
         0,
         false,
         std::nullopt,
         0,
         Guide::Left},
        {4,
         "Swipe left to move stones to the left.",
         {W / 2, 0.3f * H},
         Vec2(W / 2 + 200, 0.4f * H),
         0,
         true,
         arrowUnder,
         180,
         Guide::Left},
        {5,
         right,
         {W / 2, 0.3f * H},
         Vec2(W / 2 - 200, 0.4f * H),
         0,
         true,
         arrowUnder,
         0,
         Guide::Left},
        {6,
         drop,
         {W / 2, 0.3f * H},
         handMiddle,
         0,
         true,
         Vec2(W / 2 + HW, 0.4f * H),
         90,
         Guide::Left},
        {7,
         "These are stones that will appear in next turn.",
         {0.52f * W, 0.35f * H},
         Vec2(0.54f * W, 0.65f * H),
         0,
         false,
         std::nullopt,
         0,
         Guide::Left},
        {8,
         "There are 12 kinds of stone to unlock. The unlocked one will be lightened.",
         {W / 2, 0.35f * H},
         Vec2(0.22f * W, 0.12f * H),
         -45,
         false,
         std::nullopt,
         0,
         Guide::Left},
        {9,
         "Match 3 or more same stones to unlock the higher one.",
         {W / 2, 0.34f * H},
         handMiddle,
         0,
         true,
         arrowBeside,
         90,
         Guide::Left},
        {10, drop, {W / 2, 0.3f * H}, handMiddle, 0, true, arrowBeside, 90, Guide::Left},
        {11,
         right,
         {W / 2, 0.3f * H},
         Vec2(W / 2 - 200, 0.4f * H),
         0,
         true,
         arrowUnder,
         0,
         Guide::Left},
        {12, drop, {W / 2, 0.3f * H}, handMiddle, 0, true, arrowBeside, 90, Guide::Left},
        {13,
         "Use combo to get more scores.",
         {W / 2, 0.3f * H},
         handMiddle,
         0,
         true,
         arrowBeside,
         90,
         Guide::Left},
        {14,
         "Touch & Hold the support items for information. To use them, just touch, swipe left "
         "or right choose the position and drop it down.",
         {W / 2, 0.45f * H},
         Vec2(W / 2, 0.13f * H),
         180,
         false,
         std::nullopt,
         0,
         Guide::Raised},
        {15,
         "Congratulations!Tutorial is finished, you earned 1 item.",
         {0.52f * W, 0.55f * H},
         std::nullopt,
         0,
         false,
         std::nullopt,
         0,
         Guide::None},
        {30,
         "This mode have a limit time to play. Try to get the score as high as you can.",
         {0.52f * W, 0.9f * H},
         std::nullopt,
         0,
         false,
         std::nullopt,
         0,
         Guide::Right},
        {40,
         "You must complete these targets to finish the mission & unlock new level in campaign "
         "mode",
         {0.52f * W, 0.9f * H},
         std::nullopt,
         0,
         false,
         std::nullopt,
         0,
         Guide::Right},
        {53,
         "You must complete these targets to finish the puzzle",
         {0.52f * W, 0.9f * H},
         std::nullopt,
         0,
         false,
         std::nullopt,
         0,
         Guide::Right},
        {60,
         "Endless mode is the relax playing mode. In this mode you can mix your own music by "
         "choose the music & natual sound effects together or disable it. Especially, the game "
         "will never end until you stop.",
         {0.52f * W, 0.9f * H},
         std::nullopt,
         0,
         false,
         std::nullopt,
         0,
         Guide::Right},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "step " << row.step);
        show(row.step);
        EXPECT_EQ(tutorial->getTutorialStep(), row.step);

        Label* label = tutorial->getMessageLabel();
        EXPECT_TRUE(label->isVisible());
        EXPECT_EQ(label->getString(), row.message);
        EXPECT_TRUE(near(label->getPosition(), row.label));

        Sprite* hand = tutorial->getHand();
        // Stops the test on a mismatch, since the position of a hand that should not be there, or
        // is missing, says nothing useful.
        ASSERT_EQ(hand->isVisible(), row.hand.has_value());
        if (row.hand) {
            EXPECT_TRUE(near(hand->getPosition(), *row.hand));
            EXPECT_EQ(hand->getRotation(), row.handRotation);
            EXPECT_EQ(hand->getLocalZOrder(), 5);
        }
        // Checked for hidden hands too: a step without a hand must not leave one animating unseen.
        EXPECT_EQ(hand->getNumberOfRunningActions() > 0, row.swings);

        Sprite* arrow = tutorial->getArrow();
        ASSERT_EQ(arrow->isVisible(), row.arrow.has_value());
        if (row.arrow) {
            EXPECT_TRUE(near(arrow->getPosition(), *row.arrow));
            EXPECT_EQ(arrow->getRotation(), row.arrowRotation);
        }

        auto* guide = tutorial->getChildByTag<SkeletonNode>(TutorialLayer::kTagGuide);
        // Once this holds, a guide that exists has a row other than None, so the else branch below
        // only ever means Left or Raised.
        ASSERT_EQ(guide != nullptr, row.guide != Guide::None);
        if (guide) {
            EXPECT_EQ(guide->getCurrentAnimation(), "talking");
            EXPECT_TRUE(guide->isLooping());
            EXPECT_FLOAT_EQ(guide->getScaleY(), 0.65f);
            if (row.guide == Guide::Right) {
                EXPECT_TRUE(near(guide->getPosition(), Vec2(W - 300, 0)));
                EXPECT_FLOAT_EQ(guide->getScaleX(), 0.65f);
            } else {
                const float y = row.guide == Guide::Raised ? 0.52f * H : 0.4f * H;
                EXPECT_TRUE(near(guide->getPosition(), Vec2(300, y)));
                // The negative x scale mirrors the guide, while the y scale stays 0.65 on both
                // sides.
                EXPECT_FLOAT_EQ(guide->getScaleX(), -0.65f);
            }
        }
        EXPECT_EQ(tutorial->getChildByTag(TutorialLayer::kTagButton) != nullptr, row.step == 1);
        EXPECT_EQ(tutorial->getChildByTag(TutorialLayer::kTagItemPicture) != nullptr,
                  row.step == 15);
    }
}

TEST_F(TutorialLayerTest, TheGuideTalksOnAndTheLongMessagesWrap) {
    show(60);
    auto* guide = tutorial->getChildByTag<SkeletonNode>(TutorialLayer::kTagGuide);
    // Kept under the 0.8 s length of the fixture's "talking" loop, so the time read next has not
    // wrapped back to zero.
    advance(0.3);
    EXPECT_GT(guide->getAnimationTime(), 0.25f);
    EXPECT_GT(tutorial->getMessageLabel()->getStringNumLines(), 3);
    // Twenty units of slack over the 756 line limit.
    EXPECT_LE(tutorial->getMessageLabel()->getContentSize().width, 0.7f * W + 20);
}

TEST_F(TutorialLayerTest, TheHandFlicksToItsOffsetAndBackThenRestsTwoSeconds) {
    struct Case {
        int step;
        Vec2 offset;
    };
    // Left, right and down by 200, the direction each step asks the player to swipe.
    for (const Case& c : {Case{4, {-200, 0}}, Case{5, {200, 0}}, Case{6, {0, -200}}}) {
        SCOPED_TRACE(testing::Message() << "step " << c.step);
        show(c.step);
        Sprite* hand = tutorial->getHand();
        // Read before any frame runs, while the hand is still at its resting place.
        const Vec2 home = hand->getPosition();
        // The farthest the hand gets from home in a stretch of time, as a point.
        auto farthest = [&](double seconds) {
            // Returning the point rather than the distance also checks the direction: a flick the
            // wrong way would end up 400 from the expected place.
            Vec2 far = hand->getPosition();
            // Counts sixty frames to the second, so 0.3 s is 18 frames and 1.8 s is 108.
            for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
                advanceFrames(1);
                if (hand->getPosition().distance(home) > far.distance(home)) {
                    far = hand->getPosition();
                }
            }
            return far;
        };
        // The whole flick, out and back, fits in this stretch. The wide tolerance of 20 is there
        // because the farthest point may fall between two frames.
        EXPECT_TRUE(near(farthest(0.3), home + c.offset, 20));
        EXPECT_TRUE(near(hand->getPosition(), home));
        // Resting until the flick comes round again, 2.17 s after the first began.
        EXPECT_TRUE(near(farthest(1.8), home, 0.5f));
        // So far 0.3 + 1.8 = 2.1 s have gone by. This stretch runs to 2.4 s and so covers the
        // second flick, which starts at 2.17 s.
        EXPECT_TRUE(near(farthest(0.3), home + c.offset, 20));
    }
}

TEST_F(TutorialLayerTest, StepOnePressesTheSingleModeButtonCopy) {
    show(1);
    auto* menu = tutorial->getChildByTag<Menu>(TutorialLayer::kTagButton);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->getChildrenCount(), 1u);
    auto* item = dynamic_cast<MenuItemSprite*>(menu->getChildren()[0].get());
    ASSERT_NE(item, nullptr);
    // The item's own rectangle taken through its transform into world space, so the size checked
    // is the one on screen, with any scaling included.
    const Rect box = item->getNodeToWorldTransform().apply(
        Rect(0, 0, item->getContentSize().width, item->getContentSize().height));
    EXPECT_NEAR(box.size.width, 371, 0.5);
    const Vec2 centre(box.getMidX(), box.getMidY());
    EXPECT_TRUE(near(centre, Vec2(W / 2, 0.52f * H)));
    EXPECT_EQ(item->getChildrenCount(), 3u);  // normal and pressed looks, and the icon
    // The hand points at the button from in front of it.
    EXPECT_LT(menu->getLocalZOrder(), tutorial->getHand()->getLocalZOrder());

    // A tap beside the button is no press.
    tap(Vec2(W / 2, 0.3f * H));
    // That tap was at height 576, while the button is centred at 998.4.
    EXPECT_TRUE(delegate.events.empty());

    tap(centre);
    // No "start 2" follows: after step 1 it is left to the delegate to show the next step.
    EXPECT_EQ(delegate.events, std::vector<std::string>{"finish 1"});
    EXPECT_EQ(soundCount("sfx_clickbutton"), 1);
    expectCleared();
}

TEST_F(TutorialLayerTest, TheHomeMenuAnswerToStepOneLeavesStepTwoAlone) {
    show(1);
    // As the home menu answers: clear, then step 2, from inside the button's press.
    delegate.onFinish = [](TutorialLayer* t, int step) {
        // Only the button's step is answered this way; finishing any other step leaves the overlay
        // as it is.
        if (step != 1) return;
        // Both calls happen while the overlay is still reporting the press. Whatever it does after
        // the delegate returns must not wipe the step 2 just shown.
        t->finishCurrentTutorial();
        t->setTutorialStep(2);
    };
    tap(Vec2(W / 2, 0.52f * H));
    EXPECT_EQ(delegate.events, (std::vector<std::string>{"finish 1", "start 2"}));
    EXPECT_EQ(tutorial->getTutorialStep(), 2);
    EXPECT_EQ(tutorial->getChildByTag(TutorialLayer::kTagButton), nullptr);

    // Going back to step 1 over step 2 (the item choice left) shows one guide, one button.
    tutorial->setTutorialStep(1);
    // Counted by hand because getChildByTag gives back a single child and would not reveal a
    // duplicate.
    int guides = 0, buttons = 0;
    for (auto& child : tutorial->getChildren()) {
        guides += child->getTag() == TutorialLayer::kTagGuide;
        buttons += child->getTag() == TutorialLayer::kTagButton;
    }
    EXPECT_EQ(guides, 1);
    EXPECT_EQ(buttons, 1);
}

TEST_F(TutorialLayerTest, StepFifteenShowsTheEarnedItemUnderTheMessage) {
    show(15);
    auto* picture = tutorial->getChildByTag<Sprite>(TutorialLayer::kTagItemPicture);
    ASSERT_NE(picture, nullptr);
    Label* label = tutorial->getMessageLabel();
    // The label hangs from its top at 0.55 * 1920 = 1056, so its bottom is its position less its
    // height. The picture's top goes 20 below that.
    const float messageBottom = label->getPositionY() - label->getContentSize().height;
    EXPECT_EQ(picture->getAnchorPoint(), Vec2(0.5f, 1.0f));
    EXPECT_TRUE(near(picture->getPosition(), Vec2(label->getPositionX(), messageBottom - 20)));
    EXPECT_EQ(picture->getLocalZOrder(), 10);
    EXPECT_EQ(picture->getContentSize(), Size(120, 120));  // the item's "gem9.png"

    // Without item 9 among the models the page still shows, just without the picture.
    writeModel("ItemsModel.json", R"([{"id": 3, "name": "Drill", "image": "gem9.png"}])");
    // The replaced model still uses "gem9.png" but under id 3, so the picture must be found
    // through the item's id and not through its image.
    show(15);
    EXPECT_EQ(tutorial->getChildByTag(TutorialLayer::kTagItemPicture), nullptr);
    EXPECT_TRUE(tutorial->getMessageLabel()->isVisible());
}

TEST_F(TutorialLayerTest, FinishingAStepClearsEverythingItShowed) {
    // Chosen for what they leave to clear: the button in 1, swings with a turned arrow in 4 and 6,
    // a turned hand in 8 and 14, the picture in 15.
    for (int step : {1, 4, 6, 8, 14, 15}) {
        SCOPED_TRACE(testing::Message() << "step " << step);
        show(step);
        advance(0.05);  // the hand is on its way
        // Called directly, with no gesture, so clearing is tested apart from recognising touches.
        tutorial->finishCurrentTutorial();
        expectCleared();
    }
}

TEST_F(TutorialLayerTest, SidewaysDistanceAddsUpUntilASwipe) {
    struct Case {
        const char* name;
        int step;
        std::vector<float> xs;  // where each move is, from where the touch began
        bool completes;
    };
    // A swipe needs more than 60 in the step's direction, summed over moves: 40 and then 30 make
    // 70 although neither is enough alone. In the last case the finger turns at 70 and goes back
    // 50 and then 20, which is a left swipe of 70 even though it ends where it began.
    const std::vector<Case> cases = {
        {"40 then 30 more to the left", 4, {-40, -70}, true},
        {"40 then 30 more to the right", 5, {40, 70}, true},
        {"the second right swipe step", 11, {40, 70}, true},
        {"40 right and 40 back left", 5, {40, 0}, false},
        {"40 left and 40 back right", 4, {-40, 0}, false},
        {"exactly 60 is not yet a swipe", 5, {60}, false},
        {"right in the left step", 4, {100}, false},
        {"left in the right step", 5, {-100}, false},
        {"a swipe back counts from where it turned", 4, {70, 20, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        show(c.step);
        touchBegin(kMiddle);
        advanceFrames(1);
        for (float x : c.xs) {
            touchMove(kMiddle + Vec2(x, 0));
            advanceFrames(1);
        }
        // The swipe counts the moment it is made, before the finger lifts.
        EXPECT_EQ(delegate.events, c.completes ? finished(c.step) : std::vector<std::string>{});
        // Busy begins with the completion itself, while the finger is still down.
        EXPECT_EQ(tutorial->isBusy(), c.completes);
        touchEnd(kMiddle + Vec2(c.xs.back(), 0));
        advanceFrames(1);
        // Lifting the finger must neither report the step again nor complete one that the moves
        // did not.
        EXPECT_EQ(delegate.events.size(), c.completes ? 2u : 0u);
    }
}

TEST_F(TutorialLayerTest, StepThreeWantsATapNotASwipe) {
    struct Case {
        const char* name;
        std::function<void()> touch;
        bool completes;
    };
    // The touches are stored as functions because each has to run after show() has put up a fresh
    // step 3. The wiggle still counts as a tap, as it strays no more than 35 sideways, well short
    // of a swipe.
    const std::vector<Case> cases = {
        {"a tap", [&] { tap(kMiddle); }, true},
        {"a short wiggle",
         [&] {
             gesture({{20, 5}, {35, -10}});
         },
         true},
        {"a swipe left",
         [&] {
             gesture({{-40, 0}, {-100, 0}});
         },
         false},
        {"a swipe right",
         [&] {
             gesture({{40, 0}, {100, 0}});
         },
         false},
        {"a down swipe", [&] { drag(kMiddle, kMiddle + Vec2(0, -250)); }, false},
        {"a cancelled touch",
         [&] {
             // Same place and timing as a tap, but the touch is cancelled instead of ended, so
             // nothing may complete.
             touchBegin(kMiddle);
             advanceFrames(1);
             touchCancel(kMiddle);
             advanceFrames(1);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        show(3);
        c.touch();
        EXPECT_EQ(delegate.events, c.completes ? finished(3) : std::vector<std::string>{});
    }
}

TEST_F(TutorialLayerTest, ADownSwipeIsFarEnoughAndSteepEnough) {
    struct Case {
        const char* name;
        int step;
        Vec2 travel;
        bool completes;
    };
    // Exactly 100 down is enough, unlike the sideways limit, where exactly 60 is not. At 120 down
    // a drift of 100 is accepted on either side, but one of 150 is too slanted.
    const std::vector<Case> cases = {
        {"120 down drifting 100 aside", 6, {100, -120}, true},
        {"120 down drifting 100 to the left", 6, {-100, -120}, true},
        {"120 down drifting 150 aside", 6, {150, -120}, false},
        {"exactly 100 down", 6, {0, -100}, true},
        {"99 down", 6, {0, -99}, false},
        {"up", 6, {0, 300}, false},
        {"down in step 9", 9, {0, -300}, true},
        {"down in step 10", 10, {0, -300}, true},
        {"down in step 12", 12, {0, -300}, true},
        {"down in step 13", 13, {0, -300}, true},
        {"down in a sideways step", 5, {0, -300}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        show(c.step);
        // Eight moves on the way, as a finger reports them.
        drag(kMiddle, kMiddle + c.travel, 0.25, 8);
        // At eight moves a 120 drop is only 15 a move, so it is the whole travel that must count,
        // not any single move.
        EXPECT_EQ(delegate.events, c.completes ? finished(c.step) : std::vector<std::string>{});
    }
}

TEST_F(TutorialLayerTest, TouchesInTheTopFifthAreLeftToTheScreen) {
    // Added once for the three cases; show() replaces only the overlay in front of it.
    boardBehind();
    struct Case {
        float y;
        bool reachesBoard;
    };
    // The limit is 0.8 * 1920 = 1536, so 1540 lies just above it and 1530 just below.
    for (const Case& c : {Case{1540, true}, Case{1900, true}, Case{1530, false}}) {
        SCOPED_TRACE(testing::Message() << "y " << c.y);
        show(3);
        boardTouches = 0;
        tap(Vec2(W / 2, c.y));
        // A touch goes to one side only: either the board counts it or the overlay completes the
        // step.
        EXPECT_EQ(boardTouches, c.reachesBoard ? 1 : 0);
        EXPECT_EQ(delegate.events, c.reachesBoard ? std::vector<std::string>{} : finished(3));
    }
}

TEST_F(TutorialLayerTest, OneSwipeNeverCompletesTwoSteps) {
    // A delegate that shows the next step at once, inside the finishing call.
    delegate.onFinish = [](TutorialLayer* t, int step) { t->setTutorialStep(step + 1); };
    // Each path goes on, with the finger still down, into the very gesture the next step waits
    // for.
    struct Case {
        int step;
        std::vector<Vec2> path;
    };
    // Left then right in step 4 (5 wants right); right then down in step 11 (12 wants down).
    for (const Case& c : {Case{4, {{-100, 0}, {100, 0}, {300, 0}}},
                          Case{11, {{100, 0}, {100, -150}, {100, -400}}}}) {
        SCOPED_TRACE(testing::Message() << "step " << c.step);
        show(c.step);
        gesture(c.path);
        // The first "start" comes from the delegate's own setTutorialStep, made inside the finish
        // call, and the second is the overlay's usual announcement afterwards. A second "finish"
        // would mean the rest of the swipe had counted too.
        EXPECT_EQ(delegate.events,
                  (std::vector<std::string>{"finish " + std::to_string(c.step),
                                            "start " + std::to_string(c.step + 1),
                                            "start " + std::to_string(c.step + 1)}));
        EXPECT_EQ(tutorial->getTutorialStep(), c.step + 1);
    }
}

TEST_F(TutorialLayerTest, BusyLastsUntilHalfASecondAfterTheNextStep) {
    show(4);
    gesture({{-100, 0}});
    ASSERT_EQ(delegate.events, finished(4));
    delegate.events.clear();

    // The board is doing the move: more swipes, and long waits, change nothing.
    gesture({{-100, 0}});
    advance(3);
    gesture({{-100, 0}});
    // Time alone does not end busy; the countdown waits for the next step to be set.
    EXPECT_TRUE(tutorial->isBusy());

    tutorial->setTutorialStep(5);
    // Three frames, about 0.05 s, so this swipe falls inside the half second and is ignored. After
    // the 0.3 s wait about 0.35 s have passed, and after the 0.2 s more about 0.55 s, which is
    // past the limit.
    gesture({{100, 0}});
    advance(0.3);
    EXPECT_EQ(delegate.events, std::vector<std::string>{"start 5"});
    advance(0.2);
    EXPECT_FALSE(tutorial->isBusy());
    gesture({{100, 0}});
    // The same swipe that was ignored a moment ago now completes step 5.
    EXPECT_EQ(delegate.events, (std::vector<std::string>{"start 5", "finish 5", "start 6"}));
}

TEST_F(TutorialLayerTest, StepsSevenEightAndFourteenTakeAnyEndingTouch) {
    struct Touching {
        const char* name;
        std::function<void()> touch;
    };
    const std::vector<Touching> touches = {
        {"a tap", [&] { tap(kMiddle); }},
        {"a swipe left",
         [&] {
             gesture({{-40, 0}, {-150, 0}});
         }},
        {"a swipe right",
         [&] {
             gesture({{40, 0}, {150, 0}});
         }},
        {"a down swipe", [&] { drag(kMiddle, kMiddle + Vec2(0, -300)); }},
    };
    // The swipes go well past the 60 and 100 limits, yet here the direction makes no difference.
    for (int step : {7, 8, 14}) {
        for (const Touching& t : touches) {
            SCOPED_TRACE(testing::Message() << "step " << step << ", " << t.name);
            show(step);
            t.touch();
            // Also shows that a long swipe completes the step once, not once while moving and
            // again when lifted.
            EXPECT_EQ(delegate.events, finished(step));
            expectCleared();
            // A second touch while the board answers is not a second completion.
            tap(kMiddle);
            EXPECT_EQ(delegate.events.size(), 2u);
        }
    }
}

TEST_F(TutorialLayerTest, TheLastPagesFinishEverythingOnce) {
    // These pages end the tutorial, so the delegate hears only "all", with no "finish" or "start".
    for (int step : {15, 30, 40, 53, 60}) {
        SCOPED_TRACE(testing::Message() << "step " << step);
        show(step);
        drag(kMiddle, kMiddle + Vec2(-200, 0));
        EXPECT_EQ(delegate.events, std::vector<std::string>{"all"});
        tap(kMiddle);
        // Longer than the half second that ends busy after a step is set, so the last tap shows
        // that waiting does not let the page finish twice.
        advance(1);
        tap(kMiddle);
        EXPECT_EQ(delegate.events, std::vector<std::string>{"all"});
    }
}

TEST_F(TutorialLayerTest, WithoutADelegateAGestureOnlyClearsTheStep) {
    // One step of each kind: one that wants a tap, one that takes any touch, and a last page.
    for (int step : {3, 7, 15}) {
        SCOPED_TRACE(testing::Message() << "step " << step);
        show(step);
        // Has to come after show(), which sets the delegate again for each overlay.
        tutorial->setDelegate(nullptr);
        tap(kMiddle);
        expectCleared();
        EXPECT_TRUE(tutorial->isBusy());
    }
    EXPECT_TRUE(delegate.events.empty());
}

TEST_F(TutorialLayerTest, TheDelegateMayRemoveTheOverlayWhenItIsDone) {
    show(15);
    boardBehind();
    delegate.onFinishAll = [this](TutorialLayer* t) {
        // This drops the scene's reference and the next line the fixture's, all inside the
        // overlay's own call. The overlay has to get through the rest of that call without relying
        // on either.
        t->removeFromParent();
        tutorial.reset();
    };
    tap(kMiddle);
    EXPECT_EQ(delegate.events, std::vector<std::string>{"all"});
    EXPECT_EQ(tutorial, nullptr);
    // Gone with its timers: frames run on and touches reach the board again.
    advance(1);
    tap(kMiddle);
    // One, not two: the tap that finished the page was still taken by the overlay.
    EXPECT_EQ(boardTouches, 1);
    EXPECT_EQ(delegate.events.size(), 1u);
}

TEST_F(TutorialLayerTest, ARemovedOverlayStopsItsHandAndItsCountdown) {
    show(6);
    gesture({{0, -50}, {0, -200}});
    ASSERT_EQ(delegate.events, finished(6));
    // Starts two things the removal must stop: the swing of step 9's hand and the half-second
    // countdown that ends busy.
    tutorial->setTutorialStep(9);
    // A reference of its own, so the hand can be examined whatever removal does to the overlay's
    // children.
    RefPtr<Sprite> hand(tutorial->getHand());
    // The fixture still holds the overlay, so it leaves the scene without being destroyed and can
    // be questioned below.
    tutorial->removeFromParent();
    EXPECT_EQ(hand->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(tutorial->getNumberOfRunningActions(), 0u);
    advance(1);
    EXPECT_TRUE(tutorial->isBusy());  // the countdown that would have cleared it never ran
}
