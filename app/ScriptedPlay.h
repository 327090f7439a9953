#pragma once
// ScriptedPlay: plays a list of moves on the play screen as real touch gestures, for tests,
// bots and replays. Each move waits until the board is idle (no settling, no input lock), then
// is performed through Director::handleTouch over a few frames, exactly as a finger would.
// When the last move has settled, or the round has ended, it asks the loop to end (unless the
// run is to go on for a set time), or when the play screen has left the scene it shares with
// this node (a result screen may put a new play screen in its place). The program's scripted
// runs (ScriptRunner) play the same gestures for their move commands.

#include <string>
#include <vector>

#include "board/GameLayer.h"
#include "engine/scene/Node.h"

class ScriptedPlay : public engine::Node {
public:
    using Gesture = std::vector<std::pair<engine::TouchPhase, engine::Vec2>>;

    // `moves`: "T" tap (turn), "L"/"R" one column, "D" drop, comma-separated.
    static engine::RefPtr<ScriptedPlay> create(GameLayer* layer, const std::string& moves,
                                               bool endWhenDone);
    // The touch points of one move, in design coordinates, one to be sent a frame.
    static Gesture gestureFor(char move);
    void update(float dt) override;
    bool isFinished() const { return finished_; }
    size_t movesStarted() const { return next_; }

private:
    void startMove(char move);
    void touch(engine::TouchPhase phase, engine::Vec2 at);

    // A sibling in the same scene while the moves go on; held, so that a screen taken away is
    // seen as gone rather than read after it was freed.
    engine::RefPtr<GameLayer> layer_;
    std::vector<char> moves_;
    size_t next_ = 0;
    // The gesture under way: points still to send, one a frame.
    Gesture gesture_;
    size_t gestureStep_ = 0;
    bool endWhenDone_ = true;
    bool finished_ = false;
};
