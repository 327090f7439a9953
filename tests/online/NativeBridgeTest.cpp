/*
 * Drives the message bridge against a scripted platform and checks both directions: what goes out,
 * and which handlers run when something comes back. A request files a handler under a group and a
 * selector, then sends a message that names the selector. An answer may arrive on another thread,
 * but it waits in a queue until a frame delivers it on the main loop. So the tests script the
 * answer first, then send, wait for the threads and only then advance frames.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "online/BridgeReply.h"
#include "tests/online/BridgeTestFixture.h"

using engine::Value;
using engine::ValueArray;
using engine::ValueDict;
using platform::ScriptedPlatform;

namespace {

class NativeBridgeTest : public testsupport::BridgeTestFixture {};

// Takes the map by value so that a braced list can be written at the call and then moved into the
// Value.
Value dict(ValueDict d) {
    return Value(std::move(d));
}

TEST_F(NativeBridgeTest, MessagesAndPayloadsReachThePlatformInOrder) {
    bridge().send("trackScreen", dict({{"screenName", Value("ShopLayer")}}));
    bridge().send("RemoveOldLocalNotification");
    bridge().request(
        "imei", "getImei", Value(), [](const Value&) {}, nullptr);
    // A payload that is no dictionary goes as an empty one.
    bridge().send("SetAdsBannerVisible", Value("true"));

    // Checking the names first, with an assertion that ends the test, guards the four indexed
    // reads below.
    ASSERT_EQ(platform().messageNames(),
              (std::vector<std::string>{"trackScreen", "RemoveOldLocalNotification", "getImei",
                                        "SetAdsBannerVisible"}));
    const auto& m = platform().messages();
    EXPECT_EQ(m[0].params, dict({{"screenName", Value("ShopLayer")}}));
    EXPECT_EQ(m[1].params, dict({}));
    // The request passed null parameters, yet they arrive as a dictionary, because the selector is
    // added to them. With no selector given, the message name serves as one.
    EXPECT_EQ(m[2].params, dict({{"to_be_called", Value("getImei")}}));
    EXPECT_EQ(m[3].params, dict({}));
}

TEST_F(NativeBridgeTest, RequestKeepsItsParametersAndNamesItsSelector) {
    // The long form takes group, message name and selector separately. Here the message is
    // "VersionSelector" while the handler is filed under "getVersionNative", so a mix-up of the
    // two would show.
    bridge().request(
        "getVersionNative", "VersionSelector", "getVersionNative", dict({{"next", Value("abc")}}),
        [](const Value&) {}, nullptr);
    ASSERT_NE(platform().lastMessage(), nullptr);
    EXPECT_EQ(platform().lastMessage()->name, "VersionSelector");
    EXPECT_EQ(platform().lastMessage()->params,
              dict({{"next", Value("abc")}, {"to_be_called", Value("getVersionNative")}}));
    EXPECT_EQ(bridge().handlerCount("getVersionNative"), 1u);
}

TEST_F(NativeBridgeTest, RepliesRunOnTheMainLoopOnlyWhenAFrameRuns) {
    // An answer given inside the request call and one from another thread must behave alike: both
    // wait for a frame.
    for (auto from : {ScriptedPlatform::From::CallingThread, ScriptedPlatform::From::OtherThread}) {
        SCOPED_TRACE(from == ScriptedPlatform::From::OtherThread ? "other thread" : "at once");
        platform().answer("IsConnectionAvailable", dict({{"status", Value("true")}}), from);
        std::vector<std::thread::id> ranOn;
        std::vector<Value> replies;
        // The handler refers to vectors that end with this pass. The next pass asks in the same
        // group, which replaces this handler before it could be run again.
        bridge().request(
            "checkNetwork", "IsConnectionAvailable", Value(),
            [&](const Value& reply) {
                ranOn.push_back(std::this_thread::get_id());
                replies.push_back(reply);
            },
            nullptr);
        // Without this wait the other thread might not have queued its answer yet, and the
        // emptiness check below would prove nothing.
        platform().waitForThreads();
        EXPECT_TRUE(ranOn.empty()) << "a reply ran before any frame";

        advanceFrames(1);
        ASSERT_EQ(ranOn.size(), 1u);
        EXPECT_EQ(ranOn[0], std::this_thread::get_id());
        EXPECT_EQ(replies[0], dict({{"status", Value("true")}}));
    }
    // One entry per answer in order of the passes, so index 1 belongs to the pass that asked for
    // another thread.
    const auto threads = platform().answerThreads();
    ASSERT_EQ(threads.size(), 2u);
    EXPECT_NE(threads[1], std::this_thread::get_id()) << "the script did not answer elsewhere";
}

TEST_F(NativeBridgeTest, RepliesAreHandledWhileThePlayIsPaused) {
    // A paused director still drains the queue: replies do not wait for schedules.
    platform().answer("getImei", dict({{"imei", Value("x")}}));
    int calls = 0;
    // Pausing before the request means that both the queueing and the delivery happen while the
    // director is paused.
    director().pause();
    bridge().request(
        "imei", "getImei", Value(), [&](const Value&) { ++calls; }, nullptr);
    advanceFrames(1);
    EXPECT_EQ(calls, 1);
}

TEST_F(NativeBridgeTest, ANewerRequestOfAGroupReplacesThePendingOne) {
    std::vector<std::string> heard;
    // Both requests share the group "getFriend" but wait on different selectors, so the
    // replacement goes by group and not by selector.
    bridge().request(
        "getFriend", "getFacebookFriendList", Value(),
        [&](const Value&) { heard.push_back("friends"); }, nullptr);
    bridge().request(
        "getFriend", "getInvatableFacebookFriendList", dict({{"next", Value("")}}),
        [&](const Value&) { heard.push_back("invitable"); }, nullptr);
    EXPECT_EQ(bridge().groupHandlerCount("getFriend"), 1u);

    // Both selectors get a report. Silence from the first handler therefore means that it was
    // removed, not that nothing came for it.
    platform().news("getFacebookFriendList", dict({{"data", Value(ValueArray{})}}));
    platform().news("getInvatableFacebookFriendList", dict({{"data", Value(ValueArray{})}}));
    advanceFrames(1);
    EXPECT_EQ(heard, (std::vector<std::string>{"invitable"}));
}

TEST_F(NativeBridgeTest, AReplyForAClosedScreenRunsNothing) {
    platform().answer("playVideoReward", dict({{"error", Value("false")}}),
                      ScriptedPlatform::From::OtherThread);
    Screen* screen = openScreen();
    int calls = 0;
    // Passing the screen's owner ties the handler to the life of the screen; the tests that pass
    // nullptr have no such tie.
    bridge().request(
        "playVideoAds", "playVideoReward", Value(), [&](const Value&) { ++calls; },
        screen->owner());
    platform().waitForThreads();  // the reply is already queued
    // The screen closes after the reply was queued and before a frame delivers it, so the handler
    // has to be looked up at delivery, not when the reply arrives.
    screen->removeFromParentAndCleanup(true);
    EXPECT_EQ(bridge().handlerCount("playVideoReward"), 0u);

    advanceFrames(2);
    EXPECT_EQ(calls, 0);
}

TEST_F(NativeBridgeTest, AnOpenScreenHearsItsReply) {
    platform().answer("setupAds", dict({{"success", Value("true")}}));
    Screen* screen = openScreen();
    bool success = false;
    bridge().request(
        "ads", "setupAds", dict({{"ID", Value("banner")}}),
        [&](const Value& r) { success = BridgeReply::flag(r, "success"); }, screen->owner());
    advanceFrames(1);
    EXPECT_TRUE(success);
}

TEST_F(NativeBridgeTest, AHandlerMayDropHandlersWhileAReplyIsDelivered) {
    std::vector<std::string> heard;
    // Two groups listen to one selector. The first handler drops the group that is next in line
    // and then its own, which must not upset the delivery in progress. Dropping its own group is
    // its last step, so it uses no captured state afterwards.
    bridge().registerHandler(
        "a", "status",
        [&](const Value&) {
            heard.push_back("first");
            bridge().dropGroup("b");
            bridge().dropGroup("a");
        },
        nullptr);
    bridge().registerHandler(
        "b", "status", [&](const Value&) { heard.push_back("second"); }, nullptr);
    // A plain send adds no selector by itself, so the test puts "to_be_called" in by hand.
    bridge().send("setNetworkReciever", dict({{"to_be_called", Value("status")}}));
    platform().news("status", dict({}));
    // The second report is queued before any delivery. By its turn both groups are gone, so
    // "first" is heard once and not twice.
    platform().news("status", dict({}));
    advanceFrames(1);
    EXPECT_EQ(heard, (std::vector<std::string>{"first"}));
}

TEST_F(NativeBridgeTest, ReceiverHandlersHearEveryReport) {
    int reports = 0;
    // A handler stays registered after a reply; one request is enough for all three reports.
    bridge().request(
        "network", "setNetworkReciever", Value(), [&](const Value&) { ++reports; }, nullptr);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(platform().news("setNetworkReciever", dict({{"status", Value("true")}}),
                                    ScriptedPlatform::From::OtherThread));
    }
    platform().waitForThreads();
    advanceFrames(1);
    EXPECT_EQ(reports, 3);
}

TEST_F(NativeBridgeTest, WithoutAPlatformARequestFailsOnTheNextFrame) {
    // With no platform a send is dropped quietly, while a request still owes its caller an answer:
    // a null reply, given on the next frame and not from inside the call.
    bridge().setPlatform(nullptr);
    std::vector<Value> replies;
    bridge().request(
        "login", "loginFacebook", Value(), [&](const Value& r) { replies.push_back(r); }, nullptr);
    bridge().send("trackScreen", dict({{"screenName", Value("HelpLayer")}}));
    EXPECT_TRUE(replies.empty());
    advanceFrames(1);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_TRUE(replies[0].isNull());
}

TEST_F(NativeBridgeTest, RepliesAfterTheBridgeIsGoneAreDropped) {
    int calls = 0;
    bridge().request(
        "imei", "getImei", Value(), [&](const Value&) { ++calls; }, nullptr);
    platform().news("getImei", dict({{"imei", Value("x")}}));  // queued
    // One reply is still queued when the bridge goes, and a second comes afterwards from another
    // thread. Neither may reach the handler.
    NativeBridge::destroyInstance();
    // The platform kept the channel; answering on it now does nothing.
    platform().news("getImei", dict({{"imei", Value("x")}}), ScriptedPlatform::From::OtherThread);
    platform().waitForThreads();
    advanceFrames(2);
    EXPECT_EQ(calls, 0);
}

// A flag is true just for the exact lower-case text "true", while text is present for any string
// value. So "TRUE" gives text but a false flag, and the boolean true gives neither.
TEST(BridgeReplyTest, ReadsOnlyTextValuesOfDictionaries) {
    struct Row {
        const char* name;
        Value reply;
        bool flag;
        bool hasText;
    };
    const Row rows[] = {
        {"true text", dict({{"k", Value("true")}}), true, true},
        {"false text", dict({{"k", Value("false")}}), false, true},
        {"upper case", dict({{"k", Value("TRUE")}}), false, true},
        {"one", dict({{"k", Value("1")}}), false, true},
        {"boolean", dict({{"k", Value(true)}}), false, false},
        {"integer", dict({{"k", Value(1)}}), false, false},
        {"missing", dict({{"other", Value("true")}}), false, false},
        {"null", Value(), false, false},
        {"text reply", Value("true"), false, false},
        {"array reply", Value(ValueArray{Value("true")}), false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(BridgeReply::flag(row.reply, "k"), row.flag);
        EXPECT_EQ(BridgeReply::text(row.reply, "k").has_value(), row.hasText);
    }
}

}  // namespace
