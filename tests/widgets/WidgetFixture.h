#pragma once
// WidgetFixture: the headless harness with what the shared screen pieces ask for: plain
// pictures under the game's frame names, the game's fonts served by a system font, a small
// stand-in for the guide's skeleton, the model files the widgets read and a recording audio
// device. No content build is needed.

#include <string>
#include <vector>

#include "tests/support/HeadlessAppTest.h"

class WidgetFixture : public testsupport::HeadlessAppTest {
public:
    // Sizes of the stand-in pictures, so tests can place things by them.
    static constexpr float kHandWidth = 160, kHandHeight = 120;
    static constexpr float kButtonSide = 360;
    static constexpr float kBarFrameWidth = 720, kBarFrameHeight = 84;

protected:
    void SetUp() override;
    void TearDown() override;

    // A plain opaque picture registered as an atlas frame.
    static void registerFrame(const std::string& name, int w, int h);
    // Replaces a model file in the search path (enciphered as the game ships it) and drops the
    // model store, so the next use reads it.
    void writeModel(const std::string& name, const std::string& json) const;
    // The ten support items with pictures "gem1.png" ... "gem10.png" (registered at 120 x 120)
    // and a shop of one item row and one life row, as the item ring and its openers need.
    void writeTenItemsAndAShop() const;
    void removeModel(const std::string& name) const;
    // The hints the fixture's "Hint.json" holds.
    static const std::vector<std::string>& hints();
    // How often an effect of that base name was played.
    int soundCount(const std::string& baseName) const;
};
