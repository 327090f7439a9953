#pragma once
// PaintBands: paints one frame on several threads, each its own horizontal band of rows.
//
// Every band is given the frame's whole list of operations, cut to its rows, so each pixel
// receives exactly the operations it would painted on one thread, in the same order: the
// picture is the same whatever the number of threads. The workers live as long as the object
// and sleep between frames; a frame with little to paint stays on the calling thread, since
// waking the others would cost more than it saves.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

class PaintBands {
public:
    // `threads` counts the calling thread; 1 paints everything there.
    explicit PaintBands(int threads);
    ~PaintBands();
    PaintBands(const PaintBands&) = delete;
    PaintBands& operator=(const PaintBands&) = delete;

    int getThreads() const { return static_cast<int>(workers_.size()) + 1; }
    // The processors this process may run on (fewer than the machine's when it is pinned to
    // some or limited by its container).
    static int coresToUse();
    // Calls `paint(y0, y1)` for bands covering rows [rowBegin, rowEnd), one per thread, and
    // returns when all are done. `pixels` is how much there is to paint: below a hundred
    // thousand it all goes to the calling thread.
    void run(int rowBegin, int rowEnd, int64_t pixels, const std::function<void(int, int)>& paint);

private:
    void work(int index);

    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    const std::function<void(int, int)>* job_ = nullptr;
    int rowBegin_ = 0, rowEnd_ = 0, bands_ = 0;
    uint64_t generation_ = 0;
    int pending_ = 0;
    bool stopping_ = false;
};

}  // namespace engine
