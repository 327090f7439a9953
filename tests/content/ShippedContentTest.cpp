// The shipped content folder as the build leaves it: everything the game asks for is there,
// in the form the engine reads.

#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/particles/ParticleConfig.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "engine/skeleton/SkeletonData.h"
#include "engine/sprite/SpriteFrameCache.h"
#include "engine/storage/FileUtils.h"

namespace fs = std::filesystem;

namespace {

const fs::path kContent = TARNWICK_CONTENT_DIR;
// The models are read from the source tree, while everything they name is looked for in the built
// content folder.
const fs::path kModels = fs::path(TARNWICK_SOURCE_DIR) / "content" / "models";

// Every sprite frame the game names, by screen. "%d" names list their numbers.
struct Numbered {
    // A printf format that must take exactly one int; both ends of the number range are included.
    const char* pattern;
    int first, last;
};
const std::vector<Numbered> kNumberedFrames = {
    {"item%d.png", 1, 12}, {"item_lock%d.png", 1, 12},     {"sp_lock_stone%d.png", 1, 9},
    {"gem%d.png", 1, 10},  {"stone_%d_shadow.png", 1, 12}, {"lb_combo%d.png", 1, 12},
};
// These are compared with the atlas keys as exact strings, so spelling and case must match the
// painted frame's name.
const std::vector<std::string> kFrames = {
    // Splash, loading screen and the common dialog.
    "ashgrove_logo.png",
    "bg_loading_line.png",
    "bar_loading_line.png",
    "sp_round_loading.png",
    "sp_loading_star.png",
    "sp_spinner_1.png",
    "bg_popup.png",
    "sp_papersmall.png",
    "sp_over_title.png",
    "btn_long_button.png",
    "btn_short_button.png",
    "btn_exit.png",
    "sp_ok.png",
    "sp_cancel.png",
    "sp_puzzle_paper.png",
    // The play screen.
    "bg_bottom.png",
    "bg_bottom_endless.png",
    "bg_bottom_puzzles.png",
    "sp_leaf.png",
    "btn_pause.png",
    "sp_board_top.png",
    "sp_board_top_short.png",
    "sp_life.png",
    "sp_gem.png",
    "sp_bg_timer_loading.png",
    "sp_bg_timer_loading_battle.png",
    "sp_timer_loading.png",
    "sp_timer_loading_battle.png",
    "sp_timer.png",
    "sp_watch.png",
    "sp_music.png",
    "sp_sound.png",
    "sp_droplist.png",
    "sp_round_gem.png",
    "sp_avatar.png",
    "sp_popup_info.png",
    "sp_new_highscore.png",
    "fireball_med.png",
    "halo_large.png",
    "sp_score_puzzle.png",
    "sp_combo.png",
    "sp_use.png",
    "sp_broken.png",
    "sp_broken_stone.png",
    "sp_turn.png",
    "sp_finish.png",
    // Pause, game over, level end.
    "sp_resume.png",
    "sp_pause_setting.png",
    "sp_quit.png",
    "sp_game_over.png",
    "sp_share.png",
    "sp_ranking_over.png",
    "sp_back.png",
    "sp_replay.png",
    "sp_next.png",
    "sp_score.png",
    "sp_glow.png",
    "sp_bling.png",
    "sp_leaf_complete.png",
    "sp_complete_number.png",
    "sp_puzzle_complete.png",
    "sp_level_complete.png",
    "sp_title_complete.png",
    "sp_complete.png",
    // Home menu.
    "sp_logo.png",
    "sp_magic.png",
    "sp_char.png",
    "sp_main_option.png",
    "sp_login_board.png",
    "sp_login.png",
    "sp_shop.png",
    "sp_profile.png",
    "sp_connect.png",
    "sp_setting.png",
    "sp_ranking.png",
    "sp_achivement.png",
    "sp_help.png",
    "sp_warning.png",
    "btn_round.png",
    "sp_star.png",
    "btn_mode.png",
    "btn_mode1.png",
    "sp_single.png",
    "sp_battle.png",
    "sp_endless.png",
    "sp_campaign.png",
    "sp_puzzles.png",
    "sp_pvp.png",
    "sp_pick.png",
    // Shop, item choice, tutorial, loading curtain.
    "btn_long_small.png",
    "sp_gem_1.png",
    "sp_free_gem.png",
    "sp_titleshop.png",
    "tab_on.png",
    "tab_off.png",
    "btn_items_on.png",
    "btn_items_off.png",
    "btn_life_on.png",
    "btn_life_off.png",
    "sp_line_shop.png",
    "sp_item_board.png",
    "sp_round_gem_life.png",
    "sp_life_shop.png",
    "sp_gem_shop.png",
    "btn_buy_on.png",
    "btn_buy_off.png",
    "btn_buy.png",
    "sp_plus.png",
    "sp_minute.png",
    "sp_hand.png",
    "sp_narrow.png",
    "sp_char_loading.png",
    // Dialogs, level information, profile, settings, music list, help, achievements.
    "bg_list.png",
    "sp_hightlight.png",
    "sp_line.png",
    "sp_play.png",
    "sp_board_highscore.png",
    "sp_map_avatar.png",
    "btn_invitefriends_normal.png",
    "btn_invitefriends_selected.png",
    "sp_titleprofile.png",
    "sound_on.png",
    "sound_off.png",
    "music_on.png",
    "music_off.png",
    "sp_option_off.png",
    "sp_option_on.png",
    "sp_option.png",
    "sp_titlehelp.png",
    "sp_paper.png",
    "sp_basic_on.png",
    "sp_basic_off.png",
    "sp_items_on.png",
    "sp_items_off.png",
    "sp_modes_on.png",
    "sp_modes_off.png",
    "sp_achievements.png",
    "btn_get_on.png",
    "btn_get_off.png",
    "sp_bold.png",
    // Campaign map and puzzles.
    "btn_back.png",
    "sp_papermap.png",
    "sp_pop_friend.png",
    "sp_checkin.png",
    "btn_level_normal.png",
    "btn_level_disable.png",
    "sp_dot.png",
    "sp_puzzle_board.png",
    "sp_puzzle_board_bg.png",
    "sp_puzzle_grid.png",
    "sp_puzzle_board_mini.png",
    "sp_puzzle_board_mini_selected.png",
    "sp_puzzle_board_blur.png",
    "sp_lock.png",
    "btn_arrow_left.png",
    "btn_arrow_right.png",
    "btn_share.png",
    // Battle, rankings, friends.
    "sp_life_battle.png",
    "sp_gem1.png",
    "sp_gem2.png",
    "sp_gem3.png",
    "sp_titlebattle.png",
    "sp_ranking_pvp.png",
    "sp_rule.png",
    "sp_history.png",
    "sp_board_battle.png",
    "btn_challenge.png",
    "sp_win_battle.png",
    "sp_titleyouwin.png",
    "sp_titleyoulose.png",
    "sp_titlehistory.png",
    "sp_you_win.png",
    "sp_you_lose.png",
    "sp_titlehonorboard.png",
    "sp_banron.png",
    "sp_titlerule.png",
    "sp_titleranking.png",
    "btn_single_on.png",
    "btn_single_off.png",
    "btn_battle_on.png",
    "btn_battle_off.png",
    "btn_puzzle_on.png",
    "btn_puzzle_off.png",
    "sp_num_ranking.png",
    "facebook-login-blue.png",
    "btn_green.png",
    "sp_invite_friends.png",
    "btn_send_invite.png",
};
// Files the game loads by name, found through its search paths ("res", "fonts", "sound",
// "objects", then "img").
const std::vector<std::string> kFiles = {
    "res/tarnwick_texture_0.plist",
    "res/tarnwick_texture_1.plist",
    "res/tarnwick_texture_2.plist",
    "res/tarnwick_texture_3.plist",
    "res/bg_home.png",
    "img/bg_main.png",
    "img/bg_volcano.png",
    "img/sp_help_basic.png",
    "img/sp_help_items.png",
    "img/sp_help_modes.png",
    "img/sp_battle_rule.png",
    "img/default_placeholder.png",
    "img/btn_green.png",
    "res/gray.vsh",
    "res/bloom.fsh",
    "res/example_normal.fsh",
    "res/example_greyScale.fsh",
    "res/halo.plist",
    "res/particle_texture_forest.plist",
    "res/particle_texture_sea.plist",
    "res/particle_texture_fish.plist",
    "res/particle_texture_cave.plist",
    "res/particle_texture_volcano.plist",
    "res/particle_texture_smoke.plist",
    "res/particle_texture_vestige.plist",
    "res/particle_texture_graveyard.plist",
    "res/particle_texture_finish.plist",
    "objects/combine.json",
    "objects/Vevido.json",
    "objects/Vevido.atlas",
    "fonts/Charcuterie_Block_Bold.ttf",
    "fonts/Charcuterie_Block.ttf",
    "fonts/Charcuterie_Flared.ttf",
    "fonts/SFUDINENGALT.TTF",
};
// Sounds as the game names them; the shipped file has the same base name and ".ogg".
const std::vector<std::string> kSounds = {
    "mfx_main_menu.m4a",
    "mfx_singlemode.m4a",
    "mfx_time_attack_mode.m4a",
    "mfx_campaign.m4a",
    "mfx_puzzles.m4a",
    "sfx_clickbutton.m4a",
    "click.mp3",
    "sfx_start_sound.m4a",
    "sfx_move_rotate.m4a",
    "sfx_stones_drop.m4a",
    "sfx_combine.m4a",
    "sfx_dissappear.m4a",
    "sfx_small_destruct.m4a",
    "sfx_transmute_effect.m4a",
    "sfx_clean.m4a",
    "sfx_win.m4a",
    "sfx_lose.m4a",
};

// Joins the plain names with the numbered ones written out: "sp_lock_stone%d.png" with 1 to 9 adds
// nine names, sp_lock_stone1.png to sp_lock_stone9.png. The tests below use this one list for the
// listing, the atlases and the engine's cache alike.
std::vector<std::string> allFrames() {
    std::vector<std::string> names = kFrames;
    for (const auto& n : kNumberedFrames) {
        for (int i = n.first; i <= n.last; ++i) {
            // snprintf cuts a name at 63 characters, and a cut name would then be reported as not
            // found; a longer pattern needs a larger buffer.
            char buf[64];
            std::snprintf(buf, sizeof buf, n.pattern, i);
            names.push_back(buf);
        }
    }
    return names;
}

// A file that cannot be opened yields an empty string, not an error. Callers notice it through
// what follows: JSON parsing fails on empty text, and the sound test finds no signature. Binary
// mode keeps the bytes of sound files as they are.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The index of the sheet and the frame's rectangle on it, in pixels from the sheet's origin.
struct AtlasFrame {
    int atlas;
    int x, y, w, h;
};

// Frame name -> every place an atlas description puts it.
std::map<std::string, std::vector<AtlasFrame>> readAtlases() {
    std::map<std::string, std::vector<AtlasFrame>> frames;
    // The atlas count is fixed at four here, in the sheet arrays and in the engine test, and
    // kFiles lists the same four descriptions; a fifth atlas means changing them together.
    for (int i = 0; i < 4; ++i) {
        rapidjson::Document doc;
        const std::string text =
            readAll(kContent / "res" / ("tarnwick_texture_" + std::to_string(i) + ".plist"));
        doc.Parse(text.c_str());
        // An atlas that does not parse is passed over, so the fault shows up later as frames that
        // cannot be found. HasMember may only be asked of an object, which is why the type is
        // tested before it.
        if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("frames")) continue;
        for (const auto& f : doc["frames"].GetObject()) {
            const auto& r = f.value.GetArray();
            // Places are appended, not overwritten, so a name used in two atlases keeps both
            // entries and the exactly-one-atlas test can see the duplicate.
            frames[f.name.GetString()].push_back(
                {i, r[0].GetInt(), r[1].GetInt(), r[2].GetInt(), r[3].GetInt()});
        }
    }
    return frames;
}

