// The loading screen's layout and its first six steps: the version, the network check, the
// update notice, the ad list and the package check. LoadingScreenFlow.cpp has the rest.
#include "screens/progression/LoadingScreen.h"

#include <cstdio>
#include <utility>

#include "data/AdsModel.h"
#include "data/BuildSettings.h"
#include "data/GameUtils.h"
#include "data/NotificationNames.h"
#include "engine/actions/Actions.h"
#include "engine/net/HttpClient.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/storage/PreferenceStore.h"
#include "online/AdsManager.h"
#include "online/BridgeReply.h"
#include "online/NativeBridge.h"
#include "online/ServiceAnswer.h"
#include "online/UserManager.h"
#include "widgets/Pictures.h"
#include "widgets/PopupLayer.h"
#include "widgets/ShaderLooks.h"

using namespace engine;

namespace {

// Sent as the platform parameter of the update check and the ad list request.
constexpr char kPlatformName[] = "android";
constexpr char kNoticeTitle[] = "Infomation";
constexpr char kTextFont[] = "Charcuterie_Flared.ttf";
constexpr char kNumberFont[] = "Charcuterie_Block_Bold.ttf";
constexpr Color4B kStatusColor(0, 207, 255, 255);
constexpr float kBlinkSeconds = 0.25f;
constexpr float kStarLookSeconds = 0.2f;
// Raises the fill above the middle of its frame picture.
constexpr float kBarLift = 6.0f;
// Keys of the two waiting timers. The answer that comes in time cancels its timer by the same
// name.
constexpr char kVersionWait[] = "kVersionWait";
constexpr char kNetworkWait[] = "kNetworkWait";

PreferenceStore& prefs() {
    return *PreferenceStore::getInstance();
}

// Turns each CR LF pair into one line feed and goes on searching behind it. A carriage return
// standing alone is kept.
std::string withLineFeeds(std::string text) {
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) {
        text.replace(at, 2, "\n");
        ++at;
    }
    return text;
}

// The notice's status as the service sends it, a number or its decimal text; anything else
// announces nothing.
int noticeStatusOf(const Value& status) {
    if (status.isNumber()) return status.asInt();
    if (status.isString()) {
        return GameUtils::leadingInt(status.asString()).value_or(LoadingScreen::kNoNotice);
    }
    return LoadingScreen::kNoNotice;
}

// A field that is missing or not a string becomes empty text, so callers need only test for empty.
std::string textOf(const Value& value) {
    return value.isString() ? value.asString() : std::string();
}

// A counted answer of the first two requests: an object whose "status", when present, is true.
const Value* acceptedAnswer(const std::optional<Value>& answer) {
    // The result points into the caller's answer, which has to outlive it; a temporary must not be
    // passed. An object without a "status" is accepted.
    if (!answer || !answer->isDictionary()) return nullptr;
    if (answer->has("status") && !ServiceAnswer::isTrue((*answer)["status"])) return nullptr;
    return &*answer;
}

// One set of settings shared by the whole run, created on first use. The values are read when they
// are needed, so a change reaches the next request but not those already sent.
LoadingScreen::Settings& settingsOfRun() {
    static LoadingScreen::Settings settings;
    return settings;
}

}  // namespace

void LoadingScreen::setSettings(Settings settings) {
    settingsOfRun() = std::move(settings);
}

const LoadingScreen::Settings& LoadingScreen::getSettings() {
    return settingsOfRun();
}

RefPtr<Scene> LoadingScreen::createScene() {
    auto scene = Scene::create();
    scene->addChild(create());
    return scene;
}

RefPtr<LoadingScreen> LoadingScreen::create() {
    auto screen = makeRef<LoadingScreen>();
    screen->init();
    return screen;
}

LoadingScreen::LoadingScreen() {
    setName("LoadingScreen");
}

LoadingScreen::~LoadingScreen() {
    TextureCache::getInstance()->removeUnusedTextures();
}

