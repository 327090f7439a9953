#pragma once
// BaseLayer: the common base of the game's full screens (home menu, play screen, campaign map,
// puzzles, battle lobby), which keeps the life clock running while the app is in front.
//
// Every second it counts towards the next life, credits one when the hour is up and posts
// "k-notiffy-update-timer-countdown" (the seconds counted, -100 while lives are full) for the
// screens that show the time to the next life. Coming back from the background credits the
// hours spent away; going to the background hands the platform side a local notification for
// the moment all lives are back. The rules themselves are LifeClock's.
//
// What a deriving screen relies on:
//  - its init must call BaseLayer::init(), which starts the tick under "kTimerScheduler"
//    (create() does it for a bare BaseLayer); the tick runs on every full screen while it is in
//    the running scene, and all of them credit the one record through UserManager;
//  - the three observers (background, foreground, refresh) are registered at construction and
//    end with the screen, and so does the tick: a screen that is gone credits nothing;
//  - the screen may observe the same notifications itself for its own purposes.
// Main loop only.

#include <cstdint>

#include "engine/scene/Layer.h"

class BaseLayer : public engine::Layer {
public:
    static constexpr char kTimerSchedulerKey[] = "kTimerScheduler";
    // An animation interval of this many seconds or more means the app is parked: the tick
    // then counts nothing.
    static constexpr double kParkedAnimationInterval = 100.0;

    static engine::RefPtr<BaseLayer> create();
    BaseLayer();

    // Seconds counted towards the next life.
    int32_t getElapsedLifeSeconds() const { return elapsedLifeSeconds; }
    // The counter was taken from the record since lives last fell below the maximum.
    bool getIsLifeTimerStarted() const { return isLifeTimerStarted; }

protected:
    // Schedules the life tick; deriving screens call it from their own init. Always true.
    bool init();

    // Once a second: counts, credits a life when one is due, posts the countdown.
    void updateLifeTimer();
    // "k-notiffy-enter-foreground-to-game": the platform's old notifications go, and the whole
    // hours spent away are credited.
    void enterForegroundToGame();
    // "k-notiffy-enter-background-to-game": the platform's old notifications go, and a new one
    // is set for the moment all lives are back when the player allows notifications.
    void enterBackgroundToGame();
    // "k-notiffy-refresh-to-game": the counter is taken from the record again.
    void refreshToGame();

    int32_t elapsedLifeSeconds = 0;
    bool isLifeTimerStarted = false;

private:
    // Restarts the counter from the record's life_time.
    void countFromRecord();

    // The life_time the counter runs from. When the record's moves under the screen (another
    // screen credited a life during a scene change, the server's copy replaced the record),
    // the counter follows the record, so one hour never pays twice.
    int32_t countedFrom_ = 0;
};
