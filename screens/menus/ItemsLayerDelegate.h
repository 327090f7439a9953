#pragma once
// ItemsLayerDelegate: the screen that opened the support item dialog hears whether the player
// wants to play or to leave. The chosen items are not passed: they are in the player record's
// chosen list. The opener tags the dialog with the play mode and reads the tag back here to
// know which round to start. Both answers come after the pop-out, before the dialog removes
// itself.

class ItemsLayer;

class ItemsLayerDelegate {
public:
    virtual ~ItemsLayerDelegate() = default;
    // OK: start the round with the chosen items. Taking a life is the delegate's business.
    virtual void itemsLayerLayerDidOK(ItemsLayer* layer) = 0;
    // The exit button: no round.
    virtual void itemsLayerLayerDidExit(ItemsLayer* layer) = 0;
};