// Runs the content tool's list command on the shipped folder and returns its output as a set, one
// entry a line. The command goes through a shell, so both paths are quoted to survive spaces.
std::set<std::string> listed() {
    const std::string command =
        std::string("\"") + TARNWICK_CONTENT_TOOL + "\" list \"" + kContent.string() + "\"";
    std::set<std::string> lines;
    FILE* pipe = popen(command.c_str(), "r");
    // A command that cannot be started gives an empty set, the same as a tool that prints nothing;
    // the listing test asserts against that first.
    if (!pipe) return lines;
    char buf[512];
    // fgets keeps the line end, which has to be stripped below or no name would match. A line of
    // more than 511 characters would arrive in pieces and be stored as several entries.
    while (std::fgets(buf, sizeof buf, pipe)) {
        std::string line(buf);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        lines.insert(line);
    }
    pclose(pipe);
    return lines;
}

// Every absent name is collected before the one check at the end, so a single run reports them
// all. Atlas frames are listed by bare name, files with their folder.
TEST(ShippedContentTest, ListingHoldsEveryNameTheGameAsksFor) {
    const auto lines = listed();
    ASSERT_FALSE(lines.empty()) << "tarnwick-content list printed nothing";
    std::vector<std::string> missing;
    for (const auto& f : allFrames())
        if (!lines.count(f)) missing.push_back(f);
    for (const auto& f : kFiles)
        if (!lines.count(f)) missing.push_back(f);
    for (const auto& s : kSounds) {
        // The game's name keeps its old extension, so only the stem is carried over: "sfx_win.m4a"
        // becomes "sound/sfx_win.ogg" and "click.mp3" becomes "sound/click.ogg".
        const std::string ogg = "sound/" + fs::path(s).stem().string() + ".ogg";
        if (!lines.count(ogg)) missing.push_back(ogg);
    }
    EXPECT_TRUE(missing.empty()) << "missing: " << ::testing::PrintToString(missing);
}

