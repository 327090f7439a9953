/*
 * Opens the music and sound lists on a real scene and checks what they show and what a touch on
 * them does. The fixture registers the three pictures and writes a JSON model with both lists,
 * then open() builds a layer from it and puts it on the scene. Taps travel through the engine's
 * event path to a cell, whose choice shows up in the shared pick log, in the highlight and in the
 * selected index. Pictures and model have to be in place before open(), because the layer takes
 * its size and its entries from them.
 */
#include "widgets/MusicLayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/sprite/SpriteFrameCache.h"
#include "engine/text/Label.h"
#include "tests/widgets/DialogFixture.h"

using namespace engine;

namespace {

// Writes down every pick as "music FILE" or "sound FILE".
struct Picks : MusicLayerDelegate {
    void musicLayerLayerDidChoseMusicLayer(MusicLayer*, const std::string& file) override {
        log.push_back("music " + file);
    }
    void musicLayerLayerDidChoseSoundLayer(MusicLayer*, const std::string& file) override {
        log.push_back("sound " + file);
    }
    std::vector<std::string> log;
};

using Log = std::vector<std::string>;

class MusicLayerTest : public DialogFixture {
protected:
    // The size registered for bg_list.png. The layout checks derive the layer's size from it, so
    // both have to change together.
    static constexpr float kPanelWidth = 500, kPanelHeight = 900;

    void SetUp() override {
        DialogFixture::SetUp();
        registerFrame("bg_list.png", static_cast<int>(kPanelWidth), static_cast<int>(kPanelHeight));
        registerFrame("sp_hightlight.png", 60, 60);
        registerFrame("sp_line.png", 400, 4);
        // Among the good entries: a bare text, one without a file and one whose file is a number.
        writeModel("Music.json", R"({
          "music": [{"name": "Meadow Morning", "file": "mfx_meadow.m4a"}, "Lantern Light",
                    {"name": "Tavern Table"}, {"name": "Harbour", "file": 7},
                    {"name": "Lantern Light", "file": "mfx_lantern.m4a"}],
          "sound": [{"name": "Rain", "file": "sfx_rain.m4a"},
                    {"name": "Wind", "file": "sfx_wind.m4a"},
                    {"name": "Creek", "file": "sfx_creek.m4a"}]})");
    }

    // Builds the layer, fills it with the music list or the sound list, and puts it on the scene.
    // The frame run at the end comes before any cell lookup or tap. The scene's child reference
    // keeps the returned pointer valid, so it must not be used once the layer has been removed.
    MusicLayer* open(bool music, MusicLayerDelegate* delegate) {
        auto layer = MusicLayer::create();
        // A fatal ASSERT needs a void function, so this reports the failure and hands null back to
        // the caller.
        EXPECT_NE(layer, nullptr);
        if (!layer) return nullptr;
        layer->setDelegate(delegate);
        layer->loadMusicOrSound(music);
        layer->setPosition(Vec2(200, 300));
        scene().addChild(layer, 5);
        advanceFrames(1);
        return layer.get();
    }

    TableViewCell* cell(MusicLayer* layer, size_t idx) {
        return layer->getTable()->cellAtIndex(idx);
    }
    std::string nameIn(TableViewCell* c) {
        for (auto& child : c->getChildren()) {
            // The first label among the children decides, so a second label in a cell would go
            // unnoticed.
            if (auto* label = dynamic_cast<Label*>(child.get())) return label->getString();
        }
        return "<no label>";
    }
    // Which shown cells carry a visible highlight.
    std::vector<size_t> highlighted(MusicLayer* layer) {
        std::vector<size_t> out;
        for (size_t i = 0; i < layer->getTable()->getNumberOfCells(); ++i) {
            TableViewCell* c = cell(layer, i);
            // The table may have no cell for an index, and a cell may have no highlight node. Both
            // count as not highlighted.
            Node* h = c ? c->getChildByTag(MusicLayer::kTagHighlight) : nullptr;
            if (h && h->isVisible()) out.push_back(i);
        }
        return out;
    }

    Picks picks;
};

TEST_F(MusicLayerTest, IsAClearPanelSizedLayerListingOnlyPlayableEntriesTopDown) {
    MusicLayer* layer = open(true, &picks);
    ASSERT_NE(layer, nullptr);
    // The layer is larger than its picture by fixed margins: 500 + 100 by 900 + 200 gives 600 x
    // 1100.
    const Size size(kPanelWidth + 100, kPanelHeight + 200);
    EXPECT_EQ(layer->getContentSize(), size);
    EXPECT_EQ(layer->getPanel()->getContentSize(), size);
    EXPECT_EQ(layer->getOpacity(), 0);
    EXPECT_EQ(centreOf(layer->getPanel()), centreOf(layer));

    TableView* table = layer->getTable();
    // From 600 x 1100 this comes to 580 x 935: 10 units are left free on each side, and the height
    // is 0.85 of the layer's.
    EXPECT_EQ(table->getViewSize(), Size(size.width - 20, 0.85f * size.height));
    EXPECT_EQ(table->getPosition(), Vec2(10, 25));
    ASSERT_EQ(table->getNumberOfCells(), 2u);

    TableViewCell* first = cell(layer, 0);
    TableViewCell* second = cell(layer, 1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->getContentSize(), Size(size.width - 20, MusicLayer::kCellHeight));
    EXPECT_EQ(first->getName(), "music_0");
    EXPECT_EQ(second->getName(), "music_1");
    EXPECT_EQ(nameIn(first), "Meadow Morning");
    EXPECT_EQ(nameIn(second), "Lantern Light");
    // World y grows upwards, so the entry listed first must have the larger y.
    EXPECT_GT(centreOf(first).y, centreOf(second).y) << "entry 0 at the top";
    EXPECT_TRUE(highlighted(layer).empty());
    EXPECT_EQ(layer->getSelectedIndex(), MusicLayer::kNoSelection);
}

