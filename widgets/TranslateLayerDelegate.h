#pragma once
// TranslateLayerDelegate: hears when the loading curtain has run the caller's scene change.

class TranslateLayer;

class TranslateLayerDelegate {
public:
    virtual ~TranslateLayerDelegate() = default;

    // Called once, right after the call-back given to TranslateLayer::setCallback.
    virtual void translateLayerDidFinishLoad(TranslateLayer* /*curtain*/) {}
};
