#pragma once
// PlayApp: the game's shell until the home menu and the loading screen exist: it loads the
// atlases, puts the desktop platform behind the native bridge, waits for the player record
// (loaded once the platform has named the device) and a check of a stored social session,
// and opens the play screen (or the engine gallery), optionally driven by a scripted list of
// moves.

#include <optional>
#include <string>

#include "app/CommandLine.h"
#include "board/GameLayer.h"
#include "engine/app/Application.h"

class PlayApp : public engine::Application {
public:
    explicit PlayApp(const CommandLine& options) : options_(options) {}

    // Reads and checks the --board file; a message in `error` when it is not a board.
    bool loadBoardFile(std::string& error);

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    // The play screen's state as JSON text (for --dump-state); "{}" without a play screen.
    std::string stateJson() const;

    // Ends the bridge to the platform and the HTTP client; call before the director goes.
    void stopServices();

private:
    static constexpr int kServiceTimeoutSeconds = 10;

    // The desktop platform behind the bridge, and the HTTP client's time-outs.
    void startServices();
    // The record is loaded: check a stored social session, then open the play screen.
    void onRecordLoaded();
    void openPlayScreen();

    CommandLine options_;
    std::optional<board::StoredBoard> board_;
    GameLayer* layer_ = nullptr;  // owned by the running scene
};
