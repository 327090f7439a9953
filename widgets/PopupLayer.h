#pragma once
// PopupLayer: the game's one message box, for every notice, error and question: a title on a
// ribbon, a message on paper, an OK button and, unless it is the single-button form, a cancel
// button, over a black dim at opacity 150.
//
// The board grows with the message (a quarter of the screen plus the message's height), pops
// in when created and pops out when a button is pressed; then the delegate hears which one and
// the popup removes itself. A popup without a delegate still closes. While it is up it takes
// every touch and key (the back key does nothing). Callers add it at z-order 99 (showIn) and
// may tag it to tell several popups apart in the answers.

#include <string>

#include "engine/sprite/Scale9Sprite.h"
#include "engine/text/Label.h"
#include "engine/text/TextAlignment.h"
#include "engine/ui/ImageButton.h"
#include "widgets/ModalLayer.h"
#include "widgets/PopupLayerDelegate.h"

class PopupLayer : public ModalLayer {
public:
    static constexpr int kTagOK = 1;
    static constexpr int kTagCancel = 2;
    // The buttons' node names, for scripted runs: their pictures' names.
    static constexpr const char* kNameOK = "sp_ok";
    static constexpr const char* kNameCancel = "sp_cancel";

    // The captions are accepted for the callers' sake but not shown: the buttons carry pictures.
    // With `singleButton` only OK shows, centred. Null, with a log line, when the board or the
    // button picture is missing: a popup that cannot be closed would lock the screen.
    static engine::RefPtr<PopupLayer> createWithMessage(const std::string& title,
                                                        const std::string& message,
                                                        const std::string& okCaption,
                                                        const std::string& cancelCaption,
                                                        bool singleButton);
    PopupLayer();

    // Aligns the message's lines and anchors the message at its left middle, 0.11 of the board
    // width in; the default is centred lines, centred on the board.
    void setTextAlignment(engine::TextHAlignment alignment);

    // Not owned, may be null. It hears only from the popup's own pop-out, which ends with the
    // popup, so a delegate that is the popup's parent screen (the usual case) is always alive.
    void setDelegate(PopupLayerDelegate* delegate) { delegate_ = delegate; }
    PopupLayerDelegate* getDelegate() const { return delegate_; }

    // The parts; the labels are null when their font is missing.
    engine::Scale9Sprite* getBoard() const { return board_.get(); }
    engine::Scale9Sprite* getPaper() const { return paper_.get(); }
    engine::Label* getTitleLabel() const { return title_.get(); }
    engine::Label* getMessageLabel() const { return message_.get(); }
    engine::ImageButton* getOKButton() const { return ok_.get(); }
    engine::ImageButton* getCancelButton() const { return cancel_.get(); }

private:
    bool init(const std::string& title, const std::string& message, bool singleButton);
    engine::RefPtr<engine::ImageButton> makeButton(const std::string& picture, int tag,
                                                   const char* name);
    void buttonPressed(int tag);

    PopupLayerDelegate* delegate_ = nullptr;
    engine::RefPtr<engine::Scale9Sprite> board_;
    engine::RefPtr<engine::Scale9Sprite> paper_;
    engine::RefPtr<engine::Label> title_;
    engine::RefPtr<engine::Label> message_;
    engine::RefPtr<engine::ImageButton> ok_;
    engine::RefPtr<engine::ImageButton> cancel_;
};
