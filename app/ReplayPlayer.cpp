/*
 * Steps through a parsed recording with two cursors, frame_ for the frame reached and next_ for
 * the first input not yet played; both only move forward. Before the run, load turns a path into a
 * ReplayFile or a message, and applyTo copies its settings into the options. Launching plays the
 * inputs of frame 0. After that, each afterFrame call either holds frame_ or moves it on and lets
 * playDue send what has fallen due to the director or the game.
 */
#include "app/ReplayPlayer.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/CommandLine.h"
#include "app/ScriptRunner.h"
#include "engine/scene/Director.h"

using namespace engine;

ReplayPlayer::ReplayPlayer(Application& game, ReplayFile file, std::shared_ptr<GameTimeClock> clock)
    : game_(game), file_(std::move(file)), clock_(std::move(clock)) {}

std::optional<ReplayFile> ReplayPlayer::load(const std::string& path, const std::string& version,
                                             const std::string& build, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = "cannot read the recording " + path;
        return std::nullopt;
    }
    // The size is checked before the read, so an oversized file is never pulled into memory.
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec || size > ReplayFile::kMaxFileBytes) {
        error = "the recording " + path + " is larger than " +
                std::to_string(ReplayFile::kMaxFileBytes >> 20) + " MiB, far more than one holds";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in || in.bad()) {
        error = "cannot read the recording " + path;
        return std::nullopt;
    }
    std::string why;
    auto file = ReplayFile::parse(text.str(), why);
    if (!file) {
        error = "the recording " + path + " is damaged: " + why;
        return std::nullopt;
    }
    if (file->version != version || file->build != build) {
        error = "the recording " + path + " was made by tarnwick " + file->version + " (build " +
                file->build + "), this is " + version + " (build " + build +
                "): its inputs would not play the same run";
        return std::nullopt;
    }
    return file;
}

void ReplayPlayer::applyTo(const ReplayFile& file, CommandLine& options) {
    options.seed = file.seed;
    options.now = file.now;
    // A recording without a mode still sets mode to kGameModeSingle; modeGiven stays false so that
    // the two cases can be told apart.
    options.modeGiven = file.mode.has_value();
    options.mode = file.mode.value_or(kGameModeSingle);
    options.level = file.level;
    options.items = file.items;
    options.skipTutorials = file.skipTutorials;
    options.noSplash = file.noSplash;
    options.demo = file.demo;
    options.boardText = file.board;
}

// The replay's own inputs go straight to the director in playDue, so these hooks do not stop them.
void ReplayPlayer::keepWindowInputOut(DesktopRunOptions& window) {
    window.onTouch = [](TouchPhase, int, Vec2) { return false; };
    window.onKey = [](KeyCode, bool) { return false; };
}

bool ReplayPlayer::applicationDidFinishLaunching() {
    if (!game_.applicationDidFinishLaunching()) return false;
    playDue(false);
    return true;
}

const ReplayInput* ReplayPlayer::nextReady() const {
    for (size_t i = next_; i < file_.inputs.size(); ++i) {
        if (file_.inputs[i].kind == ReplayInput::Kind::Ready) return &file_.inputs[i];
    }
    return nullptr;
}

bool ReplayPlayer::afterFrame() {
    const bool waiting =
        ScriptRunner::isWaitingOnOutside(Director::getInstance()->getRunningScene());
    // True only on the one frame where this run's wait turns into no wait, so the count is lined
    // up once per wait.
    const bool waitEnded = waiting_ && !waiting;
    waiting_ = waiting;
    // Another wait than the recording's is not lined up with it.
    const ReplayInput* ready = recordingWaits_ ? nextReady() : nullptr;
    const auto now = std::chrono::steady_clock::now();
    if (waitEnded && ready) {
        holding_ = false;
        // The frames this wait did not need still pass on the wall clock, as they did.
        const uint64_t skipped = ready->frame > frame_ + 1 ? ready->frame - frame_ - 1 : 0;
        // With frame_ at 100 and the ready line at 130, skipped is 29: the clock jumps 29/60 s and
        // frame_ becomes 130, the frame just run being the one not skipped. If the ready line is
        // not ahead, nothing is skipped and the count goes up by one.
        if (clock_) clock_->jump(static_cast<double>(skipped) * kFrameTime);
        frame_ = std::max(frame_ + 1, ready->frame);
        playDue(waiting);
        return frame_ >= file_.endFrame;
    }
    // With the ready line at 130 the count stops at 129, so neither that line nor the inputs
    // behind it fall due.
    if (waiting && ready && ready->frame <= frame_ + 1) {
        // The recorded wait was over by now; this one is not.
        if (!holding_) holdingSince_ = now;
        holding_ = true;
        // Past the limit holding_ stays set, so the timer does not restart and the count goes on
        // with each frame, while playDue still stops at the ready line until the wait ends.
        if (now - holdingSince_ < std::chrono::seconds(kHoldWallSeconds)) {
            // ... and the wall clock reads as it did then.
            if (clock_ && Director::getInstance()->isAnimating()) clock_->jump(-kFrameTime);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            return false;
        }
    }
    ++frame_;
    playDue(waiting);
    return frame_ >= file_.endFrame;
}

void ReplayPlayer::playDue(bool waiting) {
    Director* d = Director::getInstance();
    // The return at a ready line leaves next_ in place, so the inputs behind it wait too, even
    // when their own frames are due.
    for (; next_ < file_.inputs.size() && file_.inputs[next_].frame <= frame_; ++next_) {
        const ReplayInput& in = file_.inputs[next_];
        switch (in.kind) {
            case ReplayInput::Kind::Waiting:
                recordingWaits_ = true;
                break;
            case ReplayInput::Kind::Ready:
                // Passed once this run's wait has ended too, or when it never waited.
                if (waiting) return;
                recordingWaits_ = false;
                break;
            case ReplayInput::Kind::Touch:
                d->handleTouch(in.phase, in.id, d->designToFrame(in.at));
                break;
            case ReplayInput::Kind::Key:
                d->handleKey(in.key, in.pressed);
                break;
            case ReplayInput::Kind::Background:
                game_.applicationDidEnterBackground();
                break;
            case ReplayInput::Kind::Foreground:
                // The clock jumps first, so it already shows the later time when the game is told
                // it is back.
                if (clock_) clock_->jump(in.seconds);
                game_.applicationWillEnterForeground();
                break;
        }
    }
}