TEST(ShippedContentTest, EveryFrameLivesInExactlyOneAtlasInsideItsSheet) {
    const auto frames = readAtlases();
    ASSERT_FALSE(frames.empty());
    // The decoded sheets are kept because each frame is measured against the real size of its
    // picture, not against a size stated in the description.
    std::array<engine::Image, 4> sheets;
    for (int i = 0; i < 4; ++i) {
        auto img = engine::Image::loadPng(
            (kContent / "res" / ("tarnwick_texture_" + std::to_string(i) + ".png")).string());
        // This must be an ASSERT, since the image is dereferenced right after.
        ASSERT_TRUE(img) << "atlas " << i << " does not decode";
        EXPECT_LE(img->width, 2048);
        EXPECT_LE(img->height, 2048);
        sheets[i] = *img;
    }
    std::array<std::vector<AtlasFrame>, 4> perSheet;
    for (const auto& [name, places] : frames) {
        // An entry exists only once a place has been added to it, so a failure here means two
        // places or more, and places[0] below can be read.
        ASSERT_EQ(places.size(), 1u) << name << " is in " << places.size() << " atlases";
        const AtlasFrame& f = places[0];
        // A frame may end exactly on the edge: on a sheet 2048 wide, one of width 120 may start at
        // x 1928 but not at 1929.
        EXPECT_TRUE(f.x >= 0 && f.y >= 0 && f.w > 0 && f.h > 0 &&
                    f.x + f.w <= sheets[f.atlas].width && f.y + f.h <= sheets[f.atlas].height)
            << name << " leaves its sheet";
        // Frames are sorted by sheet because equal coordinates clash only within the same picture.
        perSheet[f.atlas].push_back(f);
    }
    for (const auto& name : allFrames()) EXPECT_TRUE(frames.count(name)) << name;
    // No two frames share a texel, or one would show a piece of the other.
    for (const auto& list : perSheet)
        for (size_t a = 0; a < list.size(); ++a)
            for (size_t b = a + 1; b < list.size(); ++b) {
                const AtlasFrame &p = list[a], &q = list[b];
                // Frames that touch are accepted here, unlike in the packer's own test: one 120
                // wide at x 0 and the next at x 120 share no texel. The gap is not checked on the
                // shipped sheets.
                const bool apart =
                    p.x + p.w <= q.x || q.x + q.w <= p.x || p.y + p.h <= q.y || q.y + q.h <= p.y;
                ASSERT_TRUE(apart) << "two frames overlap in atlas " << p.atlas;
            }
}

