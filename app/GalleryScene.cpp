/*
 * Builds a single scene that exercises the engine's sprites, nine-slice panels, labels, button,
 * table and particles. The helpers at the top compute RGBA pixels into an Image, which becomes a
 * Texture and then a sprite, sprite frame or particle picture, so only the fonts come from
 * outside. GalleryScene::create lays everything out from the director's visible size, read once,
 * so the design resolution must be set before it is called. Labels can fail to load, and each
 * place that uses one leaves it out and carries on.
 */
#include "app/GalleryScene.h"

#include <cmath>
#include <cstdio>

#include "app/ContentPaths.h"
#include "engine/actions/Actions.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/Image.h"
#include "engine/scene/Director.h"
#include "engine/sprite/Scale9Sprite.h"
#include "engine/sprite/Sprite.h"
#include "engine/text/Label.h"
#include "engine/ui/ImageButton.h"
#include "engine/ui/TableView.h"

using namespace engine;

namespace {

// --- small pictures painted in memory, so the gallery needs no content folder

Image verticalGradient(Color3B top, Color3B bottom) {
    // Four columns are enough because the colour changes only by row; the caller stretches the
    // picture. Dividing by height - 1 makes the last row exactly `bottom`: red from 54 to 214
    // gives 54 at y = 0 and 214 at y = 255.
    Image img(4, 256);
    for (int y = 0; y < img.height; ++y) {
        float t = static_cast<float>(y) / (img.height - 1);
        for (int x = 0; x < img.width; ++x) {
            uint8_t* p = img.pixel(x, y);
            p[0] = static_cast<uint8_t>(top.r + (bottom.r - top.r) * t);
            p[1] = static_cast<uint8_t>(top.g + (bottom.g - top.g) * t);
            p[2] = static_cast<uint8_t>(top.b + (bottom.b - top.b) * t);
            p[3] = 255;
        }
    }
    return img;
}

// A rounded panel with a border, for nine-slicing (corner radius 24 in a 96 x 96 picture).
Image roundedPanel(Color3B fill, Color3B border) {
    const int size = 96, radius = 24;
    Image img(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // The pixel centre is clamped into the inner square from 24 to 72, and d is the
            // distance to that nearest point. One formula thus gives straight sides and round
            // corners: pixel (0, 48) has d = 23.5 and is opaque, while pixel (0, 0) has d of about
            // 33.2 and is fully transparent.
            float cx =
                std::clamp(static_cast<float>(x) + 0.5f, float(radius), float(size - radius));
            float cy =
                std::clamp(static_cast<float>(y) + 0.5f, float(radius), float(size - radius));
            float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            float alpha = std::clamp(radius - d + 0.5f, 0.0f, 1.0f);
            // Makes the border six pixels wide: on the left side x = 5 gives d = 18.5 (border) and
            // x = 6 gives 17.5 (fill).
            bool edge = d > radius - 6;
            Color3B c = edge ? border : fill;
            float shade = 1.0f - 0.25f * static_cast<float>(y) / size;
            uint8_t* p = img.pixel(x, y);
            p[0] = static_cast<uint8_t>(c.r * shade);
            p[1] = static_cast<uint8_t>(c.g * shade);
            p[2] = static_cast<uint8_t>(c.b * shade);
            p[3] = static_cast<uint8_t>(alpha * 255);
        }
    }
    return img;
}

// A round, shaded stone with a lighter rim and a highlight.
Image stone(Color3B base) {
    const int size = 120;
    Image img(size, size);
    // The 3-pixel margin leaves room for the softened edge, so the circle is not cut off by the
    // picture's sides.
    const float r = size / 2.0f - 3;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float dx = x + 0.5f - size / 2.0f, dy = y + 0.5f - size / 2.0f;
            float d = std::hypot(dx, dy);
            float alpha = std::clamp(r - d + 0.5f, 0.0f, 1.0f);
            // Brightness falls with distance from the centre and towards larger y: 1.15 in the
            // middle, 0.9 at the rim where y is smallest, 0.4 at the rim opposite.
            float light = 1.15f - 0.5f * (d / r) - 0.25f * (dy / r);
            // Moves the origin to the highlight's centre, up and to the left in row order; the
            // highlight fades to nothing at 0.35 r from there.
            float hx = dx + r * 0.35f, hy = dy + r * 0.4f;
            float highlight = std::max(0.0f, 1.0f - std::hypot(hx, hy) / (r * 0.35f));
            uint8_t* p = img.pixel(x, y);
            for (int i = 0; i < 3; ++i) {
                float c = (i == 0 ? base.r : i == 1 ? base.g : base.b) * light + 200 * highlight;
                // The clamp must come before the cast: a channel of 230 at light 1.15 is already
                // 264.5, and the highlight adds up to 200 more, which a uint8_t cannot hold.
                p[i] = static_cast<uint8_t>(std::clamp(c, 0.0f, 255.0f));
            }
            p[3] = static_cast<uint8_t>(alpha * 255);
        }
    }
    return img;
}

