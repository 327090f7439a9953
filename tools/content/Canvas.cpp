/*
 * Draws shapes, gradients and text with cairo on a premultiplied ARGB32 surface and hands the
 * pixels out as a straight-alpha image. Path calls add sub-paths to the context and the painting
 * calls keep them, so a caller clears the path before the next shape; drawing text or another
 * canvas leaves it empty, since cairo_save does not cover the path. Code that writes the bytes
 * directly flushes the surface first and marks it dirty after, so that cairo and the memory agree.
 * Text is measured, shrunk or wrapped, laid out as one path and painted by a shared helper.
 */
#include "tools/content/Canvas.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>

#include "tools/content/FontBook.h"

namespace content {

namespace {

void setSource(cairo_t* cr, const Rgba& c) {
    // cairo takes straight alpha and premultiplies by itself, so the components go in unchanged.
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

void addStop(cairo_pattern_t* p, double at, const Rgba& c) {
    cairo_pattern_add_color_stop_rgba(p, at, c.r, c.g, c.b, c.a);
}

// One horizontal and one vertical box pass over premultiplied ARGB32 pixels.
void boxBlur(uint8_t* data, int w, int h, int stride, int r) {
    if (r <= 0) return;
    std::vector<int> acc(4);
    // Scratch copy of one row or column, sized for the longer of the two: the running sums must
    // read unblurred values while the results overwrite the pixels in place.
    std::vector<uint8_t> line(static_cast<size_t>(std::max(w, h)) * 4);
    const int window = 2 * r + 1;
    for (int y = 0; y < h; ++y) {
        uint8_t* row = data + static_cast<size_t>(y) * stride;
        std::copy(row, row + w * 4, line.begin());
        std::fill(acc.begin(), acc.end(), 0);
        // Fills the window for pixel 0. Positions outside the row repeat its edge pixel, so the
        // sum holds 2r + 1 samples: with r = 2, pixel 0 counts three times and pixels 1 and 2 once
        // each.
        for (int i = -r; i <= r; ++i) {
            int x = std::clamp(i, 0, w - 1);
            for (int c = 0; c < 4; ++c) acc[c] += line[x * 4 + c];
        }
        for (int x = 0; x < w; ++x) {
            for (int c = 0; c < 4; ++c) row[x * 4 + c] = static_cast<uint8_t>(acc[c] / window);
            // Slides the window one step by adding the sample that enters and taking off the one
            // that leaves, so the cost per pixel does not grow with r. Both indices clamp like the
            // first sum, or the totals would drift.
            int add = std::min(x + r + 1, w - 1), sub = std::max(x - r, 0);
            for (int c = 0; c < 4; ++c) acc[c] += line[add * 4 + c] - line[sub * 4 + c];
        }
    }
    // The same pass down each column, over the rows' result; together the two passes average a
    // square window.
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) {
            const uint8_t* px = data + static_cast<size_t>(y) * stride + x * 4;
            std::copy(px, px + 4, line.begin() + y * 4);
        }
        std::fill(acc.begin(), acc.end(), 0);
        for (int i = -r; i <= r; ++i) {
            int y = std::clamp(i, 0, h - 1);
            for (int c = 0; c < 4; ++c) acc[c] += line[y * 4 + c];
        }
        for (int y = 0; y < h; ++y) {
            uint8_t* px = data + static_cast<size_t>(y) * stride + x * 4;
            for (int c = 0; c < 4; ++c) px[c] = static_cast<uint8_t>(acc[c] / window);
            int add = std::min(y + r + 1, h - 1), sub = std::max(y - r, 0);
            for (int c = 0; c < 4; ++c) acc[c] += line[add * 4 + c] - line[sub * 4 + c];
        }
    }
}

std::vector<std::string> splitLines(const std::string& s) {
    std::vector<std::string> lines;
    std::stringstream in(s);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    // An empty string still gives one empty line, which keeps the unsigned lines.size() - 1 in
    // text from wrapping round.
    if (lines.empty()) lines.emplace_back();
    return lines;
}

}  // namespace

Canvas::Canvas(int width, int height) : width_(width), height_(height) {
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cr_ = cairo_create(surface_);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
}

Canvas::~Canvas() {
    if (cr_) cairo_destroy(cr_);
    if (surface_) cairo_surface_destroy(surface_);
}

