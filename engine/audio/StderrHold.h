#pragma once
// StderrHold: keeps what is written to the process's standard error while it lives, to be passed
// on or dropped once the outcome is known.
//
// The sound libraries under SDL print a screenful of their own complaints while they look for a
// card that is not there; the device turns that into one line of its own. A device that opens
// passes on whatever was said, so nothing is hidden on a machine that has sound. Only for
// single-threaded start-up code: anything another thread writes meanwhile is held too. When no
// temporary file can be made, nothing is held and everything goes straight through.

#include <cstdio>

namespace engine {

class StderrHold {
public:
    StderrHold();
    // Passes on what was held.
    ~StderrHold();
    StderrHold(const StderrHold&) = delete;
    StderrHold& operator=(const StderrHold&) = delete;

    // Standard error back where it was; what was held is written there only when `passOn`.
    void release(bool passOn);

private:
    std::FILE* held_ = nullptr;
    int saved_ = -1;
};

}  // namespace engine
