#pragma once
// PopupBuyLayerDelegate: how the buy dialog answers the screen that opened it. Both answers come
// before the dialog removes itself.

class PopupBuyLayer;

class PopupBuyLayerDelegate {
public:
    virtual ~PopupBuyLayerDelegate() = default;
    // Closed without buying (a touch outside its board).
    virtual void popupBuyLayerDidExit(PopupBuyLayer* popup) = 0;
    // The purchase was made and recorded.
    virtual void popupBuyLayerDidOKClick(PopupBuyLayer* popup) = 0;
};
