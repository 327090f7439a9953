#include "engine/audio/MixerAudioDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/audio/StderrHold.h"

namespace engine {

namespace {

constexpr int kFrequency = 44100;
constexpr int kOutputChannels = 2;
constexpr int kBufferSamples = 1024;
// Voices for effects; a play that finds none free fails instead of cutting another one off.
constexpr int kVoices = 32;

// SDL2_mixer keeps one mixer per process.
bool mixerOpen = false;

int mixVolume(float volume) {
    return std::clamp(static_cast<int>(std::lround(volume * MIX_MAX_VOLUME)), 0, MIX_MAX_VOLUME);
}

Uint8 panLevel(float side) {
    return static_cast<Uint8>(std::lround(255.0f * side));
}

// The samples of `bytes` (interleaved frames of `channels` Samples) read `pitch` times as fast.
template <class Sample>
std::vector<Uint8> resample(const Uint8* bytes, size_t length, int channels, float pitch) {
    const size_t frameBytes = sizeof(Sample) * static_cast<size_t>(channels);
    const size_t inFrames = length / frameBytes;
    if (inFrames == 0) return {};
    const size_t outFrames =
        std::max<size_t>(1, static_cast<size_t>(static_cast<double>(inFrames) / pitch));
    std::vector<Uint8> out(outFrames * frameBytes);
    auto sampleAt = [&](size_t frame, int c) {
        Sample s;
        std::memcpy(&s, bytes + frame * frameBytes + sizeof(Sample) * c, sizeof s);
        return static_cast<double>(s);
    };
    for (size_t f = 0; f < outFrames; ++f) {
        const double pos = static_cast<double>(f) * pitch;
        const size_t i = std::min(static_cast<size_t>(pos), inFrames - 1);
        const size_t j = std::min(i + 1, inFrames - 1);
        const double t = pos - static_cast<double>(i);
        for (int c = 0; c < channels; ++c) {
            const double v = sampleAt(i, c) + (sampleAt(j, c) - sampleAt(i, c)) * t;
            Sample s;
            if constexpr (std::is_floating_point_v<Sample>) {
                s = static_cast<Sample>(v);
            } else {
                s = static_cast<Sample>(std::lround(v));
            }
            std::memcpy(out.data() + f * frameBytes + sizeof(Sample) * c, &s, sizeof s);
        }
    }
    return out;
}

}  // namespace

struct MixerAudioDevice::State {
    // A chunk over samples we own; the mixer frees the chunk but not the samples.
    struct PitchedCopy {
        std::vector<Uint8> samples;
        Mix_Chunk* chunk = nullptr;
    };
    struct Effect {
        Mix_Chunk* chunk = nullptr;
        // Hundredths of pitch -> copy.
        std::map<int, PitchedCopy> pitched;
    };

    Uint16 format = MIX_DEFAULT_FORMAT;
    int channels = kOutputChannels;

    std::unordered_map<Handle, Mix_Music*> music;
    std::unordered_map<Handle, Effect> effects;
    Handle nextHandle = 1;

    // What each voice was last started for: the play's id and its gain.
    std::vector<unsigned> voiceId = std::vector<unsigned>(kVoices, 0);
    std::vector<float> voiceGain = std::vector<float>(kVoices, 1.0f);
    float effectsVolume = 1.0f;

    static void freeEffect(Effect& e) {
        // Freeing a chunk stops the voices playing it.
        for (auto& [key, copy] : e.pitched) Mix_FreeChunk(copy.chunk);
        e.pitched.clear();
        Mix_FreeChunk(e.chunk);
        e.chunk = nullptr;
    }

    // The chunk to play for `pitch`: the loaded one, or a resampled copy made on first use.
    Mix_Chunk* chunkFor(Effect& e, float pitch) {
        const int key = static_cast<int>(std::lround(pitch * 100.0f));
        if (key == 100) return e.chunk;
        auto found = e.pitched.find(key);
        if (found != e.pitched.end()) return found->second.chunk;

        const float exact = static_cast<float>(key) / 100.0f;
        std::vector<Uint8> samples;
        switch (format) {
            case AUDIO_S16SYS:
                samples = resample<Sint16>(e.chunk->abuf, e.chunk->alen, channels, exact);
                break;
            case AUDIO_S32SYS:
                samples = resample<Sint32>(e.chunk->abuf, e.chunk->alen, channels, exact);
                break;
            case AUDIO_F32SYS:
                samples = resample<float>(e.chunk->abuf, e.chunk->alen, channels, exact);
                break;
            default:
                // A format we do not resample: the effect plays at its own pitch.
                return e.chunk;
        }
        if (samples.empty()) return e.chunk;
        PitchedCopy copy;
        copy.samples = std::move(samples);
        copy.chunk =
            Mix_QuickLoad_RAW(copy.samples.data(), static_cast<Uint32>(copy.samples.size()));
        if (!copy.chunk) return e.chunk;
        Mix_Chunk* chunk = copy.chunk;
        e.pitched.emplace(key, std::move(copy));
        return chunk;
    }

    int freeVoice() const {
        for (int v = 0; v < kVoices; ++v) {
            // Paused voices count as playing, so a paused effect keeps its voice.
            if (!Mix_Playing(v)) return v;
        }
        return -1;
    }

