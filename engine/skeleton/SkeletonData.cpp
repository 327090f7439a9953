/*
 * Turns skeleton and atlas JSON into checked bones, slots and animations linked by index, and
 * computes bone transforms from them. create resolves and reads the files, hands their texts to
 * parse, then loads the picture and checks the slots' regions against its size. parse reads the
 * atlas, bones, slots and animations in that order, because slots are looked up in the first two
 * and animations in the bones. The first fault returns null, so a partly filled object is not
 * handed out. pose relies on what parse has checked: valid bone indices, parents before children
 * and key times in order.
 */
#include "engine/skeleton/SkeletonData.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "engine/render/TextureCache.h"
#include "engine/storage/FileUtils.h"

namespace engine {

namespace {

using Json = rapidjson::Value;

// Far beyond any character we draw, near enough to keep a float meaningful.
constexpr double kLimit = 1e6;

// Passes the view's length along, so the text needs no terminating zero. An array or a plain value
// at the top level fails just as broken JSON does.
bool parseObject(std::string_view text, rapidjson::Document& doc) {
    // Iterative, so that deeply nested input cannot exhaust the stack.
    doc.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    return !doc.HasParseError() && doc.IsObject();
}

// FindMember requires an object, so callers test IsObject first. A key whose value is JSON null
// still gives a pointer, not nullptr, and then fails the caller's type check instead of counting
// as absent.
const Json* member(const Json& obj, const char* key) {
    auto it = obj.FindMember(key);
    return it == obj.MemberEnd() ? nullptr : &it->value;
}

// The range is tested on the double, before narrowing, so the cast cannot overflow. Exactly 1e6
// passes; a number written as a string does not.
std::optional<float> finite(const Json& v) {
    if (!v.IsNumber()) return std::nullopt;
    const double d = v.GetDouble();
    if (!std::isfinite(d) || std::fabs(d) > kLimit) return std::nullopt;
    return static_cast<float>(d);
}

// An optional number field: absent leaves `out`, anything but a sane number is a fault.
bool readNumber(const Json& obj, const char* key, float& out) {
    const Json* v = member(obj, key);
    if (!v) return true;
    auto f = finite(*v);
    if (f) out = *f;
    return f.has_value();
}

// A missing field, one that is not a string and an empty string all give nullopt, so callers
// cannot tell these apart.
std::optional<std::string> readName(const Json& obj, const char* key) {
    const Json* v = member(obj, key);
    if (!v || !v->IsString() || v->GetStringLength() == 0) return std::nullopt;
    return std::string(v->GetString(), v->GetStringLength());
}

// Keys of `width` numbers each (time first), times from 0 and not decreasing.
bool readKeys(const Json& list, unsigned width, std::vector<SkeletonData::Key>& out) {
    if (!list.IsArray()) return false;
    for (const Json& k : list.GetArray()) {
        if (!k.IsArray() || k.Size() != width) return false;
        // Rotate keys are two numbers wide and leave n[2] at 0, which becomes the key's unused b.
        float n[3] = {0, 0, 0};
        for (unsigned i = 0; i < width; ++i) {
            auto f = finite(k[i]);
            if (!f) return false;
            n[i] = *f;
        }
        // Equal times pass on purpose, as they make a jump. sample depends on this order for its
        // binary search.
        if (n[0] < 0 || (!out.empty() && n[0] < out.back().time)) return false;
        out.push_back({n[0], n[1], n[2]});
    }
    return true;
}

// The value of a timeline at time t, linear between keys and held beyond them.
void sample(const std::vector<SkeletonData::Key>& keys, float t, float& a, float& b) {
    // An empty timeline leaves a and b as the caller set them, which is how pose keeps its neutral
    // offsets.
    if (keys.empty()) return;
    if (t <= keys.front().time) {
        a = keys.front().a, b = keys.front().b;
        return;
    }
    if (t >= keys.back().time) {
        a = keys.back().a, b = keys.back().b;
        return;
    }
    // Here t lies strictly between the first and last key times, so next is neither begin nor end
    // and next - 1 exists. For keys [0, 0], [0.4, 4], [0.8, 0] and t = 0.5, k0 is the second key
    // and k1 the third; f is 0.25 and the value 4 + (0 - 4) * 0.25 = 3.
    auto next =
        std::upper_bound(keys.begin(), keys.end(), t,
                         [](float time, const SkeletonData::Key& k) { return time < k.time; });
    const auto& k1 = *next;
    const auto& k0 = *(next - 1);
    const float f = (t - k0.time) / (k1.time - k0.time);  // k1.time > t >= k0.time
    a = k0.a + (k1.a - k0.a) * f;
    b = k0.b + (k1.b - k0.b) * f;
}

// Keeps the trailing slash so a file name can be appended directly: "a/b.json" gives "a/", and a
// bare "b.json" gives an empty string.
std::string folderOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

RefPtr<SkeletonData> SkeletonData::parse(std::string_view skeletonJson, std::string_view atlasJson,
                                         std::string& error) {
    auto data = makeRef<SkeletonData>();
    auto fail = [&](std::string message) {
        error = std::move(message);
        return RefPtr<SkeletonData>();
    };

    // The atlas first: slots are checked against its regions.
    rapidjson::Document atlas;
    if (!parseObject(atlasJson, atlas)) return fail("the atlas is not a JSON object");
    auto image = readName(atlas, "image");
    if (!image) return fail("the atlas names no image");
    data->image_ = *image;
    const Json* regionList = member(atlas, "regions");
    if (!regionList || !regionList->IsObject()) return fail("the atlas has no \"regions\" object");
    std::unordered_map<std::string, Rect> regions;
    for (const auto& r : regionList->GetObject()) {
        const std::string name(r.name.GetString(), r.name.GetStringLength());
        const Json& v = r.value;
        bool ok = v.IsArray() && v.Size() == 4;
        float n[4] = {0, 0, 0, 0};
        // ok in the loop condition keeps v[i] from being read when v is not an array of four, and
        // stops at the first bad number.
        for (unsigned i = 0; ok && i < 4; ++i) {
            auto f = finite(v[i]);
            ok = f && *f >= 0;
            if (ok) n[i] = *f;
        }
        // x and y may be 0, but a region must have a width and a height.
        if (!ok || n[2] <= 0 || n[3] <= 0)
            return fail("atlas region " + name + " is not [x, y, w, h]");
        // A region name given twice keeps the later rectangle, whereas a repeated bone name is
        // refused.
        regions[name] = Rect(n[0], n[1], n[2], n[3]);
    }

    rapidjson::Document doc;
    if (!parseObject(skeletonJson, doc)) return fail("the skeleton is not a JSON object");

    const Json* bones = member(doc, "bones");
    if (!bones || !bones->IsArray() || bones->Empty()) return fail("no \"bones\" array");
    for (const Json& b : bones->GetArray()) {
        if (!b.IsObject()) return fail("a bone is not an object");
        auto name = readName(b, "name");
        if (!name) return fail("a bone without a name");
        // Parents, slots and timelines find bones by name, and findBone returns the first match,
        // so a second bone of the same name could not be reached.
        if (data->findBone(*name) >= 0) return fail("two bones are called " + *name);
        Bone bone;
        bone.name = *name;
        if (const Json* p = member(b, "parent")) {
            if (!p->IsString()) return fail("bone " + *name + ": its parent is not a name");
            // Only earlier bones are known yet, so a later parent, the bone itself or a cycle
            // all end here.
            bone.parent = data->findBone(p->GetString());
            if (bone.parent < 0)
                return fail("bone " + *name + ": parent " + p->GetString() +
                            " is missing or comes later");
        }
        if (!readNumber(b, "x", bone.x) || !readNumber(b, "y", bone.y) ||
            !readNumber(b, "rotation", bone.rotation) || !readNumber(b, "scaleX", bone.scaleX) ||
            !readNumber(b, "scaleY", bone.scaleY))
            return fail("bone " + *name + ": a field is not a number");
        data->bones_.push_back(std::move(bone));
    }

    if (const Json* slots = member(doc, "slots")) {
        if (!slots->IsArray()) return fail("\"slots\" is not an array");
        for (const Json& s : slots->GetArray()) {
            if (!s.IsObject()) return fail("a slot is not an object");
            auto bone = readName(s, "bone");
            auto region = readName(s, "region");
            if (!bone || !region) return fail("a slot without a bone or a region");
            Slot slot;
            // A slot without a usable name takes its region's. Slot names are not checked for
            // duplicates, so they need not be unique.
            slot.name = readName(s, "name").value_or(*region);
            slot.bone = data->findBone(*bone);
            if (slot.bone < 0) return fail("slot " + slot.name + ": no bone " + *bone);
            auto it = regions.find(*region);
            if (it == regions.end()) return fail("slot " + slot.name + ": no region " + *region);
            // Copied into the slot, because the regions map ends with this function. Whether the
            // rectangle fits the picture is tested only in create, where the picture is known.
            slot.region = it->second;
            if (!readNumber(s, "x", slot.x) || !readNumber(s, "y", slot.y))
                return fail("slot " + slot.name + ": a field is not a number");
            data->slots_.push_back(std::move(slot));
        }
    }

    if (const Json* anims = member(doc, "animations")) {
        if (!anims->IsObject()) return fail("\"animations\" is not an object");
        for (const auto& a : anims->GetObject()) {
            Animation anim;
            anim.name.assign(a.name.GetString(), a.name.GetStringLength());
            auto bad = [&](const std::string& what) {
                return fail("animation " + anim.name + ": " + what);
            };
            if (!a.value.IsObject()) return bad("not an object");
            const Json* timelines = member(a.value, "bones");
            if (timelines && !timelines->IsObject()) return bad("\"bones\" is not an object");
            float last = 0;
            if (timelines) {
                for (const auto& t : timelines->GetObject()) {
                    const std::string bone(t.name.GetString(), t.name.GetStringLength());
                    BoneTimeline line;
                    line.bone = data->findBone(bone);
                    if (line.bone < 0) return bad("no bone " + bone);
                    if (!t.value.IsObject()) return bad(bone + " is not an object");
                    const Json* r = member(t.value, "rotate");
                    const Json* m = member(t.value, "translate");
                    const Json* s = member(t.value, "scale");
                    // A kind of key that is absent leaves its vector empty, and sample then skips
                    // it. Rotate takes time and one value, the other two time and a pair.
                    if ((r && !readKeys(*r, 2, line.rotate)) ||
                        (m && !readKeys(*m, 3, line.translate)) ||
                        (s && !readKeys(*s, 3, line.scale)))
                        return bad(bone + ": keys are not [time, value...] in time order");
                    for (const auto* keys : {&line.rotate, &line.translate, &line.scale})
                        if (!keys->empty()) last = std::max(last, keys->back().time);
                    anim.timelines.push_back(std::move(line));
                }
            }
            // Set before readNumber, which leaves it alone when the field is absent. A given
            // duration may be shorter or longer than the keys. With neither keys nor a duration it
            // is 0, which a caller that wraps time has to allow for.
            anim.duration = last;
            if (!readNumber(a.value, "duration", anim.duration) || anim.duration < 0)
                return bad("its duration is not a time");
            data->animations_.push_back(std::move(anim));
        }
    }
    return data;
}

RefPtr<SkeletonData> SkeletonData::create(const std::string& skeletonFile,
                                          const std::string& atlasFile) {
    auto* fu = FileUtils::getInstance();
    auto fail = [&](const std::string& message) {
        std::fprintf(stderr, "engine: skeleton %s: %s\n", skeletonFile.c_str(), message.c_str());
        return RefPtr<SkeletonData>();
    };
    // An empty path stands for a missing file from here on: an empty file name is not looked up,
    // and an empty result is not read.
    const std::string skeletonPath =
        skeletonFile.empty() ? "" : fu->fullPathForFilename(skeletonFile);
    const std::string atlasPath = atlasFile.empty() ? "" : fu->fullPathForFilename(atlasFile);
    auto skeletonText = skeletonPath.empty() ? std::nullopt : fu->getStringFromFile(skeletonPath);
    if (!skeletonText) return fail("the file is missing");
    auto atlasText = atlasPath.empty() ? std::nullopt : fu->getStringFromFile(atlasPath);
    if (!atlasText) return fail("atlas " + atlasFile + " is missing");

    std::string error;
    RefPtr<SkeletonData> data = parse(*skeletonText, *atlasText, error);
    if (!data) return fail(error);

    const std::string& image = data->image_;
    // The name is appended to the atlas's folder, so a leading slash and ".." anywhere in it are
    // refused, even inside a name such as "a..b.png". image[0] exists because readName turns down
    // empty names.
    if (image.find("..") != std::string::npos || image[0] == '/')
        return fail("atlas picture " + image + " is not a plain name");
    std::string picture = folderOf(atlasPath) + image;
    if (!fu->isFileExist(picture)) picture = fu->fullPathForFilename(image);
    if (picture.empty()) return fail("atlas picture " + image + " is missing");
    data->texture_ = TextureCache::getInstance()->addImage(picture);
    // The texture cache has said why already.
    if (!data->texture_) return RefPtr<SkeletonData>();
    const Rect sheet(0, 0, data->texture_->getContentSize().width,
                     data->texture_->getContentSize().height);
    // Only regions that a slot shows are measured; an unused one may exceed the picture. In a
    // picture 512 wide, a region at x 500 may be 12 wide but not 13.
    for (const Slot& s : data->slots_)
        if (s.region.getMaxX() > sheet.getMaxX() || s.region.getMaxY() > sheet.getMaxY())
            return fail("slot " + s.name + " reaches outside " + image);
    return data;
}

// The result points into animations_, so it must not outlive this object. Of two animations with
// the same name, the first is found.
const SkeletonData::Animation* SkeletonData::findAnimation(const std::string& name) const {
    for (const Animation& a : animations_)
        if (a.name == name) return &a;
    return nullptr;
}

// A linear search over the bones read so far; parse calls it while bones_ is still growing, and
// that is what limits a parent to an earlier bone.
int SkeletonData::findBone(const std::string& name) const {
    for (size_t i = 0; i < bones_.size(); ++i)
        if (bones_[i].name == name) return static_cast<int>(i);
    return -1;
}

// Works in two passes: sample an offset for each bone, then combine it with the rest pose and the
// parent's result. The animation must belong to this object, as its bone indices are used
// unchecked. out is resized to the bone count, so a caller can reuse one vector from frame to
// frame.
void SkeletonData::pose(const Animation* animation, float time,
                        std::vector<AffineTransform>& out) const {
    struct Offset {
        // Neutral values, 0 to add and 1 to multiply, so a bone without keys stays in its rest
        // pose.
        float rotation = 0, x = 0, y = 0, sx = 1, sy = 1;
    };
    std::vector<Offset> offsets(bones_.size());
    if (animation) {
        for (const BoneTimeline& line : animation->timelines) {
            Offset& o = offsets[static_cast<size_t>(line.bone)];
            float unused = 0;
            sample(line.rotate, time, o.rotation, unused);
            sample(line.translate, time, o.x, o.y);
            sample(line.scale, time, o.sx, o.sy);
        }
    }
    out.resize(bones_.size());
    for (size_t i = 0; i < bones_.size(); ++i) {
        const Bone& b = bones_[i];
        const Offset& o = offsets[i];
        // The rightmost factor applies first: scale, then rotation, then the move. For the head in
        // the header's example, "talking" at 0.2 s is halfway to the second keys, giving y 260 + 3
        // = 263, rotation 0 + 2 = 2 degrees and a vertical scale of 1 * 1.15.
        const AffineTransform local = AffineTransform::translation(b.x + o.x, b.y + o.y) *
                                      AffineTransform::rotation(b.rotation + o.rotation) *
                                      AffineTransform::scale(b.scaleX * o.sx, b.scaleY * o.sy);
        // Parents come first, so theirs is already done.
        out[i] = b.parent < 0 ? local : out[static_cast<size_t>(b.parent)] * local;
    }
}

}  // namespace engine
