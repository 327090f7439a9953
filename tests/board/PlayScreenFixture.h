#pragma once
// PlayScreenFixture: a single-mode play screen on the headless harness, with plain pictures
// registered under every name the board asks for, so board tests need no content build.

#include <string>
#include <vector>

#include "board/GameLayer.h"
#include "tests/support/HeadlessAppTest.h"

class PlayScreenFixture : public testsupport::HeadlessAppTest {
public:
    // A plain picture of that size under `name` (an atlas frame).
    static void registerPicture(const std::string& name, int width, int height);

protected:
    void SetUp() override;
    void TearDown() override;

    // Puts the given kinds in the preview (two for a pair, four for a block, the third hidden
    // for an L) and turns it into the falling piece, as the game does after each settling.
    void setPiece(const std::vector<int>& kinds, bool hideThird = false);
    // Lays stones (rows top first, '.' empty, digits kinds 1..9, letters a, b, c for 10..12);
    // lockAt adds a lock.
    void layBoard(const std::vector<std::string>& topFirst);
    void lockAt(int row, int column, int level);
    // A new play screen in place of the fixture's, its round dealt from `seed`; `model` is the
    // campaign level or puzzle played (may be null).
    void newScreen(uint32_t seed, kGameMode mode = kGameModeSingle, PuzzlesModel* model = nullptr);
    // The fixture's player has seen every tutorial and mode introduction, so rounds start
    // at once; a tutorial test sets them back (all to `seen`) before its newScreen.
    static void setTutorialsSeen(bool seen);
    // The sprites on the playfield mirror the round: one per stone, of its kind and lock, and
    // the piece's sprites in the round's order and columns.
    void expectViewMatchesRound() const;

    // Gestures in the lower part of the screen.
    void tapBoard();
    void swipeRight();
    void swipeLeft();
    void swipeDown();
    // Taps the centre of the node of that name (found depth-first from the scene); false when
    // there is none.
    bool tapNode(const std::string& name);
    // The centre of the node of that name in screen points, for presses held by hand; (0, 0)
    // when there is none.
    engine::Vec2 nodeCentre(const std::string& name);
    // Runs frames until the board is idle again (at most `seconds`); false if it never was.
    bool settle(double seconds = 20);

    std::vector<int> pieceColumns() const;
    int kindAt(int row, int column) const;
    int soundCount(const std::string& baseName) const;

    engine::RefPtr<GameLayer> layer;
};
