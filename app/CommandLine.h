#pragma once
// CommandLine: the options of the tarnwick program, for players and for scripted runs.
//
// Paths are taken relative to the current directory and kept absolute, so nothing later (the
// engine's search paths, say) can read them against another folder.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/GameTypes.h"
#include "engine/app/RendererChoice.h"

struct CommandLine {
    // A board is a few hundred bytes of JSON: a file far larger is refused before it is read.
    static constexpr std::uintmax_t kMaxBoardFileBytes = 64 * 1024;

    bool headless = false;
    std::optional<uint32_t> seed;
    std::optional<double> quitAfter;
    std::optional<std::string> screenshot;
    // The engine gallery instead of the game.
    bool gallery = false;
    // A test bench instead of the play screen: "widgets" (the shared screen pieces).
    std::optional<std::string> demo;
    // The play screen's mode, and the campaign level or puzzle it plays (only for those two
    // modes; unset there means level 1). Without --mode the program opens on the home menu,
    // unless --moves or --board ask for the single mode's play screen.
    kGameMode mode = kGameModeSingle;
    bool modeGiven = false;
    std::optional<int32_t> level;
    // The window over the whole screen (F11 switches at any time).
    bool fullscreen = false;
    // Which renderer draws the window: auto, opengl or software.
    engine::WindowRenderer renderer = engine::WindowRenderer::Auto;
    // A normal start without the splash: straight to the loading screen.
    bool noSplash = false;
    // The record says every tutorial and mode introduction has been seen.
    bool skipTutorials = false;
    // The support items chosen for the round (item ids 1 to 10, at most four, in order),
    // replacing the record's list.
    std::optional<std::vector<int32_t>> items;
    // Scripted play.
    std::optional<std::string> moves;  // "T,L,R,D,..."
    std::optional<std::string> boardFile;
    std::optional<std::string> scriptFile;
    // --record: the run's setting and every input written to this file on exit (ReplayFile).
    std::optional<std::string> recordFile;
    // --replay: a recording played back; its setting replaces the options that shape a run.
    std::optional<std::string> replayFile;
    // The board's bytes when they come from a recording rather than --board's file.
    std::optional<std::string> boardText;
    bool dumpState = false;
    bool dumpRecord = false;
    // The player's writable folder instead of the XDG one.
    std::optional<std::string> dataDir;
    // The web and graph services' base addresses instead of the build's (scheme, host, port,
    // an optional path; no trailing slash). `--service URL`, or the environment variable
    // TARNWICK_SERVICE when no service option is given, sets both for one service program:
    // the web service at URL and its graph stand-in at URL/graph.
    std::optional<std::string> webService;
    std::optional<std::string> graphService;
    // The wall clock's Unix time at start; it then runs with game time.
    std::optional<int64_t> now;
    // --help: print helpText() and exit; the other fields are not filled.
    bool help = false;
    // --version: print the version and exit; the other fields are not filled.
    bool version = false;

    static const char* usage();
    // The --mode word of a mode: "single", "time-attack", ...
    static const char* modeName(kGameMode mode);
    // The campaign and the puzzles play levels from the model store (--level).
    static bool playsLevels(kGameMode mode) {
        return mode == kGameModeCampaign || mode == kGameModePuzzle;
    }
    // The first screen is a round's play screen rather than the home menu.
    bool opensPlayScreen() const { return modeGiven || moves || boardFile || boardText; }
    // The usage followed by one line per option.
    static const char* helpText();
    // Null and a message in `error` when an option is unknown or its value is wrong.
    // Reads TARNWICK_SERVICE from the environment.
    static std::optional<CommandLine> parse(const std::vector<std::string>& args,
                                            std::string& error);
    // The same with the variable's value given (null or empty: not set).
    static std::optional<CommandLine> parse(const std::vector<std::string>& args,
                                            const char* serviceVariable, std::string& error);
};
