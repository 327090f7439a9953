#pragma once
// BattleListDialog: what the battle lobby's list dialogs (the history and the honor board) have
// in common. It builds the panel with its title plate, the paper, an optional caption, the list
// board holding a table of rows (one dictionary each), the close button and the busy
// indicator; it owns the rows and names and fills the cells; and it closes the dialog.
//
// A dialog derives, calls build() from its create(), starts the busy indicator and its request,
// and hands the rows it read from the answer to showRows(), which reloads the table and stops
// the busy indicator. It draws a row in fillRow(); the separator under every row but the last
// comes from here, as do avatarFrame() and label() for the parts both dialogs' rows show.
//
// The dialog appears at once. The close button (tag 5, "btn_exit") plays the click, pops the
// panel out (to 1.1 in 0.05 s, then to 0.01 in 0.1 s), then runs didExit(), which tells the
// dialog's delegate, and the dialog removes itself. Touches and keys stop at the dialog; while
// the busy indicator turns nothing in the dialog can be pressed either.

#include <cstddef>
#include <string>

#include "engine/base/Value.h"
#include "engine/math/Color.h"
#include "engine/sprite/Scale9Sprite.h"
#include "engine/sprite/Sprite.h"
#include "engine/text/Label.h"
#include "engine/ui/ImageButton.h"
#include "engine/ui/TableView.h"
#include "widgets/LoadingSpinner.h"
#include "widgets/ModalLayer.h"

class BattleListDialog : public ModalLayer,
                         public engine::TableViewDataSource,
                         public engine::TableViewDelegate {
public:
    static constexpr int kTagExit = 5;
    static constexpr float kCellHeight = 260.0f;
    static constexpr engine::Color4B kBrown{81, 23, 0, 255};

    // The rows shown, in order.
    const engine::ValueArray& getRows() const { return rows_; }
    engine::Scale9Sprite* getPanel() const { return panel_.get(); }
    // Null without its font, or for a dialog without a caption.
    engine::Label* getCaption() const { return caption_.get(); }
    engine::TableView* getTable() const { return table_.get(); }
    LoadingSpinner* getSpinner() const { return spinner_.get(); }
    engine::ImageButton* getExitButton() const { return exit_.get(); }

    // --- the table
    engine::Size cellSizeForTable(engine::TableView*) override { return cellSize_; }
    engine::RefPtr<engine::TableViewCell> tableCellAtIndex(engine::TableView* table,
                                                           size_t idx) override;
    size_t numberOfCellsInTableView(engine::TableView*) override { return rows_.size(); }
    // Rows are only read, not pressed.
    void tableCellTouched(engine::TableView*, engine::TableViewCell*) override {}

protected:
    // `name`: the class name (node name and screen name); cells are named `cellPrefix` + index.
    BattleListDialog(const std::string& name, std::string cellPrefix);

    // Builds everything and records the screen name. `caption` empty: none. False, with a log
    // line, when the panel picture "bg_popup.png" is missing.
    bool build(const std::string& titlePicture, const std::string& caption);
    // Replaces the rows, reloads the table and stops the busy indicator.
    void showRows(engine::ValueArray rows);

    // Draws one row into an empty cell of cellSize().
    virtual void fillRow(engine::Node* cell, const engine::Value& row, size_t idx) = 0;
    // Tells the delegate; the dialog is still on stage.
    virtual void didExit() = 0;

    engine::Size cellSize() const { return cellSize_; }
    // The avatar frame "sp_avatar.png", anchored at its left middle at `at` in `cell`, with the
    // picture of `url` in it at 0.9 of the frame's height; null without the frame picture.
    static engine::RefPtr<engine::Sprite> avatarFrame(engine::Node* cell, const std::string& url,
                                                      engine::Vec2 at);
    // A label in `color`, outlined in `outline` when `outlineWidth` > 0; null without the font.
    static engine::RefPtr<engine::Label> label(const std::string& text, const char* font,
                                               float size, engine::Color4B color,
                                               engine::Color4B outline = kBrown,
                                               int outlineWidth = 0);

private:
    void onClickExit();

    std::string className_;
    std::string cellPrefix_;
    engine::ValueArray rows_;
    engine::Size cellSize_;
    engine::RefPtr<engine::Scale9Sprite> panel_;
    engine::RefPtr<engine::Label> caption_;
    engine::RefPtr<engine::TableView> table_;
    engine::RefPtr<LoadingSpinner> spinner_;
    engine::RefPtr<engine::ImageButton> exit_;
};
