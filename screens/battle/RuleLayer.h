#pragma once
// RuleLayer: the battle rules, one tall picture on paper that scrolls; a touch outside the
// paper closes it.
//
// CONTRACT: create(), setDelegate(), showIn(parent, 99). Node name "RuleLayer".
//
// The paper ("sp_puzzle_paper.png") carries the banner with the title on its top edge and a
// vertical scroll view without bounce holding "sp_battle_rule.png", read from its top. It opens
// with a pulse. A touch that begins outside the paper and its banner shrinks the paper away,
// tells the delegate and removes the dialog; a touch inside only scrolls the rules. Every touch
// is swallowed either way.
//
// Node names: "sp_puzzle_paper" (the paper: it listens for touches, but pressing it does
// nothing; a script closes the rules with a tap beside it), "rules" (the scroll view).

#include "engine/events/EventListener.h"
#include "engine/sprite/Sprite.h"
#include "engine/ui/ScrollView.h"
#include "screens/battle/RuleLayerDelegate.h"
#include "widgets/ModalLayer.h"

class RuleLayer : public ModalLayer {
public:
    // Null, with a log line, when the paper picture is missing.
    static engine::RefPtr<RuleLayer> create();
    RuleLayer();
    ~RuleLayer() override;
    // Not owned, may be null.
    void setDelegate(RuleLayerDelegate* delegate) { delegate_ = delegate; }

    engine::Sprite* getPaper() const { return paper_.get(); }
    engine::ScrollView* getRules() const { return rules_.get(); }

    void onEnter() override;

private:
    bool init();
    void addRules();
    // Claims (and so swallows) a touch beginning outside the paper, and closes; leaves a touch
    // inside to the scroll view and the dialog's own swallowing.
    bool outsideTouchBegan(const engine::Touch& touch);
    void outsideTouchIgnored(const engine::Touch&) {}
    bool isOnPaper(engine::Vec2 worldPoint) const;

    RuleLayerDelegate* delegate_ = nullptr;
    engine::RefPtr<engine::Sprite> paper_;
    engine::RefPtr<engine::Node> banner_;
    engine::RefPtr<engine::ScrollView> rules_;
    engine::RefPtr<engine::EventListenerTouchOneByOne> outside_;
};
