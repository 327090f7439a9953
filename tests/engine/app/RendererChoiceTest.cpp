/*
 * Checks which renderer is decided for a table of requests and machine facts, and how renderer
 * names are read from text. In the table an explicit request for OpenGL or software is followed
 * whatever the facts say, and Auto alone is settled by them. Both functions take plain values, so
 * the cases need no window, display or environment variable.
 */
#include "engine/app/RendererChoice.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(RendererChoiceTest, SoftwareOnlyWhereOpenGLWouldDrawInSoftwareOrWhenAskedFor) {
    struct Case {
        const char* what;
        WindowRenderer asked;
        // Filled by position: the video driver, the Mesa software switch, the gallium driver and
        // whether X11 offers direct rendering. An empty string stands for a setting that was not
        // given.
        RendererChoice::Facts facts;
        WindowRenderer expected;
    };
    const Case cases[] = {
        {"X server with DRI", WindowRenderer::Auto, {"x11", "", "", true}, WindowRenderer::OpenGL},
        {"X server without",
         WindowRenderer::Auto,
         {"x11", "", "", false},
         WindowRenderer::Software},
        {"asked for GL there",
         WindowRenderer::OpenGL,
         {"x11", "", "", false},
         WindowRenderer::OpenGL},
        {"asked for software",
         WindowRenderer::Software,
         {"x11", "", "", true},
         WindowRenderer::Software},
        {"Mesa told software",
         WindowRenderer::Auto,
         {"x11", "1", "", true},
         WindowRenderer::Software},
        {"... in words",
         WindowRenderer::Auto,
         {"wayland", "TRUE", "", true},
         WindowRenderer::Software},
        {"... told not to", WindowRenderer::Auto, {"x11", "0", "", true}, WindowRenderer::OpenGL},
        {"software gallium",
         WindowRenderer::Auto,
         {"wayland", "", "llvmpipe", true},
         WindowRenderer::Software},
        {"hardware gallium",
         WindowRenderer::Auto,
         {"x11", "", "radeonsi", true},
         WindowRenderer::OpenGL},
        // Only X11 is asked about direct rendering; elsewhere the flag means nothing.
        {"Wayland", WindowRenderer::Auto, {"wayland", "", "", false}, WindowRenderer::OpenGL},
        {"KMSDRM", WindowRenderer::Auto, {"kmsdrm", "", "", false}, WindowRenderer::OpenGL},
        {"offscreen", WindowRenderer::Auto, {"offscreen", "", "", false}, WindowRenderer::OpenGL},
    };
    for (const Case& c : cases) {
        const RendererChoice::Decision d = RendererChoice::decide(c.asked, c.facts);
        EXPECT_EQ(d.renderer, c.expected) << c.what;
        // A reason is wanted for each decision, even one that merely follows the request.
        EXPECT_FALSE(d.why.empty()) << c.what;
    }
}

TEST(RendererChoiceTest, NamesParseWhateverTheirCaseAndNothingElseDoes) {
    EXPECT_EQ(RendererChoice::parse("auto"), WindowRenderer::Auto);
    EXPECT_EQ(RendererChoice::parse("OpenGL"), WindowRenderer::OpenGL);
    EXPECT_EQ(RendererChoice::parse("gl"), WindowRenderer::OpenGL);
    EXPECT_EQ(RendererChoice::parse("Software"), WindowRenderer::Software);
    // The whole text has to match: a trailing space or an extra digit is refused, and an empty
    // name is not read as "auto".
    for (const char* bad : {"", "vulkan", "soft", "opengl ", "software2"}) {
        EXPECT_FALSE(RendererChoice::parse(bad)) << bad;
    }
}

}  // namespace
}  // namespace engine
