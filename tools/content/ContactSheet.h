#pragma once
// ContactSheet: one picture showing every frame (and picture file) of the catalog, each
// shrunk into a cell over a two-tone checker and labelled with its name, for looking the art
// over as a player would see it.

#include <string>
#include <vector>

#include "tools/content/FrameCatalog.h"

namespace content {

class ContactSheet {
public:
    // Only names starting with one of `prefixes` when any are given. False with `error` set
    // when nothing matches or the file cannot be written.
    static bool write(const FrameCatalog& catalog, const std::string& path,
                      const std::vector<std::string>& prefixes, std::string& error);
};

}  // namespace content
