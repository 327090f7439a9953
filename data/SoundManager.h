#pragma once
// SoundManager: the game's front of the audio player. Every screen plays its music and effects
// through it, so the player's "music off" and "sound off" choices hold everywhere.
//
// The two choices live in the preference store ("music_state", "sound_state": true when
// switched off; missing means on). They are written there at every change but not flushed: the
// next local save of the player record flushes the store. Main loop only.

#include <string>
#include <unordered_map>

class SoundManager {
public:
    // Created on first use, reading both choices from the preference store.
    static SoundManager* sharedManager();
    // The next sharedManager() reads the store again.
    static void clearManager();

    // --- effects, silent while sound is off
    // Plays once (or looping) at pitch 1, centre pan, full gain and remembers the play under
    // `name`, replacing an earlier one. The play's id; 0 when nothing played.
    unsigned playSound(const std::string& name, bool loop = false);
    // Stops the play last remembered under `name` and forgets it.
    void stopSound(const std::string& name);
    void stopAllSound();
    void pauseAllSound();
    // Nothing comes back while sound is off.
    void resumeAllSound();
    void preLoadSound(const std::string& name);
    void setSoundVolume(float volume);

    // --- background music, silent while music is off
    // While music is off the tune is only noted, so switching music on plays what the screen
    // asked for.
    void playBackgroundMusic(const std::string& name, bool loop = true);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    // Does nothing while music is off: coming back from the background must not bring it back.
    void resumeBackgroundMusic();
    bool isBackgroundMusicPlaying() const;
    void preLoadBackgroundMusic(const std::string& name);
    void setBackgroundMusicVolume(float volume);

    // Music, then effects.
    void pauseAll();
    // Effects, then music.
    void resumeAll();
    // Effects, then music.
    void stopAll();

    // On: resumes the paused tune (or starts the one asked for while off). Off: pauses the
    // music if it is playing.
    void setIsBackgroundMusicTurnOn(bool on);
    // Off: stops every effect.
    void setIsSoundTurnOn(bool on);
    bool getIsBackgroundMusicTurnOn() const { return !isMusicOff_; }
    bool getIsSoundTurnOn() const { return !isSoundOff_; }

private:
    SoundManager();

    bool isMusicOff_ = false;
    bool isSoundOff_ = false;
    // Effect name -> id of its last play.
    std::unordered_map<std::string, unsigned> playingSounds_;
    // The tune a screen asked for while music was off; empty when none is waiting.
    std::string waitingMusic_;
    bool waitingMusicLoops_ = true;
};
