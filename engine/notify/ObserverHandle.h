#pragma once
// ObserverHandle: the lifetime of one NotificationCenter observer.
//
// NotificationCenter::observe() returns one. While the handle holds the registration, posts of
// its name reach its handler; destroying the handle, reset(), or moving another handle into it
// ends the registration for good, and the handler is never called again, even when that
// happens in the middle of a post of the same name (by a handler of that post, by the handler
// itself, or by a handler destroying the object that owns the handle). The handle does not keep
// the NotificationCenter alive: once the center is destroyed (destroyInstance) the handle is
// inactive and destroying or resetting it does nothing.
//
// Main thread only, like the center. A default-constructed or moved-from handle holds nothing.

#include <memory>

namespace engine {

namespace notify_detail {
struct Observer;
struct Registry;
}  // namespace notify_detail

class [[nodiscard]] ObserverHandle {
public:
    ObserverHandle() = default;
    ~ObserverHandle() { reset(); }
    ObserverHandle(ObserverHandle&& other) noexcept = default;
    // Ends the registration this handle held, then takes over the other's.
    ObserverHandle& operator=(ObserverHandle&& other) noexcept {
        if (this != &other) {
            reset();
            observer_ = std::move(other.observer_);
            registry_ = std::move(other.registry_);
        }
        return *this;
    }
    ObserverHandle(const ObserverHandle&) = delete;
    ObserverHandle& operator=(const ObserverHandle&) = delete;

    // Ends the registration now; the handle then holds nothing. Safe to call at any time.
    void reset() noexcept;
    // True while the registration is in force (a center exists and reset() was not called).
    bool isActive() const noexcept;
    explicit operator bool() const noexcept { return isActive(); }

private:
    friend class NotificationCenter;
    ObserverHandle(std::weak_ptr<notify_detail::Observer> observer,
                   std::weak_ptr<notify_detail::Registry> registry)
        : observer_(std::move(observer)), registry_(std::move(registry)) {}

    std::weak_ptr<notify_detail::Observer> observer_;
    std::weak_ptr<notify_detail::Registry> registry_;
};

}  // namespace engine
