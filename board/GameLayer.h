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
// Each mode dresses the screen its own way: the backdrop and particles (by the campaign level's
// map), the bottom bar with the item bar (outside endless and puzzle), the lives and gems
// boards of the single mode, the clock of time attack and battle, the battle opponent's panel,
// the endless mode's music and sound mixer, and the target panels of campaign levels and
// puzzles. The first round of a mode starts with its tutorial, which drives this board through
// its delegate answers.
//
// All timing runs on actions and keyed one-shot schedules of this layer, and every observer
// ends with it (Node::observe), so tearing the screen down ends everything it started. The
// class is split by concern: GameLayer.cpp builds the screen, GameLayerModes.cpp what each mode
// adds and the notifications it follows, GameLayerClock.cpp the per-frame clocks,
// GameLayerMixer.cpp the endless mixer, GameLayerTutorial.cpp the tutorial hooks,
// GameLayerTargets.cpp the target panels and the winning of a level, GameLayerBoard.cpp the
// board's sprites, GameLayerPiece.cpp the piece, preview and ladder, GameLayerItems.cpp the
// item bar and the gems, GameLayerInput.cpp touches and keys, GameLayerSettle.cpp the settling
// steps and their events, GameLayerScore.cpp points and looks, GameLayerResults.cpp the end of
// the round and its result screens, GameLayerServices.cpp the calls out to the player record
// and the sound settings.

#include <array>
#include <functional>
#include <string>
#include <vector>

#include <map>

#include "board/PauseLayerDelegate.h"
#include "board/Round.h"
#include "board/Stone.h"
#include "board/StoredBoard.h"
#include "data/GameTypes.h"
#include "engine/base/Value.h"
#include "engine/events/EventListener.h"
#include "engine/scene/Scene.h"
#include "engine/sprite/Sprite.h"
#include "engine/text/Label.h"
#include "engine/ui/ImageButton.h"
#include "engine/ui/LoadingBar.h"
#include "online/CheckNetwork.h"
#include "online/CheckNetworkDelegate.h"
#include "widgets/BaseLayer.h"
#include "widgets/LoadingSpinner.h"
#include "widgets/MusicLayerDelegate.h"
#include "widgets/PopupBuyLayerDelegate.h"
#include "widgets/PopupLayerDelegate.h"
#include "widgets/TutorialLayerDelegate.h"

class MapModel;
class PuzzlesModel;
class TutorialLayer;
class PopupLayer;

