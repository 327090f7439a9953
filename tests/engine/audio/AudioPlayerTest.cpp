/*
 * Tests the audio player first against a silent device that records its calls, then against the
 * real SDL mixer on SDL's dummy driver. The fixture gives each test a fresh player whose only
 * search path is the temporary folder, and keeps a plain pointer to the recording device the
 * player owns. A test writes small sound files, calls the player, and compares the recorded calls,
 * in order, with expected ones built by the helpers. Tests that install another device look at
 * that one instead, through their own pointer or getDevice().
 */
#include "engine/audio/AudioPlayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/MixerAudioDevice.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/storage/FileUtils.h"
#include "tests/support/HeadlessAppTest.h"

using engine::AudioPlayer;
using engine::MixerAudioDevice;
using engine::NullAudioDevice;
using Call = engine::NullAudioDevice::Call;

namespace {

// Used as input only: EXPECT_EQ can never match a NaN, so the tables expect an ordinary number in
// its place.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

void writeFile(const std::string& path, const std::string& bytes) {
    // Opening an ofstream does not create folders, and names such as "sounds/d.ogg" need one.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Appends the lowest bytes of v, least significant first, as RIFF wants them. The rate 44100 is
// 0xAC44, so four bytes of it come out as 44 AC 00 00.
void putLE(std::string& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// A mono 16-bit PCM tone, small enough to write for every test.
void writeWav(const std::string& path, double seconds, int rate = 44100) {
    // A length of 0.2 seconds at 22050 gives 4410 frames, which is 8820 bytes of data.
    const uint32_t frames = static_cast<uint32_t>(seconds * rate);
    std::string data;
    for (uint32_t i = 0; i < frames; ++i) {
        const double s = std::sin(2.0 * M_PI * 440.0 * i / rate);
        // The sample goes through int16_t first because converting a negative double straight to
        // an unsigned type is undefined. From there the bits are kept: -1 becomes 0xFFFF and is
        // written as FF FF.
        putLE(data, static_cast<uint16_t>(static_cast<int16_t>(s * 8000)), 2);
    }
    std::string wav = "RIFF";
    // The RIFF size counts all that follows it: 4 bytes of "WAVE", 24 of format chunk and 8 of
    // data header make the 36, then come the samples.
    putLE(wav, 36 + static_cast<uint32_t>(data.size()), 4);
    wav += "WAVEfmt ";
    // Length of the format fields below: 2 + 2 + 4 + 4 + 2 + 2 bytes.
    putLE(wav, 16, 4);
    putLE(wav, 1, 2);  // PCM
    putLE(wav, 1, 2);  // mono
    putLE(wav, static_cast<uint32_t>(rate), 4);
    // Bytes per second, then bytes per frame, then bits per sample. All three follow from mono
    // 16-bit samples and must change together with them.
    putLE(wav, static_cast<uint32_t>(rate) * 2, 4);
    putLE(wav, 2, 2);
    putLE(wav, 16, 2);
    wav += "data";
    putLE(wav, static_cast<uint32_t>(data.size()), 4);
    writeFile(path, wav + data);
}

// Calls are compared as text so that a failing expectation prints them readably.
std::vector<std::string> described(const std::vector<Call>& calls) {
    std::vector<std::string> out;
    for (const auto& c : calls) out.push_back(c.toString());
    return out;
}

// Expected calls, with the defaults for what a call does not use.
Call call(std::string op, std::string path = {}) {
    Call c;
    c.op = std::move(op);
    c.path = std::move(path);
    return c;
}
Call playMusic(std::string path, bool loop) {
    Call c = call("playMusic", std::move(path));
    c.loop = loop;
    return c;
}
// The defaults are what the device is expected to hear when a test gives the player nothing but a
// name.
Call playEffect(std::string path, unsigned id, bool loop = false, float pitch = 1.0f,
                float pan = 0.0f, float gain = 1.0f) {
    Call c = call("playEffect", std::move(path));
    c.id = id;
    c.loop = loop;
    c.pitch = pitch;
    c.pan = pan;
    c.gain = gain;
    return c;
}
Call stopEffect(std::string path, unsigned id) {
    Call c = call("stopEffect", std::move(path));
    c.id = id;
    return c;
}
Call volume(std::string op, float v) {
    Call c = call(std::move(op));
    c.volume = v;
    return c;
}

// Sets an environment variable (or clears it, for nullopt) for the life of the guard.
class EnvGuard {
public:
    // The old value is read before the variable changes, and copied, since the pointer from getenv
    // may not survive a later setenv.
    EnvGuard(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    // Guards on the same variable must end in the reverse order of their creation, as nested
    // scopes do, or an inner value would be put back last.
    ~EnvGuard() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

private:
    // Kept as a pointer, not copied, so the name must outlive the guard; string literals do.
    const char* name_;
    // Empty when the variable was not set at all, which differs from being set to "": the
    // destructor then removes it again.
    std::optional<std::string> old_;
};

// SetUp and TearDown call the base fixture's versions explicitly, the base first on the way in and
// last on the way out, so the player lives wholly inside the base's set-up.
class AudioPlayerTest : public testsupport::HeadlessAppTest {
protected:
    void SetUp() override {
        HeadlessAppTest::SetUp();
        engine::FileUtils::getInstance()->setSearchPaths({tempDir()});
        // Drops a player left over from earlier, so that volumes, loaded sounds and effect ids
        // start anew. NewDeviceGetsTheVolumesAndLoadsItsOwnSounds counts on this when it expects
        // id 2 for its second play.
        AudioPlayer::destroyInstance();
        auto device = std::make_unique<NullAudioDevice>();
        // Taken before the move, because afterwards the player owns the device and the local
        // pointer is null.
        device_ = device.get();
        player().useDevice(std::move(device));
        // Installing a device already sends it the current volumes; clearing leaves only the calls
        // a test causes itself.
        device_->clearCalls();
    }
    void TearDown() override {
        AudioPlayer::destroyInstance();
        HeadlessAppTest::TearDown();
    }

    AudioPlayer& player() { return *AudioPlayer::getInstance(); }
    NullAudioDevice& device() { return *device_; }
    std::string path(const std::string& name) const { return tempDir() + "/" + name; }
    // A sound file for the silent device, which never looks inside.
    void ship(const std::string& name) { writeFile(path(name), "sound"); }

private:
    // Not owned. It stands for the device installed in SetUp and does not follow a later
    // useDevice().
    NullAudioDevice* device_ = nullptr;
};

// Sounds are loaded at their first play, so each load call comes just before the play that needed
// it. The arguments lie within the accepted ranges and are exact in binary, so they must arrive
// unchanged.
TEST_F(AudioPlayerTest, DeviceHearsEachCallInOrderWithItsArguments) {
    ship("theme.ogg");
    ship("click.wav");
    player().playBackgroundMusic("theme.ogg", false);
    const unsigned id = player().playEffect("click.wav", true, 1.5f, -0.25f, 0.5f);
    player().setEffectsVolume(0.25f);
    player().pauseBackgroundMusic();
    player().resumeBackgroundMusic();
    player().stopBackgroundMusic();

    ASSERT_NE(id, 0u);
    const std::string theme = path("theme.ogg"), click = path("click.wav");
    EXPECT_EQ(described(device().calls()), described({
                                               call("loadMusic", theme),
                                               playMusic(theme, false),
                                               call("loadEffect", click),
                                               playEffect(click, id, true, 1.5f, -0.25f, 0.5f),
                                               volume("setEffectsVolume", 0.25f),
                                               call("pauseMusic", theme),
                                               call("resumeMusic", theme),
                                               call("stopMusic", theme),
                                           }));
}

TEST_F(AudioPlayerTest, EffectsAreLoadedOncePerResolvedFileAndGetDistinctIds) {
    ship("click.ogg");
    // All three names end up at click.ogg.
    const unsigned a = player().playEffect("click.m4a");
    const unsigned b = player().playEffect("click.ogg");
    player().preloadEffect("click.m4a");
    const unsigned c = player().playEffect("click");

    EXPECT_NE(a, 0u);
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);
    EXPECT_NE(a, c);
    // Four requests under three names cause one load. The preload adds no call, as the file it
    // resolves to is already loaded.
    EXPECT_EQ(device().ops(),
              (std::vector<std::string>{"loadEffect", "playEffect", "playEffect", "playEffect"}));
    EXPECT_EQ(device().liveEffectIds(), (std::vector<unsigned>{a, b, c}));

    // Unloading stops its plays; the next play loads the file again.
    device().clearCalls();
    // Unloading resolves its name too, so "click.m4a" frees click.ogg. The device hears only
    // freeEffect, with no separate stop for the three live plays.
    player().unloadEffect("click.m4a");
    EXPECT_TRUE(device().liveEffectIds().empty());
    const unsigned d = player().playEffect("click.m4a");
    EXPECT_NE(d, 0u);
    EXPECT_EQ(described(device().calls()),
              described({call("freeEffect", path("click.ogg")),
                         call("loadEffect", path("click.ogg")), playEffect(path("click.ogg"), d)}));
}

TEST_F(AudioPlayerTest, StopPauseAndResumeReachTheDevice) {
    ship("pop.wav");
    const unsigned a = player().playEffect("pop.wav");
    // A looping play in the middle of two plain ones: stopping it by id must leave both neighbours
    // alone.
    const unsigned b = player().playEffect("pop.wav", true);
    const unsigned c = player().playEffect("pop.wav");
    device().clearCalls();

    player().stopEffect(b);
    EXPECT_EQ(device().liveEffectIds(), (std::vector<unsigned>{a, c}));

    player().pauseAllEffects();
    EXPECT_TRUE(device().isEffectPaused(a));
    EXPECT_TRUE(device().isEffectPaused(c));
    player().resumeAllEffects();
    EXPECT_FALSE(device().isEffectPaused(a));

    // Nothing was ever given id 0; an id already stopped is passed on and ignored.
    player().stopEffect(0);
    // The expected list below shows the difference from id 0, which causes no call. This second
    // stop is recorded with an empty path, since the device no longer has a play under that id.
    player().stopEffect(b);
    player().stopAllEffects();
    EXPECT_TRUE(device().liveEffectIds().empty());

    EXPECT_EQ(described(device().calls()),
              described({stopEffect(path("pop.wav"), b), call("pauseAllEffects"),
                         call("resumeAllEffects"), stopEffect("", b), call("stopAllEffects")}));
}

TEST_F(AudioPlayerTest, MusicAnswersPlayingPausedAndStopped) {
    ship("menu.ogg");
    ship("battle.ogg");
    EXPECT_FALSE(player().isBackgroundMusicPlaying());

    player().playBackgroundMusic("menu.m4a");
    EXPECT_TRUE(player().isBackgroundMusicPlaying());
    // Music loops unless the caller says otherwise; effects do the opposite.
    EXPECT_EQ(device().calls().back().loop, true);

    player().pauseBackgroundMusic();
    // Paused music does not count as playing, so the device is asked as well to tell a pause from
    // a stop.
    EXPECT_FALSE(player().isBackgroundMusicPlaying());
    EXPECT_TRUE(device().isMusicPaused());

    player().resumeBackgroundMusic();
    EXPECT_TRUE(player().isBackgroundMusicPlaying());

    player().stopBackgroundMusic();
    EXPECT_FALSE(player().isBackgroundMusicPlaying());
    EXPECT_EQ(device().currentMusicPath(), "");

    // The stopped tune is still loaded; a new one replaces it.
    device().clearCalls();
    player().playBackgroundMusic("menu.m4a");
    player().playBackgroundMusic("battle.m4a");
    // The first playMusic has no load before it because the tune was still held. For the second
    // tune, the new file is loaded before the old one is freed.
    EXPECT_EQ(device().ops(),
              (std::vector<std::string>{"playMusic", "loadMusic", "freeMusic", "playMusic"}));
    EXPECT_EQ(device().currentMusicPath(), path("battle.ogg"));

    // A tune with no file leaves the one that is on.
    device().clearCalls();
    player().playBackgroundMusic("no_such_tune.m4a");
    // The missing name is found out before the device is touched, so the current tune is neither
    // stopped nor freed.
    EXPECT_TRUE(device().calls().empty());
    EXPECT_TRUE(player().isBackgroundMusicPlaying());
    EXPECT_EQ(device().currentMusicPath(), path("battle.ogg"));
}

TEST_F(AudioPlayerTest, MissingFileFallsBackToOggThenWavOfTheSameBaseName) {
    struct Case {
        std::vector<std::string> shipped;
        std::string asked;
        std::string plays;  // "" for nothing
    };
    const Case cases[] = {
        {{"a.m4a", "a.ogg", "a.wav"}, "a.m4a", "a.m4a"},
        {{"b.ogg", "b.wav"}, "b.m4a", "b.ogg"},
        {{"c.wav"}, "c.m4a", "c.wav"},
        {{"sounds/d.ogg", "d.wav"}, "sounds/d.m4a", "sounds/d.ogg"},
        // The folder part is kept: a file of that name elsewhere is not the one.
        {{"e.ogg"}, "sounds/e.m4a", ""},
        // A dot in a folder is no extension.
        {{"v1.2/f.ogg"}, "v1.2/f", "v1.2/f.ogg"},
        {{"g.wav"}, "g.ogg", "g.wav"},
        // Only the last extension is swapped.
        {{"h.wav", "h.mp3.wav"}, "h.mp3.m4a", "h.mp3.wav"},
    };
    // The files of earlier rows stay on disk and loaded, so each row needs a base name of its own.
    // A reused name could find an older file, or be loaded already and give no loadEffect call to
    // check.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        for (const auto& f : c.shipped) ship(f);
        const std::string expected = c.plays.empty() ? "" : path(c.plays);
        EXPECT_EQ(player().resolveSoundFile(c.asked), expected);

        device().clearCalls();
        const unsigned id = player().playEffect(c.asked);
        if (c.plays.empty()) {
            EXPECT_EQ(id, 0u);
            EXPECT_TRUE(device().calls().empty());
        } else {
            EXPECT_NE(id, 0u);
            ASSERT_FALSE(device().calls().empty());
            // The first call is enough: it is the load, and its path shows which file was chosen.
            EXPECT_EQ(device().calls().front().toString(), call("loadEffect", expected).toString());
        }
    }
}

TEST_F(AudioPlayerTest, SoundWithNoFileGivesZeroAndNeverReachesTheDevice) {
    // Besides a plain missing file, these are names with no base name to search for: empty, a bare
    // folder, a dot, or an extension alone.
    for (const std::string name : {"sfx_missing.m4a", "", "sounds/", ".", "/", "sounds/.m4a"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(player().playEffect(name), 0u);
        player().preloadEffect(name);
        player().unloadEffect(name);
        player().playBackgroundMusic(name);
        // The streamed text is evaluated only on failure, when there is a call, so front() is
        // never taken from an empty list.
        EXPECT_TRUE(device().calls().empty()) << device().calls().front().toString();
        EXPECT_FALSE(player().isBackgroundMusicPlaying());
    }
}

TEST_F(AudioPlayerTest, VolumesClampToZeroToOne) {
    struct Case {
        float set;
        float expected;
    };
    // Each case starts from 0.5, so NaN shows that the old volume is kept.
    const Case cases[] = {{-0.5f, 0.0f}, {0.0f, 0.0f}, {0.75f, 0.75f}, {1.0f, 1.0f},
                          {7.0f, 1.0f},  {kInf, 1.0f}, {-kInf, 0.0f},  {kNaN, 0.5f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        player().setBackgroundMusicVolume(0.5f);
        player().setEffectsVolume(0.5f);
        player().setBackgroundMusicVolume(c.set);
        player().setEffectsVolume(c.set);
        // The player's own value and the device's are both checked, so neither may keep the
        // unclamped number.
        EXPECT_EQ(player().getBackgroundMusicVolume(), c.expected);
        EXPECT_EQ(player().getEffectsVolume(), c.expected);
        EXPECT_EQ(device().musicVolume(), c.expected);
        EXPECT_EQ(device().effectsVolume(), c.expected);
    }
}

// Pitch is held to 0.25 to 4, pan to -1 to 1 and gain to 0 to 1, so 10, 3 and 2 arrive as 4, 1 and
// 1. A pitch that is zero, negative or not finite becomes the normal 1 instead of the nearest
// limit. A NaN pan becomes the centre and a NaN gain full, while infinite ones clamp like other
// large values.
TEST_F(AudioPlayerTest, EffectArgumentsAreKeptInRange) {
    ship("tick.wav");
    struct Case {
        float pitch, pan, gain;
        float wantPitch, wantPan, wantGain;
    };
    const Case cases[] = {
        {1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f},  {0.8f, -0.4f, 0.3f, 0.8f, -0.4f, 0.3f},
        {10.0f, 3.0f, 2.0f, 4.0f, 1.0f, 1.0f}, {0.1f, -3.0f, -1.0f, 0.25f, -1.0f, 0.0f},
        {0.0f, kNaN, kNaN, 1.0f, 0.0f, 1.0f},  {-2.0f, kInf, kInf, 1.0f, 1.0f, 1.0f},
        {kNaN, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f},  {kInf, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.pitch << " " << c.pan << " " << c.gain);
        ASSERT_NE(player().playEffect("tick.wav", false, c.pitch, c.pan, c.gain), 0u);
        // The last call is the play itself, even in the first row, where a load comes before it.
        const Call& played = device().calls().back();
        EXPECT_EQ(played.pitch, c.wantPitch);
        EXPECT_EQ(played.pan, c.wantPan);
        EXPECT_EQ(played.gain, c.wantGain);
    }
}

TEST_F(AudioPlayerTest, NewDeviceGetsTheVolumesAndLoadsItsOwnSounds) {
    ship("song.ogg");
    ship("ding.ogg");
    player().setBackgroundMusicVolume(0.5f);
    player().setEffectsVolume(0.25f);
    player().playBackgroundMusic("song.ogg");
    player().playEffect("ding.ogg");

    auto fresh = std::make_unique<NullAudioDevice>();
    NullAudioDevice* second = fresh.get();
    player().useDevice(std::move(fresh));
    // Music does not carry over to the new device; it has to be started again.
    EXPECT_FALSE(player().isBackgroundMusicPlaying());

    // Handles of the old device must not leak into the new one.
    player().playEffect("ding.ogg");
    player().playBackgroundMusic("song.ogg");
    // The volumes come first, before any sound. Effect ids run on across devices: the old one had
    // play 1, so this one is 2, yet both files are loaded again.
    EXPECT_EQ(described(second->calls()),
              described({volume("setMusicVolume", 0.5f), volume("setEffectsVolume", 0.25f),
                         call("loadEffect", path("ding.ogg")), playEffect(path("ding.ogg"), 2),
                         call("loadMusic", path("song.ogg")), playMusic(path("song.ogg"), true)}));

    // No device at all still leaves a working, silent one.
    player().useDevice(nullptr);
    EXPECT_NE(dynamic_cast<NullAudioDevice*>(player().getDevice()), nullptr);
    EXPECT_NE(player().playEffect("ding.ogg"), 0u);
}

TEST_F(AudioPlayerTest, DesktopBackendWithoutASoundDeviceGoesSilent) {
    // A driver name SDL does not know makes opening the sound device fail on machines with sound
    // hardware too.
    EnvGuard driver("SDL_AUDIODRIVER", "no-such-driver");
    ship("ding.ogg");
    AudioPlayer::selectBackend(true);
    EXPECT_NE(dynamic_cast<NullAudioDevice*>(player().getDevice()), nullptr);
    EXPECT_NE(player().playEffect("ding.ogg"), 0u);
}

TEST_F(AudioPlayerTest, MixerDeviceOpensPlaysAndClosesOnTheDummyDriver) {
    // Declared before the mixers, so the variable is put back only after they are gone.
    EnvGuard driver("SDL_AUDIODRIVER", "dummy");
    writeWav(path("tone.wav"), 0.3);
    // Another rate, so the mixer converts on load and the pitched copy resamples that.
    writeWav(path("low.wav"), 0.2, 22050);
    writeFile(path("broken.ogg"), "not a sound at all");
    {
        // The block ends this mixer's life before another is opened at the end of the test.
        MixerAudioDevice mixer;
        if (!mixer.isAvailable()) GTEST_SKIP() << "no dummy audio: " << mixer.openError();
        // The temporary is refused and destroyed while the first mixer is open. The loads and
        // plays below then show that the first still works.
        EXPECT_FALSE(MixerAudioDevice().isAvailable()) << "SDL2_mixer has one mixer per process";

        EXPECT_EQ(mixer.loadEffect(path("broken.ogg")), 0u);
        EXPECT_EQ(mixer.loadEffect(path("absent.wav")), 0u);
        const auto tone = mixer.loadEffect(path("tone.wav"));
        const auto low = mixer.loadEffect(path("low.wav"));
        ASSERT_NE(tone, 0u);
        ASSERT_NE(low, 0u);

        // Looping, so the dummy driver's real-time playback cannot end them under the test.
        ASSERT_TRUE(mixer.playEffect(tone, 7, true, 1.0f, -0.5f, 0.5f));
        ASSERT_TRUE(mixer.playEffect(low, 8, true, 1.5f, 1.0f, 1.0f));
        // Shares its handle with play 8, so it must outlive the stop of 8 and end when the handle
        // is freed.
        ASSERT_TRUE(mixer.playEffect(low, 9, true, 0.5f, 0.0f, 0.2f));
        // The sum plus one is larger than either handle, so it names no loaded effect and the play
        // must fail.
        EXPECT_FALSE(mixer.playEffect(tone + low + 1, 10, false, 1.0f, 0.0f, 1.0f));
        EXPECT_TRUE(mixer.isEffectPlaying(7));
        EXPECT_TRUE(mixer.isEffectPlaying(8));
        mixer.setEffectsVolume(0.5f);

        mixer.pauseAllEffects();
        // A paused effect still counts as playing, unlike paused music further down.
        EXPECT_TRUE(mixer.isEffectPlaying(8));
        mixer.resumeAllEffects();
        mixer.stopEffect(8);
        EXPECT_FALSE(mixer.isEffectPlaying(8));
        EXPECT_TRUE(mixer.isEffectPlaying(7));
        // Freeing an effect stops its plays.
        mixer.freeEffect(low);
        EXPECT_FALSE(mixer.isEffectPlaying(9));
        mixer.stopAllEffects();
        EXPECT_FALSE(mixer.isEffectPlaying(7));

        const auto music = mixer.loadMusic(path("tone.wav"));
        ASSERT_NE(music, 0u);
        // A failed load gives 0 and leaves the handle loaded before it usable, as the next line
        // plays it.
        EXPECT_EQ(mixer.loadMusic(path("broken.ogg")), 0u);
        ASSERT_TRUE(mixer.playMusic(music, true));
        EXPECT_TRUE(mixer.isMusicPlaying());
        mixer.setMusicVolume(0.3f);
        mixer.pauseMusic();
        EXPECT_FALSE(mixer.isMusicPlaying());
        mixer.resumeMusic();
        EXPECT_TRUE(mixer.isMusicPlaying());
        mixer.stopMusic();
        EXPECT_FALSE(mixer.isMusicPlaying());
        // Left playing on purpose: closing must cope with sounds still on.
        ASSERT_TRUE(mixer.playMusic(music, true));
        ASSERT_TRUE(mixer.playEffect(tone, 11, true, 2.0f, 0.0f, 1.0f));
    }
    // Closing gave the mixer back, so it opens again.
    MixerAudioDevice again;
    // Fails if the first mixer, destroyed with sounds still on, did not fully let go.
    EXPECT_TRUE(again.isAvailable()) << again.openError();
}

TEST_F(AudioPlayerTest, OnTheSoundCardAnUndecodableFileFallsBackToTheShippedOne) {
    EnvGuard driver("SDL_AUDIODRIVER", "dummy");
    // What the game names exists but cannot be decoded; the shipped WAV plays instead.
    writeFile(path("blip.m4a"), "ftypM4A  not decodable here");
    // Shares its base name with the broken file, which is how the fallback finds it.
    writeWav(path("blip.wav"), 0.2);
    auto mixer = std::make_unique<MixerAudioDevice>();
    if (!mixer->isAvailable()) GTEST_SKIP() << "no dummy audio: " << mixer->openError();
    player().useDevice(std::move(mixer));

    // Looping, so that it cannot run out before it is checked. The id must belong to the play of
    // the WAV.
    const unsigned id = player().playEffect("blip.m4a", true);
    ASSERT_NE(id, 0u);
    EXPECT_TRUE(player().getDevice()->isEffectPlaying(id));
    player().stopEffect(id);
    EXPECT_FALSE(player().getDevice()->isEffectPlaying(id));

    // Music takes the same way round a file that exists but does not decode.
    player().playBackgroundMusic("blip.m4a");
    EXPECT_TRUE(player().isBackgroundMusicPlaying());
    EXPECT_EQ(player().playEffect("nothing_here.m4a"), 0u);
}

}  // namespace
