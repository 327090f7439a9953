#pragma once
// ConnectLayerDelegate: how the connect dialog answers the screen that opened it: connected
// (for the first time on this device, or again), or closed as a guest.

class ConnectLayer;

class ConnectLayerDelegate {
public:
    virtual ~ConnectLayerDelegate() = default;
    virtual void connectLayerDidConnected(ConnectLayer* /*layer*/) {}
    virtual void connectLayerDidConnectedFirstTime(ConnectLayer* /*layer*/) {}
    virtual void connectLayerDidExit(ConnectLayer* /*layer*/) {}
};
