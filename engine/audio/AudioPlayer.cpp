/*
 * Maps sound names to handles loaded on the current device and passes playback on to it. Music and
 * effects share one search: candidateFiles lists the existing files in order of preference, and
 * the first that is already loaded, or that the device can load, is used. Paths that fail to load
 * go into a set shared by both and are skipped from then on. Handles and that set belong to one
 * device, so useDevice drops them before it swaps devices, while the volumes, the effect id
 * counter and the names already reported carry on.
 */
#include "engine/audio/AudioPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/audio/MixerAudioDevice.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/storage/FileUtils.h"

namespace engine {

namespace {

// Left alive at exit on purpose: tearing the sound card down after SDL has quit is not safe, so
// only destroyInstance closes it.
AudioPlayer* instance = nullptr;

// Shipped in place of the names the game asks for, best first.
constexpr const char* kShippedExtensions[] = {".ogg", ".wav"};

float clampVolume(float volume, float old) {
    // Needs its own test, because std::clamp compares with < and would hand NaN straight back.
    if (std::isnan(volume)) return old;
    return std::clamp(volume, 0.0f, 1.0f);
}

// `name` without its extension; a dot in a folder part is not one.
std::string baseName(const std::string& name) {
    const size_t slash = name.find_last_of('/');
    const size_t dot = name.find_last_of('.');
    // In "v1.2/click" the last dot is at 2 and the slash at 4, so the name stays whole;
    // "sfx/click.m4a" becomes "sfx/click".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name;
    // ".ogg" on its own is a name, not an extension.
    if (dot == (slash == std::string::npos ? 0 : slash + 1)) return name;
    return name.substr(0, dot);
}

}  // namespace

AudioPlayer* AudioPlayer::getInstance() {
    if (!instance) instance = new AudioPlayer();
    return instance;
}

// A later getInstance builds a fresh player, back on the silent device and at full volume.
void AudioPlayer::destroyInstance() {
    delete instance;
    instance = nullptr;
}

void AudioPlayer::selectBackend(bool desktop) {
    if (!desktop) {
        getInstance()->useDevice(std::make_unique<NullAudioDevice>());
        return;
    }
    auto mixer = std::make_unique<MixerAudioDevice>();
    if (!mixer->isAvailable()) {
        std::fprintf(stderr, "engine: no sound device (%s); playing without sound\n",
                     mixer->openError().c_str());
        // Close it before anything else might want the card.
        mixer.reset();
    }
    // The pointer is null here when the card could not be opened; useDevice then puts the silent
    // device in its place.
    getInstance()->useDevice(std::move(mixer));
}

// Starting with a silent device means device_ is set from the first call on, so the other methods
// use it without a null check.
AudioPlayer::AudioPlayer() : device_(std::make_unique<NullAudioDevice>()) {}

AudioPlayer::~AudioPlayer() {
    // The handles are freed through device_, so this has to happen before the members are
    // destroyed.
    releaseAll();
}

void AudioPlayer::releaseAll() {
    if (music_) device_->freeMusic(music_);
    music_ = 0;
    musicPath_.clear();
    for (const auto& [path, handle] : effects_) device_->freeEffect(handle);
    effects_.clear();
    // Another device may be able to decode these files, so the verdicts go with the old one.
    undecodable_.clear();
}

void AudioPlayer::useDevice(std::unique_ptr<AudioDevice> device) {
    // Has to run while device_ is still the old device, the only one to which the stored handles
    // mean anything.
    releaseAll();
    if (!device || !device->isAvailable()) device = std::make_unique<NullAudioDevice>();
    device_ = std::move(device);
    device_->setMusicVolume(musicVolume_);
    device_->setEffectsVolume(effectsVolume_);
}

// "sfx/click.m4a" is looked up as itself, then as "sfx/click.ogg" and "sfx/click.wav"; "a.ogg"
// gives only "a.ogg" and "a.wav", since its own name is not added twice.
std::vector<std::string> AudioPlayer::candidateFiles(const std::string& name) const {
    std::vector<std::string> names{name};
    const std::string base = baseName(name);
    for (const char* ext : kShippedExtensions) {
        std::string alt = base + ext;
        if (std::find(names.begin(), names.end(), alt) == names.end()) names.push_back(alt);
    }
    std::vector<std::string> paths;
    // Without this, an empty name would go on to look for files called ".ogg" and ".wav".
    if (name.empty()) return paths;
    auto* files = FileUtils::getInstance();
    for (const auto& n : names) {
        std::string path = files->fullPathForFilename(n);
        // Different names can resolve to one file, which should be tried only once.
        if (!path.empty() && std::find(paths.begin(), paths.end(), path) == paths.end()) {
            paths.push_back(std::move(path));
        }
    }
    return paths;
}

// Goes by existence alone and does not consult undecodable_, so the path may be one the device has
// already failed to load.
std::string AudioPlayer::resolveSoundFile(const std::string& name) const {
    auto paths = candidateFiles(name);
    return paths.empty() ? std::string() : paths.front();
}

void AudioPlayer::reportUnplayable(const std::string& name) {
    if (!reported_.insert(name).second) return;
    std::fprintf(stderr, "engine: no playable sound file for %s\n", name.c_str());
}

// --- music

void AudioPlayer::playBackgroundMusic(const std::string& file, bool loop) {
    AudioDevice::Handle chosen = 0;
    for (const auto& path : candidateFiles(file)) {
        // The loaded tune is reused without another load; playMusic below still starts it again.
        if (music_ && path == musicPath_) {
            chosen = music_;
            break;
        }
        if (undecodable_.count(path)) continue;
        // The new tune is loaded before the old one is freed, so when no candidate loads, the
        // current music is left as it is.
        if (AudioDevice::Handle h = device_->loadMusic(path)) {
            if (music_) device_->freeMusic(music_);
            music_ = chosen = h;
            musicPath_ = path;
            break;
        }
        undecodable_.insert(path);
    }
    if (!chosen) {
        reportUnplayable(file);
        return;
    }
    device_->playMusic(chosen, loop);
}

void AudioPlayer::stopBackgroundMusic() {
    device_->stopMusic();
}

void AudioPlayer::pauseBackgroundMusic() {
    device_->pauseMusic();
}

void AudioPlayer::resumeBackgroundMusic() {
    device_->resumeMusic();
}

bool AudioPlayer::isBackgroundMusicPlaying() const {
    return device_->isMusicPlaying();
}

void AudioPlayer::setBackgroundMusicVolume(float volume) {
    musicVolume_ = clampVolume(volume, musicVolume_);
    device_->setMusicVolume(musicVolume_);
}

// --- effects

AudioDevice::Handle AudioPlayer::effectFor(const std::string& name) {
    // Say click.m4a exists but does not decode, and click.ogg does. The first call records the
    // .m4a path as undecodable and caches the handle under the .ogg path; the next call skips the
    // first and finds the second in effects_.
    for (const auto& path : candidateFiles(name)) {
        if (auto it = effects_.find(path); it != effects_.end()) return it->second;
        if (undecodable_.count(path)) continue;
        if (AudioDevice::Handle h = device_->loadEffect(path)) {
            effects_.emplace(path, h);
            return h;
        }
        undecodable_.insert(path);
    }
    reportUnplayable(name);
    return 0;
}

unsigned AudioPlayer::playEffect(const std::string& file, bool loop, float pitch, float pan,
                                 float gain) {
    const AudioDevice::Handle effect = effectFor(file);
    if (!effect) return 0;
    // Zero, negative, infinite and NaN pitches mean normal speed rather than the nearest limit.
    // Other values are clamped: 8 becomes 4 and 0.1 becomes 0.25.
    if (!std::isfinite(pitch) || pitch <= 0.0f) pitch = 1.0f;
    pitch = std::clamp(pitch, 0.25f, 4.0f);
    pan = std::isnan(pan) ? 0.0f : std::clamp(pan, -1.0f, 1.0f);
    gain = std::isnan(gain) ? 1.0f : std::clamp(gain, 0.0f, 1.0f);

    // The id is used up even if the device refuses the play: after a refused 7, the next attempt
    // gets 8.
    const unsigned id = nextEffectId_++;
    if (nextEffectId_ == 0) nextEffectId_ = 1;  // 0 is the failure answer
    return device_->playEffect(effect, id, loop, pitch, pan, gain) ? id : 0;
}

void AudioPlayer::stopEffect(unsigned id) {
    // Lets a caller pass on the 0 of a failed playEffect without checking it.
    if (id != 0) device_->stopEffect(id);
}

void AudioPlayer::stopAllEffects() {
    device_->stopAllEffects();
}

void AudioPlayer::pauseAllEffects() {
    device_->pauseAllEffects();
}

void AudioPlayer::resumeAllEffects() {
    device_->resumeAllEffects();
}

void AudioPlayer::preloadEffect(const std::string& file) {
    // The handle is not needed here, as effectFor keeps it in effects_. A file that cannot be
    // loaded is reported now instead of at its first play.
    effectFor(file);
}

void AudioPlayer::unloadEffect(const std::string& file) {
    // Checks every candidate, because the effect may be cached under a later one than the first
    // existing file.
    for (const auto& path : candidateFiles(file)) {
        auto it = effects_.find(path);
        if (it == effects_.end()) continue;
        device_->freeEffect(it->second);
        effects_.erase(it);
    }
}

void AudioPlayer::setEffectsVolume(float volume) {
    // The clamped value is kept as well as sent, so that useDevice can apply it to the next
    // device.
    effectsVolume_ = clampVolume(volume, effectsVolume_);
    device_->setEffectsVolume(effectsVolume_);
}

}  // namespace engine
