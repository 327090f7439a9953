#pragma once
// GameLayer: the play screen of every mode: the board and its stones, the falling piece and its
// preview, the progress ladder, settling, scoring and the end of the round.
//
// The board is a 9 x 6 matrix of non-owning Stone pointers (row 0 at the bottom); every stone is
// a child of the playfield `boardNode`. All timing runs on actions and keyed one-shot schedules
// of this layer, so tearing the screen down ends everything it started. The class is split by
// concern: GameLayer.cpp builds the screen and runs the round, GameLayerBoard.cpp the grid,
// GameLayerPiece.cpp the piece and ladder, GameLayerInput.cpp touches and keys,
// GameLayerSettle.cpp gravity, groups and effects, GameLayerScore.cpp points and looks,
// GameLayerServices.cpp the calls out to the player record and the sound settings.

#include <array>
#include <string>
#include <vector>

#include "board/BoardRules.h"
#include "board/GameTypes.h"
#include "board/Stone.h"
#include "engine/base/Value.h"
#include "engine/events/EventListener.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/sprite/Sprite.h"
#include "engine/text/Label.h"

class PuzzlesModel;

class GameLayer : public engine::Layer {
public:
    static constexpr int kNewHighScoreTag = 942;
    static constexpr int kPauseButtonTag = 943;

    using StoredBoard = std::vector<std::vector<int>>;

    static engine::RefPtr<engine::Scene> createScene(kGameMode mode, PuzzlesModel* model);
    // Null when the screen cannot be built (its pictures are missing, say). A starting board
    // (rows top first, stored cells) is laid before the first piece.
    static engine::RefPtr<GameLayer> create(kGameMode mode, PuzzlesModel* model,
                                            const StoredBoard* startingBoard = nullptr);
    GameLayer();
    ~GameLayer() override;

    void onEnter() override;
    void update(float dt) override;

    // --- board (grid, stones, cells)
    Stone* createNewStone(int type, int row, int column, int level);
    bool okValue(int row, int column) const { return board::BoardRules::okValue(row, column); }
    int getLastRowOfCollumn(int column) const;
    void unLockStone(Stone* stone);
    void loadMatrix();
    engine::Vec2 cellPosition(int row, int column) const;
    // A stored board (rows top first, each cell lock x 100 + kind) laid before the first piece.
    void loadStoredBoard(const std::vector<std::vector<int>>& rowsTopFirst);
    Stone* stoneAt(int row, int column) const {
        return okValue(row, column) ? matrix[row][column] : nullptr;
    }
    int stoneCount() const;

    // --- piece, preview, shadows, ladder
    void createNextControlStone();
    void createControlStone();
    void updateNewPreviewStones(bool clearOnly);
    void swapStone();
    void moveTwoStone(kMoveType move);
    int getMinCollumnOfControlStone() const;
    int getMaxCollumnOfControlStone() const;
    void moveDownStone();
    void createNewProgressStone(int type);
    void createLockProgressStone(int type);

    // --- settling
    void checkMatching();
    bool dropDownOneRow(int column, bool unused = false);
    std::vector<Stone*> checkAndRemoveStone(int row, int column, int type);
    std::vector<Stone*> markCannotDropRowInCollumn(int column, bool unused = false);
    int checkCompineStype(const std::vector<Stone*>& group) const;
    void randomStonesPuzzle();
    void swapTwoStone(Stone* a, Stone* b);
    void moveUpOneRow(int row);
    void moveDownOneRow(int row);
    std::vector<Stone*> clearAllStoneSameType(int type);
    std::vector<Stone*> clearNumberStoneType(int n, int type);
    std::vector<Stone*> checkClearRowAndColumn(int row, int column);
    std::vector<Stone*> clearAllStoneInRect(int row, int column, int size);
    std::vector<Stone*> clearSomeStone(int n);

    // --- scoring and looks
    int getScore() const;
    void setScore(int score);
    void addNewScore(int points);
    void checkEffectCombo();
    void checkEffectComboStatus(int chain);
    void bloom(engine::Node* node);
    void grayNormal(engine::Node* node);
    void graySprite(engine::Node* node);
    void createEffect(Stone* from, Stone* to);
    void shakeScreen();
    void shakeObject(engine::Node* node, float duration, int key);
    static float noise(int x, int y) { return board::BoardRules::noise(x, y); }
    // A non-negative draw of the game's one generator ("a random number" of the rules).
    static int randomNumber();
    int chainCount() const { return chainValue - chainBase; }

    // --- the round
    void showGameOver();

    // --- for scripted play and tests
    // No settling, no input lock, a piece to play, round still on.
    bool isIdle() const;
    // The round state as one JSON-ready value (mode, score, board, piece, preview...).
    engine::Value dumpState() const;
    kGameMode getGameMode() const { return gameMode; }

    // Fields, named as the game's rules name them.
    int rows = 9;
    int columns = 6;
    std::array<std::array<Stone*, 6>, 9> matrix{};
    std::array<std::array<bool, 6>, 9> visited{};
    engine::Sprite* boardNode = nullptr;

    std::vector<engine::RefPtr<Stone>> controlStones;
    std::vector<engine::RefPtr<Stone>> nextStones;
    std::vector<engine::RefPtr<Stone>> shadowStones;
    int rotateState = 0;
    int topType = 2;
    int maxType = 12;
    int forcedTripleCount = 0;
    bool isForcedTriple = false;
    int forcedPairCount = 0;
    bool isForcedPair = false;
    int forcedType = 0;
    bool isTutorialActive = false;
    int tutorialStep = 0;
    bool isRoundOver = false;
    bool isBusy = false;
    bool isInputLocked = false;
    bool hasMoved = false;
    bool hasStepped = false;
    engine::Vec2 touchRef;

    int groupCount = 0;
    int chainBase = 0;
    int chainValue = 0;
    bool isShufflePending = false;
    bool isMoveUpPending = false;
    bool isMoveDownPending = false;
    int moveRow = 0;

    engine::Value scoreStore;
    engine::Label* scoreLabel = nullptr;

    kGameMode gameMode = kGameModeSingle;
    PuzzlesModel* puzzleModel = nullptr;
    float playTime = 0;
    float timeValue = 0;
    int timeLimit = 0;

private:
    bool init(kGameMode mode, PuzzlesModel* model, const StoredBoard* startingBoard);
    void buildBackdrop();
    void buildPlayfield();
    void registerInput();

    // Touch and key handling.
    bool onTouchBegan(const engine::Touch& touch);
    void onTouchMoved(const engine::Touch& touch);
    void onTouchEnded(const engine::Touch& touch);
    void onKeyPressed(engine::KeyCode key);
    void lockInputBriefly();

    // Settling steps.
    void landPiece();
    void matchingStep();
    void chainEnd();
    void revealNewStone(Stone* stone, bool marked);
    void removeWithSparks(const std::vector<Stone*>& removed, Stone* target);
    void raiseTopType(bool* raised);
    bool anyEffectPending() const;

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

    engine::Vec2 visibleSize_;
    engine::Vec2 visibleOrigin_;
    engine::Size stoneSize_;
    engine::RefPtr<engine::EventListenerTouchOneByOne> touchListener_;
    engine::RefPtr<engine::EventListenerKeyboard> keyListener_;
    bool shaking_ = false;
    float shakeElapsed_ = 0;
    int pendingComboChecks_ = 0;
};
