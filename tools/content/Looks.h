#pragma once
// The house style of Tarnwick's art: the palette and the few materials every screen is built
// from (glossy plates for buttons and pads, the wooden board of dialogs, parchment, the title
// ribbon) and the text styles of painted words. Keeping them here is what makes the shop, the
// play screen and the map look like one game.

#include <string>

#include "tools/content/Canvas.h"
#include "tools/content/Tone.h"

namespace content::looks {

// Ink: the dark brown outline of everything, the game's own outline colour (81, 23, 0).
inline constexpr Rgba kInk = Rgba::hex(0x3A1204);
inline constexpr Rgba kInkSoft = Rgba::hex(0x511700);
inline constexpr Rgba kCream = Rgba::hex(0xFFEB9B);
inline constexpr Rgba kWhite = Rgba::hex(0xFFFFFF);

inline constexpr Tone kGold = Tone::of(0xFFF0A0, 0xFFC53A, 0xB8690E);
inline constexpr Tone kOrange = Tone::of(0xFFD27A, 0xF4891E, 0x9A430A);
inline constexpr Tone kGreen = Tone::of(0xC4F07A, 0x63B52E, 0x2C6612);
inline constexpr Tone kRed = Tone::of(0xFF9A84, 0xE2402F, 0x861710);
inline constexpr Tone kBlue = Tone::of(0xA6E4FF, 0x3193DC, 0x16478C);
inline constexpr Tone kSnow = Tone::of(0xFFFFFF, 0xFFF4DC, 0xC8A878);
inline constexpr Tone kPurple = Tone::of(0xDDBBFF, 0x8F52DA, 0x47207F);
inline constexpr Tone kTeal = Tone::of(0xA4F4E4, 0x27B59C, 0x0F5B52);
inline constexpr Tone kPink = Tone::of(0xFFD0E4, 0xF1719F, 0x97284F);
inline constexpr Tone kWood = Tone::of(0xC98A4E, 0x93562A, 0x5A2E12);
inline constexpr Tone kDarkWood = Tone::of(0x7C4624, 0x5A2F16, 0x3A1A0A);
inline constexpr Tone kParchment = Tone::of(0xFFF6DC, 0xF4DDA8, 0xD2AE6E);
inline constexpr Tone kStone = Tone::of(0xE4E0D8, 0xA8A29A, 0x5E5852);
inline constexpr Tone kSilver = Tone::of(0xFFFFFF, 0xC8D2DC, 0x6A7888);
inline constexpr Tone kBronze = Tone::of(0xFFD2A4, 0xC77D3E, 0x6E3A14);

// A glossy raised plate: ink outline, a darker lip at the bottom for thickness, a gradient
// body and a soft highlight on its upper half. Buttons, pads and badges.
void plate(Canvas& c, double x, double y, double w, double h, double r, const Tone& t);
// A glossy disc in the same material.
void disc(Canvas& c, double cx, double cy, double r, const Tone& t);
// The wooden board of dialogs: ink edge, a carved rim, a dark inner panel and gold studs in
// the corners. Nine-slice safe: everything that is not uniform sits in the outer thirds.
void board(Canvas& c, double x, double y, double w, double h, double r);
// A parchment sheet with a thin inked border.
void paper(Canvas& c, double x, double y, double w, double h, double r);
// A title ribbon with folded tails, its band covering (x, y, w, h) less the tails.
void ribbon(Canvas& c, double x, double y, double w, double h, const Tone& t);
// A soft white highlight over the top part of the current clip.
void gloss(Canvas& c, double x, double y, double w, double h, double r, double alpha = 0.5);
// A radial glow, colour c fading to nothing at radius r.
void glow(Canvas& c, double cx, double cy, double r, const Rgba& color);

// Words on buttons: cream with an ink outline.
Canvas::TextStyle caption(double size);
// A rounded plate filling the frame with a caption on it: the game's word buttons.
void captionButton(Canvas& c, const std::string& text, const Tone& t, double size);
// Big gold titles on ribbons and result screens.
Canvas::TextStyle title(double size);
// Numbers and short words on light backgrounds: ink brown.
Canvas::TextStyle ink(double size, const std::string& font = "Charcuterie_Block_Bold.ttf");
// A style filled top to bottom with the tone's light and mid shades, outlined in ink.
Canvas::TextStyle toned(double size, const Tone& t);

}  // namespace content::looks
