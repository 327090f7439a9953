#pragma once
// GameLayer: the play screen of every mode: it shows a round and lets the player play it. Like
// every full screen it runs the life clock (BaseLayer).
//
// The rules live in the round it holds (board::Round): the board's cells, the piece, settling,
// scoring and the end of the round. This screen is their view: it mirrors the board with Stone
// sprites (children of the playfield `boardNode`), turns the player's touches and keys into the
// round's moves, runs the settling steps on its timers with the game's waits and schedule keys,
// and turns each event a step returns into moves, sounds, labels and effects. Looks that a
// player cannot act on (sparks, shakes, falling stones at the end) draw from the engine's
// shared generator, never from the round's, so the pieces depend only on the seed and the moves.
//
// All timing runs on actions and keyed one-shot schedules of this layer, so tearing the screen
// down ends everything it started. The class is split by concern: GameLayer.cpp builds the
// screen, GameLayerBoard.cpp the board's sprites, GameLayerPiece.cpp the piece, preview and
// ladder, GameLayerInput.cpp touches and keys, GameLayerSettle.cpp the settling steps and their
// events, GameLayerScore.cpp points and looks, GameLayerRound.cpp the end of the round,
// GameLayerServices.cpp the calls out to the player record and the sound settings.

#include <array>
#include <string>
#include <vector>

#include "board/Round.h"
#include "board/Stone.h"
#include "board/StoredBoard.h"
#include "data/GameTypes.h"
#include "engine/base/Value.h"
#include "engine/events/EventListener.h"
#include "engine/scene/Scene.h"
#include "engine/sprite/Sprite.h"
#include "engine/text/Label.h"
#include "widgets/BaseLayer.h"
#include "widgets/LoadingSpinner.h"

class PuzzlesModel;

class GameLayer : public BaseLayer {
public:
    static constexpr int kNewHighScoreTag = 942;
    static constexpr int kPauseButtonTag = 943;

    static engine::RefPtr<engine::Scene> createScene(kGameMode mode, PuzzlesModel* model);
    // Null when the screen cannot be built (its pictures are missing, say). A starting board is
    // laid before the first piece. The round's seed is the next of board::RoundSeeds.
    static engine::RefPtr<GameLayer> create(kGameMode mode, PuzzlesModel* model,
                                            const board::StoredBoard* startingBoard = nullptr);
    GameLayer();
    ~GameLayer() override;

    void onEnter() override;
    void update(float dt) override;

    // The round this screen shows.
    const board::Round& round() const { return round_; }

    // --- the board's sprites
    // A stone in the round and on the playfield (no animation, no sound); null off the board.
    Stone* createNewStone(int type, int row, int column, int level);
    bool okValue(int row, int column) const { return board::Round::okValue(row, column); }
    int getLastRowOfCollumn(int column) const { return round_.getLastRowOfCollumn(column); }
    void loadMatrix();
    engine::Vec2 cellPosition(int row, int column) const;
    // The sprite standing in a cell; null for an empty cell or one off the board.
    Stone* stoneAt(int row, int column) const {
        return okValue(row, column) ? matrix[row][column] : nullptr;
    }
    int stoneCount() const { return round_.stoneCount(); }

    // --- piece, preview, shadows, ladder
    void createNextControlStone();
    void createControlStone();
    // For prepared scenes (tests, tutorials): the next piece is exactly these kinds (see
    // board::Round::dealPiece), and a stone laid as given in the round and on the playfield.
    void dealPiece(const std::vector<int>& kinds, bool hideThird = false);
    Stone* placeStone(int row, int column, const board::StoneState& stone);
    void updateNewPreviewStones(bool clearOnly);
    void swapStone();
    void moveTwoStone(kMoveType move);
    int getMinCollumnOfControlStone() const { return round_.getMinCollumnOfControlStone(); }
    int getMaxCollumnOfControlStone() const { return round_.getMaxCollumnOfControlStone(); }
    void moveDownStone();
    void createNewProgressStone(int type);
    void createLockProgressStone(int type);
    // The sprites of the falling piece, in the round's order, and of the preview.
    const std::vector<engine::RefPtr<Stone>>& getControlStones() const { return controlStones; }
    const std::vector<engine::RefPtr<Stone>>& getNextStones() const { return nextStones; }
    void setTutorial(bool active, int step) { round_.setTutorial(active, step); }

    // --- settling: each runs the round's step now and animates it; the next step follows on
    // this screen's timers.
    void checkMatching();
    bool dropDownOneRow(int column, bool unused = false);
    void randomStonesPuzzle();
    void moveUpOneRow(int row);
    void moveDownOneRow(int row);
    void clearSomeStone(int n);