// The logo has to sit in atlas 0, so that it can be shown while the other three are not loaded
// yet.
TEST(ShippedContentTest, SplashNeedsOnlyTheFirstAtlas) {
    const auto frames = readAtlases();
    ASSERT_TRUE(frames.count("ashgrove_logo.png"));
    EXPECT_EQ(frames.at("ashgrove_logo.png")[0].atlas, 0);
}

// Collects the distinct width and height pairs of five picture families; one pair left in the set
// means all 45 pictures agree.
TEST(ShippedContentTest, AllStonePicturesShareOneSize) {
    const auto frames = readAtlases();
    std::set<std::pair<int, int>> sizes;
    for (const char* pattern : {"item%d.png", "item_lock%d.png", "sp_lock_stone%d.png", "gem%d.png",
                                "stone_%d_shadow.png"}) {
        // The range stops at 9 because the stone locks do; items, item locks and shadows 10 to 12
        // and gem 10 are not measured.
        for (int i = 1; i <= 9; ++i) {
            char buf[64];
            std::snprintf(buf, sizeof buf, pattern, i);
            // The assertion comes first because at() throws on an unknown name, which would hide
            // which picture is absent.
            ASSERT_TRUE(frames.count(buf)) << buf;
            sizes.insert({frames.at(buf)[0].w, frames.at(buf)[0].h});
        }
    }
    EXPECT_EQ(sizes.size(), 1u);
}

