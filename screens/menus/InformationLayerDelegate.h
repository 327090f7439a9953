#pragma once
// InformationLayerDelegate: the campaign map hears what the level dialog answered.

class InformationLayer;

class InformationLayerDelegate {
public:
    virtual ~InformationLayerDelegate() = default;
    // The exit button was pressed and the board has popped out; the dialog is still in its
    // parent and is removed right after this returns.
    virtual void informationLayerDidExit(InformationLayer* layer) = 0;
    // Play was pressed. The dialog stays open: the map decides what follows.
    virtual void informationLayerDidOKClick(InformationLayer* layer) = 0;
};
