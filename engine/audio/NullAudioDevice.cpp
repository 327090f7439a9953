/*
 * Stands in for a sound card by bookkeeping alone: commands append an entry to a call log and then
 * update small tables, while queries read those tables and log nothing. Loading hands out a handle
 * and files the path under it, and playing is accepted only for a handle still on file. The entry
 * is written before the state changes, so it can still name the file that a call is about to stop
 * or free.
 */
#include "engine/audio/NullAudioDevice.h"

#include <sstream>

namespace engine {

std::string NullAudioDevice::Call::toString() const {
    std::ostringstream out;
    out << op << "(";
    if (op == "playEffect") {
        out << path << ", loop=" << loop << ", pitch=" << pitch << ", pan=" << pan
            << ", gain=" << gain << ", id=" << id;
    } else if (op == "playMusic") {
        out << path << ", loop=" << loop;
    } else if (op == "stopEffect") {
        out << "id=" << id;
    } else if (op == "setMusicVolume" || op == "setEffectsVolume") {
        out << volume;
    } else {
        out << path;
    }
    out << ")";
    return out.str();
}

// The returned reference lets the caller fill in further arguments. It points into calls_, so it
// holds only until the next record() or clearCalls().
NullAudioDevice::Call& NullAudioDevice::record(std::string op, std::string path) {
    Call c;
    c.op = std::move(op);
    c.path = std::move(path);
    calls_.push_back(std::move(c));
    return calls_.back();
}

// Handle 0 is never issued, as nextHandle_ starts at 1, so looking up "no music on" gives an empty
// path just as a freed handle does.
std::string NullAudioDevice::pathOf(const std::unordered_map<Handle, std::string>& table,
                                    Handle h) const {
    auto it = table.find(h);
    return it == table.end() ? std::string() : it->second;
}

std::vector<std::string> NullAudioDevice::ops() const {
    std::vector<std::string> out;
    out.reserve(calls_.size());
    for (const auto& c : calls_) out.push_back(c.op);
    return out;
}

// --- music

AudioDevice::Handle NullAudioDevice::loadMusic(const std::string& path) {
    record("loadMusic", path);
    // Music and effects draw from the same counter, so a handle of one kind is never found in the
    // other's table. Loading the same path twice gives two handles.
    Handle h = nextHandle_++;
    music_[h] = path;
    return h;
}

void NullAudioDevice::freeMusic(Handle music) {
    record("freeMusic", pathOf(music_, music));
    // Without this, isMusicPlaying() would stay true for a track whose path is gone.
    if (music == musicOn_) {
        musicOn_ = 0;
        musicPaused_ = false;
    }
    music_.erase(music);
}

bool NullAudioDevice::playMusic(Handle music, bool loop) {
    record("playMusic", pathOf(music_, music)).loop = loop;
    // A refused play is still in the log, with an empty path, and the track that was on stays on.
    if (!music_.count(music)) return false;
    musicOn_ = music;
    musicPaused_ = false;
    return true;
}

void NullAudioDevice::stopMusic() {
    record("stopMusic", pathOf(music_, musicOn_));
    musicOn_ = 0;
    musicPaused_ = false;
}

void NullAudioDevice::pauseMusic() {
    record("pauseMusic", pathOf(music_, musicOn_));
    // The flag is set only while a track is on, so isMusicPaused() cannot be true with no music.
    if (musicOn_) musicPaused_ = true;
}

void NullAudioDevice::resumeMusic() {
    record("resumeMusic", pathOf(music_, musicOn_));
    musicPaused_ = false;
}

bool NullAudioDevice::isMusicPlaying() const {
    return musicOn_ != 0 && !musicPaused_;
}

std::string NullAudioDevice::currentMusicPath() const {
    return pathOf(music_, musicOn_);
}

void NullAudioDevice::setMusicVolume(float volume) {
    record("setMusicVolume").volume = volume;
    musicVolume_ = volume;
}

// --- effects

AudioDevice::Handle NullAudioDevice::loadEffect(const std::string& path) {
    record("loadEffect", path);
    Handle h = nextHandle_++;
    effects_[h] = path;
    return h;
}

void NullAudioDevice::freeEffect(Handle effect) {
    record("freeEffect", pathOf(effects_, effect));
    // Plays refer to their effect by handle, so they go together with it; otherwise their ids
    // would still count as playing.
    std::erase_if(plays_, [&](const auto& p) { return p.second.effect == effect; });
    effects_.erase(effect);
}

bool NullAudioDevice::playEffect(Handle effect, unsigned id, bool loop, float pitch, float pan,
                                 float gain) {
    Call& c = record("playEffect", pathOf(effects_, effect));
    c.loop = loop;
    c.pitch = pitch;
    c.pan = pan;
    c.gain = gain;
    c.id = id;
    if (!effects_.count(effect)) return false;
    // An id that is already alive is taken over: its play now belongs to the new effect and starts
    // unpaused.
    plays_[id] = Play{effect, false};
    return true;
}

void NullAudioDevice::stopEffect(unsigned id) {
    auto it = plays_.find(id);
    // The id is logged even when nothing plays under it; only the path is empty then.
    record("stopEffect", it == plays_.end() ? std::string() : pathOf(effects_, it->second.effect))
        .id = id;
    if (it != plays_.end()) plays_.erase(it);
}

void NullAudioDevice::stopAllEffects() {
    record("stopAllEffects");
    plays_.clear();
}

void NullAudioDevice::pauseAllEffects() {
    record("pauseAllEffects");
    for (auto& p : plays_) p.second.paused = true;
}

void NullAudioDevice::resumeAllEffects() {
    record("resumeAllEffects");
    for (auto& p : plays_) p.second.paused = false;
}

bool NullAudioDevice::isEffectPlaying(unsigned id) const {
    // A paused play still counts as playing here, whereas isMusicPlaying() is false during a
    // pause.
    return plays_.count(id) != 0;
}

bool NullAudioDevice::isEffectPaused(unsigned id) const {
    auto it = plays_.find(id);
    return it != plays_.end() && it->second.paused;
}

std::vector<unsigned> NullAudioDevice::liveEffectIds() const {
    std::vector<unsigned> ids;
    // The ascending order comes from plays_ being a std::map; an unordered table would lose it.
    for (const auto& p : plays_) ids.push_back(p.first);
    return ids;
}

void NullAudioDevice::setEffectsVolume(float volume) {
    record("setEffectsVolume").volume = volume;
    effectsVolume_ = volume;
}

}  // namespace engine