// Builds the view and its watchers but asks for nothing yet; the chain of requests begins in
// onEnter. Pictures and labels may be missing, which is why setProgress, setStatus and update test
// their members for null.
void LoadingScreen::init() {
    Director* d = Director::getInstance();
    const Size visible = d->getVisibleSize();
    const Vec2 origin = d->getVisibleOrigin();
    const float w = visible.width, h = visible.height;
    setContentSize(visible);

    if (auto backdrop = pictures::panel("bg_home.png")) {
        backdrop->setPreferredSize(visible);
        backdrop->setPosition(origin + Vec2(w / 2, h / 2));
        addChild(backdrop, 0);
    }

    // Without the frame picture this stays a box of no size at the same spot, so the status still
    // hangs below that point and the percentage stands above it.
    Rect frameBox(origin + Vec2(w / 2, 0.3f * h), Size());
    if (auto frame = pictures::sprite("bg_loading_line.png")) {
        frame->setPosition(origin + Vec2(w / 2, 0.3f * h));
        addChild(frame, 1);
        frameBox = frame->getBoundingBox();
        const Size f = frame->getContentSize();
        if (auto fill = pictures::frame("bar_loading_line.png")) {
            bar_ = LoadingBar::createWithSpriteFrame(fill, 0);
            bar_->setAnchorPoint(Vec2(0.5f, 0.5f));
            bar_->setPosition(Vec2(f.width / 2, f.height / 2 + kBarLift));
            frame->addChild(bar_, 1, "bar");
        }
    }

    status_ = Label::createWithTTF("", kTextFont, 50);
    if (status_) {
        status_->setTextColor(kStatusColor);
        status_->setAnchorPoint(Vec2(0.5f, 1));
        status_->setPosition(Vec2(frameBox.getMidX(), frameBox.getMinY()));
        // One blink takes half a second, a quarter in and a quarter out, and goes on for as long
        // as the label lives.
        status_->runAction(RepeatForever::create(
            Sequence::create({FadeIn::create(kBlinkSeconds), FadeOut::create(kBlinkSeconds)})));
        addChild(status_, 2, "status");
    }
    percent_ = Label::createWithTTF("0%", kNumberFont, 50);
    if (percent_) {
        percent_->setAnchorPoint(Vec2(0.5f, 0));
        percent_->setPosition(Vec2(frameBox.getMidX(), frameBox.getMaxY()));
        addChild(percent_, 2, "percent");
    }

    if (auto circle = pictures::sprite("sp_round_loading.png")) {
        circle->setPosition(origin + Vec2(w / 2, 0.55f * h));
        addChild(circle, 1);
        star_ = pictures::sprite("sp_loading_star.png");
        if (star_) {
            const Size c = circle->getContentSize();
            star_->setPosition(Vec2(c.width / 2, c.height / 2));
            // The actions hold a plain pointer because they run on the star itself. A counted
            // reference inside an endless action on the star could keep it alive for good.
            Node* lit = star_.get();
            star_->runAction(RepeatForever::create(Sequence::create({
                CallFunc::create([lit] { looks::bloom(lit); }),
                DelayTime::create(kStarLookSeconds),
                CallFunc::create([lit] { looks::grayNormal(lit); }),
                DelayTime::create(kStarLookSeconds),
            })));
            circle->addChild(star_, 1, "star");
        }
    }

    // These limits are set on the shared client, so they are not confined to this screen's
    // requests.
    HttpClient::getInstance()->setTimeoutForConnect(kServiceTimeoutSeconds);
    HttpClient::getInstance()->setTimeoutForRead(kServiceTimeoutSeconds);

    observe(NotificationNames::kInitManager, [this](const Value&) {
        // Only the record this screen asked for counts, not one loaded before its step 9.
        if (gameStarted_) onPushNotificationInit();
    });
    // A notification that comes before recordHandled_ is set is dropped, not kept for later.
    observe(NotificationNames::kVerifyAccessToken, [this](const Value& rejected) {
        if (recordHandled_) onPushNotification(rejected);
    });
    scheduleUpdate();
}

