#pragma once
// ProfileLayer: the logged-in player's standing, opened from the home menu: the avatar and
// name, then one line each for the highest campaign level, the lives (with the time to the next
// life beside them), the gems, the finished achievements and the friends who play, and a button
// for inviting more friends.
//
// The lines are read from the player record when the dialog is made; while it is open the life
// line follows the life notification, the next-life label follows the countdown notice (hidden
// while lives are full) and the friends line follows the friend-list answer, which the dialog
// asks for when the user manager has no list yet. The exit button pops the board out, tells the
// delegate and removes the dialog. The opener adds it at z-order 99 (showIn).
//
// The invite button opens the invitations (DialogRoute::InviteFriend) over the dialog.

#include <string>

#include "engine/sprite/Scale9Sprite.h"
#include "engine/text/Label.h"
#include "engine/ui/ImageButton.h"
#include "online/ImageHelper.h"
#include "screens/menus/ProfileLayerDelegate.h"
#include "widgets/ModalLayer.h"

class ProfileLayer : public ModalLayer {
public:
    static constexpr int kTagExit = 1;
    static constexpr int kTagInvite = 2;
    // Scripted runs press the buttons by their pictures' names.
    static constexpr const char* kNameExit = "btn_exit";
    static constexpr const char* kNameInvite = "btn_invitefriends_normal";
    // From this many lives up the life line shows no maximum.
    static constexpr int kFullLives = 5;

    // Null, with a log line, when the board picture "bg_popup.png" is missing. The caller sets
    // the delegate and adds the dialog at z-order 99 (showIn).
    static engine::RefPtr<ProfileLayer> create();
    ProfileLayer();

    // Not owned, may be null (the dialog still closes).
    void setDelegate(ProfileLayerDelegate* delegate) { delegate_ = delegate; }
    ProfileLayerDelegate* getDelegate() const { return delegate_; }

    // The parts; labels are null when their font is missing, buttons when their picture is.
    engine::Scale9Sprite* getBoard() const { return board_.get(); }
    engine::Label* getNameLabel() const { return name_.get(); }
    engine::Label* getLevelLabel() const { return level_.get(); }
    engine::Label* getLifeLabel() const { return life_.get(); }
    engine::Label* getNextLifeLabel() const { return nextLife_.get(); }
    engine::Label* getGemLabel() const { return gem_.get(); }
    engine::Label* getAchievementLabel() const { return achievement_.get(); }
    engine::Label* getFriendsLabel() const { return friends_.get(); }
    ImageHelper* getAvatar() const { return avatar_.get(); }
    engine::ImageButton* getExitButton() const { return exit_.get(); }
    engine::ImageButton* getInviteButton() const { return invite_.get(); }

    // The life line for `lives`: "- Life: 7" above four, "- Life: 3/5" otherwise.
    static std::string lifeText(int lives);
    // The next-life text for a countdown value of `elapsed` seconds into the hour.
    static std::string nextLifeText(int elapsed);

protected:
    ProfileLayerDelegate* delegate_ = nullptr;

private:
    bool init();
    // Lays out what the paper holds from the top of the avatar frame down, the gaps included.
    void placeContent(engine::Node* paper, engine::Node* frame, engine::Node* line);
    void showLives();
    void showCountdown(const engine::Value& value);
    void showFriends();
    void exitPressed();
    void invitePressed();

    engine::RefPtr<engine::Scale9Sprite> board_;
    engine::RefPtr<engine::Label> name_;
    engine::RefPtr<engine::Label> level_;
    engine::RefPtr<engine::Label> life_;
    engine::RefPtr<engine::Label> nextLife_;
    engine::RefPtr<engine::Label> gem_;
    engine::RefPtr<engine::Label> achievement_;
    engine::RefPtr<engine::Label> friends_;
    engine::RefPtr<ImageHelper> avatar_;
    engine::RefPtr<engine::ImageButton> exit_;
    engine::RefPtr<engine::ImageButton> invite_;
};
