#pragma once
// Where lines sit inside a label's box: across (left, center, right) and down (top, center,
// bottom).

namespace engine {

enum class TextHAlignment { Left, Center, Right };
enum class TextVAlignment { Top, Center, Bottom };

}  // namespace engine
