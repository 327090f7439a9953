#pragma once
// HelpLayerDelegate: the screen that opened a HelpLayer hears what it answered.

class HelpLayer;

class HelpLayerDelegate {
public:
    virtual ~HelpLayerDelegate() = default;
    virtual void helpLayerDidExit(HelpLayer* /*layer*/) {}
};
