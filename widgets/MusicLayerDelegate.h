#pragma once
// MusicLayerDelegate: the screen that opened a music chooser hears the file of the entry the
// player picked, from the music list or from the natural-sound list.

#include <string>

class MusicLayer;

class MusicLayerDelegate {
public:
    virtual ~MusicLayerDelegate() = default;
    virtual void musicLayerLayerDidChoseMusicLayer(MusicLayer* layer, const std::string& file) = 0;
    virtual void musicLayerLayerDidChoseSoundLayer(MusicLayer* layer, const std::string& file) = 0;
};
