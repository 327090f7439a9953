#pragma once
// ModalLayer: the small base of every modal dialog (and of the busy indicator).
//
// It is a dim layer over the whole visible screen that, while it is on stage and shown, claims
// and swallows every touch and every key, the back key included, so nothing beneath reacts.
// The dialog's own buttons are its children, so they still hear their touches first. On top
// of that it gives a dialog the three things they all do alike: pop the board in (scale from a
// small start to 1.1, then to 1.0), play the click sound of a button, and close: pop the board
// out, give the answer (the dialog's delegate call, made before the removal so the delegate
// still sees the dialog in its parent), then remove the dialog. A press while closing does
// nothing. The node name is the dialog's class name, which scripted runs report.
//
// Everything the dialog starts ends with it: its actions and schedules with the removal, its
// listeners and observers (Node::observe) with its destruction.
//
// A dialog derives like this:
//
//     class QuitLayer : public ModalLayer {
//     public:
//         static engine::RefPtr<QuitLayer> create() {
//             auto layer = engine::makeRef<QuitLayer>();
//             layer->init();
//             return layer;
//         }
//         QuitLayer() : ModalLayer("QuitLayer", engine::Color4B(0, 0, 0, 150)) {}
//         void setDelegate(QuitLayerDelegate* delegate) { delegate_ = delegate; }  // may be null
//
//     private:
//         void init() {
//             auto board = pictures::panel("bg_popup.png");
//             ...  // the board's buttons call okPressed()
//             addChild(board);
//             popIn(board.get(), {0.1f, 0.2f, 0.1f});  // from 0.1: up in 0.2 s, back in 0.1 s
//         }
//         void okPressed() {
//             if (isClosing()) return;
//             playClickSound();
//             close([this] { if (delegate_) delegate_->quitLayerDidQuit(this); });
//         }
//         QuitLayerDelegate* delegate_ = nullptr;
//     };
//
//     // In the screen:  auto quit = QuitLayer::create(); quit->setDelegate(this);
//     //                 quit->showIn(this);

#include <functional>
#include <string>

#include "engine/events/EventListener.h"
#include "engine/events/KeyCode.h"
#include "engine/math/Color.h"
#include "engine/scene/LayerColor.h"

class ModalLayer : public engine::LayerColor {
public:
    // Where dialogs sit over a screen.
    static constexpr int kZOrder = 99;
    // The click of every button press.
    static constexpr const char* kClickSound = "sfx_clickbutton.m4a";

    // How a board pops. In: from `smallScale` to 1.1 in `growSeconds`, then to 1.0 in
    // `settleSeconds`. Out: the same steps backwards (to 1.1 in `settleSeconds`, then to
    // `smallScale` in `growSeconds`).
    struct PopTimings {
        float smallScale = 0.01f;
        float growSeconds = 0.1f;
        float settleSeconds = 0.05f;
    };

    ~ModalLayer() override;

    // Adds the dialog to `parent` (the running screen, usually) at `zOrder`.
    void showIn(engine::Node* parent, int zOrder = kZOrder);

    // From the first close() until the dialog is gone.
    bool isClosing() const { return closing_; }
    // While the board grows in. Its buttons move outwards as it grows, so a press begun on one
    // may end beside it; scripted runs wait for the board to settle.
    bool isPoppingIn() const { return poppingIn_; }

    void onEnter() override;

protected:
    // `name` is the node name scripted runs know the dialog by: its class name. The layer
    // covers the visible screen in `dim` (its alpha is the opacity).
    ModalLayer(const std::string& name, engine::Color4B dim);

    // Starts the pop-in of `board` (a child, usually the dialog's panel) and remembers both for
    // the pop-out of close(). Actions wait until the dialog is on stage.
    void popIn(engine::Node* board, PopTimings timings);
    // For a dialog that appears at once: remembers `board` and its timings for the pop-out of
    // close() only.
    void setPopOut(engine::Node* board, PopTimings timings) {
        board_ = board;
        pop_ = timings;
    }

    // Through SoundManager, so the player's sound switch holds.
    static void playClickSound();

    // Pops the board out (at once when there is none), then runs `answer` (may be null), then
    // removes the dialog, unless `answer` already took it off its parent. Does nothing while
    // already closing. The dialog stays modal until it is gone; when it is torn down before
    // the pop-out ends (its screen went), `answer` never runs.
    void close(std::function<void()> answer);

    // The back key (the desktop's Escape, a controller's Start or B) runs `cancel` while the
    // dialog is on top and not closing: a dialog with a plain way out (its close or exit
    // button) hands that here. Without it the back key is swallowed and does nothing, as the
    // message and buy popups want.
    void closesOnBack(std::function<void()> cancel) { backAction_ = std::move(cancel); }

    // A key released while the dialog is on top. Every key is swallowed whatever this does;
    // the default runs the back action of closesOnBack().
    virtual void keyReleased(engine::KeyCode key);

private:
    bool touchBegan(const engine::Touch& touch);
    void touchIgnored(const engine::Touch& touch);

    engine::RefPtr<engine::EventListenerTouchOneByOne> touchListener_;
    engine::RefPtr<engine::EventListenerKeyboard> keyListener_;
    engine::RefPtr<engine::Node> board_;
    std::function<void()> backAction_;
    PopTimings pop_;
    bool closing_ = false;
    bool poppingIn_ = false;
};
