/*
 * Checks the life of a ModalLayer through a minimal dialog: it pops in, takes touches and keys
 * from what lies beneath, and on close pops out, gives its answer and leaves its parent.
 * ProbeDialog gives popIn its board before it is shown, and answerWith records whether the dialog
 * still had a parent when the answer ran. Time moves only when a test advances it, so the checks
 * can name the very frame in which an answer is due.
 */
#include "widgets/ModalLayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/widgets/DialogFixture.h"

using namespace engine;

namespace {

// The smallest dialog: a board, a close that writes its answer down, and the keys it heard.
class ProbeDialog : public ModalLayer {
public:
    explicit ProbeDialog(Color4B dim = Color4B(0, 0, 0, 150)) : ModalLayer("ProbeDialog", dim) {}

    static RefPtr<ProbeDialog> withBoard(PopTimings pop) {
        auto dialog = makeRef<ProbeDialog>();
        auto board = Node::create();
        board->setContentSize(Size(600, 400));
        dialog->addChild(board);
        dialog->board = board.get();
        dialog->popIn(board.get(), pop);
        return dialog;
    }

    void answerWith(std::vector<std::string>* log, const std::string& answer) {
        close([this, log, answer] {
            // Looks at the parent when the answer runs, not when close is called, so the entry
            // shows that answering comes before removal.
            log->push_back(answer + (getParent() ? " (on stage)" : " (removed)"));
        });
    }
    using ModalLayer::close;

