#pragma once
// AtlasPacker: places the frames of one atlas on a skyline, tallest first, with a gap between
// frames so that filtering never bleeds a neighbour in.
//
// The sheet is as narrow as it can be among 512, 1024 and 2048 pixels while its height stays
// within 2048; frames are never rotated.

#include <optional>
#include <vector>

namespace content {

class AtlasPacker {
public:
    static constexpr int kMaxSide = 2048;
    static constexpr int kPadding = 2;

    struct Placement {
        int x = 0, y = 0;
    };
    struct Result {
        int width = 0, height = 0;
        std::vector<Placement> placements;  // in the order of the sizes given
    };
    struct Size {
        int width = 0, height = 0;
    };

    // Nullopt when the frames do not fit on one 2048 x 2048 sheet.
    static std::optional<Result> pack(const std::vector<Size>& sizes);
    // The share of a full sheet the frames cover, padding included.
    static double fill(const std::vector<Size>& sizes);

private:
    static std::optional<Result> packAtWidth(const std::vector<Size>& sizes, int width);
    static std::optional<Result> packInOrder(const std::vector<Size>& sizes,
                                             const std::vector<size_t>& order, int width);
};

}  // namespace content
