/*
 * Turns a recorded run into text and back. format() writes the settings and then the inputs, and
 * parse() reads the same text in a single pass over its lines, filling a ReplayFile that it hands
 * out only when every check has passed. Both directions share the tables of header keys and phase
 * names, so a change to either table changes the format. The small helpers below check one value
 * each and report failure by their result, leaving parse() to word the message with the line
 * number. A new setting or input kind needs a branch in both format() and parse().
 */
#include "app/ReplayFile.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/CommandLine.h"

using engine::KeyCode;
using engine::TouchPhase;

namespace {

constexpr char kMagic[] = "tarnwick-replay";
// Indexed by the TouchPhase value: format() looks the word up and parse() casts the matching index
// back, so the order here has to be that of the enum.
constexpr const char* kPhaseNames[] = {"began", "moved", "ended", "cancelled"};
// The header keys in the order format() writes them; parse() takes them in this order only.
constexpr const char* kHeaderKeys[] = {"version",   "build", "seed",  "now",
                                       "mode",      "level", "items", "skip-tutorials",
                                       "no-splash", "demo",  "board"};
constexpr int kHeaderKeyCount = static_cast<int>(std::size(kHeaderKeys));

// Splits at spaces, so runs of spaces and spaces at either end add no empty words. The results are
// views into `line` and are good only as long as its text; parse() copies what it keeps.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ') ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

// Reads plain decimal digits up to `limit`, with no sign, space or point. `out` is written only on
// success.
bool whole(std::string_view text, uint64_t limit, uint64_t& out) {
    if (text.empty() || text.size() > 20) return false;
    uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        const uint64_t digit = static_cast<uint64_t>(c - '0');
        // Tests before multiplying, so v * 10 + digit can neither pass the limit nor overflow.
        // With limit 10, "10" reaches v = 1 and digit 0, and 1 > (10 - 0) / 10 is false, so it is
        // taken; "11" has digit 1, and 1 > (10 - 1) / 10 = 0 refuses it. The first half keeps
        // limit - digit from wrapping below zero.
        if (digit > limit || v > (limit - digit) / 10) return false;
        v = v * 10 + digit;
    }
    out = v;
    return true;
}

// The limit applies to the magnitude, so negative values pass; a caller that wants none checks the
// sign itself, as the foreground line does.
bool real(std::string_view text, double limit, double& out) {
    if (text.empty() || text.size() > 40) return false;
    // strtod needs a terminated string, which a view is not. parse() has already refused control
    // characters, so no zero byte inside the text can end the number early and hide what follows
    // it.
    const std::string s(text);
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    // *end must be the terminator, which refuses trailing characters as in "12x". isfinite() is
    // needed because strtod also accepts "inf" and "nan", and a NaN would slip through the
    // comparison with the limit.
    if (errno != 0 || *end != '\0' || !std::isfinite(v) || std::fabs(v) > limit) return false;
    out = v;
    return true;
}

// Parses straight to float rather than through real(), so the nine digits format() writes are
// rounded once and give back the same float.
bool coordinate(std::string_view text, float& out) {
    if (text.empty() || text.size() > 40) return false;
    const std::string s(text);
    errno = 0;
    char* end = nullptr;
    const float v = std::strtof(s.c_str(), &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(v) ||
        std::fabs(v) > ReplayFile::kMaxCoordinate) {
        return false;
    }
    out = v;
    return true;
}

std::string hex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    // The bytes are taken as unsigned: a negative char would shift to a negative index into
    // kDigits. '{' is 0x7b and comes out as "7b".
    for (unsigned char c : bytes) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

