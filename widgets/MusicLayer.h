#pragma once
// MusicLayer: the endless mode's small chooser of a background tune or a natural sound to mix
// in. A transparent layer the size of its panel holds a scrolling column of the entries'
// names; the picked entry is highlighted and its file goes to the delegate, as music or as a
// sound depending on which list is shown.
//
// The entries are the model store's music or natural-sound list (dictionaries with "name",
// shown, and "file", passed on); an entry that is not a dictionary or has no file is left out.
// The layer swallows touches that begin on its panel and lets every other touch through to
// what lies beneath, so the screen behind stays playable; it never closes itself, its opener
// removes it. Cells are named "music_<i>" or "sound_<i>" for scripted runs.

#include <cstddef>
#include <string>

#include "engine/base/Value.h"
#include "engine/events/EventListener.h"
#include "engine/scene/LayerColor.h"
#include "engine/sprite/Scale9Sprite.h"
#include "engine/ui/TableView.h"
#include "widgets/MusicLayerDelegate.h"

class MusicLayer : public engine::LayerColor,
                   public engine::TableViewDataSource,
                   public engine::TableViewDelegate {
public:
    static constexpr long kNoSelection = -1;
    // The highlight of the selected entry, a child of its cell.
    static constexpr int kTagHighlight = 10;
    static constexpr float kCellHeight = 140.0f;

    // Empty until loadMusicOrSound. Null, with a log line, when the panel picture is missing.
    static engine::RefPtr<MusicLayer> create();
    MusicLayer();
    ~MusicLayer() override;

    // Shows the music list (true) or the natural-sound list (false) of the model store, with
    // nothing selected.
    void loadMusicOrSound(bool music);
    bool isMusicList() const { return music_; }

    // Not owned, may be null (a touched entry is then only marked). It is called from a cell
    // tap of this layer, so a delegate that owns the layer's parent is alive when it hears.
    void setDelegate(MusicLayerDelegate* delegate) { delegate_ = delegate; }
    MusicLayerDelegate* getDelegate() const { return delegate_; }

    // The index of the last touched entry, kNoSelection before any.
    long getSelectedIndex() const { return selected_; }
    const engine::ValueArray& getEntries() const { return entries_; }
    engine::Scale9Sprite* getPanel() const { return panel_.get(); }
    engine::TableView* getTable() const { return table_.get(); }

    engine::Size cellSizeForTable(engine::TableView*) override { return cellSize_; }
    engine::RefPtr<engine::TableViewCell> tableCellAtIndex(engine::TableView* table,
                                                           size_t idx) override;
    size_t numberOfCellsInTableView(engine::TableView*) override { return entries_.size(); }
    void tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) override;

    void onEnter() override;

private:
    bool init();
    bool touchBegan(const engine::Touch& touch);
    void touchIgnored(const engine::Touch&) {}

    MusicLayerDelegate* delegate_ = nullptr;
    bool music_ = true;
    engine::ValueArray entries_;
    long selected_ = kNoSelection;
    engine::Size cellSize_;
    engine::RefPtr<engine::Scale9Sprite> panel_;
    engine::RefPtr<engine::TableView> table_;
    engine::RefPtr<engine::EventListenerTouchOneByOne> touchListener_;
};
