/*
 * Checks the two ways a connectivity reply from the platform reaches the game: CheckNetwork asks
 * and answers one delegate, while NetworkChangeReceiver registers once and posts a notification
 * for each report. One table of reply shapes drives both, since they must read a reply alike.
 * Replies come in from another thread there, so the tests wait for the threads, check that nothing
 * was told yet, and then advance a frame to have the reply handled on the main loop.
 */
#include "online/CheckNetwork.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "data/NotificationNames.h"
#include "engine/notify/NotificationCenter.h"
#include "online/NetworkChangeReceiver.h"
#include "tests/online/BridgeTestFixture.h"

using engine::Value;
using engine::ValueArray;
using engine::ValueDict;
using platform::ScriptedPlatform;

namespace {

// Keeps each answer in order, so a test can tell a missed or doubled answer from a wrong one.
struct Listener : CheckNetworkDelegate {
    std::vector<bool> answers;
    void checkInternetDidChecked(bool connected) override { answers.push_back(connected); }
};

// Takes any value, so the table can also put a boolean or a number where the text belongs.
Value status(Value v) {
    return Value(ValueDict{{"status", std::move(v)}});
}

// What a reply means: nullopt when it is dropped, else the connectivity it reports.
struct ReplyRow {
    const char* name;
    Value reply;
    std::optional<bool> online;
};

// Only the exact text "true" counts as online. Any other dictionary here, even one without a
// status, reads as offline, while a reply that is no dictionary is dropped and changes nothing.
std::vector<ReplyRow> replyRows() {
    return {
        {"online", status(Value("true")), true},
        {"offline", status(Value("false")), false},
        {"upper case", status(Value("TRUE")), false},
        {"boolean instead of text", status(Value(true)), false},
        {"number", status(Value(1)), false},
        {"no status", Value(ValueDict{}), false},
        {"null", Value(), std::nullopt},
        {"text", Value("true"), std::nullopt},
        {"array", Value(ValueArray{Value("true")}), std::nullopt},
    };
}

class CheckNetworkTest : public testsupport::BridgeTestFixture {
protected:
    void TearDown() override {
        // The delegates are locals of the test bodies and are gone by now; a pointer left in the
        // shared checker would dangle into the next test.
        CheckNetwork::getInstance()->setDelegate(nullptr);
        BridgeTestFixture::TearDown();
    }
};

TEST_F(CheckNetworkTest, AsksThePlatformInItsGroup) {
    CheckNetwork::getInstance()->checkInternet();
    CheckNetwork::getInstance()->checkInternet();
    const auto sent = platform().messagesNamed("IsConnectionAvailable");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].params, Value(ValueDict{{"to_be_called", Value("IsConnectionAvailable")}}));
    // Two requests went out, yet one handler remains, so a single reply cannot be answered twice.
    EXPECT_EQ(bridge().groupHandlerCount("checkNetwork"), 1u) << "the newer check replaces";
}

TEST_F(CheckNetworkTest, AnswersItsDelegateByTheReplysShape) {
    Listener listener;
    CheckNetwork::getInstance()->setDelegate(&listener);
    for (const auto& row : replyRows()) {
        SCOPED_TRACE(row.name);
        listener.answers.clear();
        platform().answer("IsConnectionAvailable", row.reply, ScriptedPlatform::From::OtherThread);
        CheckNetwork::getInstance()->checkInternet();
        // Makes sure the reply has come in before the empty check; without it the check could pass
        // just because the other thread was late.
        platform().waitForThreads();
        EXPECT_TRUE(listener.answers.empty());
        advanceFrames(1);
        // Asks whether the row expects an answer at all, not whether it is online: the offline
        // rows hold false and take this branch too.
        if (row.online) {
            EXPECT_EQ(listener.answers, std::vector<bool>{*row.online});
        } else {
            EXPECT_TRUE(listener.answers.empty());
        }
    }
}

