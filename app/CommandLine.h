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

    static const char* usage();
    // Null and a message in `error` when an option is unknown or its value is wrong.
    static std::optional<CommandLine> parse(const std::vector<std::string>& args, std::string& error);
};