// Repeats the atlas check through the engine's own loader, so a description that the reader above
// accepts but the engine does not is caught here.
TEST(ShippedContentTest, EngineLoadsTheAtlasesAndTheirFrames) {
    auto* files = engine::FileUtils::getInstance();
    // Only "res" is on the search path, which is why the descriptions are asked for by bare file
    // name.
    files->setSearchPaths({(kContent / "res").string()});
    auto* cache = engine::SpriteFrameCache::getInstance();
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(
            cache->addSpriteFramesWithFile("tarnwick_texture_" + std::to_string(i) + ".plist"));
    for (const auto& name : allFrames())
        EXPECT_NE(cache->getSpriteFrameByName(name), nullptr) << name;
    // Both are process-wide singletons, so they are dropped to keep these frames and this search
    // path out of later tests. The checks above are all EXPECTs, so a failed one still reaches
    // this cleanup.
    engine::SpriteFrameCache::destroyInstance();
    engine::FileUtils::destroyInstance();
}

TEST(ShippedContentTest, EveryPictureDecodesAndTheFolderStaysSmall) {
    uintmax_t total = 0;
    int pictures = 0;
    for (const auto& entry : fs::recursive_directory_iterator(kContent)) {
        if (!entry.is_regular_file()) continue;
        // Every regular file counts towards the size, sounds and fonts included; only the decoding
        // below is limited to pictures.
        total += entry.file_size();
        if (entry.path().extension() != ".png") continue;
        ++pictures;
        auto img = engine::Image::loadPng(entry.path().string());
        EXPECT_TRUE(img && !img->empty()) << entry.path();
    }
    // Without this an empty folder would pass, as the loop would have nothing to reject.
    EXPECT_GT(pictures, 0);
    // The limit is 30 MiB, or 31,457,280 bytes, for the whole folder.
    EXPECT_LT(total, 30u * 1024 * 1024);
}

