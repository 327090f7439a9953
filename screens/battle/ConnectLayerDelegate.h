#pragma once
// ConnectLayerDelegate: how the connect dialog answers the screen that opened it. The login
// outcomes come as they happen (the dialog stays up with its popup); connectLayerDidExit comes
// last, when the dialog goes: after a success popup's OK, or when the guest closes it.

class ConnectLayer;

class ConnectLayerDelegate {
public:
    virtual ~ConnectLayerDelegate() = default;
    // The social login button was pressed and the login is under way.
    virtual void connectLayerDidChoseConnected(ConnectLayer* /*layer*/) {}
    virtual void connectLayerDidConnected(ConnectLayer* /*layer*/) {}
    // The first login of this account: the reward gems are in the record.
    virtual void connectLayerDidConnectedFirstTime(ConnectLayer* /*layer*/) {}
    virtual void connectLayerDidConnecteError(ConnectLayer* /*layer*/) {}
    virtual void connectLayerDidExit(ConnectLayer* /*layer*/) {}
};
