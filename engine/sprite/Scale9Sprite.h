#pragma once
// Scale9Sprite: a nine-slice picture (panels, buttons, bars) that stretches to any size while
// its corners keep their size.
//
// The cap insets give the stretchable centre of the frame (texels from its top-left corner).
// The edges stretch along one axis, the centre along both; when the preferred size is smaller
// than two corners, the corners shrink together rather than overlap.

#include <string>

#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"
#include "engine/sprite/SpriteFrame.h"

namespace engine {

class Scale9Sprite : public Node {
public:
    // A zero cap-inset rectangle takes the middle third of the frame each way.
    static RefPtr<Scale9Sprite> create(const std::string& file, const Rect& capInsets = Rect());
    static RefPtr<Scale9Sprite> createWithSpriteFrameName(const std::string& frameName,
                                                          const Rect& capInsets = Rect());
    static RefPtr<Scale9Sprite> createWithSpriteFrame(RefPtr<SpriteFrame> frame,
                                                      const Rect& capInsets = Rect());
    Scale9Sprite();

    void setPreferredSize(Size s) { setContentSize(s); }
    Size getPreferredSize() const { return getContentSize(); }
    void setCapInsets(const Rect& insets);
    const Rect& getCapInsets() const { return insets_; }
    SpriteFrame* getSpriteFrame() const { return frame_.get(); }
    void setSpriteFrame(RefPtr<SpriteFrame> frame);

    void draw(Renderer& renderer, const AffineTransform& toWorld) override;

private:
    RefPtr<SpriteFrame> frame_;
    Rect insets_;
};

}  // namespace engine