void LoadingScreen::onEnter() {
    Layer::onEnter();
    // onEnter runs again whenever the screen is entered again; the flag keeps a second chain of
    // requests from starting.
    if (started_) return;
    started_ = true;
    getVersionNative();
}

void LoadingScreen::update(float) {
    // Whatever was parked here is destroyed on the next frame, not at the moment it was put aside.
    retiredUpdater_.reset();
    // The fraction is cut off, not rounded: 99.9 shows as "99%". The text follows once a frame,
    // while setProgress moves the bar at once.
    if (percent_) percent_->setString(std::to_string(static_cast<int>(progress_)) + "%");
}

void LoadingScreen::setProgress(float percent) {
    progress_ = percent;
    if (bar_) bar_->setPercent(percent);
}

void LoadingScreen::setStatus(const std::string& text) {
    if (status_) status_->setString(text);
}

// --- 1. the version

void LoadingScreen::getVersionNative() {
    // Two ways lead on from here, the platform's reply and the timer below. Both end in
    // startWithVersion, which lets only the first one through.
    NativeBridge::getInstance()->request(
        "loadingVersion", "VersionSelector", "getVersionNative", Value(ValueDict{}),
        [this](const Value& reply) { getVersionSelector(reply); }, &bridgeOwner_);
    // A platform that never answers, or answers nonsense, must not hold the player here for
    // ever: without a usable reply the build's own version goes on.
    scheduleOnce(
        [this](float) {
            const Settings& own = getSettings();
            startWithVersion(own.version, own.build);
        },
        kVersionWaitSeconds, kVersionWait);
}

void LoadingScreen::getVersionSelector(const Value& reply) {
    const auto version = BridgeReply::text(reply, "version");
    // An unusable reply just returns and leaves the timer running, which then starts the screen
    // with the build's own version.
    if (!version || version->empty()) return;
    startWithVersion(*version, BridgeReply::text(reply, "build").value_or(""));
}

void LoadingScreen::startWithVersion(const std::string& version, const std::string& build) {
    // Without this guard a late reply would add a second version label and start another network
    // check.
    if (versionKnown_) return;
    versionKnown_ = true;
    unschedule(kVersionWait);
    appVersion_ = version;

    char text[256];
    // Version "1.2" with build "34" reads "v 1.2.34". Text beyond the buffer is cut off in the
    // label only; appVersion_ keeps the full string.
    std::snprintf(text, sizeof text, "v %s.%s", version.c_str(), build.c_str());
    version_ = Label::createWithTTF(text, kTextFont, 44);
    if (version_) {
        const Size visible = Director::getInstance()->getVisibleSize();
        version_->setAnchorPoint(Vec2(1, 0));
        version_->setPosition(Director::getInstance()->getVisibleOrigin() +
                              Vec2(visible.width - 60, 40));
        addChild(version_, kZVersion, "version");
    }
    AdsManager::getInstance()->setVersion(version);
    AdsManager::getInstance()->setBuild(build);

    // Registering and setting the timer both come before checkInternet. An answer given at once
    // would otherwise find no listener, or try to cancel a timer that is only set afterwards.
    networkLease_ = CheckNetwork::getInstance()->serve(this);
    // The check drops replies it cannot read, so silence counts as offline after a while.
    scheduleOnce([this](float) { checkInternetDidChecked(false); }, kNetworkWaitSeconds,
                 kNetworkWait);
    CheckNetwork::getInstance()->checkInternet();
}

// --- 2. to 4. the update notice

void LoadingScreen::checkInternetDidChecked(bool connected) {
    // Only the first result counts, whether from the check or from the timer. It also has to wait
    // for the version, because the stored notice is looked up by it.
    if (networkChecked_ || !versionKnown_) return;
    networkChecked_ = true;
    unschedule(kNetworkWait);
    if (!connected) {
        // Offline, the notice saved by an earlier start still applies, so a stored kNoticeForce
        // holds without a connection too.
        showForceInfo();
        return;
    }
    setStatus("Check update...");
    checkForceUpdate();
}

