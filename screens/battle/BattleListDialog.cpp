/*
 * Builds the shared popup of the battle lists and feeds its table. A derived dialog calls build()
 * first, which creates the panel, paper, board, table, exit button and spinner, and leaves the
 * table empty. Later showRows() swaps in the rows and reloads, and the table then pulls them back
 * out through tableCellAtIndex(), which hands the drawing to fillRow(). The exit button and the
 * back key share onClickExit(), which ends in didExit() once the close has run.
 */
#include "screens/battle/BattleListDialog.h"

#include <cstdio>
#include <utility>

#include "engine/scene/Director.h"
#include "online/ImageHelper.h"
#include "online/Tracking.h"
#include "widgets/Pictures.h"

using namespace engine;

namespace {
constexpr const char* kPanelPicture = "bg_popup.png";
constexpr const char* kCaptionFont = "Charcuterie_Flared.ttf";
constexpr float kCaptionSize = 60;
}  // namespace

BattleListDialog::BattleListDialog(const std::string& name, std::string cellPrefix)
    : ModalLayer(name, Color4B(0, 0, 0, 200)),
      className_(name),
      cellPrefix_(std::move(cellPrefix)) {
    // The back key takes the same path as the exit button, so didExit() reports both.
    closesOnBack([this] { onClickExit(); });
}

// Lays everything out as fractions of its parent: panel from the screen, paper from the panel,
// board from the paper. On a screen 1000 high the panel is 800, the paper 720 (from 32 to 752 in
// the panel) and the board 604.8.
bool BattleListDialog::build(const std::string& titlePicture, const std::string& caption) {
    panel_ = pictures::panel(kPanelPicture);
    // Nothing else exists yet on this return, so table_ and spinner_ stay null; showRows() checks
    // them for that reason.
    if (!panel_) {
        std::fprintf(stderr, "tarnwick: the %s picture %s is missing\n", className_.c_str(),
                     kPanelPicture);
        return false;
    }
    Tracking::trackScreenName(className_);
    const Size visible = Director::getInstance()->getVisibleSize();
    const float w = visible.width, h = visible.height;

    // Only the height is stretched; the width stays that of the picture. The size must be final
    // before f is read, since the other parts are placed from it.
    panel_->setPreferredSize(Size(panel_->getContentSize().width, 0.8f * h));
    panel_->setPosition(Vec2(0.5f * w, 0.48f * h));
    addChild(panel_, 1);
    const Size f = panel_->getContentSize();
    if (auto plate = pictures::sprite("sp_over_title.png")) {
        plate->setPosition(Vec2(f.width / 2, f.height));
        panel_->addChild(plate, 3);
        if (auto title = pictures::sprite(titlePicture)) {
            const Size s = plate->getContentSize();
            title->setPosition(Vec2(s.width / 2, s.height / 2));
            plate->addChild(title);
        }
    }

    const Size p(0.93f * f.width, 0.9f * f.height);
    auto paperPicture = pictures::panel("sp_paper.png");
    // A plain node stands in for a missing picture, so the board and table keep their parent, size
    // and place.
    RefPtr<Node> paper = paperPicture ? RefPtr<Node>(paperPicture) : Node::create();
    paper->setAnchorPoint(Vec2(0.5f, 1));
    paper->setContentSize(p);
    paper->setPosition(Vec2(f.width / 2, 0.94f * f.height));
    panel_->addChild(paper, 1);

    // The list board stands in the same place whether a caption is over it or not.
    const Size b(0.9f * p.width, 0.84f * p.height);
    auto boardPicture = pictures::panel("sp_board_battle.png");
    RefPtr<Node> board = boardPicture ? RefPtr<Node>(boardPicture) : Node::create();
    board->setAnchorPoint(Vec2(0.5f, 0));
    board->setContentSize(b);
    board->setPosition(Vec2(p.width / 2, 0.04f * p.height));
    paper->addChild(board, 1);

    if (!caption.empty()) {
        caption_ = label(caption, kCaptionFont, kCaptionSize, kBrown);
        // The board's top is at 0.04 + 0.84 = 0.88 of the paper's height, which puts the caption
        // at 0.94 of it.
        if (caption_) {
            // Centred in the strip of paper above the board.
            const float top = board->getBoundingBox().getMaxY();
            caption_->setPosition(Vec2(p.width / 2, (top + p.height) / 2));
            paper->addChild(caption_, 2);
        }
    }

    // Set before the table exists, because the table asks this object for the cell size. The table
    // starts 10 above the board's bottom and ends at 0.98 of its height.
    cellSize_ = Size(b.width, kCellHeight);
    table_ = TableView::create(this, Size(b.width, 0.98f * b.height - 10));
    table_->setDirection(ScrollViewDirection::Vertical);
    table_->setVerticalFillOrder(TableViewFillOrder::TopDown);
    table_->setDelegate(this);
    table_->setPosition(Vec2(0, 10));
    board->addChild(table_, 1);
    table_->reloadData();

    exit_ = pictures::button("btn_exit.png");
    if (exit_) {
        exit_->setPosition(Vec2(f.width - 10, f.height - 10));
        exit_->setTag(kTagExit);
        exit_->addTouchEventListener([this](ImageButton*, TouchEventType type) {
            if (type == TouchEventType::Ended) onClickExit();
        });
        panel_->addChild(exit_, 3, "btn_exit");
    }

    spinner_ = LoadingSpinner::create();
    // The dialog already sits at the visible origin.
    spinner_->setPosition(Vec2());
    addChild(spinner_, LoadingSpinner::kZOrder);

    // Out: to 1.1 in 0.05 s, then to 0.01 in 0.1 s.
    setPopOut(panel_.get(), {0.01f, 0.1f, 0.05f});
    return true;
}