    // --- scoring and looks
    int getScore() const { return round_.getScore(); }
    void setScore(int score);
    void addNewScore(int points);
    int chainCount() const { return round_.chainCount(); }
    // The combo label of one combo check of the round (chain counter `chain`).
    void checkEffectCombo(int chain);
    void checkEffectComboStatus(int chain);
    void bloom(engine::Node* node);
    void grayNormal(engine::Node* node);
    void graySprite(engine::Node* node);
    void createEffect(Stone* from, Stone* to);
    void shakeScreen();
    void shakeObject(engine::Node* node, float duration, int key);
    static float noise(int x, int y) { return board::BoardRules::noise(x, y); }
    // A non-negative draw for looks only (the engine's shared generator, never the round's).
    static int cosmeticNumber();

    // --- the round
    void showGameOver();

    // --- for scripted play and tests
    // No settling, no input lock, a piece to play, round still on.
    bool isIdle() const;
    bool isRoundOver() const { return round_.isRoundOver(); }
    // The round state as one JSON-ready value (see board::Round::dumpState).
    engine::Value dumpState() const { return round_.dumpState(); }
    kGameMode getGameMode() const { return gameMode; }

    // The playfield: every stone, the piece, the preview, the shadows and the ladder.
    engine::Sprite* boardNode = nullptr;
    engine::Label* scoreLabel = nullptr;
    // The busy indicator while the screen waits for the server (battle results).
    LoadingSpinner* spinner = nullptr;

    kGameMode gameMode = kGameModeSingle;
    PuzzlesModel* puzzleModel = nullptr;
    float playTime = 0;
    float timeValue = 0;
    int timeLimit = 0;

private:
    bool init(kGameMode mode, PuzzlesModel* model, const board::StoredBoard* startingBoard);
    void buildBackdrop();
    void buildPlayfield();
    void registerInput();

    // Touch and key handling.
    bool onTouchBegan(const engine::Touch& touch);
    void onTouchMoved(const engine::Touch& touch);
    void onTouchEnded(const engine::Touch& touch);
    void onKeyPressed(engine::KeyCode key);
    void lockInputBriefly();

    // Settling steps: run the round's step, show its events, schedule what is pending.
    void landPiece();
    void matchingStep();
    void chainEnd();
    void runPendingStep();
    void scheduleNextStep();

    // Showing events. `play` takes a copy: a handler may ask the round for more.
    void play(board::RoundEvents events);
    // Runs one of the round's finer operations (those that add to its events) and shows it.
    template <class Operation>
    void playNow(Operation operation) {
        round_.clearEvents();
        operation(round_);
        play(round_.events());
    }
    void playRearrangement(const board::RoundEvents& events, size_t& i);
    void showNewStone(const board::StoneMade& made);
    void revealNewStone(Stone* stone);
    void removeWithSparks(const std::vector<engine::RefPtr<Stone>>& removed, Stone* target);
    void destroyWithBurst(Stone* stone);
    void showPoints(const board::PointsScored& points);
    void showPreview();
    void showPiece();
    // Puts the piece's sprites where the round says, moving in `seconds` (0: at once).
    void placePiece(float seconds);
    engine::Vec2 pieceStonePosition(size_t index) const;
    Stone* takeFromMatrix(board::Cell at);
    // The sprite of a stone the round already holds.
    Stone* addStoneSprite(int type, int row, int column, int level);

    // Score label count-up.
    void showScore(int from, int gained, int finalScore);
    void showNewHighScoreBadge();

    // Ending.
    void dropObject(Stone* stone);

    // Calls out to the player record and sound settings.
    void playSound(const std::string& name);
    void playMusic(const std::string& name);
    int bestSingleScore() const;
    bool isPreviewOptionOn() const;
    void updateAchievement(int type, int n, int value);
    void reportTarget(int type, int value);

    board::Round round_;

    // The view's mirror of the board: non-owning, the playfield owns the sprites.
    std::array<std::array<Stone*, 6>, 9> matrix{};
    std::vector<engine::RefPtr<Stone>> controlStones;
    std::vector<engine::RefPtr<Stone>> nextStones;
    std::vector<engine::RefPtr<Stone>> shadowStones;

    // Input.
    bool isInputLocked = false;
    bool hasMoved = false;
    bool hasStepped = false;
    engine::Vec2 touchRef;

    // The step being shown: the stones leaving and the new stone they fly to.
    std::vector<engine::RefPtr<Stone>> leaving_;
    Stone* made_ = nullptr;

    engine::Vec2 visibleSize_;
    engine::Vec2 visibleOrigin_;
    engine::Size stoneSize_;
    engine::RefPtr<engine::EventListenerTouchOneByOne> touchListener_;
    engine::RefPtr<engine::EventListenerKeyboard> keyListener_;
    bool shaking_ = false;
    float shakeElapsed_ = 0;
    bool endShown_ = false;
};
