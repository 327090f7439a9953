/*
 * Swaps folders by renaming and logs each finished swap in done_, which undo() replays backwards.
 * apply() logs a name only after its renames succeeded and undoes the earlier names when one
 * fails; the destructor undoes whatever commit() has not cleared from the log.
 */
#include "engine/update/FolderSwap.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

namespace engine {

namespace fs = std::filesystem;

FolderSwap::FolderSwap(std::string from, std::string into, std::string aside)
    : from_(std::move(from)), into_(std::move(into)), aside_(std::move(aside)) {}

FolderSwap::~FolderSwap() {
    undo();
}

std::optional<std::vector<std::string>> FolderSwap::topFolders(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name.front() == '.') return std::nullopt;
        if (it->is_symlink(ec) || !it->is_directory(ec)) return std::nullopt;
        names.push_back(name);
    }
    // An error on opening or stepping ends the loop early and lands here, so a partly read folder
    // yields no names.
    if (ec || names.empty()) return std::nullopt;
    return names;
}

bool FolderSwap::apply(const std::vector<std::string>& names) {
    for (const auto& name : names) {
        Move m{name, false};
        std::error_code ec;
        // symlink_status does not follow links, so even a dangling link counts as existing and is
        // moved aside.
        const fs::file_status old = fs::symlink_status(into_ + name, ec);
        if (fs::exists(old)) {
            if (std::rename((into_ + name).c_str(), (aside_ + name).c_str()) != 0) {
                undo();
                return false;
            }
            m.hadOld = true;
        }
        if (std::rename((from_ + name).c_str(), (into_ + name).c_str()) != 0) {
            // This name is not in done_ yet, so undo() would miss its old folder.
            if (m.hadOld) std::rename((aside_ + name).c_str(), (into_ + name).c_str());
            undo();
            return false;
        }
        done_.push_back(std::move(m));
    }
    return true;
}

void FolderSwap::undo() {
    for (auto it = done_.rbegin(); it != done_.rend(); ++it) {
        // The new folder leaves first because the old one returns to the same path.
        std::rename((into_ + it->name).c_str(), (from_ + it->name).c_str());
        if (it->hadOld) std::rename((aside_ + it->name).c_str(), (into_ + it->name).c_str());
    }
    done_.clear();
}

}  // namespace engine
