/*
 * Turns script text, or a string of move letters, into ScriptCommand values without carrying
 * anything out. parse cuts the text into lines, strips comments and outer spaces, and passes what
 * is left to readCommand, which picks the kind by the first word and checks the arguments. The
 * first line that fails ends the parse with its number, text and reason, and the commands read
 * before it are dropped. The functions share no state beyond the constant key table, so they can
 * be called in any order.
 */
#include "app/ScriptCommands.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

using engine::KeyCode;
using engine::Vec2;

namespace {

struct NamedKey {
    const char* name;
    KeyCode key;
};
// keyNamed searches this table and keyNames lists it in the same order, so a key added here is
// both accepted and shown in the messages.
constexpr NamedKey kKeys[] = {
    {"Left", KeyCode::Left},           {"Right", KeyCode::Right}, {"Up", KeyCode::Up},
    {"Down", KeyCode::Down},           {"Space", KeyCode::Space}, {"Enter", KeyCode::Enter},
    {"Escape", KeyCode::Escape},       {"Back", KeyCode::Back},   {"Menu", KeyCode::Menu},
    {"Backspace", KeyCode::Backspace}, {"Tab", KeyCode::Tab},
};

// Compares without regard to case, folding only a to z so that the locale plays no part. The loop
// stops at the shorter text, and the last check then refuses a mere prefix: "Esc" does not match
// "Escape".
bool sameLetters(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return i == a.size() && !b[i];
}

// Accepts the text only if strtod uses all of it, so "12px" fails. errno is cleared first because
// strtod sets it on a range error but does not reset it on success; isfinite refuses "inf" and
// "nan", which strtod reads without complaint. On failure `out` keeps its old value.
bool number(const std::string& text, double& out) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// Here `out` is written before the range is checked, so after a false result it may hold a value
// out of range.
bool seconds(const std::string& text, double& out) {
    return number(text, out) && out >= 0 && out <= ScriptCommands::kMaxSeconds;
}

// Both limits are inclusive, so 0 and 1080 are valid X values. `out` is set only when both
// coordinates pass.
bool point(const std::string& x, const std::string& y, Vec2& out) {
    double px = 0, py = 0;
    if (!number(x, px) || !number(y, py)) return false;
    if (px < 0 || px > ScriptCommands::kDesignWidth || py < 0 ||
        py > ScriptCommands::kDesignHeight) {
        return false;
    }
    out = Vec2(static_cast<float>(px), static_cast<float>(py));
    return true;
}

std::string trimmed(const std::string& s) {
    const char* space = " \t\r";
    const size_t first = s.find_first_not_of(space);
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(space) - first + 1);
}

// Reads one line (comment and spaces already gone) into `c`; false and `why` when it is wrong.
bool readCommand(const std::string& line, ScriptCommand& c, std::string& why) {
    std::istringstream in(line);
    std::string word;
    in >> word;
    std::vector<std::string> args;
    for (std::string a; in >> a;) args.push_back(a);

    // These texts spell out the limits that point and seconds take from the ScriptCommands
    // constants, so a changed constant needs its text changed as well.
    const std::string coordinates =
        "coordinates must be numbers, X from 0 to 1080 and Y from 0 "
        "to 1920";
    const std::string secondsRange = "seconds must be a number from 0 to 1000000000";
    using Kind = ScriptCommand::Kind;
    if (word == "move") {
        c.kind = Kind::Move;
        if (args.size() != 1 || args[0].size() != 1 ||
            std::string("TLRD").find(args[0][0]) == std::string::npos) {
            why = "move takes one of T, L, R and D";
            return false;
        }
        c.move = args[0][0];
    } else if (word == "tap") {
        double lone = 0;
        // A lone number is refused before it can pass as a node name, so "tap 540" reports a
        // forgotten Y instead of searching for a node called 540. A node whose name is a number
        // therefore cannot be tapped by name.
        if (args.size() == 1 && number(args[0], lone)) {
            why = "tap takes X Y or a node name, and " + args[0] + " is one number";
            return false;
        } else if (args.size() == 1) {
            c.kind = Kind::TapName;
            c.name = args[0];
        } else if (args.size() == 2) {
            c.kind = Kind::TapPoint;
            if (!point(args[0], args[1], c.from)) {
                why = "tap X Y: " + coordinates;
                return false;
            }
        } else {
            why = "tap takes X Y or a node name";
            return false;
        }
    } else if (word == "hold") {
        c.kind = Kind::Hold;
        if (args.size() != 2) {
            why = "hold takes a node name and seconds";
            return false;
        }
        c.name = args[0];
        if (!seconds(args[1], c.seconds)) {
            why = "hold: " + secondsRange;
            return false;
        }
    } else if (word == "swipe") {
        c.kind = Kind::Swipe;
        if (args.size() != 4) {
            why = "swipe takes X1 Y1 X2 Y2";
            return false;
        }
        if (!point(args[0], args[1], c.from) || !point(args[2], args[3], c.to)) {
            why = "swipe: " + coordinates;
            return false;
        }
    } else if (word == "key") {
        c.kind = Kind::Key;
        if (args.size() != 1) {
            why = "key takes one key name";
            return false;
        }
        c.name = args[0];
        c.key = ScriptCommands::keyNamed(args[0]);
        if (c.key == KeyCode::Unknown) {
            why = "no key is called " + args[0] + " (the keys: " + ScriptCommands::keyNames() + ")";
            return false;
        }
    } else if (word == "wait" || word == "background") {
        c.kind = word == "wait" ? Kind::Wait : Kind::Background;
        if (args.size() != 1 || !seconds(args[0], c.seconds)) {
            why = word + " takes seconds: " + secondsRange;
            return false;
        }
    } else if (word == "shot") {
        c.kind = Kind::Shot;
        // The path is the rest of the line, spaces and all.
        c.name = trimmed(line.substr(word.size()));
        if (c.name.empty()) {
            why = "shot takes a file path";
            return false;
        }
    } else if (word == "state" || word == "settle") {
        c.kind = word == "state" ? Kind::State : Kind::Settle;
        if (!args.empty()) {
            why = word + " takes nothing";
            return false;
        }
    } else {
        why = "unknown command " + word +
              " (the commands: move, tap, hold, swipe, key, wait, background, shot, state, "
              "settle)";
        return false;
    }
    return true;
}

}  // namespace