TEST(ShippedContentTest, CombineAnimationsNameOnlyPaintedFrames) {
    rapidjson::Document doc;
    // Parse copies the strings it keeps, so the temporary text may go away at the end of this
    // statement.
    doc.Parse(readAll(kContent / "objects" / "combine.json").c_str());
    ASSERT_FALSE(doc.HasParseError());
    // RapidJSON asserts when a value is read as the wrong type, so each member's presence and type
    // are settled before its value is used.
    ASSERT_TRUE(doc.IsObject() && doc.HasMember("plist") && doc["plist"].IsString());
    ASSERT_TRUE(doc.HasMember("startFrame") && doc["startFrame"].IsString());
    ASSERT_TRUE(doc.HasMember("animate") && doc["animate"].IsArray());
    const auto frames = readAtlases();
    EXPECT_TRUE(frames.count(doc["startFrame"].GetString()));
    std::set<std::string> names;
    for (const auto& a : doc["animate"].GetArray()) {
        // Each animation needs a name, a delay and a list of frames; the checks after this one
        // want the delay above zero and the list not empty.
        ASSERT_TRUE(a["name"].IsString() && a["delay"].IsNumber() && a["frames"].IsArray());
        EXPECT_GT(a["delay"].GetDouble(), 0);
        EXPECT_FALSE(a["frames"].Empty());
        for (const auto& f : a["frames"].GetArray()) EXPECT_TRUE(frames.count(f.GetString()));
        names.insert(a["name"].GetString());
    }
    // The names idle1 to idle10 must all be there; animations with other names are allowed beside
    // them.
    for (int code = 1; code <= 10; ++code)
        EXPECT_TRUE(names.count("idle" + std::to_string(code))) << "idle" << code;
}

// The tutorial's guide loads through the content folder's search paths as the game asks for
// him, and his "talking" loop really moves him.
TEST(ShippedContentTest, GuideCharacterLoadsAndTalks) {
    engine::FileUtils::getInstance()->setSearchPaths({(kContent / "objects").string()});
    auto guide = engine::SkeletonData::create("Vevido.json", "Vevido.atlas");
    ASSERT_TRUE(guide);
    EXPECT_NE(guide->getTexture(), nullptr);
    EXPECT_FALSE(guide->getSlots().empty());
    ASSERT_NE(guide->findAnimation("idle"), nullptr);
    const auto* talking = guide->findAnimation("talking");
    ASSERT_NE(talking, nullptr);
    ASSERT_GT(talking->duration, 0);
    // Both poses come from the same skeleton, so index i means the same bone in each.
    std::vector<engine::AffineTransform> start, middle;
    guide->pose(talking, 0, start);
    // The second sample lies a quarter of the way in. At the very end a loop is back at its first
    // pose, and comparing the two would show no movement.
    guide->pose(talking, talking->duration / 4, middle);
    int moved = 0;
    for (size_t i = 0; i < start.size(); ++i) {
        const auto a = start[i], b = middle[i];
        // The differences are summed before the comparison, so small shifts add up: 0.0006 in tx
        // and 0.0006 in ty make 0.0012, which is over the threshold and counts as moved. The
        // threshold keeps float rounding from counting.
        if (std::abs(a.a - b.a) + std::abs(a.d - b.d) + std::abs(a.tx - b.tx) +
                std::abs(a.ty - b.ty) >
            1e-3f)
            ++moved;
    }
    EXPECT_GT(moved, 1) << "talking should move more than one bone";
    engine::FileUtils::destroyInstance();
    engine::TextureCache::destroyInstance();
}

