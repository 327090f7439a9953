#pragma once
// The painters of the shipped pictures, one group per screen family. Each adds its frames and
// picture files, with sizes and painting, to the catalog.

#include "tools/content/FrameCatalog.h"

namespace content {

// Stone frames share one size: the board's grid spacing is a stone's size.
inline constexpr int kStoneSize = 120;

// Stones, locked stones, lock overlays, gems, landing shadows and the special-stone marks.
void addStoneFrames(FrameCatalog& catalog);
// The play screen: bars, boards, clocks, target icons, effects, pause and result screens.
void addPlayFrames(FrameCatalog& catalog);
// Splash, loading screen, the common dialog and its buttons, spinner.
void addCommonFrames(FrameCatalog& catalog);
// Home menu, shop, item choice, settings, help, tutorial, loading curtain, level information.
void addMenuFrames(FrameCatalog& catalog);
// Campaign map, puzzles, achievements, battle lobby and results, rankings, friends.
void addWorldFrames(FrameCatalog& catalog);
// The textures of the particle effects.
void addParticleFrames(FrameCatalog& catalog);
// Picture files: the playfield, backdrops, help and rule pages, placeholders.
void addPictures(FrameCatalog& catalog);

// Picture files of the campaign's lands: map tiles, locked tiles and play backdrops.
void addMapPictures(FrameCatalog& catalog);
// Picture files with words: the help pages, the battle rules, the avatar placeholder.
void addPagePictures(FrameCatalog& catalog);

// Paints stone kind 1..12, or gem 1..10, on a kStoneSize canvas (used again by icons and pages).
// A grounded stone has a soft contact shadow under it; a ghost has none.
void paintStone(Canvas& c, int kind, bool grounded = true);
void paintGem(Canvas& c, int kind);

}  // namespace content
