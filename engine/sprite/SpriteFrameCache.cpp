/*
 * Loads atlas descriptions and keeps their frames by name in one table shared by the atlases. A
 * second table remembers which names each description added, so that one atlas can be removed by
 * itself. While the cache exists, a hook it installs in TextureCache reports the textures whose
 * frames have no holder but this cache. Nothing here takes a lock.
 */
#include "engine/sprite/SpriteFrameCache.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "engine/render/TextureCache.h"
#include "engine/storage/FileUtils.h"

namespace engine {

namespace {
// The slot is built on the first call, so it does not depend on the order in which globals are
// initialised.
std::unique_ptr<SpriteFrameCache>& instance() {
    static std::unique_ptr<SpriteFrameCache> cache;
    return cache;
}

// Keeps the slash so that a file name can be appended directly: "ui/a.plist" gives "ui/", and
// "a.plist" gives an empty string.
std::string folderOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Writes out only on success. The range is tested on the double, before narrowing to float; [0, 0,
// 64, 32] passes, while [0, 0, 0, 32] fails for its zero width.
bool readRect(const rapidjson::Value& v, Rect& out) {
    if (!v.IsArray() || v.Size() != 4) return false;
    float n[4];
    for (rapidjson::SizeType i = 0; i < 4; ++i) {
        if (!v[i].IsNumber()) return false;
        double d = v[i].GetDouble();
        if (!std::isfinite(d) || d < 0 || d > 65536) return false;
        n[i] = static_cast<float>(d);
    }
    if (n[2] <= 0 || n[3] <= 0) return false;
    out = Rect(n[0], n[1], n[2], n[3]);
    return true;
}
}  // namespace

SpriteFrameCache* SpriteFrameCache::getInstance() {
    // The constructor is private, so std::make_unique could not call it.
    if (!instance()) instance().reset(new SpriteFrameCache());
    return instance().get();
}

void SpriteFrameCache::destroyInstance() {
    instance().reset();
}

SpriteFrameCache::SpriteFrameCache() {
    TextureCache::countCachedHolders = [this](TextureCache::Holders& holders) {
        // A frame stored under several names is held once per name.
        std::unordered_map<const SpriteFrame*, int> stored;
        for (const auto& [name, frame] : frames_) ++stored[frame.get()];
        for (const auto& [frame, count] : stored) {
            // Equal counts mean that nothing outside this cache holds the frame. A frame stored
            // under two names with a count of 2 adds one holder to its texture, because it holds
            // the texture once; a sprite showing it raises the count to 3, and it adds none.
            if (frame->getReferenceCount() == count && frame->getTexture()) {
                ++holders[frame->getTexture()];
            }
        }
    };
}

SpriteFrameCache::~SpriteFrameCache() {
    // The hook captured this, so it must not outlive the cache.
    TextureCache::countCachedHolders = nullptr;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& atlasFile) {
    auto* fu = FileUtils::getInstance();
    const std::string full = fu->fullPathForFilename(atlasFile);
    auto text = full.empty() ? std::nullopt : fu->getStringFromFile(full);
    if (!text) {
        std::fprintf(stderr, "engine: atlas %s is missing\n", atlasFile.c_str());
        return false;
    }
    rapidjson::Document doc;
    // The iterative parser does not recurse, so deeply nested input cannot exhaust the call stack.
    doc.Parse<rapidjson::kParseIterativeFlag>(text->data(), text->size());
    // Each HasMember test comes before its lookup, because RapidJSON's operator[] requires the
    // member to exist.
    if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("texture") ||
        !doc["texture"].IsString() || !doc.HasMember("frames") || !doc["frames"].IsObject()) {
        std::fprintf(stderr, "engine: atlas %s is not an atlas description\n", atlasFile.c_str());
        return false;
    }
    const std::string picture = doc["texture"].GetString();
    if (picture.empty() || picture.find("..") != std::string::npos) return false;
    auto* tc = TextureCache::getInstance();
    RefPtr<Texture> texture;
    // For "ui/a.plist" naming "a.png", "ui/a.png" is tried first. An absolute name skips this
    // step, and a picture that fails to load here is tried again by its plain name below.
    if (picture[0] != '/' && fu->isFileExist(folderOf(full) + picture)) {
        texture = tc->addImage(folderOf(full) + picture);
    }
    if (!texture) texture = tc->addImage(picture);
    if (!texture) return false;

    std::vector<std::string> names;
    for (auto it = doc["frames"].MemberBegin(); it != doc["frames"].MemberEnd(); ++it) {
        Rect r;
        // A bad entry is skipped without failing the load, so the result can be true even when no
        // frame was added.
        if (!it->name.IsString() || !readRect(it->value, r)) continue;
        auto frame = SpriteFrame::create(texture, r);
        // A rectangle lying wholly outside the picture has been clipped to nothing by
        // SpriteFrame::create.
        if (!frame || frame->getRect().size.width <= 0 || frame->getRect().size.height <= 0)
            continue;
        // Passing the length keeps a name whole even if it contains a null character, which JSON
        // can escape.
        std::string name(it->name.GetString(), it->name.GetStringLength());
        frames_[name] = frame;
        names.push_back(std::move(name));
    }
    // The key is the name as the caller wrote it, not the full path, so removal and isAtlasLoaded
    // need the same spelling.
    framesByAtlas_[atlasFile] = std::move(names);
    return true;
}

void SpriteFrameCache::addSpriteFrame(RefPtr<SpriteFrame> frame, const std::string& name) {
    // Refusing null here lets the texture hook use each stored frame without a test.
    if (frame) frames_[name] = std::move(frame);
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = frames_.find(name);
    // The pointer is borrowed; a caller that keeps it past a removal needs its own reference.
    return it == frames_.end() ? nullptr : it->second.get();
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& atlasFile) {
    auto it = framesByAtlas_.find(atlasFile);
    if (it == framesByAtlas_.end()) return;
    // Sprites that show one of these frames keep it through their own reference.
    for (auto& n : it->second) frames_.erase(n);
    framesByAtlas_.erase(it);
}

void SpriteFrameCache::removeAllSpriteFrames() {
    frames_.clear();
    framesByAtlas_.clear();
}

std::vector<std::string> SpriteFrameCache::getFrameNames() const {
    std::vector<std::string> names;
    names.reserve(frames_.size());
    for (auto& [n, f] : frames_) names.push_back(n);
    // The hash map has no fixed order; sorting makes the list repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

bool SpriteFrameCache::isAtlasLoaded(const std::string& atlasFile) const {
    return framesByAtlas_.count(atlasFile) > 0;
}

}  // namespace engine
