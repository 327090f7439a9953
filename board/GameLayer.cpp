/*
 * Builds the play screen and connects it to its round. init sets up the round first, then the
 * sprites, and only then starts the round and plays its first events, because those need the
 * playfield to draw on. Input, notifications and the frame update are attached last. A missing
 * stone or playfield picture makes init fail, and create then returns null.
 */
#include "board/GameLayer.h"

#include <cstdio>
#include <optional>

#include "board/RoundSeeds.h"
#include "data/GameUtils.h"
#include "data/SealedNumber.h"
#include "engine/actions/Actions.h"
#include "engine/base/Clock.h"
#include "engine/base/Random.h"
#include "engine/events/EventDispatcher.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/scene/Director.h"
#include "engine/ui/ImageButton.h"
#include "online/CheckNetwork.h"
#include "widgets/Pictures.h"

using namespace engine;

// The scene comes back even when the layer could not be built; it is then empty.
RefPtr<Scene> GameLayer::createScene(kGameMode mode, PuzzlesModel* model) {
    auto scene = Scene::create();
    if (auto layer = create(mode, model)) scene->addChild(layer);
    return scene;
}

RefPtr<GameLayer> GameLayer::create(kGameMode mode, PuzzlesModel* model,
                                    const board::StoredBoard* startingBoard) {
    auto layer = makeRef<GameLayer>();
    if (!layer->init(mode, model, startingBoard)) return nullptr;
    return layer;
}

GameLayer::GameLayer() = default;

int GameLayer::cosmeticNumber() {
    // Clearing the top bit keeps the value non-negative once it is cast to int.
    return static_cast<int>(Random::shared().nextU32() & 0x7fffffff);
}

GameLayer::~GameLayer() {
    // The playfield and its stones go with the children; the matrix only pointed at them.
    for (auto& row : matrix) row.fill(nullptr);
}

bool GameLayer::init(kGameMode mode, PuzzlesModel* model, const board::StoredBoard* startingBoard) {
    if (!BaseLayer::init()) return false;
    Director* d = Director::getInstance();
    setName("GameLayer");
    gameMode = mode;
    puzzleModel = model;
    visibleSize_ = Vec2(d->getVisibleSize().width, d->getVisibleSize().height);
    visibleOrigin_ = d->getVisibleOrigin();
    if (auto busy = LoadingSpinner::create()) {
        spinner = busy.get();
        addChild(busy, 100);
    }
    if (mode == kGameModeTimeAttack || mode == kGameModeBattle) {
        timeLimit = 300;
        timeValue = 300;
    }
    // A model passed in with another mode adds neither targets nor a starting board to the round.
    const bool isLevel = model && (mode == kGameModeCampaign || mode == kGameModePuzzle);
    board::RoundSetup setup;
    setup.mode = mode;
    setup.seed = board::RoundSeeds::next();
    setup.chainBase = static_cast<int>(Clock::now() / 5131);
    setup.maxType = 12;
    if (isLevel) setup.targets = board::LevelTargets::fromModels(model->getTargetArray());
    round_ = board::Round(setup);

    // A level's own starting board, unless the caller gave one.
    std::optional<board::StoredBoard> levelBoard;
    // A board given by the caller wins over the level's own. A level board that cannot be read is
    // reported and the round starts empty instead of failing.
    if (!startingBoard && isLevel && !model->getMap().empty()) {
        std::string error;
        levelBoard = board::StoredBoard::fromRows(model->getMap(), error);
        if (!levelBoard) {
            std::fprintf(stderr,
                         "tarnwick: level %d has a bad starting board (%s); it starts empty\n",
                         model->getID(), error.c_str());
        }
    }
    // This points into a local, which stays alive until init returns and so covers the start call
    // below.
    if (levelBoard) startingBoard = &*levelBoard;

    // Every stone shares the size of the first kind's frame; the grid is spaced by it.
    auto probe = Stone::createWithType(1, -1, -1);
    // This stone is only measured and never added to the screen.
    if (!probe) {
        std::fprintf(stderr, "tarnwick: the stone pictures are missing; is the content built?\n");
        return false;
    }
    stoneSize_ = probe->getContentSize();

    // buildPlayfield looks up the child named bottomBar to place itself, so that bar has to exist
    // before it runs.
    buildBackdrop();
    if (gameMode == kGameModeEndless) buildMixer();
    buildModeTop();
    buildPauseButton();
    buildPlayfield();
    // buildPlayfield returns nothing, so a null boardNode is the sign that its picture was
    // missing. The steps below need the playfield.
    if (!boardNode) return false;
    buildItemBar();

    loadMatrix();
    for (int k = 1; k <= round_.maxType(); ++k) createLockProgressStone(k);
    // The tutorial deals its own pieces from the first one.
    const int tutorial = firstTutorialStep();
    // This has to come before start, which deals the first piece; the overlay itself opens only
    // after the start events have been shown.
    if (tutorial) round_.setTutorial(true, tutorial);
    // The ladder's first kinds, the starting board, the first preview and piece.
    play(round_.start(startingBoard));
    if (tutorial) startTutorial(tutorial);
    registerInput();
    observeNotifications();
    scheduleUpdate();
    // The time-attack clock waits for its introduction.
    if (gameMode == kGameModeTimeAttack && tutorialLayer) unscheduleUpdate();
    return true;
}

