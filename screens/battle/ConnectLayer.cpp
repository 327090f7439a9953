/*
 * Shows the login offer, starts the login and turns its outcome into delegate calls and a popup.
 * init() builds the paper from the top down, addButtons() from the bottom up, and two
 * notifications are routed into loginFinished(). That method acts only while loginPending_ is set,
 * which the login button does and the first outcome undoes. The dialog goes either through the
 * guest button's pop-out or through OK on a success popup, and both report connectLayerDidExit().
 */
#include "screens/battle/ConnectLayer.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "data/NotificationNames.h"
#include "engine/scene/Director.h"
#include "engine/ui/ImageButton.h"
#include "online/UserManager.h"
#include "widgets/LayoutFit.h"
#include "widgets/Pictures.h"

using namespace engine;

namespace {
constexpr Color4B kDim(0, 0, 0, 200);
constexpr Color4B kBrown(81, 23, 0, 255);
constexpr Color4B kRed(255, 0, 0, 255);
constexpr Color4B kWhite(255, 255, 255, 255);
constexpr const char* kPaperPicture = "sp_puzzle_paper.png";
constexpr const char* kFont = "Charcuterie_Flared.ttf";
// The paper is drawn this much taller than its picture, for the buttons.
constexpr float kExtraHeight = 100;
// The guest's way out: up to 1.1 in 0.05 s, then down to 0.1 in 0.1 s.
constexpr ModalLayer::PopTimings kPopOut{0.1f, 0.1f, 0.05f};
// Gaps of the layout, top to bottom.
constexpr float kTopMargin = 60, kRewardGap = 20, kBottomMargin = 40, kButtonGap = 20;

constexpr const char* kExpiredText =
    "Your Facebook session was expired. Please re-connect to continue!";
constexpr const char* kInviteText =
    "You should login to compare your score with friends and save your progress!";

// Null without the font; callers check, and the layout goes on without that text.
RefPtr<Label> label(const std::string& text, float size, Color4B colour) {
    auto l = Label::createWithTTF(text, kFont, size, Size(0, 0), TextHAlignment::Center);
    if (l) l->setTextColor(colour);
    return l;
}

// A missing node counts as height 0. The bounding box includes the scale, so a shrunken label
// counts at its drawn size.
float heightOf(const Node* node) {
    return node ? node->getBoundingBox().size.height : 0;
}
}  // namespace

RefPtr<ConnectLayer> ConnectLayer::create(bool expired) {
    auto layer = makeRef<ConnectLayer>();
    if (!layer->init(expired)) return nullptr;
    return layer;
}

ConnectLayer::ConnectLayer() : ModalLayer("ConnectLayer", kDim) {}

// The popup's delegate is cleared only while it is still this dialog, so one set by somebody else
// stays.
ConnectLayer::~ConnectLayer() {
    // The popup sits on the parent and may answer after the dialog has gone.
    if (popup_ && popup_->getDelegate() == this) popup_->setDelegate(nullptr);
}

bool ConnectLayer::init(bool expired) {
    expired_ = expired;
    panel_ = pictures::panel(kPaperPicture);
    if (!panel_) {
        std::fprintf(stderr, "tarnwick: the connect picture %s is missing\n", kPaperPicture);
        return false;
    }
    const Size visible = Director::getInstance()->getVisibleSize();
    const Size picture = panel_->getContentSize();
    // The size is final from here on; addButtons() reads it again from the panel.
    panel_->setPreferredSize(Size(picture.width, picture.height + kExtraHeight));
    panel_->setPosition(Vec2(visible.width / 2, visible.height / 2));
    addChild(panel_, 1);
    const Size p = panel_->getContentSize();

    // The top edge of the space still free, moving down as parts are placed. On a paper 700 high
    // it starts at 640; a message 120 high brings it to 520, and a reward row 60 high is then
    // centred at 520 - 20 - 30 = 470.
    float below = p.height - kTopMargin;
    message_ = label(expired ? kExpiredText : kInviteText, 52, kBrown);
    if (message_) {
        // The width limit comes before the height is measured, because wrapping decides how many
        // lines there are.
        message_->setMaxLineWidth(0.85f * p.width);
        message_->setAnchorPoint(Vec2(0.5f, 1));
        message_->setPosition(Vec2(p.width / 2, below));
        panel_->addChild(message_, 2, "message");
        below -= heightOf(message_.get());
    }
    if (!expired) {
        // The reward line and its gem, centred together under the message.
        auto reward =
            label("Your reward for first login: " + std::to_string(kFirstLoginGems), 52, kRed);
        auto gem = pictures::sprite("sp_gem_1.png");
        const float gemWidth = gem ? gem->getContentSize().width : 0;
        // The line keeps inside the paper, with the gem beside it.
        if (reward) {
            // The label's own height is passed as the limit, so only the width can make it shrink:
            // on a paper 600 wide with a gem of 80 it gets 540 - 80 - 10 = 450.
            layout::shrinkToFit(reward.get(), Size(0.9f * p.width - gemWidth - 10,
                                                   reward->getContentSize().height));
        }
        const float rewardWidth = reward ? reward->getBoundingBox().size.width : 0;
        const float rowHeight = std::max(heightOf(reward.get()), heightOf(gem.get()));
        const float y = below - kRewardGap - rowHeight / 2;
        // Text, a gap of 10 and gem are centred as one row. With a paper of 600, text of 400 and
        // gem of 80, x is 55: the text ends at 455, the gem runs from 465 to 545, and 55 is left
        // on the right.
        float x = (p.width - rewardWidth - gemWidth - 10) / 2;
        if (reward) {
            reward->setAnchorPoint(Vec2(0, 0.5f));
            reward->setPosition(Vec2(x, y));
            panel_->addChild(reward, 2, "reward");
            x += rewardWidth + 10;
        }
        if (gem) {
            gem->setAnchorPoint(Vec2(0, 0.5f));
            gem->setPosition(Vec2(x, y));
            panel_->addChild(gem, 2, "sp_gem_1");
        }
    }
    addButtons();
    setPopOut(panel_.get(), kPopOut);

    spinner_ = LoadingSpinner::create();
    if (spinner_) addChild(spinner_, LoadingSpinner::kZOrder);

    // Only a true bool counts as connected; a value of another type is handled as a failed login.
    observe(NotificationNames::kLoginToGame,
            [this](const Value& value) { loginFinished(value.isBool() && value.asBool(), false); });
    // The value is not looked at: this notification by itself means a successful first login.
    observe(NotificationNames::kLoginToGameFirstTime,
            [this](const Value&) { loginFinished(true, true); });
    return true;
}

