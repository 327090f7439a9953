// Sound loops: what rings past the loop point comes round to the start, and folding a tail
// into the head leaves no jump where the loop restarts.

#include "tools/content/Wave.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using content::Wave;

TEST(WaveTest, AddWrappedCarriesTheTailToTheStart) {
    Wave w;
    w.samples.assign(10, 0.0f);
    w.addWrapped({1, 2, 3, 4}, 8, 0.5f);
    EXPECT_FLOAT_EQ(w.samples[8], 0.5f);
    EXPECT_FLOAT_EQ(w.samples[9], 1.0f);
    EXPECT_FLOAT_EQ(w.samples[0], 1.5f);
    EXPECT_FLOAT_EQ(w.samples[1], 2.0f);
    EXPECT_FLOAT_EQ(w.samples[2], 0.0f);
    // A start before the loop counts from its end.
    w.addWrapped({1}, -1);
    EXPECT_FLOAT_EQ(w.samples[9], 2.0f);
}

TEST(WaveTest, FoldedLoopRunsOnIntoItsStart) {
    // A slow sine that does not fit the loop length: cut plainly it would jump at the seam.
    Wave w;
    w.rate = 1000;
    for (int i = 0; i < 1300; ++i) w.samples.push_back(static_cast<float>(std::sin(i * 0.013)));
    w.foldIntoLoop(1.0);
    ASSERT_EQ(w.samples.size(), 1000u);
    const float seam = std::fabs(w.samples.front() - w.samples.back());
    EXPECT_LT(seam, 0.05f);
}

TEST(WaveTest, SavedWaveReadsBackTheSame) {
    Wave w;
    w.rate = 22050;
    for (int i = 0; i < 500; ++i) w.samples.push_back(std::sin(i * 0.1f) * 0.5f);
    const std::string path = ::testing::TempDir() + "/wave_test.wav";
    ASSERT_TRUE(w.save(path));
    auto back = Wave::load(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->rate, 22050);
    ASSERT_EQ(back->samples.size(), w.samples.size());
    for (size_t i = 0; i < w.samples.size(); ++i) EXPECT_NEAR(back->samples[i], w.samples[i], 1e-4);
}

}  // namespace
