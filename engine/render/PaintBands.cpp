#include "engine/render/PaintBands.h"

#include <sched.h>

#include <algorithm>

namespace engine {

namespace {
// Below this many pixels (a fifth of a 540 x 960 window) one thread paints a frame in a few
// milliseconds, well inside a 60 Hz frame: the others are left asleep.
constexpr int64_t kPixelsWorthSharing = 100000;

// Band `i` of `n` over [begin, end).
std::pair<int, int> band(int begin, int end, int i, int n) {
    const int64_t rows = end - begin;
    return {begin + static_cast<int>(rows * i / n), begin + static_cast<int>(rows * (i + 1) / n)};
}
}  // namespace

int PaintBands::coresToUse() {
#ifdef __linux__
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) return std::max(1, CPU_COUNT(&set));
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

PaintBands::PaintBands(int threads) {
    for (int i = 1; i < threads; ++i) workers_.emplace_back([this, i] { work(i); });
}

PaintBands::~PaintBands() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : workers_) t.join();
}

void PaintBands::run(int rowBegin, int rowEnd, int64_t pixels,
                     const std::function<void(int, int)>& paint) {
    if (rowEnd <= rowBegin) return;
    const int n = std::min(getThreads(), rowEnd - rowBegin);
    if (n <= 1 || pixels < kPixelsWorthSharing) {
        paint(rowBegin, rowEnd);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        job_ = &paint;
        rowBegin_ = rowBegin;
        rowEnd_ = rowEnd;
        bands_ = n;
        pending_ = n - 1;
        ++generation_;
    }
    wake_.notify_all();
    const auto [y0, y1] = band(rowBegin, rowEnd, 0, n);
    paint(y0, y1);
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return pending_ == 0; });
    job_ = nullptr;
}

void PaintBands::work(int index) {
    uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
        if (stopping_) return;
        seen = generation_;
        // Workers past the frame's band count (a frame of few rows) sit this one out.
        if (index >= bands_) continue;
        const auto [y0, y1] = band(rowBegin_, rowEnd_, index, bands_);
        const std::function<void(int, int)>* job = job_;
        lock.unlock();
        (*job)(y0, y1);
        lock.lock();
        if (--pending_ == 0) done_.notify_one();
    }
}

}  // namespace engine
