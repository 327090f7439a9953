/*
 * Runs the loading screen from its launch to the home menu against a loopback web service and a
 * platform that records every message. A test first sets up replies, stored notices or a saved
 * record, then calls launch(), which drops the singletons of the last run and puts a new screen on
 * stage. advanceUntil() then runs frames while the service answers in real time, and collects the
 * status texts on the way. The outcome is read from the requests, the platform messages, the
 * preference store and the models in use. The preference store and the temporary folder carry over
 * between launches within one test.
 */
#include "screens/progression/LoadingScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "data/BuildSettings.h"
#include "data/Cryptor.h"
#include "data/ModelManager.h"
#include "engine/net/HttpClient.h"
#include "engine/render/ShaderProgram.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/PreferenceStore.h"
#include "online/AdsManager.h"
#include "online/NativeBridge.h"
#include "online/UserManager.h"
#include "tests/screens/RecordingPlatform.h"
#include "tests/support/LoopbackWebService.h"
#include "tests/support/ZipWriter.h"
#include "tests/widgets/DialogFixture.h"
#include "widgets/PopupLayer.h"
#include "widgets/ScreenRoutes.h"

using namespace engine;
using testsupport::LoopbackWebService;

namespace {

constexpr char kCheckPath[] = "/minigame/index/check";
constexpr char kAdsPath[] = "/minigame/fan/index";
constexpr char kMainPath[] = "/gametarnwick/main";
// The screen is not told these two in its settings. It learns them from the reply of kMainPath
// that servePackage() builds.
constexpr char kPackagePath[] = "/pkg/models.zip";
constexpr char kPackageVersionPath[] = "/pkg/version.txt";
// The platform reports this id, and saveRecord() passes the same text as the device's key part.
// The two must agree, or a start would look for the saved record under a different key part than
// the one it was written with.
constexpr char kImei[] = "35988123";

// The platform side of a start: it writes every message down and answers the version, the
// network check, the device id and the logout at once.
class StartPlatform : public RecordingPlatform {
public:
    void receive(const std::string& message, const Value& params,
                 const PlatformReply& reply) override {
        // The base class writes the message down first, so count() and named() see it even if no
        // branch below answers it.
        RecordingPlatform::receive(message, params, reply);
        const std::string selector = selectorOf(params);
        if (message == "VersionSelector") {
            reply(selector, versionReply);
        } else if (message == "IsConnectionAvailable" && answersNetwork) {
            // The status is sent as the text "true" or "false" and not as a bool. With
            // answersNetwork off, the message matches no branch and simply gets no reply, which is
            // how a test provokes the timeout.
            reply(selector, Value(ValueDict{{"status", Value(online ? "true" : "false")}}));
        } else if (message == "getImei") {
            reply(selector, Value(ValueDict{{"imei", Value(kImei)}}));
        } else if (message == "logoutFacebook") {
            reply(selector, Value(ValueDict{}));
        }
    }
    // A plain Value and not a dictionary, so that a test can also send a reply the screen cannot
    // read.
    Value versionReply = Value(ValueDict{{"version", Value("2.4")}, {"build", Value("17")}});
    bool online = false;
    bool answersNetwork = true;
};

// Serves for any body and not just JSON: servePackage() also uses it for the bare version text
// and, after changing the content type, for the zip.
LoopbackWebService::Reply json(std::string body, int status = 200) {
    LoopbackWebService::Reply r;
    r.status = status;
    r.body = std::move(body);
    return r;
}

// The ten model files, told apart by their hint and the ads key of their configuration.
std::vector<std::pair<std::string, std::string>> modelFiles(const std::string& tag) {
    // The tag ends up in two places. With "own" the ads key reads "key-own" and the hints are just
    // "own", so hints() shows at once which set of files a start has loaded. The 5 lives and 7
    // gems are what a new record is expected to begin with.
    return {
        {"GameConfig.json", R"({"ads_app_key_android": "key-)" + tag + R"(", "showAds": false})"},
        {"ItemsModel.json", "[]"},
        {"User.json", R"({"life": 5, "gem": 7, "dataversion": 1})"},
        {"ShopModel.json", R"({"items": [], "life": []})"},
        {"PuzzlesModeModel.json", "[]"},
        {"CampaignModeModel.json", "[]"},
        {"Music.json", R"({"music": [], "sound": []})"},
        {"AchievementModel.json", "[]"},
        {"MapModel.json", "[]"},
        {"Hint.json", "[\"" + tag + "\"]"},
    };
}

// The app's own files and the files of a usable package both have to be in this form, enciphered
// with the key that the build settings hold.
std::string enciphered(const std::string& json) {
    return Cryptor::encryptAES128(BuildSettings::kValueKey, json);
}

// A model package as the service ships it: the files in "models_download".
std::string modelPackage(const std::string& tag, bool encipher = true) {
    testsupport::ZipWriter zip;
    zip.folder("models_download/");
    for (const auto& [name, json] : modelFiles(tag)) {
        // With encipher off the zip itself is still well formed, so the package can be downloaded
        // and unpacked and fails only when its files are deciphered.
        zip.file("models_download/" + name, encipher ? enciphered(json) : json);
    }
    return zip.bytes();
}

}  // namespace

