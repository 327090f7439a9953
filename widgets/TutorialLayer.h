#pragma once
// TutorialLayer: the dimmed overlay that teaches the game, and shows the one-time explanations
// of the time-attack, campaign, puzzle and endless modes.
//
// Each step shows a message, and where it helps a pointing hand, an arrow and the talking guide
// character. The overlay recognises the gesture the step asks for (a tap, a swipe left, right or
// down, any touch at all, or the step-1 button) and reports it to its delegate, which makes the
// real move on the board and then shows the next step; the overlay never moves on by itself.
// Touches that begin in the top fifth of the screen are left alone so the screen's own controls
// there stay usable; every other touch is claimed and kept from the screen beneath. Screens add
// it at z-order 10.
//
// Once a step's gesture is recognised the overlay is busy, and ignores gestures until half a
// second after the next step is shown: one swipe never completes two steps.

#include "engine/math/Size.h"
#include "engine/math/Vec2.h"
#include "engine/scene/LayerColor.h"
#include "engine/skeleton/SkeletonData.h"
#include "engine/sprite/Sprite.h"
#include "engine/text/Label.h"
#include "widgets/TutorialLayerDelegate.h"

namespace engine {
class EventListenerTouchOneByOne;
class Touch;
}  // namespace engine

class TutorialLayer : public engine::LayerColor {
public:
    // The pressable copy of the home menu's single-mode button (step 1), a menu.
    static constexpr int kTagButton = 231;
    // The guide character of the step.
    static constexpr int kTagGuide = 232;
    // The picture of the item the finished tutorial gives (step 15).
    static constexpr int kTagItemPicture = 233;

    // Black at opacity 200 over the visible area, nothing shown yet, not busy, no delegate.
    static engine::RefPtr<TutorialLayer> create();
    TutorialLayer();
    ~TutorialLayer() override;

    // Clears what was on show and shows step `step`: 1 and 2 on the home menu, 3 to 15 on the
    // play screen, 30, 40, 53 and 60 the introductions of time attack, campaign, puzzles and
    // endless. An unknown step shows nothing but still counts as the current one. Clears busy
    // 0.5 s later and tells the delegate the step started.
    void setTutorialStep(int step);
    int getTutorialStep() const { return step_; }
    // Takes the current step off the screen: button, guide and item picture go, the message,
    // hand and arrow are hidden, the hand stops and both lose their rotation.
    void finishCurrentTutorial();

    // Not owned, may be null. The delegate is only called from inside setTutorialStep and from
    // the overlay's touch handling, never from a timer, so it must stay alive (or be unset)
    // while the overlay is in a running scene; the screens that use it are its parent.
    void setDelegate(TutorialLayerDelegate* delegate) { delegate_ = delegate; }
    TutorialLayerDelegate* getDelegate() const { return delegate_; }

    // A completed gesture is being handled; gestures are ignored meanwhile.
    bool isBusy() const { return busy_; }

    // The parts a step shows; they live as long as the overlay. The label is null when the
    // message font is missing.
    engine::Label* getMessageLabel() const { return label_.get(); }
    engine::Sprite* getHand() const { return hand_.get(); }
    engine::Sprite* getArrow() const { return arrow_.get(); }

    void onEnter() override;
    void onExit() override;

private:
    void init();
    void showGuide(engine::Vec2 at, bool mirrored);
    void showButton();
    void showItemPicture();
    void swingHand(engine::Vec2 offset);

    // Busy until half a second after the next step is shown.
    void goBusy();
    // The step's gesture was made: clear it, go busy, tell the delegate.
    void completeStep();
    void completeAll();

    bool touchBegan(const engine::Touch& touch);
    void touchMoved(const engine::Touch& touch);
    void touchEnded(const engine::Touch& touch);
    void touchCancelled(const engine::Touch& touch);
    void forgetTouch();

    int step_ = 0;
    TutorialLayerDelegate* delegate_ = nullptr;
    engine::RefPtr<engine::Label> label_;
    engine::RefPtr<engine::Sprite> hand_;
    engine::RefPtr<engine::Sprite> arrow_;
    // Loaded once with the overlay; null when the guide's files are missing.
    engine::RefPtr<engine::SkeletonData> guide_;
    engine::Size visibleSize_;
    engine::Vec2 visibleOrigin_;

    bool busy_ = false;
    bool moved_ = false;
    bool swiped_ = false;
    // Where the horizontal distance of the current touch is measured from.
    engine::Vec2 reference_;
    // The touch the gesture is read from; -1 when none. Other fingers are claimed but ignored.
    int touchId_ = -1;

    engine::RefPtr<engine::EventListenerTouchOneByOne> listener_;
};
