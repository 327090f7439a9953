/*
 * Turns a text list into catalog frames: a line is split at its bars, checked, matched to an atlas
 * and a text style, and registered as a painter that draws the words centred on its canvas. The
 * painter carries its own copy of style and text, so it does not depend on the list or on when it
 * is called. Reading stops at the first bad line, and the frames added before it stay in the
 * catalog.
 */
#include "tools/content/LabelFrames.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "tools/content/Looks.h"

namespace content {

namespace {

std::string trim(const std::string& s) {
    // Only the right end strips "\r", so "QUIT\r" from a file with CRLF line endings becomes
    // "QUIT".
    size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t\r");
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// An empty field between two bars is kept, but a bar that ends the line adds none: "a|b|c|d|"
// gives four fields.
std::vector<std::string> splitFields(const std::string& line) {
    std::vector<std::string> fields;
    std::stringstream in(line);
    std::string f;
    while (std::getline(in, f, '|')) fields.push_back(trim(f));
    return fields;
}

// "\n" in the list stands for a line break.
std::string unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += s[i];
        }
    }
    return out;
}

}  // namespace

bool LabelFrames::add(const std::string& path, FrameCatalog& catalog, std::string& error) {
    static const std::map<std::string, Atlas> atlases = {{"start", kAtlasStart},
                                                         {"play", kAtlasPlay},
                                                         {"menus", kAtlasMenus},
                                                         {"world", kAtlasWorld}};
    std::ifstream in(path);
    if (!in) {
        error = "cannot read the label list " + path;
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Blank and comment lines count too, so the number in an error matches the line in an
        // editor.
        ++number;
        if (trim(line).empty() || trim(line)[0] == '#') continue;
        auto f = splitFields(line);
        int w = 0, h = 0;
        const std::string where = path + ":" + std::to_string(number) + ": ";
        if (f.size() != 5 || std::sscanf(f[3].c_str(), "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0) {
            error = where + "expected NAME | ATLAS | STYLE | WxH | TEXT";
            return false;
        }
        auto atlas = atlases.find(f[1]);
        if (atlas == atlases.end()) {
            error = where + "unknown atlas " + f[1];
            return false;
        }
        Canvas::TextStyle style;
        const double size = h * 0.62;
        if (f[2] == "caption") {
            style = looks::caption(size);
        } else if (f[2] == "title") {
            style = looks::title(size);
        } else if (f[2] == "ink") {
            style = looks::ink(size);
        } else if (f[2] == "red") {
            style = looks::toned(size, looks::kRed);
        } else if (f[2] == "blue") {
            style = looks::toned(size, looks::kBlue);
        } else if (f[2] == "green") {
            style = looks::toned(size, looks::kGreen);
        } else {
            error = where + "unknown style " + f[2];
            return false;
        }
        const std::string text = unescape(f[4]);
        const int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
        if (lines > 1) {
            // With h = 80 a single line has size 49.6, and two lines get 49.6 / 1.9, about 26.1.
            // The shadow keeps its one-line offset.
            style.size = h * 0.62 / (lines * 0.95);
            style.outlineWidth *= 0.8;
        }
        catalog.addFrame(f[0], atlas->second, w, h, [style, text](Canvas& c) {
            // Raising the text by half the shadow's drop, and taking that drop off the height,
            // centres words and shadow together.
            c.text(text, style, c.width() / 2.0, c.height() / 2.0 - style.shadowDy / 2,
                   c.width() - 4, c.height() - 4 - style.shadowDy);
        });
    }
    return true;
}

}  // namespace content
