/*
 * Tests how a BaseLayer keeps the life clock: the countdown it posts each second, the life it
 * credits for an hour, the catch-up on return to the foreground and the notification scheduled on
 * leaving. A test sets lives and life_time in the shared user record, then moves time by frames,
 * by setting the clock, or posts an app notification. It reads the outcome from the record, the
 * countdowns collected by the fixture's observer, the messages held by the recording platform and
 * the uploads logged by the loopback service.
 */
#include "widgets/BaseLayer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/NotificationNames.h"
#include "engine/native/NativePlatform.h"
#include "engine/net/HttpClient.h"
#include "engine/notify/NotificationCenter.h"
#include "online/NativeBridge.h"
#include "online/UserManager.h"
#include "tests/support/HeadlessAppTest.h"
#include "tests/support/LoopbackWebService.h"

using engine::Value;
using engine::ValueDict;

namespace {

constexpr int64_t kMinute = 60;
constexpr int64_t kHour = 3600;
// 2026-01-01 00:00 UTC.
constexpr int64_t kDay = 1767225600;
constexpr char kRemoveOld[] = "RemoveOldLocalNotification";
constexpr char kScheduleLife[] = "scheduleNotificationForLife";
constexpr char kPushPath[] = "/gametarnwick/log/update";

// The platform side as far as the life clock needs it: it writes down what it is sent.
class RecordingPlatform : public engine::NativePlatform {
public:
    struct Message {
        std::string name;
        Value params;
    };
    // Leaves the reply callback uncalled, so a sender gets no answer.
    void receive(const std::string& message, const Value& params,
                 const engine::PlatformReply&) override {
        messages.push_back({message, params});
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& m : messages) out.push_back(m.name);
        return out;
    }
    std::vector<Message> messages;
};

// A headless app with a started UserManager whose record belongs to a logged-in player (so
// credits are pushed to the loopback web service), a recording platform behind the bridge,
// and the countdown notices written down with the time they were posted at. The zone is UTC,
// so the quiet hours fall where the tests put them.
class BaseLayerTest : public testsupport::HeadlessAppTest {
protected:
    // `value` is the number of seconds counted towards the next life, or -100 while lives are
    // full; `at` is the wall clock when it was posted.
    struct Countdown {
        int32_t value;
        int64_t at;
    };

