#include "app/ContentPaths.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "engine/storage/FileUtils.h"

// Where an installed game keeps its content, from the folder of the program; the install rules
// pass it when the layout under the prefix is not the usual one.
#ifndef TARNWICK_INSTALLED_CONTENT
#define TARNWICK_INSTALLED_CONTENT "../share/tarnwick/content"
#endif

namespace {
std::string executableFolder() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    std::string path(buf, static_cast<size_t>(n));
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}
}  // namespace

std::string ContentPaths::contentFolder() {
    auto* fu = engine::FileUtils::getInstance();
    if (const char* env = std::getenv("TARNWICK_CONTENT_DIR"); env && *env) {
        std::string dir = env;
        if (dir.back() != '/') dir += '/';
        return fu->isDirectoryExist(dir) ? dir : std::string();
    }
    // A build folder's layout (bin beside content), then an installed one.
    const std::string exe = executableFolder();
    if (exe.empty()) return {};
    for (std::string dir : {exe + "../content/", exe + TARNWICK_INSTALLED_CONTENT "/"}) {
        if (fu->isDirectoryExist(dir)) return dir;
    }
    return {};
}

void ContentPaths::install() {
    std::string dir = contentFolder();
    if (dir.empty()) return;
    auto* fu = engine::FileUtils::getInstance();
    fu->addSearchPath(dir);
    // The content tool sorts files into folders by kind; names stay unique across them.
    std::error_code ec;
    std::vector<std::string> folders;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        if (entry.is_directory(ec)) folders.push_back(entry.path().filename().string());
    }
    std::sort(folders.begin(), folders.end());
    for (const auto& f : folders) fu->addSearchPath(dir + f + "/");
}

void ContentPaths::installStartup() {
    std::string dir = contentFolder();
    if (dir.empty()) return;
    auto* fu = engine::FileUtils::getInstance();
    for (const char* f : {"res", "fonts", "sound", "objects"}) fu->addSearchPath(dir + f + "/");
}

std::string ContentPaths::fontFile(const std::string& shippedName) {
    auto* fu = engine::FileUtils::getInstance();
    if (!fu->fullPathForFilename(shippedName).empty()) return shippedName;
    // Without the content folder (a bare engine build), fall back to the system's sans.
    return "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
}
