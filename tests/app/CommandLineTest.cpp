#include "app/CommandLine.h"

#include <gtest/gtest.h>

TEST(CommandLine, ParsesTheOptionsAndRejectsWhatItDoesNotKnow) {
    std::string error;
    auto ok = CommandLine::parse(
        {"--headless", "--seed", "77", "--quit-after", "2.5", "--screenshot", "out/shot.png"},
        error);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(ok->headless);
    EXPECT_EQ(ok->seed, 77u);
    EXPECT_EQ(ok->quitAfter, 2.5);
    EXPECT_EQ(ok->screenshot, "out/shot.png");

    auto scripted = CommandLine::parse(
        {"--mode", "single", "--moves", "T,L,R,D", "--board", "b.json", "--dump-state"}, error);
    ASSERT_TRUE(scripted);
    EXPECT_EQ(scripted->moves, "T,L,R,D");
    EXPECT_EQ(scripted->boardFile, "b.json");
    EXPECT_TRUE(scripted->dumpState);

    auto none = CommandLine::parse({}, error);
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->headless);
    EXPECT_FALSE(none->seed);

    for (auto bad : std::vector<std::vector<std::string>>{{"--frobnicate"},
                                                          {"--seed"},
                                                          {"--seed", "-1"},
                                                          {"--seed", "12x"},
                                                          {"--seed", "4294967296"},
                                                          {"--quit-after", "soon"},
                                                          {"--quit-after", "-3"},
                                                          {"--quit-after", "inf"},
                                                          {"headless"},
                                                          {"--screenshot"},
                                                          {"--screenshot", ""},
                                                          {"--mode", "chess"},
                                                          {"--moves", "T,X"},
                                                          {"--moves", "T,,L"},
                                                          {"--moves", "TL"},
                                                          {"--moves", "T,"},
                                                          {"--board"}}) {
        error.clear();
        EXPECT_FALSE(CommandLine::parse(bad, error)) << bad[0];
        EXPECT_FALSE(error.empty());
    }
}
