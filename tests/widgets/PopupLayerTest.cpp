/*
 * Checks the message popup: its layout for one and two buttons, its pop-in and pop-out, and how it
 * shuts out the screen beneath while it is up. show() creates the popup, sets the recording
 * delegate and lets the pop-in finish. A button press then starts the pop-out, and the delegate is
 * told at its end, just before the popup leaves its parent. Tests therefore advance time between a
 * press and the check of its answer.
 */
#include "widgets/PopupLayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/widgets/DialogFixture.h"

using namespace engine;

namespace {

// Writes down each answer with whether the popup was still on its parent when it came.
struct Answers : PopupLayerDelegate {
    void popupLayerDidExit(PopupLayer* popup) override { note("exit", popup); }
    void popupLayerDidOKClick(PopupLayer* popup) override { note("ok", popup); }
    void note(const std::string& what, PopupLayer* popup) {
        log.push_back(what + (popup->getParent() ? " (on stage)" : " (removed)"));
        // Copied during the call, so the test can check it after the popup has gone.
        tag = popup->getTag();
    }
    std::vector<std::string> log;
    int tag = 0;
};

class PopupLayerTest : public DialogFixture {
protected:
    // Returns a popup that has come to rest. The 0.2 seconds outlast the pop-in, which settles at
    // 0.15, so positions read afterwards are final. The scene owns the popup from here on, and the
    // pointer is good only while it is shown.
    PopupLayer* show(bool singleButton, const std::string& message = "Do you want to quit?") {
        auto popup =
            PopupLayer::createWithMessage("NOTICE!", message, "QUIT", "CANCEL", singleButton);
        EXPECT_NE(popup, nullptr);
        popup->setDelegate(&answers);
        popup->showIn(&scene());
        advance(0.2);  // popped in
        return popup.get();
    }
    Node* popupOnStage() { return findByName("PopupLayer"); }