Canvas::Canvas(Canvas&& other) noexcept
    : surface_(other.surface_), cr_(other.cr_), width_(other.width_), height_(other.height_) {
    // Ownership has moved: with null in both, the other canvas's destructor releases nothing.
    other.surface_ = nullptr;
    other.cr_ = nullptr;
}

engine::Image Canvas::toImage() const {
    cairo_surface_flush(surface_);
    engine::Image img(width_, height_);
    const uint8_t* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    for (int y = 0; y < height_; ++y) {
        const uint32_t* row =
            reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < width_; ++x) {
            uint32_t p = row[x];
            // A pixel is one native-endian 32-bit word with alpha in the top byte, so shifts find
            // the channels on any byte order.
            uint32_t a = p >> 24;
            uint8_t* out = img.pixel(x, y);
            // Without alpha there is no colour to recover, and un would divide by zero.
            if (a == 0) {
                out[0] = out[1] = out[2] = out[3] = 0;
                continue;
            }
            // Undoes the premultiplication, rounding to nearest by adding half of a: a stored 64
            // at alpha 128 gives (16320 + 64) / 128 = 128. The cap keeps a channel larger than its
            // alpha from wrapping in eight bits.
            auto un = [a](uint32_t c) {
                return static_cast<uint8_t>(std::min(255u, (c * 255 + a / 2) / a));
            };
            out[0] = un((p >> 16) & 0xFF);
            out[1] = un((p >> 8) & 0xFF);
            out[2] = un(p & 0xFF);
            out[3] = static_cast<uint8_t>(a);
        }
    }
    return img;
}

void Canvas::newPath() {
    cairo_new_path(cr_);
}

void Canvas::roundedRect(double x, double y, double w, double h, double r) {
    // Beyond half the shorter side the corner arcs would overlap, so a 100 x 40 box asked for a
    // radius of 50 gets 20 and becomes a pill.
    r = std::max(0.0, std::min(r, std::min(w, h) / 2));
    const double pi = std::numbers::pi;
    cairo_new_sub_path(cr_);
    // The arcs go clockwise on screen from the top right corner; cairo joins each to the one
    // before with a straight line, and those lines are the sides.
    cairo_arc(cr_, x + w - r, y + r, r, -pi / 2, 0);
    cairo_arc(cr_, x + w - r, y + h - r, r, 0, pi / 2);
    cairo_arc(cr_, x + r, y + h - r, r, pi / 2, pi);
    cairo_arc(cr_, x + r, y + r, r, pi, 3 * pi / 2);
    cairo_close_path(cr_);
}

void Canvas::circle(double cx, double cy, double r) {
    cairo_new_sub_path(cr_);
    cairo_arc(cr_, cx, cy, r, 0, 2 * std::numbers::pi);
    cairo_close_path(cr_);
}

void Canvas::ellipse(double cx, double cy, double rx, double ry) {
    // The scale shapes the unit circle only. cairo stores path points already transformed, so
    // after the restore a later stroke is equally wide all round.
    cairo_save(cr_);
    cairo_translate(cr_, cx, cy);
    cairo_scale(cr_, rx, ry);
    cairo_new_sub_path(cr_);
    cairo_arc(cr_, 0, 0, 1, 0, 2 * std::numbers::pi);
    cairo_close_path(cr_);
    cairo_restore(cr_);
}

void Canvas::polygon(const std::vector<Pt>& points) {
    if (points.empty()) return;
    cairo_new_sub_path(cr_);
    cairo_move_to(cr_, points[0].x, points[0].y);
    for (size_t i = 1; i < points.size(); ++i) cairo_line_to(cr_, points[i].x, points[i].y);
    cairo_close_path(cr_);
}

