/*
 * Feeds scripts to the parser and checks the commands that come out, or the error that names the
 * bad line. A script is read as a whole: one bad line makes the result empty, and the error then
 * carries the line number, the cleaned text of the line and the reason, which describe() joins
 * into one message. Key names and the short comma-separated form of moves are checked on their own
 * at the end.
 */
#include "app/ScriptCommands.h"

#include <gtest/gtest.h>

using engine::KeyCode;
using engine::Vec2;
using Kind = ScriptCommand::Kind;

TEST(ScriptCommands, ReadsEveryCommandSkippingCommentsAndBlankLines) {
    const std::string script =
        "\xEF\xBB\xBF# a whole round\r\n"
        "move T\r\n"
        "\n"
        "   tap 540 960   # the middle\n"
        "tap btn_pause\n"
        "hold btn_pause 1.5\n"
        "swipe 540 700\t300 700\n"
        "key escape\n"
        "key 7\n"
        "wait 2\n"
        "background 7200\n"
        "shot shots/after a while.png\n"
        "state\n"
        "settle";
    ScriptError error;
    auto commands = ScriptCommands::parse(script, error);
    ASSERT_TRUE(commands) << error.describe();
    ASSERT_EQ(commands->size(), 12u);
    const auto& c = *commands;

    EXPECT_EQ(c[0].kind, Kind::Move);
    EXPECT_EQ(c[0].move, 'T');
    EXPECT_EQ(c[0].line, 2);
    EXPECT_EQ(c[0].text, "move T");

    // The arguments decide between the two kinds of tap: two numbers are a point, a single word is
    // a node name.
    EXPECT_EQ(c[1].kind, Kind::TapPoint);
    EXPECT_EQ(c[1].from, Vec2(540, 960));
    EXPECT_EQ(c[1].line, 4);
    // The kept text has lost its indentation, the trailing comment and the spaces before it.
    EXPECT_EQ(c[1].text, "tap 540 960");

    EXPECT_EQ(c[2].kind, Kind::TapName);
    EXPECT_EQ(c[2].name, "btn_pause");
    EXPECT_EQ(c[3].kind, Kind::Hold);
    EXPECT_EQ(c[3].name, "btn_pause");
    EXPECT_DOUBLE_EQ(c[3].seconds, 1.5);
    EXPECT_EQ(c[4].kind, Kind::Swipe);
    EXPECT_EQ(c[4].from, Vec2(540, 700));
    EXPECT_EQ(c[4].to, Vec2(300, 700));
    EXPECT_EQ(c[5].kind, Kind::Key);
    EXPECT_EQ(c[5].key, KeyCode::Escape);
    // A digit's key code equals its character code.
    EXPECT_EQ(c[6].key, KeyCode('7'));
    EXPECT_EQ(c[7].kind, Kind::Wait);
    EXPECT_DOUBLE_EQ(c[7].seconds, 2);
    EXPECT_EQ(c[8].kind, Kind::Background);
    EXPECT_DOUBLE_EQ(c[8].seconds, 7200);
    EXPECT_EQ(c[9].kind, Kind::Shot);
    // A path runs to the end of the line, so its spaces belong to it.
    EXPECT_EQ(c[9].name, "shots/after a while.png");
    EXPECT_EQ(c[10].kind, Kind::State);
    EXPECT_EQ(c[10].line, 13);
    EXPECT_EQ(c[11].kind, Kind::Settle);

    // A script with nothing to do is valid: the result is present but holds no commands, unlike a
    // refused one.
    auto empty = ScriptCommands::parse("# nothing to do\n\n   \n", error);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
}

