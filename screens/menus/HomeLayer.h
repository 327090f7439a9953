#pragma once
// HomeLayer: the home menu, where every visit to the game starts and every other screen comes
// back to. Six play-mode items stand on an arc around the single mode; a board at the bottom
// carries six option buttons (shop, profile or connect, settings, rankings, achievements, help)
// and slides shut under its round toggle; a login board offers "Connect" to guests; a banner ad
// raises the board when the platform shows one.
//
// Dialogs open over it at z-order 99 with this layer as their delegate; scene changes go
// behind the loading curtain (RoundExit). The screens that exist later (the connect dialog,
// the rankings, the campaign map, the puzzles screen, the battle lobby) are asked for through
// ScreenRoutes. A dialog that cannot be opened answers at once as if it had been closed, so
// the option buttons never stay marked for a dialog that is not there.
//
// The first start of a guest opens the connect dialog and leaves the option board open; a
// guest who has not played the tutorial gets its first two steps here (the single-mode button,
// then the item ring at z-order 10). Otherwise the board closes by itself, 3 s after the first
// start or at once on later ones.
//
// Node names (for scripted runs): the mode items "sp_single", "sp_battle", "sp_endless",
// "sp_campaign", "sp_puzzles", "sp_pvp" (after their icons, since two frames serve all six);
// the option buttons "sp_shop", "sp_profile" or "sp_connect", "sp_setting", "sp_ranking",
// "sp_achivement", "sp_help"; the toggle "btn_round"; the login board "sp_login_board".
//
// Everything it starts ends with it: actions and the keyed closing with its removal, the
// achievement observer with its destruction, the banner reply through its BridgeOwner.
// Main loop only.

#include <array>

#include "engine/base/Value.h"
#include "engine/math/Size.h"
#include "engine/math/Vec2.h"
#include "engine/scene/Scene.h"
#include "engine/sprite/Sprite.h"
#include "engine/ui/ImageButton.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemSprite.h"
#include "online/BridgeOwner.h"
#include "screens/battle/ConnectLayerDelegate.h"
#include "screens/battle/RankingLayerDelegate.h"
#include "screens/menus/HelpLayerDelegate.h"
#include "screens/menus/ItemsLayerDelegate.h"
#include "screens/menus/ProfileLayerDelegate.h"
#include "screens/menus/SettingLayerDelegate.h"
#include "screens/menus/ShopLayerDelegate.h"
#include "screens/progression/AchievementLayerDelegate.h"
#include "widgets/BaseLayer.h"
#include "widgets/PopupLayerDelegate.h"
#include "widgets/TranslateLayerDelegate.h"
#include "widgets/TutorialLayer.h"
#include "widgets/TutorialLayerDelegate.h"