    int voiceOf(unsigned id) const {
        if (id == 0) return -1;
        for (int v = 0; v < kVoices; ++v) {
            if (voiceId[v] == id && Mix_Playing(v)) return v;
        }
        return -1;
    }
};

MixerAudioDevice::MixerAudioDevice() {
    if (mixerOpen) {
        openError_ = "another mixer device is already open";
        return;
    }
    // Without a card the drivers' own complaints are dropped: openError() says it in one line.
    StderrHold driverNoise;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        openError_ = SDL_GetError();
        driverNoise.release(false);
        return;
    }
    // Only what the shipped sounds need; a codec that is missing just fails to load its files.
    Mix_Init(MIX_INIT_OGG);
    if (Mix_OpenAudio(kFrequency, MIX_DEFAULT_FORMAT, kOutputChannels, kBufferSamples) != 0) {
        openError_ = Mix_GetError();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        driverNoise.release(false);
        return;
    }
    driverNoise.release(true);
    Mix_AllocateChannels(kVoices);
    state_ = std::make_unique<State>();
    int frequency = 0;
    Mix_QuerySpec(&frequency, &state_->format, &state_->channels);
    mixerOpen = true;
}

MixerAudioDevice::~MixerAudioDevice() {
    if (!state_) return;
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (auto& [h, e] : state_->effects) State::freeEffect(e);
    for (auto& [h, m] : state_->music) Mix_FreeMusic(m);
    state_.reset();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    mixerOpen = false;
}

// --- music

AudioDevice::Handle MixerAudioDevice::loadMusic(const std::string& path) {
    if (!state_) return 0;
    Mix_Music* m = Mix_LoadMUS(path.c_str());
    if (!m) return 0;
    Handle h = state_->nextHandle++;
    state_->music[h] = m;
    return h;
}

void MixerAudioDevice::freeMusic(Handle music) {
    if (!state_) return;
    auto it = state_->music.find(music);
    if (it == state_->music.end()) return;
    // Halts it first when it is the one playing.
    Mix_FreeMusic(it->second);
    state_->music.erase(it);
}

bool MixerAudioDevice::playMusic(Handle music, bool loop) {
    if (!state_) return false;
    auto it = state_->music.find(music);
    if (it == state_->music.end()) return false;
    // For music, 1 means once (0 would too, but reads like "never").
    return Mix_PlayMusic(it->second, loop ? -1 : 1) == 0;
}

void MixerAudioDevice::stopMusic() {
    if (state_) Mix_HaltMusic();
}

void MixerAudioDevice::pauseMusic() {
    if (state_) Mix_PauseMusic();
}

void MixerAudioDevice::resumeMusic() {
    if (state_) Mix_ResumeMusic();
}

bool MixerAudioDevice::isMusicPlaying() const {
    return state_ && Mix_PlayingMusic() && !Mix_PausedMusic();
}

void MixerAudioDevice::setMusicVolume(float volume) {
    if (state_) Mix_VolumeMusic(mixVolume(volume));
}

// --- effects

AudioDevice::Handle MixerAudioDevice::loadEffect(const std::string& path) {
    if (!state_) return 0;
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    if (!chunk) return 0;
    Handle h = state_->nextHandle++;
    state_->effects[h].chunk = chunk;
    return h;
}

void MixerAudioDevice::freeEffect(Handle effect) {
    if (!state_) return;
    auto it = state_->effects.find(effect);
    if (it == state_->effects.end()) return;
    State::freeEffect(it->second);
    state_->effects.erase(it);
}

bool MixerAudioDevice::playEffect(Handle effect, unsigned id, bool loop, float pitch, float pan,
                                  float gain) {
    if (!state_) return false;
    auto it = state_->effects.find(effect);
    if (it == state_->effects.end()) return false;
    Mix_Chunk* chunk = state_->chunkFor(it->second, pitch);
    const int voice = state_->freeVoice();
    if (voice < 0) return false;

    // Volume and panning go on before the voice starts, so the first samples are already right.
    state_->voiceId[voice] = id;
    state_->voiceGain[voice] = gain;
    Mix_Volume(voice, mixVolume(state_->effectsVolume * gain));
    // 255/255 removes the panning left on this voice by an earlier play.
    Mix_SetPanning(voice, panLevel(pan > 0 ? 1.0f - pan : 1.0f),
                   panLevel(pan < 0 ? 1.0f + pan : 1.0f));
    if (Mix_PlayChannel(voice, chunk, loop ? -1 : 0) < 0) {
        state_->voiceId[voice] = 0;
        return false;
    }
    return true;
}

void MixerAudioDevice::stopEffect(unsigned id) {
    if (!state_) return;
    // A finished play's voice may since have gone to another id; that one is left alone.
    const int voice = state_->voiceOf(id);
    if (voice >= 0) Mix_HaltChannel(voice);
}

void MixerAudioDevice::stopAllEffects() {
    if (state_) Mix_HaltChannel(-1);
}

void MixerAudioDevice::pauseAllEffects() {
    if (state_) Mix_Pause(-1);
}

void MixerAudioDevice::resumeAllEffects() {
    if (state_) Mix_Resume(-1);
}

bool MixerAudioDevice::isEffectPlaying(unsigned id) const {
    return state_ && state_->voiceOf(id) >= 0;
}

void MixerAudioDevice::setEffectsVolume(float volume) {
    if (!state_) return;
    state_->effectsVolume = volume;
    for (int v = 0; v < kVoices; ++v) {
        Mix_Volume(v, mixVolume(volume * state_->voiceGain[v]));
    }
}

}  // namespace engine
