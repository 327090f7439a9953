#include "app/InputRecorder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "app/CommandLine.h"
#include "app/ScriptRunner.h"
#include "engine/scene/Director.h"
#include "engine/storage/FileUtils.h"

using namespace engine;

InputRecorder::InputRecorder(Application& game, ReplayFile setting,
                             std::shared_ptr<GameTimeClock> clock, bool awayInWallTime)
    : game_(game),
      file_(std::move(setting)),
      clock_(std::move(clock)),
      awayInWallTime_(awayInWallTime) {
    file_.inputs.clear();
}

ReplayFile InputRecorder::settingOf(const CommandLine& options, uint32_t seed, int64_t now,
                                    std::string version, std::string build,
                                    std::optional<std::string> board) {
    ReplayFile f;
    f.version = std::move(version);
    f.build = std::move(build);
    f.seed = seed;
    f.now = now;
    // --moves and --board without --mode open the single mode's play screen, which a replay
    // (having neither) asks for by its mode.
    if (options.opensPlayScreen()) f.mode = options.mode;
    f.level = options.level;
    f.items = options.items;
    f.skipTutorials = options.skipTutorials;
    f.noSplash = options.noSplash;
    f.demo = options.demo;
    f.board = std::move(board);
    return f;
}

void InputRecorder::frameDone() {
    ++frame_;
    const bool waiting =
        ScriptRunner::isWaitingOnOutside(Director::getInstance()->getRunningScene());
    if (waiting_ != waiting) {
        ReplayInput in;
        in.kind = waiting ? ReplayInput::Kind::Waiting : ReplayInput::Kind::Ready;
        add(in);
    }
    waiting_ = waiting;
}

void InputRecorder::add(ReplayInput input) {
    input.frame = frame_;
    file_.inputs.push_back(input);
}

void InputRecorder::applicationDidEnterBackground() {
    if (!inBackground_) {
        inBackground_ = true;
        away_ = 0;
        leftAt_ = std::chrono::steady_clock::now();
        ReplayInput in;
        in.kind = ReplayInput::Kind::Background;
        add(in);
    }
    game_.applicationDidEnterBackground();
}

void InputRecorder::applicationWillEnterForeground() {
    if (inBackground_) {
        inBackground_ = false;
        // Game time stands still in the background, so a clock that follows it would not
        // notice the player was away for an hour.
        if (awayInWallTime_ && away_ == 0 && clock_) {
            away_ =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - leftAt_).count();
            clock_->jump(away_);
        }
        ReplayInput in;
        in.kind = ReplayInput::Kind::Foreground;
        in.seconds = away_;
        add(in);
    }
    game_.applicationWillEnterForeground();
}

void InputRecorder::touch(TouchPhase phase, int id, Vec2 framePoint) {
    ReplayInput in;
    in.kind = ReplayInput::Kind::Touch;
    in.phase = phase;
    in.id = id;
    in.at = Director::getInstance()->frameToDesign(framePoint);
    // A finger that far off the screen hits nothing either way; the file keeps its range.
    const float m = ReplayFile::kMaxCoordinate;
    in.at = Vec2(std::clamp(in.at.x, -m, m), std::clamp(in.at.y, -m, m));
    add(in);
}

void InputRecorder::listenTo(DesktopRunOptions& window) {
    window.onTouch = [this](TouchPhase phase, int id, Vec2 framePoint) {
        touch(phase, id, framePoint);
        return true;
    };
    window.onKey = [this](KeyCode k, bool pressed) {
        key(k, pressed);
        return true;
    };
}

void InputRecorder::key(KeyCode key, bool pressed) {
    // The game never hears keys the desktop does not translate, and neither does the file.
    if (!ReplayFile::isKnownKey(static_cast<int>(key))) return;
    ReplayInput in;
    in.kind = ReplayInput::Kind::Key;
    in.key = key;
    in.pressed = pressed;
    add(in);
}

bool InputRecorder::write(const std::string& path, std::string& error) {
    // A window stops before its hook when the game ends itself, so that last frame is not
    // counted; a replay ends there on its own anyway.
    const Director* d = Director::current();
    file_.endFrame = frame_ + (d && d->isEnding() ? 1 : 0);
    if (!FileUtils::getInstance()->writeFileAtomically(path, file_.format())) {
        error = "cannot write the recording " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}
