#include "engine/app/WindowSurface.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>

namespace engine {
namespace {

Image filled(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    Image image(w, h);
    for (size_t i = 0; i < image.rgba.size(); i += 4) {
        image.rgba[i] = r, image.rgba[i + 1] = g, image.rgba[i + 2] = b, image.rgba[i + 3] = 255;
    }
    return image;
}

// A window of SDL's offscreen driver, whose surface is plain memory to read back.
class WindowSurfaceTest : public ::testing::Test {
protected:
    static constexpr int kW = 64, kH = 48;
    void SetUp() override {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << SDL_GetError();
        window_ = SDL_CreateWindow("surface test", 0, 0, kW, kH, SDL_WINDOW_HIDDEN);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
    }
    void TearDown() override {
        if (window_) SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    // The colour the window's surface holds at (x, y), rows from the top.
    uint32_t shown(int x, int y) {
        SDL_Surface* s = SDL_GetWindowSurface(window_);
        uint32_t pixel = 0;
        const auto* p =
            static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
        std::memcpy(&pixel, p, s->format->BytesPerPixel);
        uint8_t r = 0, g = 0, b = 0;
        SDL_GetRGB(pixel, s->format, &r, &g, &b);
        return (static_cast<uint32_t>(r) << 16) | (g << 8) | b;
    }
    SDL_Window* window_ = nullptr;
};

TEST_F(WindowSurfaceTest, OnlyThePartsAFrameRedrewReachTheWindowRightWayUp) {
    WindowSurface surface(window_);
    ASSERT_TRUE(surface.show(filled(kW, kH, 200, 0, 0), {}, true));
    EXPECT_EQ(shown(0, 0), 0xC80000u);
    EXPECT_EQ(shown(kW - 1, kH - 1), 0xC80000u);

    // A part counts rows up from the bottom: this one is the bottom-left 10 x 5 pixels.
    ASSERT_TRUE(surface.show(filled(kW, kH, 0, 0, 150), {PixelBox{0, 0, 10, 5}}, false));
    EXPECT_EQ(shown(0, kH - 1), 0x000096u);
    EXPECT_EQ(shown(9, kH - 5), 0x000096u);
    EXPECT_EQ(shown(10, kH - 1), 0xC80000u) << "right of the part";
    EXPECT_EQ(shown(0, kH - 6), 0xC80000u) << "above the part";
    EXPECT_EQ(shown(0, 0), 0xC80000u);

    // Parts beyond the picture are cut to it, and a whole frame covers everything again.
    ASSERT_TRUE(surface.show(filled(kW, kH, 0, 90, 0), {PixelBox{60, 40, 500, 500}}, false));
    EXPECT_EQ(shown(kW - 1, 0), 0x005A00u);
    EXPECT_EQ(shown(59, 0), 0xC80000u);
    ASSERT_TRUE(surface.show(filled(kW, kH, 1, 2, 3), {}, true));
    EXPECT_EQ(shown(30, 20), 0x010203u);
}

}  // namespace
}  // namespace engine
