#pragma once
// Small readers of a round's events for the board tests: every event of a whole settling, the
// events of one kind, and where they stand in the list.

#include <variant>
#include <vector>

#include "board/Round.h"

namespace roundtest {

// Runs the pending steps one by one, keeping every event.
inline board::RoundEvents settleKeepingEvents(board::Round& round) {
    board::RoundEvents all;
    for (int guard = 0; round.isSettling() && guard < 10000; ++guard) {
        const board::RoundEvents& step = round.advance();
        all.insert(all.end(), step.begin(), step.end());
    }
    return all;
}

template <class E>
std::vector<size_t> indicesOf(const board::RoundEvents& events) {
    std::vector<size_t> out;
    for (size_t i = 0; i < events.size(); ++i) {
        if (std::holds_alternative<E>(events[i])) out.push_back(i);
    }
    return out;
}

template <class E>
std::vector<E> eventsOf(const board::RoundEvents& events) {
    std::vector<E> out;
    for (const board::RoundEvent& e : events) {
        if (const E* hit = std::get_if<E>(&e)) out.push_back(*hit);
    }
    return out;
}

}  // namespace roundtest