// A start of the game up to the home menu: the app's own models in "<temp>/app/encrypted", a
// loopback web service (which answers 404 until a test says otherwise), a platform that
// answers at once, and a home menu registered as the route.
class LoadingScreenTest : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        registerFrame("sp_round_loading.png", 320, 320);
        registerFrame("sp_loading_star.png", 170, 170);
        // The models come only from the folder the screen chooses.
        removeModel("Hint.json");
        removeModel("ItemsModel.json");
        // The app's own set carries the tag "own" and lies enciphered in the "encrypted"
        // subfolder. It is what a start falls back to when no package can be used.
        appFolder_ = tempDir() + "/app/";
        std::filesystem::create_directories(appFolder_ + "encrypted");
        for (const auto& [name, json] : modelFiles("own")) {
            std::ofstream(appFolder_ + "encrypted/" + name) << enciphered(json);
        }
        // The contents do not matter to these tests; the files have to exist in a folder on the
        // search path for the star's looks to be made.
        for (const char* shader : {"gray.vsh", "bloom.fsh", "example_normal.fsh"}) {
            std::ofstream(tempDir() + "/" + shader) << "void main() {}\n";
        }
        // Version 9.9 and build 99 differ from the platform's 2.4 and 17, so the version label
        // shows which source was used. The service addresses stay empty until startServices()
        // fills them in.
        LoadingScreen::setSettings({appFolder_, "9.9", "99", "", ""});

        // The bridge is made anew before it gets the platform, so no message can reach the
        // platform of an earlier test.
        NativeBridge::destroyInstance();
        platform_ = std::make_shared<StartPlatform>();
        NativeBridge::getInstance()->setPlatform(platform_);
        UserManager::clearManager();
        AdsManager::clearManager();
        // The route lasts as long as this registration is held; assigning an empty one takes the
        // home menu away. The scene contains nothing but a layer with the name that atHome() looks
        // for.
        home_ = ScreenRoutes::addScene(SceneRoute::HomeMenu, [](int) {
            auto made = Scene::create();
            auto screen = Layer::create();
            screen->setName("HomeMenu");
            made->addChild(screen);
            return made;
        });
    }
    // Whatever could still use the service or the platform goes first. The loopback service is a
    // member and is destroyed only after this function, so the HTTP client is gone before it.
    void TearDown() override {
        home_ = {};
        LoadingScreen::setSettings({});
        UserManager::clearManager();
        AdsManager::clearManager();
        HttpClient::destroyInstance();
        NativeBridge::destroyInstance();
        platform_.reset();
        DialogFixture::TearDown();
    }

    // What the program does before the splash: the screen knows where the services are.
    void startServices() {
        LoadingScreen::setSettings(
            {appFolder_, "9.9", "99", service_.url(""), service_.url("/graph")});
    }
    // A new run of the program on the same device: the search paths and the stores of the
    // last run are gone, the preference store and the writable folder stay.
    LoadingScreen* launch() {
        // A start adds folders to the search paths. Without this reset a second launch would find
        // the package of the first through the old paths, whether or not it chose that package
        // itself.
        FileUtils::getInstance()->setSearchPaths({tempDir()});
        ModelManager::clearManager();
        UserManager::clearManager();
        AdsManager::clearManager();
        startServices();
        director().replaceScene(LoadingScreen::createScene());
        // One frame for the scene change, so that screen() finds the new screen. The texts of the
        // previous run are dropped afterwards, so statuses_ holds only this run.
        advanceFrames(1);
        statuses_.clear();
        return screen();
    }
    // A record saved on the device, as an earlier run left it.
    void saveRecord(const std::function<void(UserDataModel&)>& change) {
        // The order counts: template and key part have to be set before the record is loaded and
        // created, and the change comes before the save. The last clearManager() makes the next
        // start read the record from the store and not from memory.
        UserManager::clearManager();
        UserManager* users = UserManager::getInstance();
        users->setNewUserTemplate(Value(ValueDict{{"life", Value(5)}, {"dataversion", Value(1)}}));
        users->setDeviceKeyPart(kImei);
        users->loadLocalUser();
        users->createNewLocalUser();
        change(*users->getUserDataModel());
        ASSERT_TRUE(users->saveLocalData(false));
        UserManager::clearManager();
    }

    static void expectNear(Vec2 actual, Vec2 expected) {
        EXPECT_NEAR(actual.x, expected.x, 0.01) << "x";
        EXPECT_NEAR(actual.y, expected.y, 0.01) << "y";
    }
    LoadingScreen* screen() { return dynamic_cast<LoadingScreen*>(findByName("LoadingScreen")); }
    PopupLayer* popup() { return dynamic_cast<PopupLayer*>(findByName("PopupLayer")); }
    bool atHome() { return findByName("HomeMenu") != nullptr; }
    // The reference belongs to the current manager and ends with clearManager(), which launch()
    // calls, so tests call this again after each start instead of keeping it.
    UserDataModel& record() { return *UserManager::getInstance()->getUserDataModel(); }
    std::vector<std::string> hints() { return ModelManager::getInstance()->getHints(); }

    // Frames until `done` holds (true) or `seconds` of wall time passed; the status texts
    // shown meanwhile are written down, each change once.
    bool advanceUntil(const std::function<bool()>& done, double seconds = 15.0) {
        // The limit is wall time and not game time, because the service answers in real time
        // however fast the frames run. A test that would hang returns false after 15 s by default.
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            advanceFrames(1);
            // Looked up again in each round, since the home menu replaces the screen while this
            // loop is running and a kept pointer would then be stale.
            if (LoadingScreen* s = screen(); s && s->getStatusLabel()) {
                const std::string& text = s->getStatusLabel()->getString();
                // Compared with the last entry only, so a text that returns after another one is
                // listed again. The test of failed updates needs that to see "Update data..."
                // twice.
                if (!text.empty() && (statuses_.empty() || statuses_.back() != text)) {
                    statuses_.push_back(text);
                }
            }
            // Yields to the service between frames, so that its replies get time to arrive.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    bool reachHome() {
        return advanceUntil([this] { return atHome(); });
    }
    // A settled popup's button pressed through the real dispatch.
    void press(Node* button) {
        // A null button ends only this helper, with the failure recorded. The first wait lets the
        // popup reach its final place before its centre is taken, the second lets it close.
        ASSERT_NE(button, nullptr);
        advance(0.3);
        tap(centreOf(button));
        advance(0.3);
    }
    // Counts every request since the fixture was made, over all launches of the test. Tests that
    // launch several times therefore take the number beforehand and compare the difference.
    size_t requestsTo(const std::string& path) const {
        size_t n = 0;
        for (const auto& r : service_.requests()) n += r.path == path;
        return n;
    }
    void storeNotice(const std::string& version, int status, const std::string& url) {
        auto* prefs = PreferenceStore::getInstance();
        // The status is stored under the bare version, such as "2.4", and the other values under
        // "content2.4" and "url2.4". A notice thus belongs to one version of the app.
        prefs->setIntegerForKey(version, status);
        prefs->setStringForKey("content" + version, "Line one\r\nLine two");
        prefs->setStringForKey("url" + version, url);
    }
    // Calling this again replaces the replies, so a later start sees the new version text and the
    // new zip at the same addresses.
    void servePackage(const std::string& version, std::string zip) {
        service_.reply(kMainPath, json(R"({"model": ")" + service_.url(kPackagePath) +
                                       R"(", "model_version": ")" +
                                       service_.url(kPackageVersionPath) + R"("})"));
        service_.reply(kPackageVersionPath, json(version));
        LoopbackWebService::Reply package = json(std::move(zip));
        package.contentType = "application/zip";
        service_.reply(kPackagePath, package);
    }

    LoopbackWebService service_;
    std::shared_ptr<StartPlatform> platform_;
    ScreenRoutes::Registration home_;
    std::string appFolder_;
    std::vector<std::string> statuses_;
};

