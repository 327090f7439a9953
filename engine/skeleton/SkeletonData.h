#pragma once
// SkeletonData: a jointed character read from our skeleton file and its atlas, shared by every
// node that shows it. It knows the bones' rest pose, which picture each slot shows on which
// bone, and the animations that move the bones; posing is a pure function of an animation and
// a time, so a SkeletonNode only keeps the clock.
//
// The skeleton file (JSON):
//   {
//     "bones": [                      parents first: a bone names only an earlier bone
//       {"name": "root"},
//       {"name": "head", "parent": "root", "x": 0, "y": 260, "rotation": 0,
//        "scaleX": 1, "scaleY": 1}
//     ],
//     "slots": [                      drawing order, back to front
//       {"name": "face", "bone": "head", "region": "face", "x": 0, "y": 40}
//     ],
//     "animations": {
//       "talking": {"duration": 0.8, "bones": {
//         "head": {"rotate": [[0, 0], [0.4, 4], [0.8, 0]],
//                  "translate": [[0, 0, 0], [0.4, 0, 6], [0.8, 0, 0]],
//                  "scale": [[0, 1, 1], [0.4, 1, 1.3], [0.8, 1, 1]]}}}
//     }
//   }
// Lengths are design units at scale 1, y up; rotations are degrees, clockwise, as a node's.
// A bone's place in its parent is translate(x, y) * rotate(rotation) * scale(scaleX, scaleY);
// every field but "name" may be left out (0, or 1 for the scales). A slot draws its atlas
// region upright in its bone's space, centred on (x, y), at the region's size in pixels.
//
// An animation moves bones relative to their rest pose: "rotate" keys [time, degrees] add to
// the rotation, "translate" keys [time, x, y] add to the position, "scale" keys [time, sx, sy]
// multiply the scales. Between two keys the value is linear in time (degrees as written, so 350
// to 370 turns 20 degrees); before the first key it holds the first, after the last the last.
// Key times are seconds, not decreasing (two keys at one time make a jump). "duration" is where
// a loop wraps; left out, it is the time of the last key.
//
// The atlas file (JSON), regions in pixels from the picture's top-left corner:
//   {"image": "Vevido.png", "regions": {"face": [x, y, width, height], ...}}
// The picture is looked for next to the atlas file first, then through the search paths.
//
// Anything not of this form is refused as a whole: a number where a name belongs, a parent
// that is missing or comes later (which rules out cycles), a slot on an unknown bone or region,
// an animation of an unknown bone, keys out of order.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/math/AffineTransform.h"
#include "engine/math/Rect.h"
#include "engine/render/Texture.h"

namespace engine {

class SkeletonData : public Ref {
public:
    struct Bone {
        std::string name;
        int parent = -1;  // index of an earlier bone; -1 for a root
        float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
    };
    struct Slot {
        std::string name;
        int bone = 0;
        Rect region;  // pixels of the picture, from its top-left corner
        float x = 0, y = 0;
    };
    // One key: rotate uses a; translate and scale use a and b.
    struct Key {
        float time = 0, a = 0, b = 0;
    };
    struct BoneTimeline {
        int bone = 0;
        std::vector<Key> rotate, translate, scale;
    };
    struct Animation {
        std::string name;
        float duration = 0;
        std::vector<BoneTimeline> timelines;
    };

    // The skeleton and atlas files found through the search paths, with the atlas's picture;
    // null and one log line when either is missing or not of our form, or the picture does
    // not load or is too small for a region.
    static RefPtr<SkeletonData> create(const std::string& skeletonFile,
                                       const std::string& atlasFile);
    // The same from texts, without a picture (the content tool checks what it writes this
    // way). Null with `error` set on any fault.
    static RefPtr<SkeletonData> parse(std::string_view skeletonJson, std::string_view atlasJson,
                                      std::string& error);

    const std::vector<Bone>& getBones() const { return bones_; }
    const std::vector<Slot>& getSlots() const { return slots_; }
    const std::vector<Animation>& getAnimations() const { return animations_; }
    // Null when there is none of that name.
    const Animation* findAnimation(const std::string& name) const;
    // -1 when there is none of that name.
    int findBone(const std::string& name) const;
    // The atlas's picture file as the atlas names it, and its texture (null after parse()).
    const std::string& getImageName() const { return image_; }
    Texture* getTexture() const { return texture_.get(); }

    // Every bone's bone-to-skeleton transform, in bone order, for `animation` at `time`
    // (seconds from its start, taken as is: looping is the caller's business). Null
    // `animation` is the rest pose.
    void pose(const Animation* animation, float time, std::vector<AffineTransform>& out) const;

    SkeletonData() = default;

private:
    std::vector<Bone> bones_;
    std::vector<Slot> slots_;
    std::vector<Animation> animations_;
    std::string image_;
    RefPtr<Texture> texture_;
};

}  // namespace engine
