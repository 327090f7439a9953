/*
 * Builds a modal message box out of pictures and labels, and turns a button press into one
 * delegate call. Construction runs from createWithMessage through init, where the board comes
 * first because the other parts hang from it and are placed by its final size. A press passes from
 * the button's listener to buttonPressed and on to close, whose call-back picks the delegate's
 * method by the button's tag. setTextAlignment works on the finished box and touches only the
 * message.
 */
#include "widgets/PopupLayer.h"

#include <cstdio>

#include "engine/scene/Director.h"
#include "widgets/Pictures.h"

using namespace engine;

namespace {
constexpr Color4B kDim(0, 0, 0, 150);
constexpr Color4B kMessageColor(81, 23, 0, 255);
constexpr Color4B kTitleColor(255, 235, 155, 255);
constexpr Color4B kTitleOutline(40, 14, 4, 255);
constexpr ModalLayer::PopTimings kPop{0.01f, 0.1f, 0.05f};
// The buttons stand this far either side of the board's centre.
constexpr float kButtonGap = 40.0f;
constexpr const char* kButtonPicture = "btn_short_button.png";
}  // namespace

RefPtr<PopupLayer> PopupLayer::createWithMessage(const std::string& title,
                                                 const std::string& message,
                                                 const std::string& /*okCaption*/,
                                                 const std::string& /*cancelCaption*/,
                                                 bool singleButton) {
    auto popup = makeRef<PopupLayer>();
    if (!popup->init(title, message, singleButton)) return nullptr;
    return popup;
}

PopupLayer::PopupLayer() : ModalLayer("PopupLayer", kDim) {}

bool PopupLayer::init(const std::string& title, const std::string& message, bool singleButton) {
    const Size visible = Director::getInstance()->getVisibleSize();
    const float w = visible.width, h = visible.height;

    board_ = pictures::panel("bg_popup.png");
    // Both buttons use this one picture, so it is checked before any part is attached; makeButton
    // would otherwise return null twice and leave nothing to press.
    if (!board_ || !pictures::frame(kButtonPicture)) {
        std::fprintf(stderr, "tarnwick: the popup pictures bg_popup.png or %s are missing\n",
                     kButtonPicture);
        return false;
    }
    // A provisional height: the message wraps by the board's width, and the lasting height is set
    // once the message has been measured.
    board_->setPreferredSize(Size(board_->getContentSize().width, 0.3f * h));
    board_->setPosition(Vec2(w / 2, h / 2));
    addChild(board_);
    const float boardWidth = board_->getContentSize().width;

    paper_ = pictures::panel("sp_papersmall.png");
    if (paper_) board_->addChild(paper_);

    // Wrapped before it is measured, so a long message makes the board taller.
    message_ = Label::createWithTTF(message, "Charcuterie_Flared.ttf", 60, Size(0, 0),
                                    TextHAlignment::Center);
    float messageHeight = 0;
    if (message_) {
        message_->setTextColor(kMessageColor);
        message_->setMaxLineWidth(0.88f * boardWidth);
        messageHeight = message_->getContentSize().height;
        board_->addChild(message_, 1);
    }
    // With a visible height of 1920 and a message 200 high the board gets 480 + 200 = 680, the
    // paper 580, and the message sits at 0.6 * 680 = 408. The positions below use this height, so
    // they have to come after it.
    const float boardHeight = 0.25f * h + messageHeight;
    board_->setPreferredSize(Size(boardWidth, boardHeight));
    if (paper_) {
        paper_->setPreferredSize(Size(0.93f * boardWidth, boardHeight - 100));
        paper_->setPosition(Vec2(boardWidth / 2, 0.48f * boardHeight));
    }
    if (message_) message_->setPosition(Vec2(boardWidth / 2, 0.6f * boardHeight));

    // The title is a child of the ribbon, so without the ribbon picture title_ stays null too.
    if (auto ribbon = pictures::sprite("sp_over_title.png")) {
        ribbon->setPosition(Vec2(boardWidth / 2, boardHeight));
        board_->addChild(ribbon, 2);
        title_ = Label::createWithTTF(title, "Charcuterie_Block_Bold.ttf", 76, Size(0, 0),
                                      TextHAlignment::Center);
        if (title_) {
            title_->setTextColor(kTitleColor);
            title_->enableOutline(kTitleOutline, 3);
            const Size r = ribbon->getContentSize();
            title_->setPosition(Vec2(r.width / 2, r.height / 2));
            ribbon->addChild(title_);
        }
    }

    cancel_ = makeButton("sp_cancel.png", kTagCancel, kNameCancel);
    if (cancel_) {
        // Anchored at its inner edge, so the gap holds whatever the picture's width: on a board
        // 900 wide cancel ends at 410 and OK starts at 490.
        cancel_->setAnchorPoint(Vec2(1, 0.5f));
        cancel_->setPosition(Vec2(boardWidth / 2 - kButtonGap, 0));
        cancel_->setVisible(!singleButton);
    }
    ok_ = makeButton("sp_ok.png", kTagOK, kNameOK);
    if (ok_) {
        if (singleButton) {
            ok_->setAnchorPoint(Vec2(0.5f, 0.5f));
            ok_->setPosition(Vec2(boardWidth / 2, 0));
        } else {
            ok_->setAnchorPoint(Vec2(0, 0.5f));
            ok_->setPosition(Vec2(boardWidth / 2 + kButtonGap, 0));
        }
    }

    popIn(board_.get(), kPop);
    return true;
}

RefPtr<ImageButton> PopupLayer::makeButton(const std::string& picture, int tag, const char* name) {
    auto button = pictures::button(kButtonPicture);
    if (!button) return nullptr;
    button->setScale(0.8f);
    button->setTitleNode(pictures::sprite(picture));
    button->addTouchEventListener([this, tag](ImageButton*, TouchEventType type) {
        if (type == TouchEventType::Ended) buttonPressed(tag);
    });
    board_->addChild(button, 3, name);
    button->setTag(tag);
    return button;
}

void PopupLayer::buttonPressed(int tag) {
    // A second press during the pop-out is dropped, so the delegate gets one answer.
    if (isClosing()) return;
    playClickSound();
    // delegate_ is read when the call-back runs, not at the press, so a delegate cleared during
    // the pop-out is not called.
    close([this, tag] {
        if (!delegate_) return;
        if (tag == kTagOK) {
            delegate_->popupLayerDidOKClick(this);
        } else {
            delegate_->popupLayerDidExit(this);
        }
    });
}

void PopupLayer::setTextAlignment(TextHAlignment alignment) {
    if (!message_) return;
    // On a board 1000 wide the lines start at 110 and wrap at 780, so they end by 890 and leave
    // 110 on the right.
    const float boardWidth = board_->getContentSize().width;
    message_->setAlignment(alignment);
    // Lines from 0.11 of the board keep the same room on the right, so they wrap narrower
    // (a line more fits in the board's spare height).
    message_->setMaxLineWidth(0.78f * boardWidth);
    message_->setAnchorPoint(Vec2(0, 0.5f));
    message_->setPositionX(0.11f * boardWidth);
}