TEST_F(LoadingScreenTest, LaysOutTheBarTheBlinkingStatusTheStarAndTheVersion) {
    LoadingScreen* s = launch();
    ASSERT_NE(s, nullptr);
    // Five seconds hold only while loading. The offline test finds ten once the home menu is
    // reached.
    EXPECT_EQ(HttpClient::getInstance()->getTimeoutForConnect(), 5);
    EXPECT_EQ(HttpClient::getInstance()->getTimeoutForRead(), 5);
    ASSERT_TRUE(advanceUntil([&] { return s->getVersionLabel() != nullptr; }));
    // Put together from the platform's two values: "2.4" and "17" become "v 2.4.17".
    EXPECT_EQ(s->getVersionLabel()->getString(), "v 2.4.17");
    const Rect v = s->getVersionLabel()->getBoundingBox();
    EXPECT_NEAR(v.getMaxX(), 1080 - 60, 0.5);
    EXPECT_NEAR(v.getMinY(), 40, 0.5);
    EXPECT_EQ(s->getAppVersion(), "2.4");
    EXPECT_EQ(AdsManager::getInstance()->getVersion(), "2.4");
    EXPECT_EQ(AdsManager::getInstance()->getBuild(), "17");
    EXPECT_EQ(platform_->named("VersionSelector").at(0)["to_be_called"].asString(),
              "getVersionNative");
    EXPECT_EQ(platform_->count("IsConnectionAvailable"), 1u);

    // The bar's frame at (0.5 W, 0.3 H), the bar 6 up inside it, the labels below and above.
    Node* frame = s->getBar()->getParent();
    expectNear(frame->getPosition(), Vec2(540, 0.3f * 1920));
    expectNear(s->getBar()->getPosition(), Vec2(kBarFrameWidth / 2, kBarFrameHeight / 2 + 6));
    const Rect f = frame->getBoundingBox();
    // The status label's upper edge touches the frame's lower edge, and the percent label stands
    // on the frame's upper edge.
    EXPECT_NEAR(s->getStatusLabel()->getBoundingBox().getMaxY(), f.getMinY(), 0.5);
    EXPECT_NEAR(s->getPercentLabel()->getBoundingBox().getMinY(), f.getMaxY(), 0.5);
    expectNear(s->getStar()->getParent()->getPosition(), Vec2(540, 0.55f * 1920));
    // Half of the 320 by 320 frame registered in SetUp(), so the star sits in the middle of the
    // ring around it.
    expectNear(s->getStar()->getPosition(), Vec2(160, 160));

    // The status blinks for as long as the screen shows.
    std::vector<int> opacities;
    // Eight samples over 0.8 s. Only a difference between the lowest and the highest is asked for,
    // so the test does not depend on where in its blink the label starts.
    for (int i = 0; i < 8; ++i) {
        opacities.push_back(s->getStatusLabel()->getOpacity());
        advance(0.1);
    }
    EXPECT_NE(*std::min_element(opacities.begin(), opacities.end()),
              *std::max_element(opacities.begin(), opacities.end()));
}

