#pragma once
// Canvas: one picture being painted, a cairo surface with the few drawing moves our art uses.
//
// Painters build a path (rounded rectangles, circles, polygons, stars), then fill or stroke it
// with flat colours or gradients; text comes from the same font files the game ships, so a
// painted "QUIT" matches the labels the game draws itself. Whole-picture moves (blur,
// greying, silhouettes) work on the pixels and serve shadows, glows and locked looks.
// Coordinates are pixels with y pointing down, as in cairo.

#include <cairo.h>

#include <string>
#include <vector>

#include "engine/render/Image.h"
#include "tools/content/Rgba.h"

namespace content {

class Canvas {
public:
    struct Pt {
        double x = 0, y = 0;
    };
    struct TextStyle {
        std::string font = "Charcuterie_Block_Bold.ttf";  // a font of the shipped list
        double size = 64;
        Rgba top = Rgba::hex(0xFFF3C4);     // fill, top of the glyphs
        Rgba bottom = Rgba::hex(0xFFD35A);  // fill, bottom of the glyphs
        Rgba outline = Rgba::hex(0x511700);
        double outlineWidth = 0;                 // 0: none
        Rgba shadow = Rgba::hex(0x000000, 0.0);  // alpha 0: none
        double shadowDy = 4;
        bool centreInk = false;  // centre by the glyphs' own box (icons) instead of cap height
    };

    Canvas(int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    Canvas(Canvas&& other) noexcept;
    Canvas& operator=(Canvas&& other) = delete;

    cairo_t* cr() const { return cr_; }
    cairo_surface_t* surface() const { return surface_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // Straight-alpha RGBA copy of the pixels.
    engine::Image toImage() const;

    // Path building: each call adds a closed sub-path to the current path.
    void newPath();
    void roundedRect(double x, double y, double w, double h, double r);
    void circle(double cx, double cy, double r);
    void ellipse(double cx, double cy, double rx, double ry);
    void polygon(const std::vector<Pt>& points);
    // A star of `points` tips; the first tip points at `rotationDeg` (-90 is up).
    void star(double cx, double cy, double outer, double inner, int points,
              double rotationDeg = -90, double roundness = 0);

    // Painting keeps the current path, so a fill can be followed by a stroke.
    void fill(const Rgba& c);
    // Makes the current path's inside fully transparent (a window through a frame).
    void erase();
    void fillVertical(const Rgba& top, const Rgba& bottom, double y0, double y1);
    void fillLinear(const Rgba& from, const Rgba& to, Pt p0, Pt p1);
    void fillRadial(const Rgba& inner, const Rgba& outer, double cx, double cy, double r);
    void stroke(const Rgba& c, double width);
    void clipToPath();
    void resetClip();

    // Pixels.
    void blur(int radius);
    void paintCanvas(const Canvas& other, double x, double y, double alpha = 1.0);
    // `other` scaled by s, centred on (cx, cy).
    void paintCanvasScaled(const Canvas& other, double cx, double cy, double s, double alpha = 1.0);
    // Paints colour c through the alpha of `shape`, moved by (dx, dy) and blurred.
    void silhouette(const Canvas& shape, const Rgba& c, double dx, double dy, int blurRadius);
    // Mixes every pixel towards its grey by `amount` and darkens it by `darken`.
    void desaturate(double amount, double darken);
    // Multiplies the alpha of every pixel.
    void fade(double alpha);

    // Text centred on (cx, cy) by its ink box, shrunk to fit maxWidth / maxHeight when given.
    // Returns the width it took.
    double text(const std::string& s, const TextStyle& style, double cx, double cy,
                double maxWidth = 0, double maxHeight = 0);

    // Left-aligned text from (x, top), wrapped at maxWidth; "\n" starts a new paragraph.
    // Returns the height it took.
    double paragraph(const std::string& s, const TextStyle& style, double x, double top,
                     double maxWidth, double lineSpacing = 1.3);

private:
    // Shadow, outline and gradient fill of the current text path, the fill running from
    // `top` to `bottom`.
    void paintTextPath(const TextStyle& style, double top, double bottom);

    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace content
