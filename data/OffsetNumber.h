#pragma once
// OffsetNumber: a protected number held only as value + offset, without the cipher: best scores,
// achievement progress and the count of game starts.
//
// Best scores only ever rise; raiseTo() keeps the greater of the stored and the new value. The
// comparison is of the values themselves, so it stays right even where value + offset wraps.

#include <cstdint>

#include "data/MaskingOffset.h"

class OffsetNumber {
public:
    explicit OffsetNumber(MaskingOffset offset, int32_t value = 0)
        : offset_(offset), stored_(offset.mask(value)) {}

    int32_t get() const { return offset_.unmask(stored_); }
    void set(int32_t value) { stored_ = offset_.mask(value); }
    // Stores `value` only when it is greater than the current one.
    void raiseTo(int32_t value) {
        if (value > get()) set(value);
    }
    // value + offset, the form held in memory.
    int32_t stored() const { return stored_; }
    const MaskingOffset& offset() const { return offset_; }

private:
    MaskingOffset offset_;
    int32_t stored_;
};
