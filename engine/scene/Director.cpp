/*
 * Drives each frame and the life of scenes. mainLoop() runs queued work, steps the scheduler,
 * carries out a waiting scene switch, then draws and serves captures. Scene requests only fill
 * next_ once a scene runs, and setNextScene() does the exits and entries between stepping and
 * drawing. Fades are scenes too: a TransitionFade becomes the running scene and hands its incoming
 * scene back through finishTransition(). Apart from the queue, which has a mutex, the state is
 * unguarded and belongs to the main loop.
 */
#include "engine/scene/Director.h"

#include <climits>
#include <cstdio>

#include "engine/actions/ActionManager.h"
#include "engine/events/EventDispatcher.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransitionFade.h"
#include "engine/scheduler/Scheduler.h"

namespace engine {

namespace {
Director* g_director = nullptr;
}  // namespace

Director* Director::getInstance() {
    if (!g_director) g_director = new Director();
    return g_director;
}

Director* Director::current() {
    return g_director;
}

void Director::destroyInstance() {
    // The instance stays reachable while it tears down, so the nodes it releases can still
    // unschedule themselves.
    delete g_director;
    g_director = nullptr;
}

Director::Director()
    : scheduler_(std::make_unique<Scheduler>()),
      actionManager_(std::make_unique<ActionManager>()),
      dispatcher_(std::make_unique<EventDispatcher>()) {
    // Actions step before every other update of the frame.
    scheduler_->scheduleUpdate([am = actionManager_.get()](float dt) { am->update(dt); },
                               actionManager_.get(), INT_MIN, false);
}

Director::~Director() {
    // Done first, while the running scene still exists to hear of the cancelled touches.
    dispatcher_->cancelAllTouches();
    // Moving the scenes into locals leaves running_ and next_ null during the exit callbacks, and
    // lets the scenes be released below while the scheduler, actions and dispatcher still exist.
    RefPtr<Scene> running = std::move(running_);
    RefPtr<Scene> next = std::move(next_);
    if (running) {
        running->onExit();
        running->cleanup();
    }
    running.reset();
    next.reset();
    actionManager_->removeAllActions();
    scheduler_->unscheduleAll();
    dispatcher_->removeAllEventListeners();
    // Work still queued is dropped without running. Swapping it out means that whatever the
    // functions captured is destroyed after the lock is released.
    std::vector<std::function<void()>> pending;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        pending.swap(queue_);
    }
    // The next director starts without a grid of ours.
    Node::setPixelGrid(0);
}

// --- screen

void Director::setFrameSize(Size frame) {
    frame_ = frame;
    updateVisible();
}

void Director::setDesignResolutionSize(float width, float height) {
    design_ = Size(width, height);
    updateVisible();
}

void Director::updateVisible() {
    // Without a usable frame or design height the scale falls back to 1, which also keeps
    // frameToDesign() from dividing by zero.
    if (frame_.height <= 0 || frame_.width <= 0 || design_.height <= 0) {
        visible_ = design_;
        scale_ = 1.0f;
        return;
    }
    scale_ = frame_.height / design_.height;
    visible_ = Size(frame_.width / scale_, design_.height);
}

Vec2 Director::frameToDesign(Vec2 p) const {
    // With a 1200 pixel high frame and a scale of 0.625, frame point (100, 200) becomes (160,
    // 1600): 100 / 0.625 and (1200 - 200) / 0.625.
    return Vec2(p.x / scale_, (frame_.height - p.y) / scale_);
}

Vec2 Director::designToFrame(Vec2 p) const {
    return Vec2(p.x * scale_, frame_.height - p.y * scale_);
}

// --- scenes

void Director::runWithScene(RefPtr<Scene> scene) {
    if (!scene) return;
    if (running_) {
        replaceScene(std::move(scene));
        return;
    }
    // Set before onEnter(), so the scene already finds itself as the running one there.
    running_ = std::move(scene);
    running_->onEnter();
    running_->onEnterTransitionDidFinish();
}

void Director::replaceScene(RefPtr<Scene> scene) {
    if (!scene) return;
    if (!running_) {
        runWithScene(std::move(scene));
        return;
    }
    // A second request before the switch replaces the first, whose scene is then never entered.
    next_ = std::move(scene);
}

void Director::replaceSceneWithFade(RefPtr<Scene> scene, float duration, Color3B color) {
    if (!scene) return;
    if (!running_) {
        runWithScene(std::move(scene));
        return;
    }
    next_ = TransitionFade::create(duration, std::move(scene), color);
}

bool Director::isInTransition() const {
    // True only once the fade is the running scene; one still waiting in next_ does not count, so
    // handleTouch() checks next_ as well.
    return dynamic_cast<TransitionFade*>(running_.get()) != nullptr;
}

