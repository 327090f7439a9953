#pragma once
// InviteFriendLayer: the social friends who do not play yet, page by page; the player picks
// some and sends them an invitation.
//
// A page is fetched in steps, the busy indicator turning throughout: the network check, the
// token check with the graph service, a fresh social login when the token was rejected, then
// the page itself. Each step answers through a notification; the dialog answers only the one
// its own step waits for, so the start-up session check or another screen's login going on
// at the same time cannot move it along. Pages append to the list (two friends a row) and the
// cursor of the next page is kept; the cell of the last row, built while no page is under way,
// asks for that next page, so scrolling to the end loads more. An empty cursor means the list
// is complete.
//
// Touching a friend toggles the tick and the friend's token among the chosen (in the order
// chosen). Sending invites the chosen friends and, when the platform says it went out, counts
// them towards the invitation achievement; the choice is kept afterwards. Every failure is a
// single-button popup on the dialog, which stays open.
//
// CONTRACT: create() (which asks for the first page), setDelegate(), showIn(parent, 99).
// Node name "InviteFriendLayer"; close "btn_exit" (tag 5), send "btn_send_invite" (tag 1);
// cells "friend_<i>". A cell holds "stick" (the tick, while chosen), "sp_avatar" (the frame),
// "name" and, but for the last cell, "sp_line_shop".

#include <cstddef>
#include <string>
#include <vector>

#include "engine/base/Value.h"
#include "engine/sprite/Scale9Sprite.h"
#include "online/CheckNetwork.h"
#include "screens/battle/InviteFriendLayerDelegate.h"
#include "widgets/GridView.h"
#include "widgets/LoadingSpinner.h"
#include "widgets/ModalLayer.h"

class InviteFriendLayer : public ModalLayer,
                          public engine::TableViewDataSource,
                          public engine::TableViewDelegate,
                          public CheckNetworkDelegate {
public:
    static constexpr int kTagSend = 1;
    static constexpr int kTagExit = 5;
    static constexpr int kColumns = 2;
    static constexpr float kCellHeight = 200;
    static constexpr int kNameLength = 20;
    static constexpr int kPopupZOrder = 100;

    // Null, with a log line, when the board picture is missing.
    static engine::RefPtr<InviteFriendLayer> create();
    InviteFriendLayer();
    // Not owned, may be null.
    void setDelegate(InviteFriendLayerDelegate* delegate) { delegate_ = delegate; }
    InviteFriendLayerDelegate* getDelegate() const { return delegate_; }

    // Asks for the next page. Without `force`, an empty cursor means there is none, and
    // nothing happens; nothing happens either while a page is under way.
    void getListInvitableFriend(bool force);

    // Dictionaries "name", "url", "token", in arrival order.
    const engine::ValueArray& getFriends() const { return friends_; }
    const std::vector<std::string>& getChosenTokens() const { return chosen_; }
    const std::string& getCursor() const { return cursor_; }
    // From the request of a page until its answer (or failure).
    bool isBusy() const { return step_ != Step::Idle; }
    GridView* getGrid() const { return grid_.get(); }
    engine::Scale9Sprite* getPanel() const { return panel_.get(); }
    LoadingSpinner* getSpinner() const { return spinner_.get(); }

    // --- the grid
    engine::Size cellSizeForTable(engine::TableView*) override { return cellSize_; }
    engine::RefPtr<engine::TableViewCell> tableCellAtIndex(engine::TableView* table,
                                                           size_t idx) override;
    size_t numberOfCellsInTableView(engine::TableView*) override { return friends_.size(); }
    void tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) override;

    void checkInternetDidChecked(bool connected) override;

private:
    // What a page request waits for.
    enum class Step { Idle, Network, Token, Login, Page };

    bool init();
    void addButtons();
    void fillCell(engine::Node* cell, size_t idx);
    void addTick(engine::Node* cell);
    bool isChosen(const std::string& token) const;

    void onTokenChecked(const engine::Value& error);
    void onLogin(bool connected);
    void requestPage();
    void onPage(const engine::Value& page);
    void onInvited(const engine::Value& sent);
    void stopWaiting();

    void sendPressed();
    void exitPressed();
    void showPopup(const std::string& title, const std::string& message);

    InviteFriendLayerDelegate* delegate_ = nullptr;
    engine::ValueArray friends_;
    std::vector<std::string> chosen_;
    std::string cursor_;
    Step step_ = Step::Idle;
    // How many friends the invitation under way went to.
    int invited_ = 0;
    engine::Size cellSize_;
    engine::RefPtr<engine::Scale9Sprite> panel_;
    engine::RefPtr<GridView> grid_;
    engine::RefPtr<LoadingSpinner> spinner_;
    CheckNetwork::Lease network_;
};
