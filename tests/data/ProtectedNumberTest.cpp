/*
 * Checks that numbers kept in memory in a masked form read back exactly and that damaged forms do
 * no harm. An offset taken from the clock is added to a value; OffsetNumber keeps that sum, and
 * SealedNumber enciphers its decimal text under the value key and holds it in a dictionary.
 * Reading goes the other way, so it needs the same offset that was used for writing. The fixture
 * installs a fixed clock before each test, which makes the offsets predictable.
 */
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

#include "data/BuildSettings.h"
#include "data/Cryptor.h"
#include "data/MaskingOffset.h"
#include "data/OffsetNumber.h"
#include "data/SealedNumber.h"
#include "engine/base/Clock.h"

namespace {

class ProtectedNumberTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Clock::install(clock_); }
    // The clock is shared by the whole process, so it is taken out again before other tests run.
    void TearDown() override { engine::Clock::install(nullptr); }

    std::shared_ptr<engine::FixedClock> clock_ = std::make_shared<engine::FixedClock>(1767268800);
};

// Includes both ends of the 32-bit range and a value just below the top, where adding an offset no
// longer fits.
const int32_t kEdgeValues[] = {0, 1, 7, -1, 100000, INT32_MAX, INT32_MIN, INT32_MAX - 3};

}  // namespace

TEST_F(ProtectedNumberTest, OffsetComesFromTheClockAtCreation) {
    // The division drops the remainder: 1767268800 / 2434 gives 726075. A zero or negative divisor
    // gives offset 0 instead of a division by zero or a negative offset.
    const struct {
        int32_t divisor;
        int32_t offset;
    } cases[] = {{2434, 1767268800 / 2434},
                 {1143, 1767268800 / 1143},
                 {5131, 1767268800 / 5131},
                 {1, 1767268800},
                 {0, 0},
                 {-5, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.divisor);
        EXPECT_EQ(MaskingOffset::fromClock(c.divisor).value(), c.offset);
    }
    EXPECT_EQ(MaskingOffset::fromClockModulo(234).value(), 1767268800 % 234);
    EXPECT_EQ(MaskingOffset::fromClockModulo(0).value(), 0);

    MaskingOffset early = MaskingOffset::fromClock(2434);
    // Three whole divisors later the quotient is exactly 3 higher, whatever the remainder was.
    clock_->advance(2434 * 3);
    EXPECT_EQ(MaskingOffset::fromClock(2434).value(), early.value() + 3);
}

TEST_F(ProtectedNumberTest, MaskingRoundTripsEveryValue) {
    for (int32_t offset : {0, 726076, INT32_MAX, -5}) {
        MaskingOffset m(offset);
        for (int32_t v : kEdgeValues) {
            SCOPED_TRACE(std::to_string(offset) + " " + std::to_string(v));
            // Sums past the range wrap round and the subtraction wraps back: 1 with offset
            // INT32_MAX is held as INT32_MIN and still reads as 1.
            EXPECT_EQ(m.unmask(m.mask(v)), v);
        }
    }
    EXPECT_EQ(MaskingOffset(1000).mask(7), 1007);
}

TEST_F(ProtectedNumberTest, SealedValueReadsBackButLooksDifferentPerObject) {
    // The two divisors give the offsets 726075 and 832047, so the same 7 is enciphered as "726082"
    // in one and "832054" in the other.
    SealedNumber a(MaskingOffset::fromClock(2434));
    SealedNumber b(MaskingOffset::fromClock(2124));
    a.set(7);
    b.set(7);
    EXPECT_EQ(a.get(), 7);
    EXPECT_EQ(b.get(), 7);
    ASSERT_TRUE(a.sealed().isDictionary());
    EXPECT_EQ(a.sealed().size(), 1u);
    EXPECT_NE(a.sealed()["tm"].asString(), b.sealed()["tm"].asString());
    // What is held is the value key's cipher text of value + offset.
    EXPECT_EQ(Cryptor::decryptAES128(BuildSettings::kValueKey, a.sealed()["tm"].asString()),
              std::to_string(7 + a.offset().value()));

    for (int32_t v : kEdgeValues) {
        SCOPED_TRACE(v);
        a.set(v);
        EXPECT_EQ(a.get(), v);
        // The decimal text of any 32-bit number fits one block.
        EXPECT_EQ(a.sealed()["tm"].asString().size(), 32u);
    }
}

TEST_F(ProtectedNumberTest, DamagedSealedValuesReadAsZero) {
    const MaskingOffset offset(726076);
    const engine::Value cases[] = {
        engine::Value(),
        engine::Value(7),
        engine::Value(engine::ValueDict{}),
        engine::Value(engine::ValueDict{{"tm", engine::Value(12)}}),
        engine::Value(engine::ValueDict{{"tm", engine::Value("not hex")}}),
        engine::Value(engine::ValueDict{{"tm", engine::Value("")}}),
        // Sealed under another key: deciphers to bytes that are no number.
        engine::Value(engine::ValueDict{
            {"tm", engine::Value(Cryptor::encryptAES128("other key", "726083"))}}),
        // A right cipher text of something that is not a number.
        engine::Value(engine::ValueDict{
            {"tm", engine::Value(Cryptor::encryptAES128(BuildSettings::kValueKey, "gems"))}}),
    };
    // Damage reads as plain 0. The offset is not taken off a failed read, which would give
    // -726076.
    for (const auto& c : cases) EXPECT_EQ(SealedNumber::open(c, offset), 0);

    // A sealed dictionary moved to an object with another offset reads as a wrong number.
    engine::Value sealed = SealedNumber::seal(7, offset);
    EXPECT_EQ(SealedNumber::open(sealed, offset), 7);
    // The sealed text is 726083, and taking 726070 from it leaves 13. Nothing in the sealed form
    // tells which offset belongs to it.
    EXPECT_EQ(SealedNumber::open(sealed, MaskingOffset(726070)), 13);
}

TEST_F(ProtectedNumberTest, OffsetOnlyBestKeepsTheMaximum) {
    OffsetNumber best(MaskingOffset(1000), 50);
    EXPECT_EQ(best.stored(), 1050);
    best.raiseTo(40);
    EXPECT_EQ(best.get(), 50);
    best.raiseTo(51);
    EXPECT_EQ(best.get(), 51);
    best.set(3);  // a plain setter may lower it
    EXPECT_EQ(best.get(), 3);

    // Near the top value + offset wraps around; the maximum must still win.
    OffsetNumber high(MaskingOffset(1000), INT32_MAX - 10);
    high.raiseTo(INT32_MAX);
    EXPECT_EQ(high.get(), INT32_MAX);
    high.raiseTo(INT32_MAX - 500);
    EXPECT_EQ(high.get(), INT32_MAX);
}