void Canvas::star(double cx, double cy, double outer, double inner, int points, double rotationDeg,
                  double roundness) {
    const double pi = std::numbers::pi;
    std::vector<Pt> pts;
    for (int i = 0; i < points * 2; ++i) {
        // Tips and notches alternate every 180 / points degrees: five points from -90 put a tip at
        // -90, a notch at -54 and the next tip at -18.
        double a = rotationDeg * pi / 180 + i * pi / points;
        double r = (i % 2 == 0) ? outer : inner;
        pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    if (roundness <= 0) {
        polygon(pts);
        return;
    }
    // Rounded tips: curve through the midpoints of the edges with the corners as controls.
    const size_t n = pts.size();
    auto mid = [&](size_t i) {
        const Pt& a = pts[i % n];
        const Pt& b = pts[(i + 1) % n];
        return Pt{(a.x + b.x) / 2, (a.y + b.y) / 2};
    };
    cairo_new_sub_path(cr_);
    // Starts on the edge after vertex 0 and visits that vertex last, at i = n, so the closing line
    // runs back along the same edge.
    Pt start = mid(0);
    cairo_move_to(cr_, start.x, start.y);
    for (size_t i = 1; i <= n; ++i) {
        const Pt& c = pts[i % n];
        Pt prev = mid(i - 1), next = mid(i);
        // The curve begins and ends this share of the way from the corner to the middle of its
        // edges: 0.3 bends only near the corner, 1 leaves no straight part. Above 1 neighbouring
        // curves would overlap.
        Pt a{c.x + (prev.x - c.x) * roundness, c.y + (prev.y - c.y) * roundness};
        Pt b{c.x + (next.x - c.x) * roundness, c.y + (next.y - c.y) * roundness};
        cairo_line_to(cr_, a.x, a.y);
        cairo_curve_to(cr_, c.x, c.y, c.x, c.y, b.x, b.y);
    }
    cairo_close_path(cr_);
}

void Canvas::fill(const Rgba& c) {
    setSource(cr_, c);
    cairo_fill_preserve(cr_);
}

void Canvas::erase() {
    cairo_save(cr_);
    // This operator removes colour and alpha under the path whatever the source is; the restore
    // brings the former operator back for later painting.
    cairo_set_operator(cr_, CAIRO_OPERATOR_CLEAR);
    cairo_fill_preserve(cr_);
    cairo_restore(cr_);
}

void Canvas::fillVertical(const Rgba& top, const Rgba& bottom, double y0, double y1) {
    // Only y differs between the two points, so x plays no part. The heights are canvas
    // coordinates, and cairo carries the end colours on past them.
    fillLinear(top, bottom, {0, y0}, {0, y1});
}

void Canvas::fillLinear(const Rgba& from, const Rgba& to, Pt p0, Pt p1) {
    cairo_pattern_t* p = cairo_pattern_create_linear(p0.x, p0.y, p1.x, p1.y);
    addStop(p, 0, from);
    addStop(p, 1, to);
    cairo_set_source(cr_, p);
    cairo_fill_preserve(cr_);
    // The context holds its own reference to the pattern, so this one can be given up.
    cairo_pattern_destroy(p);
}

void Canvas::fillRadial(const Rgba& inner, const Rgba& outer, double cx, double cy, double r) {
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    addStop(p, 0, inner);
    addStop(p, 1, outer);
    cairo_set_source(cr_, p);
    cairo_fill_preserve(cr_);
    cairo_pattern_destroy(p);
}

void Canvas::stroke(const Rgba& c, double width) {
    setSource(cr_, c);
    cairo_set_line_width(cr_, width);
    cairo_stroke_preserve(cr_);
}

void Canvas::clipToPath() {
    // Clips add up: each call can only narrow the area, until resetClip or an enclosing
    // cairo_restore widens it.
    cairo_clip_preserve(cr_);
}

void Canvas::resetClip() {
    cairo_reset_clip(cr_);
}

void Canvas::blur(int radius) {
    cairo_surface_flush(surface_);
    uint8_t* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    // Three box passes come close to a gaussian.
    int r = std::max(1, radius / 2);
    // Each pass spreads r pixels, so radius 10 gives r = 5 and a reach of 15 in all. A radius of 0
    // still blurs with r = 1; silhouette therefore skips the call when it wants none.
    for (int i = 0; i < 3; ++i) boxBlur(data, width_, height_, stride, r);
    cairo_surface_mark_dirty(surface_);
}

void Canvas::paintCanvas(const Canvas& other, double x, double y, double alpha) {
    cairo_save(cr_);
    cairo_new_path(cr_);
    cairo_set_source_surface(cr_, other.surface_, x, y);
    cairo_paint_with_alpha(cr_, alpha);
    cairo_restore(cr_);
}

void Canvas::paintCanvasScaled(const Canvas& other, double cx, double cy, double s, double alpha) {
    cairo_save(cr_);
    cairo_new_path(cr_);
    cairo_translate(cr_, cx, cy);
    cairo_scale(cr_, s, s);
    // Units are source pixels after the scale, so half the source's size brings its middle to (cx,
    // cy): 200 x 100 at s = 0.5 around (120, 120) covers x 70 to 170 and y 95 to 145.
    cairo_set_source_surface(cr_, other.surface_, -other.width_ / 2.0, -other.height_ / 2.0);
    cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_BEST);
    cairo_paint_with_alpha(cr_, alpha);
    cairo_restore(cr_);
}