std::string ScriptError::describe() const {
    std::string shown = text.size() > 80 ? text.substr(0, 80) + "..." : text;
    std::string out = line > 0        ? "line " + std::to_string(line) + " (" + shown + "): " + why
                      : shown.empty() ? why
                                      : shown + ": " + why;
    // A binary file read as a script must not spill its bytes onto the terminal.
    for (char& ch : out) {
        // Without the unsigned cast, bytes from 0x80 up could count as negative and turn into "?";
        // with it, UTF-8 names pass through unchanged.
        const auto u = static_cast<unsigned char>(ch);
        if (ch == '\t') {
            ch = ' ';
        } else if (u < 0x20 || u == 0x7f) {
            ch = '?';
        }
    }
    return out;
}

KeyCode ScriptCommands::keyNamed(const std::string& name) {
    for (const NamedKey& k : kKeys) {
        if (sameLetters(name, k.name)) return k.key;
    }
    if (name.size() == 1) return engine::keyForChar(name[0]);
    return KeyCode::Unknown;
}

std::string ScriptCommands::keyNames() {
    std::string names;
    for (const NamedKey& k : kKeys) names += std::string(k.name) + ", ";
    return names + "A to Z, 0 to 9";
}

std::optional<std::vector<ScriptCommand>> ScriptCommands::parse(const std::string& script,
                                                                ScriptError& error) {
    std::vector<ScriptCommand> commands;
    size_t start = 0;
    // A byte-order mark, as some editors write.
    if (script.compare(0, 3, "\xEF\xBB\xBF") == 0) start = 3;
    // The loop also runs when start equals the size, which gives an empty last line after a final
    // newline. For "state\n" start goes from 0 to 6, the empty line there is skipped, and 7 ends
    // the loop.
    for (int number = 1; start <= script.size(); ++number) {
        size_t end = script.find('\n', start);
        if (end == std::string::npos) end = script.size();
        std::string line = script.substr(start, end - start);
        start = end + 1;
        // The cut comes before any word is read, so a "#" inside a shot path also starts a
        // comment.
        if (size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        line = trimmed(line);
        if (line.empty()) continue;
        ScriptCommand c;
        c.line = number;
        c.text = line;
        std::string why;
        if (!readCommand(line, c, why)) {
            error = {number, line, why};
            return std::nullopt;
        }
        commands.push_back(std::move(c));
    }
    return commands;
}

// Commas are skipped wherever they stand and every other character becomes a move unchecked, so
// the caller must have checked the letters. "T,L" gives two commands.
std::vector<ScriptCommand> ScriptCommands::fromMoves(const std::string& moves) {
    std::vector<ScriptCommand> commands;
    for (char m : moves) {
        if (m == ',') continue;
        ScriptCommand c;
        c.kind = ScriptCommand::Kind::Move;
        c.move = m;
        c.text = std::string("move ") + m;
        commands.push_back(std::move(c));
    }
    return commands;
}