    // Not an owning pointer: the board belongs to the dialog as its child and stays null without
    // withBoard.
    Node* board = nullptr;
    std::vector<KeyCode> keys;

private:
    void keyReleased(KeyCode key) override { keys.push_back(key); }
};

class ModalLayerTest : public DialogFixture {
protected:
    static int frames(float seconds) {
        // Rounds because the division can land just below a whole number, and a plain cast would
        // then lose a frame.
        return static_cast<int>(std::lround(seconds / HeadlessAppTest::kFrame));
    }
    std::vector<std::string> answers;
};

TEST_F(ModalLayerTest, DimsTheWholeScreenUnderItsClassNameAtZ99) {
    auto dialog = makeRef<ProbeDialog>(Color4B(30, 20, 10, 200));
    dialog->showIn(&scene());
    EXPECT_EQ(dialog->getParent(), &scene());
    EXPECT_EQ(dialog->getLocalZOrder(), 99);
    EXPECT_EQ(findByName("ProbeDialog"), dialog.get());
    EXPECT_EQ(dialog->getContentSize(), director().getVisibleSize());
    EXPECT_EQ(dialog->getColor(), Color3B(30, 20, 10));
    EXPECT_EQ(dialog->getOpacity(), 200);
}

TEST_F(ModalLayerTest, PopsInAndOutWithTheDialogsTimings) {
    struct Case {
        ModalLayer::PopTimings pop;
    };
    for (const Case& c : {Case{{0.01f, 0.1f, 0.05f}}, Case{{0.1f, 0.2f, 0.1f}}}) {
        SCOPED_TRACE(c.pop.smallScale);
        answers.clear();
        auto dialog = ProbeDialog::withBoard(c.pop);
        dialog->showIn(&scene());
        // The small scale applies as soon as the dialog is shown, before any frame has run.
        EXPECT_FLOAT_EQ(dialog->board->getScale(), c.pop.smallScale);
        const int grow = frames(c.pop.growSeconds), settle = frames(c.pop.settleSeconds);
        advanceFrames(grow);
        EXPECT_NEAR(dialog->board->getScale(), 1.1f, 0.001f);
        advanceFrames(settle);
        EXPECT_FLOAT_EQ(dialog->board->getScale(), 1.0f);

        dialog->answerWith(&answers, "done");
        // Closing plays the pop backwards: first up to 1.1 for the settle time, then down to the
        // small scale for the grow time.
        advanceFrames(settle);
        EXPECT_NEAR(dialog->board->getScale(), 1.1f, 0.001f);
        advanceFrames(grow - 1);
        EXPECT_TRUE(answers.empty()) << "not before the board has shrunk away";
        advanceFrames(1);
        EXPECT_NEAR(dialog->board->getScale(), c.pop.smallScale, 1e-4);
        EXPECT_EQ(answers, std::vector<std::string>{"done (on stage)"});
        EXPECT_EQ(dialog->getParent(), nullptr);
    }
}

TEST_F(ModalLayerTest, ASecondCloseWhileClosingIsIgnored) {
    auto dialog = ProbeDialog::withBoard({});
    dialog->showIn(&scene());
    advance(0.2);
    dialog->answerWith(&answers, "first");
    EXPECT_TRUE(dialog->isClosing());
    advanceFrames(2);
    // The second answer is dropped, not queued: half a second later the log still holds only the
    // first.
    dialog->answerWith(&answers, "second");
    advance(0.5);
    EXPECT_EQ(answers, std::vector<std::string>{"first (on stage)"});
}

TEST_F(ModalLayerTest, AnAnswerMayTakeTheDialogDownItself) {
    // The delegate replaces its screen, say: the dialog is gone before the base would remove it.
    auto screen = Node::create();
    scene().addChild(screen);
    RefPtr<ProbeDialog> dialog = ProbeDialog::withBoard({});
    dialog->showIn(screen.get());
    ProbeDialog* raw = dialog.get();
    // Leaves the screen as the dialog's holder, so removing the screen inside the answer takes the
    // dialog down while its close is still running. `raw` must not be used after that.
    dialog.reset();
    advance(0.2);
    raw->close([&] {
        answers.push_back("answered");
        scene().removeChild(screen.get());
        screen.reset();
    });
    advance(0.3);
    EXPECT_EQ(answers, std::vector<std::string>{"answered"});
    EXPECT_EQ(findByName("ProbeDialog"), nullptr);
}

TEST_F(ModalLayerTest, ADialogTornDownWhilePoppingOutNeverAnswers) {
    addScreenBeneath();
    auto dialog = ProbeDialog::withBoard({});
    dialog->showIn(&scene());
    advance(0.2);
    dialog->answerWith(&answers, "late");
    advanceFrames(2);
    // The test still holds a reference, so the dialog is alive and its silence comes from leaving
    // the parent, not from being destroyed.
    dialog->removeFromParent();
    advance(0.5);
    EXPECT_TRUE(answers.empty());
    tap(Vec2(540, 960));
    EXPECT_EQ(heard, std::vector<std::string>{"touch"});
}

TEST_F(ModalLayerTest, WithoutABoardItAnswersAndGoesAtOnce) {
    auto dialog = makeRef<ProbeDialog>();
    dialog->showIn(&scene());
    // No board was given to popIn, so nothing has to shrink: the answer and the removal both
    // happen inside this call, without a frame passing.
    dialog->answerWith(&answers, "now");
    EXPECT_EQ(answers, std::vector<std::string>{"now (on stage)"});
    EXPECT_EQ(dialog->getParent(), nullptr);
}

TEST_F(ModalLayerTest, KeysReachTheDialogAndNeverTheScreenBeneath) {
    addScreenBeneath();
    auto dialog = ProbeDialog::withBoard({});
    dialog->showIn(&scene());
    pressKey(KeyCode::Back);
    pressKey(KeyCode::Space);
    EXPECT_EQ(dialog->keys, (std::vector<KeyCode>{KeyCode::Back, KeyCode::Space}));
    EXPECT_TRUE(heard.empty());
    // A dialog over the dialog takes the keys from it in turn.
    auto upper = ProbeDialog::withBoard({});
    // One above the default of 99, so this dialog hears keys first and the lower one's list stays
    // at two.
    upper->showIn(&scene(), 100);
    pressKey(KeyCode::Back);
    EXPECT_EQ(upper->keys, std::vector<KeyCode>{KeyCode::Back});
    EXPECT_EQ(dialog->keys.size(), 2u);
}

}  // namespace