// The version is escaped because it comes from the platform as free text; the other two parameters
// are constants of the build.
void LoadingScreen::checkForceUpdate() {
    get(std::string("/minigame/index/check?platform=") + kPlatformName +
            "&version=" + GameUtils::urlencode(appVersion_) + "&appid=" + BuildSettings::kAppId,
        &LoadingScreen::onHttpRequestGetForceUpdate);
}

void LoadingScreen::onHttpRequestGetForceUpdate(const HttpResponse& response) {
    // Counted before the answer is judged, so a failed check moves the bar as well.
    setProgress(progress_ + 5);
    const auto answer = ServiceAnswer::received(response);
    // A failed or unreadable answer says nothing about updates, so the stored notice is used, as
    // when offline.
    if (!answer || !answer->isDictionary()) {
        showForceInfo();
        return;
    }
    // A refusal is a real answer, unlike a failure, and resets the stored status. The content and
    // address saved earlier stay in the store but are not shown while the status is kNoNotice.
    if (answer->has("status") && !ServiceAnswer::isTrue((*answer)["status"])) {
        // The service has nothing to announce for this version any more.
        prefs().setIntegerForKey(appVersion_, kNoNotice);
        prefs().flush();
        getFANAds();
        return;
    }
    const Value& data = (*answer)["data"];
    if (!data.isDictionary()) {
        showForceInfo();
        return;
    }
    // The app version is part of each key: for "1.2" they are "1.2", "content1.2", "url1.2" and
    // "version1.2". A notice saved for one version is therefore not found after the app has moved
    // to another.
    prefs().setIntegerForKey(appVersion_, noticeStatusOf(data["status"]));
    prefs().setStringForKey("content" + appVersion_, textOf(data["content"]));
    prefs().setStringForKey("url" + appVersion_, textOf(data["url"]));
    prefs().setStringForKey("version" + appVersion_, textOf(data["version"]));
    prefs().flush();
    // The fresh notice is read back from the store, so new and saved ones take the same path.
    showForceInfo();
}

void LoadingScreen::showForceInfo() {
    const int status = prefs().getIntegerForKey(appVersion_, kNoNotice);
    const std::string text = withLineFeeds(prefs().getStringForKey("content" + appVersion_));
    // Kept in a member because it is needed later, when OK is pressed and openStorePage runs.
    storeUrl_ = prefs().getStringForKey("url" + appVersion_);
    switch (status) {
        case kNoticeInfo:
        case kNoticeClose:
            createPopupWithInfo(status, text);
            break;
        case kNoticeUpdate:
        case kNoticeForce:
            createPopupWithForce(status, text);
            break;
        // Covers kNoNotice and any status not known here: the start goes on without a dialog.
        default:
            getFANAds();
            break;
    }
}

void LoadingScreen::createPopupWithInfo(int status, const std::string& text) {
    auto popup = PopupLayer::createWithMessage(kNoticeTitle, text, "OK", "Cancel", true);
    if (!popup) {
        // Without the dialog's pictures there is nothing to read or press: go on.
        getFANAds();
        return;
    }
    popup->setTextAlignment(TextHAlignment::Left);
    // The tag carries the status to the popup callbacks, which take kTagNotice off again to learn
    // which notice was answered.
    popup->setTag(kTagNotice + status);
    popup->setDelegate(this);
    popup->showIn(this);
}

// The two update notices differ here only in the last flag. The other difference is in
// popupLayerDidExit, where only kNoticeUpdate lets the start go on.
void LoadingScreen::createPopupWithForce(int status, const std::string& text) {
    auto popup =
        PopupLayer::createWithMessage(kNoticeTitle, text, "OK", "Cancel", status == kNoticeForce);
    if (!popup) {
        getFANAds();
        return;
    }
    popup->setTextAlignment(TextHAlignment::Left);
    popup->setTag(kTagNotice + status);
    popup->setDelegate(this);
    popup->showIn(this);
}

