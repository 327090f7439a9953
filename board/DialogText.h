#pragma once
// DialogText: the two label looks of the round's dialogs: the cream title ("Score", "PAUSE",
// the level number) and the yellow number of the scores, both in the chunky font with a dark
// brown outline.

#include <string>

#include "engine/text/Label.h"

class DialogText {
public:
    static constexpr const char* kFont = "Charcuterie_Block_Bold.ttf";
    static constexpr engine::Color4B kTitleColor{255, 235, 155, 255};
    static constexpr engine::Color4B kNumberColor{255, 248, 79, 255};
    static constexpr engine::Color4B kOutline{40, 14, 4, 255};

    // Null when the font is missing (the caller leaves the text out).
    static engine::RefPtr<engine::Label> title(const std::string& text, float size = 85);
    static engine::RefPtr<engine::Label> number(const std::string& text, float size = 80);
};
