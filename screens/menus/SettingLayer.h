#pragma once
// SettingLayer: the settings panel, opened from the home menu and from the pause screen.
//
// Two switches act on the sound manager at once: "SOUND" (effects) and "MUSIC". Three options
// live in the player record: "Show stones preview" ("preview"), "Receive notification when
// life recovered" ("pushnotification") and "Receive notification when other player beat you on
// Battle Mode" ("get_push"); each change is saved locally (with the version bump) and sent to
// the game server. Every switch is a two-state toggle whose index is what is stored: index 1
// means effects off, music off, or option on. The panel also shows the app's version and build
// as the loading screen received them from the platform (AdsManager). The exit button pops the
// board out, tells the delegate and removes the panel.
//
// Node names: "SettingLayer"; the toggles "sound", "music", "option_preview", "option_life",
// "option_battle"; the exit "btn_exit".

#include "engine/scene/Node.h"
#include "engine/sprite/Scale9Sprite.h"
#include "engine/text/Label.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemToggle.h"
#include "screens/menus/SettingLayerDelegate.h"
#include "widgets/ModalLayer.h"

class SettingLayer : public ModalLayer {
public:
    // Toggle tags; the exit button is tag 1 too, on the board rather than in the menu.
    static constexpr int kTagExit = 1;
    static constexpr int kTagPreview = 1;
    static constexpr int kTagLifeNotification = 2;
    static constexpr int kTagBattleNotification = 3;
    static constexpr int kTagSound = 12;
    static constexpr int kTagMusic = 13;

    // Null, with a log line, when the board picture "bg_popup.png" is missing. The caller sets
    // the delegate and adds the panel at z-order 99 (showIn).
    static engine::RefPtr<SettingLayer> create();
    SettingLayer();
    // Not owned, may be null.
    void setDelegate(SettingLayerDelegate* delegate) { delegate_ = delegate; }
    SettingLayerDelegate* getDelegate() const { return delegate_; }

    // Sends the screen name.
    void onEnter() override;

    // A toggle is null when its pictures are missing, the version when its font is.
    engine::Scale9Sprite* getBoard() const { return board_.get(); }
    engine::MenuItemToggle* getToggle(int tag) const;
    engine::Label* getVersionLabel() const { return version_.get(); }

protected:
    SettingLayerDelegate* delegate_ = nullptr;

private:
    bool init();
    void addTitle();
    // The "SOUND" or "MUSIC" line at `heightPart` of the board; the toggle's lower edge.
    float addSwitchLine(const char* text, float heightPart, int tag, const char* on,
                        const char* off, const char* name, bool isOff);
    // The three option lines below `top`, each label wrapped beside its toggle; every label is
    // drawn at one common scale small enough for the stack to stay above the version text.
    void addOptionLines(float top);
    engine::RefPtr<engine::MenuItemToggle> makeToggle(int tag, const char* first,
                                                      const char* second, const char* name,
                                                      size_t index);
    void togglePressed(engine::MenuItemToggle* toggle);
    void exitPressed();

    engine::RefPtr<engine::Scale9Sprite> board_;
    engine::RefPtr<engine::Menu> menu_;
    engine::RefPtr<engine::Label> version_;
    bool exiting_ = false;
};
