#pragma once
// ScriptCommands: the commands of a --script file, read into values before the run starts, so a
// malformed line stops the run before anything is played.
//
// One command a line; "#" starts a comment to the end of the line, blank lines are skipped,
// words are separated by spaces or tabs, and a byte-order mark or CR line ends are fine:
//
//   move T|L|R|D            a move of the play screen, as --moves plays it
//   tap X Y                 a tap at design coordinates (0..1080, 0..1920, y up)
//   tap NAME                a tap on the centre of the front-most visible pressable NAME
//   hold NAME SECONDS       a press on NAME held that long (game time)
//   swipe X1 Y1 X2 Y2       a drag from one point to the other
//   key NAME                a key pressed and released (names: ScriptCommands::keyNames)
//   wait SECONDS            game time passes
//   background SECONDS      the app leaves for that long (the wall clock jumps) and comes back
//   shot PATH               a PNG of the frame now (the rest of the line is the path)
//   state                   the state object, one line of JSON on stdout
//
// Seconds are from 0 to kMaxSeconds.

#include <optional>
#include <string>
#include <vector>

#include "engine/events/KeyCode.h"
#include "engine/math/Vec2.h"

struct ScriptCommand {
    enum class Kind {
        Move,
        TapPoint,
        TapName,
        Hold,
        Swipe,
        Key,
        Wait,
        Background,
        Shot,
        State,
        Settle
    };

    Kind kind = Kind::State;
    // Where it stands in the script, 1 for the first line, and the line as written (without its
    // comment), for messages.
    int line = 0;
    std::string text;

    char move = 0;     // Move: 'T', 'L', 'R' or 'D'
    std::string name;  // TapName, Hold: the node name; Key: the key's name; Shot: the path
    engine::KeyCode key = engine::KeyCode::Unknown;
    engine::Vec2 from, to;  // TapPoint: from; Swipe: from and to
    double seconds = 0;     // Hold, Wait, Background
};

// Why a command cannot be carried out: its line number, the line, and the reason.
struct ScriptError {
    int line = 0;
    std::string text;
    std::string why;

    // "line 4 (tap x 3): ..." for the message on stderr.
    std::string describe() const;
};

class ScriptCommands {
public:
    static constexpr double kMaxSeconds = 1e9;
    static constexpr float kDesignWidth = 1080, kDesignHeight = 1920;

    // Every command of `script` in order; null and the first bad line in `error` otherwise.
    static std::optional<std::vector<ScriptCommand>> parse(const std::string& script,
                                                           ScriptError& error);
    // The moves of --moves ("T,L,...", already checked) as move commands.
    static std::vector<ScriptCommand> fromMoves(const std::string& moves);
    // The key of a name ("Left", "escape", "A", "7"; any case); Unknown when there is none.
    static engine::KeyCode keyNamed(const std::string& name);
    // The names keyNamed knows, for messages.
    static std::string keyNames();
};
