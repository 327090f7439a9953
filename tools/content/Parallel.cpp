/*
 * Spreads numbered jobs over at most eight threads, which draw their indexes from one shared
 * counter, and returns once the threads are joined.
 */
#include "tools/content/Parallel.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace content {

bool Parallel::forEach(size_t count, const std::function<bool(size_t, std::string&)>& job,
                       std::string& error) {
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    std::mutex errorMutex;
    auto worker = [&] {
        std::string local;
        for (size_t i = next++; i < count && !failed; i = next++) {
            if (!job(i, local)) {
                std::lock_guard lock(errorMutex);
                // exchange under the lock lets only the first failure write error.
                if (!failed.exchange(true)) error = local;
            }
        }
    };
    // hardware_concurrency may report 0, which here becomes one thread.
    const unsigned n = std::max(1u, std::min(std::thread::hardware_concurrency(), 8u));
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < n; ++i) threads.emplace_back(worker);
    for (auto& t : threads) t.join();
    return !failed;
}

}  // namespace content
