#pragma once
// SmallList: a list with room for at most N entries kept inside the object, so that the round,
// its pieces and its cell lists copy as plain values and never touch the heap.
//
// Adding past the room is a programming error; the board's own limits (54 cells, 4 stones in
// a piece) bound every list the round makes.

#include <array>
#include <cassert>
#include <cstddef>

namespace board {

template <class T, size_t N>
class SmallList {
public:
    using value_type = T;

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    static constexpr size_t capacity() { return N; }

    void clear() { size_ = 0; }
    void push_back(const T& v) {
        assert(size_ < N);
        if (size_ < N) items_[size_++] = v;
    }
    void erase(size_t index) {
        for (size_t i = index; i + 1 < size_; ++i) items_[i] = items_[i + 1];
        if (index < size_) --size_;
    }

    T& operator[](size_t i) { return items_[i]; }
    const T& operator[](size_t i) const { return items_[i]; }
    T& front() { return items_[0]; }
    const T& front() const { return items_[0]; }
    T* begin() { return items_.data(); }
    T* end() { return items_.data() + size_; }
    const T* begin() const { return items_.data(); }
    const T* end() const { return items_.data() + size_; }

    bool operator==(const SmallList& o) const {
        if (size_ != o.size_) return false;
        for (size_t i = 0; i < size_; ++i) {
            if (!(items_[i] == o.items_[i])) return false;
        }
        return true;
    }

private:
    std::array<T, N> items_{};
    size_t size_ = 0;
};

}  // namespace board
