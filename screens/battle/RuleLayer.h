#pragma once
// RuleLayer: the battle rules, one tall picture on paper that scrolls; a touch outside the
// paper closes it.
//
// CONTRACT: create(), setDelegate(), showIn(parent, 99). Node name "RuleLayer".

#include "screens/battle/RuleLayerDelegate.h"
#include "widgets/ModalLayer.h"

class RuleLayer : public ModalLayer {
public:
    // Null, with a log line, when the paper picture is missing.
    static engine::RefPtr<RuleLayer> create();
    RuleLayer();
    // Not owned, may be null.
    void setDelegate(RuleLayerDelegate* delegate) { delegate_ = delegate; }

private:
    RuleLayerDelegate* delegate_ = nullptr;
};
