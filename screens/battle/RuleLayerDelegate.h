#pragma once
// RuleLayerDelegate: the screen under the dialog hears when it has closed (after its pop-out,
// before it removes itself).

class RuleLayer;

class RuleLayerDelegate {
public:
    virtual ~RuleLayerDelegate() = default;
    virtual void ruleLayerDidExit(RuleLayer* /*layer*/) {}
};
