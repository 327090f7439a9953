#include "engine/notify/NotificationCenter.h"

#include <algorithm>

namespace engine {

namespace {
std::unique_ptr<NotificationCenter>& instance() {
    static std::unique_ptr<NotificationCenter> center;
    return center;
}
}  // namespace

NotificationCenter* NotificationCenter::getInstance() {
    if (!instance()) instance().reset(new NotificationCenter());
    return instance().get();
}

void NotificationCenter::destroyInstance() {
    instance().reset();
}

void NotificationCenter::addObserver(const void* target, Handler handler, const std::string& name) {
    if (!handler) return;
    byName_[name].push_back(std::make_shared<Observer>(Observer{target, std::move(handler)}));
}

void NotificationCenter::removeObserver(const void* target, const std::string& name) {
    auto it = byName_.find(name);
    if (it == byName_.end()) return;
    for (auto& o : it->second) {
        if (o->target == target) o->alive = false;
    }
    if (posting_ == 0) compact(name);
}

size_t NotificationCenter::removeAllObservers(const void* target) {
    size_t removed = 0;
    std::vector<std::string> touched;
    for (auto& [name, list] : byName_) {
        bool hit = false;
        for (auto& o : list) {
            if (o->alive && o->target == target) {
                o->alive = false;
                hit = true;
                ++removed;
            }
        }
        if (hit) touched.push_back(name);
    }
    if (posting_ == 0) {
        for (auto& n : touched) compact(n);
    }
    return removed;
}

void NotificationCenter::compact(const std::string& name) {
    auto it = byName_.find(name);
    if (it == byName_.end()) return;
    auto& list = it->second;
    list.erase(std::remove_if(list.begin(), list.end(), [](auto& o) { return !o->alive; }),
               list.end());
    if (list.empty()) byName_.erase(it);
}

void NotificationCenter::postNotification(const std::string& name, const Value& value) {
    auto it = byName_.find(name);
    if (it == byName_.end()) return;
    // A snapshot: handlers may change the list under us.
    std::vector<std::shared_ptr<Observer>> snapshot = it->second;
    // The value may live in a container a handler changes; keep our own copy.
    Value copy = value;
    ++posting_;
    for (auto& o : snapshot) {
        if (!o->alive) continue;
        Handler h = o->handler;
        h(copy);
    }
    --posting_;
    if (posting_ == 0) {
        std::vector<std::string> names;
        names.reserve(byName_.size());
        for (auto& [n, list] : byName_) names.push_back(n);
        for (auto& n : names) compact(n);
    }
}

size_t NotificationCenter::observerCount(const std::string& name) const {
    auto it = byName_.find(name);
    if (it == byName_.end()) return 0;
    return static_cast<size_t>(
        std::count_if(it->second.begin(), it->second.end(), [](auto& o) { return o->alive; }));
}

}  // namespace engine
