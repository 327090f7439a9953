#pragma once
// AchievementLayerDelegate: the screen that opened an AchievementLayer (the home menu) hears
// when it closes.

class AchievementLayer;

class AchievementLayerDelegate {
public:
    virtual ~AchievementLayerDelegate() = default;
    // Called while the dialog is still on its parent, just before it removes itself.
    virtual void achievementLayerDidExit(AchievementLayer* /*layer*/) {}
};
