#pragma once
// HonorBoardLayerDelegate: the screen under the dialog hears when it has closed (after its pop-out,
// before it removes itself).

class HonorBoardLayer;

class HonorBoardLayerDelegate {
public:
    virtual ~HonorBoardLayerDelegate() = default;
    virtual void honorBoardLayerDidExit(HonorBoardLayer* /*layer*/) {}
};