// A dot of one constant colour whose shape lies in the alpha alone. Squaring the falloff gives a
// small bright core with a wide faint halo: halfway out, a = 0.5 gives an alpha of 63 instead of
// 127. The clamp keeps the corners, where d exceeds 1, at zero.
Image softDot() {
    const int size = 32;
    Image img(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float d = std::hypot(x + 0.5f - size / 2.0f, y + 0.5f - size / 2.0f) / (size / 2.0f);
            float a = std::clamp(1.0f - d, 0.0f, 1.0f);
            uint8_t* p = img.pixel(x, y);
            p[0] = 255;
            p[1] = 230;
            p[2] = 160;
            p[3] = static_cast<uint8_t>(a * a * 255);
        }
    }
    return img;
}

// Returns null when the font cannot be loaded, so callers must test the result before using it. An
// outline width of 0 leaves the outline off.
RefPtr<Label> makeLabel(const std::string& text, float size, Color4B color, Color4B outline,
                        int outlineWidth) {
    auto label =
        Label::createWithTTF(text, ContentPaths::fontFile("Charcuterie_Block_Bold.ttf"), size);
    if (!label) return nullptr;
    label->setTextColor(color);
    if (outlineWidth > 0) label->enableOutline(outline, outlineWidth);
    return label;
}

// Twenty rows of a leaderboard-like list.
class GalleryRows : public TableViewDataSource, public TableViewDelegate {
public:
    explicit GalleryRows(RefPtr<Texture> panel) : panel_(std::move(panel)) {}

    Size cellSizeForTable(TableView*) override { return Size(600, 96); }
    size_t numberOfCellsInTableView(TableView*) override { return 20; }
    // Cells are reused as the list scrolls, so the background (tag 1) and label (tag 2) are built
    // only for a new cell, while the text is set on every call; otherwise a reused cell would show
    // its former row.
    RefPtr<TableViewCell> tableCellAtIndex(TableView* table, size_t idx) override {
        RefPtr<TableViewCell> cell = table->dequeueCell();
        if (!cell) {
            cell = TableViewCell::create();
            auto row = Scale9Sprite::createWithSpriteFrame(SpriteFrame::create(panel_));
            row->setPreferredSize(Size(580, 84));
            row->setAnchorPoint(Vec2());
            row->setPosition(10, 6);
            cell->addChild(row, 0, 1);
            if (auto label =
                    makeLabel("", 36, Color4B(255, 244, 214, 255), Color4B(60, 30, 10, 255), 2)) {
                label->setAnchorPoint(Vec2(0, 0.5f));
                label->setPosition(40, 48);
                cell->addChild(label, 1, 2);
            }
        }
        // A cell whose label could not be made has no child with tag 2; the cast then yields null
        // and the row stays without text.
        if (auto* label = dynamic_cast<Label*>(cell->getChildByTag(2))) {
            char text[64];
            // Scores fall from 25000 at idx 0 to 1250 at idx 19. The 20 must match
            // numberOfCellsInTableView: the subtraction is unsigned, so an idx above 20 would wrap
            // to a huge number.
            std::snprintf(text, sizeof text, "%2zu.  Player %zu   %zu pts", idx + 1, idx + 1,
                          (20 - idx) * 1250);
            label->setString(text);
        }
        return cell;
    }
    void tableCellTouched(TableView*, TableViewCell*) override {}

private:
    RefPtr<Texture> panel_;
};

// The table keeps plain pointers to its data source; the scene owns the rows through this node.
class GalleryRowsHolder : public Node {
public:
    explicit GalleryRowsHolder(RefPtr<Texture> panel) : rows(std::move(panel)) {}
    GalleryRows rows;
};

}  // namespace

