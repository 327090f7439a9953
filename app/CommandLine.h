#pragma once
// CommandLine: the options of the tarnwick program, for players and for scripted runs.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct CommandLine {
    bool headless = false;
    std::optional<uint32_t> seed;
    std::optional<double> quitAfter;
    std::optional<std::string> screenshot;
    // The engine gallery instead of the game.
    bool gallery = false;
    // Scripted play.
    std::string mode = "single";
    std::optional<std::string> moves;  // "T,L,R,D,..."
    std::optional<std::string> boardFile;
    bool dumpState = false;

    static const char* usage();
    // Null and a message in `error` when an option is unknown or its value is wrong.
    static std::optional<CommandLine> parse(const std::vector<std::string>& args,
                                            std::string& error);
};
