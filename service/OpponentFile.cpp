/*
 * Turns the JSON list of opponents into checked records, all or nothing: the first bad entry
 * discards the list, and its refusal becomes the error text. The default path is derived from the
 * location of the running program.
 */
#include "service/OpponentFile.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

#include "service/RequestBody.h"
#include "service/ServiceContext.h"

namespace service {

std::optional<std::vector<SeedOpponent>> loadOpponents(const std::string& path,
                                                       std::string& error) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    const auto file = in ? parseObject(text.str()) : std::nullopt;
    if (!file || !(*file)["opponents"].isArray()) {
        error = "cannot read the opponents in " + path;
        return std::nullopt;
    }
    std::vector<SeedOpponent> opponents;
    try {
        for (const engine::Value& entry : (*file)["opponents"].asArray()) {
            opponents.push_back({fields::accountId(entry, "id"), fields::text(entry, "name", 64),
                                 fields::number(entry, "score", 1, GameService::kMaxModeScore)});
        }
    } catch (const Refusal& r) {
        error = path + ": " + r.message;
        return std::nullopt;
    }
    return opponents;
}

std::string opponentFileBesideProgram() {
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string dir = n > 0 ? std::string(self, static_cast<size_t>(n)) : std::string();
    // Keeps the slash: "/opt/x/prog" gives "/opt/x/". If the link could not be read, rfind gives
    // npos, npos + 1 wraps to 0, and the bare file name is left, relative to the working
    // directory.
    dir = dir.substr(0, dir.rfind('/') + 1);
    return dir + "tarnwick-service-opponents.json";
}

}  // namespace service
