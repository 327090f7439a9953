/*
 * Paints chosen catalog entries and lays them out as a labelled grid in one PNG. Names are
 * filtered by prefix, each match is painted on its own canvas through Parallel, and the results
 * are then scaled into cells one after another on a shared sheet. An empty selection or a failed
 * save returns false with a message in error.
 */
#include "tools/content/ContactSheet.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "tools/content/Parallel.h"

namespace content {

namespace {

constexpr int kCell = 240;
constexpr int kLabel = 26;
constexpr int kColumns = 10;

// An empty list selects everything. Searching backwards from position 0 can match only at the
// start of the name.
bool wanted(const std::string& name, const std::vector<std::string>& prefixes) {
    if (prefixes.empty()) return true;
    for (const auto& p : prefixes)
        if (name.rfind(p, 0) == 0) return true;
    return false;
}

}  // namespace

bool ContactSheet::write(const FrameCatalog& catalog, const std::string& path,
                         const std::vector<std::string>& prefixes, std::string& error) {
    struct Item {
        std::string name;
        int width, height;
        const FrameCatalog::Painter* paint;
    };
    std::vector<Item> items;
    for (const auto& f : catalog.frames())
        if (wanted(f.name, prefixes)) items.push_back({f.name, f.width, f.height, &f.paint});
    // A picture also matches by what follows its first slash, so "map" finds "bg/map_1.png".
    // Without a slash, npos + 1 wraps to 0 and the whole path is tried again.
    for (const auto& p : catalog.pictures())
        if (wanted(p.path, prefixes) || wanted(p.path.substr(p.path.find('/') + 1), prefixes))
            items.push_back({p.path, p.width, p.height, &p.paint});
    if (items.empty()) {
        error = "no frame matches";
        return false;
    }
    // One slot per item, sized beforehand, so each task writes only its own element.
    std::vector<std::unique_ptr<Canvas>> owners(items.size());
    Parallel::forEach(
        items.size(),
        [&](size_t i, std::string&) {
            owners[i] = std::make_unique<Canvas>(items[i].width, items[i].height);
            (*items[i].paint)(*owners[i]);
            return true;
        },
        error);
    const int columns = std::min<int>(kColumns, static_cast<int>(items.size()));
    // Rounds up: 23 items in 10 columns make (23 + 9) / 10 = 3 rows. The early return above
    // guarantees at least one column.
    const int rows = static_cast<int>((items.size() + columns - 1) / columns);
    Canvas sheet(columns * kCell, rows * (kCell + kLabel));
    cairo_t* cr = sheet.cr();
    cairo_set_source_rgb(cr, 0.16, 0.15, 0.2);
    cairo_paint(cr);
    for (size_t i = 0; i < items.size(); ++i) {
        const int cx = static_cast<int>(i % columns) * kCell;
        const int cy = static_cast<int>(i / columns) * (kCell + kLabel);
        // Checker: light and dark squares, so both white and dark art show.
        for (int y = 0; y < kCell - 8; y += 16)
            for (int x = 0; x < kCell - 8; x += 16) {
                bool light = ((x + y) / 16) % 2 == 0;
                cairo_set_source_rgb(cr, light ? 0.42 : 0.32, light ? 0.44 : 0.33,
                                     light ? 0.48 : 0.38);
                // The checker is 232 pixels wide, or 14.5 squares, so the last row and column are
                // cut to 8.
                cairo_rectangle(cr, cx + 4 + x, cy + 4 + y, std::min(16, kCell - 8 - x),
                                std::min(16, kCell - 8 - y));
                cairo_fill(cr);
            }
        const double box = kCell - 12;
        // Large art shrinks to fit 228 pixels, small art keeps its size: 960 x 780 gets 0.2375 and
        // becomes about 228 x 185.
        const double s = std::min(1.0, box / std::max(items[i].width, items[i].height));
        sheet.paintCanvasScaled(*owners[i], cx + kCell / 2.0, cy + kCell / 2.0, s);
        cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
        cairo_set_font_size(cr, 13);
        std::string label = items[i].name + " " + std::to_string(items[i].width) + "x" +
                            std::to_string(items[i].height);
        cairo_text_extents_t te;
        cairo_text_extents(cr, label.c_str(), &te);
        cairo_set_source_rgb(cr, 1, 0.95, 0.8);
        // Centres the label, but a name wider than the cell starts 2 pixels in, so that its
        // beginning stays readable.
        cairo_move_to(cr, cx + std::max(2.0, (kCell - te.width) / 2), cy + kCell + 16);
        cairo_show_text(cr, label.c_str());
    }
    if (!sheet.toImage().savePng(path)) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace content