void Canvas::silhouette(const Canvas& shape, const Rgba& c, double dx, double dy, int blurRadius) {
    // The mask has this canvas's size, so whatever the shift moves past an edge is cut off before
    // the blur.
    Canvas mask(width_, height_);
    mask.paintCanvas(shape, dx, dy);
    if (blurRadius > 0) mask.blur(blurRadius);
    cairo_save(cr_);
    cairo_new_path(cr_);
    setSource(cr_, c);
    cairo_mask_surface(cr_, mask.surface_, 0, 0);
    cairo_restore(cr_);
}

void Canvas::desaturate(double amount, double darken) {
    cairo_surface_flush(surface_);
    uint8_t* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    for (int y = 0; y < height_; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < width_; ++x) {
            uint32_t p = row[x];
            double a = p >> 24, r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            // The weights add up to 1, so the grey of premultiplied channels stays within alpha;
            // the mix is linear and needs no unpremultiplying.
            double l = 0.3 * r + 0.59 * g + 0.11 * b;
            auto ch = [&](double c) {
                // Opaque pure red has l = 76.5; amount 1 and darken 0.5 turn each channel into 38.
                // The clamp to a keeps the pixel validly premultiplied.
                double v = (c + (l - c) * amount) * (1 - darken);
                return static_cast<uint32_t>(std::clamp(v, 0.0, a));
            };
            row[x] = (static_cast<uint32_t>(a) << 24) | (ch(r) << 16) | (ch(g) << 8) | ch(b);
        }
    }
    cairo_surface_mark_dirty(surface_);
}

void Canvas::fade(double alpha) {
    cairo_surface_flush(surface_);
    uint8_t* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    for (int y = 0; y < height_; ++y) {
        uint8_t* row = data + static_cast<size_t>(y) * stride;
        // All four bytes scale together, as premultiplied colour must shrink with its alpha.
        // Nothing clamps the result, so alpha has to lie between 0 and 1.
        for (int i = 0; i < width_ * 4; ++i) row[i] = static_cast<uint8_t>(row[i] * alpha + 0.5);
    }
    cairo_surface_mark_dirty(surface_);
}

double Canvas::text(const std::string& s, const TextStyle& style, double cx, double cy,
                    double maxWidth, double maxHeight) {
    cairo_font_face_t* face = FontBook::instance().face(style.font);
    if (!face) return 0;
    const std::vector<std::string> lines = splitLines(s);
    cairo_save(cr_);
    cairo_new_path(cr_);
    cairo_set_font_face(cr_, face);

    // Width is the widest line's ink; height runs from the top of the first line's capitals to the
    // last baseline, so descenders do not count. The font size stays set afterwards.
    auto measure = [&](double size, double& w, double& h) {
        cairo_set_font_size(cr_, size);
        cairo_text_extents_t cap;
        cairo_text_extents(cr_, "H", &cap);
        w = 0;
        for (const auto& line : lines) {
            cairo_text_extents_t te;
            cairo_text_extents(cr_, line.c_str(), &te);
            w = std::max(w, te.width);
        }
        h = cap.height + (lines.size() - 1) * size * 1.05;
    };
    double size = style.size, w = 0, h = 0;
    measure(size, w, h);
    // The outline adds its width on both sides and does not shrink with the font, so it comes off
    // the limit first: ink 400 wide, pad 16 and maxWidth 216 give a scale of 200 / 400 = 0.5.
    const double pad = 2 * style.outlineWidth;
    double scale = 1;
    if (maxWidth > 0 && w + pad > maxWidth) scale = std::min(scale, (maxWidth - pad) / w);
    if (maxHeight > 0 && h + pad > maxHeight) scale = std::min(scale, (maxHeight - pad) / h);
    if (scale < 1) {
        size *= scale;
        measure(size, w, h);
    }
    cairo_set_font_size(cr_, size);

    // Lines stacked around cy; each centred on cx by its own ink width. Capital height sets
    // the vertical centre so that lines of different letters sit at the same height.
    cairo_text_extents_t cap;
    cairo_text_extents(cr_, "H", &cap);
    const double capHeight = cap.height;
    const double lineStep = size * 1.05;
    // With size 40, capitals 28 high and two lines, the step is 42 and the baselines fall at cy -
    // 7 and cy + 35, so the block spans cy - 35 to cy + 35.
    double baseline = cy + capHeight / 2 - (lines.size() - 1) * lineStep / 2;
    if (style.centreInk && lines.size() == 1) {
        cairo_text_extents_t te;
        cairo_text_extents(cr_, lines[0].c_str(), &te);
        // y_bearing is negative above the baseline: -30 with height 40 puts the baseline at cy +
        // 10 and the ink from cy - 20 to cy + 20.
        baseline = cy - (te.y_bearing + te.height / 2);
    }
    for (const auto& line : lines) {
        cairo_text_extents_t te;
        cairo_text_extents(cr_, line.c_str(), &te);
        cairo_move_to(cr_, cx - (te.x_bearing + te.width / 2), baseline);
        cairo_text_path(cr_, line.c_str());
        baseline += lineStep;
    }
    paintTextPath(style, cy - h / 2 - size * 0.05, cy + h / 2 + size * 0.05);
    cairo_restore(cr_);
    return w + pad;
}

