#pragma once
// Director: runs the scene, steps the frame and owns the per-run engine services.
//
// One director exists per run (getInstance creates it; tests destroy and recreate it). It
// holds the scheduler, the action manager and the event dispatcher, the running scene, the
// screen metrics and the main-loop queue through which work finished on other threads comes
// back. The design resolution keeps its full height visible and lets the width follow the
// window's shape: a 1080 x 1920 design on a 540 x 1200 window sees 864 x 1920 design units.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/events/KeyCode.h"
#include "engine/events/Touch.h"
#include "engine/math/Color.h"
#include "engine/math/Size.h"
#include "engine/math/Vec2.h"

namespace engine {

class ActionManager;
class EventDispatcher;
class Renderer;
class Scene;
class Scheduler;

class Director {
public:
    static Director* getInstance();
    // The director if one exists, else null (nodes outliving a director ask this).
    static Director* current();
    static void destroyInstance();

    Scheduler* getScheduler() const { return scheduler_.get(); }
    ActionManager* getActionManager() const { return actionManager_.get(); }
    EventDispatcher* getEventDispatcher() const { return dispatcher_.get(); }

    // Not owned; null draws nothing.
    void setRenderer(Renderer* renderer) { renderer_ = renderer; }
    Renderer* getRenderer() const { return renderer_; }
    void setClearColor(Color4F c) { clearColor_ = c; }

    // --- screen
    // The window's drawable size in pixels.
    void setFrameSize(Size frame);
    Size getFrameSize() const { return frame_; }
    void setDesignResolutionSize(float width, float height);
    Size getDesignResolutionSize() const { return design_; }
    // What a scene can see, in design units; the origin is (0, 0).
    Size getVisibleSize() const { return visible_; }
    Vec2 getVisibleOrigin() const { return Vec2(); }
    Size getWinSize() const { return visible_; }
    // Pixels of the frame per design unit.
    float getFrameScale() const { return scale_; }
    // Whether nodes are drawn on whole frame pixels: as a node is drawn, its place in the
    // world is rounded to the frame's pixel grid (its turn and scale stay as they are, and its
    // children keep their offsets from it). Something moving slowly then changes the picture
    // only when it reaches the next pixel, and a picture at rest is as sharp as one placed on
    // the grid. Positions, touches and actions keep their exact values. Off by default.
    void setSnapToPixels(bool snap) { snapToPixels_ = snap; }
    bool isSnappingToPixels() const { return snapToPixels_; }
    // Frame pixels have y pointing down from the top-left corner; design units have y up.
    Vec2 frameToDesign(Vec2 framePoint) const;
    Vec2 designToFrame(Vec2 designPoint) const;

    // --- scenes
    // The first scene starts at once; a later call acts like replaceScene.
    void runWithScene(RefPtr<Scene> scene);
    // The switch happens at the next frame, so it is safe from inside the old scene.
    void replaceScene(RefPtr<Scene> scene);
    // Fades the old scene to `color`, then the new one in, over `duration` seconds in all.
    void replaceSceneWithFade(RefPtr<Scene> scene, float duration,
                              Color3B color = Color3B::black());
    Scene* getRunningScene() const { return running_.get(); }
    bool isInTransition() const;

    // --- the loop
    void setAnimationInterval(double seconds);
    double getAnimationInterval() const { return animationInterval_; }
    // While stopped, frames do nothing but drain the main-loop queue.
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }
    // Pauses every schedule and action (the scene still draws).
    void pause() { paused_ = true; }
    void resume() { paused_ = false; }
    bool isPaused() const { return paused_; }

    // One frame: the main-loop queue, schedules and actions, a pending scene switch, drawing.
    void mainLoop(float dt);
    uint64_t getTotalFrames() const { return frames_; }
    // Game time stepped so far, in seconds.
    double getTotalTime() const { return totalTime_; }

    // Asks the backend to stop the loop after this frame.
    void end() { ending_ = true; }
    bool isEnding() const { return ending_; }

    // Thread-safe: `fn` runs on the main loop at the start of the next frame.
    void performInMainThread(std::function<void()> fn);

    // --- capture
    using CaptureCallback = std::function<void(bool succeeded, const std::string& path)>;
    // Writes the next drawn frame to a PNG file at `path`, then calls `done` on the main loop.
    // Without a renderer that keeps pixels, `done` hears of the failure.
    void captureScreen(const std::string& path, CaptureCallback done);
    bool hasPendingCapture() const { return !captures_.empty(); }
    // Draws the current scene again, without stepping time, and writes it to `path` at once.
    bool captureNow(const std::string& path);

    // --- input: the one way in, for the desktop backend and for tests alike.
    void handleTouch(TouchPhase phase, int id, Vec2 framePoint);
    void handleKey(KeyCode key, bool pressed);

    // Used by the fade transition when it has finished.
    void finishTransition(RefPtr<Scene> incoming);

private:
    Director();
    ~Director();
    void updateVisible();
    void setNextScene();
    void drainMainThreadQueue();
    void finishCaptures();
    // One frame of the running scene into the renderer.
    void drawFrame();

    struct Capture {
        std::string path;
        CaptureCallback done;
    };
    std::vector<Capture> captures_;

    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<ActionManager> actionManager_;
    std::unique_ptr<EventDispatcher> dispatcher_;
    Renderer* renderer_ = nullptr;
    Color4F clearColor_{0, 0, 0, 1};

    Size frame_{1080, 1920};
    Size design_{1080, 1920};
    Size visible_{1080, 1920};
    float scale_ = 1.0f;
    bool snapToPixels_ = false;

    RefPtr<Scene> running_;
    RefPtr<Scene> next_;

    double animationInterval_ = 1.0 / 60.0;
    bool animating_ = true;
    bool paused_ = false;
    bool ending_ = false;
    uint64_t frames_ = 0;
    double totalTime_ = 0.0;

    std::mutex queueMutex_;
    std::vector<std::function<void()>> queue_;
};

}  // namespace engine
