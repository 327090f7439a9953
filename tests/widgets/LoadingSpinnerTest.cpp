/*
 * Checks that a LoadingSpinner shields the screen beneath only while it runs. Each test puts it
 * over a screen that records touches and keys, starts or stops it, and counts through heardBeneath
 * what got past.
 */
#include "widgets/LoadingSpinner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/widgets/DialogFixture.h"

using namespace engine;

namespace {

class LoadingSpinnerTest : public DialogFixture {
protected:
    LoadingSpinner* addSpinner() {
        addScreenBeneath();
        auto spinner = LoadingSpinner::create();
        spinner->showIn(&scene(), LoadingSpinner::kZOrder);
        return spinner.get();
    }
    // Taps the middle and a corner, presses Back; how many of them the screen beneath heard.
    size_t heardBeneath() {
        heard.clear();
        tap(Vec2(540, 960));
        tap(Vec2(5, 1910));
        pressKey(KeyCode::Back);
        return heard.size();
    }
};

TEST_F(LoadingSpinnerTest, IdleWhenCreatedHiddenStillAndLettingEverythingThrough) {
    LoadingSpinner* spinner = addSpinner();
    EXPECT_EQ(findByName("LoadingSpinner"), spinner);
    EXPECT_EQ(spinner->getLocalZOrder(), 100);
    EXPECT_FALSE(spinner->isVisible());
    EXPECT_FALSE(spinner->isAnimating());
    EXPECT_EQ(heardBeneath(), 3u);
    advance(1.0);
    EXPECT_FLOAT_EQ(spinner->getWheel()->getRotation(), 0.0f);
}

TEST_F(LoadingSpinnerTest, RunningItTurnsInStepsAndBlocksTouchesAndKeys) {
    LoadingSpinner* spinner = addSpinner();
    spinner->startAnimating();
    EXPECT_TRUE(spinner->isVisible());
    EXPECT_TRUE(spinner->isAnimating());
    Sprite* wheel = spinner->getWheel();
    ASSERT_NE(wheel, nullptr);
    EXPECT_EQ(centreOf(wheel), Vec2(540, 960));
    // Whole steps of 22.5 degrees, ten a second.
    advanceFrames(5);
    EXPECT_FLOAT_EQ(wheel->getRotation(), 0.0f);
    advanceFrames(1);
    EXPECT_FLOAT_EQ(wheel->getRotation(), 22.5f);
    advanceFrames(54);
    EXPECT_NEAR(wheel->getRotation(), 225.0f, 0.01f);

    EXPECT_EQ(heardBeneath(), 0u);
}

TEST_F(LoadingSpinnerTest, StoppedItHidesPausesAndLetsTouchesPassAgain) {
    LoadingSpinner* spinner = addSpinner();
    spinner->startAnimating();
    advance(0.35);
    spinner->stopAnimating();
    // Kept to show that a hidden spinner stays at the angle where it stopped instead of turning on
    // unseen.
    const float rotation = spinner->getWheel()->getRotation();
    EXPECT_FALSE(spinner->isVisible());
    EXPECT_TRUE(spinner->isPaused());
    EXPECT_EQ(heardBeneath(), 3u);
    advance(1.0);
    EXPECT_FLOAT_EQ(spinner->getWheel()->getRotation(), rotation);

    // Around the next request it blocks again.
    spinner->startAnimating();
    EXPECT_EQ(heardBeneath(), 0u);
}

}  // namespace