TEST_F(LoadingScreenTest, TheStarGlowsAndGoesPlainInTurnsOfAFifthOfASecond) {
    // A forced update holds the screen, so the start does not go on to the home menu (and
    // take the star with it) while the looks are watched.
    storeNotice("2.4", LoadingScreen::kNoticeForce, "market://tarnwick");
    LoadingScreen* s = launch();
    advance(0.1);
    // The looks are made once per process: a test before this one, in the same process and
    // without the shader files, leaves them missing for the rest of it.
    if (!s->getStar()->getShaderProgram()) GTEST_SKIP() << "the shader looks were made missing";
    std::vector<std::string> looks;
    // The samples are taken one turn apart, so each must differ from the one before. Eight of them
    // give seven changes to check.
    for (int i = 0; i < 8; ++i) {
        looks.push_back(s->getStar()->getShaderProgram()->getFragmentFile());
        advance(0.2);
    }
    for (size_t i = 1; i < looks.size(); ++i) {
        EXPECT_NE(looks[i], looks[i - 1]) << i;
        EXPECT_TRUE(looks[i] == "bloom.fsh" || looks[i] == "example_normal.fsh") << looks[i];
    }
}

TEST_F(LoadingScreenTest, AnOfflineStartWithoutANoticeReachesTheHomeMenuWithTheAppsOwnModels) {
    launch();
    ASSERT_TRUE(reachHome());
    // The list is complete and in order. "Check update..." is not in it, as that text belongs to
    // an online start.
    EXPECT_EQ(statuses_,
              (std::vector<std::string>{"Check game information...", "Check update data...",
                                        "Loading resource...", "Finished..."}));
    // No update check offline; the ad list is asked for twice, the package check once.
    EXPECT_EQ(requestsTo(kCheckPath), 0u);
    EXPECT_EQ(requestsTo(kAdsPath), 2u);
    // The service answers 404 here, so the package check brings nothing and the models come from
    // the app's own folder.
    EXPECT_EQ(requestsTo(kMainPath), 1u);
    EXPECT_EQ(hints(), std::vector<std::string>{"own"});
    EXPECT_EQ(record().getGem(), 7) << "the template of the app's own User.json";
    EXPECT_EQ(record().getOpenGame(), 1);
    EXPECT_EQ(platform_->count("RemoveOldLocalNotification"), 1u);
    ASSERT_EQ(platform_->count("SetAdsID"), 1u);
    EXPECT_EQ(platform_->named("SetAdsID")[0]["ID"].asString(), "key-own");
    EXPECT_EQ(HttpClient::getInstance()->getTimeoutForConnect(), 10);
    EXPECT_EQ(HttpClient::getInstance()->getTimeoutForRead(), 10);
}

