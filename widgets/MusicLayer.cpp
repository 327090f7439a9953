/*
 * Builds a panel with a scrolling table and serves as that table's data source and delegate at
 * once. Loading copies the playable entries and asks the table to reload; the table fetches its
 * cells back from here, and a tap on one reports the entry's file, then reloads to move the
 * highlight. Row numbers, the selection and the cell names all index the filtered copy, not the
 * store's list, so they have to change together.
 */
#include "widgets/MusicLayer.h"

#include <cstdio>

#include "data/ModelManager.h"
#include "engine/text/Label.h"
#include "engine/ui/WidgetTouch.h"
#include "widgets/Pictures.h"

using namespace engine;

namespace {
constexpr const char* kPanelPicture = "bg_list.png";
constexpr Color4B kNameColor(112, 54, 15, 255);
// Tags on a cell's children, distinct from each other and from kTagHighlight (10), because a
// reused cell's parts are found again by tag.
constexpr int kTagName = 11;
constexpr int kTagSeparator = 12;
}  // namespace

RefPtr<MusicLayer> MusicLayer::create() {
    auto layer = makeRef<MusicLayer>();
    if (!layer->init()) return nullptr;
    return layer;
}

MusicLayer::MusicLayer() {
    setColor(Color3B(0, 0, 0));
    setOpacity(0);
    touchListener_ =
        WidgetTouch::listenerFor(this, true, &MusicLayer::touchBegan, &MusicLayer::touchIgnored,
                                 &MusicLayer::touchIgnored, &MusicLayer::touchIgnored);
}

MusicLayer::~MusicLayer() {
    WidgetTouch::detach(touchListener_.get());
}

bool MusicLayer::init() {
    panel_ = pictures::panel(kPanelPicture);
    if (!panel_) {
        std::fprintf(stderr, "tarnwick: the music list picture %s is missing\n", kPanelPicture);
        return false;
    }
    // Sizes follow the panel picture: one of 400 x 600 gives a panel and layer of 500 x 800, cells
    // 480 wide and a table 680 high that starts 25 above the bottom edge.
    const Size picture = panel_->getContentSize();
    const Size size(picture.width + 100, picture.height + 200);
    panel_->setPreferredSize(size);
    panel_->setPosition(Vec2(size.width / 2, size.height / 2));
    setContentSize(size);
    addChild(panel_);

    cellSize_ = Size(size.width - 20, kCellHeight);
    table_ = TableView::create(this, Size(size.width - 20, 0.85f * size.height));
    table_->setDirection(ScrollViewDirection::Vertical);
    table_->setVerticalFillOrder(TableViewFillOrder::TopDown);
    table_->setDelegate(this);
    table_->setPosition(Vec2(10, 25));
    panel_->addChild(table_, 2);
    return true;
}

void MusicLayer::onEnter() {
    LayerColor::onEnter();
    // For this node, so the table's cells (in front of it) hear a touch before it is swallowed.
    WidgetTouch::attach(touchListener_, this);
}

void MusicLayer::loadMusicOrSound(bool music) {
    music_ = music;
    ModelManager* models = ModelManager::getInstance();
    const ValueArray& list = music ? models->getMusicList() : models->getSoundList();
    // A copy: the store may be dropped and loaded again while the list is open. The store keeps
    // every entry in its place in the file; only those with a file to play are offered.
    entries_.clear();
    for (const Value& entry : list) {
        if (!entry["file"].asString().empty()) entries_.push_back(entry);
    }
    selected_ = kNoSelection;
    table_->reloadData();
}

RefPtr<TableViewCell> MusicLayer::tableCellAtIndex(TableView* table, size_t idx) {
    // A cell is furnished once, when the table has none to reuse. A part whose picture or font
    // gives nothing is left out, and the lookups by tag below allow for that.
    RefPtr<TableViewCell> cell = table->dequeueCell();
    if (!cell) {
        cell = TableViewCell::create();
        const Vec2 middle(cellSize_.width / 2, cellSize_.height / 2);
        if (auto highlight = pictures::panel("sp_hightlight.png")) {
            highlight->setPreferredSize(cellSize_);
            highlight->setPosition(middle);
            cell->addChild(highlight, 1, kTagHighlight);
        }
        if (auto name = Label::createWithTTF("", "Charcuterie_Flared.ttf", 40)) {
            name->setTextColor(kNameColor);
            name->setPosition(middle);
            cell->addChild(name, 2, kTagName);
        }
        if (auto line = pictures::sprite("sp_line.png")) {
            line->setPosition(Vec2(cellSize_.width / 2, 0));
            cell->addChild(line, 1, kTagSeparator);
        }
    }
    // A reused cell may have shown any other entry: every part is set for this one.
    if (auto* name = dynamic_cast<Label*>(cell->getChildByTag(kTagName))) {
        name->setString(idx < entries_.size() ? entries_[idx]["name"].asString() : "");
    }
    if (Node* highlight = cell->getChildByTag(kTagHighlight)) {
        // Compared as signed, since kNoSelection is -1 and must match no row.
        highlight->setVisible(static_cast<long>(idx) == selected_);
    }
    if (Node* line = cell->getChildByTag(kTagSeparator)) {
        // The last row has no line under it: of 3 entries, row 2 gives 3 < 3 and hides it.
        line->setVisible(idx + 1 < entries_.size());
    }
    cell->setName(std::string(music_ ? "music_" : "sound_") + std::to_string(idx));
    return cell;
}

void MusicLayer::tableCellTouched(TableView*, TableViewCell* cell) {
    const size_t idx = cell->getIdx();
    if (idx >= entries_.size()) return;
    // The delegate may take the list down.
    RefPtr<MusicLayer> keep(this);
    // Copied out before the call, as the delegate may load the other list and so replace entries_.
    const std::string file = entries_[idx]["file"].asString();
    if (delegate_) {
        if (music_) {
            delegate_->musicLayerLayerDidChoseMusicLayer(this, file);
        } else {
            delegate_->musicLayerLayerDidChoseSoundLayer(this, file);
        }
    }
    selected_ = static_cast<long>(idx);
    table_->reloadData();
}

bool MusicLayer::touchBegan(const Touch& touch) {
    // The panel's box is in this layer's coordinates, so the touch is converted to them first.
    return panel_->getBoundingBox().containsPoint(convertTouchToNodeSpace(touch));
}
