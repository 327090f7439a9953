/*
 * Drives the command-line parser with literal argument lists and checks the options it returns or
 * the message it leaves. A successful parse yields an optional-like result whose fields are
 * compared one by one; a refused one yields an empty result and fills `error`. Most tests are
 * tables: a row holds the arguments and the expected value or a piece of the message, and one loop
 * runs them all. The overload with a middle argument takes the value of TARNWICK_SERVICE from the
 * test, so those cases do not depend on the environment. Expected paths depend on the folder the
 * tests run in.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {
// Joins without normalising: with /work as the current folder, "../player" gives
// "/work/../player". The tests compare whole strings, so a parser that resolved the ".." or
// followed links would fail them even though the path means the same folder.
std::string inCurrentFolder(const std::string& relative) {
    return (std::filesystem::current_path() / relative).string();
}
}  // namespace

TEST(CommandLine, ParsesTheOptionsAndRejectsWhatItDoesNotKnow) {
    std::string error;
    // Stops the test when parsing failed, through the ASSERT below, because the lines after it
    // dereference the result.
    auto ok = CommandLine::parse(
        {"--headless", "--seed", "77", "--quit-after", "2.5", "--screenshot", "out/shot.png"},
        error);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(ok->headless);
    EXPECT_EQ(ok->seed, 77u);
    // 2.5 has an exact binary form, so comparing doubles for equality is sound here; a value like
    // 0.1 would depend on how the text is converted.
    EXPECT_EQ(ok->quitAfter, 2.5);
    EXPECT_EQ(ok->screenshot, inCurrentFolder("out/shot.png"));

    auto scripted = CommandLine::parse({"--mode", "single", "--moves", "T,L,R,D", "--board",
                                        "b.json", "--dump-state", "--dump-record"},
                                       error);
    ASSERT_TRUE(scripted);
    EXPECT_EQ(scripted->moves, "T,L,R,D");
    EXPECT_EQ(scripted->boardFile, inCurrentFolder("b.json"));
    EXPECT_TRUE(scripted->dumpState);
    EXPECT_TRUE(scripted->dumpRecord);

    // Fixes what an empty command line means: the optional fields hold no value, which differs
    // from holding zero, and the flags are off. The renderer has a default value instead of an
    // unset state.
    auto none = CommandLine::parse({}, nullptr, error);  // whatever TARNWICK_SERVICE says
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->headless);
    EXPECT_FALSE(none->seed);
    EXPECT_FALSE(none->now);
    EXPECT_FALSE(none->dataDir);
    EXPECT_FALSE(none->help);
    EXPECT_EQ(none->renderer, engine::WindowRenderer::Auto);
    EXPECT_EQ(CommandLine::parse({"--renderer", "software"}, error)->renderer,
              engine::WindowRenderer::Software);

    // Rows that a lenient number reader would let through: strtoul takes "-1" and "+1" and stops
    // quietly at the x of "12x", and strtod takes "inf". 4294967296 is 2^32, one more than 32
    // unsigned bits can hold. The move lists show that each piece between commas must be exactly
    // one known letter, so "T,,L" and a trailing comma fail as well as "TL".
    for (auto bad : std::vector<std::vector<std::string>>{{"--frobnicate"},
                                                          {"--seed"},
                                                          {"--seed", "-1"},
                                                          {"--seed", "+1"},
                                                          {"--seed", "12x"},
                                                          {"--seed", "4294967296"},
                                                          {"--quit-after", "soon"},
                                                          {"--quit-after", "-3"},
                                                          {"--quit-after", "inf"},
                                                          {"headless"},
                                                          {"--screenshot"},
                                                          {"--screenshot", ""},
                                                          {"--moves", "T,X"},
                                                          {"--moves", "T,,L"},
                                                          {"--moves", "TL"},
                                                          {"--moves", "T,"},
                                                          {"--board"}}) {
        // `error` is shared by the whole loop; without clearing it, the text left by one row would
        // satisfy the non-empty check of the next.
        error.clear();
        EXPECT_FALSE(CommandLine::parse(bad, error)) << bad[0];
        EXPECT_FALSE(error.empty());
    }
}

TEST(CommandLine, ScriptedRunOptionsTakeTheirValuesAndPathsAreFromTheCurrentFolder) {
    std::string error;
    auto ok = CommandLine::parse({"--script", "runs/pause.txt", "--data-dir", "../player", "--now",
                                  "1700000000", "--dump-record"},
                                 error);
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(ok->scriptFile, inCurrentFolder("runs/pause.txt"));
    EXPECT_EQ(ok->dataDir, inCurrentFolder("../player"));
    // The field is an optional, so this comparison also fails when the option was parsed but its
    // value never stored.
    EXPECT_EQ(ok->now, 1700000000);
    EXPECT_TRUE(ok->dumpRecord);

    // An absolute path must come back unchanged instead of being put behind the current folder.
    // The same call shows that time 0 is a real value: an unset `now` would not compare equal to
    // 0.
    auto absolute = CommandLine::parse({"--data-dir", "/var/tmp/p", "--now", "0"}, error);
    ASSERT_TRUE(absolute);
    EXPECT_EQ(absolute->dataDir, "/var/tmp/p");
    EXPECT_EQ(absolute->now, 0);
    // The largest value accepted is 2^31 - 1; the table below has the next one, 2147483648,
    // refused.
    EXPECT_EQ(CommandLine::parse({"--now", "2147483647"}, error)->now, 2147483647);

    // `says` is a fragment that must occur somewhere in the message, so wording around it may
    // change without touching the table. A fragment that names the option also proves that the row
    // failed for the intended reason and not for another.
    struct Bad {
        std::vector<std::string> args;
        const char* says;
    };
    // An option without a value and one with an empty value give different messages: "--script"
    // alone needs a value, while "--script" with "" needs a file. The --gallery rows put the
    // option both before and after its rival, so the clash has to be found in either order.
    for (const Bad& bad : std::vector<Bad>{
             {{"--script"}, "--script needs a value"},
             {{"--script", ""}, "--script needs a file"},
             {{"--data-dir"}, "--data-dir needs a value"},
             {{"--data-dir", ""}, "--data-dir needs a folder"},
             {{"--now"}, "--now needs a value"},
             {{"--now", "-5"}, "--now takes whole Unix seconds"},
             {{"--now", "1.5"}, "--now takes whole Unix seconds"},
             {{"--now", "2147483648"}, "--now takes whole Unix seconds"},
             {{"--now", "soon"}, "--now takes whole Unix seconds"},
             {{"--moves", "T", "--script", "a.txt"}, "cannot be used together"},
             {{"--gallery", "--script", "a.txt"}, "--gallery has no screens to script"},
             {{"--moves", "D", "--gallery"}, "--gallery has no screens to script"},
             {{"--renderer"}, "--renderer needs a value"},
             {{"--renderer", "vulkan"}, "--renderer takes auto, opengl or software"},
         }) {
        error.clear();
        EXPECT_FALSE(CommandLine::parse(bad.args, error)) << bad.args[0];
        EXPECT_NE(error.find(bad.says), std::string::npos) << error;
    }
}

// Checks mode and level together, because whether a level is allowed depends on the mode, and the
// mode may come later on the line than the level.
TEST(CommandLine, ModesGoByWordOrNumberAndOnlyTheCampaignAndPuzzlesTakeALevel) {
    struct Good {
        std::vector<std::string> args;
        kGameMode mode;
        std::optional<int32_t> level;
    };
    // The first row has no arguments and still expects single, the default mode. A mode that can
    // take a level leaves it empty when none is given, so level 0 in the --level 0 row stays
    // distinct from no level at all.
    for (const Good& good : std::vector<Good>{
             {{}, kGameModeSingle, std::nullopt},
             {{"--mode", "single"}, kGameModeSingle, std::nullopt},
             {{"--mode", "time-attack"}, kGameModeTimeAttack, std::nullopt},
             {{"--mode", "endless"}, kGameModeEndless, std::nullopt},
             {{"--mode", "campaign"}, kGameModeCampaign, std::nullopt},
             {{"--mode", "puzzle"}, kGameModePuzzle, std::nullopt},
             {{"--mode", "online"}, kGameModeOnline, std::nullopt},
             {{"--mode", "battle"}, kGameModeBattle, std::nullopt},
             {{"--mode", "0"}, kGameModeSingle, std::nullopt},
             {{"--mode", "1"}, kGameModeTimeAttack, std::nullopt},
             {{"--mode", "6"}, kGameModeBattle, std::nullopt},
             {{"--mode", "campaign", "--level", "12"}, kGameModeCampaign, 12},
             // The order of the two does not matter.
             {{"--level", "0", "--mode", "4"}, kGameModePuzzle, 0},
             {{"--mode", "puzzle", "--level", "2147483647"}, kGameModePuzzle, 2147483647},
         }) {
        std::string error;
        auto ok = CommandLine::parse(good.args, error);
        ASSERT_TRUE(ok) << error;
        EXPECT_EQ(ok->mode, good.mode);
        EXPECT_EQ(ok->level, good.level);
    }
    // Messages name a mode by the word --mode takes for it.
    for (int m = kGameModeSingle; m <= kGameModeBattle; ++m) {
        std::string error;
        const auto mode = static_cast<kGameMode>(m);
        auto named = CommandLine::parse({"--mode", CommandLine::modeName(mode)}, error);
        ASSERT_TRUE(named) << error;
        EXPECT_EQ(named->mode, mode);
    }

    struct Bad {
        std::vector<std::string> args;
        const char* says;
    };
    // Words must match exactly, so "Campaign" and "time_attack" fail, and so does "01" although
    // "1" is a mode. 7 is one past battle, which is 6. A --level without --mode is judged against
    // the default, which is why that message ends in "not single".
    for (const Bad& bad : std::vector<Bad>{
             {{"--mode"}, "--mode needs a value"},
             {{"--mode", "chess"}, "--mode knows: single, time-attack, endless, campaign"},
             {{"--mode", "7"}, "--mode knows"},
             {{"--mode", "-1"}, "--mode knows"},
             {{"--mode", "Campaign"}, "--mode knows"},
             {{"--mode", "time_attack"}, "--mode knows"},
             {{"--mode", "01"}, "--mode knows"},
             {{"--mode", "campaign", "--level"}, "--level needs a value"},
             {{"--mode", "campaign", "--level", "one"}, "--level takes a level id"},
             {{"--mode", "campaign", "--level", "-3"}, "--level takes a level id"},
             {{"--mode", "campaign", "--level", "2147483648"}, "--level takes a level id"},
             {{"--level", "3"}, "--level is for --mode campaign or puzzle, not single"},
             {{"--mode", "endless", "--level", "3"}, "not endless"},
             {{"--mode", "campaign", "--board", "b.json"}, "--board cannot be used with"},
             {{"--mode", "battle", "--demo", "widgets"}, "which --demo and --gallery replace"},
             {{"--gallery", "--mode", "1"}, "which --demo and --gallery replace"},
         }) {
        std::string error;
        EXPECT_FALSE(CommandLine::parse(bad.args, error)) << bad.says;
        EXPECT_NE(error.find(bad.says), std::string::npos) << error;
    }

    std::string error;
    auto skip = CommandLine::parse({"--mode", "time-attack", "--skip-tutorials"}, error);
    ASSERT_TRUE(skip) << error;
    EXPECT_TRUE(skip->skipTutorials);
    EXPECT_FALSE(CommandLine::parse({}, error)->skipTutorials);
}

// opensPlayScreen() tells whether a run goes straight to a round. The second member of each pair
// is the answer expected for its arguments.
TEST(CommandLine, TheHomeMenuComesFirstUnlessAModeMovesOrABoardAskForARound) {
    // "--mode single" and no arguments select the same mode but expect different answers, so the
    // parser has to remember that a mode was given and cannot just compare it with the default.
    // Skipping tutorials, choosing items or running a script does not count as asking for a round.
    const std::pair<std::vector<std::string>, bool> cases[] = {
        {{}, false},
        {{"--skip-tutorials", "--items", "1", "--script", "s.txt"}, false},
        {{"--mode", "single"}, true},
        {{"--mode", "0"}, true},
        {{"--mode", "endless"}, true},
        {{"--moves", "D"}, true},
        {{"--board", "b.json"}, true},
    };
    for (const auto& [args, play] : cases) {
        std::string error;
        auto cl = CommandLine::parse(args, error);
        ASSERT_TRUE(cl) << error;
        // The failure text guards against the row without arguments, where args[0] would read past
        // the end of an empty vector.
        EXPECT_EQ(cl->opensPlayScreen(), play) << (args.empty() ? "(none)" : args[0]);
    }
    // Even the default mode, named, chooses a play screen the bench would replace.
    std::string error;
    EXPECT_FALSE(CommandLine::parse({"--mode", "single", "--demo", "widgets"}, error));
    EXPECT_NE(error.find("which --demo and --gallery replace"), std::string::npos) << error;
}

TEST(CommandLine, TheWidgetDemoTakesAScriptButNoBoardAndNoOtherName) {
    std::string error;
    auto demo = CommandLine::parse({"--demo", "widgets", "--script", "w.script"}, error);
    ASSERT_TRUE(demo) << error;
    EXPECT_EQ(demo->demo, "widgets");
    EXPECT_FALSE(demo->gallery);
    // Without the option the field is unset, not an empty name.
    EXPECT_FALSE(CommandLine::parse({}, error)->demo);

    struct Bad {
        std::vector<std::string> args;
        const char* says;
    };
    // "gallery" is refused as a demo name although --gallery exists as an option of its own. The
    // --moves and --board rows place --demo first and last, and both expect the same complaint.
    for (const Bad& bad : std::vector<Bad>{
             {{"--demo"}, "--demo needs a value"},
             {{"--demo", "gallery"}, "--demo knows: widgets"},
             {{"--demo", "Widgets"}, "--demo knows: widgets"},
             {{"--demo", "widgets", "--moves", "D"}, "--demo has no board"},
             {{"--board", "b.json", "--demo", "widgets"}, "--demo has no board"},
             {{"--demo", "widgets", "--gallery"}, "cannot be used together"},
         }) {
        error.clear();
        EXPECT_FALSE(CommandLine::parse(bad.args, error)) << bad.says;
        EXPECT_NE(error.find(bad.says), std::string::npos) << error;
    }
}

// The limit is probed with real files on both sides of it, in a temporary folder that the test
// makes and removes.
TEST(CommandLine, ABoardFileFarLargerThanABoardIsRefusedUnread) {
    // mkdtemp writes the generated name over the six X characters, so this has to be a writable
    // array and not a pointer to a literal.
    char pattern[] = "/tmp/tw-board-XXXXXX";
    // Has to come before `dir` is set from `pattern`: the call changes the array, and a failure
    // ends the test before any file is made.
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::filesystem::path dir = pattern;
    // Makes an empty file of the given name, then stretches it to `bytes` and returns its path.
    // The stream is closed first because resize_file works on the path and needs the file to
    // exist.
    auto sized = [&](const char* name, std::uintmax_t bytes) {
        const std::string path = (dir / name).string();
        std::ofstream(path).close();
        // Sparse: a gigabyte costs nothing on the disk, but would cost seconds to read.
        std::filesystem::resize_file(path, bytes);
        return path;
    };
    // The files are created while this table is being initialised, so they exist before the loop
    // starts. The limit is inclusive: 64 * 1024 = 65536 bytes pass and 65537 do not. The 1ull
    // keeps the shift in 64 bits, matching the size type.
    const struct {
        std::string path;
        bool accepted;
    } cases[] = {
        {sized("cap.json", 64 * 1024), true},
        {sized("over.json", 64 * 1024 + 1), false},
        {sized("huge.json", 1ull << 30), false},
        // Reported when the board is read, as before.
        {(dir / "missing.json").string(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::string error;
        auto cl = CommandLine::parse({"--board", c.path}, error);
        EXPECT_EQ(cl.has_value(), c.accepted) << error;
        // An accepted row makes no demand on the message; a refused one must mention the size, so
        // a refusal for some other reason does not pass.
        if (!c.accepted) {
            EXPECT_NE(error.find("larger than"), std::string::npos) << error;
        }
    }
    // Reached even when a row fails, since the loop uses only EXPECT checks. An ASSERT inside it
    // would return early and leave the folder behind.
    std::filesystem::remove_all(dir);
}

TEST(CommandLine, HelpWinsOverWhatFollowsButNotOverAnEarlierMistake) {
    std::string error;
    // In the third row the unknown option follows --help and must go unnoticed.
    for (auto args : std::vector<std::vector<std::string>>{
             {"--help"}, {"-h"}, {"--headless", "--help", "--frobnicate"}}) {
        auto help = CommandLine::parse(args, error);
        ASSERT_TRUE(help);
        EXPECT_TRUE(help->help);
    }
    // The same two options the other way round: arguments are judged from left to right, so the
    // unknown one is met first and the parse fails.
    EXPECT_FALSE(CommandLine::parse({"--frobnicate", "--help"}, error));
    // --version ends parsing in the same way, and also drops what came before it: --headless was
    // valid, yet its flag is expected to be off in the result.
    auto version = CommandLine::parse({"--headless", "--version", "--frobnicate"}, error);
    ASSERT_TRUE(version);
    EXPECT_TRUE(version->version);
    EXPECT_FALSE(version->headless) << "nothing else is filled";

    // Every option is in the usage line and in the help.
    for (const char* option :
         {"--help",          "--headless",   "--seed",        "--quit-after",
          "--screenshot",    "--mode",       "--level",       "--skip-tutorials",
          "--moves",         "--board",      "--script",      "--data-dir",
          "--now",           "--dump-state", "--dump-record", "--gallery",
          "--demo",          "--version",    "--no-splash",   "--web-service",
          "--graph-service", "--items",      "--service"}) {
        EXPECT_NE(std::string(CommandLine::usage()).find(option), std::string::npos) << option;
        EXPECT_NE(std::string(CommandLine::helpText()).find(option), std::string::npos) << option;
    }
    // And so is every mode, by word.
    for (int m = kGameModeSingle; m <= kGameModeBattle; ++m) {
        const char* name = CommandLine::modeName(static_cast<kGameMode>(m));
        EXPECT_NE(std::string(CommandLine::usage()).find(name), std::string::npos) << name;
        EXPECT_NE(std::string(CommandLine::helpText()).find(name), std::string::npos) << name;
    }
}

// Order matters because the parsed list is compared as a sequence: "7,1" must give 7 then 1, not a
// sorted pair.
TEST(CommandLine, ItemsAreUpToFourDifferentIdsInOrder) {
    // An empty text is valid and gives a list with nothing in it. That differs from leaving the
    // option out, which the end of this test expects to be unset.
    const std::pair<const char*, std::vector<int32_t>> good[] = {
        {"7,1", {7, 1}}, {"10", {10}}, {"1,2,3,4", {1, 2, 3, 4}}, {"", {}}};
    for (const auto& [text, ids] : good) {
        std::string error;
        auto cl = CommandLine::parse({"--items", text}, error);
        ASSERT_TRUE(cl) << text << ": " << error;
        EXPECT_EQ(cl->items, ids) << text;
    }
    // 0 and 11 lie just outside the accepted ids, as 1 and 10 both pass. The other rows break the
    // remaining rules: a repeated id, a fifth id, an empty piece before or after a comma, and text
    // that is not a plain number.
    for (const char* bad : {"0", "11", "1,1", "1,2,3,4,5", "7,", ",7", "a", "-1"}) {
        std::string error;
        EXPECT_FALSE(CommandLine::parse({"--items", bad}, error)) << bad;
        EXPECT_NE(error.find("--items takes"), std::string::npos) << bad << ": " << error;
    }
    std::string error;
    EXPECT_FALSE(CommandLine::parse({}, error)->items);
}

TEST(CommandLine, ServiceAddressesAreHttpBasesWithoutAQuery) {
    // Left is the text given, right is the base expected back. A lone trailing slash is dropped,
    // so a path can be appended later without doubling it; a port and a path inside the base are
    // kept.
    const std::pair<const char*, const char*> good[] = {
        {"http://127.0.0.1:8123", "http://127.0.0.1:8123"},
        {"https://games.example.org/", "https://games.example.org"},
        {"http://localhost:80/tarnwick/api", "http://localhost:80/tarnwick/api"},
    };
    for (const auto& [text, base] : good) {
        std::string error;
        auto cl = CommandLine::parse({"--web-service", text, "--graph-service", text}, error);
        ASSERT_TRUE(cl) << text << ": " << error;
        EXPECT_EQ(cl->webService, base);
        EXPECT_EQ(cl->graphService, base);
    }
    for (const char* bad : {"", "127.0.0.1:8123", "ftp://host", "http://", "http:///path",
                            "http://host?x=1", "http://ho st", "http://host/a b", "file:///etc",
                            "http://user@host", "javascript:alert(1)"}) {
        std::string error;
        EXPECT_FALSE(CommandLine::parse({"--web-service", bad}, error)) << bad;
        EXPECT_NE(error.find("--web-service takes"), std::string::npos) << bad << ": " << error;
    }
    std::string error;
    auto none = CommandLine::parse({}, nullptr, error);  // whatever TARNWICK_SERVICE says
    EXPECT_FALSE(none->webService);
    EXPECT_FALSE(none->graphService);
}

// One address serves both services: the web base is used as given and the graph base is that plus
// "/graph". Options and the environment variable are passed separately, so their precedence can be
// tested without changing the process environment.
TEST(CommandLine, OneServiceProgramGivesBothAddressesByOptionOrEnvironment) {
    struct Case {
        std::vector<std::string> args;
        const char* variable;  // TARNWICK_SERVICE
        const char* web;       // null: the build's
        const char* graph;
    };
    // In the first row the trailing slash goes before "/graph" is added, giving ":8123/graph" with
    // one slash. An empty variable counts as not set. In the last row --web-service alone switches
    // the variable off for both addresses, so the graph address stays unset and the malformed
    // variable raises no error.
    const Case cases[] = {
        {{"--service", "http://127.0.0.1:8123/"},
         nullptr,
         "http://127.0.0.1:8123",
         "http://127.0.0.1:8123/graph"},
        {{}, "http://10.0.0.2:80/tw", "http://10.0.0.2:80/tw", "http://10.0.0.2:80/tw/graph"},
        {{}, "", nullptr, nullptr},
        // Any service option wins over the variable, even a bad variable.
        {{"--service", "https://a.example"},
         "http://b.example",
         "https://a.example",
         "https://a.example/graph"},
        {{"--web-service", "http://w.example"}, "not an address", "http://w.example", nullptr},
    };
    for (const Case& c : cases) {
        std::string error;
        auto cl = CommandLine::parse(c.args, c.variable, error);
        ASSERT_TRUE(cl) << error;
        // Both sides turn "nothing" into the same marker, an unset optional on the left and a null
        // pointer on the right. This avoids comparing with a null `const char*`, which is
        // undefined for std::string.
        EXPECT_EQ(cl->webService.value_or("(build)"), c.web ? c.web : "(build)");
        EXPECT_EQ(cl->graphService.value_or("(build)"), c.graph ? c.graph : "(build)");
    }

    // --service clashes with either of the single-address options, whichever comes first.
    const std::pair<std::vector<std::string>, const char*> refused[] = {
        {{"--service", "http://a", "--graph-service", "http://b"}, "cannot be used with it"},
        {{"--web-service", "http://b", "--service", "http://a"}, "cannot be used with it"},
        {{"--service", "http://host?x=1"}, "--service takes"},
        {{"--service"}, "--service needs a value"},
    };
    for (const auto& [args, message] : refused) {
        std::string error;
        EXPECT_FALSE(CommandLine::parse(args, nullptr, error)) << args[0];
        EXPECT_NE(error.find(message), std::string::npos) << error;
    }
    std::string error;
    // With no option to override it, a malformed variable fails the parse, and the message names
    // the variable instead of an option the user never typed.
    EXPECT_FALSE(CommandLine::parse({}, "127.0.0.1:8123", error));
    EXPECT_NE(error.find("TARNWICK_SERVICE takes"), std::string::npos) << error;
}

// First come the combinations that must work, then the options refused next to --replay, one at a
// time.
TEST(CommandLine, AReplayBringsItsOwnSettingSoOptionsThatShapeARunAreRefusedBesideIt) {
    std::string error;
    auto record = CommandLine::parse({"--record", "run.rec", "--mode", "single", "--seed", "5",
                                      "--script", "s.txt", "--now", "100"},
                                     error);
    ASSERT_TRUE(record) << error;
    EXPECT_EQ(record->recordFile, inCurrentFolder("run.rec"));
    // Options about where and how a replay runs, or what it prints, remain allowed. The replay
    // also does not count as asking for a play screen, although the recording above was made with
    // a mode.
    auto replay = CommandLine::parse(
        {"--replay", "run.rec", "--headless", "--dump-state", "--data-dir", "d"}, error);
    ASSERT_TRUE(replay) << error;
    EXPECT_EQ(replay->replayFile, inCurrentFolder("run.rec"));
    EXPECT_FALSE(replay->opensPlayScreen());

    const std::vector<std::vector<std::string>> taken = {
        {"--seed", "1"},           {"--mode", "campaign"}, {"--items", "1"},
        {"--skip-tutorials"},      {"--no-splash"},        {"--now", "5"},
        {"--board", "b.json"},     {"--moves", "D"},       {"--script", "s"},
        {"--record", "again.rec"}, {"--demo", "widgets"},
    };
    // Each option is appended to an otherwise valid replay line, so it alone can cause the
    // refusal. with[0] is the option's name and the message must contain it, which shows that the
    // parser blames the right argument.
    for (const auto& with : taken) {
        std::vector<std::string> args = {"--replay", "run.rec"};
        args.insert(args.end(), with.begin(), with.end());
        error.clear();
        EXPECT_FALSE(CommandLine::parse(args, error)) << with[0];
        EXPECT_NE(error.find(with[0] + " cannot be used with it"), std::string::npos) << error;
    }
    EXPECT_FALSE(CommandLine::parse({"--record"}, error));
    EXPECT_NE(error.find("--record needs a value"), std::string::npos) << error;
    // The gallery cannot be recorded, and the message says so in its own words instead of the
    // general "cannot be used" one.
    EXPECT_FALSE(CommandLine::parse({"--gallery", "--record", "r"}, error));
    EXPECT_NE(error.find("--gallery is not recorded"), std::string::npos) << error;
}
