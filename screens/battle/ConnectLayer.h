#pragma once
// ConnectLayer: asks a guest to log in with the social network (or to go on as a guest) and
// reports the outcome; created "expired" it tells a player whose stored login was rejected to
// log in again.
//
// The login button turns the busy indicator and starts UserManager::loginFacebook; its outcome
// (a plain login, a first login with its reward gems, or a failure) stops the indicator, goes
// to the delegate and shows one message popup on the dialog's parent. Only the login this
// dialog started is answered, and only once: the manager may say "logged in" again later (each
// progress fetch of the session does), which must not bring a second popup. OK on a success
// popup closes the dialog; OK on the failure popup leaves it up for another try. The guest
// button pops the paper out and closes the dialog.
//
// CONTRACT: create(expired), setDelegate(), showIn(parent, 99). Node name "ConnectLayer";
// buttons "facebook-login-blue" (login, tag 2) and "btn_green" (play as guest, tag 1).
// Also named: the labels "message" and (not expired) "reward" with the gem "sp_gem_1".

#include "engine/sprite/Scale9Sprite.h"
#include "engine/text/Label.h"
#include "screens/battle/ConnectLayerDelegate.h"
#include "widgets/LoadingSpinner.h"
#include "widgets/ModalLayer.h"
#include "widgets/PopupLayer.h"
#include "widgets/PopupLayerDelegate.h"

class ConnectLayer : public ModalLayer, public PopupLayerDelegate {
public:
    static constexpr int kTagGuest = 1;
    static constexpr int kTagLogin = 2;
    // The popups: a success closes the dialog on OK, a failure does not.
    static constexpr int kTagSuccessPopup = 143;
    static constexpr int kTagFailurePopup = 223;
    static constexpr int kPopupZOrder = 100;
    static constexpr int kFirstLoginGems = 10;

    // Null, with a log line, when the paper picture is missing.
    static engine::RefPtr<ConnectLayer> create(bool expired);
    ConnectLayer();
    ~ConnectLayer() override;
    // Not owned, may be null.
    void setDelegate(ConnectLayerDelegate* delegate) { delegate_ = delegate; }
    ConnectLayerDelegate* getDelegate() const { return delegate_; }

    bool isExpired() const { return expired_; }
    engine::Scale9Sprite* getPanel() const { return panel_.get(); }
    LoadingSpinner* getSpinner() const { return spinner_.get(); }
    // Null when the font is missing.
    engine::Label* getMessageLabel() const { return message_.get(); }
    // From the login button until its outcome came.
    bool isLoginPending() const { return loginPending_; }

    void popupLayerDidExit(PopupLayer*) override {}
    void popupLayerDidOKClick(PopupLayer* popup) override;

private:
    bool init(bool expired);
    void addButtons();
    void buttonPressed(int tag);
    // The outcome of the login under way; nothing when none is.
    void loginFinished(bool connected, bool firstTime);
    void showPopup(const std::string& title, const std::string& message, int tag);

    ConnectLayerDelegate* delegate_ = nullptr;
    bool expired_ = false;
    bool loginPending_ = false;
    engine::RefPtr<engine::Scale9Sprite> panel_;
    engine::RefPtr<engine::Label> message_;
    engine::RefPtr<LoadingSpinner> spinner_;
    // The last popup shown, whose delegate is this dialog: it lives on the parent and may
    // outlast the dialog, so the dialog unhooks itself when it goes.
    engine::RefPtr<PopupLayer> popup_;
};
