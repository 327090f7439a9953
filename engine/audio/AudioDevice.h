#pragma once
// AudioDevice: what the audio player needs from a sound backend.
//
// The player resolves file names, keeps the caches and hands out effect ids; a device only loads
// what it is given and plays it. A device either plays through the sound card or stands in for
// it in headless runs. Handles are the device's own: 0 means nothing was loaded, and a handle
// means nothing to another device. Values arrive already in range (volumes and gain 0..1, pan
// -1..1, pitch 0.25..4). Main loop only.

#include <cstdint>
#include <string>

namespace engine {

class AudioDevice {
public:
    using Handle = std::uint32_t;

    virtual ~AudioDevice() = default;

    // False when the backend could not be opened; every call is then a harmless no-op.
    virtual bool isAvailable() const = 0;

    // --- music: one stream at a time
    virtual Handle loadMusic(const std::string& path) = 0;
    // Stops the music first if it is the one playing.
    virtual void freeMusic(Handle music) = 0;
    // Replaces whatever music was playing or paused.
    virtual bool playMusic(Handle music, bool loop) = 0;
    virtual void stopMusic() = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    // Playing and not paused.
    virtual bool isMusicPlaying() const = 0;
    virtual void setMusicVolume(float volume) = 0;

    // --- effects: many at once, each play known by the id the player gave it
    virtual Handle loadEffect(const std::string& path) = 0;
    // Stops every play of the effect first.
    virtual void freeEffect(Handle effect) = 0;
    // False when the effect is unknown or no voice is free.
    virtual bool playEffect(Handle effect, unsigned id, bool loop, float pitch, float pan,
                            float gain) = 0;
    // An id that has finished or was never played is ignored.
    virtual void stopEffect(unsigned id) = 0;
    virtual void stopAllEffects() = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    // Paused plays count as playing.
    virtual bool isEffectPlaying(unsigned id) const = 0;
    // Each play sounds at this volume times its own gain.
    virtual void setEffectsVolume(float volume) = 0;
};

}  // namespace engine
