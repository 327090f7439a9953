#include "app/ReplayFile.h"

#include <gtest/gtest.h>

#include <string>

using engine::KeyCode;
using engine::TouchPhase;

namespace {

// Sets no kind and relies on the one a new ReplayInput starts with.
ReplayInput touch(uint64_t frame, TouchPhase phase, float x, float y) {
    ReplayInput in;
    in.frame = frame;
    in.phase = phase;
    in.at = engine::Vec2(x, y);
    return in;
}

// Mixes touches, a key, going away and coming back, and both waiting marks. Their frames run 0, 0,
// 4, 4, 9, 9, 9, 9: several inputs may share a frame, but the parser refuses a number that goes
// backwards.
ReplayFile fullRecording() {
    ReplayFile f;
    f.version = "1.0";
    f.build = "17";
    // The largest value 32 bits hold; one more, 4294967296, is refused as a seed in the damaged
    // cases.
    f.seed = 4294967295u;
    f.now = 1767225600;
    f.mode = kGameModeCampaign;
    f.level = 3;
    f.items = std::vector<int32_t>{7, 1};
    f.skipTutorials = true;
    f.noSplash = true;
    // Coordinates a float holds only approximately, and one far off the screen.
    f.inputs.push_back(touch(0, TouchPhase::Began, 540.1f, 1919.999f));
    f.inputs.push_back(touch(0, TouchPhase::Moved, 1.0f / 3.0f, -12345.678f));
    f.inputs.push_back(touch(4, TouchPhase::Cancelled, 0, 0));
    ReplayInput key;
    key.frame = 4;
    key.kind = ReplayInput::Kind::Key;
    key.key = KeyCode::Back;
    key.pressed = true;
    f.inputs.push_back(key);
    ReplayInput away;
    away.frame = 9;
    away.kind = ReplayInput::Kind::Background;
    f.inputs.push_back(away);
    // The list holds its own copy of the entry pushed before, so the variable is used again: the
    // frame stays 9 and only the kind and the time away change.
    away.kind = ReplayInput::Kind::Foreground;
    away.seconds = 7200.123456789;
    f.inputs.push_back(away);
    ReplayInput wait;
    wait.frame = 9;
    wait.kind = ReplayInput::Kind::Waiting;
    f.inputs.push_back(wait);
    wait.kind = ReplayInput::Kind::Ready;
    f.inputs.push_back(wait);
    f.endFrame = 9;
    return f;
}

// A small valid file to damage line by line.
const std::string kHeader =
    "tarnwick-replay 1\nversion 1.0\nbuild 1\nseed 5\nnow 1700000000\nmode single\n";

}  // namespace

TEST(ReplayFile, EverySettingAndInputComesBackExactlyFromItsText) {
    // A level with everything else; a stored board (any bytes); the widget bench.
    ReplayFile onBoard = fullRecording();
    onBoard.mode = kGameModeSingle;
    // The parser refuses a level outside the campaign, and a board together with a level, so the
    // level has to go when the mode changes.
    onBoard.level.reset();
    // The length is given because the bytes include a NUL, where a plain C string would end. The
    // 20 bytes also take in the literal's own closing NUL.
    onBoard.board = std::string("{\"rows\": [\n1, 2]}\0\xff", 20);
    ReplayFile bench = fullRecording();
    bench.mode.reset();
    bench.level.reset();
    bench.demo = "widgets";
    std::string error;
    for (const ReplayFile& f : {fullRecording(), onBoard, bench}) {
        const std::string text = f.format();
        auto back = ReplayFile::parse(text, error);
        ASSERT_TRUE(back) << error << "\n" << text;
        EXPECT_EQ(*back, f);
        // Formatting the parsed copy must give the same text again, which also catches a
        // difference that the comparison of the two objects might not look at.
        EXPECT_EQ(back->format(), text);
    }

    // The smallest recording, with CR line ends and no newline after its last line; a version
    // as the build names it may hold spaces.
    auto bare = ReplayFile::parse(
        "tarnwick-replay 1\r\nversion 2.0 beta\r\nbuild 3\r\nseed 0\r\nnow 0\r\n0 end", error);
    ASSERT_TRUE(bare) << error;
    EXPECT_EQ(bare->version, "2.0 beta");
    EXPECT_FALSE(bare->mode);
    EXPECT_FALSE(bare->items);
    EXPECT_TRUE(bare->inputs.empty());
    EXPECT_EQ(bare->endFrame, 0u);
    // An items line without values is not the same as no items line: here the list is present and
    // empty, while above it is absent.
    auto noItems = ReplayFile::parse(kHeader + "items\n3 end\n", error);
    ASSERT_TRUE(noItems) << error;
    EXPECT_EQ(noItems->items, std::vector<int32_t>{});
}

