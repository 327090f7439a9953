/*
 * Drives DesktopPlatform through receive() and checks what it answers and what it logs. The
 * fixture builds settings whose machine id file lies in the test folder and whose log and online
 * callbacks lead back into the fixture. Replies and log lines gather in one Recorder behind a
 * mutex, because the connectivity watch can answer from its own thread. Most requests go through
 * ask(), which expects exactly one reply before receive() returns; the connectivity test polls for
 * later replies instead.
 */
#include "platform/DesktopPlatform.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/HeadlessAppTest.h"

using engine::Value;
using engine::ValueArray;
using engine::ValueDict;
using platform::DesktopPlatform;

namespace {

// 32 lowercase hex digits, the same shape the device id must have. A platform that handed out the
// raw id would pass the shape checks, which is why the first test also compares the two.
constexpr char kMachineId[] = "4c4c4544003957108052b4c04f384833";

// Collects what the platform answers and logs; answers may come from the watch thread.
struct Recorder {
    std::mutex mutex;
    std::vector<std::pair<std::string, Value>> replies;
    std::vector<std::string> lines;

    // The returned callback keeps a plain pointer to this recorder, so the recorder must outlive
    // the platform that answers through it. The tests hold to this: the recorder is a fixture
    // member and each platform is a local of the test body.
    engine::PlatformReply channel() {
        return [this](const std::string& selector, Value v) {
            std::lock_guard<std::mutex> lock(mutex);
            replies.emplace_back(selector, std::move(v));
        };
    }
    // Takes the mutex itself, and std::mutex is not recursive, so a caller must not hold the lock
    // already.
    size_t replyCount() {
        std::lock_guard<std::mutex> lock(mutex);
        return replies.size();
    }
};

class DesktopPlatformTest : public testsupport::HeadlessAppTest {
protected:
    // Starts from the defaults and replaces what would tie a test to the real machine. Version and
    // build keep their default values, which one test relies on.
    DesktopPlatform::Settings settings() {
        DesktopPlatform::Settings s = DesktopPlatform::defaultSettings();
        s.machineIdFiles = {tempDir() + "/machine-id"};
        s.log = [this](const std::string& line) {
            std::lock_guard<std::mutex> lock(recorder.mutex);
            recorder.lines.push_back(line);
        };
        // Read from the watch thread while a test flips it, hence the atomic.
        s.isOnline = [this] { return online.load(); };
        // Five milliseconds between polls, so a changed state is reported long before waitFor()
        // gives up.
        s.connectivityPollSeconds = 0.005;
        return s;
    }
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // platform is built. Writing again replaces the old content.
    void writeMachineId(const std::string& text) {
        std::ofstream(tempDir() + "/machine-id") << text;
    }
    // Sends `message`, asking for an answer, and returns what came back at once.
    Value ask(DesktopPlatform& p, const std::string& message, ValueDict params = {}) {
        // Names the selector the reply must carry. Using the message itself lets the check below
        // tell that the reply belongs to this request.
        params["to_be_called"] = Value(message);
        const size_t before = recorder.replyCount();
        p.receive(message, Value(std::move(params)), recorder.channel());
        std::lock_guard<std::mutex> lock(recorder.mutex);
        // Exact, so a missing reply and a doubled one both fail. The value returned then is not
        // null, so a test that expects null does not take silence for it.
        if (recorder.replies.size() != before + 1) {
            ADD_FAILURE() << message << " gave " << recorder.replies.size() - before << " answers";
            return Value("no answer");
        }
        EXPECT_EQ(recorder.replies.back().first, message);
        return recorder.replies.back().second;
    }

