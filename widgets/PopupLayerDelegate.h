#pragma once
// PopupLayerDelegate: how a message box answers the screen that showed it. Both answers come
// before the popup removes itself, so the popup (and its tag, which tells several popups apart)
// can still be looked at.

class PopupLayer;

class PopupLayerDelegate {
public:
    virtual ~PopupLayerDelegate() = default;

    // The cancel button was pressed.
    virtual void popupLayerDidExit(PopupLayer* popup) = 0;
    // The OK button was pressed.
    virtual void popupLayerDidOKClick(PopupLayer* popup) = 0;
};
