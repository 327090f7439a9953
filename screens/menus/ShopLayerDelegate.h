#pragma once
// ShopLayerDelegate: the screen under the shop hears when it closes.

class ShopLayer;

class ShopLayerDelegate {
public:
    virtual ~ShopLayerDelegate() = default;
    virtual void shopLayerDidExit(ShopLayer* /*shop*/) {}
};