TEST_F(LoadingScreenTest, UnreadableOrMissingPlatformRepliesTimeOutAndTheStartGoesOn) {
    // A version that is no dictionary is ignored; after 5 s the build's own version goes on.
    platform_->versionReply = Value("2.4");
    platform_->answersNetwork = false;
    LoadingScreen* s = launch();
    // Just short of the 5 s wait for the version. The network check has not been sent either,
    // since it comes only after the version is settled.
    advance(4.8);
    EXPECT_EQ(s->getVersionLabel(), nullptr);
    EXPECT_EQ(platform_->count("IsConnectionAvailable"), 0u);
    advance(0.3);
    ASSERT_NE(s->getVersionLabel(), nullptr);
    EXPECT_EQ(s->getVersionLabel()->getString(), "v 9.9.99");
    EXPECT_EQ(s->getAppVersion(), "9.9");
    EXPECT_EQ(platform_->count("IsConnectionAvailable"), 1u);
    // A network check that never answers counts as offline after 5 s more.
    advance(4.8);
    // About 9.9 s in all, while the second wait started at 5 s and runs to about 10 s. No ad list
    // has been requested, so the start is still waiting for the network reply.
    EXPECT_EQ(requestsTo(kAdsPath), 0u);
    EXPECT_TRUE(reachHome());
    EXPECT_EQ(requestsTo(kCheckPath), 0u);
    EXPECT_EQ(requestsTo(kAdsPath), 2u);
}

TEST_F(LoadingScreenTest, WithoutAHomeMenuTheScreenFinishesAndStays) {
    // Drops the route that SetUp() registered, so the finished screen has no scene to go on to.
    home_ = {};
    launch();
    ASSERT_TRUE(
        advanceUntil([this] { return !statuses_.empty() && statuses_.back() == "Finished..."; }));
    // Another second after the last status, to show that the screen is not removed later on.
    advance(1);
    ASSERT_NE(screen(), nullptr);
    EXPECT_EQ(screen()->getProgress(), 100);
    EXPECT_EQ(screen()->getPercentLabel()->getString(), "100%");
}

