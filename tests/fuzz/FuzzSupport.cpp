/*
 * Gives the fuzz targets process-wide state that is built on first use and kept for later inputs:
 * function-local statics hold the scratch folder's name and the renderer. startDirector() has to
 * run before runFrames(), which drives the director set up there. Failed set-up, failed writes and
 * broken properties end in fail(), which reports and then aborts.
 */
#include "tests/fuzz/FuzzSupport.h"

#include <sanitizer/common_interface_defs.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/base/Clock.h"
#include "engine/render/SoftwareRenderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace fuzz {

namespace {

std::string makeScratchFolder() {
    std::error_code ec;
    const char* chosen = std::getenv("TARNWICK_FUZZ_SCRATCH");
    // An empty variable counts as unset. With the error_code overload, a failed lookup of /dev/shm
    // reads as false instead of throwing.
    const char* root = chosen && *chosen                               ? chosen
                       : std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm"
                                                                       : "/tmp";
    std::string pattern = std::string(root) + "/tarnwick-fuzz-XXXXXX";
    // mkdtemp replaces the six X characters in place, so pattern holds the real name afterwards
    // and processes sharing a root get different folders.
    if (!mkdtemp(pattern.data())) fail("no scratch folder", pattern);
    return pattern + "/";
}

void removeScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(scratchFolder(), ec);
}

}  // namespace

const std::string& scratchFolder() {
    // Never destroyed: the removal at exit still needs the name.
    static const std::string* folder = [] {
        auto* made = new std::string(makeScratchFolder());
        // Registered once the folder exists. The handler calls scratchFolder() again, which by
        // then only returns the stored name.
        std::atexit(removeScratchFolder);
        return made;
    }();
    return *folder;
}

void clearScratchFolder() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(scratchFolder(), ec)) {
        std::filesystem::remove_all(entry.path(), ec);
    }
}

void writeFile(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a write that fails only at that point still shows in the
    // stream state tested next.
    out.close();
    if (!out) fail("cannot write a scratch file", path);
}

void startDirector() {
    // Static so that the pointer handed to the director stays valid after this function returns.
    static engine::SoftwareRenderer renderer;
    static bool started = false;
    if (started) return;
    started = true;
    engine::Clock::install(std::make_shared<engine::FixedClock>());
    auto* director = engine::Director::getInstance();
    director->setFrameSize(engine::Size(1080, 1920));
    director->setDesignResolutionSize(1080, 1920);
    director->setRenderer(&renderer);
    director->runWithScene(engine::Scene::create());
}

void runFrames(int frames) {
    for (int i = 0; i < frames; ++i) engine::Director::getInstance()->mainLoop(1.0f / 60.0f);
}

void fail(const char* what, std::string_view detail) {
    constexpr size_t kShown = 300;
    std::string message = std::string("fuzz property broken: ") + what;
    if (!detail.empty()) {
        message += ": ";
        message += detail.substr(0, kShown);
        // A detail of exactly 300 bytes is shown whole; one of 301 loses its last byte and gains
        // the dots.
        if (detail.size() > kShown) message += "...";
    }
    // Through the sanitizers' report channel, which survives the fuzzer closing our stderr.
    __sanitizer_report_error_summary(message.c_str());
    std::fprintf(stderr, "%s\n", message.c_str());
    std::abort();
}

}  // namespace fuzz
