/*
 * Checks that text sent to stderr during a hold is kept back, then passed on or dropped at
 * release. The gtest capture starts before the hold and ends after it, so it sees what finally
 * reaches stderr.
 */
#include "engine/audio/StderrHold.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

// Written both ways the sound libraries write: through stdio and straight to the descriptor.
void say(const char* text) {
    std::fputs(text, stderr);
    ASSERT_GT(write(STDERR_FILENO, text, std::char_traits<char>::length(text)), 0);
}

TEST(StderrHoldTest, HeldTextIsPassedOnOrDroppedAndStderrComesBack) {
    for (bool passOn : {true, false}) {
        testing::internal::CaptureStderr();
        {
            engine::StderrHold hold;
            say("held ");
            hold.release(passOn);
            say("after ");
        }
        // Each text appears twice because say() writes it twice.
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  passOn ? "held held after after " : "after after ")
            << passOn;
    }
}

TEST(StderrHoldTest, LeftUnreleasedItPassesEverythingOn) {
    testing::internal::CaptureStderr();
    {
        engine::StderrHold hold;
        say("kept ");
    }
    // The destructor alone passes the text on here.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "kept kept ");
}

}  // namespace
