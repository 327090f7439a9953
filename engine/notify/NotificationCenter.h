#pragma once
// NotificationCenter: named notifications from services to the screens that listen.
//
// observe(name, handler) registers an observer and returns its ObserverHandle; the observer
// lives exactly as long as the handle holds it (see ObserverHandle.h). A node keeps its
// observers with Node::observe(), so they end when the node is destroyed. postNotification()
// runs the handlers of that name at once, on the caller's (the main) thread, in the order the
// observers registered, each with the notification's value (null when there is none).
//
// Handlers may post, observe and end observers while a post runs:
//  - an observer ended during a post (its handle destroyed or reset, by any handler of that
//    post, by its own handler, or because a handler destroyed the object that owns the handle)
//    is not called in the rest of that post, nor ever after;
//  - an observer added during a post hears only later posts;
//  - a handler is not destroyed while it runs, even when its own handle goes.
// Handles may outlive the center (destroyInstance): they become inactive and harmless. A
// center destroyed in a post calls no further handlers of that post.
//
// Not thread-safe: post, observe and end observers on the main thread only (services hop to
// the main loop first).

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "engine/base/Value.h"
#include "engine/notify/ObserverHandle.h"

namespace engine {

class NotificationCenter {
public:
    using Handler = std::function<void(const Value&)>;

    static NotificationCenter* getInstance();
    static void destroyInstance();

    NotificationCenter();
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    // Registers `handler` for posts of `name` until the returned handle is destroyed or reset.
    // An empty handler registers nothing and returns an inactive handle.
    [[nodiscard]] ObserverHandle observe(const std::string& name, Handler handler);

    void postNotification(const std::string& name) { postNotification(name, Value::null()); }
    void postNotification(const std::string& name, const Value& value);

    // Observers of `name` still in force.
    size_t observerCount(const std::string& name) const;

private:
    std::shared_ptr<notify_detail::Registry> registry_;
};

}  // namespace engine