TEST(ShippedContentTest, ParticleDescriptionsReadAndUsePaintedTextures) {
    const auto frames = readAtlases();
    int count = 0;
    for (const auto& entry : fs::directory_iterator(kContent / "res")) {
        const std::string name = entry.path().filename().string();
        // rfind with position 0 tests the start of the name only. The atlas descriptions share the
        // .plist extension but are JSON sheets, not particles, so they are left out.
        if (entry.path().extension() != ".plist" || name.rfind("tarnwick_texture_", 0) == 0)
            continue;
        ++count;
        auto config = engine::ParticleConfig::parse(readAll(entry.path()), name);
        ASSERT_TRUE(config) << name;
        // The texture is looked up among the atlas frames, so a particle picture shipped only as a
        // loose file would fail here.
        EXPECT_TRUE(frames.count(config->texture)) << name << " uses " << config->texture;
    }
    // Guards against a pass with no particle description found at all.
    EXPECT_GT(count, 0);
}

TEST(ShippedContentTest, SoundsAreOggStreams) {
    for (const auto& s : kSounds) {
        const fs::path p = kContent / "sound" / (fs::path(s).stem().string() + ".ogg");
        const std::string bytes = readAll(p);
        // Every Ogg page opens with these four bytes. On an unreadable file substr gives an empty
        // string, so the check fails without throwing.
        EXPECT_EQ(bytes.substr(0, 4), "OggS") << p;
        // The signature alone would let a bare header through; the size check asks for some sound
        // data behind it.
        EXPECT_GT(bytes.size(), 1000u) << p;
    }
}

// The model files name pictures and sounds of their own (map tiles, item and achievement
// icons, the endless mode's music and nature sounds): each must be shipped.
TEST(ShippedContentTest, ModelFilesNameOnlyShippedPicturesAndSounds) {
    const auto lines = listed();
    // A model may name an atlas frame or a loose file, so the bare name is tried first, then the
    // same name under "img" and "res".
    auto shippedPicture = [&](const std::string& name) {
        return lines.count(name) || lines.count("img/" + name) || lines.count("res/" + name);
    };
    // A RapidJSON document cannot be copied; returning the local one moves it out to the caller.
    auto parse = [](const std::string& file) {
        rapidjson::Document doc;
        doc.Parse(readAll(kModels / file).c_str());
        return doc;
    };
    std::vector<std::string> missing;
    // Records the picture an entry names under the key unless it is shipped. An absent key, a
    // value that is not a string and an empty string all pass, since an entry need not name a
    // picture. The order of the tests matters: the key may be read only once it is known to exist.
    auto check = [&](const rapidjson::Value& entry, const char* key) {
        if (entry.IsObject() && entry.HasMember(key) && entry[key].IsString() &&
            !std::string(entry[key].GetString()).empty() && !shippedPicture(entry[key].GetString()))
            missing.push_back(entry[key].GetString());
    };
    const auto maps = parse("MapModel.json");
    // A model file that cannot be opened reads as empty text, which is a parse error, so it stops
    // the test here.
    ASSERT_FALSE(maps.HasParseError());
    if (maps.IsArray())
        for (const auto& m : maps.GetArray())
            for (const char* key : {"image", "imageselect", "background"}) check(m, key);
    for (const char* file : {"ItemsModel.json", "AchievementModel.json"}) {
        const auto doc = parse(file);
        ASSERT_FALSE(doc.HasParseError()) << file;
        if (doc.IsArray())
            for (const auto& e : doc.GetArray()) check(e, "image");
    }
    const auto music = parse("Music.json");
    ASSERT_FALSE(music.HasParseError());
    for (const char* list : {"music", "sound"}) {
        if (!music.IsObject() || !music.HasMember(list) || !music[list].IsArray()) continue;
        for (const auto& e : music[list].GetArray()) {
            if (!e.IsObject() || !e.HasMember("file") || !e["file"].IsString()) continue;
            // The same renaming as for the game's own sounds: the folder and extension in the
            // model are dropped, and the stem is looked for as an .ogg file under "sound".
            const std::string ogg =
                "sound/" + fs::path(e["file"].GetString()).stem().string() + ".ogg";
            // The name is recorded as the model spells it, so that it can be searched for in
            // Music.json.
            if (!lines.count(ogg)) missing.push_back(e["file"].GetString());
        }
    }
    EXPECT_TRUE(missing.empty()) << "not shipped: " << ::testing::PrintToString(missing);
}

}  // namespace
