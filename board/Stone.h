#pragma once
// Stone: one stone of the board, of the falling piece, the preview or the ladder, or a gem.
//
// A pressable picture item with the same frame for its three looks; it reacts to nothing by
// itself. A stone on the board is owned by the playfield node; the board matrix only points at
// it. Its row and column are its cell (or, in the falling piece, its height in the piece and its
// column).

#include <string>

#include "board/GameTypes.h"
#include "engine/ui/MenuItemSprite.h"

class Stone : public engine::MenuItemSprite {
public:
    static constexpr int kLockOverlayTag = 112;

    // Null when the frame does not exist.
    static engine::RefPtr<Stone> createWithType(int type, int row, int column,
                                                Callback callback = nullptr);
    static engine::RefPtr<Stone> createWithGemsType(int type, int row, int column,
                                                    Callback callback = nullptr);
    static engine::RefPtr<Stone> createWithShadowType(int type, int row, int column,
                                                      Callback callback = nullptr);

    bool initWithType(int type, int row, int column);
    bool initWithGemsType(int type, int row, int column);
    bool initWithShadowType(int type, int row, int column);

    // Level 0 shows the plain stone; a higher level the locked stone with its padlock.
    void setLevelStone(int level);
    int getLevelStone() const { return levelStone; }

    int row = -1;
    int column = -1;
    int levelStone = 0;
    bool isHit = false;
    int type = 0;
    bool isMarked = false;
    int compineStyle = 0;
    bool isGem = false;

    // Where the stone's last move ends; the next move starts from here even if the last one is
    // still under way.
    engine::Vec2 restPosition;
    // Moves the stone to `to` in `seconds`, replacing a move still under way.
    void moveStoneTo(engine::Vec2 to, float seconds);
    void placeAt(engine::Vec2 at);

private:
    bool initWithFrame(const std::string& frameName, int type, int row, int column, bool gem);
    void showFrame(const std::string& frameName);
};