void LoadingScreen::openStorePage() {
    NativeBridge::getInstance()->send("openGameStoreUpdate",
                                      Value(ValueDict{{"url", Value(storeUrl_)}}));
}

void LoadingScreen::popupLayerDidOKClick(PopupLayer* popup) {
    switch (popup->getTag() - kTagNotice) {
        case kNoticeInfo:
            // The information notice is the only one whose OK continues the start; the others lead
            // to the store or end the game.
            getFANAds();
            break;
        case kNoticeUpdate:
        case kNoticeForce:
            // The store takes over; this start goes no further.
            openStorePage();
            break;
        case kNoticeClose:
            Director::getInstance()->end();
            break;
        default:
            break;
    }
}

void LoadingScreen::popupLayerDidExit(PopupLayer* popup) {
    // An optional update may be declined. Leaving one of the other notices does not move the start
    // on from here.
    if (popup->getTag() - kTagNotice == kNoticeUpdate) getFANAds();
}

// --- 5. the ad list

void LoadingScreen::getFANAds() {
    setStatus("Check game information...");
    get(std::string("/minigame/fan/index?platform=") + kPlatformName +
            "&appid=" + BuildSettings::kAppId,
        &LoadingScreen::onHttpRequestGetFANAds);
}

void LoadingScreen::onHttpRequestGetFANAds(const HttpResponse& response) {
    const auto answer = ServiceAnswer::received(response);
    const Value* accepted = acceptedAnswer(answer);
    if (!accepted) {
        // The first request is not counted: a limit of 3 would mean up to 4 requests, each sent as
        // soon as the one before has failed. The ad list is not essential, so after the last
        // failure the start goes on without it.
        if (adsRetryCount_ < kMaxAdsRetries) {
            ++adsRetryCount_;
            getFANAds();
        } else {
            checkDownload();
        }
        return;
    }
    for (const Value& entry : (*accepted)["data"].asArray()) {
        // An entry that gives no model is skipped, and the rest of the list is still added.
        if (auto ads = AdsModel::createFromDictionary(entry)) {
            AdsManager::getInstance()->addAdsDict(ads.get());
        }
    }
    checkDownload();
}

// --- 6. the package check

void LoadingScreen::checkDownload() {
    // Runs once however the ad step ended, so its retries do not move the bar.
    setProgress(progress_ + 5);
    setStatus("Check update data...");
    get("/gametarnwick/main", &LoadingScreen::onHttpRequestGetDownload);
}

void LoadingScreen::onHttpRequestGetDownload(const HttpResponse& response) {
    const auto answer = ServiceAnswer::received(response);
    // No usable answer is no reason to hold the player: the game starts without a package
    // download.
    if (!answer || !answer->isDictionary()) {
        goToGame();
        return;
    }
    const std::string model = textOf((*answer)["model"]);
    const std::string modelVersion = textOf((*answer)["model_version"]);
    // Without both addresses there is nothing the updater could fetch.
    if (model.empty() || modelVersion.empty()) {
        goToGame();
        return;
    }
    // Stored before downLoadModel is called, in a member, because the answer it is taken from ends
    // with this handler.
    packageInfo_ =
        Value(ValueDict{{"modelFile", Value(model)}, {"modelVersion", Value(modelVersion)}});
    downLoadModel();
}

// Shared by the three requests above; the response goes to the member function passed in, which
// decides about retries and the next step.
void LoadingScreen::get(const std::string& path,
                        void (LoadingScreen::*handler)(const HttpResponse&)) {
    HttpRequest request;
    request.method = HttpRequest::Method::Get;
    const std::string& base = getSettings().webService;
    // A configured service address is used as it stands, so it has to bring its own scheme. Every
    // path here begins with a slash, so the address should end without one.
    request.url =
        (base.empty() ? std::string("https://") + BuildSettings::kWebServiceHost : base) + path;
    request.callback = [this, handler](const HttpResponse& response) {
        (this->*handler)(response);
    };
    http_.send(std::move(request));
}
