#pragma once
// HistoryLayerDelegate: the screen under the dialog hears when it has closed (after its pop-out,
// before it removes itself).

class HistoryLayer;

class HistoryLayerDelegate {
public:
    virtual ~HistoryLayerDelegate() = default;
    virtual void historyLayerDidExit(HistoryLayer* /*layer*/) {}
};
