#pragma once
// Where a widget's picture comes from: a picture file or a named frame of a loaded atlas.

#include <string>

#include "engine/base/Ref.h"
#include "engine/sprite/SpriteFrame.h"

namespace engine {

enum class ImageSource { File, Frame };

// The frame for `name`; null when the name is empty or nothing of that name exists.
RefPtr<SpriteFrame> loadImageFrame(const std::string& name, ImageSource source);

}  // namespace engine
