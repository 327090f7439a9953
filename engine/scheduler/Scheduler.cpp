/*
 * Runs call-backs by target on each update: first the per-frame ones in priority order, then the
 * keyed timers. targets_ finds a target's entry, order_ keeps the entries in order of arrival, and
 * updates_ lists the per-frame ones by priority. Removal first marks timers, updates and targets
 * dead, because update may be walking these vectors by index. sweep then erases what is marked, at
 * the end of the outermost update or at once when an unschedule call comes between frames.
 */
#include "engine/scheduler/Scheduler.h"

#include <algorithm>

#include "engine/base/Ref.h"

namespace engine {

namespace {
// Fixed 1/60 s frames add up with rounding error; a timer due within this margin fires now
// rather than a whole frame late.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

struct Scheduler::Timer {
    std::string key;
    Callback cb;
    double interval = 0;
    double delay = 0;
    double elapsed = 0;
    unsigned repeat = 0;
    unsigned fired = 0;
    // True until the first call of a timer with a delay; while true, the timer waits for delay
    // instead of interval.
    bool useDelay = false;
    bool dead = false;
};

struct Scheduler::UpdateEntry {
    void* target = nullptr;
    Ref* ref = nullptr;
    Callback cb;
    int priority = 0;
    uint64_t arrival = 0;
    bool dead = false;
    std::shared_ptr<TargetEntry> owner;
};

struct Scheduler::TargetEntry {
    void* target = nullptr;
    Ref* ref = nullptr;
    bool paused = false;
    bool dead = false;
    std::vector<std::shared_ptr<Timer>> timers;
    std::shared_ptr<UpdateEntry> update;

