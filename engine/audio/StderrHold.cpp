/*
 * Points the standard error descriptor at a temporary file and later restores it, copying the
 * file's text out on request. A null held_ means nothing is held, which makes a repeated release()
 * do nothing.
 */
#include "engine/audio/StderrHold.h"

#include <unistd.h>

namespace engine {

StderrHold::StderrHold() {
    std::fflush(stderr);
    held_ = std::tmpfile();
    if (!held_) return;
    saved_ = dup(STDERR_FILENO);
    if (saved_ < 0 || dup2(fileno(held_), STDERR_FILENO) < 0) {
        if (saved_ >= 0) close(saved_);
        saved_ = -1;
        std::fclose(held_);
        held_ = nullptr;
    }
}

StderrHold::~StderrHold() {
    release(true);
}

void StderrHold::release(bool passOn) {
    if (!held_) return;
    // Text still buffered must reach the file before the descriptor switches back, or it would
    // show up even when dropped.
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    saved_ = -1;
    if (passOn) {
        std::rewind(held_);
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, held_)) > 0) {
            if (write(STDERR_FILENO, buf, n) < 0) break;
        }
    }
    std::fclose(held_);
    held_ = nullptr;
}

}  // namespace engine
