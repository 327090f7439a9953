/*
 * Stands between the screens and the audio player and applies the two switches before passing
 * requests on. The switches are read when the single instance is made and stored again at each
 * change. An effect asked for while sound is off is dropped, but a tune asked for while music is
 * off waits in waitingMusic_ until music is switched on. Play ids are kept by name so that an
 * effect can be stopped by name.
 */
#include "data/SoundManager.h"

#include <memory>

#include "engine/audio/AudioPlayer.h"
#include "engine/storage/PreferenceStore.h"

namespace {

// The stored flags mean "off", the reverse of the setters' argument: setIsSoundTurnOn(true) stores
// false.
constexpr char kMusicStateKey[] = "music_state";
constexpr char kSoundStateKey[] = "sound_state";

std::unique_ptr<SoundManager> instance;

engine::AudioPlayer& audio() {
    return *engine::AudioPlayer::getInstance();
}

}  // namespace

SoundManager* SoundManager::sharedManager() {
    if (!instance) instance.reset(new SoundManager());
    return instance.get();
}

void SoundManager::clearManager() {
    // Pointers from earlier sharedManager() calls must not be used after this; the remembered
    // plays and the waiting tune go too.
    instance.reset();
}

SoundManager::SoundManager() {
    auto* prefs = engine::PreferenceStore::getInstance();
    isMusicOff_ = prefs->getBoolForKey(kMusicStateKey, false);
    isSoundOff_ = prefs->getBoolForKey(kSoundStateKey, false);
}

unsigned SoundManager::playSound(const std::string& name, bool loop) {
    if (isSoundOff_) return 0;
    const unsigned id = audio().playEffect(name, loop, 1.0f, 0.0f, 1.0f);
    // A second play under the same name overwrites the first id, so stopSound() reaches only the
    // later one.
    playingSounds_[name] = id;
    return id;
}

void SoundManager::stopSound(const std::string& name) {
    if (isSoundOff_) return;
    auto it = playingSounds_.find(name);
    if (it == playingSounds_.end()) return;
    // Copied out first, since erasing the entry invalidates the iterator.
    const unsigned id = it->second;
    playingSounds_.erase(it);
    audio().stopEffect(id);
}

void SoundManager::stopAllSound() {
    audio().stopAllEffects();
}

void SoundManager::pauseAllSound() {
    audio().pauseAllEffects();
}

void SoundManager::resumeAllSound() {
    if (!isSoundOff_) audio().resumeAllEffects();
}

void SoundManager::preLoadSound(const std::string& name) {
    audio().preloadEffect(name);
}

void SoundManager::setSoundVolume(float volume) {
    audio().setEffectsVolume(volume);
}

void SoundManager::playBackgroundMusic(const std::string& name, bool loop) {
    if (isMusicOff_) {
        // Only the latest request waits; it replaces an earlier one.
        waitingMusic_ = name;
        waitingMusicLoops_ = loop;
        return;
    }
    audio().playBackgroundMusic(name, loop);
}

void SoundManager::stopBackgroundMusic() {
    // Without this, switching music on later would start a tune that was already stopped.
    waitingMusic_.clear();
    audio().stopBackgroundMusic();
}

void SoundManager::pauseBackgroundMusic() {
    audio().pauseBackgroundMusic();
}

void SoundManager::resumeBackgroundMusic() {
    if (!isMusicOff_) audio().resumeBackgroundMusic();
}

bool SoundManager::isBackgroundMusicPlaying() const {
    return audio().isBackgroundMusicPlaying();
}

void SoundManager::preLoadBackgroundMusic(const std::string& name) {
    // The player loads a tune when it is first played; resolving it now warms the file lookup.
    audio().resolveSoundFile(name);
}

void SoundManager::setBackgroundMusicVolume(float volume) {
    audio().setBackgroundMusicVolume(volume);
}

void SoundManager::pauseAll() {
    pauseBackgroundMusic();
    pauseAllSound();
}

void SoundManager::resumeAll() {
    resumeAllSound();
    resumeBackgroundMusic();
}

void SoundManager::stopAll() {
    stopAllSound();
    stopBackgroundMusic();
}

void SoundManager::setIsBackgroundMusicTurnOn(bool on) {
    isMusicOff_ = !on;
    engine::PreferenceStore::getInstance()->setBoolForKey(kMusicStateKey, isMusicOff_);
    if (on) {
        if (!waitingMusic_.empty()) {
            const std::string tune = std::move(waitingMusic_);
            // A moved-from string has unspecified content, and waitingMusic_ must be empty to mean
            // that nothing waits.
            waitingMusic_.clear();
            audio().playBackgroundMusic(tune, waitingMusicLoops_);
        } else {
            audio().resumeBackgroundMusic();
        }
    } else if (audio().isBackgroundMusicPlaying()) {
        audio().pauseBackgroundMusic();
    }
}

void SoundManager::setIsSoundTurnOn(bool on) {
    isSoundOff_ = !on;
    engine::PreferenceStore::getInstance()->setBoolForKey(kSoundStateKey, isSoundOff_);
    // Effects are stopped, not paused, so switching sound on again brings none of them back.
    if (!on) audio().stopAllEffects();
}
