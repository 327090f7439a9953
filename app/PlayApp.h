#pragma once
// PlayApp: the game's shell until the loading screen exists: it loads the atlases, puts the
// desktop platform behind the native bridge, waits for the player record (loaded once the
// platform has named the device) and a check of a stored social session, and opens the first
// screen: the home menu, or with --mode (or --moves / --board) the play screen of the chosen
// mode and level, or with --demo widgets the widget bench; --gallery shows the engine gallery
// instead, without any of that. Going to the background and back is told to the screens by
// notification. Scripted runs read the state object and the record from it.
//
// It registers the routes of the screens that exist (the home menu, the shop, the settings),
// so the lower screens' ways out reach them. It never holds on to a screen: a result screen
// may replace the play screen with a new one (a replay) or the home menu, so the state object
// finds whichever shows through ScreenStack each time.

#include <optional>
#include <string>

#include "app/AppRoutes.h"
#include "app/CommandLine.h"
#include "board/GameLayer.h"
#include "data/PuzzlesModel.h"
#include "engine/app/Application.h"
#include "engine/notify/ObserverHandle.h"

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

private:
    static constexpr int kServiceTimeoutSeconds = 10;

    // The desktop platform behind the bridge, and the HTTP client's time-outs.
    void startServices();
    // The record is loaded: check a stored social session, then open the first screen.
    void onRecordLoaded();
    // The home menu, the play screen or the widget bench (see the class comment); with
    // --skip-tutorials the record first says every tutorial has been seen.
    void openFirstScreen();
    void openPlayScreen();
    // Counts the start in the record ("opengame"), as the loading screen will, then shows the
    // home menu.
    void openHomeMenu();
    void openWidgetDemo();
    // The routes of the screens that exist, for the lower screens' ways out.

    CommandLine options_;
    std::optional<board::StoredBoard> board_;
    // The campaign level or puzzle of the first play screen; null in the other modes.
    engine::RefPtr<PuzzlesModel> level_;
    bool firstScreenOpen_ = false;
    // Waiting for the record, then for the check of a stored session.
    engine::ObserverHandle recordLoaded_;
    engine::ObserverHandle tokenChecked_;
    // The screens and dialogs lower screens ask for; registered once the services run.
    std::optional<AppRoutes> routes_;
};
