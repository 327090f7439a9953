#pragma once
// The icon set: small pictures in the house style (ink outline, a gradient body, a highlight),
// drawn centred on (cx, cy) to fit a box of side s. Screens combine them with plates and
// captions; the same heart is the life on the play screen, in the shop and on the map.

#include <string>

#include "tools/content/Canvas.h"
#include "tools/content/Tone.h"

namespace content::icons {

// Fills the current path in the house style: ink outline of width ow outside, a vertical
// gradient of the tone between top and bottom, and a highlight over the upper part.
void inked(Canvas& c, const Tone& t, double top, double bottom, double ow);

void heart(Canvas& c, double cx, double cy, double s, const Tone& t);
void jewel(Canvas& c, double cx, double cy, double s, const Tone& t);
void star(Canvas& c, double cx, double cy, double s, const Tone& t);
void tick(Canvas& c, double cx, double cy, double s, const Tone& t);
void cross(Canvas& c, double cx, double cy, double s, const Tone& t);
// A block arrow pointing at angleDeg (0 right, 90 down, 180 left, 270 up).
void arrow(Canvas& c, double cx, double cy, double s, double angleDeg, const Tone& t);
void play(Canvas& c, double cx, double cy, double s, const Tone& t);
void pause(Canvas& c, double cx, double cy, double s, const Tone& t);
void plus(Canvas& c, double cx, double cy, double s, const Tone& t);
void minus(Canvas& c, double cx, double cy, double s, const Tone& t);
void padlock(Canvas& c, double cx, double cy, double s, const Tone& t, bool open = false);
void stopwatch(Canvas& c, double cx, double cy, double s, const Tone& t);
void person(Canvas& c, double cx, double cy, double s, const Tone& t);
void speaker(Canvas& c, double cx, double cy, double s, const Tone& t, bool muted);
void note(Canvas& c, double cx, double cy, double s, const Tone& t, bool muted);
void bag(Canvas& c, double cx, double cy, double s, const Tone& t);
void trophy(Canvas& c, double cx, double cy, double s, const Tone& t);
void crown(Canvas& c, double cx, double cy, double s, const Tone& t);
void leaf(Canvas& c, double cx, double cy, double s, double angleDeg, const Tone& t);
void mapPin(Canvas& c, double cx, double cy, double s, const Tone& t);
void hand(Canvas& c, double cx, double cy, double s);
void medal(Canvas& c, double cx, double cy, double s, const Tone& t, const std::string& label);
void chain(Canvas& c, double x0, double y0, double x1, double y1, double link);
// A symbol of the sans font, inked like the drawn icons.
void glyph(Canvas& c, const std::string& utf8, double cx, double cy, double s, const Tone& t);

}  // namespace content::icons
