/*
 * Keeps one token bucket per key, refilled on demand from the time since its last request, with
 * all steps under one mutex.
 */
#include "service/RateLimiter.h"

#include <algorithm>

namespace service {

bool RateLimiter::allow(const std::string& key, int64_t nowMs) {
    std::lock_guard<std::mutex> lock(mutex_);
    // With a burst of 20 and 5 per second this is 4001 ms; a bucket idle for longer is full again,
    // so dropping it changes no answer.
    const int64_t refillMs = static_cast<int64_t>(burst_ / perSecond_ * 1000.0) + 1;
    if (nowMs - lastSweepMs_ > 60000) {
        lastSweepMs_ = nowMs;
        for (auto it = buckets_.begin(); it != buckets_.end();) {
            it = nowMs - it->second.atMs > refillMs ? buckets_.erase(it) : std::next(it);
        }
    }
    auto [it, fresh] = buckets_.try_emplace(key, Bucket{burst_, nowMs});
    Bucket& b = it->second;
    if (!fresh) {
        const double elapsed = static_cast<double>(std::max<int64_t>(0, nowMs - b.atMs)) / 1000.0;
        b.tokens = std::min(burst_, b.tokens + elapsed * perSecond_);
        b.atMs = nowMs;
    }
    if (b.tokens < 1.0) return false;
    b.tokens -= 1.0;
    return true;
}

}  // namespace service
