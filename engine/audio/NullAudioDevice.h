#pragma once
// NullAudioDevice: the silent device of headless runs, and the witness of tests.
//
// It plays nothing but keeps the state a sound card would have (which music is on, whether it
// is paused, which effect plays are alive) so the player's queries answer as they would on the
// desktop, and it writes down every call that changes something, in order, with its arguments.
// Nothing ever finishes on its own here: a play lasts until it is stopped or its effect freed.

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioDevice.h"

namespace engine {

class NullAudioDevice : public AudioDevice {
public:
    // One call as the device saw it; fields a call does not use keep their defaults.
    struct Call {
        std::string op;    // the method name, e.g. "playEffect"
        std::string path;  // the file the call concerns, "" for none
        bool loop = false;
        float pitch = 1.0f;
        float pan = 0.0f;
        float gain = 1.0f;
        float volume = 1.0f;
        unsigned id = 0;

        // e.g. "playEffect(/tmp/x/click.ogg, loop=0, pitch=1, pan=0, gain=1, id=3)".
        std::string toString() const;
    };

    bool isAvailable() const override { return true; }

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

    const std::vector<Call>& calls() const { return calls_; }
    // Just the op names, for checking an order at a glance.
    std::vector<std::string> ops() const;
    void clearCalls() { calls_.clear(); }

    bool isMusicPaused() const { return musicPaused_; }
    // The file of the music that is on (playing or paused), "" when none is.
    std::string currentMusicPath() const;
    // Ids of the plays still alive, paused ones included, in id order.
    std::vector<unsigned> liveEffectIds() const;
    // Paused by pauseAllEffects and not resumed since; plays started later are not paused.
    bool isEffectPaused(unsigned id) const;
    float musicVolume() const { return musicVolume_; }
    float effectsVolume() const { return effectsVolume_; }

private:
    Call& record(std::string op, std::string path = {});
    std::string pathOf(const std::unordered_map<Handle, std::string>& table, Handle h) const;

    std::vector<Call> calls_;
    std::unordered_map<Handle, std::string> music_;
    std::unordered_map<Handle, std::string> effects_;
    Handle nextHandle_ = 1;

    Handle musicOn_ = 0;
    bool musicPaused_ = false;
    float musicVolume_ = 1.0f;

    struct Play {
        Handle effect = 0;
        bool paused = false;
    };
    std::map<unsigned, Play> plays_;
    float effectsVolume_ = 1.0f;
};

}  // namespace engine
