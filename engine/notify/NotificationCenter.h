#pragma once
// NotificationCenter: named notifications from services to the screens that listen.
//
// An observer is (target, handler, name). post() runs every handler of that name at once, in
// the order the observers registered, with the notification's value (null when there is none).
// Handlers may add or remove observers while a post runs: a removed observer is not called any
// more, one added during the post hears only later posts. Screens remove all their observers
// when they are destroyed, so a late answer never reaches a screen that is gone.

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Value.h"

namespace engine {

class NotificationCenter {
public:
    using Handler = std::function<void(const Value&)>;

    static NotificationCenter* getInstance();
    static void destroyInstance();

    void addObserver(const void* target, Handler handler, const std::string& name);
    void removeObserver(const void* target, const std::string& name);
    // Returns how many observers were removed.
    size_t removeAllObservers(const void* target);

    void postNotification(const std::string& name) { postNotification(name, Value::null()); }
    void postNotification(const std::string& name, const Value& value);

    size_t observerCount(const std::string& name) const;

private:
    struct Observer {
        const void* target;
        Handler handler;
        bool alive = true;
    };

    void compact(const std::string& name);

    std::unordered_map<std::string, std::vector<std::shared_ptr<Observer>>> byName_;
    int posting_ = 0;
};

}  // namespace engine
