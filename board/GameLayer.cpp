#include "board/GameLayer.h"

#include <cstdio>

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
#include "widgets/Pictures.h"

using namespace engine;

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
    board::RoundSetup setup;
    setup.mode = mode;
    setup.seed = board::RoundSeeds::next();
    setup.chainBase = static_cast<int>(Clock::now() / 5131);
    setup.maxType = 12;
    round_ = board::Round(setup);

    // Every stone shares the size of the first kind's frame; the grid is spaced by it.
    auto probe = Stone::createWithType(1, -1, -1);
    if (!probe) {
        std::fprintf(stderr, "tarnwick: the stone pictures are missing; is the content built?\n");
        return false;
    }
    stoneSize_ = probe->getContentSize();

    buildBackdrop();
    buildPlayfield();
    if (!boardNode) return false;

    loadMatrix();
    for (int k = 1; k <= round_.maxType(); ++k) createLockProgressStone(k);
    // The ladder's first kinds, the starting board, the first preview and piece.
    play(round_.start(startingBoard));
    registerInput();
    scheduleUpdate();
    return true;
}

void GameLayer::buildBackdrop() {
    const float w = visibleSize_.x, h = visibleSize_.y;
    const bool volcano = gameMode == kGameModeOnline || gameMode == kGameModeBattle;
    if (auto bg = pictures::panel(volcano ? "bg_volcano.png" : "bg_home.png")) {
        bg->setPreferredSize(Size(w, h));
        bg->setPosition(Vec2(w / 2, h / 2) + visibleOrigin_);
        addChild(bg, -1);
    }
    auto addParticles = [&](const char* file, Vec2 at) {
        if (auto ps = ParticleSystem::create(file)) {
            ps->setPosition(at);
            addChild(ps, 0);
        }
    };
    if (volcano) {
        addParticles("particle_texture_volcano.plist", Vec2(0.55f * w, 0.8f * h) + visibleOrigin_);
        addParticles("particle_texture_smoke.plist", Vec2(w / 2, h / 2) + visibleOrigin_);
    } else if (gameMode != kGameModeCampaign) {
        addParticles("particle_texture_graveyard.plist", Vec2(w / 2, h / 2) + visibleOrigin_);
    }

    const char* bar = gameMode == kGameModeEndless  ? "bg_bottom_endless.png"
                      : gameMode == kGameModePuzzle ? "bg_bottom_puzzles.png"
                                                    : "bg_bottom.png";
    if (auto bottom = pictures::sprite(bar)) {
        bottom->setAnchorPoint(Vec2(0.5f, 0));
        bottom->setPosition(Vec2(w / 2, 0) + visibleOrigin_);
        addChild(bottom, 1, "bottomBar");
    }

    // The pause button; its screen comes with the pause dialog, so for now it only answers.
    if (auto pause = pictures::button("btn_pause.png")) {
        pause->setName("btn_pause");
        pause->setAnchorPoint(Vec2(1, 1));
        pause->setPosition(Vec2(w - 20, h - 35) + visibleOrigin_);
        pause->addTouchEventListener([this](ImageButton*, TouchEventType type) {
            if (type == TouchEventType::Ended && !round_.isRoundOver() &&
                !round_.isTutorialActive()) {
                playSound("sfx_clickbutton.m4a");
            }
        });
        addChild(pause, 5, kPauseButtonTag);
    }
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
    field->setPosition(barCentre - 10, barTop + (gameMode == kGameModeEndless ? 15 : 35));
    addChild(field, 2);
    boardNode = field.get();

    if (auto leaf = pictures::sprite("sp_leaf.png")) {
        leaf->setAnchorPoint(Vec2(0.5f, 0));
        leaf->setPosition(field->getPositionX() + 10, 0);
        addChild(leaf, 3);
    }

    const Size fs = boardNode->getContentSize();
    auto label = Label::createWithTTF("0", "Charcuterie_Block_Bold.ttf", 60);
    if (label) {
        label->setTextColor(Color4B(255, 248, 79, 255));
        label->enableOutline(Color4B(40, 14, 4, 255), 3);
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
    touchListener_->onTouchCancelled = [this](const Touch&) {
        hasMoved = false;
        hasStepped = false;
    };
    auto* dispatcher = Director::getInstance()->getEventDispatcher();
    dispatcher->addEventListenerWithSceneGraphPriority(touchListener_, this);

    keyListener_ = EventListenerKeyboard::create();
    keyListener_->onKeyPressed = [this](KeyCode k) { onKeyPressed(k); };
    dispatcher->addEventListenerWithSceneGraphPriority(keyListener_, this);
}

void GameLayer::onEnter() {
    BaseLayer::onEnter();
    switch (gameMode) {
        case kGameModeTimeAttack:
            playMusic("mfx_time_attack_mode.m4a");
            break;
        case kGameModeCampaign:
            playMusic("mfx_campaign.m4a");
            break;
        case kGameModePuzzle:
            playMusic("mfx_puzzles.m4a");
            break;
        default:
            playMusic("mfx_singlemode.m4a");
            break;
    }
    playSound("sfx_start_sound.m4a");
}

void GameLayer::update(float dt) {
    playTime += dt;
    if (gameMode == kGameModeTimeAttack || gameMode == kGameModeBattle) {
        timeValue -= dt;
        if (timeValue <= 0) showGameOver();
    } else if (gameMode == kGameModeEndless) {
        timeValue += dt;
    }
}

bool GameLayer::isIdle() const {
    return !round_.isBusy() && !isInputLocked && !round_.isRoundOver() &&
           !round_.controlStones().empty();
}
