/*
 * Splits row ranges with a four-thread PaintBands and checks the result. The callback given to run
 * records each band's rows and thread, and the sorted records must join up from begin to end. A
 * small pixel count must give one band on the calling thread, and an empty range no call.
 */
#include "engine/render/PaintBands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace engine {
namespace {

TEST(PaintBandsTest, BandsCoverTheRowsOnceEachAndSmallFramesStayOnTheCallingThread) {
    PaintBands bands(4);
    ASSERT_EQ(bands.getThreads(), 4);
    struct Case {
        int begin, end;
        int64_t pixels;
        size_t expectedBands;
        bool onCaller;
    };
    for (const Case& c : {Case{10, 1000, 1'000'000, 4, false}, Case{0, 3, 1'000'000, 3, false},
                          Case{0, 960, 500, 1, true}, Case{5, 5, 1'000'000, 0, true}}) {
        // Twice, so workers that sat a frame out or finished one take the next.
        for (int round = 0; round < 2; ++round) {
            // Bands may call back from several threads at once, so both containers are filled
            // under this lock.
            std::mutex m;
            std::vector<std::pair<int, int>> seen;
            std::set<std::thread::id> threads;
            bands.run(c.begin, c.end, c.pixels, [&](int y0, int y1) {
                std::lock_guard<std::mutex> lock(m);
                seen.emplace_back(y0, y1);
                threads.insert(std::this_thread::get_id());
            });
            // Reading without the lock relies on run returning only after its bands finish. Three
            // rows must come out as 0..1, 1..2, 2..3.
            std::sort(seen.begin(), seen.end());
            ASSERT_EQ(seen.size(), c.expectedBands) << c.begin << ".." << c.end;
            int next = c.begin;
            for (auto [y0, y1] : seen) {
                EXPECT_EQ(y0, next);
                EXPECT_GT(y1, y0);
                next = y1;
            }
            if (!seen.empty()) {
                EXPECT_EQ(next, c.end);
            }
            if (c.onCaller && !seen.empty()) {
                EXPECT_EQ(threads, std::set<std::thread::id>{std::this_thread::get_id()});
            }
        }
    }
}

}  // namespace
}  // namespace engine
