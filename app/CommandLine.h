#pragma once
// CommandLine: the options of the tarnwick program, for players and for scripted runs.
//
// Paths are taken relative to the current directory and kept absolute, so nothing later (the
// engine's search paths, say) can read them against another folder.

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
    // A test bench instead of the play screen: "widgets" (the shared screen pieces).
    std::optional<std::string> demo;
    // Scripted play.
    std::string mode = "single";
    std::optional<std::string> moves;  // "T,L,R,D,..."
    std::optional<std::string> boardFile;
    std::optional<std::string> scriptFile;
    bool dumpState = false;
    bool dumpRecord = false;
    // The player's writable folder instead of the XDG one.
    std::optional<std::string> dataDir;
    // The wall clock's Unix time at start; it then runs with game time.
    std::optional<int64_t> now;
    // --help: print helpText() and exit; the other fields are not filled.
    bool help = false;

    static const char* usage();
    // The usage followed by one line per option.
    static const char* helpText();
    // Null and a message in `error` when an option is unknown or its value is wrong.
    static std::optional<CommandLine> parse(const std::vector<std::string>& args,
                                            std::string& error);
};