    Answers answers;
};

TEST_F(PopupLayerTest, SingleButtonShowsOnlyOkCentredAndAnswersOkBeforeGoing) {
    PopupLayer* popup = show(true);
    popup->setTag(11);
    EXPECT_EQ(popup->getLocalZOrder(), ModalLayer::kZOrder);
    ImageButton* ok = popup->getOKButton();
    ASSERT_NE(ok, nullptr);
    EXPECT_FALSE(popup->getCancelButton()->isVisible());
    EXPECT_TRUE(ok->isVisible());
    EXPECT_NEAR(centreOf(ok).x, kScreenWidth / 2, 0.5f);
    // The button's centre sits on the board's bottom edge, half a board height below the board's
    // centre.
    EXPECT_NEAR(centreOf(ok).y,
                centreOf(popup->getBoard()).y - popup->getBoard()->getContentSize().height / 2,
                0.5f);

    // Where the hidden cancel button would be, nothing answers.
    tap(Vec2(kScreenWidth / 2 - 200, centreOf(ok).y));
    advance(0.3);
    EXPECT_TRUE(answers.log.empty());

    tap(centreOf(ok));
    EXPECT_TRUE(answers.log.empty()) << "the answer waits for the pop-out";
    advance(0.3);
    EXPECT_EQ(answers.log, std::vector<std::string>{"ok (on stage)"});
    EXPECT_EQ(answers.tag, 11);
    EXPECT_EQ(popupOnStage(), nullptr);
    // Just one click is heard, so the tap where the hidden cancel button would be made no sound
    // either.
    EXPECT_EQ(soundCount("sfx_clickbutton"), 1);
}

TEST_F(PopupLayerTest, TwoButtonsFlankTheCentreAndCancelExitsBeforeRemoval) {
    PopupLayer* popup = show(false);
    auto* ok = dynamic_cast<ImageButton*>(findByName(PopupLayer::kNameOK));
    auto* cancel = dynamic_cast<ImageButton*>(findByName(PopupLayer::kNameCancel));
    ASSERT_NE(ok, nullptr);
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(ok->getTag(), PopupLayer::kTagOK);
    EXPECT_EQ(cancel->getTag(), PopupLayer::kTagCancel);
    EXPECT_TRUE(cancel->isVisible());
    // Both at 0.8 scale on the board's bottom edge, 40 units either side of its centre.
    const Rect okBox = ok->getBoundingBox(), cancelBox = cancel->getBoundingBox();
    // Bounding boxes are given in the parent's coordinates. Inside the board the middle is
    // therefore half its width, and its bottom edge is y = 0.
    const float middle = popup->getBoard()->getContentSize().width / 2;
    EXPECT_NEAR(okBox.getMinX(), middle + 40, 0.5f);
    EXPECT_NEAR(cancelBox.getMaxX(), middle - 40, 0.5f);
    EXPECT_NEAR(okBox.size.width, 0.8f * kButtonWidth, 0.5f);
    EXPECT_NEAR(okBox.getMidY(), 0, 0.5f);
    EXPECT_NEAR(cancelBox.getMidY(), 0, 0.5f);

    tap(centreOf(cancel));
    // The board overshoots (3 frames, one of them the tap's), then shrinks away before the
    // answer.
    advanceFrames(2);
    EXPECT_NEAR(popup->getBoard()->getScale(), 1.1f, 0.01f);
    advance(0.3);
    EXPECT_EQ(answers.log, std::vector<std::string>{"exit (on stage)"});
    EXPECT_EQ(popupOnStage(), nullptr);
}

TEST_F(PopupLayerTest, TheBoardGrowsWithTheMessageAndThePaperFollows) {
    const std::string longMessage =
        "The internet connection appears to be offline. Please reconnect to be continue! "
        "Your progress is kept on this phone and goes to the server when you are back.";
    std::vector<float> heights;
    for (const std::string& message : {std::string("Error!"), longMessage}) {
        PopupLayer* popup = show(true, message);
        Scale9Sprite* board = popup->getBoard();
        Label* label = popup->getMessageLabel();
        ASSERT_NE(label, nullptr);
        const Size b = board->getContentSize();
        EXPECT_FLOAT_EQ(b.width, kBoardWidth);
        // The height is a fixed quarter of the screen plus the laid-out text, so a taller message
        // makes a taller board.
        EXPECT_NEAR(b.height, 0.25f * kScreenHeight + label->getContentSize().height, 0.01f);
        EXPECT_LE(label->getContentSize().width, 0.88f * b.width + 0.5f);
        // The label and the paper are placed at fractions of the grown height, which means they
        // have to be laid out again after the board is resized.
        EXPECT_NEAR(label->getPositionY(), 0.6f * b.height, 0.01f);
        const Size paper = popup->getPaper()->getContentSize();
        EXPECT_NEAR(paper.width, 0.93f * b.width, 0.01f);
        EXPECT_NEAR(paper.height, b.height - 100, 0.01f);
        EXPECT_NEAR(popup->getPaper()->getPositionY(), 0.48f * b.height, 0.01f);
        EXPECT_NEAR(centreOf(board).y, kScreenHeight / 2, 0.5f);
        heights.push_back(b.height);
        popup->removeFromParent();
    }
    // The screen's share is the same for both boards, so the whole difference comes from the
    // label. More than 100 units of it cannot be explained by a single line.
    EXPECT_GT(heights[1], heights[0] + 100) << "the long message wraps onto several lines";
}

TEST_F(PopupLayerTest, NothingBeneathHearsATouchOrTheBackKeyUntilItCloses) {
    addScreenBeneath();
    PopupLayer* popup = show(false);
    const Vec2 board = centreOf(popup->getBoard());
    // Two opposite screen corners, the board's centre and a point 300 units above it, none of them
    // on a button. The drag that follows covers movement as well as taps.
    for (Vec2 at : {Vec2(5, 5), Vec2(1075, 1915), board, Vec2(board.x, board.y + 300)}) {
        tap(at);
    }
    drag(Vec2(100, 1500), Vec2(900, 300));
    pressKey(KeyCode::Back);
    pressKey(KeyCode::Escape);
    advance(0.3);
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(popupOnStage(), popup) << "the back key does nothing";
    EXPECT_TRUE(answers.log.empty());

    tap(centreOf(popup->getOKButton()));
    tap(Vec2(5, 5));  // still modal while it pops out
    EXPECT_TRUE(heard.empty());
    advance(0.3);
    // The popup is gone now, so the same touch and key must get through. Exactly two entries also
    // show that nothing swallowed earlier was kept and delivered late.
    tap(Vec2(5, 5));
    pressKey(KeyCode::Back);
    EXPECT_EQ(heard, (std::vector<std::string>{"touch", "key 1004"}));
}

TEST_F(PopupLayerTest, WithoutADelegateItStillClosesItself) {
    PopupLayer* popup = show(false);
    popup->setDelegate(nullptr);
    tap(centreOf(popup->getCancelButton()));
    advance(0.3);
    EXPECT_EQ(popupOnStage(), nullptr);
}

TEST_F(PopupLayerTest, ASecondPressWhileClosingDoesNothing) {
    PopupLayer* popup = show(false);
    // Both positions are read before the first tap, because the board changes scale while it
    // closes and carries the buttons with it.
    const Vec2 ok = centreOf(popup->getOKButton());
    const Vec2 cancel = centreOf(popup->getCancelButton());
    tap(ok);
    tap(ok);
    tap(cancel);
    advance(0.3);
    // The first press decides the answer, so a cancel that follows an ok changes nothing and makes
    // no second click.
    EXPECT_EQ(answers.log, std::vector<std::string>{"ok (on stage)"});
    EXPECT_EQ(soundCount("sfx_clickbutton"), 1);
}

TEST_F(PopupLayerTest, LeftAlignedTextStartsAtAnEleventhOfTheBoard) {
    PopupLayer* popup = show(true);
    popup->setTextAlignment(TextHAlignment::Left);
    Label* label = popup->getMessageLabel();
    EXPECT_EQ(label->getHorizontalAlignment(), TextHAlignment::Left);
    // With the anchor at the middle of the left edge, the label's x is where its text begins,
    // whatever its width.
    EXPECT_EQ(label->getAnchorPoint(), Vec2(0, 0.5f));
    EXPECT_NEAR(label->getPositionX(), 0.11f * kBoardWidth, 0.01f);
    EXPECT_NEAR(label->getPositionY(), 0.6f * popup->getBoard()->getContentSize().height, 0.01f);
}

TEST_F(PopupLayerTest, TheBoardPopsInFromAlmostNothing) {
    // Built without show(), which would run past the animation this test looks at.
    auto popup = PopupLayer::createWithMessage("Notice!", "On processing!", "Ok", "Cancel", true);
    popup->showIn(&scene());
    // No frame has run yet, so the small scale has to be set by showIn() itself. From there the
    // board reaches 1.1 after 0.1 seconds and settles at 1.0 after another 0.05.
    EXPECT_FLOAT_EQ(popup->getBoard()->getScale(), 0.01f);
    advance(0.1);
    EXPECT_NEAR(popup->getBoard()->getScale(), 1.1f, 0.01f);
    advance(0.05);
    EXPECT_FLOAT_EQ(popup->getBoard()->getScale(), 1.0f);
}

}  // namespace