TEST_F(LoadingScreenTest, AStoredUpdateNoticeIsShownAtEveryStartOfItsVersionOnly) {
    platform_->online = true;
    service_.reply(kCheckPath, json(R"({"status": true, "data": {"status": 1, "version": "2.5",
        "url": "market://tarnwick", "content": "A new version\r\nis out."}})"));
    launch();
    ASSERT_TRUE(advanceUntil([this] { return popup() != nullptr; }));
    const auto checks = service_.requests();
    // The update check is the first request of an online start, ahead of the ad list and the
    // package check.
    ASSERT_EQ(checks.at(0).path, kCheckPath);
    EXPECT_EQ(checks.at(0).query, "platform=android&version=2.4&appid=20");
    EXPECT_EQ(popup()->getTag(), LoadingScreen::kTagNotice + 1);
    EXPECT_EQ(popup()->getTitleLabel()->getString(), "Infomation");
    // The line break arrives as "\r\n" and is shown as "\n", so the label gets no stray carriage
    // return.
    EXPECT_EQ(popup()->getMessageLabel()->getString(), "A new version\nis out.");
    // The progress stands still at 5 until the notice is answered.
    EXPECT_EQ(screen()->getProgress(), 5);
    auto* prefs = PreferenceStore::getInstance();
    // The keys carry the running version 2.4, while the offered version 2.5 is stored as a value.
    // This is why the start under 2.5 further down finds no notice.
    EXPECT_EQ(prefs->getIntegerForKey("2.4"), 1);
    EXPECT_EQ(prefs->getStringForKey("url2.4"), "market://tarnwick");
    EXPECT_EQ(prefs->getStringForKey("version2.4"), "2.5");
    press(popup()->getCancelButton());
    ASSERT_TRUE(reachHome());

    // The next start offline shows it again from the store ...
    platform_->online = false;
    launch();
    ASSERT_TRUE(advanceUntil([this] { return popup() != nullptr; }));
    EXPECT_EQ(popup()->getTag(), LoadingScreen::kTagNotice + 1);
    EXPECT_EQ(screen()->getStoreUrl(), "market://tarnwick");
    press(popup()->getCancelButton());
    ASSERT_TRUE(reachHome());

    // ... a new version of the app starts without it.
    platform_->versionReply = Value(ValueDict{{"version", Value("2.5")}, {"build", Value("1")}});
    launch();
    ASSERT_TRUE(reachHome());
    EXPECT_EQ(statuses_.front(), "Check game information...");
}

TEST_F(LoadingScreenTest, AnUpdateCheckWithStatusFalseClearsTheStoredNotice) {
    // A forced update would hold the start. Reaching the home menu therefore shows that the reply
    // took effect before the stored notice was acted on.
    storeNotice("2.4", LoadingScreen::kNoticeForce, "market://tarnwick");
    platform_->online = true;
    // The outer status decides: it is false, so the status 2 inside the data is not used and the
    // stored value becomes kNoNotice.
    service_.reply(kCheckPath, json(R"({"status": false, "data": {"status": 2}})"));
    launch();
    ASSERT_TRUE(reachHome());
    EXPECT_EQ(PreferenceStore::getInstance()->getIntegerForKey("2.4"), LoadingScreen::kNoNotice);
    EXPECT_EQ(statuses_.front(), "Check update...");
    EXPECT_EQ(platform_->count("openGameStoreUpdate"), 0u);
}

TEST_F(LoadingScreenTest, EachNoticeStatusAnswersItsButtons) {
    const struct {
        // Each row gives the notice and the button pressed, followed by what must come of it:
        // whether Cancel is visible, the store opens, the loading goes on and the app ends.
        int status;
        bool pressOK;
        bool twoButtons;
        bool opensStore;
        bool goesOn;
        bool endsApp;
    } cases[] = {
        {LoadingScreen::kNoticeInfo, true, false, false, true, false},
        {LoadingScreen::kNoticeUpdate, true, true, true, false, false},
        {LoadingScreen::kNoticeUpdate, false, true, false, true, false},
        {LoadingScreen::kNoticeForce, true, false, true, false, false},
        {LoadingScreen::kNoticeClose, true, false, false, false, true},
    };
    // The closing notice is the last row, so the rows before it check isEnding() while it is still
    // false.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "status " << c.status << (c.pressOK ? " OK" : " Cancel"));
        storeNotice("2.4", c.status, "market://tarnwick");
        // Platform messages and requests add up over the rows, so each row is measured against the
        // counts from before its launch.
        const size_t storeBefore = platform_->count("openGameStoreUpdate");
        const size_t adsBefore = requestsTo(kAdsPath);
        launch();
        ASSERT_TRUE(advanceUntil([this] { return popup() != nullptr; }));
        EXPECT_EQ(popup()->getTag(), LoadingScreen::kTagNotice + c.status);
        EXPECT_EQ(popup()->getCancelButton()->isVisible(), c.twoButtons);
        EXPECT_EQ(popup()->getMessageLabel()->getString(), "Line one\nLine two");
        press(c.pressOK ? popup()->getOKButton() : popup()->getCancelButton());
        EXPECT_EQ(popup(), nullptr);
        if (c.goesOn) {
            EXPECT_TRUE(reachHome());
        } else {
            // Held: the loading goes no further, whatever time passes.
            advance(6);
            EXPECT_NE(screen(), nullptr);
            EXPECT_FALSE(atHome());
            EXPECT_EQ(requestsTo(kAdsPath), adsBefore);
        }
        const auto store = platform_->named("openGameStoreUpdate");
        EXPECT_EQ(store.size() - storeBefore, c.opensStore ? 1u : 0u);
        if (c.opensStore) {
            EXPECT_EQ(store.back()["url"].asString(), "market://tarnwick");
        }
        EXPECT_EQ(director().isEnding(), c.endsApp);
    }
}