    void SetUp() override {
        // The optional keeps an unset TZ apart from an empty one, so TearDown can restore either.
        if (const char* tz = std::getenv("TZ")) savedTz_ = tz;
        setenv("TZ", "UTC", 1);
        tzset();
        HeadlessAppTest::SetUp();

        // The singletons outlive a single test, so whatever an earlier one left is dropped before
        // they are set up again.
        NativeBridge::destroyInstance();
        platform_ = std::make_shared<RecordingPlatform>();
        NativeBridge::getInstance()->setPlatform(platform_);

        UserManager::clearManager();
        UserManager& m = *UserManager::getInstance();
        m.setNewUserTemplate(
            Value(ValueDict{{"life", Value(5)}, {"gem", Value(20)}, {"dataversion", Value(1)}}));
        m.setWebServiceUrl(service_.url(""));
        m.setGraphServiceUrl(service_.url("/graph"));
        m.setDeviceKeyPart("35988");
        m.loadLocalUser();
        record().setID("u-2207");
        // Forgets what the set-up itself sent, so that tests see only the messages they cause.
        platform_->messages.clear();

        countdownObserver_ = engine::NotificationCenter::getInstance()->observe(
            NotificationNames::kUpdateTimerCountdown, [this](const Value& v) {
                countdowns_.push_back({v.asInt(), engine::Clock::now()});
            });
    }
    void TearDown() override {
        // The observer goes first because its callback writes into this fixture. The HTTP client
        // goes while service_ is still up, since members live until the fixture's destructor,
        // after TearDown.
        countdownObserver_.reset();
        UserManager::clearManager();
        engine::HttpClient::destroyInstance();
        NativeBridge::destroyInstance();
        HeadlessAppTest::TearDown();
        if (savedTz_) {
            setenv("TZ", savedTz_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

    UserManager& manager() { return *UserManager::getInstance(); }
    UserDataModel& record() { return *manager().getUserDataModel(); }
    RecordingPlatform& platform() { return *platform_; }
    int64_t now() const { return engine::Clock::now(); }

    // The scene holds the only lasting reference, so the returned pointer is good until the screen
    // is removed.
    BaseLayer* openScreen() {
        auto screen = BaseLayer::create();
        scene().addChild(screen);
        return screen.get();
    }
    // Lives and life_time as a player would have left them.
    void setLives(int32_t lives, int64_t lifeTime) {
        record().setLife(lives);
        // The record keeps 32-bit seconds; kDay, 1767225600, still fits below 2147483647.
        record().setLifeTime(static_cast<int32_t>(lifeTime));
    }
    // Runs frames until the screens posted `n` more countdowns (one a second per screen).
    void ticks(int n) {
        // Goes frame by frame to stop on the one that posts, and gives up after 90 frames, 1.5 s,
        // per countdown. Use it with one screen: two that post in the same frame can overshoot
        // `want` and fail the check.
        const size_t want = countdowns_.size() + static_cast<size_t>(n);
        for (int frames = 0; countdowns_.size() < want && frames < 90 * n; ++frames) {
            advanceFrames(1);
        }
        ASSERT_EQ(countdowns_.size(), want);
    }
    // The record on the device is the one in memory (life count and life_time included).
    void expectSaved() { EXPECT_EQ(manager().getUserLocalData(), manager().getUserData()); }
    // Waits for `n` uploads of the record in all; the answer does not matter.
    bool pushesReach(size_t n) {
        // `n` is the total since the test began, not since the last call. The wait counts requests
        // to any path and the loop only the uploads, so a request elsewhere, or an upload too many
        // that has already arrived, gives false.
        if (!service_.waitForRequests(n, std::chrono::milliseconds(3000))) return false;
        size_t pushes = 0;
        for (const auto& r : service_.requests()) pushes += r.path == kPushPath;
        return pushes == n;
    }
    void post(const char* name) {
        engine::NotificationCenter::getInstance()->postNotification(name);
    }

    std::vector<Countdown> countdowns_;

private:
    testsupport::LoopbackWebService service_;
    std::shared_ptr<RecordingPlatform> platform_;
    engine::ObserverHandle countdownObserver_;
    std::optional<std::string> savedTz_;
};

}  // namespace

// Full lives post -100 and leave the record's version alone. After a spend the count runs from
// life_time, and the credit at 3600 s starts a new hour.
TEST_F(BaseLayerTest, FullLivesCountNothingAndASpentLifeComesBackAnHourAfterItsSpend) {
    setLives(5, 0);
    BaseLayer* screen = openScreen();
    const float version = record().getDataVersion();
    ticks(3);
    for (const auto& c : countdowns_) EXPECT_EQ(c.value, -100);
    EXPECT_EQ(manager().getCurrentLife(), 5);
    EXPECT_FALSE(screen->getIsLifeTimerStarted());
    EXPECT_EQ(record().getDataVersion(), version);

    // The spend sets life_time. Most of the hour then passes before the next tick (the frames
    // stalled), which counts from the spend, not from the seconds ticked while lives were full.
    manager().decreaseLife(1);
    const int64_t spentAt = record().getLifeTime();
    EXPECT_EQ(spentAt, now());
    // Moves the wall clock without running frames. About 10 s of the hour remain, so the loop of
    // 20 ticks below is enough to reach the credit.
    clock().advance(3590);
    ticks(1);
    EXPECT_TRUE(screen->getIsLifeTimerStarted());
    EXPECT_EQ(countdowns_.back().value, countdowns_.back().at - spentAt);
    EXPECT_GE(countdowns_.back().value, 3590);

    countdowns_.clear();
    for (int i = 0; i < 20 && manager().getCurrentLife() < 5; ++i) ticks(1);
    ASSERT_EQ(manager().getCurrentLife(), 5);
    const Countdown credit = countdowns_.back();
    // The credit's own tick posts 0, not 3600: the hour is taken off before the value goes out.
    EXPECT_EQ(credit.value, 0);
    EXPECT_EQ(credit.at - spentAt, 3600);
    EXPECT_EQ(countdowns_[countdowns_.size() - 2].value, 3599);
    EXPECT_EQ(record().getLifeTime(), credit.at);
    // The version was read before the spend, so spend and credit together make one step of 0.01
    // and one upload.
    EXPECT_NEAR(record().getDataVersion(), version + 0.01f, 1e-5);
    expectSaved();
    EXPECT_TRUE(pushesReach(1));

    ticks(1);
    EXPECT_EQ(countdowns_.back().value, -100);
    EXPECT_EQ(manager().getCurrentLife(), 5);
}

TEST_F(BaseLayerTest, ACounterPastTheHourCreditsALifeASecondAndKeepsTheRest) {
    // 14500 s have passed. The first tick sees about 14501 and takes off 3600, leaving 10901 with
    // lives at 2. After the fourth about 104 are left, hence the tolerance of 5 below.
    setLives(1, now() - 4 * kHour - 100);
    const float version = record().getDataVersion();
    openScreen();
    for (int lives = 2; lives <= 5; ++lives) {
        ticks(1);
        SCOPED_TRACE(lives);
        EXPECT_EQ(manager().getCurrentLife(), lives);
        // What is over the hour stays counted, in the record as on the screen.
        EXPECT_EQ(countdowns_.back().at - record().getLifeTime(), countdowns_.back().value);
        expectSaved();
    }
    EXPECT_NEAR(countdowns_.back().value, 100, 5);
    EXPECT_NEAR(record().getDataVersion(), version + 0.04f, 1e-5);
    EXPECT_TRUE(pushesReach(4));
    ticks(1);
    EXPECT_EQ(countdowns_.back().value, -100);
    EXPECT_EQ(manager().getCurrentLife(), 5);
}

TEST_F(BaseLayerTest, TheRestOfTheHourCarriesOverToTheNextScreen) {
    // 5400 s have passed; the first tick makes it about 5401, credits one life and leaves about
    // 1801.
    setLives(3, now() - kHour - 30 * kMinute);
    BaseLayer* home = openScreen();
    ticks(1);
    EXPECT_EQ(manager().getCurrentLife(), 4);
    const int32_t shown = countdowns_.back().value;
    EXPECT_NEAR(shown, 30 * kMinute, 2);

    // A scene change: the next screen goes on from there instead of starting the hour again.
    home->removeFromParent();
    openScreen();
    ticks(1);
    // The new screen takes its start from life_time, which the credit moved forward by an hour, so
    // it goes on with the next second.
    EXPECT_EQ(countdowns_.back().value, shown + 1);
    EXPECT_EQ(manager().getCurrentLife(), 4);
}

TEST_F(BaseLayerTest, TwoScreensAtOnceCreditAnHourOnce) {
    // Both screens run their tick during a scene change.
    setLives(3, now() - kHour + 5);
    openScreen();
    openScreen();
    advance(12);
    EXPECT_EQ(manager().getCurrentLife(), 4);
    EXPECT_NEAR(now() - record().getLifeTime(), 7, 2);
}

TEST_F(BaseLayerTest, AParkedAppCountsNothing) {
    setLives(5, 0);
    BaseLayer* screen = openScreen();
    // 100 is the edge: at this interval the ticks stop, and at 99.5 they run again.
    director().setAnimationInterval(100);
    advance(3);
    EXPECT_TRUE(countdowns_.empty());
    EXPECT_EQ(screen->getElapsedLifeSeconds(), 0);
    director().setAnimationInterval(99.5);
    ticks(1);
    EXPECT_EQ(countdowns_.back().value, -100);
    // The screen's counter goes up even with full lives, although the value it posts is -100.
    EXPECT_EQ(screen->getElapsedLifeSeconds(), 1);
}

TEST_F(BaseLayerTest, ComingBackCreditsTheHoursAwayAndTheRefreshCountsFromThem) {
    clock().set(kDay + 12 * kHour);
    BaseLayer* screen = openScreen();
    // Each whole hour away gives a life, up to 5, and a credit sets life_time to now: 1 h 50 min
    // gives one life and the 50 minutes are not carried over. When the hours exceed the missing
    // lives, as with 4 + 2, life_time stays where it was. With no life credited it stays too.
    const struct {
        const char* what;
        int32_t lives;
        int64_t ago;
        int32_t livesAfter;
        int64_t lifeTimeAfter;  // relative to now
    } cases[] = {
        {"lives 3, 2 h 10 min", 3, 2 * kHour + 10 * kMinute, 5, 0},
        {"lives 4, 2 h 10 min", 4, 2 * kHour + 10 * kMinute, 5, -(2 * kHour + 10 * kMinute)},
        {"lives 2, 1 h 50 min", 2, kHour + 50 * kMinute, 3, 0},
        {"lives 2, 40 min", 2, 40 * kMinute, 2, -40 * kMinute},
        {"lives 5, 3 h", 5, 3 * kHour, 5, -3 * kHour},
    };
    size_t pushes = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setLives(c.lives, now() - c.ago);
        platform().messages.clear();
        const float version = record().getDataVersion();

        post(NotificationNames::kEnterForegroundToGame);
        ASSERT_EQ(platform().names(), std::vector<std::string>{kRemoveOld});
        EXPECT_EQ(platform().messages[0].params, Value(ValueDict{}));
        EXPECT_EQ(manager().getCurrentLife(), c.livesAfter);
        EXPECT_EQ(record().getLifeTime(), now() + c.lifeTimeAfter);
        // One return makes one version step and one upload however many lives it credits; the
        // first case gains two.
        const bool credited = c.livesAfter > c.lives;
        EXPECT_NEAR(record().getDataVersion(), version + (credited ? 0.01f : 0.0f), 1e-5);
        if (credited) {
            expectSaved();
            EXPECT_TRUE(pushesReach(++pushes));
        }

        // The refresh makes the screen take its counter from life_time again: 2400 in the 40 min
        // case, 0 where life_time was set to now.
        post(NotificationNames::kRefreshToGame);
        EXPECT_EQ(screen->getElapsedLifeSeconds(), -c.lifeTimeAfter);
    }
}

TEST_F(BaseLayerTest, GoingAwayAnnouncesTheMomentAllLivesAreBackOutsideTheNight) {
    openScreen();
    // The delay is 3600 s for each missing life less the time already passed: lives 2 and 20 min
    // give 3 * 3600 - 1200 = 9600. Once more than an hour has passed nothing is subtracted, so
    // lives 3 give 7200. A moment in the night is moved to the morning.
    const struct {
        const char* what;
        int32_t lives;
        int64_t passed;
        int64_t now;
        int32_t pushSetting;
        const char* timeAfter;  // null: no life notification
    } cases[] = {
        {"lives 2, 20 min in, fires 14:40", 2, 20 * kMinute, kDay + 12 * kHour, 1, "9600"},
        // 23:57 + 9600 s is 2:37: six hours later, 8:37.
        {"fires at 2:37", 2, 20 * kMinute, kDay - 3 * kMinute, 1, "31200"},
        // 22:30 + 2366 s is 23:09:26: nine hours and the 26 seconds more.
        {"fires at 23:09", 4, 1234, kDay + 22 * kHour + 30 * kMinute, 1, "34792"},
        {"more than an hour passed", 3, kHour + 1, kDay + 12 * kHour, 1, "7200"},
        {"notifications off", 2, 20 * kMinute, kDay + 12 * kHour, 0, nullptr},
        {"lives full", 5, 20 * kMinute, kDay + 12 * kHour, 1, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Set to a fixed time, sometimes earlier than the case before, so no case depends on the
        // time another left behind.
        clock().set(c.now);
        setLives(c.lives, c.now - c.passed);
        record().setPushNotification(c.pushSetting);
        platform().messages.clear();

        post(NotificationNames::kEnterBackgroundToGame);
        // Old notifications go in every case.
        ASSERT_FALSE(platform().messages.empty());
        EXPECT_EQ(platform().messages[0].name, kRemoveOld);
        EXPECT_EQ(platform().messages[0].params, Value(ValueDict{}));
        if (!c.timeAfter) {
            EXPECT_EQ(platform().messages.size(), 1u);
            continue;
        }
        ASSERT_EQ(platform().names(), (std::vector<std::string>{kRemoveOld, kScheduleLife}));
        EXPECT_EQ(
            platform().messages[1].params,
            Value(ValueDict{{"msg", Value("Life was recovered. Continue your adventure now!")},
                            {"time_after", Value(c.timeAfter)}}));
        // Leaving only schedules; even the case with over an hour passed gets no life here.
        EXPECT_EQ(manager().getCurrentLife(), c.lives);
    }
}

// Removing a screen must end both its observers and its ticks.
TEST_F(BaseLayerTest, AScreenThatIsGoneHearsNothingAndCountsNothing) {
    auto* center = engine::NotificationCenter::getInstance();
    const char* names[] = {NotificationNames::kEnterForegroundToGame,
                           NotificationNames::kEnterBackgroundToGame,
                           NotificationNames::kRefreshToGame};
    BaseLayer* screen = openScreen();
    for (const char* name : names) EXPECT_EQ(center->observerCount(name), 1u) << name;
    screen->removeFromParent();  // the scene held the only reference

    for (const char* name : names) EXPECT_EQ(center->observerCount(name), 0u) << name;
    // If the screen still listened, three hours away would bring lives from 2 to 5, and the 3 s of
    // frames would post countdowns.
    setLives(2, now() - 3 * kHour);
    for (const char* name : names) post(name);
    advance(3);
    EXPECT_TRUE(platform().messages.empty());
    EXPECT_TRUE(countdowns_.empty());
    EXPECT_EQ(manager().getCurrentLife(), 2);
}
