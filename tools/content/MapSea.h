#pragma once
// The campaign map's geography: the coast of each land's island and the sea painted round it.
//
// The campaign screen lays the six land tiles on one long stretched sheet of paper, which can
// carry no detail of its own. So every tile brings its share of the sea: a watercolour wash
// along its coast, echo lines, wave marks, boats and beasts, stains, and the dashed route the
// journey takes to the next land. Whatever a tile paints outside its island fades to nothing
// well before the tile's edge, so the tiles melt into the paper and into one another and no
// tile rectangle ever shows.

#include <vector>

#include "tools/content/Canvas.h"

namespace content::mapsea {

// A closed shore around a centre: a squarish blob (a superellipse, so the grid of level
// buttons fits without a huge island) roughened by a few waves along its edge. The seed gives
// every land its own shoreline.
class Coast {
public:
    // squareness 2 is an ellipse, higher grows squarer; rough scales the waves of the edge.
    Coast(Canvas::Pt centre, double rx, double ry, double squareness, double rough, unsigned seed);

    Canvas::Pt centre() const { return centre_; }
    // Distance from the centre to the shore in direction a (radians, y down).
    double reach(double a) const;
    // The shore point in direction a, pushed outwards by grow pixels (negative: inland).
    Canvas::Pt shore(double a, double grow = 0) const;
    // Adds the closed shore, grown by grow pixels, to the current path.
    void trace(Canvas& c, double grow) const;
    // Whether (x, y) lies on the land or within pad pixels of its shore.
    bool near(double x, double y, double pad) const;

private:
    struct Ripple {
        double k, amp, phase;
    };
    Canvas::Pt centre_;
    double rx_, ry_, n_;
    std::vector<Ripple> ripples_;
};

// What the sea of one tile shows.
struct Chart {
    int land = 1;  // 1 forest .. 6 graveyard: which doodles swim in its waters
    Rgba water;    // the land's own water, tinting the common sea
    const Coast* island = nullptr;
    Rgba isletGround, isletShore;  // the small islands off the coast
    // The journey's dashed route: arriving across the bottom edge from the land before,
    // leaving across the top edge for the next one. Tiles stand in one column, so both ends
    // cross their edges at the same x and the route reads as one line over the gap.
    bool routeIn = false, routeOut = false;
};

// Paints the sea of the chart on a transparent canvas of the tile's size, edges faded out.
void paintSea(Canvas& c, const Chart& chart);

// A ring or two left by a cup set down on the chart, over land and sea alike, inside the
// faded border.
void paintStains(Canvas& c, int land);

// Multiplies every pixel's alpha by a smooth ramp from 0 at the canvas edges to 1 at margin
// pixels inside, so nothing on the canvas reaches its border.
void fadeEdges(Canvas& c, double margin);

// The inset of the faded border of tiles: painting stays this far inside the tile edge.
inline constexpr double kFadeMargin = 64;

}  // namespace content::mapsea