TEST_F(LoadingScreenTest, APackageInstalledOnceIsUsedAgainWhenThereIsNoNewVersion) {
    // A version that does not read as a number: only the report of no new version keeps it.
    servePackage("r7", modelPackage("downloaded"));
    LoadingScreen* s = launch();
    // Stops as soon as the updater exists, to look at the package addresses and the progress of 15
    // before the download is done.
    ASSERT_TRUE(advanceUntil([&] { return s->getUpdater() != nullptr; }));
    EXPECT_EQ(s->getPackageInfo()["modelFile"].asString(), service_.url(kPackagePath));
    EXPECT_EQ(s->getPackageInfo()["modelVersion"].asString(), service_.url(kPackageVersionPath));
    EXPECT_EQ(s->getProgress(), 15);
    ASSERT_TRUE(reachHome());
    EXPECT_EQ(hints(), std::vector<std::string>{"downloaded"});
    EXPECT_EQ(requestsTo(kPackagePath), 1u);

    // The next start hears that there is nothing newer and keeps the installed package.
    launch();
    ASSERT_TRUE(reachHome());
    // Still one over both launches: the second start fetched no zip and took the models from the
    // folder of the first.
    EXPECT_EQ(requestsTo(kPackagePath), 1u);
    EXPECT_EQ(hints(), std::vector<std::string>{"downloaded"});
    // launch() resets the paths, so these come from the second start alone. The installed
    // package's folder is put in just before the image folder of the app, which is last.
    const auto paths = FileUtils::getInstance()->getSearchPaths();
    EXPECT_EQ(paths.at(paths.size() - 2), tempDir() + "/models_download/");
    EXPECT_EQ(paths.back(), appFolder_ + "img/");
}

