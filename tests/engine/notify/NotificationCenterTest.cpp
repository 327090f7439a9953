#include "engine/notify/NotificationCenter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using engine::NotificationCenter;
using engine::Value;

namespace {

class NotificationCenterTest : public ::testing::Test {
protected:
    void TearDown() override { NotificationCenter::destroyInstance(); }
    NotificationCenter& nc() { return *NotificationCenter::getInstance(); }
    std::vector<std::string> log;
    int screenA = 0, screenB = 0, screenC = 0;  // stand-ins for observer objects
};

TEST_F(NotificationCenterTest, PostsReachObserversInRegistrationOrderWithTheirValue) {
    nc().addObserver(
        &screenB, [&](const Value& v) { log.push_back("B" + v.asString()); }, "gem");
    nc().addObserver(
        &screenA, [&](const Value& v) { log.push_back("A" + v.asString()); }, "gem");
    nc().addObserver(
        &screenA, [&](const Value& v) { log.push_back(v.isNull() ? "null" : "?"); }, "login");
    nc().postNotification("gem", Value(5));
    nc().postNotification("login");
    nc().postNotification("nobody-listens", Value("x"));
    EXPECT_EQ(log, (std::vector<std::string>{"B5", "A5", "null"}));
}

TEST_F(NotificationCenterTest, HandlersMayRemoveAndAddObserversDuringAPost) {
    nc().addObserver(
        &screenA,
        [&](const Value&) {
            log.push_back("A");
            nc().removeAllObservers(&screenB);  // later in this post: skipped
            nc().removeAllObservers(&screenA);  // itself
            nc().addObserver(
                &screenC, [&](const Value&) { log.push_back("C"); },
                "n");  // hears only later posts
        },
        "n");
    nc().addObserver(
        &screenB, [&](const Value&) { log.push_back("B"); }, "n");
    nc().postNotification("n");
    EXPECT_EQ(log, (std::vector<std::string>{"A"}));
    nc().postNotification("n");
    EXPECT_EQ(log, (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(nc().observerCount("n"), 1u);
}

TEST_F(NotificationCenterTest, RemovedObserversNeverRunAgain) {
    nc().addObserver(
        &screenA, [&](const Value&) { log.push_back("A1"); }, "x");
    nc().addObserver(
        &screenA, [&](const Value&) { log.push_back("A2"); }, "y");
    nc().addObserver(
        &screenB, [&](const Value&) { log.push_back("B"); }, "x");
    EXPECT_EQ(nc().removeAllObservers(&screenA), 2u);
    nc().removeObserver(&screenB, "x");
    nc().postNotification("x");
    nc().postNotification("y");
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(nc().removeAllObservers(&screenA), 0u);
}

}  // namespace
