#pragma once
// RendererChoice: which renderer draws the desktop window.
//
// OpenGL wherever a GPU can be behind it. Where OpenGL could only be a software rasteriser,
// the game's own software renderer (SoftwareRenderer, shown through the window's surface)
// draws instead: such a driver maps a compiler of some 60 MiB into the process before its
// first pixel and starts a thread per core, where the game's renderer needs the pictures and
// one frame. That is the case when Mesa is told to draw in software (LIBGL_ALWAYS_SOFTWARE,
// or GALLIUM_DRIVER naming one of its software drivers), and on an X server that offers no
// direct rendering (neither DRI3 nor DRI2, nor NVIDIA's own GLX): a virtual framebuffer, most
// remote desktops. Wayland, KMSDRM and the rest keep OpenGL. The player can ask for either.

#include <optional>
#include <string>
#include <string_view>

namespace engine {

enum class WindowRenderer { Auto, OpenGL, Software };

struct RendererChoice {
    // "auto", "opengl" or "software"; nullopt for anything else.
    static std::optional<WindowRenderer> parse(std::string_view name);

    // What the choice rests on.
    struct Facts {
        std::string videoDriver;     // SDL's current one
        std::string alwaysSoftware;  // LIBGL_ALWAYS_SOFTWARE
        std::string galliumDriver;   // GALLIUM_DRIVER
        // X11 only: the server offers direct rendering. Assumed when it cannot be asked.
        bool directRendering = true;
    };
    struct Decision {
        WindowRenderer renderer = WindowRenderer::OpenGL;  // never Auto
        std::string why;                                   // for the log
    };
    static Decision decide(WindowRenderer asked, const Facts& facts);
    // The facts of this process: the environment, and on X11 the server's extensions (through
    // the X library SDL itself loads, on a connection of its own that closes at once).
    static Facts gather();
};

}  // namespace engine
