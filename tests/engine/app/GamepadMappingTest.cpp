#include "engine/app/GamepadMapping.h"

#include <gtest/gtest.h>

#include <vector>

using namespace engine;

namespace {

using Keys = std::vector<PadKey>;
constexpr double kFrame = 1.0 / 60.0;

PadKey press(KeyCode k) {
    return {k, true};
}
PadKey release(KeyCode k) {
    return {k, false};
}

// Frames of 1/60 s; every key they produce, in order.
Keys frames(GamepadMapping& m, int count) {
    Keys all;
    for (int i = 0; i < count; ++i) {
        for (const PadKey& k : m.advance(kFrame)) all.push_back(k);
    }
    return all;
}

// The stick at (x, y), both axes reported as SDL reports them within one frame, then that frame.
Keys stick(GamepadMapping& m, int x, int y) {
    m.axis(PadAxis::LeftX, x);
    m.axis(PadAxis::LeftY, y);
    return m.advance(kFrame);
}

TEST(GamepadMappingTest, StickEngagesPastTheDeadZoneAndLetsGoInsideIt) {
    const int dead = GamepadMapping::kDeadZone, rest = GamepadMapping::kReleaseZone;
    GamepadMapping m;
    EXPECT_EQ(stick(m, -(dead - 1), 0), Keys{});
    EXPECT_EQ(stick(m, -dead, 0), Keys{press(KeyCode::Left)});
    // Between the two zones a held stick stays held, a resting one stays at rest.
    EXPECT_EQ(stick(m, -rest, 0), Keys{});
    EXPECT_EQ(stick(m, -(rest - 1), 0), Keys{release(KeyCode::Left)});
    EXPECT_EQ(stick(m, -rest, 0), Keys{});
    // Swung across within a frame: the old side lets go before the new one presses.
    EXPECT_EQ(stick(m, 32767, 0), Keys{press(KeyCode::Right)});
    EXPECT_EQ(stick(m, -32768, 0), (Keys{release(KeyCode::Right), press(KeyCode::Left)}));
    EXPECT_EQ(stick(m, 0, 32767), (Keys{release(KeyCode::Left), press(KeyCode::Down)}));
    // The right stick and the triggers steer nothing.
    m.axis(PadAxis::Other, -32768);
    EXPECT_EQ(stick(m, 0, 0), Keys{release(KeyCode::Down)});
    EXPECT_EQ(m.advance(kFrame), Keys{});
}

TEST(GamepadMappingTest, OnlyTheStrongerAxisCounts) {
    struct Case {
        int x, y;
        Keys keys;
    } cases[] = {
        {-20000, 15000, {press(KeyCode::Left)}},   // a move that drifts down does not drop
        {20000, -19000, {press(KeyCode::Right)}},  // nor turn
        {-17000, 30000, {press(KeyCode::Down)}},   // a drop pushed a little sideways only drops
        {0, -20000, {press(KeyCode::Up)}},
        {10000, 10000, {}},  // far out on the diagonal, but neither axis past the zone
    };
    for (const Case& c : cases) {
        GamepadMapping m;
        EXPECT_EQ(stick(m, c.x, c.y), c.keys) << c.x << ", " << c.y;
    }
}

TEST(GamepadMappingTest, SidewaysRepeatsLikeAHeldKeyAndNothingElseDoes) {
    GamepadMapping m;
    ASSERT_EQ(m.button(PadButton::DpadRight, true), Keys{press(KeyCode::Right)});
    // 0.25 s is 15 frames, then one every 6.
    EXPECT_EQ(frames(m, 14), Keys{});
    const Keys once{release(KeyCode::Right), press(KeyCode::Right)};
    EXPECT_EQ(frames(m, 1), once);
    EXPECT_EQ(frames(m, 5), Keys{});
    EXPECT_EQ(frames(m, 1), once);
    EXPECT_EQ(frames(m, 6), once);
    // A stall of seconds is one repeat, not a burst, and the pace after it is the usual one.
    EXPECT_EQ(m.advance(5.0), once);
    EXPECT_EQ(frames(m, 5), Keys{});
    EXPECT_EQ(frames(m, 1), once);
    EXPECT_EQ(m.button(PadButton::DpadRight, false), Keys{release(KeyCode::Right)});
    EXPECT_EQ(frames(m, 60), Keys{});

    // Pressed again, it waits the first delay again.
    m.button(PadButton::DpadRight, true);
    EXPECT_EQ(frames(m, 14), Keys{});
    m.button(PadButton::DpadRight, false);

    // A drop or a turn happens once per push, however long it is held.
    EXPECT_EQ(stick(m, 0, 32767), Keys{press(KeyCode::Down)});
    EXPECT_EQ(m.button(PadButton::DpadUp, true), Keys{press(KeyCode::Up)});
    EXPECT_EQ(frames(m, 120), Keys{});
}

TEST(GamepadMappingTest, DpadAndStickHoldOneKeyTogether) {
    GamepadMapping m;
    EXPECT_EQ(m.button(PadButton::DpadLeft, true), Keys{press(KeyCode::Left)});
    EXPECT_EQ(stick(m, -32768, 0), Keys{});
    EXPECT_EQ(m.button(PadButton::DpadLeft, false), Keys{});
    // Still held by the stick, so it keeps its repeat going.
    EXPECT_EQ(frames(m, 14), (Keys{release(KeyCode::Left), press(KeyCode::Left)}));
    EXPECT_EQ(stick(m, 0, 0), Keys{release(KeyCode::Left)});
}

TEST(GamepadMappingTest, ButtonsGiveTheKeyboardsKeys) {
    struct Case {
        PadButton button;
        Keys down, up;
    } cases[] = {
        {PadButton::A, {press(KeyCode::Space)}, {release(KeyCode::Space)}},
        {PadButton::Start,
         {press(KeyCode::Escape), press(KeyCode::Back)},
         {release(KeyCode::Escape), release(KeyCode::Back)}},
        {PadButton::B, {press(KeyCode::Back)}, {release(KeyCode::Back)}},
        {PadButton::DpadDown, {press(KeyCode::Down)}, {release(KeyCode::Down)}},
        {PadButton::X, {}, {}},
        {PadButton::Guide, {}, {}},
    };
    for (const Case& c : cases) {
        GamepadMapping m;
        EXPECT_EQ(m.button(c.button, true), c.down) << static_cast<int>(c.button);
        // A repeated report of the same state says nothing new.
        EXPECT_EQ(m.button(c.button, true), Keys{}) << static_cast<int>(c.button);
        EXPECT_EQ(m.button(c.button, false), c.up) << static_cast<int>(c.button);
        EXPECT_EQ(m.button(c.button, false), Keys{}) << static_cast<int>(c.button);
    }
}

TEST(GamepadMappingTest, ReleaseAllLetsGoOfEverythingHeldAndStartsOver) {
    GamepadMapping m;
    m.button(PadButton::A, true);
    m.button(PadButton::Start, true);
    stick(m, 30000, 0);
    const Keys released = m.releaseAll();
    EXPECT_EQ(released, (Keys{release(KeyCode::Right), release(KeyCode::Space),
                              release(KeyCode::Escape), release(KeyCode::Back)}));
    EXPECT_EQ(frames(m, 60), Keys{});
    EXPECT_EQ(m.releaseAll(), Keys{});
    // The buttons' own late releases change nothing; the next push presses afresh.
    EXPECT_EQ(m.button(PadButton::A, false), Keys{});
    EXPECT_EQ(stick(m, 30000, 0), Keys{press(KeyCode::Right)});
}

}  // namespace
