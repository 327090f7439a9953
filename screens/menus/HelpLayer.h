#pragma once
// HelpLayer: the help panel of the home menu: three pages of painted help (the basics, the
// support items, the modes) behind three tabs.
//
// Each page is one tall picture ("sp_help_basic.png", "sp_help_items.png", "sp_help_modes.png")
// in its own vertical scroll view without bounce, on the paper of the board; a page starts at
// the top of its picture. The panel opens on the basics. Pressing a tab shows its page; the
// page views keep where they were scrolled to. The exit button tells the delegate and removes
// the panel at once.
//
// Node names: "HelpLayer"; the tabs "tab_basic", "tab_items", "tab_modes"; the exit "btn_exit";
// the page views (not pressable) "page_basic", "page_items", "page_modes".

#include <vector>

#include "engine/sprite/Scale9Sprite.h"
#include "engine/ui/ImageButton.h"
#include "engine/ui/ScrollView.h"
#include "screens/menus/HelpLayerDelegate.h"
#include "widgets/ModalLayer.h"

class HelpLayer : public ModalLayer {
public:
    // The tabs and their page views share these tags.
    static constexpr int kTabBasics = 1;
    static constexpr int kTabItems = 2;
    static constexpr int kTabModes = 3;
    static constexpr int kTagExit = 5;
    static constexpr int kTagTabIcon = 1;

    // Null, with a log line, when the board picture "bg_popup.png" is missing. The caller sets
    // the delegate and adds the panel at z-order 99 (showIn).
    static engine::RefPtr<HelpLayer> create();
    HelpLayer();
    // Not owned, may be null.
    void setDelegate(HelpLayerDelegate* delegate) { delegate_ = delegate; }
    HelpLayerDelegate* getDelegate() const { return delegate_; }

    // Tab `tab` is raised, disabled (its disabled look is "tab_on.png") and shows its "_on"
    // icon; the others sit 30 lower, enabled, with their "_off" icons. Only the page view of
    // `tab` is visible. A tag that is no tab leaves every tab lowered and every page hidden.
    void setTabEnable(int tab);

    engine::Scale9Sprite* getBoard() const { return board_.get(); }
    // Null for a tag that is no tab, or when its picture is missing.
    engine::ImageButton* getTabButton(int tab) const;
    engine::ScrollView* getPageView(int tab) const;

protected:
    HelpLayerDelegate* delegate_ = nullptr;

private:
    bool init();
    void addTabs();
    void addPages(engine::Node* paper);
    void tabPressed(int tab);
    void exitPressed();

    engine::RefPtr<engine::Scale9Sprite> board_;
    std::vector<engine::RefPtr<engine::ImageButton>> tabs_;
    std::vector<engine::RefPtr<engine::ScrollView>> pages_;
};