void BattleListDialog::showRows(ValueArray rows) {
    // The rows must be in place before the reload, which reads their number and contents from this
    // object.
    rows_ = std::move(rows);
    if (table_) table_->reloadData();
    if (spinner_) spinner_->stopAnimating();
}

RefPtr<TableViewCell> BattleListDialog::tableCellAtIndex(TableView* table, size_t idx) {
    RefPtr<TableViewCell> cell = table->dequeueCell();
    if (!cell) cell = TableViewCell::create();
    // A reused cell showed another row: it is drawn again for this one.
    cell->removeAllChildren();
    // Renamed on each use, as a reused cell still carries the index of its former row.
    cell->setName(cellPrefix_ + std::to_string(idx));
    if (idx >= rows_.size()) return cell;
    fillRow(cell.get(), rows_[idx], idx);
    // With three rows the line goes under rows 0 and 1, on the cell's lower edge.
    if (idx + 1 < rows_.size()) {
        if (auto line = pictures::sprite("sp_line_shop.png")) {
            line->setPosition(Vec2(cellSize_.width / 2, 0));
            cell->addChild(line, 1, "sp_line_shop");
        }
    }
    return cell;
}

RefPtr<Sprite> BattleListDialog::avatarFrame(Node* cell, const std::string& url, Vec2 at) {
    auto frame = pictures::sprite("sp_avatar.png");
    if (!frame) return nullptr;
    const Size s = frame->getContentSize();
    frame->setAnchorPoint(Vec2(0, 0.5f));
    frame->setPosition(at);
    cell->addChild(frame, 2, "sp_avatar");
    auto avatar = ImageHelper::create();
    avatar->setScaleAfterLoad(0.9f * s.height, true);
    avatar->setImageUrl(url);
    avatar->setPosition(Vec2(s.width / 2, s.height / 2));
    // Under the frame, which rings it.
    frame->addChild(avatar, -1, "avatar");
    return frame;
}

RefPtr<Label> BattleListDialog::label(const std::string& text, const char* font, float size,
                                      Color4B color, Color4B outline, int outlineWidth) {
    auto l = Label::createWithTTF(text, font, size);
    if (!l) return nullptr;
    l->setTextColor(color);
    if (outlineWidth > 0) l->enableOutline(outline, outlineWidth);
    return l;
}

void BattleListDialog::onClickExit() {
    // A second press or a back key during the pop-out is dropped, so the click and didExit() do
    // not come twice.
    if (isClosing()) return;
    playClickSound();
    close([this] { didExit(); });
}
