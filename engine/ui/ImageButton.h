#pragma once
// ImageButton: a push button drawn with pictures for its normal, pressed and disabled looks.
//
// The listener hears Began when a press starts on the button, Moved while the finger moves,
// and then either Ended, when the finger lifts inside the button, or Canceled, when it lifts
// outside, the touch is cancelled, or a scroll view around the button takes the touch over for
// a drag. The pressed look shows while the finger is inside. A disabled button shows its
// disabled look and ignores touches (they reach whatever is behind it). By default the button
// swallows the touches it claims.

#include <functional>
#include <string>

#include "engine/events/EventListener.h"
#include "engine/scene/Node.h"
#include "engine/sprite/Sprite.h"
#include "engine/ui/ImageSource.h"

namespace engine {

enum class TouchEventType { Began, Moved, Ended, Canceled };

class ImageButton : public Node {
public:
    using TouchCallback = std::function<void(ImageButton*, TouchEventType)>;

    // Null when the normal picture is missing; "" (or a missing picture) for the pressed or
    // disabled look falls back to the normal picture.
    static RefPtr<ImageButton> create(const std::string& normal, const std::string& pressed = "",
                                      const std::string& disabled = "",
                                      ImageSource source = ImageSource::File);
    static RefPtr<ImageButton> createWithFrames(RefPtr<SpriteFrame> normal,
                                                RefPtr<SpriteFrame> pressed = nullptr,
                                                RefPtr<SpriteFrame> disabled = nullptr);
    ImageButton();
    ~ImageButton() override;

    // Replaces the listener. It runs with the button kept alive, so it may remove the button.
    void addTouchEventListener(TouchCallback callback) { callback_ = std::move(callback); }

    void setEnabled(bool on);
    bool isEnabled() const { return enabled_; }
    void setSwallowTouches(bool on) { listener_->setSwallowTouches(on); }
    bool isSwallowTouches() const { return listener_->isSwallowTouches(); }
    // A small zoom of the pictures and title while pressed.
    void setPressedActionEnabled(bool on);
    bool isPressedActionEnabled() const { return zoomOnPress_; }
    // Showing the pressed look.
    bool isHighlighted() const { return highlighted_; }

    // An optional label (or any node) drawn over the pictures at the button's centre; null
    // removes it.
    void setTitleNode(RefPtr<Node> title);
    Node* getTitleNode() const { return title_.get(); }

    void onEnter() override;
    void onExit() override;

private:
    bool touchBegan(const Touch& touch);
    void touchMoved(const Touch& touch);
    void touchEnded(const Touch& touch);
    void touchCancelled(const Touch& touch);
    bool hits(Vec2 worldPoint) const;
    void setHighlighted(bool on);
    void updateLook();
    void finishPress(TouchEventType type);
    void notify(TouchEventType type);

    RefPtr<EventListenerTouchOneByOne> listener_;
    TouchCallback callback_;
    // Holds the pictures and the title, so the press zoom leaves the button's own size alone.
    RefPtr<Node> face_;
    RefPtr<Sprite> normal_, pressed_, disabled_;
    RefPtr<Node> title_;
    bool enabled_ = true;
    bool zoomOnPress_ = false;
    bool highlighted_ = false;
    bool tracking_ = false;
    int touchId_ = -1;
};

}  // namespace engine