void GameLayer::buildPlayfield() {
    auto field = pictures::sprite("bg_main.png");
    if (!field) {
        std::fprintf(stderr, "tarnwick: the playfield picture bg_main.png is missing\n");
        return;
    }
    Node* bottom = getChildByName("bottomBar");
    const float barTop = bottom ? bottom->getBoundingBox().getMaxY() : visibleOrigin_.y;
    const float barCentre = bottom ? bottom->getBoundingBox().getMidX() : visibleSize_.x / 2;
    field->setAnchorPoint(Vec2(0.5f, 0));
    // The anchor is the bottom centre, so y is the field's lower edge. With the bar's top at 120
    // the field stands at 155, or at 135 in endless mode.
    field->setPosition(barCentre - 10, barTop + (gameMode == kGameModeEndless ? 15 : 35));
    addChild(field, 2);
    boardNode = field.get();

    if (auto leaf = pictures::sprite("sp_leaf.png")) {
        leaf->setAnchorPoint(Vec2(0.5f, 0));
        // Adding 10 undoes the field's shift to the left: for a bar centred on 320 the field is at
        // 310 and the leaf at 320 again.
        leaf->setPosition(field->getPositionX() + 10, 0);
        addChild(leaf, 3);
    }

    const Size fs = boardNode->getContentSize();
    auto label = Label::createWithTTF("0", "Charcuterie_Block_Bold.ttf", 60);
    if (label) {
        label->setTextColor(Color4B(255, 248, 79, 255));
        label->enableOutline(Color4B(40, 14, 4, 255), 3);
        // The position is a share of the field's size, so the score keeps its place on the
        // picture: on a field 600 wide, x is 384. Without the font scoreLabel stays null.
        label->setPosition(0.64f * fs.width, 0.93f * fs.height);
        boardNode->addChild(label, 4);
        scoreLabel = label.get();
    }
}

void GameLayer::registerInput() {
    touchListener_ = EventListenerTouchOneByOne::create();
    touchListener_->setSwallowTouches(true);
    touchListener_->onTouchBegan = [this](const Touch& t) { return onTouchBegan(t); };
    touchListener_->onTouchMoved = [this](const Touch& t) { onTouchMoved(t); };
    touchListener_->onTouchEnded = [this](const Touch& t) { onTouchEnded(t); };
    // A cancelled touch only clears the drag flags. It does not go through onTouchEnded, so it is
    // not handled as a lifted finger.
    touchListener_->onTouchCancelled = [this](const Touch&) {
        hasMoved = false;
        hasStepped = false;
    };
    auto* dispatcher = Director::getInstance()->getEventDispatcher();
    dispatcher->addEventListenerWithSceneGraphPriority(touchListener_, this);

    keyListener_ = EventListenerKeyboard::create();
    keyListener_->onKeyPressed = [this](KeyCode k) { onKeyPressed(k); };
    // The back key pauses the round, as the pause button does; the pause screen (a dialog)
    // then hears the next one.
    keyListener_->onKeyReleased = [this](KeyCode k) {
        // The key acts on release, and only while the pause button is among this screen's
        // children.
        if (k == KeyCode::Back && getChildByTag(kPauseButtonTag)) pauseGame();
    };
    dispatcher->addEventListenerWithSceneGraphPriority(keyListener_, this);
}

void GameLayer::onEnter() {
    BaseLayer::onEnter();
    // Music starts when the screen is entered, not in init, so building a layer that is never
    // shown does not play it from here.
    playEnteringMusic();
}

void GameLayer::update(float dt) {
    tickClocks(dt);
    // This runs on whether or not a button is held, so it measures a hold only if it is set back
    // to 0 when the press begins.
    pressTime += dt;  // the gem buttons' hold
}

bool GameLayer::isIdle() const {
    return !round_.isBusy() && !isInputLocked && !round_.isRoundOver() &&
           !round_.controlStones().empty();
}