// A pending check does not remember who asked. The delegate is looked up when the reply is
// handled, so a closed screen is not called and its successor gets the answer.
TEST_F(CheckNetworkTest, TheAnswerGoesToTheDelegateSetWhenItArrives) {
    Listener asking, later;
    CheckNetwork::getInstance()->setDelegate(&asking);
    platform().answer("IsConnectionAvailable", status(Value("true")));
    CheckNetwork::getInstance()->checkInternet();
    CheckNetwork::getInstance()->setDelegate(&later);  // the asking screen closed
    advanceFrames(1);
    EXPECT_TRUE(asking.answers.empty());
    EXPECT_EQ(later.answers, std::vector<bool>{true});

    CheckNetwork::getInstance()->checkInternet();
    CheckNetwork::getInstance()->setDelegate(nullptr);
    advanceFrames(1);  // nobody to tell; nothing breaks
    // Still only the answer from the first check: the second one found no delegate.
    EXPECT_EQ(later.answers.size(), 1u);
}

TEST_F(CheckNetworkTest, ALeaseEndsItsOwnDelegateOnly) {
    Listener first, second;
    CheckNetwork* checker = CheckNetwork::getInstance();
    {
        auto lease = checker->serve(&first);
        EXPECT_EQ(checker->getDelegate(), &first);
        {
            auto newer = checker->serve(&second);
            // Both leases end at the brace below, but only "moved" still holds the delegate.
            auto moved = std::move(newer);  // a moved-from lease releases nothing
            EXPECT_EQ(checker->getDelegate(), &second);
        }
        // Ending the newer lease clears the delegate; it does not bring back the first one, whose
        // lease is still open.
        EXPECT_EQ(checker->getDelegate(), nullptr) << "the newer screen's lease ended";
        // Set without a lease while the first lease is open, so the end of that lease has a
        // delegate to leave alone that is not its own.
        checker->setDelegate(&second);
    }
    EXPECT_EQ(checker->getDelegate(), &second) << "an older lease leaves a newer delegate alone";

    // A screen serving itself again over its own older lease stays served.
    auto lease = checker->serve(&first);
    // The new lease is made before the assignment releases the old one, and both are for the same
    // delegate. Comparing delegates alone would let the old lease clear the one just set.
    lease = checker->serve(&first);
    EXPECT_EQ(checker->getDelegate(), &first);
    // Assigning an empty lease gives up the current one, just as leaving the scope would.
    lease = {};
    EXPECT_EQ(checker->getDelegate(), nullptr);
}

TEST_F(CheckNetworkTest, ChangeReceiverPostsEveryReport) {
    std::vector<Value> posted;
    const engine::ObserverHandle observer = engine::NotificationCenter::getInstance()->observe(
        NotificationNames::kChangeNetworkConnection, [&](const Value& v) { posted.push_back(v); });
    // Called once for the whole table: the one handler must stay registered and serve each later
    // report.
    NetworkChangeReceiver::start();
    ASSERT_NE(platform().lastMessage(), nullptr);
    EXPECT_EQ(platform().lastMessage()->name, "setNetworkReciever");
    EXPECT_EQ(platform().lastMessage()->params,
              Value(ValueDict{{"to_be_called", Value("setNetworkReciever")}}));

    for (const auto& row : replyRows()) {
        SCOPED_TRACE(row.name);
        posted.clear();
        // Delivery must succeed even for the rows that are dropped, which shows that the handler
        // was there and that the reply's shape decided.
        ASSERT_TRUE(
            platform().news("setNetworkReciever", row.reply, ScriptedPlatform::From::OtherThread));
        platform().waitForThreads();
        EXPECT_TRUE(posted.empty()) << "posted off the main loop";
        advanceFrames(1);
        if (row.online) {
            ASSERT_EQ(posted.size(), 1u);
            // The notification carries a plain boolean, not the platform's dictionary.
            EXPECT_EQ(posted[0], Value(*row.online));
        } else {
            EXPECT_TRUE(posted.empty());
        }
    }
}

// The second start must replace the first handler; if it added another, this one report would be
// posted twice.
TEST_F(CheckNetworkTest, StartingTheReceiverAgainDoesNotPostTwice) {
    int posts = 0;
    const engine::ObserverHandle observer = engine::NotificationCenter::getInstance()->observe(
        NotificationNames::kChangeNetworkConnection, [&](const Value&) { ++posts; });
    NetworkChangeReceiver::start();
    NetworkChangeReceiver::start();
    platform().news("setNetworkReciever", status(Value("false")));
    advanceFrames(1);
    EXPECT_EQ(posts, 1);
}

}  // namespace
