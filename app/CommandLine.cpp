#include "app/CommandLine.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace {
bool parseSeed(const std::string& text, uint32_t& out) {
    if (text.empty() || text[0] == '-') return false;
    errno = 0;
    char* end = nullptr;
    unsigned long long v = std::strtoull(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v > 0xFFFFFFFFull) return false;
    out = static_cast<uint32_t>(v);
    return true;
}

bool parseSeconds(const std::string& text, double& out) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(v) || v < 0) return false;
    out = v;
    return true;
}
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
}  // namespace

const char* CommandLine::usage() {
    return "usage: tarnwick [--headless] [--seed N] [--quit-after SECONDS] [--screenshot PATH]\n"
           "                [--mode single] [--moves T,L,R,D,...] [--board FILE] [--dump-state]\n"
           "                [--gallery]";
}

std::optional<CommandLine> CommandLine::parse(const std::vector<std::string>& args,
                                              std::string& error) {
    CommandLine cl;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](const char* name) -> const std::string* {
            if (i + 1 >= args.size()) {
                error = std::string(name) + " needs a value";
                return nullptr;
            }
            return &args[++i];
        };
        if (a == "--headless") {
            cl.headless = true;
        } else if (a == "--seed") {
            const std::string* v = value("--seed");
            uint32_t s = 0;
            if (!v) return std::nullopt;
            if (!parseSeed(*v, s)) {
                error = "--seed takes a whole number from 0 to 4294967295";
                return std::nullopt;
            }
            cl.seed = s;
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
            const std::string* v = value("--screenshot");
            if (!v) return std::nullopt;
            if (v->empty()) {
                error = "--screenshot needs a file path";
                return std::nullopt;
            }
            cl.screenshot = *v;
        } else if (a == "--gallery") {
            cl.gallery = true;
        } else if (a == "--dump-state") {
            cl.dumpState = true;
        } else if (a == "--mode") {
            const std::string* v = value("--mode");
            if (!v) return std::nullopt;
            if (*v != "single") {
                error = "--mode knows: single";
                return std::nullopt;
            }
            cl.mode = *v;
        } else if (a == "--moves") {
            const std::string* v = value("--moves");
            if (!v) return std::nullopt;
            if (!validMoves(*v)) {
                error = "--moves takes a comma-separated list of T, L, R and D";
                return std::nullopt;
            }
            cl.moves = *v;
        } else if (a == "--board") {
            const std::string* v = value("--board");
            if (!v) return std::nullopt;
            if (v->empty()) {
                error = "--board needs a file";
                return std::nullopt;
            }
            cl.boardFile = *v;
        } else {
            error = "unknown option " + a;
            return std::nullopt;
        }
    }
    return cl;
}
