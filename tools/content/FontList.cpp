/*
 * Reads the font table and serves it as lookups in file order; install() copies the fonts and
 * their licences into the output.
 */
#include "tools/content/FontList.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace content {

std::optional<FontList> FontList::load(const std::string& path, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read the font list " + path;
        return std::nullopt;
    }
    FontList list;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Counts skipped lines too, so the number in an error matches the file.
        ++number;
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        Entry e;
        // Fields are split at white space, so a path cannot contain spaces. Further words are
        // ignored, and a line of blanks only is malformed.
        if (!(fields >> e.name >> e.source >> e.package)) {
            error = path + ":" + std::to_string(number) + ": expected NAME SOURCE PACKAGE";
            return std::nullopt;
        }
        list.entries_.push_back(e);
    }
    return list;
}

// The pointer goes into this list's own storage and is good only while the list lives unchanged.
const FontList::Entry* FontList::find(const std::string& name) const {
    for (const auto& e : entries_)
        if (e.name == name) return &e;
    return nullptr;
}

const FontList::Entry* FontList::firstMissing() const {
    for (const auto& e : entries_)
        if (!fs::is_regular_file(e.source)) return &e;
    return nullptr;
}

bool FontList::install(const std::string& dir, const std::string& licenceDir,
                       std::string& error) const {
    // Checked for the whole list before the first copy, so a missing font leaves the folder
    // untouched.
    if (const Entry* missing = firstMissing()) {
        error = "font " + missing->source + " for " + missing->name +
                " is missing: install the Debian package " + missing->package;
        return false;
    }
    std::error_code ec;
    fs::create_directories(fs::path(dir) / "LICENSES", ec);
    std::set<std::string> packages;
    for (const auto& e : entries_) {
        fs::copy_file(e.source, fs::path(dir) / e.name, fs::copy_options::overwrite_existing, ec);
        if (ec) {
            error = "cannot copy " + e.source + ": " + ec.message();
            return false;
        }
        // insert() reports false for a package seen before: its second font is copied, its licence
        // is not copied again.
        if (!packages.insert(e.package).second) continue;
        fs::path copyright = fs::path(licenceDir) / (e.package + ".txt");
        fs::copy_file(copyright, fs::path(dir) / "LICENSES" / (e.package + ".txt"),
                      fs::copy_options::overwrite_existing, ec);
        if (ec) {
            error = "cannot copy the licence " + copyright.string() + " of " + e.package + ": " +
                    ec.message();
            return false;
        }
    }
    return true;
}

}  // namespace content
