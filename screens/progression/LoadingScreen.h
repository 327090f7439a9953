#pragma once
// LoadingScreen: from the splash to the home menu: the app version, the update notice, the ad
// list, the model package, the model store, the player record and the session check, each
// with its time-out and fallback, then the home menu (SceneRoute::HomeMenu).
//
// CONTRACT: createScene(); node name "LoadingScreen". The program registers the routes and
// starts the services (bridge, HTTP client, platform side) before it runs.
//
// The steps, each started by the answer of the one before:
//  1. the platform's version ("VersionSelector"); the build's own version when no usable reply
//     came within kVersionWaitSeconds;
//  2. the network check (CheckNetwork); offline after kNetworkWaitSeconds without an answer;
//  3. online, the web service's update notice, kept in the preference store under the app
//     version (status, "content"+V, "url"+V, "version"+V);
//  4. the stored notice as a dialog ("Infomation"): 0 information, 1 update or go on, 2 forced
//     update (the loading stops), 3 closing notice (the app ends);
//  5. the ad list (one retry) into AdsManager;
//  6. the package check ("/gametarnwick/main");
//  7. and 8. the model package through the engine's PackageUpdater into the writable folder,
//     with at most kMaxRetries retries one second apart; an installed package (stored version
//     above 0) or a report of no new version reads the models from "models_download";
//  9. the search paths (the model folder, then "img"), atlases 1 to 3, the model store and the
//     user manager with its record;
// 10. and 11. the session check when logged in, then the final step (counts, uploads, life
//     recovery for the time away) and, 0.5 s later, the home menu. Without a registered home
//     menu the screen stays and says so in the log.
//
// The requests go to the user manager's web-service address. A package replaces the models in
// use only when every model file in it deciphers and parses (validateModelPackage). A user
// manager whose record loaded before step 9 (the program made it early, for its addresses)
// loaded it without the record template: step 9 replaces it by a new one, with the same
// addresses, which reads the save again.
//
// Node names (none of them pressable): "LoadingScreen" (the layer), "status", "percent",
// "bar" (the progress bar), "star", "version". The notices are PopupLayers tagged
// kTagNotice + their status.

#include <memory>
#include <string>

#include "engine/base/Value.h"
#include "engine/net/HttpRequestScope.h"
#include "engine/net/HttpResponse.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/sprite/Sprite.h"
#include "engine/text/Label.h"
#include "engine/ui/LoadingBar.h"
#include "engine/update/PackageUpdater.h"
#include "online/BridgeOwner.h"
#include "online/CheckNetwork.h"
#include "online/CheckNetworkDelegate.h"
#include "widgets/PopupLayerDelegate.h"

