/*
 * Turns the program's argument words into a filled CommandLine, or into nothing plus a message
 * saying what was wrong. parse() works in two stages: a loop reads the words from left to right
 * and checks a value as it is read, with the small parsers above; then a row of checks refuses
 * options that do not go together. The service variable is consulted after the loop, once it is
 * known which service options were given. A new option needs a branch in the loop, a place in both
 * the usage and the help text and, where it clashes with another, a check after the loop.
 */
#include "app/CommandLine.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>

namespace {
// Reads a decimal number from 0 up to and including limit. The first character must be a digit
// because strtoull by itself would skip leading blanks and take a sign, turning "-1" into a huge
// value. Text left over after the digits, as in "12x", is refused, and out is written only on
// success.
bool parseWhole(const std::string& text, unsigned long long limit, unsigned long long& out) {
    if (text.empty() || text[0] < '0' || text[0] > '9') return false;
    // strtoull reports overflow through errno and does not clear it on success, so an old error
    // would otherwise look like one from this call.
    errno = 0;
    char* end = nullptr;
    unsigned long long v = std::strtoull(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v > limit) return false;
    out = v;
    return true;
}

// Unlike parseWhole this takes fractions, so "2.5" gives 2.5. The checks turn down negative
// numbers and the words "inf" and "nan", which strtod itself accepts; zero is allowed.
bool parseSeconds(const std::string& text, double& out) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(v) || v < 0) return false;
    out = v;
    return true;
}

// Gives false only for a file whose size could be read and is over the limit: 65536 bytes pass,
// 65537 do not. Looking at the size alone lets parse() refuse a huge file without loading it.
bool boardFileFits(const std::string& path, std::string& error) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    // A missing or unreadable file is reported where the board is read.
    if (ec || size <= CommandLine::kMaxBoardFileBytes) return true;
    error = "the board file " + path + " is larger than " +
            std::to_string(CommandLine::kMaxBoardFileBytes / 1024) +
            " KiB, far more than a board needs";
    return false;
}

// Walks the text in two states, expecting a letter and a comma in turn. "T,L" ends after a letter
// and passes; "T," ends still waiting for one and fails, as does "T,,L" at its second comma. An
// empty text passes and means no moves.
bool validMoves(const std::string& text) {
    if (text.empty()) return true;
    bool expectMove = true;
    for (char c : text) {
        if (expectMove) {
            if (c != 'T' && c != 'L' && c != 'R' && c != 'D') return false;
            expectMove = false;
        } else {
            if (c != ',') return false;
            expectMove = true;
        }
    }
    return !expectMove;
}

// The --mode words, indexed by kGameMode (whose numbers --mode also takes).
constexpr const char* kModeNames[] = {"single", "time-attack", "endless", "campaign",
                                      "puzzle", "online",      "battle"};
constexpr int kModeCount = static_cast<int>(std::size(kModeNames));
// Stops the build when a word is added or dropped without the enum's last number following, since
// parseMode() and modeName() use a word's place as the mode's number. The order is not checked
// here, so a word must be put at its mode's number.
static_assert(kModeCount == kGameModeBattle + 1);

// Both spellings lead to the same index: "endless" and "2" match at m = 2. The comparison is
// exact, so "Endless" and "02" are unknown.
std::optional<kGameMode> parseMode(const std::string& text) {
    for (int m = 0; m < kModeCount; ++m) {
        if (text == kModeNames[m] || text == std::to_string(m)) return static_cast<kGameMode>(m);
    }
    return std::nullopt;
}

