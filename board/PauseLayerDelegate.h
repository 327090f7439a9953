#pragma once
// PauseLayerDelegate: the play screen beneath the pause screen. It hears when the player
// resumes, before the pause screen removes itself.

class PauseLayer;

class PauseLayerDelegate {
public:
    virtual ~PauseLayerDelegate() = default;
    virtual void pauseLayerDidExit(PauseLayer* pause) = 0;
};
