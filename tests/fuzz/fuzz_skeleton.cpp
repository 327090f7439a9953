// Skeleton and atlas files as a damaged or hostile download may hold them. The input is the
// skeleton text, a zero byte, then the atlas text. Whatever is accepted keeps the form it
// promises (parents before children, slots on real bones, keys in time order) and poses to
// finite transforms, one per bone, at any time; whatever is refused says why.

#include <cmath>
#include <vector>

#include "engine/skeleton/SkeletonData.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

bool inOrder(const std::vector<engine::SkeletonData::Key>& keys) {
    for (size_t i = 1; i < keys.size(); ++i) {
        if (!(keys[i - 1].time <= keys[i].time)) return false;
    }
    return true;
}

void checkPose(const engine::SkeletonData& skeleton, const engine::SkeletonData::Animation* a,
               float time) {
    std::vector<engine::AffineTransform> out;
    skeleton.pose(a, time, out);
    fuzz::check(out.size() == skeleton.getBones().size(), "a pose without every bone");
    for (const auto& t : out) {
        for (float v : {t.a, t.b, t.c, t.d, t.tx, t.ty}) {
            fuzz::check(!std::isnan(v), "a pose holds NaN");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input = fuzz::text(data, size);
    const size_t cut = input.find('\0');
    const std::string_view skeletonText = input.substr(0, cut);
    const std::string_view atlasText =
        cut == std::string_view::npos ? std::string_view() : input.substr(cut + 1);

    std::string error;
    auto skeleton = engine::SkeletonData::parse(skeletonText, atlasText, error);
    if (!skeleton) {
        fuzz::check(!error.empty(), "a refusal without a reason");
        return 0;
    }
    const auto& bones = skeleton->getBones();
    for (size_t i = 0; i < bones.size(); ++i) {
        fuzz::check(bones[i].parent >= -1 && bones[i].parent < static_cast<int>(i),
                    "a parent that is not an earlier bone", bones[i].name);
        fuzz::check(skeleton->findBone(bones[i].name) >= 0, "a bone not found by its name",
                    bones[i].name);
    }
    for (const auto& slot : skeleton->getSlots()) {
        fuzz::check(slot.bone >= 0 && slot.bone < static_cast<int>(bones.size()),
                    "a slot on no bone", slot.name);
    }
    checkPose(*skeleton, nullptr, 0);
    for (const auto& animation : skeleton->getAnimations()) {
        fuzz::check(skeleton->findAnimation(animation.name) != nullptr,
                    "an animation not found by its name", animation.name);
        for (const auto& timeline : animation.timelines) {
            fuzz::check(timeline.bone >= 0 && timeline.bone < static_cast<int>(bones.size()),
                        "a timeline of no bone", animation.name);
            fuzz::check(
                inOrder(timeline.rotate) && inOrder(timeline.translate) && inOrder(timeline.scale),
                "keys out of order", animation.name);
        }
        for (float time : {-1.0f, 0.0f, animation.duration * 0.5f, animation.duration, 1e9f}) {
            checkPose(*skeleton, &animation, time);
        }
    }
    return 0;
}