TEST_F(LoadingScreenTest, FailedUpdatesFallBackToTheInstalledPackageOrTheAppsOwnModels) {
    // versionFetches counts how often one start reads the version file: 3 is the first try and two
    // retries, 1 means that it was not tried again because an installed package was there.
    const struct {
        const char* what;
        bool installedBefore;
        bool packageServed;
        bool packageDeciphers;
        const char* modelsUsed;
        size_t versionFetches;
    } cases[] = {
        {"no package on the service", false, false, true, "own", 3},
        {"a package that does not decipher", false, true, false, "own", 3},
        {"an installed package and a dead service", true, false, true, "downloaded", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Folder and version file both go, so that no row starts with the package an earlier row
        // installed.
        std::filesystem::remove_all(tempDir() + "/models_download");
        std::filesystem::remove(tempDir() + "/" + PackageUpdater::kVersionFileName);
        if (c.installedBefore) {
            servePackage("3", modelPackage("downloaded"));
            launch();
            ASSERT_TRUE(reachHome());
            ASSERT_EQ(hints(), std::vector<std::string>{"downloaded"});
        }
        // Version 4 is newer than the installed 3, so the start does try to update. The tag
        // "broken" would show up in hints() if the package that cannot be deciphered were used
        // after all.
        servePackage("4", c.packageServed ? modelPackage("broken", c.packageDeciphers) : "");
        if (!c.packageServed) service_.reply(kPackagePath, json("", 404));
        const size_t fetchesBefore = requestsTo(kPackageVersionPath);
        launch();
        ASSERT_TRUE(reachHome());
        EXPECT_EQ(requestsTo(kPackageVersionPath) - fetchesBefore, c.versionFetches);
        EXPECT_EQ(hints(), std::vector<std::string>{c.modelsUsed});
        if (c.versionFetches == 3) {
            // Retried twice, each after a "failed" notice.
            std::vector<std::string> retried;
            for (const auto& text : statuses_) {
                if (text == "Update failed, try again..." || text == "Update data...") {
                    retried.push_back(text);
                }
            }
            EXPECT_EQ(retried,
                      (std::vector<std::string>{"Update failed, try again...", "Update data...",
                                                "Update failed, try again...", "Update data..."}));
            // A failed update must leave no folder behind, or a later start could take it for an
            // installed package.
            EXPECT_FALSE(std::filesystem::exists(tempDir() + "/models_download"));
        }
    }
}

TEST_F(LoadingScreenTest, TheBarFollowsTheDownloadWhileTheNumberStaysAt15) {
    servePackage("3", modelPackage("downloaded"));
    LoopbackWebService::Reply slow = json("3");
    // The late version reply keeps the updater waiting for half a second, so the call of
    // onProgress() below is not mixed with progress from a real download.
    slow.delaySeconds = 0.5;
    service_.reply(kPackageVersionPath, slow);
    LoadingScreen* s = launch();
    ASSERT_TRUE(advanceUntil([&] { return s->getUpdater() != nullptr; }));
    s->onProgress(50);
    advanceFrames(1);
    EXPECT_EQ(s->getStatusLabel()->getString(), "Updating new data...");
    // The bar and the number are separate: 50 percent of the download puts the bar at 30, while
    // the percent label keeps the 15 of this step.
    EXPECT_FLOAT_EQ(s->getBar()->getPercent(), 30);
    EXPECT_EQ(s->getPercentLabel()->getString(), "15%");
    ASSERT_TRUE(reachHome());
}

TEST_F(LoadingScreenTest, LivesComeBackForTheHoursTheGameWasClosed) {
    const struct {
        int lives;
        int secondsAway;
        int livesAfter;
        bool lifeTimeNow;
    } cases[] = {
        {3, 7200, 5, true},    // 3 + 2: exactly full, the clock starts again
        {3, 10800, 5, false},  // 3 + 3 is more than 5: filled, the clock stays
        {3, 3599, 3, false},   // not an hour yet
        {5, 7200, 5, false},   // full lives are left alone
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lives << " lives, " << c.secondsAway << " s");
        // The time stamp is moved back instead of waiting. One life comes back for each full hour,
        // so 7200 s give 2 lives and 3599 s give none.
        const int32_t lifeTime = static_cast<int32_t>(Clock::now()) - c.secondsAway;
        saveRecord([&](UserDataModel& r) {
            r.setLife(c.lives);
            r.setLifeTime(lifeTime);
        });
        // Taken before the launch. The restarted life clock must lie between this moment and the
        // check, since real time passes during the start.
        const int64_t started = Clock::now();
        launch();
        ASSERT_TRUE(reachHome());
        EXPECT_EQ(record().getLife(), c.livesAfter);
        if (c.lifeTimeNow) {
            EXPECT_GE(record().getLifeTime(), started);
            EXPECT_LE(record().getLifeTime(), Clock::now());
        } else {
            EXPECT_EQ(record().getLifeTime(), lifeTime);
        }
        // Each row saves a newly made record, so the number of starts is 1 every time and does not
        // grow over the rows.
        EXPECT_EQ(record().getOpenGame(), 1);
    }
}

TEST_F(LoadingScreenTest, ARejectedTokenStartsAFreshRecordWithTheIntroductionsSeen) {
    // A stored id and token make the start ask the service about the user. The 2 lives differ from
    // the template's 5, so the checks can tell the old record from the new one.
    saveRecord([](UserDataModel& r) {
        r.setID("u-3141");
        r.setToken("stale");
        r.setLife(2);
    });
    // The refusal comes as status 400 with an error object in the body, and the start must still
    // get to the home menu.
    service_.reply("/graph/me", json(R"({"error": {"message": "Session expired"}})", 400));
    launch();
    ASSERT_TRUE(reachHome());
    UserManager* users = UserManager::getInstance();
    EXPECT_TRUE(users->getIsSessionExpired());
    EXPECT_FALSE(users->getIsLogin());
    EXPECT_EQ(record().getGem(), 7) << "from the template";
    EXPECT_EQ(record().getLife(), 5);
    // The template sets none of these, so the five ones are written by the start itself when it
    // replaces the record.
    EXPECT_EQ(record().getTutorial(), 1);
    EXPECT_EQ(record().getPuzzlesInfo(), 1);
    EXPECT_EQ(record().getTimeAttackInfo(), 1);
    EXPECT_EQ(record().getCampaignInfo(), 1);
    EXPECT_EQ(record().getEndlessInfo(), 1);
    // The logout goes through the platform, which answers it at once, so the start is not held up
    // here.
    EXPECT_EQ(platform_->count("logoutFacebook"), 1u);
    // Nothing else of the final step.
    EXPECT_EQ(record().getOpenGame(), 0);
    EXPECT_EQ(platform_->count("RemoveOldLocalNotification"), 0u);
}
