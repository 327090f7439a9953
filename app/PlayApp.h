#pragma once
// PlayApp: the game's shell until the home menu and the loading screen exist: it loads the
// atlases, puts the desktop platform behind the native bridge, waits for the player record
// (loaded once the platform has named the device) and a check of a stored social session,
// and opens the play screen (or, with --demo widgets, the widget bench); --gallery shows the
// engine gallery instead, without any of that. Going to the background and back is told
// to the screens by notification. Scripted runs read the state object and the record from it.

#include <optional>
#include <string>

#include "app/CommandLine.h"
#include "board/GameLayer.h"
#include "engine/app/Application.h"
#include "engine/notify/ObserverHandle.h"

class PlayApp : public engine::Application {
public:
    explicit PlayApp(const CommandLine& options) : options_(options) {}

    // Reads and checks the --board file; a message in `error` when it is not a board.
    bool loadBoardFile(std::string& error);

    bool applicationDidFinishLaunching() override;
    // Posts "k-notiffy-enter-background-to-game", then stops the frames and saves.
    void applicationDidEnterBackground() override;
    // Restarts the frames, then posts "k-notiffy-enter-foreground-to-game",
    // "k-notiffy-refresh-to-game" and "k-notiffy-refresh-to-game-battle", in that order.
    void applicationWillEnterForeground() override;

    // The state object as one line of JSON (for --dump-state and the script's "state"): the
    // play screen's round when it shows (board::Round::dumpState), "scene" and "layers"
    // (ScreenStack), the record's "lives", "gems" and "items" (count by id), and "now" (the
    // wall clock) when --now set it.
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
    // The play screen, or the widget bench with --demo.
    void openFirstScreen();
    void openPlayScreen();
    void openWidgetDemo();

    CommandLine options_;
    std::optional<board::StoredBoard> board_;
    GameLayer* layer_ = nullptr;  // owned by the running scene
    bool demoOpen_ = false;
    // Waiting for the record, then for the check of a stored session.
    engine::ObserverHandle recordLoaded_;
    engine::ObserverHandle tokenChecked_;
};
