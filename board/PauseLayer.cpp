/*
 * Builds the pause dialog and carries out its three choices. init() hangs a ribbon and the buttons
 * on the board, or on the layer itself when there is no board picture. Resume and the back key
 * share one path, which closes the layer and tells the delegate. Quit only asks: the popup reports
 * back through the delegate methods, and its OK picks the way out from pauseType_, so the type and
 * the round must be set before the player can answer.
 */
#include "board/PauseLayer.h"

#include "board/DialogButton.h"
#include "board/DialogText.h"
#include "board/RoundExit.h"
#include "data/PvPUserModel.h"
#include "data/SoundManager.h"
#include "engine/scene/Director.h"
#include "online/UserManager.h"
#include "widgets/Pictures.h"
#include "widgets/PopupLayer.h"
#include "widgets/ScreenRoutes.h"

using namespace engine;

namespace {
constexpr ModalLayer::PopTimings kPop{0.1f, 0.15f, 0.1f};
constexpr float kTitleSize = 80;
}  // namespace

RefPtr<PauseLayer> PauseLayer::create() {
    auto layer = makeRef<PauseLayer>();
    layer->init();
    return layer;
}

// Back runs the resume handler rather than a bare close, so the delegate hears of it and the round
// does not stay paused. An alpha of 200 out of 255 leaves the round faintly visible behind.
PauseLayer::PauseLayer() : ModalLayer("PauseLayer", Color4B(0, 0, 0, 200)) {
    closesOnBack([this] { resumePressed(); });
}

void PauseLayer::init() {
    const Size visible = Director::getInstance()->getVisibleSize();
    board_ = pictures::panel("bg_popup.png");
    // Without its board the buttons still stand where the board would be.
    Node* board = this;
    // Positions below are fractions of this size, so they hold for the board and for the bare
    // screen alike.
    Size boardSize = visible;
    if (board_) {
        board_->setPosition(Vec2(visible.width / 2, visible.height / 2));
        addChild(board_);
        board = board_.get();
        boardSize = board_->getContentSize();
    }

    if (auto ribbon = pictures::sprite("sp_over_title.png")) {
        ribbon->setPosition(Vec2(boardSize.width / 2, boardSize.height));
        board->addChild(ribbon, 2);
        if (auto title = DialogText::title("PAUSE", kTitleSize)) {
            const Size r = ribbon->getContentSize();
            title->setPosition(Vec2(r.width / 2, r.height / 2));
            ribbon->addChild(title);
        }
    }

    struct Entry {
        const char* icon;
        int tag;
        // A fraction of the board's height: on a board 400 high the three buttons stand at 100,
        // 200 and 300.
        float height;
        void (PauseLayer::*pressed)();
    };
    // Resume goes on last, so where small pictures overlap the harmless button is on top.
    for (const Entry& e :
         {Entry{"sp_quit.png", kTagQuit, 0.25f, &PauseLayer::quitPressed},
          Entry{"sp_pause_setting.png", kTagSetting, 0.5f, &PauseLayer::settingPressed},
          Entry{"sp_resume.png", kTagResume, 0.75f, &PauseLayer::resumePressed}}) {
        // Copied out because the entries live in a temporary list that ends with the loop, while
        // the button's callback runs much later.
        auto pressed = e.pressed;
        if (ImageButton* b = DialogButton::add(board, DialogButton::kLongFrame, e.icon, e.tag,
                                               [this, pressed] { (this->*pressed)(); })) {
            b->setPosition(Vec2(boardSize.width / 2, e.height * boardSize.height));
        }
    }

    if (board_) popIn(board_.get(), kPop);
}

void PauseLayer::resumePressed() {
    close([this] {
        // Read when the callback runs, not when the button is pressed: the delegate must still
        // exist then or have been reset to null.
        if (delegate_) delegate_->pauseLayerDidExit(this);
    });
}

void PauseLayer::settingPressed() {
    // A layer on its way out must not open another dialog over itself.
    if (isClosing()) return;
    ScreenRoutes::openDialog(DialogRoute::Setting, this, kZOrder);
}

void PauseLayer::quitPressed() {
    if (isClosing()) return;
    auto popup = PopupLayer::createWithMessage("NOTICE!", "Do you want to quit your adventure?",
                                               "QUIT", "CANCEL", false);
    if (!popup) return;
    popup->setDelegate(this);
    popup->showIn(this, kZOrder);
}

// Cancel needs no work here: the pause layer was never closed, so it is simply there again.
void PauseLayer::popupLayerDidExit(PopupLayer*) {}

void PauseLayer::popupLayerDidOKClick(PopupLayer*) {
    if (isClosing()) return;
    SoundManager::sharedManager()->stopAllSound();
    // Each case leaves with the round's mode and level, which the fallback to a new round needs.
    // The default takes kPauseHome and any value without a case.
    switch (pauseType_) {
        case kPausePuzzle:
            RoundExit::leaveTo(this, SceneRoute::PuzzlesScreen, -1, mode_, model_);
            break;
        case kPauseCampaign:
            RoundExit::leaveTo(this, SceneRoute::CampaignMap, -1, mode_, model_);
            break;
        case kPauseBattle: {
            UserManager* user = UserManager::getInstance();
            // Without a known opponent there is nobody to report against, so the report is left
            // out, but the player still leaves for the lobby.
            if (PvPUserModel* opponent = user->getBattleOpponent()) {
                user->getEndBattleInfo(opponent->getUserID(), kAbandonedBattlePoints);
            }
            RoundExit::leaveTo(this, SceneRoute::BattleLobby, -1, mode_, model_);
            break;
        }
        default:
            RoundExit::leaveTo(this, SceneRoute::HomeMenu, -1, mode_, model_);
            break;
    }
}