// Against the folder the program was started in; false when that folder is gone.
bool makeAbsolute(const std::string& path, std::string& out) {
    // The error_code form reports failure instead of throwing, so parse() can turn it into a
    // message. The path need not exist, which lets --screenshot and --record name files still to
    // be written.
    std::error_code ec;
    std::filesystem::path full = std::filesystem::absolute(path, ec);
    if (ec) return false;
    out = full.string();
    return true;
}
// "7,1": up to four different ids from 1 to 10; "" is the empty list.
std::optional<std::vector<int32_t>> parseItems(const std::string& text) {
    std::vector<int32_t> ids;
    if (text.empty()) return ids;
    size_t start = 0;
    // The <= is what catches a trailing comma. For "7," the first pass sets start to 2, equal to
    // the size, so the loop runs once more, reads an empty piece and refuses it. For "7,1" start
    // ends at 4, past the size of 3, and the list is 7, 1.
    while (start <= text.size()) {
        // find gives npos for the last piece; min brings it back to the text's size, so end + 1
        // cannot wrap around to 0 and start the list over.
        const size_t end = std::min(text.find(',', start), text.size());
        unsigned long long id = 0;
        if (!parseWhole(text.substr(start, end - start), 10, id) || id < 1) return std::nullopt;
        // A repeated id refuses the whole list instead of being dropped from it.
        if (std::find(ids.begin(), ids.end(), static_cast<int32_t>(id)) != ids.end()) {
            return std::nullopt;
        }
        ids.push_back(static_cast<int32_t>(id));
        start = end + 1;
    }
    // Counting can wait until after the loop, because the ban on repeats already limits the list
    // to ten ids.
    if (ids.size() > 4) return std::nullopt;
    return ids;
}
// A service's base address: http or https, a host (and port), an optional path; no query,
// no fragment, no spaces. A trailing slash is dropped, since request paths bring their own.
bool serviceBase(const std::string& text, std::string& out) {
    std::string rest;
    for (const char* scheme : {"http://", "https://"}) {
        if (text.rfind(scheme, 0) == 0) rest = text.substr(std::char_traits<char>::length(scheme));
    }
    if (rest.empty()) return false;
    const size_t slash = rest.find('/');
    const std::string host = rest.substr(0, slash);
    if (host.empty()) return false;
    // The allowed set leaves out '@' and brackets, so an address with a user name in it is
    // refused, and so is a bracketed IPv6 address.
    for (char c : host) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '.' || c == '-' || c == ':';
        if (!ok) return false;
    }
    for (char c : rest) {
        // Code 127 is the delete character, the one ASCII control code that lies above the space.
        if (c <= ' ' || c == '?' || c == '#' || c == '\\' || c == 127) return false;
    }
    out = text;
    while (!out.empty() && out.back() == '/') out.pop_back();
    return true;
}

}  // namespace

// The short list of options, which helpText() also puts at its head.
const char* CommandLine::usage() {
    return "usage: tarnwick [--help] [--version] [--headless] [--seed N] [--quit-after SECONDS]\n"
           "                [--screenshot PATH]\n"
           "                [--mode single|time-attack|endless|campaign|puzzle|online|battle|0-6]\n"
           "                [--level ID] [--skip-tutorials] [--items ID,...] [--no-splash]\n"
           "                [--moves T,L,R,D,...] [--board FILE]\n"
           "                [--script FILE] [--data-dir DIR] [--now SECONDS] [--dump-state]\n"
           "                [--dump-record] [--service URL]\n"
           "                [--web-service URL] [--graph-service URL]\n"
           "                [--record FILE] [--replay FILE] [--fullscreen]\n"
           "                [--renderer auto|opengl|software]\n"
           "                [--gallery] [--demo widgets]";
}

const char* CommandLine::modeName(kGameMode mode) {
    const int m = static_cast<int>(mode);
    // The range test comes before the table is read, so a number outside 0 to 6 gives "unknown"
    // instead of a read past the end.
    return m >= 0 && m < kModeCount ? kModeNames[m] : "unknown";
}