TEST(ScriptCommands, ABadLineIsRefusedWithItsNumberTheLineAndTheReason) {
    // The text is the line as the error reports it, after comments are cut: "shot # no path" comes
    // back as "shot". The reason needs to match only in part.
    struct Case {
        const char* script;
        int line;
        const char* text;
        const char* why;
    };
    const Case cases[] = {
        {"jump 3", 1, "jump 3", "unknown command jump"},
        {"Move T", 1, "Move T", "unknown command Move"},
        {"state\nmove X", 2, "move X", "move takes one of T, L, R and D"},
        {"move", 1, "move", "move takes one of"},
        {"move T L", 1, "move T L", "move takes one of"},
        {"move t", 1, "move t", "move takes one of"},
        {"tap", 1, "tap", "tap takes X Y or a node name"},
        {"tap 1 2 3", 1, "tap 1 2 3", "tap takes X Y or a node name"},
        {"tap 12", 1, "tap 12", "12 is one number"},
        {"tap 10 x", 1, "tap 10 x", "coordinates must be numbers"},
        {"tap -1 10", 1, "tap -1 10", "X from 0 to 1080"},
        {"tap 1081 10", 1, "tap 1081 10", "X from 0 to 1080"},
        {"tap 10 1920.5", 1, "tap 10 1920.5", "Y from 0 to 1920"},
        {"tap nan 3", 1, "tap nan 3", "coordinates must be numbers"},
        {"hold btn_pause", 1, "hold btn_pause", "hold takes a node name and seconds"},
        {"hold btn_pause -1", 1, "hold btn_pause -1", "seconds must be a number from 0"},
        {"swipe 1 2 3", 1, "swipe 1 2 3", "swipe takes X1 Y1 X2 Y2"},
        {"swipe 1 2 3 4000", 1, "swipe 1 2 3 4000", "coordinates must be numbers"},
        {"key", 1, "key", "key takes one key name"},
        {"key Left Right", 1, "key Left Right", "key takes one key name"},
        {"key Hyper", 1, "key Hyper", "no key is called Hyper"},
        {"key !", 1, "key !", "no key is called !"},
        {"wait", 1, "wait", "wait takes seconds"},
        {"wait soon", 1, "wait soon", "wait takes seconds"},
        {"wait 1e10", 1, "wait 1e10", "from 0 to 1000000000"},
        {"wait inf", 1, "wait inf", "wait takes seconds"},
        {"background -7200", 1, "background -7200", "background takes seconds"},
        {"shot", 1, "shot", "shot takes a file path"},
        {"shot # no path", 1, "shot", "shot takes a file path"},
        {"state now", 1, "state now", "state takes nothing"},
        {"settle 5", 1, "settle 5", "settle takes nothing"},
        {"# fine\n\nwait 1\r\nwait 1 2\n", 4, "wait 1 2", "wait takes seconds"},
    };
    for (const Case& c : cases) {
        ScriptError error;
        EXPECT_FALSE(ScriptCommands::parse(c.script, error)) << c.script;
        EXPECT_EQ(error.line, c.line) << c.script;
        EXPECT_EQ(error.text, c.text) << c.script;
        EXPECT_NE(error.why.find(c.why), std::string::npos) << c.script << ": " << error.why;
        EXPECT_EQ(
            error.describe().rfind("line " + std::to_string(c.line) + " (" + c.text + "): ", 0), 0u)
            << error.describe();
    }
}

TEST(ScriptCommands, MessagesKeepControlBytesOffTheTerminal) {
    ScriptError error;
    // The literal is split after \x7f because the E that follows is a hex digit and would be read
    // as part of the escape.
    EXPECT_FALSE(ScriptCommands::parse(std::string("\x7f"
                                                   "ELF\x01\x02 x\ty"),
                                       error));
    EXPECT_EQ(error.describe().find_first_of("\x01\x02\x7f\t"), std::string::npos)
        << error.describe();
    // Control bytes turn into question marks one for one and the tab into a space, so the reader
    // still sees the shape of the line.
    EXPECT_NE(error.describe().find("line 1 (?ELF?? x y)"), std::string::npos) << error.describe();
}

TEST(ScriptCommands, KeysAreNamedInAnyCaseAndMovesBecomeMoveCommands) {
    // A name has to match whole: one letter short, one letter too many or nothing at all gives
    // Unknown.
    const std::pair<const char*, KeyCode> keys[] = {
        {"Left", KeyCode::Left},
        {"RIGHT", KeyCode::Right},
        {"up", KeyCode::Up},
        {"Down", KeyCode::Down},
        {"Space", KeyCode::Space},
        {"Enter", KeyCode::Enter},
        {"Back", KeyCode::Back},
        {"Escape", KeyCode::Escape},
        {"Menu", KeyCode::Menu},
        {"Tab", KeyCode::Tab},
        {"Backspace", KeyCode::Backspace},
        {"a", KeyCode::A},
        {"Z", KeyCode::Z},
        {"0", KeyCode::Digit0},
        {"Lef", KeyCode::Unknown},
        {"", KeyCode::Unknown},
        {"LeftX", KeyCode::Unknown},
    };
    for (const auto& [name, key] : keys) EXPECT_EQ(ScriptCommands::keyNamed(name), key) << name;

    auto moves = ScriptCommands::fromMoves("T,L,D");
    ASSERT_EQ(moves.size(), 3u);
    EXPECT_EQ(moves[1].kind, Kind::Move);
    EXPECT_EQ(moves[1].move, 'L');
    // The text is what a script line would say, so these commands read the same as parsed ones in
    // messages.
    EXPECT_EQ(moves[1].text, "move L");
    EXPECT_TRUE(ScriptCommands::fromMoves("").empty());
}
