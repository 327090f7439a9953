// The start-up from launch to the home menu, as a player's start runs it but without the three
// seconds of the logo: the program itself, headless, through the loading screen (offline: the
// build's web service cannot be reached here, so each network step fails at once) to the home
// menu, on a record made by an earlier start. Headless game time runs as fast as it can, so the
// fixed 0.5 s + 0.01 s waits of the loading screen cost a few frames, not half a second.

#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::string scratchFolder() {
    static const std::string folder = [] {
        char pattern[] = "/tmp/tarnwick-startup-XXXXXX";
        const char* made = mkdtemp(pattern);
        return std::string(made ? made : "/tmp");
    }();
    return folder;
}

// One start to the home menu; false when the program failed.
bool startToHomeMenu(const std::string& folder) {
    const pid_t child = fork();
    if (child == 0) {
        if (!std::freopen("/dev/null", "w", stdout) || !std::freopen("/dev/null", "w", stderr)) {
            _exit(127);
        }
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        const std::string data = folder + "/data";
        const std::string script = folder + "/empty.script";
        execl(TARNWICK_PROGRAM, TARNWICK_PROGRAM, "--headless", "--no-splash", "--seed", "1",
              "--data-dir", data.c_str(), "--script", script.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

void BM_StartToHomeMenu(benchmark::State& state) {
    const std::string folder = scratchFolder();
    std::ofstream(folder + "/empty.script").flush();
    // The first start makes the record; the ones measured load it, as a returning player's do.
    if (!startToHomeMenu(folder)) {
        state.SkipWithError("the program did not reach the home menu");
        return;
    }
    for (auto _ : state) {
        if (!startToHomeMenu(folder)) {
            state.SkipWithError("the program did not reach the home menu");
            break;
        }
    }
}
BENCHMARK(BM_StartToHomeMenu)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