class LoadingScreen : public engine::Layer,
                      public PopupLayerDelegate,
                      public engine::PackageUpdaterDelegate,
                      public CheckNetworkDelegate {
public:
    // Statuses of the stored update notice.
    enum Notice {
        kNoNotice = -1,
        kNoticeInfo = 0,
        kNoticeUpdate = 1,
        kNoticeForce = 2,
        kNoticeClose = 3
    };
    // A notice dialog's tag is kTagNotice + its status.
    static constexpr int kTagNotice = 200;
    static constexpr int kZVersion = 50;
    static constexpr int kMaxRetries = 2;
    static constexpr int kMaxAdsRetries = 1;
    static constexpr int kServiceTimeoutSeconds = 5;
    static constexpr int kGameTimeoutSeconds = 10;
    static constexpr int kPackageTimeoutSeconds = 10;
    static constexpr float kVersionWaitSeconds = 5.0f;
    static constexpr float kNetworkWaitSeconds = 5.0f;
    static constexpr float kRetrySeconds = 1.0f;
    static constexpr float kFinalStepDelay = 0.01f;
    static constexpr float kHomeMenuDelay = 0.5f;
    static constexpr const char* kRetryTimer = "kReDownload";
    // Inside the writable folder, and the folder the package's files lie in.
    static constexpr const char* kDownloadFolder = "models_download";

    // What the program knows and the platform may not tell: where the shipped content lies
    // (its "encrypted" and "img" folders; "" is the current directory) and the build's own
    // version and build number, used when the platform gives no version.
    // The web and graph services' base addresses ("" for the build's own); the screen asks
    // the web service itself, and hands both to the user manager when it makes it (step 9),
    // so nothing creates the manager before its record template is known.
    struct Settings {
        std::string contentFolder;
        std::string version = "1.0";
        std::string build = "1";
        std::string webService;
        std::string graphService;
    };
    static void setSettings(Settings settings);
    // The start could not reach the home menu (it could not be built); the run was ended.
    static bool startFailed() { return startFailed_; }
    static const Settings& getSettings();

    static engine::RefPtr<engine::Scene> createScene();
    static engine::RefPtr<LoadingScreen> create();
    LoadingScreen();
    ~LoadingScreen() override;

    // Step 1 starts the first time the screen is entered.
    void onEnter() override;
    void update(float dt) override;

    // --- the answers of the network check and the package updater, and of the notices
    void checkInternetDidChecked(bool connected) override;
    void onProgress(int percent) override;
    void onSuccess() override;
    void onError(engine::PackageUpdater::ErrorCode errorCode) override;
    void popupLayerDidOKClick(PopupLayer* popup) override;
    void popupLayerDidExit(PopupLayer* popup) override;

    // True when every model file of the package's "models_download" (under `unpackedFolder`)
    // deciphers and parses with the root the model store expects. May run on any thread.
    static bool validateModelPackage(const std::string& unpackedFolder);

    float getProgress() const { return progress_; }
    bool getUseDownloadedModels() const { return useDownloadedModels_; }
    int getRetryCount() const { return retryCount_; }
    int getAdsRetryCount() const { return adsRetryCount_; }
    const std::string& getAppVersion() const { return appVersion_; }
    const std::string& getStoreUrl() const { return storeUrl_; }
    const engine::Value& getPackageInfo() const { return packageInfo_; }
    // Null unless a package update runs.
    engine::PackageUpdater* getUpdater() const { return updater_.get(); }
    engine::LoadingBar* getBar() const { return bar_.get(); }
    engine::Label* getStatusLabel() const { return status_.get(); }
    engine::Label* getPercentLabel() const { return percent_.get(); }
    // Null until the version is known.
    engine::Label* getVersionLabel() const { return version_.get(); }
    engine::Sprite* getStar() const { return star_.get(); }

private:
    void init();
    void setProgress(float percent);
    void setStatus(const std::string& text);

    // 1.
    void getVersionNative();
    void getVersionSelector(const engine::Value& reply);
    void startWithVersion(const std::string& version, const std::string& build);
    // 2. to 4.
    void checkForceUpdate();
    void onHttpRequestGetForceUpdate(const engine::HttpResponse& response);
    void showForceInfo();
    void createPopupWithInfo(int status, const std::string& text);
    void createPopupWithForce(int status, const std::string& text);
    void openStorePage();
    // 5.
    void getFANAds();
    void onHttpRequestGetFANAds(const engine::HttpResponse& response);
    // 6. to 8.
    void checkDownload();
    void onHttpRequestGetDownload(const engine::HttpResponse& response);
    void downLoadModel();
    void retryDownload();
    // 9. to 11.
    void goToGame();
    void onPushNotificationInit();
    void onPushNotification(const engine::Value& rejected);
    void finishLoading();
    void openHomeMenu();

    void get(const std::string& path, void (LoadingScreen::*handler)(const engine::HttpResponse&));

    float progress_ = 0;
    bool useDownloadedModels_ = false;
    int retryCount_ = 0;
    int adsRetryCount_ = 0;
    std::string appVersion_;
    std::string storeUrl_;
    engine::Value packageInfo_;
    std::unique_ptr<engine::PackageUpdater> updater_;
    // An updater whose answer led on: it goes at the next frame, not inside its own call-back.
    std::unique_ptr<engine::PackageUpdater> retiredUpdater_;

    bool started_ = false;
    bool versionKnown_ = false;
    bool networkChecked_ = false;
    bool gameStarted_ = false;
    bool recordHandled_ = false;
    bool finishing_ = false;
    bool tokenRejected_ = false;

    engine::RefPtr<engine::LoadingBar> bar_;
    engine::RefPtr<engine::Label> status_;
    engine::RefPtr<engine::Label> percent_;
    engine::RefPtr<engine::Label> version_;
    engine::RefPtr<engine::Sprite> star_;

    // Last, so they go first: no answer reaches a screen that is being torn down.
    CheckNetwork::Lease networkLease_;
    BridgeOwner bridgeOwner_;
    engine::HttpRequestScope http_;
    static inline bool startFailed_ = false;
};
