#pragma once
// RateLimiter: at most `burst` requests at once and `perSecond` on average, per account (or,
// for requests that name none, per client address). Kept in memory: a restart forgives.
//
// Thread-safe. Buckets of keys that have been quiet long enough to be full again are dropped
// now and then, so the table does not grow with every address ever seen.

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace service {

class RateLimiter {
public:
    RateLimiter(double perSecond, double burst) : perSecond_(perSecond), burst_(burst) {}

    // True when `key` may make one more request at `nowMs` (milliseconds, any steady origin).
    bool allow(const std::string& key, int64_t nowMs);

private:
    struct Bucket {
        double tokens;
        int64_t atMs;
    };
    const double perSecond_;
    const double burst_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
    int64_t lastSweepMs_ = 0;
};

}  // namespace service
