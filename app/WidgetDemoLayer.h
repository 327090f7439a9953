#pragma once
// WidgetDemoLayer: a test bench for the shared screen pieces of widgets/, opened with
// `--demo widgets` until real screens use them all. A plain backdrop, a column of caption buttons
// and a status line saying what the last piece answered. Each button opens one piece the way a
// screen will: a single-button and a two-button popup, the busy indicator for two seconds, a
// grid of numbered cells in a dialog, the whole tutorial from step 1 to the last mode page, the
// loading curtain, the shop, and the item ring, whose OK starts a single round the way the home
// menu will. What the shop and the ring change is the player's own (bought items, the chosen
// list); scripted runs photograph the bench (tests/app/widget_demo.script) and use it to buy and
// choose items before a round.

#include <functional>
#include <string>

#include "engine/text/Label.h"
#include "engine/ui/TableView.h"
#include "screens/menus/ItemsLayerDelegate.h"
#include "screens/menus/ShopLayerDelegate.h"
#include "widgets/BaseLayer.h"
#include "widgets/LoadingSpinner.h"
#include "widgets/ModalLayer.h"
#include "widgets/PopupLayerDelegate.h"
#include "widgets/TutorialLayer.h"
#include "widgets/TutorialLayerDelegate.h"

class WidgetDemoLayer : public BaseLayer,
                        public PopupLayerDelegate,
                        public TutorialLayerDelegate,
                        public ShopLayerDelegate,
                        public ItemsLayerDelegate {
public:
    // Seconds the busy indicator turns before it stops by itself.
    static constexpr float kSpinnerSeconds = 2.0f;
    // The pause before the next tutorial step, as the play screen will take for its board move.
    static constexpr float kTutorialPauseSeconds = 1.0f;
    // How long step 2 shows before the bench ends it: its item dialog does not exist yet.
    static constexpr float kItemChoiceSeconds = 2.0f;

    // Null when the button picture or the font is missing.
    static engine::RefPtr<WidgetDemoLayer> create();
    WidgetDemoLayer() = default;

    void popupLayerDidExit(PopupLayer* popup) override;
    void popupLayerDidOKClick(PopupLayer* popup) override;
    void tutorialLayerDidFinishStep(TutorialLayer* tutorial, int step) override;
    void tutorialLayerDidFinishAll(TutorialLayer* tutorial) override;
    void shopLayerDidExit(ShopLayer* shop) override;
    // OK on the ring: a single round with the items chosen.
    void itemsLayerLayerDidOK(ItemsLayer* items) override;
    void itemsLayerLayerDidExit(ItemsLayer* items) override;

private:
    // The tutorial page after `step` in the bench's run through: 1 to 15, then the mode pages
    // 30, 40, 53 and 60; 0 after the last.
    static int tutorialStepAfter(int step);

    bool init();
    // A caption button of the column, named `name` for scripted runs.
    void addButton(const std::string& name, const std::string& caption, float y,
                   std::function<void()> pressed);
    void setStatus(const std::string& text);

    void showPopup(bool singleButton);
    void showSpinner();
    void showGrid();
    void startTutorial();
    void showTutorialStep(int step);
    // Shows `step` after the pause, or takes the overlay away for 0.
    void showTutorialStepLater(int step);
    void showCurtain();
    void showShop();
    void showItems();

    LoadingSpinner* spinner_ = nullptr;  // a child, for the life of the bench
    TutorialLayer* tutorial_ = nullptr;  // a child while the tutorial runs
    engine::RefPtr<engine::Label> status_;
};

// GridDemoLayer: the bench's dialog around a GridView: twenty numbered cells two to a row on a
// panel that scrolls, and a close button. A cell tap is reported on the bench's status line.
class GridDemoLayer : public ModalLayer,
                      public engine::TableViewDataSource,
                      public engine::TableViewDelegate {
public:
    static constexpr size_t kCells = 20;
    static constexpr int kColumns = 2;

    // `tapped` hears the index of a tapped cell; null when a picture or the font is missing.
    static engine::RefPtr<GridDemoLayer> create(std::function<void(size_t)> tapped);
    GridDemoLayer() : ModalLayer("GridDemoLayer", engine::Color4B(0, 0, 0, 150)) {}

    engine::Size cellSizeForTable(engine::TableView*) override;
    engine::RefPtr<engine::TableViewCell> tableCellAtIndex(engine::TableView* table,
                                                           size_t idx) override;
    size_t numberOfCellsInTableView(engine::TableView*) override { return kCells; }
    void tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) override;

private:
    bool init(std::function<void(size_t)> tapped);

    std::function<void(size_t)> tapped_;
};
