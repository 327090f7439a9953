/*
 * Makes the dialog labels: both looks pass through one helper and differ only in colour and
 * default size, so a change to the font or outline there reaches both.
 */
#include "board/DialogText.h"

using namespace engine;

namespace {
RefPtr<Label> styled(const std::string& text, float size, Color4B colour) {
    auto label =
        Label::createWithTTF(text, DialogText::kFont, size, Size(0, 0), TextHAlignment::Center);
    if (!label) return nullptr;
    label->setTextColor(colour);
    label->enableOutline(DialogText::kOutline, 3);
    return label;
}
}  // namespace

RefPtr<Label> DialogText::title(const std::string& text, float size) {
    return styled(text, size, kTitleColor);
}

RefPtr<Label> DialogText::number(const std::string& text, float size) {
    return styled(text, size, kNumberColor);
}