void ConnectLayer::addButtons() {
    const Size p = panel_->getContentSize();
    auto make = [this](const char* picture, const char* name, int tag) {
        auto button = pictures::button(picture);
        if (!button) return button;
        button->setTag(tag);
        // The tag is captured by value, so one handler serves both buttons. It acts on the
        // release, not on the first touch.
        button->addTouchEventListener([this, tag](ImageButton*, TouchEventType type) {
            if (type == TouchEventType::Ended) buttonPressed(tag);
        });
        panel_->addChild(button, 3, name);
        return button;
    };
    // Stacked from the paper's bottom: the guest button, then the login button over it.
    float y = kBottomMargin;
    if (auto guest = make("btn_green.png", "btn_green", kTagGuest)) {
        const float h = guest->getContentSize().height;
        guest->setPosition(Vec2(p.width / 2, y + h / 2));
        y += h + kButtonGap;
        if (auto caption = label("Play as Guest", 55, kWhite)) {
            layout::shrinkToFit(caption.get(), Size(0.9f * guest->getContentSize().width, h));
            guest->setTitleNode(caption);
        }
    }
    if (auto login = make("facebook-login-blue.png", "facebook-login-blue", kTagLogin)) {
        login->setPosition(Vec2(p.width / 2, y + login->getContentSize().height / 2));
    }
}

void ConnectLayer::buttonPressed(int tag) {
    if (isClosing()) return;
    playClickSound();
    if (tag == kTagLogin) {
        // The flag, the spinner and the delegate call come before loginFacebook(), so an outcome
        // that arrives during that call is still accepted, stops a spinner already started and
        // reaches the delegate after the choice.
        loginPending_ = true;
        if (spinner_) spinner_->startAnimating();
        if (delegate_) delegate_->connectLayerDidChoseConnected(this);
        UserManager::getInstance()->loginFacebook();
    } else if (tag == kTagGuest) {
        // The delegate hears of the exit only after the pop-out, through the callback.
        close([this] {
            if (delegate_) delegate_->connectLayerDidExit(this);
        });
    }
}

void ConnectLayer::loginFinished(bool connected, bool firstTime) {
    if (!loginPending_) return;
    // Cleared before anything is reported, so if both notifications come for one login, only the
    // first is answered. The delegate is told before the popup shows.
    loginPending_ = false;
    if (spinner_) spinner_->stopAnimating();
    if (firstTime) {
        if (delegate_) delegate_->connectLayerDidConnectedFirstTime(this);
        // The 10 is plain text here, while the reward line in init() takes its number from
        // kFirstLoginGems.
        showPopup("Congratulations!", "You were added 10 gems for first login!\nEnjoy now!",
                  kTagSuccessPopup);
    } else if (connected) {
        if (delegate_) delegate_->connectLayerDidConnected(this);
        showPopup("Success!", "Login successfully!", kTagSuccessPopup);
    } else {
        if (delegate_) delegate_->connectLayerDidConnecteError(this);
        showPopup("Failed!", "Login failed!\nPlease try again later", kTagFailurePopup);
    }
}

void ConnectLayer::showPopup(const std::string& title, const std::string& message, int tag) {
    auto popup = PopupLayer::createWithMessage(title, message, "OK", "", true);
    if (!popup) return;
    // An earlier popup is unhooked before it is replaced, so its OK no longer reaches this dialog.
    // popup_ tracks just the newest one, which is the one the destructor detaches.
    if (popup_ && popup_->getDelegate() == this) popup_->setDelegate(nullptr);
    popup_ = popup;
    popup->setTag(tag);
    popup->setDelegate(this);
    // Over the dialog, beside it: a dialog not (yet) on a parent keeps the popup itself.
    popup->showIn(getParent() ? getParent() : this, kPopupZOrder);
}

void ConnectLayer::popupLayerDidOKClick(PopupLayer* popup) {
    // While the dialog is closing, the guest button's callback will report the exit, so this path
    // must not report it too.
    if (!popup || popup->getTag() != kTagSuccessPopup || isClosing()) return;
    // The delegate may drop the last other reference to the dialog.
    RefPtr<ConnectLayer> keep(this);
    // Unhooked first, so another OK on the same popup cannot report the exit twice.
    popup->setDelegate(nullptr);
    if (delegate_) delegate_->connectLayerDidExit(this);
    // The delegate may already have taken the dialog off its parent in the call above.
    if (getParent()) removeFromParent();
}