void Canvas::paintTextPath(const TextStyle& style, double top, double bottom) {
    // cairo_fill uses up the path, so the shadow step would leave nothing for the outline and the
    // fill without this copy.
    cairo_path_t* path = cairo_copy_path(cr_);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
    if (style.shadow.a > 0) {
        cairo_save(cr_);
        cairo_translate(cr_, 0, style.shadowDy);
        setSource(cr_, style.shadow);
        cairo_set_line_width(cr_, std::max(2.0, 2 * style.outlineWidth));
        cairo_stroke_preserve(cr_);
        cairo_fill(cr_);
        cairo_restore(cr_);
        cairo_new_path(cr_);
        cairo_append_path(cr_, path);
    }
    if (style.outlineWidth > 0) {
        setSource(cr_, style.outline);
        // A stroke lies half inside the glyph edge, and the fill painted afterwards covers that
        // half; doubling leaves outlineWidth showing outside.
        cairo_set_line_width(cr_, 2 * style.outlineWidth);
        cairo_stroke_preserve(cr_);
    }
    cairo_pattern_t* p = cairo_pattern_create_linear(0, top, 0, bottom);
    addStop(p, 0, style.top);
    addStop(p, 1, style.bottom);
    cairo_set_source(cr_, p);
    cairo_fill(cr_);
    cairo_pattern_destroy(p);
    cairo_path_destroy(path);
}

double Canvas::paragraph(const std::string& s, const TextStyle& style, double x, double top,
                         double maxWidth, double lineSpacing) {
    cairo_font_face_t* face = FontBook::instance().face(style.font);
    if (!face) return 0;
    cairo_save(cr_);
    cairo_new_path(cr_);
    cairo_set_font_face(cr_, face);
    cairo_set_font_size(cr_, style.size);
    cairo_text_extents_t cap;
    cairo_text_extents(cr_, "H", &cap);
    const double step = style.size * lineSpacing;
    // Leaves room for the capitals and the outline, so that the first line's outline begins at
    // top.
    double baseline = top + cap.height + style.outlineWidth;
    int lines = 0;
    for (const auto& para : splitLines(s)) {
        std::istringstream words(para);
        std::string word, line;
        // Adds the gathered line to the path without painting it, then moves down one step.
        auto flush = [&] {
            cairo_move_to(cr_, x + style.outlineWidth, baseline);
            cairo_text_path(cr_, line.c_str());
            baseline += step;
            ++lines;
            line.clear();
        };
        while (words >> word) {
            std::string trial = line.empty() ? word : line + " " + word;
            cairo_text_extents_t te;
            cairo_text_extents(cr_, trial.c_str(), &te);
            // A first word is accepted whatever its width, so one longer than maxWidth stands
            // alone on its line and sticks out instead of being split.
            if (!line.empty() && te.x_advance > maxWidth - 2 * style.outlineWidth) {
                flush();
                line = word;
            } else {
                line = trial;
            }
        }
        // An empty paragraph still takes up a line, which makes a blank row between two newlines.
        if (!line.empty() || para.empty()) flush();
    }
    // All lines form one path, so the gradient runs once over the whole text and not once per
    // line.
    paintTextPath(style, top, baseline);
    cairo_restore(cr_);
    return lines * step;
}

}  // namespace content