// Heights near the top are measured down from vs.height, while the panel, table and button sit at
// fixed heights from the bottom, so a shorter design size brings the two groups together. The
// z-orders keep the sky (-10) behind everything and the sparkles (5) in front.
RefPtr<Scene> GalleryScene::create() {
    Director* d = Director::getInstance();
    const Size vs = d->getVisibleSize();
    auto scene = Scene::create();

    auto sky =
        Sprite::createWithTexture(Texture::create(verticalGradient({54, 28, 74}, {214, 120, 64})));
    // Stretches the 4 x 256 gradient over the visible area; at 1080 x 1920 the factors are 270 and
    // 7.5.
    sky->setScaleX(vs.width / 4);
    sky->setScaleY(vs.height / 256);
    sky->setPosition(vs.width / 2, vs.height / 2);
    scene->addChild(sky, -10);

    if (auto title =
            makeLabel("Tarnwick", 150, Color4B(255, 241, 90, 255), Color4B(81, 23, 0, 255), 6)) {
        title->enableGlow(Color4B(255, 180, 60, 200));
        title->setPosition(vs.width / 2, vs.height - 170);
        scene->addChild(title);
    }
    if (auto sub = makeLabel("the engine gallery", 52, Color4B(255, 248, 230, 255),
                             Color4B(40, 14, 4, 255), 3)) {
        sub->setPosition(vs.width / 2, vs.height - 300);
        scene->addChild(sub);
    }

    // A ladder of stones, each pulsing in turn.
    const Color3B colours[6] = {{200, 80, 60},  {230, 160, 50}, {120, 190, 70},
                                {60, 160, 210}, {140, 90, 210}, {230, 90, 170}};
    for (int i = 0; i < 6; ++i) {
        auto s = Sprite::createWithTexture(Texture::create(stone(colours[i])));
        // The offset of 2.5 centres six stones on the screen, from 375 left of the middle to 375
        // right of it.
        s->setPosition(vs.width / 2 + (i - 2.5f) * 150, vs.height - 460);
        scene->addChild(s);
        if (auto n = makeLabel(std::to_string(i + 1), 56, Color4B(255, 255, 255, 255),
                               Color4B(40, 20, 10, 255), 3)) {
            // The middle of the 120-pixel stone in its own coordinates; as the stone's child, the
            // number pulses with it.
            n->setPosition(60, 60);
            s->addChild(n);
        }
        // The two delays always add up to 0.9, so every stone's cycle lasts 1.4 seconds and the
        // wave never drifts. The last stone waits 0.75 before its pulse and 0.15 after; a seventh
        // would use up the whole 0.9.
        s->runAction(RepeatForever::create(
            Sequence::create({DelayTime::create(0.15f * i), ScaleTo::create(0.25f, 1.15f),
                              ScaleTo::create(0.25f, 1.0f), DelayTime::create(0.9f - 0.15f * i)})));
    }

    // A nine-slice panel holding the list.
    auto panelTexture = Texture::create(roundedPanel({110, 62, 36}, {236, 190, 110}));
    auto rowTexture = Texture::create(roundedPanel({74, 40, 26}, {170, 120, 70}));
    // The insets leave 30 pixels on each side unstretched, enough for the 24-pixel corners and the
    // border, so neither is distorted at 680 x 820.
    auto panel = Scale9Sprite::createWithSpriteFrame(SpriteFrame::create(panelTexture),
                                                     Rect(30, 30, 36, 36));
    panel->setPreferredSize(Size(680, 820));
    panel->setPosition(vs.width / 2, 900);
    scene->addChild(panel);

    auto holder = makeRef<GalleryRowsHolder>(rowTexture);
    scene->addChild(holder);
    // The 600 x 740 view leaves 40 units of panel showing all round. Twenty rows of 96 make 1920
    // units, so the list has to scroll.
    auto table = TableView::create(&holder->rows, Size(600, 740));
    table->setDelegate(&holder->rows);
    table->setPosition(vs.width / 2 - 300, 530);
    scene->addChild(table, 1);
    // Comes after the data source, delegate and position are in place, since loading the rows asks
    // the data source for them.
    table->reloadData();

    // A button with a title.
    auto buttonUp = Texture::create(roundedPanel({70, 160, 60}, {220, 250, 150}));
    auto buttonDown = Texture::create(roundedPanel({40, 110, 40}, {160, 210, 110}));
    auto button = ImageButton::createWithFrames(SpriteFrame::create(buttonUp),
                                                SpriteFrame::create(buttonDown));
    if (button) {
        button->setScaleX(4.0f);
        button->setScaleY(1.4f);
        button->setPosition(vs.width / 2, 330);
        scene->addChild(button, 2);
        if (auto play =
                makeLabel("PLAY", 80, Color4B(255, 255, 255, 255), Color4B(30, 70, 20, 255), 4)) {
            // The caption is a child of the scene, not of the button, whose uneven scale (4 by
            // 1.4) would stretch the letters. It needs the button's position and a higher z-order
            // to stay on top of it.
            play->setPosition(vs.width / 2, 330);
            scene->addChild(play, 3);
        }
    }

    // Sparkles rising from the bottom.
    ParticleConfig sparks;
    // At 60 a second and 2.6 seconds of life, about 156 sparkles are alive at once, just under
    // this cap; raising the rate or the life calls for raising it too.
    sparks.maxParticles = 160;
    sparks.emissionRate = 60;
    sparks.life = 2.6f;
    sparks.lifeVariance = 0.8f;
    sparks.angle = 90;
    sparks.angleVariance = 25;
    sparks.speed = 260;
    sparks.speedVariance = 80;
    // Spreads the starting points half the width to either side of the centre, which covers the
    // whole bottom edge.
    sparks.positionVariance = Vec2(vs.width / 2, 10);
    sparks.startSize = 34;
    sparks.startSizeVariance = 14;
    sparks.endSize = 6;
    sparks.startColor = Color4F(1, 0.9f, 0.6f, 0.9f);
    // Alpha ends at 0, so a sparkle fades out instead of vanishing abruptly.
    sparks.endColor = Color4F(1, 0.5f, 0.2f, 0);
    sparks.blend = BlendMode::Additive;
    if (auto ps = ParticleSystem::createWithConfig(sparks)) {
        ps->setTexture(Texture::create(softDot()));
        ps->setPosition(vs.width / 2, 20);
        scene->addChild(ps, 5);
    }
    return scene;
}
