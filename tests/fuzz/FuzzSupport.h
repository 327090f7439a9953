#pragma once
// FuzzSupport: what the fuzz targets share. A scratch folder of this process in memory, for
// loaders that only read files; a headless director, for code that hands its results to the
// main loop; and the check that turns a broken property into a crash the fuzzer keeps.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fuzz {

// The fuzzer's bytes as text.
inline std::string_view text(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// A folder of this process, ending in "/", under $TARNWICK_FUZZ_SCRATCH when set, else under
// /dev/shm when there is one (so that the loaders' fsyncs cost nothing), else under /tmp. Made
// on first use, removed at a normal exit (a crash leaves it for a look).
const std::string& scratchFolder();
// Removes everything inside the scratch folder.
void clearScratchFolder();
// Writes `bytes` to `path`, replacing it; aborts when it cannot (the run would prove nothing).
void writeFile(const std::string& path, std::string_view bytes);

// A director at the design size with an empty running scene, a software renderer and a fixed
// clock, made on first use; the engine's singletons find it as in a headless run.
void startDirector();
// Runs `frames` frames of 1/60 s, draining the main-loop queue each time.
void runFrames(int frames);

// Prints `what` (and `detail`, shortened) and aborts, so that the fuzzer records the input.
[[noreturn]] void fail(const char* what, std::string_view detail = {});
inline void check(bool holds, const char* what, std::string_view detail = {}) {
    if (!holds) fail(what, detail);
}

}  // namespace fuzz
