#pragma once
// MixerAudioDevice: the desktop sound backend, on SDL2_mixer.
//
// Constructing it opens the sound card at 44.1 kHz stereo. A machine without one (or without a
// driver SDL can use) gives a device that is not available, with the reason in openError(); the
// player then goes silent rather than failing. SDL2_mixer is a single global mixer, so only one
// of these can be open at a time; a second one reports itself unavailable.
//
// SDL2_mixer cannot change the speed of a sound, so a pitch other than 1 plays a resampled copy
// of the effect (kept per effect and pitch, to the nearest hundredth, until the effect is freed).
// The copy is a plain linear resample: shorter or longer as well as higher or lower, as on tape.
// We use none of the mixer's finished-callbacks, so nothing of ours runs on the audio thread.

#include <memory>
#include <string>

#include "engine/audio/AudioDevice.h"

namespace engine {

class MixerAudioDevice : public AudioDevice {
public:
    MixerAudioDevice();
    ~MixerAudioDevice() override;
    MixerAudioDevice(const MixerAudioDevice&) = delete;
    MixerAudioDevice& operator=(const MixerAudioDevice&) = delete;

    bool isAvailable() const override { return state_ != nullptr; }
    // Why the card could not be opened; "" when it was.
    const std::string& openError() const { return openError_; }

    Handle loadMusic(const std::string& path) override;
    void freeMusic(Handle music) override;
    bool playMusic(Handle music, bool loop) override;
    void stopMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;
    bool isMusicPlaying() const override;
    void setMusicVolume(float volume) override;

    Handle loadEffect(const std::string& path) override;
    void freeEffect(Handle effect) override;
    bool playEffect(Handle effect, unsigned id, bool loop, float pitch, float pan,
                    float gain) override;
    void stopEffect(unsigned id) override;
    void stopAllEffects() override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    bool isEffectPlaying(unsigned id) const override;
    void setEffectsVolume(float volume) override;

private:
    struct State;
    std::unique_ptr<State> state_;
    std::string openError_;
};

}  // namespace engine
