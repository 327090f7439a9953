/*
 * Draws the guide character as separate parts on one picture and supplies the skeleton that moves
 * them. layout() is the shared source: it places the parts once, addPicture() paints them at those
 * places and atlasText() writes the same rectangles as regions, so picture and description agree.
 * writeTexts() first has the engine's parser read the skeleton and the atlas text and writes both
 * only if that succeeds. Each part's paint function draws in its own coordinates, with y growing
 * downwards.
 */
#include "tools/content/GuideCharacter.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <tuple>

#include "engine/skeleton/SkeletonData.h"
#include "tools/content/Icons.h"
#include "tools/content/Looks.h"
#include "tools/content/Painters.h"

namespace fs = std::filesystem;

namespace content {

namespace {

using looks::kInk;
using looks::kWhite;
constexpr double kPi = std::numbers::pi;

// The same weathered grey as the keeper on the home menu: Vevido is one of his folk.
const Tone kRock = Tone::of(0xD8D0C4, 0x9C9084, 0x5A5048);

// Each pit is a path of its own and filled at once; the translucent dark tone lets the rock's
// shading show through.
void pits(Canvas& c, std::initializer_list<std::tuple<double, double, double>> spots) {
    for (auto [x, y, r] : spots) {
        c.newPath();
        c.circle(x, y, r);
        c.fill(kRock.dark.withAlpha(0.4));
    }
}

// A round boulder with a parchment scarf at the neck and a wooden belt with a gold buckle.
void body(Canvas& c) {
    // The same ellipse gives the shading range: its centre 140 and half height 114 make 26 at the
    // top and 254 at the bottom. Moving the boulder means changing these numbers too.
    c.newPath();
    c.ellipse(170, 140, 158, 114);
    icons::inked(c, kRock, 26, 254, 6);
    pits(c, {{80, 190, 11}, {260, 200, 9}, {240, 90, 7}, {100, 100, 6}});
    cairo_t* cr = c.cr();
    cairo_save(cr);
    // The belt is a plain bar across the full width, cut to the boulder by this clip. The ellipse
    // is 3 units smaller each way than the boulder's, which keeps the belt's ends off the outer
    // edge. Save and restore confine the clip to the belt, so that buckle and scarf are drawn
    // whole.
    c.newPath();
    c.ellipse(170, 140, 155, 111);
    c.clipToPath();
    c.newPath();
    c.roundedRect(0, 168, 340, 30, 0);
    c.fillVertical(looks::kWood.light, looks::kWood.dark, 168, 198);
    c.stroke(kInk, 5);
    cairo_restore(cr);
    c.newPath();
    // Centred on the body at x 170, and 5 units taller than the belt on either side: 163 to 203
    // against 168 to 198.
    c.roundedRect(150, 163, 40, 40, 8);
    icons::inked(c, looks::kGold, 163, 203, 3);
    // The scarf: a parchment band hugging the top of the boulder, a tail hanging on the left.
    c.newPath();
    cairo_move_to(cr, 60, 48);
    cairo_curve_to(cr, 120, 86, 220, 86, 280, 48);
    cairo_line_to(cr, 270, 78);
    cairo_curve_to(cr, 210, 112, 130, 112, 70, 78);
    cairo_close_path(cr);
    icons::inked(c, looks::kParchment, 48, 112, 4);
    c.newPath();
    c.polygon({{96, 92}, {128, 100}, {118, 150}, {90, 142}});
    icons::inked(c, looks::kParchment, 92, 150, 4);
    c.newPath();
}

// The head: a smaller boulder with a moss cap, big friendly eyes and rosy cheeks. The mouth is
// a part of its own so it can open.
void head(Canvas& c) {
    c.newPath();
    c.ellipse(150, 135, 136, 104);
    icons::inked(c, kRock, 31, 239, 6);
    pits(c, {{60, 170, 8}, {245, 150, 7}, {215, 205, 5}});
    cairo_t* cr = c.cr();
    c.newPath();
    // The control points lie at y 2, but the curve only rises to 29.5 at its middle (112 / 4 + 2 *
    // 3 / 4), which is why the shading starts near there and not at 2.
    cairo_move_to(cr, 18, 112);
    cairo_curve_to(cr, 50, 2, 250, 2, 282, 112);
    cairo_curve_to(cr, 230, 80, 70, 80, 18, 112);
    cairo_close_path(cr);
    icons::inked(c, looks::kGreen, 28, 112, 5);
    // The eyes sit 45 units either side of the head's centre at 150. Pupil and highlight are
    // shifted the same way in both, so he looks in one direction.
    for (double x : {105.0, 195.0}) {
        c.newPath();
        c.ellipse(x, 130, 25, 30);
        c.fill(kWhite);
        c.stroke(kInk, 6);
        c.newPath();
        c.circle(x + 4, 136, 13);
        c.fill(Rgba::hex(0x2A1A10));
        c.newPath();
        c.circle(x + 9, 129, 5);
        c.fill(kWhite);
    }
    // Both cheeks are in one path and filled together.
    c.newPath();
    c.ellipse(62, 172, 22, 13);
    c.ellipse(238, 172, 22, 13);
    c.fill(Rgba::hex(0xFF7A6A, 0.45));
    c.newPath();
}

// Wide open; the skeleton squashes it to a smile between words.
void mouth(Canvas& c) {
    c.newPath();
    c.ellipse(40, 28, 32, 21);
    c.fill(Rgba::hex(0x5A1A10));
    // The tongue reaches from y 34 to 54 while the mouth ends at 49, so the clip cuts off its
    // lower edge. The clip is lifted before the outline is drawn; otherwise the outer half of that
    // line would be lost.
    cairo_save(c.cr());
    c.clipToPath();
    c.newPath();
    c.ellipse(40, 44, 18, 10);
    c.fill(Rgba::hex(0xE2604F));
    cairo_restore(c.cr());
    // The outline comes last so that it covers the edge of the tongue.
    c.newPath();
    c.ellipse(40, 28, 32, 21);
    c.stroke(kInk, 5);
    c.newPath();
}

void sprout(Canvas& c) {
    c.newPath();
    cairo_move_to(c.cr(), 70, 146);
    cairo_curve_to(c.cr(), 64, 110, 78, 84, 72, 56);
    // One path stroked twice: the 7 wide green over the 12 wide ink leaves a 2.5 wide outline on
    // each side.
    c.stroke(kInk, 12);
    c.stroke(Rgba::hex(0x6A9A2A), 7);
    icons::leaf(c, 42, 60, 72, -150, looks::kGreen);
    icons::leaf(c, 102, 48, 80, -30, looks::kGreen);
}

// A stubby arm hanging from the shoulder at the top, a round fist at the bottom.
void arm(Canvas& c) {
    c.newPath();
    cairo_set_line_cap(c.cr(), CAIRO_LINE_CAP_ROUND);
    // The shoulder lies at y 34, which is 61 above the middle (95) of the 190 high part. The arm
    // slots in kSkeleton carry y -61 to match, so a change to one needs the other.
    cairo_move_to(c.cr(), 55, 34);
    cairo_curve_to(c.cr(), 48, 70, 48, 110, 55, 140);
    // As with the sprout's stem, the wide ink stroke shows as a rim: (64 - 52) / 2 = 6 units a
    // side.
    c.stroke(kInk, 64);
    c.stroke(kRock.mid, 52);
    c.newPath();
    c.circle(55, 152, 33);
    icons::inked(c, kRock, 119, 185, 5);
}

void foot(Canvas& c) {
    c.newPath();
    c.ellipse(55, 38, 46, 25);
    icons::inked(c, kRock, 13, 63, 5);
}

// The ellipse ends 9 units short of the part's top and bottom, which leaves the blur room to fade
// out.
void shadow(Canvas& c) {
    c.newPath();
    c.ellipse(160, 25, 146, 16);
    c.fill(Rgba::hex(0x000000, 0.3));
    c.blur(4);
}

// The stone he keeps: a real stone of the board, glowing a little.
void keptStone(Canvas& c) {
    looks::glow(c, 50, 50, 50, Rgba::hex(0xFFF0A0, 0.6));
    Canvas stone(kStoneSize, kStoneSize);
    paintStone(stone, 3, false);
    // Dividing by kStoneSize makes the stone 78 units wide whatever size the board uses, leaving a
    // margin for the glow in the 100 unit part.
    c.paintCanvasScaled(stone, 50, 50, 78.0 / kStoneSize);
}

// The paint function must stay within width by height; the layout reserves no more than that and a
// gap.
struct Part {
    const char* name;
    int width, height;
    std::function<void(Canvas&)> paint;
    int x = 0, y = 0;  // on the picture, set by the layout
};

constexpr int kSheetWidth = 1024;
constexpr int kGap = 4;  // keeps smooth sampling from bleeding one part into the next

// The parts in rows, left to right, and the picture's height.
const std::pair<std::vector<Part>, int>& layout() {
    // Computed on first use and then kept, so the picture and the regions see the same places.
    static const auto placed = [] {
        std::vector<Part> parts = {
            {"body", 340, 260, body},       {"head", 300, 250, head},
            {"arm", 110, 190, arm},         {"sprout", 140, 150, sprout},
            {"stone", 100, 100, keptStone}, {"shadow", 320, 50, shadow},
            {"foot", 110, 70, foot},        {"mouth", 80, 56, mouth},
        };
        int x = 0, y = 0, rowHeight = 0;
        for (Part& p : parts) {
            // The first five parts fill one row, the stone ending at 906 + 100 = 1006. The shadow
            // would end at 1010 + 320 = 1330, past 1024, so it starts a new row at y 260 + 4 =
            // 264.
            if (x + p.width > kSheetWidth) {
                x = 0;
                y += rowHeight + kGap;
                rowHeight = 0;
            }
            p.x = x;
            p.y = y;
            x += p.width + kGap;
            rowHeight = std::max(rowHeight, p.height);
        }
        // No gap follows the last row: its tallest part, the foot, is 70 high, so the picture is
        // 264 + 70 = 334 high.
        return std::pair{parts, y + rowHeight};
    }();
    return placed;
}

// Each region is [x, y, width, height]; the arm, after body and head, becomes [648, 0, 110, 190].
// The keys are the names that the slots in kSkeleton refer to as "region".
std::string atlasText() {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    w.StartObject();
    w.Key("image");
    w.String("Vevido.png");
    w.Key("regions");
    w.StartObject();
    for (const Part& p : layout().first) {
        w.Key(p.name);
        w.StartArray();
        for (int v : {p.x, p.y, p.width, p.height}) w.Int(v);
        w.EndArray();
    }
    w.EndObject();
    w.EndObject();
    return std::string(buffer.GetString()) + "\n";
}

// He stands on his origin, about 620 units tall at scale 1. Slots go back to front: the far
// arm behind the body, the near arm and its stone in front.
const char* kSkeleton = R"({
  "bones": [
    {"name": "root"},
    {"name": "body", "parent": "root", "y": 60},
    {"name": "head", "parent": "body", "y": 205},
    {"name": "mouth", "parent": "head", "y": 55},
    {"name": "sprout", "parent": "head", "y": 205},
    {"name": "arm_far", "parent": "body", "x": -118, "y": 175, "rotation": 20},
    {"name": "arm_near", "parent": "body", "x": 118, "y": 175, "rotation": -20}
  ],
  "slots": [
    {"name": "shadow", "bone": "root", "region": "shadow"},
    {"name": "foot_left", "bone": "root", "region": "foot", "x": -75, "y": 28},
    {"name": "foot_right", "bone": "root", "region": "foot", "x": 75, "y": 28},
    {"name": "arm_far", "bone": "arm_far", "region": "arm", "y": -61},
    {"name": "body", "bone": "body", "region": "body", "y": 110},
    {"name": "sprout", "bone": "sprout", "region": "sprout", "y": 70},
    {"name": "head", "bone": "head", "region": "head", "y": 110},
    {"name": "mouth", "bone": "mouth", "region": "mouth"},
    {"name": "arm_near", "bone": "arm_near", "region": "arm", "y": -61},
    {"name": "stone", "bone": "arm_near", "region": "stone", "y": -122}
  ],
  "animations": {
    "idle": {"duration": 2.4, "bones": {
      "body": {"scale": [[0, 1, 1], [1.2, 1.02, 1.03], [2.4, 1, 1]]},
      "head": {"translate": [[0, 0, 0], [1.2, 0, 5], [2.4, 0, 0]]},
      "mouth": {"scale": [[0, 1, 0.3]]},
      "sprout": {"rotate": [[0, 0], [0.6, 5], [1.8, -5], [2.4, 0]]},
      "arm_far": {"rotate": [[0, 0], [1.2, 3], [2.4, 0]]},
      "arm_near": {"rotate": [[0, 0], [1.2, -3], [2.4, 0]]}}},
    "talking": {"duration": 0.8, "bones": {
      "body": {"scale": [[0, 1, 1], [0.4, 1.01, 1.02], [0.8, 1, 1]]},
      "head": {"rotate": [[0, 0], [0.2, 3], [0.4, 0], [0.6, -3], [0.8, 0]],
               "translate": [[0, 0, 0], [0.2, 0, 7], [0.4, 0, 0], [0.6, 0, 7], [0.8, 0, 0]]},
      "mouth": {"scale": [[0, 1, 0.3], [0.1, 1, 1], [0.2, 1, 0.45], [0.3, 1, 1.1], [0.4, 1, 0.3],
                          [0.5, 1, 0.95], [0.6, 1, 0.5], [0.7, 1, 1], [0.8, 1, 0.3]]},
      "sprout": {"rotate": [[0, 0], [0.2, -7], [0.4, 0], [0.6, 7], [0.8, 0]]},
      "arm_near": {"rotate": [[0, 0], [0.4, -40], [0.8, 0]]},
      "arm_far": {"rotate": [[0, 0], [0.4, 4], [0.8, 0]]}}}
  }
}
)";

}  // namespace

