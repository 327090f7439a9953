#pragma once
// SealedNumber: a protected number held enciphered, for lives, gems, item stocks, level scores
// and battle numbers that a player might look for in memory.
//
// The sealed form is a one-entry dictionary "tm" whose text is the hex cipher text, under the
// value key, of the decimal text of value + offset. Every read deciphers and every write
// enciphers anew; a 32-bit number fits one block, so each costs one block and one key schedule.

#include <cstdint>

#include "data/MaskingOffset.h"
#include "engine/base/Value.h"

class SealedNumber {
public:
    explicit SealedNumber(MaskingOffset offset, int32_t value = 0);

    int32_t get() const { return open(sealed_, offset_); }
    void set(int32_t value) { sealed_ = seal(value, offset_); }
    const MaskingOffset& offset() const { return offset_; }
    // The {"tm": "<hex>"} dictionary as held.
    const engine::Value& sealed() const { return sealed_; }

    // The sealed dictionary of `value` under `offset`.
    static engine::Value seal(int32_t value, const MaskingOffset& offset);
    // The value of a sealed dictionary. 0 when it is not one, or its text deciphers to no
    // number (a wrong key, damage), rather than 0 minus the offset.
    static int32_t open(const engine::Value& sealed, const MaskingOffset& offset);

private:
    MaskingOffset offset_;
    engine::Value sealed_;
};
