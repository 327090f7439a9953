#pragma once
// ProfileLayerDelegate: the screen that opened a ProfileLayer hears what it answered.

class ProfileLayer;

class ProfileLayerDelegate {
public:
    virtual ~ProfileLayerDelegate() = default;
    // The exit button was pressed and the board has popped out; the dialog is still in its
    // parent and is removed right after this returns.
    virtual void profileLayerLayerDidExit(ProfileLayer* /*layer*/) {}
};