void GuideCharacter::addPicture(FrameCatalog& catalog) {
    // The height is known from the layout alone, so registering the picture paints nothing; the
    // lambda runs when the build asks for the pixels.
    catalog.addPicture("objects/Vevido.png", kSheetWidth, layout().second, [](Canvas& sheet) {
        for (const Part& p : layout().first) {
            // A canvas per part lets the paint functions draw from (0, 0) and keeps a part's clip,
            // line cap or blur from touching its neighbours.
            Canvas part(p.width, p.height);
            p.paint(part);
            sheet.paintCanvas(part, p.x, p.y);
        }
    });
}

// Has to name the files writeTexts() writes, as the list of planned files relies on it. The
// picture is not here because it is in the catalog.
std::vector<std::string> GuideCharacter::textFiles() {
    return {"objects/Vevido.json", "objects/Vevido.atlas"};
}

// The objects folder must already exist, since opening a file does not create it.
bool GuideCharacter::writeTexts(const std::string& outDir, std::string& error) {
    const std::string atlas = atlasText();
    std::string why;
    auto data = engine::SkeletonData::parse(kSkeleton, atlas, why);
    if (!data || !data->findAnimation("talking") || !data->findAnimation("idle")) {
        // Without data the parser's reason is reported; with data, the only way to get here is a
        // missing "talking" or "idle".
        error = "Vevido: " + (data ? std::string("an animation is missing") : why);
        return false;
    }
    const fs::path folder = fs::path(outDir) / "objects";
    for (auto [name, text] :
         {std::pair{"Vevido.json", std::string(kSkeleton)}, std::pair{"Vevido.atlas", atlas}}) {
        std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out) {
            error = "cannot write " + (folder / name).string();
            return false;
        }
    }
    return true;
}

}  // namespace content