    bool empty() const {
        return update == nullptr &&
               std::none_of(timers.begin(), timers.end(), [](auto& t) { return !t->dead; });
    }
};

Scheduler::Scheduler() = default;
Scheduler::~Scheduler() = default;

// Finds or makes the entry of a target. The paused argument counts only for a new entry; an
// existing one keeps its state until pauseTarget or resumeTarget changes it. A null ref leaves a
// known one in place.
Scheduler::TargetEntry& Scheduler::entryFor(void* target, bool paused, Ref* ref) {
    auto it = targets_.find(target);
    if (it != targets_.end()) {
        if (ref) it->second->ref = ref;
        return *it->second;
    }
    auto entry = std::make_shared<TargetEntry>();
    entry->target = target;
    entry->ref = ref;
    entry->paused = paused;
    targets_.emplace(target, entry);
    order_.push_back(entry);
    return *entry;
}

void Scheduler::schedule(Callback cb, void* target, const std::string& key, float interval,
                         unsigned repeat, float delay, bool paused, Ref* ref) {
    TargetEntry& entry = entryFor(target, paused, ref);
    for (auto& t : entry.timers) {
        if (!t->dead && t->key == key) {
            // Only marked, since update may be in the middle of this very timer's call. The
            // replacement is a new Timer, so its elapsed time and call count start from 0.
            t->dead = true;
            needsSweep_ = true;
        }
    }
    auto timer = std::make_shared<Timer>();
    timer->key = key;
    timer->cb = std::move(cb);
    // A negative interval becomes 0, which means every frame; a negative delay counts as none.
    timer->interval = std::max(0.0f, interval);
    timer->delay = std::max(0.0f, delay);
    timer->repeat = repeat;
    timer->useDelay = delay > 0.0f;
    entry.timers.push_back(std::move(timer));
}

void Scheduler::unschedule(const std::string& key, void* target) {
    auto it = targets_.find(target);
    if (it == targets_.end()) return;
    for (auto& t : it->second->timers) {
        if (!t->dead && t->key == key) {
            t->dead = true;
            needsSweep_ = true;
        }
    }
    if (!ticking_) sweep();
}

bool Scheduler::isScheduled(const std::string& key, void* target) const {
    auto it = targets_.find(target);
    if (it == targets_.end()) return false;
    return std::any_of(it->second->timers.begin(), it->second->timers.end(),
                       [&](auto& t) { return !t->dead && t->key == key; });
}

void Scheduler::scheduleUpdate(Callback cb, void* target, int priority, bool paused, Ref* ref) {
    // Must come before entryFor: outside a tick it may sweep away a target that has nothing else
    // scheduled, and a reference taken earlier would dangle.
    unscheduleUpdate(target);
    TargetEntry& entry = entryFor(target, paused, ref);
    auto u = std::make_shared<UpdateEntry>();
    u->target = target;
    u->ref = ref;
    u->cb = std::move(cb);
    u->priority = priority;
    u->arrival = arrival_++;
    u->owner = targets_[target];
    entry.update = u;
    // upper_bound lands behind equal priorities, which keeps them in order of arrival: with 0, 0,
    // 5 in the list, a new 0 goes to index 2.
    auto pos = std::upper_bound(updates_.begin(), updates_.end(), u,
                                [](auto& a, auto& b) { return a->priority < b->priority; });
    updates_.insert(pos, std::move(u));
}

void Scheduler::unscheduleUpdate(void* target) {
    auto it = targets_.find(target);
    if (it == targets_.end() || !it->second->update) return;
    it->second->update->dead = true;
    it->second->update.reset();
    needsSweep_ = true;
    if (!ticking_) sweep();
}

void Scheduler::unscheduleAllForTarget(void* target) {
    auto it = targets_.find(target);
    if (it == targets_.end()) return;
    auto entry = it->second;
    for (auto& t : entry->timers) t->dead = true;
    if (entry->update) entry->update->dead = true;
    entry->update.reset();
    // update tests this flag between timers, so the target's remaining timers stay silent even in
    // the current frame.
    entry->dead = true;
    targets_.erase(it);
    needsSweep_ = true;
    if (!ticking_) sweep();
}

void Scheduler::unscheduleAll() {
    // The keys are copied first because unscheduleAllForTarget erases from targets_, which would
    // invalidate the iterator of a loop over it.
    std::vector<void*> all;
    all.reserve(targets_.size());
    for (auto& [t, e] : targets_) all.push_back(t);
    for (void* t : all) unscheduleAllForTarget(t);
}

void Scheduler::pauseTarget(void* target) {
    auto it = targets_.find(target);
    if (it != targets_.end()) it->second->paused = true;
}

void Scheduler::resumeTarget(void* target) {
    auto it = targets_.find(target);
    if (it != targets_.end()) it->second->paused = false;
}

bool Scheduler::isTargetPaused(void* target) const {
    auto it = targets_.find(target);
    return it != targets_.end() && it->second->paused;
}

void Scheduler::update(float rawDt) {
    // With a time scale of 0 the per-frame call-backs and interval 0 timers still run, with a dt
    // of 0.
    const double dt = static_cast<double>(rawDt) * timeScale_;
    // A call-back may call update itself; only the outermost call clears ticking_ and sweeps, so
    // no loop has elements erased under it.
    const bool outer = !ticking_;
    ticking_ = true;

    // Per-frame updates first, in priority order. New ones start next frame.
    const size_t updateCount = updates_.size();
    for (size_t i = 0; i < updateCount; ++i) {
        std::shared_ptr<UpdateEntry> u = updates_[i];
        if (u->dead || u->owner->paused) continue;
        RefPtr<Ref> guard(u->ref);
        Callback cb = u->cb;  // the entry may be replaced while it runs
        cb(static_cast<float>(dt));
    }

    // Then the keyed timers, target by target in order of arrival.
    const size_t targetCount = order_.size();
    for (size_t i = 0; i < targetCount; ++i) {
        std::shared_ptr<TargetEntry> entry = order_[i];
        if (entry->dead || entry->paused) continue;
        // Taken up front, so timers that this target's own call-backs add wait for a later frame.
        const size_t timerCount = entry->timers.size();
        for (size_t j = 0; j < timerCount && !entry->dead && !entry->paused; ++j) {
            // Held by a copied pointer, as a call-back that schedules on this target may
            // reallocate the vector.
            std::shared_ptr<Timer> t = entry->timers[j];
            if (t->dead) continue;
            t->elapsed += dt;
            // Fire as often as this frame covers (a long frame catches up).
            while (!t->dead && !entry->dead && !entry->paused) {
                // With delay 0.5, interval 0.2 and 0.75 s elapsed, the first call gets 0.75 and
                // leaves 0.25; the second gets 0.2 and leaves 0.05, which is not yet due.
                double due = t->useDelay ? t->delay : t->interval;
                if (t->elapsed + kTimeEpsilon < due) break;
                double firedAfter = t->elapsed;
                if (t->useDelay) {
                    t->useDelay = false;
                    t->elapsed -= t->delay;
                } else if (t->interval > 0) {
                    t->elapsed -= t->interval;
                    firedAfter = t->interval;
                } else {
                    t->elapsed = 0;
                }
                // Firing within kTimeEpsilon of the due time can leave a tiny negative rest.
                if (t->elapsed < 0) t->elapsed = 0;
                // fired still excludes the call about to be made: with repeat 2, the calls see 0,
                // 1 and 2, and the third is the last.
                bool last = t->repeat != kRepeatForever && t->fired >= t->repeat;
                ++t->fired;
                if (last) {
                    // Marked before the call, so isScheduled already says false inside it.
                    t->dead = true;
                    needsSweep_ = true;
                }
                RefPtr<Ref> guard(entry->ref);
                Callback cb = t->cb;
                cb(static_cast<float>(firedAfter));
                if (t->interval <= 0) break;  // every-frame timers fire once a frame
            }
        }
    }

    if (outer) {
        ticking_ = false;
        if (needsSweep_) sweep();
    }
}

void Scheduler::sweep() {
    needsSweep_ = false;
    updates_.erase(
        std::remove_if(updates_.begin(), updates_.end(), [](auto& u) { return u->dead; }),
        updates_.end());
    for (auto& entry : order_) {
        auto& timers = entry->timers;
        timers.erase(std::remove_if(timers.begin(), timers.end(), [](auto& t) { return t->dead; }),
                     timers.end());
    }
    // A target with nothing left goes, unless it is paused (its paused state must outlive a
    // moment without schedules).
    for (auto& entry : order_) {
        // Entries already dead are skipped: they have left targets_, and the same pointer may
        // since have got a new entry there, which erasing by target would remove.
        if (!entry->dead && entry->empty() && !entry->paused) {
            entry->dead = true;
            targets_.erase(entry->target);
        }
    }
    order_.erase(std::remove_if(order_.begin(), order_.end(), [](auto& e) { return e->dead; }),
                 order_.end());
}

}  // namespace engine