    Recorder recorder;
    std::atomic<bool> online{true};
};

TEST_F(DesktopPlatformTest, DeviceIdIsAHashOfTheMachineIdAndNeverLogged) {
    writeMachineId(std::string(kMachineId) + "\n");
    DesktopPlatform p(settings());
    const Value reply = ask(p, "getImei");
    const std::string id = reply["imei"].asString();
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(id, kMachineId);
    EXPECT_EQ(id, DesktopPlatform::deviceIdFor(kMachineId)) << "the line break is not part of it";
    EXPECT_EQ(ask(p, "getImei"), reply) << "the same machine, the same id";
    EXPECT_NE(DesktopPlatform::deviceIdFor("another machine"), id);
    for (const auto& line : recorder.lines) {
        EXPECT_EQ(line.find(kMachineId), std::string::npos) << line;
        // Even the first four digits of the id must stay out of the log, so a shortened id counts
        // as a leak too.
        EXPECT_EQ(line.find(id.substr(0, 4)), std::string::npos) << line;
    }
}

TEST_F(DesktopPlatformTest, WithoutAMachineIdTheDeviceIdFails) {
    // An empty file and one with nothing but white space both count as having no id; hashing them
    // would give unrelated machines the same device id.
    for (const char* content : {"", "  \n"}) {
        writeMachineId(content);
        DesktopPlatform p(settings());
        EXPECT_TRUE(ask(p, "getImei").isNull());
    }
}

TEST_F(DesktopPlatformTest, AnswersWhatTheGameWaitsFor) {
    DesktopPlatform p(settings());
    struct Row {
        const char* message;
        Value reply;
    };
    const DesktopPlatform::Settings s = settings();
    // A null Value is a failed request, while an empty dictionary, as for the logout, is a success
    // with nothing to tell. Flags travel as the strings "true" and "false", so a real boolean
    // would not compare equal.
    const Row rows[] = {
        {"VersionSelector",
         Value(ValueDict{{"version", Value(s.version)}, {"build", Value(s.build)}})},
        {"IsConnectionAvailable", Value(ValueDict{{"status", Value("true")}})},
        {"loginFacebook", Value()},  // no graph service configured
        {"logoutFacebook", Value(ValueDict{})},
        {"getFacebookFriendList", Value()},
        {"InviteFriendPlayLevel", Value(ValueDict{{"success", Value("false")}})},
        {"GetPushNotificationUserID", Value()},
        {"setupAds", Value(ValueDict{{"success", Value("false")}})},
        {"playVideoReward", Value(ValueDict{{"error", Value("true")}, {"skiped", Value("false")}})},
        {"noSuchMessage", Value()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.message);
        EXPECT_EQ(ask(p, row.message), row.reply);
    }
    // The first row compares the platform with these same settings, so empty strings would match
    // there unnoticed.
    EXPECT_FALSE(s.version.empty());
    EXPECT_FALSE(s.build.empty());
}

TEST_F(DesktopPlatformTest, LogLinesWithoutAnswersAndWithoutTokens) {
    DesktopPlatform p(settings());
    const char* quiet[] = {"trackScreen",
                           "trackEvent",
                           "SetAdsID",
                           "SetAdsBannerVisible",
                           "setupFANFullScreenAds",
                           "openGameStoreUpdate",
                           "RemoveOldLocalNotification",
                           "scheduleNotificationForLife",
                           "ShareImageFBSelector",
                           "sharePassLevel",
                           "PushNotificationToUser"};
    for (const char* message : quiet) {
        // No "to_be_called" here, so a reply to one of these would raise the count checked below.
        p.receive(message, Value(ValueDict{{"push_id", Value("secret-push-id")}}),
                  recorder.channel());
    }
    p.receive("InviteFriendPlayLevel",
              Value(ValueDict{{"tokens", Value(ValueArray{Value("secret-token")})},
                              {"to_be_called", Value("InviteFriendPlayLevel")}}),
              recorder.channel());
    EXPECT_EQ(recorder.replyCount(), 1u) << "only the invitation asked for an answer";
    // A lower bound: at least as many lines as quiet messages, with room for further ones.
    EXPECT_GE(recorder.lines.size(), std::size(quiet));
    for (const auto& line : recorder.lines) {
        EXPECT_EQ(line.find("secret"), std::string::npos) << line;
    }
}

TEST_F(DesktopPlatformTest, LoginGoesToThePluggedInLoginOnlyWithAGraphHost) {
    for (bool withHost : {false, true}) {
        SCOPED_TRACE(withHost ? "host" : "no host");
        DesktopPlatform::Settings s = settings();
        if (withHost) s.graphServiceHost = "graph.test";
        DesktopPlatform p(s);
        // Answers before it returns, as ask() needs. The login is plugged in for both rounds, so
        // the host setting alone makes the difference.
        p.setSocialLogin([](std::function<void(Value)> answer) {
            answer(Value(ValueDict{{"id", Value("7")}}));
        });
        const Value reply = ask(p, "loginFacebook");
        EXPECT_EQ(reply.isNull(), !withHost);
    }
}

TEST_F(DesktopPlatformTest, ChangeReceiverReportsNowAndAtEveryChange) {
    DesktopPlatform p(settings());
    p.receive("setNetworkReciever", Value(ValueDict{{"to_be_called", Value("setNetworkReciever")}}),
              recorder.channel());
    ASSERT_EQ(recorder.replyCount(), 1u);
    // Polls for up to 2000 sleeps of at least a millisecond and returns the count reached, so a
    // timeout shows up as a wrong number in the assertion.
    auto waitFor = [&](size_t count) {
        for (int i = 0; i < 2000 && recorder.replyCount() < count; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return recorder.replyCount();
    };
    online = false;
    // Waits for the report before flipping back. Two quick flips could fall between two polls and
    // go unseen.
    ASSERT_EQ(waitFor(2), 2u);
    online = true;
    ASSERT_EQ(waitFor(3), 3u);
    // The platform is still watching, so the replies are read under the lock. The guard is
    // declared after the platform and therefore released before the platform is destroyed.
    std::lock_guard<std::mutex> lock(recorder.mutex);
    const char* expected[] = {"true", "false", "true"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(recorder.replies[i].first, "setNetworkReciever");
        EXPECT_EQ(recorder.replies[i].second, Value(ValueDict{{"status", Value(expected[i])}}));
    }
}

}  // namespace
