/*
 * Walks a built folder and collects every regular file except the stamp, then opens the atlas
 * descriptions among them to gather the frame names. One broken atlas fails the whole reading.
 */
#include "tools/content/ContentListing.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace content {

std::optional<ContentListing::Listing> ContentListing::read(const std::string& dir,
                                                            std::string& error) {
    if (!fs::is_directory(dir)) {
        error = dir + " is not a folder";
        return std::nullopt;
    }
    Listing listing;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        const std::string rel = fs::relative(entry.path(), dir).generic_string();
        // The build's own stamp is not content.
        if (rel == "content.stamp") continue;
        // Recorded before the filter below, so an atlas description appears as a file as well as
        // giving its frames.
        listing.files.push_back(rel);
        const std::string name = entry.path().filename().string();
        // rfind with position 0 tests for a prefix. Particle descriptions share the extension, and
        // a name such as halo.plist is left out here.
        if (entry.path().extension() != ".plist" || name.rfind("tarnwick_texture_", 0) != 0)
            continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        rapidjson::Document doc;
        if (doc.Parse(text.str().c_str()).HasParseError() || !doc.IsObject() ||
            !doc.HasMember("frames") || !doc["frames"].IsObject()) {
            error = rel + " is not an atlas description";
            return std::nullopt;
        }
        for (const auto& f : doc["frames"].GetObject())
            listing.frames.push_back(f.name.GetString());
    }
    // The walk's order is unspecified, so both lists are sorted for comparison.
    std::sort(listing.frames.begin(), listing.frames.end());
    std::sort(listing.files.begin(), listing.files.end());
    return listing;
}

}  // namespace content
