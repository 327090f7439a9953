#pragma once
// AudioPlayer: the game's one way to make a sound, background music and short effects.
//
// Sounds are asked for by the names the game has always used ("sfx_clickbutton.m4a"), but we
// ship OGG or WAV files: a name is found through FileUtils, and when that file is missing or the
// device cannot decode it, the same base name with ".ogg", then ".wav", is tried, in the same
// folder part of the name. A sound with no playable file is silence and one log line per name,
// never a failure. Effects are cached by the file they resolved to.
//
// The player starts on the silent device; the program picks the real one with selectBackend.
// Main loop only: nothing here runs on the audio thread. destroyInstance must come before SDL is
// shut down, since the desktop device closes the sound card then.

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/audio/AudioDevice.h"

namespace engine {

class AudioPlayer {
public:
    static AudioPlayer* getInstance();
    // Frees every sound and closes the device.
    static void destroyInstance();
    // Desktop opens the sound card and falls back to the silent device, with one log line, when
    // there is none; headless always takes the silent device.
    static void selectBackend(bool desktop);

    // Takes over `device`; null or an unavailable device means the silent one. Everything loaded
    // on the old device is freed first (the music stops); the volumes carry over.
    void useDevice(std::unique_ptr<AudioDevice> device);
    // Never null; owned by the player.
    AudioDevice* getDevice() const { return device_.get(); }

    // --- background music: one tune at a time
    // Starts `file` from the beginning, replacing the tune that was on. A missing file changes
    // nothing.
    void playBackgroundMusic(const std::string& file, bool loop = true);
    // The tune stays loaded, ready for the next play of the same file.
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    // Playing and not paused.
    bool isBackgroundMusicPlaying() const;
    // Clamped to 0..1; NaN leaves the volume as it was.
    void setBackgroundMusicVolume(float volume);
    float getBackgroundMusicVolume() const { return musicVolume_; }

    // --- effects
    // The id of this play, 0 when nothing could be played. Pitch 1 is the sound as recorded
    // (kept within 0.25..4), pan -1 is left and 1 right, gain 0..1 scales the effects volume.
    unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1.0f,
                        float pan = 0.0f, float gain = 1.0f);
    // An id that has finished, or was never handed out, is ignored.
    void stopEffect(unsigned id);
    void stopAllEffects();
    void pauseAllEffects();
    void resumeAllEffects();
    // Loads `file` now so that its first play does not wait for the disk.
    void preloadEffect(const std::string& file);
    // Stops its plays and frees it; the next play loads it again.
    void unloadEffect(const std::string& file);
    // Clamped to 0..1; NaN leaves the volume as it was.
    void setEffectsVolume(float volume);
    float getEffectsVolume() const { return effectsVolume_; }

    // The file `name` would play from: the first existing one of name, base.ogg, base.wav;
    // "" when none exists.
    std::string resolveSoundFile(const std::string& name) const;

private:
    AudioPlayer();
    ~AudioPlayer();

    // Full paths of the files that exist for `name`, in the order they are tried.
    std::vector<std::string> candidateFiles(const std::string& name) const;
    AudioDevice::Handle effectFor(const std::string& name);
    void releaseAll();
    void reportUnplayable(const std::string& name);

    std::unique_ptr<AudioDevice> device_;

    AudioDevice::Handle music_ = 0;
    std::string musicPath_;
    float musicVolume_ = 1.0f;

    // Resolved path -> handle on the current device.
    std::unordered_map<std::string, AudioDevice::Handle> effects_;
    float effectsVolume_ = 1.0f;
    unsigned nextEffectId_ = 1;

    // Paths the device could not decode, so a click does not retry the decode every time.
    std::unordered_set<std::string> undecodable_;
    // Names already reported, so a missing click sound logs once, not on every click.
    std::unordered_set<std::string> reported_;
};

}  // namespace engine