TEST_F(MusicLayerTest, EveryCellButTheLastHasASeparatorAtItsBottom) {
    MusicLayer* layer = open(false, &picks);
    ASSERT_EQ(layer->getTable()->getNumberOfCells(), 3u);
    auto separatorShown = [&](size_t idx) {
        for (auto& child : cell(layer, idx)->getChildren()) {
            // The separator is recognised by its size alone, the 400 x 4 registered for
            // sp_line.png. Another child of that size would be mistaken for it.
            if (child->getContentSize() == Size(400, 4)) {
                EXPECT_FLOAT_EQ(child->getPositionY(), 0);
                return child->isVisible();
            }
        }
        // A cell with no separator node passes for one whose separator is hidden, so the last cell
        // may do either.
        return false;
    };
    EXPECT_TRUE(separatorShown(0));
    EXPECT_TRUE(separatorShown(1));
    EXPECT_FALSE(separatorShown(2));
}

// Each list tells the delegate through its own operation only, and the touched entry becomes
// the one highlighted.
TEST_F(MusicLayerTest, ATouchedEntryGoesToItsListsOperationAndIsHighlighted) {
    struct Case {
        bool music;
        Log afterTwoTaps;
        std::vector<std::string> names;
    };
    // Each case ends on entry 0 after first touching a later one, so the second tap shows both
    // that the new entry lights up and that the old one goes dark.
    for (const Case& c :
         {Case{true, {"music mfx_lantern.m4a", "music mfx_meadow.m4a"}, {"music_1", "music_0"}},
          Case{false, {"sound sfx_creek.m4a", "sound sfx_rain.m4a"}, {"sound_2", "sound_0"}}}) {
        SCOPED_TRACE(c.music ? "music list" : "sound list");
        picks.log.clear();
        MusicLayer* layer = open(c.music, &picks);
        tap(centreOf(findByName(c.names[0], layer)));
        EXPECT_EQ(highlighted(layer), (std::vector<size_t>{c.music ? 1u : 2u}));
        tap(centreOf(findByName(c.names[1], layer)));
        EXPECT_EQ(picks.log, c.afterTwoTaps);
        EXPECT_EQ(highlighted(layer), (std::vector<size_t>{0}));
        EXPECT_EQ(layer->getSelectedIndex(), 0);
        // Both lists open at the same place, so the first has to go before the next case taps
        // there.
        layer->removeFromParent();
    }
}

TEST_F(MusicLayerTest, WithoutADelegateATouchOnlyMarksTheEntry) {
    MusicLayer* layer = open(false, nullptr);
    tap(centreOf(findByName("sound_1", layer)));
    EXPECT_EQ(layer->getSelectedIndex(), 1);
    EXPECT_EQ(highlighted(layer), (std::vector<size_t>{1}));
}

TEST_F(MusicLayerTest, SwallowsTouchesOnThePanelAndLetsTheRestThrough) {
    addScreenBeneath();
    MusicLayer* layer = open(true, &picks);
    // On the panel but below the table: no cell takes it, the panel still keeps it.
    const Vec2 panelCorner = layer->getPanel()->convertToWorldSpace(Vec2(5, 5));
    tap(panelCorner);
    tap(centreOf(findByName("music_0", layer)));
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(picks.log, Log{"music mfx_meadow.m4a"});

    // Ten units further down and left is (-5, -5) in the panel's terms, just outside it. This tap
    // must reach the screen beneath, and the single entry in the log shows the two earlier ones
    // did not.
    tap(panelCorner - Vec2(10, 10));
    EXPECT_EQ(heard, Log{"touch"});
    EXPECT_EQ(layer->getParent(), &scene()) << "the list does not close itself";
}

TEST_F(MusicLayerTest, AnEmptyOrMissingModelGivesAnEmptyListAndAMissingPanelNoLayer) {
    removeModel("Music.json");
    MusicLayer* layer = open(true, &picks);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getTable()->getNumberOfCells(), 0u);
    // With no cells to hit, the tap must neither pick anything nor fail.
    tap(centreOf(layer));
    EXPECT_TRUE(picks.log.empty());

    // The panel picture is now gone as well, and creation has to answer null instead of giving a
    // layer without a panel.
    SpriteFrameCache::getInstance()->removeAllSpriteFrames();
    EXPECT_EQ(MusicLayer::create(), nullptr);
}

}  // namespace
