/*
 * Checks which messages the ads and tracking helpers send over the native bridge, and how the
 * replies come back to their callbacks. A test calls a helper and reads the scripted platform's
 * message list. Where a reply matters, it is scripted before the call or sent as news after it,
 * and a frame is advanced before the callback's record is read. AdsManager's models, screen
 * counter and version outlive a single call, so the fixture clears the manager on both sides of
 * each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/AdsModel.h"
#include "online/AdsHelper.h"
#include "online/AdsManager.h"
#include "online/BridgeReply.h"
#include "online/Tracking.h"
#include "tests/online/BridgeTestFixture.h"

using engine::Value;
using engine::ValueDict;

namespace {

class AdsTrackingTest : public testsupport::BridgeTestFixture {
protected:
    void SetUp() override {
        BridgeTestFixture::SetUp();
        // Comes after the base set-up, so the test's first getInstance() finds the new bridge and
        // the scripted platform in place.
        AdsManager::clearManager();
    }
    void TearDown() override {
        // The reverse of SetUp: the manager goes while the bridge still exists, because the base
        // tear-down destroys it.
        AdsManager::clearManager();
        BridgeTestFixture::TearDown();
    }
};

engine::RefPtr<AdsModel> adsModel(const std::string& id, int32_t time, int32_t freq) {
    auto m = engine::makeRef<AdsModel>();
    m->setID(id);
    m->setTime(time);
    m->setFreq(freq);
    return m;
}

Value dict(ValueDict d) {
    return Value(std::move(d));
}

TEST_F(AdsTrackingTest, FireAndForgetCallsSendTheirMessages) {
    AdsHelper::showAdsBannerVisible(true);
    AdsHelper::showAdsBannerVisible(false);
    AdsHelper::setupFANFullScreenAds("unit-7");
    Tracking::trackScreenName("ShopLayer");
    Tracking::trackEvent("ADS", "PlayVideoReward", "On Success");

    struct Sent {
        std::string name;
        Value params;
    };
    // The banner flag is expected as the text "true" or "false", not as a boolean, and the list
    // keeps the order of the calls above.
    const std::vector<Sent> expected = {
        {"SetAdsBannerVisible", dict({{"visible", Value("true")}})},
        {"SetAdsBannerVisible", dict({{"visible", Value("false")}})},
        {"setupFANFullScreenAds", dict({{"ID", Value("unit-7")}})},
        {"trackScreen", dict({{"screenName", Value("ShopLayer")}})},
        {"trackEvent", dict({{"group", Value("ADS")},
                             {"action", Value("PlayVideoReward")},
                             {"label", Value("On Success")}})},
    };
    const auto& sent = platform().messages();
    // Asserted before the loop, which indexes the sent messages by the expected ones and would
    // read past the end if one were missing.
    ASSERT_EQ(sent.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(sent[i].name, expected[i].name);
        EXPECT_EQ(sent[i].params, expected[i].params);
    }
    // The call sends no "to_be_called" and must leave no handler behind, since no reply is
    // awaited.
    EXPECT_EQ(bridge().handlerCount("SetAdsBannerVisible"), 0u);
}

TEST_F(AdsTrackingTest, SetupAdsAnswersTheHomeMenu) {
    // Scripted ahead of the call, so the answer is there when the message goes out; the frame
    // advanced below lets it be handled.
    platform().answer("setupAds", dict({{"success", Value("true")}}));
    Screen* menu = openScreen();
    std::vector<bool> success;
    AdsHelper::setupAds([&](const Value& r) { success.push_back(BridgeReply::flag(r, "success")); },
                        menu->owner(), "banner-home");
    ASSERT_NE(platform().lastMessage(), nullptr);
    // "to_be_called" names the handler the reply is meant for, here the same name as the message.
    EXPECT_EQ(platform().lastMessage()->params,
              dict({{"ID", Value("banner-home")}, {"to_be_called", Value("setupAds")}}));
    EXPECT_EQ(bridge().groupHandlerCount("ads"), 1u);
    advanceFrames(1);
    EXPECT_EQ(success, std::vector<bool>{true});
}

// Both requests go out, but the single reply reaches only the second callback: the newer handler
// takes the place of the older one under the same name.
TEST_F(AdsTrackingTest, RewardedVideoReplacesAPendingOne) {
    Screen* shop = openScreen();
    std::vector<Value> first, second;
    AdsManager::getInstance()->showVideoAdsReward([&](const Value& r) { first.push_back(r); },
                                                  shop->owner());
    AdsManager::getInstance()->showVideoAdsReward([&](const Value& r) { second.push_back(r); },
                                                  shop->owner());
    const auto sent = platform().messagesNamed("playVideoReward");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].params, dict({{"to_be_called", Value("playVideoReward")}}));
    const Value reply = dict({{"error", Value("false")}, {"skiped", Value("true")}});
    // Sent by hand after both calls instead of scripted, so that both requests are still open when
    // the one reply comes.
    platform().news("playVideoReward", reply);
    advanceFrames(1);
    EXPECT_TRUE(first.empty());
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0], reply);
}

TEST_F(AdsTrackingTest, FullScreenAdsOnEveryFreqthResultScreen) {
    struct Row {
        const char* name;
        int32_t time;  // of the only model; 0: none
        int32_t freq;
        std::vector<int> askedOn;  // result screens (1-based) that ask for an ad
    };
    // With frequency 3, ten result screens ask on 3, 6 and 9. Frequencies 0 and -2 must never ask:
    // a bare remainder test would divide by zero for the first and ask on each even screen for the
    // second.
    const Row rows[] = {
        {"every third", AdsManager::kResultScreenTime, 3, {3, 6, 9}},
        {"every one", AdsManager::kResultScreenTime, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"no model", 0, 0, {}},
        {"model of another screen", 2, 1, {}},
        {"frequency zero", AdsManager::kResultScreenTime, 0, {}},
        {"negative frequency", AdsManager::kResultScreenTime, -2, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Drops the previous row's model and counter; otherwise this row would start counting from
        // 10 instead of 0.
        AdsManager::clearManager();
        platform().clearMessages();
        if (row.time != 0)
            AdsManager::getInstance()->addAdsDict(adsModel("full", row.time, row.freq));
        std::vector<int> asked;
        for (int screen = 1; screen <= 10; ++screen) {
            // The message count before and after tells whether this very screen asked;
            // lastMessage() alone would still show an ad from an earlier screen.
            const size_t before = platform().messages().size();
            AdsManager::getInstance()->resultScreenShown();
            if (platform().messages().size() > before) {
                asked.push_back(screen);
                EXPECT_EQ(platform().lastMessage()->name, "setupFANFullScreenAds");
                EXPECT_EQ(platform().lastMessage()->params, dict({{"ID", Value("full")}}));
            }
        }
        EXPECT_EQ(asked, row.askedOn);
        // The counter advances on screens that ask for nothing too, so even the rows without an ad
        // end at 10.
        EXPECT_EQ(AdsManager::getInstance()->getResultScreenCount(), 10);
    }
}

// A null model is ignored, and a second model for the same time replaces the first: "new" takes
// the place of "old" under 3, while "menu" under 1 stays.
TEST_F(AdsTrackingTest, AdsAreKeptByTimeKind) {
    AdsManager* ads = AdsManager::getInstance();
    EXPECT_EQ(ads->getAdsByTimeAppear(3), nullptr);
    ads->addAdsDict(nullptr);
    ads->addAdsDict(adsModel("old", 3, 2));
    ads->addAdsDict(adsModel("menu", 1, 1));
    ads->addAdsDict(adsModel("new", 3, 4));
    ASSERT_NE(ads->getAdsByTimeAppear(3), nullptr);
    EXPECT_EQ(ads->getAdsByTimeAppear(3)->getID(), "new");
    EXPECT_EQ(ads->getAdsByTimeAppear(1)->getID(), "menu");
    EXPECT_EQ(ads->getAdsByTimeAppear(2), nullptr);
}

TEST_F(AdsTrackingTest, VersionAndBuildStartAsOnePointZero) {
    AdsManager* ads = AdsManager::getInstance();
    EXPECT_EQ(ads->getVersion(), "1.0");
    EXPECT_EQ(ads->getBuild(), "1.0");
    ads->setVersion("2.3");
    // The version that was set goes with the manager, and the next getInstance() begins at "1.0"
    // again.
    AdsManager::clearManager();
    EXPECT_EQ(AdsManager::getInstance()->getVersion(), "1.0");
}

}  // namespace
