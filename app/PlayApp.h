#pragma once
// PlayApp: the game's shell until the home menu and the loading screen exist: it loads the
// atlases and the player record and opens the play screen (or the engine gallery), optionally
// driven by a scripted list of moves.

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

private:
    CommandLine options_;
    std::optional<GameLayer::StoredBoard> board_;
    GameLayer* layer_ = nullptr;  // owned by the running scene
};
