#pragma once
// RankingLayerDelegate: the screen under the rankings hears when they close.

class RankingLayer;

class RankingLayerDelegate {
public:
    virtual ~RankingLayerDelegate() = default;
    virtual void rankingLayerDidExit(RankingLayer* /*layer*/) {}
};