// The inverse of hex(). Only lower-case digits are taken, so a given board has just one spelling
// and recordings stay comparable as text. An odd length or any other character gives null.
std::optional<std::string> unhex(std::string_view text) {
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    if (text.size() % 2 != 0) return std::nullopt;
    std::string out;
    out.reserve(text.size() / 2);
    for (size_t i = 0; i < text.size(); i += 2) {
        const int hi = digit(text[i]), lo = digit(text[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
    }
    return out;
}

std::string number(double v, const char* format) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

// Takes the words of the whole line, key included. One word means a set but empty list, which
// differs from no items line at all; a third word, as from a space after a comma, is refused.
std::optional<std::vector<int32_t>> itemList(const std::vector<std::string_view>& w) {
    std::vector<int32_t> ids;
    if (w.size() == 1) return ids;
    if (w.size() != 2) return std::nullopt;
    std::string_view list = w[1];
    size_t start = 0;
    // The <= lets the loop run once more after a trailing comma: for "7," the start becomes 2,
    // equal to the size, the piece is empty and whole() refuses it. Without a trailing comma,
    // start ends one past the size and the loop stops.
    while (start <= list.size()) {
        const size_t end = std::min(list.find(',', start), list.size());
        uint64_t id = 0;
        if (!whole(list.substr(start, end - start), 10, id) || id < 1) return std::nullopt;
        if (std::find(ids.begin(), ids.end(), static_cast<int32_t>(id)) != ids.end()) {
            return std::nullopt;
        }
        ids.push_back(static_cast<int32_t>(id));
        if (ids.size() > 4) return std::nullopt;
        start = end + 1;
    }
    return ids;
}

}  // namespace

// Digits and capital letters are their own character codes; the other keys are listed by name. A
// key missing here makes parse() refuse any recording that holds it.
bool ReplayFile::isKnownKey(int code) {
    if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z')) return true;
    switch (static_cast<KeyCode>(code)) {
        case KeyCode::Backspace:
        case KeyCode::Tab:
        case KeyCode::Enter:
        case KeyCode::Escape:
        case KeyCode::Space:
        case KeyCode::Left:
        case KeyCode::Right:
        case KeyCode::Up:
        case KeyCode::Down:
        case KeyCode::Back:
        case KeyCode::Menu:
            return true;
        default:
            return false;
    }
}

// The settings must be written in the order of kHeaderKeys, since parse() refuses any other.
// Optional ones are left out when unset, so that reading the text back leaves them unset too.
std::string ReplayFile::format() const {
    std::string out = std::string(kMagic) + " " + std::to_string(kRevision) + "\n";
    out += "version " + version + "\n";
    out += "build " + build + "\n";
    out += "seed " + std::to_string(seed) + "\n";
    out += "now " + std::to_string(now) + "\n";
    if (mode) out += std::string("mode ") + CommandLine::modeName(*mode) + "\n";
    if (level) out += "level " + std::to_string(*level) + "\n";
    // A set but empty list writes the bare word "items", which itemList() reads back as an empty
    // list. Otherwise the first id follows a space and the others a comma, as in "items 7,1".
    if (items) {
        out += "items";
        for (size_t i = 0; i < items->size(); ++i) {
            out += (i == 0 ? " " : ",") + std::to_string((*items)[i]);
        }
        out += "\n";
    }
    if (skipTutorials) out += "skip-tutorials\n";
    if (noSplash) out += "no-splash\n";
    if (demo) out += "demo " + *demo + "\n";
    if (board) out += "board " + hex(*board) + "\n";
    // Inputs go out in their stored order, without sorting, so the vector must already be in frame
    // order for parse() to accept the text.
    for (const ReplayInput& in : inputs) {
        out += std::to_string(in.frame);
        switch (in.kind) {
            case ReplayInput::Kind::Touch:
                // Nine digits give a float back exactly.
                out += std::string(" touch ") + kPhaseNames[static_cast<int>(in.phase)] + " " +
                       std::to_string(in.id) + " " + number(in.at.x, "%.9g") + " " +
                       number(in.at.y, "%.9g");
                break;
            case ReplayInput::Kind::Key:
                out +=
                    " key " + std::to_string(static_cast<int>(in.key)) + (in.pressed ? " 1" : " 0");
                break;
            case ReplayInput::Kind::Background:
                out += " background";
                break;
            case ReplayInput::Kind::Foreground:
                // Seventeen significant digits give a double back exactly, as nine do for the
                // floats of a touch.
                out += " foreground " + number(in.seconds, "%.17g");
                break;
            case ReplayInput::Kind::Waiting:
                out += " waiting";
                break;
            case ReplayInput::Kind::Ready:
                out += " ready";
                break;
        }
        out += "\n";
    }
    out += std::to_string(endFrame) + " end\n";
    return out;
}

// Stops at the first fault. `error` is written only on failure, so a caller should judge by the
// result and not by the text.
std::optional<ReplayFile> ReplayFile::parse(std::string_view text, std::string& error) {
    if (text.size() > kMaxFileBytes) {
        error = "the file is larger than " + std::to_string(kMaxFileBytes >> 20) +
                " MiB, far more than a recording holds";
        return std::nullopt;
    }
    ReplayFile file;
    int lineNo = 0;
    int nextKey = 0;  // the first header key still allowed
    bool sawVersion = false, sawBuild = false, sawSeed = false, sawNow = false;
    bool inInputs = false, ended = false;
    uint64_t lastFrame = 0;
    // Returns nullopt so that a check can set the message and leave parse() in one statement.
    auto bad = [&](const std::string& why) {
        error = "line " + std::to_string(lineNo) + ": " + why;
        return std::nullopt;
    };
    size_t pos = 0;
    while (pos < text.size()) {
        size_t eol = text.find('\n', pos);
        // The last line may lack its newline. When the text does end in one, pos equals the size
        // and the loop stops, so no empty line is seen after it.
        if (eol == std::string_view::npos) eol = text.size();
        std::string_view line = text.substr(pos, eol - pos);
        pos = eol + 1;
        ++lineNo;
        // Accepts files saved with CRLF line ends; a carriage return elsewhere in the line is
        // refused as a control character.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        for (char c : line) {
            // The cast keeps bytes from 0x80 up, which are negative where char is signed, from
            // counting as control characters. Tabs are refused, so the space is the only separator
            // words() has to know.
            if (static_cast<unsigned char>(c) < ' ' || c == 127) {
                return bad("a control character");
            }
        }
        const auto w = words(line);
        if (lineNo == 1) {
            uint64_t revision = 0;
            // The revision is read with a wide limit first, so that a recording of another format
            // gets the message about formats below and not this one.
            if (w.size() != 2 || w[0] != kMagic || !whole(w[1], 1000000, revision)) {
                return bad("not a tarnwick recording (it starts with \"tarnwick-replay 1\")");
            }
            if (revision != kRevision) {
                return bad("a recording of format " + std::to_string(revision) +
                           "; this program reads format " + std::to_string(kRevision));
            }
            continue;
        }
        if (w.empty()) return bad("an empty line");
        if (ended) return bad("a line after the end");
        // The first character tells the two kinds of line apart: every input starts with its frame
        // number, so a header key must not begin with a digit.
        const bool isInput = w[0][0] >= '0' && w[0][0] <= '9';
        if (!isInput) {
            const bool known =
                std::find_if(std::begin(kHeaderKeys), std::end(kHeaderKeys),
                             [&](const char* k) { return w[0] == k; }) != std::end(kHeaderKeys);
            if (!known) return bad("unknown line \"" + std::string(w[0]) + "\"");
            if (inInputs) return bad("the setting \"" + std::string(w[0]) + "\" after the inputs");
            // The search starts at nextKey, so one scan catches both repeats and wrong order,
            // while optional keys may be skipped. After "now" (index 3) nextKey is 4: "level"
            // matches at 5 and moves it to 6, and a later "mode" runs to the end of the table and
            // is refused.
            int key = nextKey;
            while (key < kHeaderKeyCount && w[0] != kHeaderKeys[key]) ++key;
            if (key == kHeaderKeyCount) {
                return bad("the setting \"" + std::string(w[0]) + "\" again or out of order");
            }
            nextKey = key + 1;
            const std::string_view name = w[0];
            uint64_t v = 0;
            if (name == "version" || name == "build") {
                // The rest of the line, as the build names it.
                const size_t at = line.find(name) + name.size();
                // The value is cut from the line and not from the words, so inner spaces survive.
                // For a bare "version", at is 7, the line's size, and min() keeps substr() from
                // throwing on a start of 8; the check below then refuses the line.
                std::string value(line.substr(std::min(line.size(), at + 1)));
                while (!value.empty() && value.back() == ' ') value.pop_back();
                if (at >= line.size() || line[at] != ' ' || value.empty()) {
                    return bad(std::string(name) + " takes the program's " + std::string(name));
                }
                (name == "version" ? file.version : file.build) = value;
                (name == "version" ? sawVersion : sawBuild) = true;
            } else if (name == "seed") {
                if (w.size() != 2 || !whole(w[1], 0xFFFFFFFFull, v)) {
                    return bad("seed takes a whole number from 0 to 4294967295");
                }
                file.seed = static_cast<uint32_t>(v);
                sawSeed = true;
            } else if (name == "now") {
                if (w.size() != 2 || !whole(w[1], 2147483647ull, v)) {
                    return bad("now takes whole Unix seconds from 0 to 2147483647");
                }
                file.now = static_cast<int64_t>(v);
                sawNow = true;
            } else if (name == "mode") {
                // The word count sits in the loop condition, so w[1] is read only when it exists.
                // With a wrong count or an unknown word, file.mode stays unset and the next line
                // reports it.
                for (int m = 0; w.size() == 2 && m <= kGameModeBattle; ++m) {
                    if (w[1] == CommandLine::modeName(static_cast<kGameMode>(m))) {
                        file.mode = static_cast<kGameMode>(m);
                    }
                }
                if (!file.mode) return bad("mode takes a --mode word (single, campaign, ...)");
            } else if (name == "level") {
                if (w.size() != 2 || !whole(w[1], INT32_MAX, v)) {
                    return bad("level takes a level id from 0 to 2147483647");
                }
                file.level = static_cast<int32_t>(v);
            } else if (name == "items") {
                file.items = itemList(w);
                if (!file.items) return bad("items takes up to four different ids from 1 to 10");
            } else if (name == "skip-tutorials" || name == "no-splash") {
                if (w.size() != 1) return bad(std::string(name) + " takes no value");
                (name == "skip-tutorials" ? file.skipTutorials : file.noSplash) = true;
            } else if (name == "demo") {
                if (w.size() != 2 || w[1] != "widgets") return bad("demo knows: widgets");
                file.demo = std::string(w[1]);
            } else {  // board
                std::optional<std::string> bytes;
                // Each byte takes two digits, hence the doubled limit; testing the length first
                // avoids decoding an oversized board.
                if (w.size() == 2 && w[1].size() <= 2 * CommandLine::kMaxBoardFileBytes) {
                    bytes = unhex(w[1]);
                }
                if (!bytes) {
                    return bad("board takes the board's bytes in hexadecimal, up to " +
                               std::to_string(CommandLine::kMaxBoardFileBytes / 1024) + " KiB");
                }
                file.board = std::move(bytes);
            }
            continue;
        }
        // From the first input on, a header key is refused, even one that nextKey would still
        // allow.
        inInputs = true;
        uint64_t frame = 0;
        if (!whole(w[0], kMaxFrame, frame)) {
            return bad("a frame number from 0 to " + std::to_string(kMaxFrame) + " first");
        }
        // Equal numbers are fine, as several inputs can come in one frame. The end line passes
        // through here too, so endFrame is not below the frame of the last input.
        if (frame < lastFrame) return bad("the frame number goes backwards");
        lastFrame = frame;
        if (w.size() < 2) return bad("a frame number without an input");
        ReplayInput in;
        in.frame = frame;
        const std::string_view what = w[1];
        if (what == "end") {
            if (w.size() != 2) return bad("end takes nothing more");
            file.endFrame = frame;
            ended = true;
            continue;
        }
        if (what == "touch") {
            in.kind = ReplayInput::Kind::Touch;
            int phase = -1;
            // As with mode, the word count guards the access: a line without exactly six words
            // leaves phase at -1, and the test below then stops before it reads w[3] to w[5].
            for (int p = 0; w.size() == 6 && p < 4; ++p) {
                if (w[2] == kPhaseNames[p]) phase = p;
            }
            uint64_t id = 0;
            if (phase < 0 || !whole(w[3], kMaxTouchId, id) || !coordinate(w[4], in.at.x) ||
                !coordinate(w[5], in.at.y)) {
                return bad("touch takes began|moved|ended|cancelled, an id from 0 to " +
                           std::to_string(kMaxTouchId) + " and X Y within " +
                           number(kMaxCoordinate, "%g") + " design units");
            }
            in.phase = static_cast<TouchPhase>(phase);
            in.id = static_cast<int>(id);
        } else if (what == "key") {
            in.kind = ReplayInput::Kind::Key;
            uint64_t code = 0;
            // The order of the tests matters: the count guards the words, and whole() bounds the
            // code before it is narrowed to int for isKnownKey().
            if (w.size() != 4 || !whole(w[2], 100000, code) ||
                !isKnownKey(static_cast<int>(code)) || (w[3] != "1" && w[3] != "0")) {
                return bad("key takes a known key code and 1 (down) or 0 (up)");
            }
            in.key = static_cast<KeyCode>(code);
            in.pressed = w[3] == "1";
        } else if (what == "background") {
            in.kind = ReplayInput::Kind::Background;
            if (w.size() != 2) return bad("background takes nothing more");
        } else if (what == "ready" || what == "waiting") {
            in.kind = what == "ready" ? ReplayInput::Kind::Ready : ReplayInput::Kind::Waiting;
            if (w.size() != 2) return bad(std::string(what) + " takes nothing more");
        } else if (what == "foreground") {
            in.kind = ReplayInput::Kind::Foreground;
            // real() bounds only the size of the number, so negative seconds are refused here.
            if (w.size() != 3 || !real(w[2], kMaxAwaySeconds, in.seconds) || in.seconds < 0) {
                return bad("foreground takes the seconds away, from 0 to ten years");
            }
        } else {
            return bad("unknown input \"" + std::string(what) + "\"");
        }
        file.inputs.push_back(in);
    }
    if (lineNo == 0) {
        error = "the file is empty";
        return std::nullopt;
    }
    // The key order alone does not show that a setting is present, because the scan skips missing
    // keys. These four are required; the rest are optional.
    if (!sawVersion || !sawBuild || !sawSeed || !sawNow) {
        error = "the setting lacks its version, build, seed or now";
        return std::nullopt;
    }
    if (!ended) {
        error = "the file stops before its end line (cut short?)";
        return std::nullopt;
    }
    // The command line allows no such run, so no recording holds one.
    const bool levels = file.mode && CommandLine::playsLevels(*file.mode);
    // Checked once the whole header is known, since each rule joins two settings. Without a mode,
    // `levels` is false, so a level on its own is refused while a board on its own is allowed.
    if ((file.level && !levels) || (file.board && levels) ||
        (file.demo && (file.mode || file.board))) {
        error =
            "the setting asks for a run the program does not make (a level outside the "
            "campaign and puzzles, a board with a level, or a mode or board with the demo)";
        return std::nullopt;
    }
    return file;
}
