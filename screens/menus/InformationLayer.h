#pragma once
// InformationLayer: the dialog the campaign map opens when a level is chosen: the level's number
// and description, a play button, and a score board with the player's own best score in the
// level beside a horizontal list of the friends' best scores for it.
//
// The friends' list comes from the game server. Once the board has popped in, the dialog asks
// the user manager for the ranking of this level among the player's friends, or first for the
// friend list when there is none yet, in which case the ranking is asked for when the list
// arrives. It is asked for once. A ranking answer for another level, or one without entries, is
// ignored. Guests have no friends to ask about: their list stays empty.
//
// Play tells the delegate and leaves the dialog up; exit pops the board out, tells the delegate
// and removes the dialog. The invite button opens the connect dialog (route DialogRoute::Connect)
// for a guest; once connected the dialog raises the loading curtain and reloads the campaign map,
// so the map shows the logged-in player. The opener adds the dialog at z-order 99 (showIn).
//
// For a logged-in player the invite button opens the invitations (DialogRoute::InviteFriend).

#include <cstddef>

#include "data/PuzzlesModel.h"
#include "engine/base/Value.h"
#include "engine/sprite/Scale9Sprite.h"
#include "engine/sprite/Sprite.h"
#include "engine/text/Label.h"
#include "engine/ui/ImageButton.h"
#include "engine/ui/TableView.h"
#include "screens/battle/ConnectLayerDelegate.h"
#include "screens/menus/InformationLayerDelegate.h"
#include "widgets/ModalLayer.h"

class InformationLayer : public ModalLayer,
                         public engine::TableViewDataSource,
                         public engine::TableViewDelegate,
                         public ConnectLayerDelegate {
public:
    static constexpr int kTagPlay = 1;
    static constexpr int kTagExit = 2;
    static constexpr int kTagInvite = 3;
    // Inside a ranking cell: the container, and in it the avatar frame (holding the avatar), the
    // rank badge, the name and the score.
    static constexpr int kTagCellBox = 10;
    static constexpr int kTagCellFrame = 4;
    static constexpr int kTagCellBadge = 3;
    static constexpr int kTagCellAvatar = 0;
    static constexpr int kTagCellName = 1;
    static constexpr int kTagCellScore = 2;
    // The least height of a ranking cell; cells grow to the table's height.
    static constexpr float kCellHeight = 200;
    // Scripted runs press the buttons by their pictures' names, the cells as "friend_<index>".
    static constexpr const char* kNamePlay = "sp_play";
    static constexpr const char* kNameExit = "btn_exit";
    static constexpr const char* kNameInvite = "btn_invitefriends_normal";
    static constexpr const char* kCellNamePrefix = "friend_";
    // Characters of a name shown: the player's own, and a friend's in a cell.
    static constexpr int kOwnNameLength = 40;
    static constexpr int kFriendNameLength = 14;

    // Null for a null model, and (with a log line) when the board picture "bg_popup.png" is
    // missing. The level is the model's id.
    static engine::RefPtr<InformationLayer> createWithModel(PuzzlesModel* model);
    InformationLayer();

    // Not owned, may be null (the dialog still closes).
    void setDelegate(InformationLayerDelegate* delegate) { delegate_ = delegate; }
    InformationLayerDelegate* getDelegate() const { return delegate_; }

    // Replaces the ranking list with `entries` (an array of {"name", "score", "image"}; anything
    // else counts as an empty list) and reloads the table.
    void setRankingData(const engine::Value& entries);
    const engine::ValueArray& getRankingData() const { return ranking_; }

    int getLevel() const { return level_; }
    PuzzlesModel* getModel() const { return model_.get(); }
    // The parts; labels are null when their font is missing, buttons when their picture is.
    engine::Scale9Sprite* getBoard() const { return board_.get(); }
    engine::Label* getTitleLabel() const { return title_.get(); }
    engine::Label* getDescriptionLabel() const { return description_.get(); }
    engine::Label* getOwnNameLabel() const { return ownName_.get(); }
    engine::Label* getOwnScoreLabel() const { return ownScore_.get(); }
    engine::TableView* getTable() const { return table_.get(); }
    engine::ImageButton* getPlayButton() const { return play_.get(); }
    engine::ImageButton* getExitButton() const { return exit_.get(); }
    engine::ImageButton* getInviteButton() const { return invite_.get(); }

    // --- the friends' table
    engine::Size cellSizeForTable(engine::TableView*) override { return cellSize_; }
    engine::RefPtr<engine::TableViewCell> tableCellAtIndex(engine::TableView* table,
                                                           size_t idx) override;
    size_t numberOfCellsInTableView(engine::TableView*) override { return ranking_.size(); }
    // The cells only show scores.
    void tableCellTouched(engine::TableView*, engine::TableViewCell*) override {}

    // --- the connect dialog: connected, for the first time or again, reloads the map.
    void connectLayerDidConnected(ConnectLayer*) override { reloadMap(); }
    void connectLayerDidConnectedFirstTime(ConnectLayer*) override { reloadMap(); }
    void connectLayerDidExit(ConnectLayer*) override {}

private:
    bool init(PuzzlesModel* model);
    // Stacks the play button, the separator, the heading and the score board from `top` down
    // (board coordinates); returns the score board's bottom.
    float placeLower(float top, float boardWidth);
    void fillScoreBoard(engine::Sprite* scoreBoard);
    void buildCell(engine::TableViewCell* cell);
    void askForRanking(const engine::Value& friendIds);
    void afterPopIn();
    void onRanking(const engine::Value& reply);
    void playPressed();
    void exitPressed();
    void invitePressed();
    void reloadMap();

    InformationLayerDelegate* delegate_ = nullptr;
    engine::RefPtr<PuzzlesModel> model_;
    int level_ = 0;
    engine::ValueArray ranking_;
    bool rankingAsked_ = false;
    engine::Size cellSize_;
    engine::RefPtr<engine::Scale9Sprite> board_;
    engine::RefPtr<engine::Label> title_;
    engine::RefPtr<engine::Label> description_;
    engine::RefPtr<engine::Label> ownName_;
    engine::RefPtr<engine::Label> ownScore_;
    engine::RefPtr<engine::TableView> table_;
    engine::RefPtr<engine::ImageButton> play_;
    engine::RefPtr<engine::ImageButton> exit_;
    engine::RefPtr<engine::ImageButton> invite_;
    // The lower part of the board, made before the board's height is known.
    engine::RefPtr<engine::Sprite> line_;
    engine::RefPtr<engine::Label> heading_;
    engine::RefPtr<engine::Sprite> scoreBoard_;
};