void Director::setNextScene() {
    // Taking next_ out first leaves it empty, so a replaceScene() called from the callbacks below
    // is kept for the next frame.
    RefPtr<Scene> next = std::move(next_);
    // This second reference keeps the old scene alive after running_ is reassigned, until its exit
    // callbacks are done.
    RefPtr<Scene> old = running_;
    auto* oldTransition = dynamic_cast<TransitionFade*>(old.get());
    auto* newTransition = dynamic_cast<TransitionFade*>(next.get());

    // Touches in progress belong to the scene that goes.
    dispatcher_->cancelAllTouches();

    if (newTransition) {
        // The old scene keeps running under the fade until the transition ends.
        if (oldTransition) {
            // A fade over a fade: the unfinished one goes at once, the new one starts from its
            // cover colour.
            old->onExit();
            old->cleanup();
            // The new transition then gets null as its outgoing scene.
            old.reset();
        } else if (old) {
            old->onExitTransitionDidStart();
        }
        newTransition->setOutgoingScene(old);
        running_ = next;
        running_->onEnter();
        return;
    }

    if (oldTransition && oldTransition->getIncomingScene() == next.get()) {
        // The fade has finished: the incoming scene entered when the fade began.
        running_ = next;
        old->onExit();
        old->cleanup();
        running_->onEnterTransitionDidFinish();
        return;
    }

    // Also reached when a plain scene replaces an unfinished fade; the old scene is then the
    // transition itself. The old one exits fully before the new one enters.
    if (old) {
        old->onExit();
        old->cleanup();
    }
    running_ = next;
    running_->onEnter();
    running_->onEnterTransitionDidFinish();
}

void Director::finishTransition(RefPtr<Scene> incoming) {
    // Only queues the scene. If called while the scheduler steps, the switch still happens in that
    // same frame, and setNextScene() recognises the scene as the fade's incoming one.
    next_ = std::move(incoming);
}

// --- loop

void Director::setAnimationInterval(double seconds) {
    // Zero and negative values are ignored and the earlier interval stays.
    if (seconds > 0) animationInterval_ = seconds;
}

void Director::performInMainThread(std::function<void()> fn) {
    if (!fn) return;
    std::lock_guard<std::mutex> lock(queueMutex_);
    queue_.push_back(std::move(fn));
}

void Director::drainMainThreadQueue() {
    std::vector<std::function<void()>> work;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        // The functions run after the lock is released, so they may queue more work without
        // deadlock; that work waits for the next frame.
        work.swap(queue_);
    }
    for (auto& fn : work) fn();
}

void Director::mainLoop(float dt) {
    drainMainThreadQueue();
    if (!animating_) return;
    if (!paused_) scheduler_->update(dt);
    totalTime_ += dt;
    // Switching after the step means no scene is torn down inside its own scheduled callback, and
    // a scene asked for in this step is drawn in this frame.
    if (next_) setNextScene();
    if (renderer_) {
        // Read before drawing, because pixels must be requested before the frame begins; a first
        // capture asked for during drawing waits for the next frame.
        const bool capturing = !captures_.empty();
        if (capturing) renderer_->requestPixels();
        drawFrame();
        if (capturing) finishCaptures();
    }
    ++frames_;
}

// --- capture

void Director::captureScreen(const std::string& path, CaptureCallback done) {
    captures_.push_back({path, std::move(done)});
}

void Director::finishCaptures() {
    // Taking the list first lets a done callback ask for another capture without changing the
    // vector being walked.
    auto pending = std::move(captures_);
    captures_.clear();
    // The pixels are read once and shared by all waiting captures; without them each one reports
    // failure.
    std::optional<Image> pixels = renderer_ ? renderer_->readFramePixels() : std::nullopt;
    for (auto& c : pending) {
        bool ok = pixels && pixels->savePng(c.path);
        if (!ok)
            std::fprintf(stderr, "engine: could not write the screen capture %s\n", c.path.c_str());
        if (c.done) c.done(ok, c.path);
    }
}

bool Director::captureNow(const std::string& path) {
    if (!renderer_) return false;
    bool ok = false;
    // The callback writes to a local by reference, which holds because finishCaptures() calls it
    // before this method returns. Captures already waiting are written from the same frame.
    captures_.push_back({path, [&ok](bool succeeded, const std::string&) { ok = succeeded; }});
    renderer_->requestPixels();
    drawFrame();
    finishCaptures();
    return ok;
}

void Director::drawFrame() {
    // A new grid (snapping switched, the window resized) places every node again.
    const float grid = snapToPixels_ ? scale_ : 0.0f;
    // The grid is shared by all nodes, so it has to be set before the visit that places them.
    const bool gridMoved = Node::setPixelGrid(grid);
    renderer_->beginFrame(clearColor_, visible_, frame_);
    if (running_) running_->visit(*renderer_, AffineTransform::identity(), gridMoved);
    renderer_->endFrame();
}

// --- input

void Director::handleTouch(TouchPhase phase, int id, Vec2 framePoint) {
    // No new touches while a scene fades in or out; touches already claimed may still end.
    if (phase == TouchPhase::Began && (!running_ || isInTransition() || next_)) return;
    dispatcher_->dispatchTouch(phase, id, frameToDesign(framePoint));
}

// Presses and releases alike are dropped during a fade, but unlike new touches, keys still get
// through while a switch is only waiting.
void Director::handleKey(KeyCode key, bool pressed) {
    if (!running_ || isInTransition()) return;
    dispatcher_->dispatchKey(key, pressed);
}

}  // namespace engine