class HomeLayer : public BaseLayer,
                  public SettingLayerDelegate,
                  public RankingLayerDelegate,
                  public ShopLayerDelegate,
                  public ConnectLayerDelegate,
                  public AchievementLayerDelegate,
                  public TranslateLayerDelegate,
                  public PopupLayerDelegate,
                  public ProfileLayerDelegate,
                  public HelpLayerDelegate,
                  public ItemsLayerDelegate,
                  public TutorialLayerDelegate {
public:
    // Mode items (children of the mode menu) by tag.
    enum ModeTag {
        kModeSingle,
        kModeBattle,
        kModeEndless,
        kModeCampaign,
        kModePuzzles,
        kModeGreyed
    };
    // Option buttons (children of the option board) by tag.
    enum OptionTag {
        kOptionShop,
        kOptionProfile,
        kOptionSettings,
        kOptionRankings,
        kOptionAchievements,
        kOptionHelp
    };
    static constexpr int kModeCount = 6;
    static constexpr int kOptionCount = 6;
    static constexpr int kTagToggle = 54;
    static constexpr int kTagLoginBoard = 542;
    // The warning badges: on the achievements button and on the toggle.
    static constexpr int kTagAchievementBadge = 1112;
    static constexpr int kTagToggleBadge = 1113;
    // The frame inside the option button in use.
    static constexpr int kTagPick = 1;
    static constexpr int kZOptionBoard = 2;
    static constexpr int kZTutorial = 10;
    static constexpr const char* kKeyHideOption = "kKeyHideOption";
    static constexpr const char* kMusic = "mfx_main_menu.m4a";
    static constexpr const char* kClickSound = "sfx_clickbutton.m4a";
    // How far a banner raises the option board.
    static constexpr float kBannerLift = 170;

    // A new scene holding one new home layer.
    static engine::RefPtr<engine::Scene> createScene();
    // Builds the whole menu (reading the player record as it is now); null only when the
    // option board picture is missing.
    static engine::RefPtr<HomeLayer> create();
    HomeLayer();
    // Hides the banner when one shows and drops the textures nothing uses any more.
    ~HomeLayer() override;

    // Opens the option board when it is closed, closes it when open (the argument is ignored).
    void setDisplayButton(bool unused);
    // Marks `button` (an option button) as the one in use: it is disabled and framed with
    // "sp_pick.png", every other option button enabled and unframed. With `inUse` false only
    // `button` goes back to normal.
    void setButtonEnable(engine::ImageButton* button, bool inUse);
    // `enable` true: all six enabled and unframed; false: all six disabled.
    void setButtonEnableAll(bool enable);

    // Give `node` (and what it draws with) the grey, glow or plain program of "gray.vsh" with
    // "example_greyScale.fsh", "bloom.fsh" or "example_normal.fsh". Null is ignored.
    static void graySprite(engine::Node* node);
    static void bloom(engine::Node* node);
    static void grayNormal(engine::Node* node);

    // The banner set-up's reply: a dictionary whose "success" is "true" shows the banner and
    // raises the board by kBannerLift; any other dictionary lowers a raised board. Anything
    // that is not a dictionary is ignored. `node` is not consulted.
    void onSetupBannerAdsCallback(engine::Node* node, const engine::Value& value);

    bool getIsOptionBoardOpen() const { return isOptionBoardOpen; }
    bool getIsBannerShown() const { return isBannerShown; }
    bool getIsBoardRaised() const { return isBoardRaised; }
    bool getIsTutorialMode() const { return isTutorialMode; }
    // True while the option board or its buttons are sliding: a press then may miss.
    bool isSliding() const;
    // Nothing is moving under a finger: no slide, no dialog of this screen popping in or out
    // (the tutorial's ring sits at z-order 10, below where scripted runs look for dialogs), and
    // the tutorial is not between steps.
    bool isIdle() const;

    engine::Sprite* getOptionBoard() const { return optionBoard.get(); }
    // Null for a tag outside 0 to 5.
    engine::ImageButton* getOptionButton(int tag) const;
    engine::MenuItemSprite* getModeItem(int tag) const;
    engine::ImageButton* getToggle() const { return toggle_.get(); }
    TutorialLayer* getTutorialLayer() const { return tutorialLayer.get(); }

    void onEnter() override;

    // --- the answers of what the home menu opens
    void itemsLayerLayerDidOK(ItemsLayer* layer) override;
    void itemsLayerLayerDidExit(ItemsLayer* layer) override;
    void tutorialLayerDidFinishStep(TutorialLayer* tutorial, int step) override;
    void connectLayerDidConnected(ConnectLayer* layer) override;
    void connectLayerDidConnectedFirstTime(ConnectLayer* layer) override;
    void connectLayerDidExit(ConnectLayer* layer) override;
    void shopLayerDidExit(ShopLayer* layer) override;
    void settingLayerDidExit(SettingLayer* layer) override;
    void rankingLayerDidExit(RankingLayer* layer) override;
    void achievementLayerDidExit(AchievementLayer* layer) override;
    void helpLayerDidExit(HelpLayer* layer) override;
    void profileLayerLayerDidExit(ProfileLayer* layer) override;
    // The only popup is the notice of the greyed mode: nothing to answer.
    void popupLayerDidOKClick(PopupLayer*) override {}
    void popupLayerDidExit(PopupLayer*) override {}

private:
    bool init();
    void addBackdrop();
    void addLoginBoard();
    void addOptionButtons();
    void addToggle();
    void addModeItems();
    engine::RefPtr<engine::ImageButton> makeOptionButton(int tag, const char* picture);
    // The badge goes while no achievement waits for its reward.
    void onAchievementChange(const engine::Value& finished);

    void startTutorial();
    // The connect dialog at z-order 99; the first start's form carries the re-connect message
    // when the stored session has expired. One that cannot open answers as closed at once.
    void openConnect(bool firstStart);
    void hideBanner();
    void showBannerAgain();
    // Where an option button stands with the board open.
    engine::Vec2 optionButtonHome(int tag) const;
    // The board's bottom edge (in visible coordinates), and sending it there.
    void moveBoardTo(float bottom, float delay);

    void modeItemPressed(int tag);
    void optionButtonReleased(int tag);
    void openShop(bool livesTab);
    // The curtain on this screen, then a new round of `mode`.
    void playRound(int mode);

    engine::Size visibleSize_;
    engine::Vec2 visibleOrigin_;
    engine::RefPtr<engine::Sprite> optionBoard;
    std::array<engine::RefPtr<engine::ImageButton>, kOptionCount> optionButtons;
    engine::RefPtr<engine::ImageButton> toggle_;
    engine::RefPtr<engine::Menu> modeMenu_;
    std::array<engine::RefPtr<engine::MenuItemSprite>, kModeCount> modeItems_;
    engine::RefPtr<TutorialLayer> tutorialLayer;
    bool isOptionBoardOpen = true;
    bool isBannerShown = false;
    bool isBoardRaised = false;
    bool isTutorialMode = false;
    // Where the board was last sent (its bottom edge), so moves never add up mid-slide.
    float boardBottom_ = 0;
    // Last: the banner reply goes before anything it touches.
    BridgeOwner bridgeOwner_;
};
