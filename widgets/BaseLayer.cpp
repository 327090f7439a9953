/*
 * Turns passing time into lives: a one-second tick counts while the screen runs, and the
 * foreground notice credits the hours spent away. LifeClock decides what is due; the code here
 * applies the answer to the record held by UserManager, then saves and pushes it.
 * elapsedLifeSeconds is a running count taken from the record's life time, and countedFrom_
 * remembers which life time that was, so the tick can tell when the record has moved and count
 * afresh.
 */
#include "widgets/BaseLayer.h"

#include <limits>
#include <string>

#include "data/NotificationNames.h"
#include "engine/base/Clock.h"
#include "engine/base/Value.h"
#include "engine/notify/NotificationCenter.h"
#include "engine/scene/Director.h"
#include "online/NativeBridge.h"
#include "online/UserManager.h"
#include "widgets/LifeClock.h"

using engine::Value;
using engine::ValueDict;

namespace {

constexpr char kRemoveOldLocalNotification[] = "RemoveOldLocalNotification";
constexpr char kScheduleNotificationForLife[] = "scheduleNotificationForLife";
constexpr char kLifeRecoveredMessage[] = "Life was recovered. Continue your adventure now!";
constexpr float kTickSeconds = 1.0f;

void postCountdown(int32_t seconds) {
    engine::NotificationCenter::getInstance()->postNotification(
        NotificationNames::kUpdateTimerCountdown, Value(seconds));
}

// A credited life must reach the device's save and the server's copy at once: the record is
// what the next start of the game counts from.
void keepCredit(UserManager& users) {
    users.saveLocalData(true);
    users.pushUserDataToServer();
}

}  // namespace

engine::RefPtr<BaseLayer> BaseLayer::create() {
    auto layer = engine::makeRef<BaseLayer>();
    if (!layer->init()) return nullptr;
    return layer;
}

BaseLayer::BaseLayer() {
    observe(NotificationNames::kEnterForegroundToGame,
            [this](const Value&) { enterForegroundToGame(); });
    observe(NotificationNames::kEnterBackgroundToGame,
            [this](const Value&) { enterBackgroundToGame(); });
    observe(NotificationNames::kRefreshToGame, [this](const Value&) { refreshToGame(); });
}

bool BaseLayer::init() {
    // Each call counts as one second, whatever interval the scheduler passes in.
    schedule([this](float) { updateLifeTimer(); }, kTickSeconds, kTimerSchedulerKey);
    return true;
}

// Both fields change together: the tick compares countedFrom_ with the record to decide whether
// the counter still holds.
void BaseLayer::countFromRecord() {
    const int32_t lifeTime = UserManager::getInstance()->getUserDataModel()->getLifeTime();
    elapsedLifeSeconds = LifeClock::secondsSince(lifeTime, engine::Clock::now());
    countedFrom_ = lifeTime;
}

void BaseLayer::updateLifeTimer() {
    if (engine::Director::getInstance()->getAnimationInterval() >= kParkedAnimationInterval) {
        return;
    }
    // Full lives keep counting too; the counter is only read once it is taken from the record.
    if (elapsedLifeSeconds < std::numeric_limits<int32_t>::max()) ++elapsedLifeSeconds;

    UserManager& users = *UserManager::getInstance();
    if (users.getCurrentLife() >= LifeClock::kMaxLives) {
        // Clearing the flag makes the first tick after lives drop below the maximum recount from
        // the record, discarding the seconds counted while they were full.
        isLifeTimerStarted = false;
        postCountdown(LifeClock::kFullCountdown);
        return;
    }
    const int32_t lifeTime = users.getUserDataModel()->getLifeTime();
    if (!isLifeTimerStarted || lifeTime != countedFrom_) {
        countFromRecord();
        isLifeTimerStarted = true;
    }

    // At most one life per tick. A counter at 7300 credits one and keeps 3700; the next tick
    // counts 3701, credits another and keeps 101.
    const auto step = LifeClock::tickCredit(elapsedLifeSeconds, engine::Clock::now());
    elapsedLifeSeconds = step.elapsed;
    if (step.credit) {
        users.increaseLife(1);
        // Read again: a listener of the life notice may have replaced the record.
        users.getUserDataModel()->setLifeTime(step.lifeTime);
        // Without this the next tick would take the screen's own change for someone else's and
        // recount.
        countedFrom_ = step.lifeTime;
        keepCredit(users);
    }
    postCountdown(elapsedLifeSeconds);
}

void BaseLayer::enterForegroundToGame() {
    NativeBridge::getInstance()->send(kRemoveOldLocalNotification, Value(ValueDict{}));

    UserManager& users = *UserManager::getInstance();
    const int32_t lives = users.getCurrentLife();
    // With 2 lives and two and a half hours away, 2 are credited and the clock restarts at now.
    // With 4 lives and three hours away, 1 is credited and the life time stays.
    const auto credit = LifeClock::foregroundCredit(lives, users.getUserDataModel()->getLifeTime(),
                                                    engine::Clock::now());
    // Nothing credited, nothing to save: a save would raise the record's version for no change
    // and could win over a newer copy on the server.
    if (credit.lives <= 0) return;
    users.increaseLife(credit.lives);
    users.getUserDataModel()->setLifeTime(credit.lifeTime);
    keepCredit(users);
}

void BaseLayer::enterBackgroundToGame() {
    NativeBridge::getInstance()->send(kRemoveOldLocalNotification, Value(ValueDict{}));

    UserManager& users = *UserManager::getInstance();
    const UserDataModel& record = *users.getUserDataModel();
    if (record.getPushNotification() != 1) return;
    // With 3 lives and 600 seconds passed, 2 * 3600 - 600 gives 6600, before any shift out of the
    // night.
    const auto delay =
        LifeClock::notificationDelay(users.getCurrentLife(), record.getLifeTime(),
                                     engine::Clock::now(), &engine::Clock::localHourAt);
    if (!delay) return;
    NativeBridge::getInstance()->send(
        kScheduleNotificationForLife,
        Value(ValueDict{{"msg", Value(kLifeRecoveredMessage)},
                        {"time_after", Value(std::to_string(*delay))}}));
}

void BaseLayer::refreshToGame() {
    countFromRecord();
}
