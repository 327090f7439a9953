#pragma once
// PlayApp: the game's shell. It sets up the frame rate and the design resolution, puts the
// desktop platform behind the native bridge, loads the first atlas and registers the routes of
// every screen (AppRoutes); then a normal start runs the splash (SplashScene, or with
// --no-splash the loading screen at once), and the loading screen does the rest of the
// start-up up to the home menu. Scripted rounds (--mode, --moves, --board) and the widget
// bench (--demo widgets) start at once instead: the shell loads the other atlases, the model
// store and the player record itself, checks a stored social session and opens the play
// screen or the bench. --gallery shows the engine gallery, without any of that.
//
// Going to the background and back is told to the screens by notification. Scripted runs read
// the state object and the record from it. It never holds on to a screen: a result screen may
// replace the play screen with a new one (a replay) or the home menu, so the state object
// finds whichever shows through ScreenStack each time. A screen the start needs that cannot be
// built ends the run with startFailed() set.

#include <optional>
#include <string>

#include "app/AppRoutes.h"
#include "app/CommandLine.h"
#include "board/GameLayer.h"
#include "data/PuzzlesModel.h"
#include "engine/app/Application.h"
#include "engine/notify/ObserverHandle.h"

class UserManager;

class PlayApp : public engine::Application {
public:
    explicit PlayApp(const CommandLine& options) : options_(options) {}

    // Before the loop starts: puts the content on the search paths, reads and checks the
    // --board file and finds the campaign level or puzzle of --level in the model store. False
    // and a message in `error` when the board is not one or the store has no such level.
    bool prepare(std::string& error);

    bool applicationDidFinishLaunching() override;
    // Posts "k-notiffy-enter-background-to-game", then stops the frames and saves.
    void applicationDidEnterBackground() override;
    // Restarts the frames, then posts "k-notiffy-enter-foreground-to-game",
    // "k-notiffy-refresh-to-game" and "k-notiffy-refresh-to-game-battle", in that order.
    void applicationWillEnterForeground() override;

    // The state object as one line of JSON (for --dump-state and the script's "state"): the
    // play screen's round when it shows (board::Round::dumpState) with its "clock",
    // "playTime", "targets" (remaining by type) and "result" (null while the round is on),
    // "scene" and "layers" (ScreenStack), the record's "lives", "gems" and "items" (count by
    // id), and "now" (the wall clock) when --now set it.
    std::string stateJson() const;
    // The player record as JSON text (for --dump-record); "{}" before it has loaded.
    std::string recordJson() const;

    // Ends the bridge to the platform and the HTTP client; call before the director goes.
    void stopServices();
    // The game could not start: no content folder, or a first screen that could not be built.
    bool startFailed() const;

private:
    static constexpr int kServiceTimeoutSeconds = 10;
    // Over the screen's own dialogs.
    static constexpr int kSaveNoticeZOrder = 101;
    static constexpr const char* kSaveNoticeKey = "kSaveNotice";

    // The desktop platform behind the bridge, and the HTTP client's time-outs.
    void startServices();
    // Splash and loading screen; scripted rounds and the bench skip them.
    bool startsThroughLoading() const { return !options_.opensPlayScreen() && !options_.demo; }
    void startThroughLoading();
    // --web-service and --graph-service, for a user manager this shell makes.
    void applyServiceAddresses(UserManager& users) const;
    // --skip-tutorials and --items, once the record has loaded.
    void applyRecordOptions();
    // A popup over the screen the first time in a run the record cannot be saved.
    void tellFailedSaves();
    void showSaveNotice();
    // A message on stderr, startFailed() and the end of the run.
    void fail(const char* what);
    // The record is loaded: check a stored social session, then open the first screen.
    void onRecordLoaded();
    // The play screen or the widget bench (see the class comment).
    void openFirstScreen();
    void openPlayScreen();
    void openWidgetDemo();

    CommandLine options_;
    std::optional<board::StoredBoard> board_;
    // The campaign level or puzzle of the first play screen; null in the other modes.
    engine::RefPtr<PuzzlesModel> level_;
    bool firstScreenOpen_ = false;
    bool startFailed_ = false;
    // Waiting for the record, then for the check of a stored session.
    engine::ObserverHandle recordLoaded_;
    engine::ObserverHandle tokenChecked_;
    engine::ObserverHandle saveFailed_;
    // The screens and dialogs lower screens ask for; registered once the services run.
    std::optional<AppRoutes> routes_;
};