class GameLayer : public BaseLayer,
                  public TutorialLayerDelegate,
                  public PopupLayerDelegate,
                  public PauseLayerDelegate,
                  public MusicLayerDelegate,
                  public PopupBuyLayerDelegate,
                  public CheckNetworkDelegate {
public:
    static constexpr int kNewHighScoreTag = 942;
    static constexpr int kPauseButtonTag = 943;
    // The offline notice of the online and battle modes.
    static constexpr int kTagNetworkPopup = 592;
    // The "Error!" notice with a retry when the battle result could not be fetched.
    static constexpr int kTagBattleRetryPopup = 593;
    // The finish mark on a target panel.
    static constexpr int kTagFinishMark = 3234;
    // The mixer's open list, a child of its drop-down arrow.
    static constexpr int kTagMixerList = 1;
    // The tutorial overlay, a child of this screen at z-order 4.
    static constexpr int kZTutorial = 4;
    // The battle's keep-alive schedule.
    static constexpr const char* kKeyKeepAlive = "kKeyKeepAlive";
    // The count label on each gem button.
    static constexpr int kTagItemCount = 112;
    // A gem button held this long shows its item's description instead of using it.
    static constexpr float kItemHoldSeconds = 0.25f;
    static constexpr const char* kKeyShowInfo = "kKeyShowInfo";
    // The description popup over a held gem button, a child of this screen.
    static constexpr const char* kItemInfoName = "bgInfo";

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

    // --- the round and its end
    // The round is over: the board shakes and falls off, then the game-over screen shows (in
    // battle: the result is asked of the server first). Nothing the second time.
    void showGameOver();
    // A campaign level or a puzzle ended, won or failed: the same fall, then the level-end
    // screen. Nothing once the round is over on screen.
    void showGameMissionComplete(bool success);
    // "won", "failed", "over" once the round has ended; null while it is on.
    const char* resultName() const;

    // --- clocks (GameLayerClock.cpp)
    // The screen's per-frame clocks: play time, the mode's count-down or count-up.
    void tickClocks(float dt);
    // The clock text of time attack and battle ("%02d:%02d"), endless ("%02d:%02d:%02d").
    static std::string clockText(double seconds, bool withHours);

    // --- modes (GameLayerModes.cpp)
    // The life label's text: "%d" above 4 lives, else "%d/%d" of the lives and 5.
    static std::string lifeText(int lives);
    // Pauses the round with the pause screen on top; nothing during a tutorial or after the end.
    // While paused the screen's own actions, schedules, clocks and touches stand still
    // (Node::isPaused).
    void pauseGame();
    void pauseLayerDidExit(PauseLayer* pause) override;
    void onPushNotificationChangeLife(const engine::Value& value);
    void onPushNotificationChangeGem(const engine::Value& value);
    void onPushNotificationChangeItems(const engine::Value& value);
    void onPushNotificationChangeNetwork(const engine::Value& value);
    void onPushNotificationEndBattle(const engine::Value& value);
    void popupLayerDidExit(PopupLayer* popup) override;
    void popupLayerDidOKClick(PopupLayer* popup) override;
    void checkInternetDidChecked(bool connected) override;

    // --- gems (GameLayerItems.cpp)
    // The item bar's ids: the chosen ones in order, then the smallest free ids up to four.
    static std::vector<int> itemBarIds(const std::vector<int32_t>& chosen);
    // Spends one of item `id` and makes its gem the falling piece; nothing when the round
    // refuses a gem now or the player holds none.
    void userGems(int id);
    // Takes one lock level off a locked stone, or removes the stone with its burst.
    void destroyOneStone(Stone* stone);
    void popupBuyLayerDidExit(PopupBuyLayer* popup) override;
    void popupBuyLayerDidOKClick(PopupBuyLayer* popup) override;

    // --- the endless mixer (GameLayerMixer.cpp)
    void musicLayerLayerDidChoseMusicLayer(MusicLayer* layer, const std::string& file) override;
    void musicLayerLayerDidChoseSoundLayer(MusicLayer* layer, const std::string& file) override;
    // Closes an open music or sound list (any touch on the board does).
    void closeMixerLists();
    const std::string& getAmbientSound() const { return ambientSound; }

    // --- the tutorial (GameLayerTutorial.cpp)
    void tutorialLayerDidStartStep(TutorialLayer* tutorial, int step) override;
    void tutorialLayerDidFinishStep(TutorialLayer* tutorial, int step) override;
    void tutorialLayerDidFinishAll(TutorialLayer* tutorial) override;
    TutorialLayer* getTutorialLayer() const { return tutorialLayer; }
    bool isTutorialActive() const { return round_.isTutorialActive(); }

    // --- level targets (GameLayerTargets.cpp)
    // Shows `count` in the label of the panel of that type.
    void updateStatusTarget(int type, int count);
    // Puts the finish mark on the panel of that type, once.
    void checkShowFinish(int type);
    // The panel of a target type; null when the level has none.
    engine::Node* targetPanel(int type) const;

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
    // The network checker answers this screen while it lives.
    CheckNetwork::Lease networkLease_;

    kGameMode gameMode = kGameModeSingle;
    PuzzlesModel* puzzleModel = nullptr;
    // Seconds, summed frame by frame: kept in double so an hour of frames does not drift.
    double playTime = 0;
    double timeValue = 0;
    int timeLimit = 0;

    // The mode's top boards and clock; null where the mode has none.
    engine::Label* lifeLabel = nullptr;
    engine::Label* gemLabel = nullptr;
    engine::LoadingBar* timeBar = nullptr;
    engine::Label* timeLabel = nullptr;
    // The endless mixer's drop-down arrows; an open list is their child (kTagMixerList).
    engine::Sprite* musicDrop = nullptr;
    engine::Sprite* soundDrop = nullptr;
    std::string ambientSound;
    // The item bar's buttons in list order (tag: the item id); empty in the endless and puzzle
    // modes. Owned by the bottom bar.
    std::vector<engine::ImageButton*> gemButtons;
    // Seconds since the current gem button press.
    float pressTime = 0;
    // The running tutorial overlay, a child of this screen; null when none.
    TutorialLayer* tutorialLayer = nullptr;
    int tutorialStep = 0;

private:
    bool init(kGameMode mode, PuzzlesModel* model, const board::StoredBoard* startingBoard);
    void buildBackdrop();
    void buildPauseButton();
    void buildPlayfield();
    void registerInput();

    // What each mode adds (GameLayerModes.cpp).
    void buildModeTop();
    void buildLivesAndGems();
    void buildClock();
    void buildBattlePanel(engine::Node* clock);
    void observeNotifications();
    void playEnteringMusic();
    void showNetworkPopup();
    void askBattleResult();
    // The item bar (GameLayerItems.cpp).
    void buildItemBar();
    void onGemButton(engine::ImageButton* button, engine::TouchEventType type);
    void showItemInfo(engine::ImageButton* button);
    void hideItemInfo();
    void offerItem(int id);
    // A gem's copy takes the gem's place; a used gem fades out.
    void showStoneCopied(const board::StoneCopied& copied);
    void removeUsedGem(board::Cell at);
    // The endless mixer (GameLayerMixer.cpp).
    void buildMixer();
    void onMixerButton(int tag);
    // The first step of the mode's tutorial, or 0 when the record says it has been seen.
    int firstTutorialStep() const;
    // Shows the tutorial overlay on `step`.
    void startTutorial(int step);
    void showNextTutorialStep(float delay, bool freshOverlay);
    // The target panels along the top (GameLayerTargets.cpp).
    void buildTargetPanels();
    // Records a won level in the player record (GameLayerTargets.cpp).
    void recordWonLevel();
    // The campaign map of the level played: the one its location names, else the map that lists
    // it (a level started without the map screen has no location); null when none does.
    engine::RefPtr<MapModel> levelMap() const;
    // The shared start of both endings: shake, fall, then `showResult` after 1.8 s.
    void endWithFall(std::function<void()> showResult);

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
    void showResultScreen(board::RoundOutcome outcome);
    // The round ended itself: a level won (recorded first) or failed, or a full board.
    void onRoundEnded(board::RoundOutcome outcome);

    // Calls out to the player record and sound settings.
    void playSound(const std::string& name);
    void playMusic(const std::string& name);
    int bestSingleScore() const;
    bool isPreviewOptionOn() const;
    void updateAchievement(int type, int n, int value);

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

    // Target panels by type, and their count labels (each label's tag is its type).
    std::map<int, engine::Node*> targetPanels;
    std::vector<engine::Label*> targetLabels;
    // The battle score waiting for its result answer (asked again on retry).
    int battleScore_ = 0;
};
