#pragma once
// ReplayFile: a recorded run (--record) as values, and its text form, which --replay reads.
//
// The text is one item a line, so two recordings diff line by line. It opens with the run's
// setting, one key a line, in this order (optional keys only when set):
//
//   tarnwick-replay 1            the format and its revision (first line, always)
//   version 1.4.0                the program's version and build: a replay made by another
//   build 212                    one is refused, since its inputs would lead elsewhere
//   seed 5                       the run's seed
//   now 1767225600               the wall clock at start (Unix seconds)
//   mode single                  --mode (a --mode word), when given
//   level 3                      --level
//   items 7,1                    --items (may be empty: "items")
//   skip-tutorials               --skip-tutorials
//   no-splash                    --no-splash
//   demo widgets                 --demo
//   board 7b0a2022...            the --board file's bytes in hexadecimal
//
// then the inputs in the order the game heard them, each led by its frame (the number of
// frames the loop had run when it came; 0 is before the first):
//
//   FRAME touch began|moved|ended|cancelled ID X Y   a touch in design units (y up)
//   FRAME key CODE 1|0                               a key (engine::KeyCode) down or up
//   FRAME background                                 the app goes to the background
//   FRAME foreground SECONDS                         ... and comes back; the clock moved that much
//   FRAME waiting                                    a wait on the world outside (the start-up
//                                                    screens, a busy indicator) began here
//   FRAME ready                                      ... and ended here
//   FRAME end                                        the run ended after this frame (last line)
//
// Frames never go backwards. parse() refuses anything else, with the line and the reason: an
// unknown or repeated key, a number out of its range, a file too large or without its end.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/GameTypes.h"
#include "engine/events/KeyCode.h"
#include "engine/events/Touch.h"
#include "engine/math/Vec2.h"

struct ReplayInput {
    enum class Kind { Touch, Key, Background, Foreground, Waiting, Ready };

    uint64_t frame = 0;
    Kind kind = Kind::Touch;
    engine::TouchPhase phase = engine::TouchPhase::Began;  // Touch
    int id = 0;                                            // Touch
    engine::Vec2 at;                                       // Touch, design units
    engine::KeyCode key = engine::KeyCode::Unknown;        // Key
    bool pressed = false;                                  // Key
    double seconds = 0;                                    // Foreground: the clock's jump

    bool operator==(const ReplayInput&) const = default;
};

struct ReplayFile {
    static constexpr int kRevision = 1;
    // A week of frames at 60 a second; a recording is minutes long.
    static constexpr uint64_t kMaxFrame = 7ull * 24 * 3600 * 60;
    // Far more than a week of play gives; larger files are refused before they are read.
    static constexpr std::uintmax_t kMaxFileBytes = 64ull * 1024 * 1024;
    // Touches may leave the window while the finger is down, but not by screens.
    static constexpr float kMaxCoordinate = 20000.0f;
    static constexpr int kMaxTouchId = 15;
    // A stay in the background: up to ten years.
    static constexpr double kMaxAwaySeconds = 10.0 * 366 * 24 * 3600;

    std::string version;
    std::string build;
    uint32_t seed = 0;
    int64_t now = 0;
    std::optional<kGameMode> mode;
    std::optional<int32_t> level;
    std::optional<std::vector<int32_t>> items;
    bool skipTutorials = false;
    bool noSplash = false;
    std::optional<std::string> demo;
    std::optional<std::string> board;
    std::vector<ReplayInput> inputs;
    uint64_t endFrame = 0;

    bool operator==(const ReplayFile&) const = default;

    std::string format() const;
    // Null and "line N: why" (or the file's fault) in `error` when the text is not a recording.
    static std::optional<ReplayFile> parse(std::string_view text, std::string& error);
    // The key codes a recording may hold: those the desktop and the scripts hand the game.
    static bool isKnownKey(int code);
};