TEST(ReplayFile, DamagedOrHostileTextIsRefusedWithItsLineAndReason) {
    const struct {
        std::string text;
        const char* says;
    } cases[] = {
        {"", "the file is empty"},
        {"tarnwick-replay 2\n0 end\n", "line 1: a recording of format 2"},
        {"#!/bin/sh\nrm -rf /\n", "line 1: not a tarnwick recording"},
        {"tarnwick-replay 1\nseed 5\n0 end\n", "lacks its version, build, seed or now"},
        {kHeader + "5 touch began 0 10 10\n", "stops before its end line"},
        {kHeader + "5 end\n6 end\n", "line 8: a line after the end"},
        {kHeader + "9 key 1000 1\n8 key 1000 0\n9 end\n",
         "line 8: the frame number goes backwards"},
        {kHeader + "99999999999999999999999 end\n", "line 7: a frame number from 0 to"},
        {kHeader + "-1 end\n", "line 7: unknown line \"-1\""},
        {kHeader + "1 touch began 0 nan 5\n1 end\n", "line 7: touch takes"},
        {kHeader + "1 touch began 0 20001 5\n1 end\n", "line 7: touch takes"},
        {kHeader + "1 touch began 0 1e39 5\n1 end\n", "line 7: touch takes"},
        {kHeader + "1 touch began 16 5 5\n1 end\n", "line 7: touch takes"},
        {kHeader + "1 touch pressed 0 5 5\n1 end\n", "line 7: touch takes"},
        {kHeader + "1 touch began 0 5\n1 end\n", "line 7: touch takes"},
        {kHeader + "1 key 999 1\n1 end\n", "line 7: key takes a known key code"},
        {kHeader + "1 key 65 2\n1 end\n", "line 7: key takes"},
        {kHeader + "1 foreground -3\n1 end\n", "line 7: foreground takes"},
        {kHeader + "1 foreground 1e300\n1 end\n", "line 7: foreground takes"},
        {kHeader + "1 jump\n1 end\n", "line 7: unknown input \"jump\""},
        {kHeader + "1 end extra\n", "line 7: end takes nothing more"},
        {kHeader + "1 ready now\n1 end\n", "line 7: ready takes nothing more"},
        {kHeader + "1 waiting 5\n1 end\n", "line 7: waiting takes nothing more"},
        {kHeader + "1 background\nlevel 3\n1 end\n", "line 8: the setting \"level\" after"},
        {kHeader + "seed 6\n1 end\n", "line 7: the setting \"seed\" again or out of order"},
        {kHeader + "cheat on\n1 end\n", "line 7: unknown line \"cheat\""},
        {kHeader + "\n1 end\n", "line 7: an empty line"},
        {kHeader + std::string("1 end\0\n", 7), "line 7: a control character"},
        {kHeader + "1\tend\n", "line 7: a control character"},
        {"tarnwick-replay 1\nversion 1\nbuild 1\nseed 4294967296\n", "line 4: seed takes"},
        {"tarnwick-replay 1\nversion\n", "line 2: version takes"},
        {kHeader + "mode chess\n", "line 7: the setting \"mode\" again or out of order"},
        {"tarnwick-replay 1\nversion 1\nbuild 1\nseed 1\nnow 1\nmode chess\n", "line 6: mode"},
        {kHeader + "items 1,1\n0 end\n", "line 7: items takes"},
        {kHeader + "items 1,2,3,4,5\n0 end\n", "line 7: items takes"},
        {kHeader + "board 7b2\n0 end\n", "line 7: board takes"},
        {kHeader + "level 2\n0 end\n", "a level outside the campaign"},
        {"tarnwick-replay 1\nversion 1\nbuild 1\nseed 1\nnow 1\nmode puzzle\nboard 5b5d\n0 end\n",
         "a board with a level"},
        {kHeader + "board 7G\n0 end\n", "line 7: board takes"},
        {kHeader + "board " + std::string(2 * 64 * 1024 + 2, 'a') + "\n0 end\n",
         "line 7: board takes"},
    };
    // The error string is new for each case, so a message left by the case before cannot satisfy
    // the check.
    for (const auto& c : cases) {
        std::string error;
        // One case is over 131000 characters long, so only the first 200 are printed.
        EXPECT_FALSE(ReplayFile::parse(c.text, error)) << c.text.substr(0, 200);
        EXPECT_NE(error.find(c.says), std::string::npos)
            << "wanted \"" << c.says << "\", got \"" << error << "\" for " << c.text.substr(0, 200);
    }
    std::string error;
    // One byte over the limit. The zeros are no valid recording either, so getting the message
    // about size shows that the length is judged before the content.
    EXPECT_FALSE(ReplayFile::parse(std::string(ReplayFile::kMaxFileBytes + 1, '0'), error));
    EXPECT_NE(error.find("larger than 64 MiB"), std::string::npos) << error;
}
