/*
 * Stores frames and pictures in the order added and searches them one by one.
 */
#include "tools/content/FrameCatalog.h"

#include <set>

namespace content {

void FrameCatalog::addFrame(const std::string& name, Atlas atlas, int width, int height,
                            Painter paint) {
    frames_.push_back(Frame{name, atlas, width, height, std::move(paint)});
}

void FrameCatalog::addPicture(const std::string& path, int width, int height, Painter paint) {
    pictures_.push_back(Picture{path, width, height, std::move(paint)});
}

// Points into frames_, so a later addFrame() may invalidate it.
const FrameCatalog::Frame* FrameCatalog::findFrame(const std::string& name) const {
    for (const auto& f : frames_)
        if (f.name == name) return &f;
    return nullptr;
}

std::string FrameCatalog::firstDuplicate() const {
    std::set<std::string> seen;
    for (const auto& f : frames_)
        if (!seen.insert(f.name).second) return f.name;
    // Frame names and picture paths are separate sets: the same string may occur once in each.
    seen.clear();
    for (const auto& p : pictures_)
        if (!seen.insert(p.path).second) return p.path;
    return "";
}

}  // namespace content