// Joined once, on the first call, and kept in a static string, so the pointer handed out stays
// valid for later use until the program ends.
const char* CommandLine::helpText() {
    static const std::string text =
        std::string(usage()) +
        "\n"
        "\n"
        "  --help                 this text\n"
        "  --version              the game's version and build, then exit\n"
        "  --headless             no window, no sound; game time runs as fast as it can\n"
        "  --seed N               the seed of the run (0 to 4294967295)\n"
        "  --quit-after SECONDS   stop after that much game time\n"
        "  --screenshot PATH      a PNG of the last frame, written on exit\n"
        "  --mode MODE            start a round of this mode instead of the home menu, by word\n"
        "                         or number: single (0), time-attack (1), endless (2),\n"
        "                         campaign (3), puzzle (4), online (5), battle (6); --moves\n"
        "                         and --board without it play the single mode\n"
        "  --level ID             the campaign level or the puzzle to play, by its id\n"
        "                         (only with --mode campaign or puzzle; without it, level 1)\n"
        "  --fullscreen           the window covers the whole screen (F11 switches back)\n"
        "  --renderer WHICH       what draws the window: opengl, software (the game's own\n"
        "                         renderer), or auto (the default: software where OpenGL\n"
        "                         could only draw in software, as on an X server without\n"
        "                         direct rendering)\n"
        "  --no-splash            start on the loading screen, without the three seconds of\n"
        "                         the maker's logo\n"
        "  --skip-tutorials       the player has seen every tutorial and mode introduction\n"
        "                         (a new player's first round otherwise starts with one)\n"
        "  --items ID,...         the support items chosen for the round: up to four item\n"
        "                         ids from 1 to 10, in the bar's order (set in the record\n"
        "                         before the first screen, like a choice on the item ring)\n"
        "  --moves T,L,R,D,...    play these moves (turn, left, right, drop), then stop\n"
        "  --board FILE           lay a stored board before the first piece (not with the\n"
        "                         campaign and puzzle modes: a level lays its own)\n"
        "  --script FILE          run the commands of FILE, one a line, then stop\n"
        "  --data-dir DIR         keep the player's files in DIR (created when missing)\n"
        "  --now SECONDS          the wall clock at start (Unix seconds); it follows game time\n"
        "  --dump-state           print the state as one line of JSON on exit\n"
        "  --dump-record          print the player record as one line of JSON on exit\n"
        "  --service URL          one service program for both: the web service at this\n"
        "                         http or https address and the graph service at URL/graph\n"
        "                         (not with --web-service or --graph-service); without any\n"
        "                         of the three, the environment variable TARNWICK_SERVICE\n"
        "                         does the same\n"
        "  --web-service URL      the game's web service (accounts, scores, battles) at\n"
        "                         this http or https address instead of the build's\n"
        "  --graph-service URL    the social graph service (logins, pictures) at this\n"
        "                         address instead of the build's\n"
        "  --record FILE          write the run's seed, setting and every touch, key and\n"
        "                         stay in the background, with its frame, to FILE on exit; a\n"
        "                         window then steps a fixed 1/60 s a frame, as headless runs\n"
        "                         do, so the replay goes the same in either\n"
        "  --replay FILE          play a recording back, in a window or --headless, to the\n"
        "                         same state; it sets the seed, mode, level, board, items,\n"
        "                         --now, --skip-tutorials and --no-splash itself, and a\n"
        "                         recording of another version or build is refused\n"
        "  --gallery              the engine gallery instead of the game\n"
        "  --demo widgets         a test bench of the shared screen pieces instead of the game\n"
        "\n"
        "Script commands: move T|L|R|D, tap X Y, tap NAME, hold NAME SECONDS,\n"
        "swipe X1 Y1 X2 Y2, key NAME, wait SECONDS, background SECONDS, shot PATH, state.";
    return text.c_str();
}

std::optional<CommandLine> CommandLine::parse(const std::vector<std::string>& args,
                                              std::string& error) {
    // getenv gives null when the variable is not set, which the other parse() takes as no address.
    // Keeping the lookup here lets a caller hand that one any value without touching the
    // environment.
    return parse(args, std::getenv("TARNWICK_SERVICE"), error);
}

