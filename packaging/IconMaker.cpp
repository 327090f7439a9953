// tarnwick-icon: the desktop icon, cut from one of the game's own atlas frames.
//
//   tarnwick-icon CONTENT_DIR FRAME SIDE OUT.png
//
// Finds FRAME in the atlases of CONTENT_DIR/res, scales it to fit a SIDE x SIDE square (centred,
// the rest transparent) and writes OUT.png. The icon therefore always shows the pictures the
// content tool drew for this build; no artwork lives outside it.

#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "engine/render/Image.h"

namespace fs = std::filesystem;

namespace {

// Cuts one named frame out of an atlas sheet and resamples it into a square PNG. main checks the
// arguments, findFrame looks up the frame's rectangle and texture, and fit does the scaling on the
// loaded sheet. fit does no bounds checks of its own, so main's test of the rectangle against the
// sheet has to come first. The exit code is 2 for bad arguments and 1 for a missing frame, an
// unusable sheet or a failed write.
struct Frame {
    fs::path texture;
    int x = 0, y = 0, w = 0, h = 0;
};

std::optional<Frame> findFrame(const fs::path& res, const std::string& name) {
    std::error_code ec;
    // With the error code passed in, a missing directory gives an empty loop, reported later as a
    // frame not found. The order of files is unspecified, so a name should occur in one atlas
    // only.
    for (const auto& entry : fs::directory_iterator(res, ec)) {
        if (entry.path().extension() != ".plist") continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        rapidjson::Document doc;
        // The .plist files are read as JSON. The iterative parser keeps deep nesting off the call
        // stack.
        doc.Parse<rapidjson::kParseIterativeFlag>(text.str().c_str());
        // rapidjson asserts on access to a wrong type, so every shape is tested first; an unusable
        // file is skipped and the search goes on.
        if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("frames") ||
            !doc.HasMember("texture") || !doc["texture"].IsString() || !doc["frames"].IsObject()) {
            continue;
        }
        const auto& frames = doc["frames"];
        auto it = frames.FindMember(name.c_str());
        if (it == frames.MemberEnd() || !it->value.IsArray() || it->value.Size() != 4) continue;
        Frame f;
        // Ties the array's order to the fields: x, y, width, height.
        int* out[] = {&f.x, &f.y, &f.w, &f.h};
        for (rapidjson::SizeType i = 0; i < 4; ++i) {
            // A non-integer in the matching frame ends the whole search; later atlases are not
            // tried.
            if (!it->value[i].IsInt()) return std::nullopt;
            *out[i] = it->value[i].GetInt();
        }
        f.texture = res / doc["texture"].GetString();
        return f;
    }
    return std::nullopt;
}

// Area-averaged, with the colour weighted by its alpha so transparent edges do not darken.
engine::Image fit(const engine::Image& sheet, const Frame& f, int side) {
    engine::Image icon(side, side);
    // The smaller ratio makes both sides fit: a 64x32 frame at side 128 has ratios 2 and 4, so it
    // becomes 128x64 with 32 empty rows above and below.
    const double scale = std::min(static_cast<double>(side) / f.w, static_cast<double>(side) / f.h);
    // Very thin frames could round to 0 pixels; at least one is kept.
    const int w = std::max(1, static_cast<int>(std::lround(f.w * scale)));
    const int h = std::max(1, static_cast<int>(std::lround(f.h * scale)));
    const int left = (side - w) / 2, top = (side - h) / 2;
    for (int y = 0; y < h; ++y) {
        // Neighbouring spans share their bounds, so shrinking 10 rows to 4 reads 0-2, 2-5, 5-7 and
        // 7-10, each row once. When enlarging, a span could be empty, so it is widened to one row,
        // which still lies inside the frame.
        const int y0 = f.y + y * f.h / h, y1 = std::max(y0 + 1, f.y + (y + 1) * f.h / h);
        for (int x = 0; x < w; ++x) {
            const int x0 = f.x + x * f.w / w, x1 = std::max(x0 + 1, f.x + (x + 1) * f.w / w);
            double sum[4] = {0, 0, 0, 0};
            for (int sy = y0; sy < y1; ++sy) {
                for (int sx = x0; sx < x1; ++sx) {
                    const uint8_t* p = sheet.pixel(sx, sy);
                    const double a = p[3];
                    for (int c = 0; c < 3; ++c) sum[c] += p[c] * a;
                    sum[3] += a;
                }
            }
            uint8_t* q = icon.pixel(left + x, top + y);
            const double count = static_cast<double>((x1 - x0) * (y1 - y0));
            for (int c = 0; c < 3; ++c) {
                // One opaque pixel of red 255 and one fully transparent pixel give red 255, not
                // 128. A wholly transparent area would divide by zero, so it gets 0.
                q[c] = sum[3] > 0 ? static_cast<uint8_t>(std::lround(sum[c] / sum[3])) : 0;
            }
            // Alpha is averaged over all pixels of the area: in the same example 255 / 2 rounds to
            // 128.
            q[3] = static_cast<uint8_t>(std::lround(sum[3] / count));
        }
    }
    return icon;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: tarnwick-icon CONTENT_DIR FRAME SIDE OUT.png\n");
        return 2;
    }
    const fs::path res = fs::path(argv[1]) / "res";
    const std::string name = argv[2];
    // atoi gives 0 for text that is not a number, which the range test then refuses.
    const int side = std::atoi(argv[3]);
    if (side < 16 || side > 1024) {
        std::fprintf(stderr, "tarnwick-icon: the side must be 16 to 1024 pixels, not %s\n",
                     argv[3]);
        return 2;
    }
    const auto frame = findFrame(res, name);
    if (!frame) {
        std::fprintf(stderr, "tarnwick-icon: no frame %s in the atlases of %s\n", name.c_str(),
                     res.c_str());
        return 1;
    }
    const auto sheet = engine::Image::loadPng(frame->texture.string());
    // The sheet is tested before its size is read. Positive width and height also matter to fit,
    // which divides by both.
    if (!sheet || frame->x < 0 || frame->y < 0 || frame->w <= 0 || frame->h <= 0 ||
        frame->x + frame->w > sheet->width || frame->y + frame->h > sheet->height) {
        std::fprintf(stderr, "tarnwick-icon: %s does not hold the frame %s\n",
                     frame->texture.c_str(), name.c_str());
        return 1;
    }
    if (!fit(*sheet, *frame, side).savePng(argv[4])) {
        std::fprintf(stderr, "tarnwick-icon: cannot write %s\n", argv[4]);
        return 1;
    }
    return 0;
}
