#pragma once
// ContentListing: what a built content folder holds, one name a line: every frame of its
// atlases by frame name, then every file by its path inside the folder.

#include <optional>
#include <string>
#include <vector>

namespace content {

class ContentListing {
public:
    struct Listing {
        std::vector<std::string> frames;  // sorted
        std::vector<std::string> files;   // sorted, "/" separated
    };
    // Nullopt with `error` set when the folder is missing or an atlas description is not of
    // our form.
    static std::optional<Listing> read(const std::string& dir, std::string& error);
};

}  // namespace content