// Value options may repeat, and the later value replaces the earlier: "--seed 1 --seed 2" gives
// seed 2. The first wrong word ends the reading, and error then holds its message. On success
// error is left as the caller passed it.
std::optional<CommandLine> CommandLine::parse(const std::vector<std::string>& args,
                                              const char* serviceVariable, std::string& error) {
    CommandLine cl;
    bool serviceGiven = false;     // --service, which sets both addresses
    bool oneServiceGiven = false;  // --web-service or --graph-service
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next word as the option's value and steps i onto it, so the loop does not read
        // it again as an option. The word is taken whatever it looks like: "--seed --headless"
        // tries "--headless" as the seed and fails there. The pointer leads into args; it is null,
        // with error set, when no word is left.
        auto value = [&](const char* name) -> const std::string* {
            if (i + 1 >= args.size()) {
                error = std::string(name) + " needs a value";
                return nullptr;
            }
            return &args[++i];
        };
        // A non-empty path, made absolute; `what` names it in the message.
        auto path = [&](const char* name, const char* what,
                        std::optional<std::string>& out) -> bool {
            const std::string* v = value(name);
            if (!v) return false;
            std::string full;
            if (v->empty()) {
                error = std::string(name) + " needs " + what;
                return false;
            }
            if (!makeAbsolute(*v, full)) {
                error = std::string(name) + ": the current folder is gone, so " + *v +
                        " cannot be found";
                return false;
            }
            out = full;
            return true;
        };
        // Returns a new object at once, so options read before are dropped, words after are not
        // looked at and the checks below the loop do not run. A mistake in an earlier word is
        // still reported first.
        if (a == "--help" || a == "-h") {
            CommandLine help;
            help.help = true;
            return help;
        } else if (a == "--version") {
            CommandLine version;
            version.version = true;
            return version;
        } else if (a == "--headless") {
            cl.headless = true;
        } else if (a == "--seed") {
            const std::string* v = value("--seed");
            unsigned long long s = 0;
            if (!v) return std::nullopt;
            // The limit is the largest unsigned 32-bit value, so the cast below loses nothing.
            if (!parseWhole(*v, 0xFFFFFFFFull, s)) {
                error = "--seed takes a whole number from 0 to 4294967295";
                return std::nullopt;
            }
            cl.seed = static_cast<uint32_t>(s);
        } else if (a == "--quit-after") {
            const std::string* v = value("--quit-after");
            double s = 0;
            if (!v) return std::nullopt;
            if (!parseSeconds(*v, s)) {
                error = "--quit-after takes a number of seconds";
                return std::nullopt;
            }
            cl.quitAfter = s;
        } else if (a == "--screenshot") {
            if (!path("--screenshot", "a file path", cl.screenshot)) return std::nullopt;
        } else if (a == "--gallery") {
            cl.gallery = true;
        } else if (a == "--demo") {
            const std::string* v = value("--demo");
            if (!v) return std::nullopt;
            if (*v != "widgets") {
                error = "--demo knows: widgets";
                return std::nullopt;
            }
            cl.demo = *v;
        } else if (a == "--dump-state") {
            cl.dumpState = true;
        } else if (a == "--dump-record") {
            cl.dumpRecord = true;
        } else if (a == "--mode") {
            const std::string* v = value("--mode");
            if (!v) return std::nullopt;
            auto mode = parseMode(*v);
            if (!mode) {
                error =
                    "--mode knows: single, time-attack, endless, campaign, puzzle, online, "
                    "battle (or their numbers 0 to 6)";
                return std::nullopt;
            }
            cl.mode = *mode;
            // mode alone cannot tell "--mode single" from no --mode at all, since single is its
            // default; this flag keeps them apart for the later checks and for opensPlayScreen().
            cl.modeGiven = true;
        } else if (a == "--level") {
            const std::string* v = value("--level");
            unsigned long long id = 0;
            if (!v) return std::nullopt;
            // Only the range is checked, so that the id fits an int32_t; whether such a level
            // exists is not asked here.
            if (!parseWhole(*v, INT32_MAX, id)) {
                error = "--level takes a level id, a whole number from 0 to 2147483647";
                return std::nullopt;
            }
            cl.level = static_cast<int32_t>(id);
        } else if (a == "--fullscreen") {
            cl.fullscreen = true;
        } else if (a == "--renderer") {
            const std::string* v = value("--renderer");
            if (!v) return std::nullopt;
            auto r = engine::RendererChoice::parse(*v);
            if (!r) {
                error = "--renderer takes auto, opengl or software";
                return std::nullopt;
            }
            cl.renderer = *r;
        } else if (a == "--no-splash") {
            cl.noSplash = true;
        } else if (a == "--skip-tutorials") {
            cl.skipTutorials = true;
        } else if (a == "--items") {
            const std::string* v = value("--items");
            if (!v) return std::nullopt;
            // An empty value gives an empty list, which still counts as given: cl.items is then
            // set but holds nothing.
            auto items = parseItems(*v);
            if (!items) {
                error =
                    "--items takes up to four different item ids from 1 to 10, "
                    "comma-separated";
                return std::nullopt;
            }
            cl.items = std::move(*items);
        } else if (a == "--moves") {
            const std::string* v = value("--moves");
            if (!v) return std::nullopt;
            if (!validMoves(*v)) {
                error = "--moves takes a comma-separated list of T, L, R and D";
                return std::nullopt;
            }
            // Kept as text, not split into moves. An empty list still sets the option, so it opens
            // the play screen as a longer one would.
            cl.moves = *v;
        } else if (a == "--board") {
            if (!path("--board", "a file", cl.boardFile)) return std::nullopt;
            // Must follow path(), which fills boardFile with the absolute path whose size is read
            // here.
            if (!boardFileFits(*cl.boardFile, error)) return std::nullopt;
        } else if (a == "--script") {
            if (!path("--script", "a file", cl.scriptFile)) return std::nullopt;
        } else if (a == "--record") {
            if (!path("--record", "a file", cl.recordFile)) return std::nullopt;
        } else if (a == "--replay") {
            if (!path("--replay", "a file", cl.replayFile)) return std::nullopt;
        } else if (a == "--data-dir") {
            if (!path("--data-dir", "a folder", cl.dataDir)) return std::nullopt;
        } else if (a == "--web-service" || a == "--graph-service") {
            // a refers to the option's own word, so it still names the option after value() has
            // moved i on.
            const std::string* v = value(a.c_str());
            if (!v) return std::nullopt;
            std::string base;
            if (!serviceBase(*v, base)) {
                error = a + " takes an http:// or https:// address without a query";
                return std::nullopt;
            }
            (a == "--web-service" ? cl.webService : cl.graphService) = base;
            oneServiceGiven = true;
        } else if (a == "--service") {
            const std::string* v = value("--service");
            if (!v) return std::nullopt;
            std::string base;
            if (!serviceBase(*v, base)) {
                error = "--service takes an http:// or https:// address without a query";
                return std::nullopt;
            }
            cl.webService = base;
            cl.graphService = base + "/graph";
            serviceGiven = true;
        } else if (a == "--now") {
            const std::string* v = value("--now");
            unsigned long long s = 0;
            if (!v) return std::nullopt;
            // The player record keeps its times as 32-bit Unix seconds.
            if (!parseWhole(*v, 2147483647ull, s)) {
                error = "--now takes whole Unix seconds from 0 to 2147483647";
                return std::nullopt;
            }
            cl.now = static_cast<int64_t>(s);
        } else {
            // Plain words without dashes end up here too, since the program takes no positional
            // arguments.
            error = "unknown option " + a;
            return std::nullopt;
        }
    }
    // Checked after the loop, so the clash is found whichever option came first. The two flags are
    // needed because --service fills the same fields as the single options, and the fields alone
    // would not show who set them.
    if (serviceGiven && oneServiceGiven) {
        // Which of two addresses for one service is meant would be a guess.
        error =
            "--service sets both service addresses: --web-service and --graph-service "
            "cannot be used with it";
        return std::nullopt;
    }
    // An option wins over the environment: any service option leaves the variable unread.
    if (!cl.webService && !cl.graphService && serviceVariable && *serviceVariable) {
        // One single option is enough to skip this block: with only --web-service given,
        // graphService stays unset and the variable does not fill it.
        std::string base;
        if (!serviceBase(serviceVariable, base)) {
            error = "TARNWICK_SERVICE takes an http:// or https:// address without a query";
            return std::nullopt;
        }
        cl.webService = base;
        cl.graphService = base + "/graph";
    }
    // In these checks an optional counts as true once it was given, even with an empty value, so
    // an empty --moves list clashes as well.
    if (cl.gallery && (cl.moves || cl.scriptFile)) {
        error = "--gallery has no screens to script";
        return std::nullopt;
    }
    if (cl.demo && cl.gallery) {
        error = "--demo and --gallery cannot be used together";
        return std::nullopt;
    }
    if (cl.demo && (cl.moves || cl.boardFile)) {
        error = "--demo has no board for --moves or --board";
        return std::nullopt;
    }
    // Checked once every option is read, so the order of --mode and --level does not matter.
    if (cl.level && !playsLevels(cl.mode)) {
        // Without --mode the mode is still single, so --level alone is refused too, and the
        // message then names single.
        error = std::string("--level is for --mode campaign or puzzle, not ") + modeName(cl.mode);
        return std::nullopt;
    }
    // Only the two modes that play levels are refused; with --board alone the mode is single and
    // the file is accepted.
    if (cl.boardFile && playsLevels(cl.mode)) {
        error = std::string("--board cannot be used with --mode ") + modeName(cl.mode) +
                ": the level lays its own board";
        return std::nullopt;
    }
    // Tests modeGiven rather than mode, so that "--mode single" is refused as well although it
    // equals the default.
    if ((cl.demo || cl.gallery) && cl.modeGiven) {
        error = "--mode chooses the play screen, which --demo and --gallery replace";
        return std::nullopt;
    }
    if (cl.moves && cl.scriptFile) {
        error = "--moves and --script cannot be used together (a script can hold move lines)";
        return std::nullopt;
    }
    // Runs before the --replay check below, which is why --gallery needs no place in that list.
    if (cl.gallery && (cl.recordFile || cl.replayFile)) {
        error = "--gallery is not recorded: --record and --replay play the game";
        return std::nullopt;
    }
    // The first clash in the list's order is the one named, so --seed and --now together report
    // --seed. The tests ask whether an option was given, not what it holds, so "--seed 0" counts.
    // Options missing from the list, such as --headless, --quit-after, --screenshot and
    // --data-dir, may go with a replay; a new option that shapes the run itself belongs in it.
    if (cl.replayFile) {
        // The recording brings its own; two answers to one question would be one too many.
        const char* taken = cl.recordFile      ? "--record"
                            : cl.seed          ? "--seed"
                            : cl.modeGiven     ? "--mode"
                            : cl.level         ? "--level"
                            : cl.boardFile     ? "--board"
                            : cl.items         ? "--items"
                            : cl.skipTutorials ? "--skip-tutorials"
                            : cl.noSplash      ? "--no-splash"
                            : cl.now           ? "--now"
                            : cl.demo          ? "--demo"
                            : cl.moves         ? "--moves"
                            : cl.scriptFile    ? "--script"
                                               : nullptr;
        if (taken) {
            error = std::string("--replay plays the recording's own setting and inputs: ") + taken +
                    " cannot be used with it";
            return std::nullopt;
        }
    }
    return cl;
}
