#pragma once
// PuzzlesLayer: the puzzles screen, where the player browses the puzzles of the model store
// three to a page, looks at the chosen one on a large board (its title, number, description and
// starting board), unlocks it for gems, shares a finished one and plays an open one for a life.
//
// A puzzle is open when its price is 0 or less or the record has an entry for it, locked
// otherwise, and finished when that entry's finish flag is set. The large board shows puzzle 1
// until another small button is touched; the chosen small button is disabled and dimmed.
// Unlocking takes the price in gems at once and redraws the large board and the small button;
// with too few gems the puzzle stays locked, nothing opens and the price on the play button
// pulses. Playing takes a life and goes behind the loading curtain to the play screen; without
// a life the shop opens on its lives tab over the screen. The back button leaves for the home
// menu behind the curtain.
//
// Node names (for scripted runs): "btn_back", "btn_arrow_left", "btn_arrow_right", the play
// button "btn_short_button", the share button "btn_share" (finished puzzles only) and the small
// buttons "puzzle_0", "puzzle_1", ... by their puzzle's place in the file. The best score is the
// label "lbscore" (not pressable).
//
// Everything it starts ends with it: its actions and the life tick with its removal, the
// curtain and the shop as its children. Main loop only.

#include <cstdint>
#include <functional>
#include <vector>

#include "data/PuzzlesModel.h"
#include "engine/math/Size.h"
#include "engine/math/Vec2.h"
#include "engine/scene/Scene.h"
#include "engine/sprite/Sprite.h"
#include "engine/text/Label.h"
#include "engine/ui/ImageButton.h"
#include "engine/ui/PageView.h"
#include "screens/menus/ShopLayerDelegate.h"
#include "widgets/BaseLayer.h"
#include "widgets/TranslateLayerDelegate.h"

class PuzzlesLayer : public BaseLayer, public ShopLayerDelegate, public TranslateLayerDelegate {
public:
    static constexpr int kPuzzlesPerPage = 3;
    static constexpr int kTagBack = 1;
    static constexpr int kTagArrowLeft = 1;
    static constexpr int kTagArrowRight = 2;
    // On the large board: the blur over a finished or locked puzzle.
    static constexpr int kTagBoardOverlay = 4231;
    // On the play button: what it shows (the play mark, or the gem and price).
    static constexpr int kTagPlayContent = 4232;
    // On a small button: the blur, the padlock and the finish mark.
    static constexpr int kTagMiniBlur = 11;
    static constexpr int kTagMiniLock = 12;
    static constexpr int kTagMiniFinish = 13;
    static constexpr int kTagMiniGrid = 14;
    static constexpr float kPageTurnShare = 0.2f;
    static constexpr const char* kMusic = "mfx_main_menu.m4a";
    static constexpr const char* kClickSound = "click.mp3";
    static constexpr const char* kScoreName = "lbscore";
    static constexpr const char* kShareName = "btn_share";

    // A new scene holding one new puzzles screen.
    static engine::RefPtr<engine::Scene> createScene();
    // Builds the screen from the model store and the record as they are now; null only when the
    // large board picture is missing.
    static engine::RefPtr<PuzzlesLayer> create();
    PuzzlesLayer();
    // Drops the textures nothing uses any more.
    ~PuzzlesLayer() override;

    // Builds the pages of small buttons again from the model store (the page view then shows
    // its first page).
    void reloadPageViewData();
    // Shows puzzle `id` on the large board; an id no puzzle has changes nothing.
    void onChoseTab(int32_t id);
    // Draws puzzle `id`'s starting board into `grid`, replacing what it held. A cell of lock
    // level L (stored as L x 100 + kind) shows the stone of its kind with level L's lock mark.
    void createPreviewWithTab(int32_t id, engine::Node* grid) const;

    // True for a puzzle the player may play (its price is 0 or less, or it has a record entry).
    static bool isPuzzleOpen(const PuzzlesModel& puzzle);
    static bool isPuzzleFinished(const PuzzlesModel& puzzle);

    int32_t getChosenID() const { return chosenID_; }
    int getCurrentPage() const { return currentPage_; }
    int getLastPage() const { return lastPage_; }
    engine::PageView* getPageView() const { return pageView_.get(); }
    engine::Sprite* getBoard() const { return board_.get(); }
    engine::Sprite* getBoardGrid() const { return boardGrid_.get(); }
    engine::ImageButton* getPlayButton() const { return playButton_.get(); }
    engine::ImageButton* getArrow(int tag) const;
    // Null labels when their font is missing.
    engine::Label* getTitleLabel() const { return titleLabel_.get(); }
    engine::Label* getNumberLabel() const { return numberLabel_.get(); }
    engine::Label* getDescriptionLabel() const { return descriptionLabel_.get(); }
    // The small buttons, file order.
    const std::vector<engine::RefPtr<engine::ImageButton>>& getPuzzleButtons() const {
        return puzzleButtons;
    }

    void onEnter() override;
    // The shop and the curtain have nothing to tell the screen.
    void shopLayerDidExit(ShopLayer*) override {}
    void translateLayerDidFinishLoad(TranslateLayer*) override {}

private:
    bool init();
    void addBoard();
    void addPageView();
    void addArrows();
    // Puts the blur, padlock or finish mark on a small button for its puzzle's state now.
    void decorateButton(engine::ImageButton* button, const PuzzlesModel& puzzle) const;
    // The play mark, or the gem and the price, on the play button.
    void showPlayContent(const PuzzlesModel& puzzle, bool open);
    void showArrowsForPage(int page);

    void onClickPuzzle(engine::ImageButton* button);
    void onClickPlayGame();
    void onClickShare();
    void onClickNarrow(int tag);
    void onClickItem(int tag);
    void pageviewCallBack(int page);
    // The curtain on this screen, then `next` replaces the scene with a fade via black. Nothing
    // when a curtain is already up.
    bool leaveBehindCurtain(std::function<engine::RefPtr<engine::Scene>()> next);

    engine::Size visibleSize_;
    engine::Vec2 visibleOrigin_;
    engine::RefPtr<engine::Label> titleLabel_;
    engine::RefPtr<engine::Label> numberLabel_;
    engine::RefPtr<engine::Label> descriptionLabel_;
    engine::RefPtr<engine::Sprite> board_;
    engine::RefPtr<engine::Sprite> boardGrid_;
    engine::RefPtr<engine::ImageButton> playButton_;
    engine::RefPtr<engine::PageView> pageView_;
    engine::RefPtr<engine::ImageButton> arrowLeft_;
    engine::RefPtr<engine::ImageButton> arrowRight_;
    int currentPage_ = 0;
    int lastPage_ = 0;
    int32_t chosenID_ = 0;
    std::vector<engine::RefPtr<engine::ImageButton>> puzzleButtons;
};
