#pragma once
// FontList: the fonts the game ships, read from content/fonts/fonts.txt.
//
// Each line names a file the game asks for ("Charcuterie_Block_Bold.ttf"), the freely licensed
// font of a Debian package it is made from, and that package. The build copies the font under
// the game's name and the package's copyright file beside it; a font that is not installed
// stops the build with the package to install.

#include <optional>
#include <string>
#include <vector>

namespace content {

class FontList {
public:
    struct Entry {
        std::string name;     // as the game asks for it
        std::string source;   // absolute path of the installed font
        std::string package;  // the Debian package that installs it
    };

    // Nullopt with `error` set when the list cannot be read or a line is malformed.
    static std::optional<FontList> load(const std::string& path, std::string& error);

    const std::vector<Entry>& entries() const { return entries_; }
    const Entry* find(const std::string& name) const;
    // The first entry whose source file is missing, or null.
    const Entry* firstMissing() const;
    // Copies every font to dir/<name> and each package's copyright file, kept in the sources
    // as licenceDir/<package>.txt, to dir/LICENSES/; false with `error` set on the first
    // failure.
    bool install(const std::string& dir, const std::string& licenceDir, std::string& error) const;

private:
    std::vector<Entry> entries_;
};

}  // namespace content
