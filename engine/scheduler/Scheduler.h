#pragma once
// Scheduler: per-frame updates and keyed timers, stepped once a frame by the Director.
//
// Every schedule belongs to a target (usually a Node) and has a string key; scheduling the same
// key on the same target again replaces the old schedule. A target that is a Ref is kept alive
// while its call-back runs, so a call-back may remove (and so destroy) its own node. Call-backs
// may add or remove schedules and nodes freely: removals take effect at once, additions start
// ticking on the next frame.

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Ref;

class Scheduler {
public:
    using Callback = std::function<void(float)>;
    // A repeat count of kRepeatForever never ends; any other count n means n + 1 calls in all.
    static constexpr unsigned kRepeatForever = std::numeric_limits<unsigned>::max();

    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // A timer under (target, key). With interval 0 it fires every frame. The first call comes
    // after `delay` when delay > 0, else after one interval. `ref` (may be null) is the target
    // as a Ref, retained while a call-back runs.
    void schedule(Callback cb, void* target, const std::string& key, float interval,
                  unsigned repeat, float delay, bool paused, Ref* ref = nullptr);
    void scheduleOnce(Callback cb, void* target, const std::string& key, float delay, bool paused,
                      Ref* ref = nullptr) {
        schedule(std::move(cb), target, key, 0.0f, 0, delay, paused, ref);
    }
    void unschedule(const std::string& key, void* target);
    bool isScheduled(const std::string& key, void* target) const;

    // The per-frame update of a target; lower priorities run first, equal ones in order of arrival.
    void scheduleUpdate(Callback cb, void* target, int priority, bool paused, Ref* ref = nullptr);
    void unscheduleUpdate(void* target);

    void unscheduleAllForTarget(void* target);
    void unscheduleAll();

    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(void* target) const;

    // Stepped by the Director. timeScale multiplies every dt (1 = real time).
    void update(float dt);
    void setTimeScale(float s) { timeScale_ = s; }
    float getTimeScale() const { return timeScale_; }

private:
    struct Timer;
    struct UpdateEntry;
    struct TargetEntry;

    TargetEntry& entryFor(void* target, bool paused, Ref* ref);
    void sweep();

    std::unordered_map<void*, std::shared_ptr<TargetEntry>> targets_;
    std::vector<std::shared_ptr<TargetEntry>> order_;    // targets in order of first schedule
    std::vector<std::shared_ptr<UpdateEntry>> updates_;  // sorted by (priority, arrival)
    uint64_t arrival_ = 0;
    bool ticking_ = false;
    bool needsSweep_ = false;
    float timeScale_ = 1.0f;
};

}  // namespace engine
