#include "engine/notify/NotificationCenter.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace engine {

namespace notify_detail {

struct Observer {
    std::string name;
    NotificationCenter::Handler handler;
    bool alive = true;
};

// Everything the center knows, shared with the handles only weakly so that a handle can end its
// observer without dangling when the center is gone.
struct Registry {
    std::unordered_map<std::string, std::vector<std::shared_ptr<Observer>>> byName;
    int posting = 0;
    bool dirty = false;

    // Marks `o` ended; its entry goes when no post is running (posts hold a snapshot).
    void end(Observer& o) noexcept {
        if (!o.alive) return;
        o.alive = false;
        dirty = true;
        if (posting == 0) compact(o.name);
    }
    void compact(const std::string& name) noexcept {
        auto it = byName.find(name);
        if (it == byName.end()) return;
        auto& list = it->second;
        list.erase(std::remove_if(list.begin(), list.end(), [](auto& o) { return !o->alive; }),
                   list.end());
        if (list.empty()) byName.erase(it);
    }
    void compactAll() noexcept {
        if (!dirty || posting != 0) return;
        dirty = false;
        for (auto it = byName.begin(); it != byName.end();) {
            auto& list = it->second;
            list.erase(std::remove_if(list.begin(), list.end(), [](auto& o) { return !o->alive; }),
                       list.end());
            it = list.empty() ? byName.erase(it) : std::next(it);
        }
    }
};

}  // namespace notify_detail

using notify_detail::Observer;
using notify_detail::Registry;

// --- ObserverHandle

void ObserverHandle::reset() noexcept {
    std::shared_ptr<Observer> o = observer_.lock();
    std::shared_ptr<Registry> r = registry_.lock();
    observer_.reset();
    registry_.reset();
    if (!o) return;
    if (r) {
        r->end(*o);
    } else {
        o->alive = false;
    }
}

bool ObserverHandle::isActive() const noexcept {
    std::shared_ptr<Observer> o = observer_.lock();
    return o && o->alive && !registry_.expired();
}

// --- NotificationCenter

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
    // Move out first: a destructor reached from here must not see a half-reset instance.
    std::unique_ptr<NotificationCenter> gone = std::move(instance());
}

NotificationCenter::NotificationCenter() : registry_(std::make_shared<Registry>()) {}

NotificationCenter::~NotificationCenter() {
    // A post still running (the center destroyed by one of its handlers) holds the registry:
    // it must call nobody else.
    for (auto& [name, list] : registry_->byName) {
        for (auto& o : list) o->alive = false;
    }
}

ObserverHandle NotificationCenter::observe(const std::string& name, Handler handler) {
    if (!handler) return {};
    auto o = std::make_shared<Observer>();
    o->name = name;
    o->handler = std::move(handler);
    registry_->byName[name].push_back(o);
    return ObserverHandle(o, registry_);
}

void NotificationCenter::postNotification(const std::string& name, const Value& value) {
    // Our own share: a handler may destroy the center itself.
    std::shared_ptr<Registry> registry = registry_;
    auto it = registry->byName.find(name);
    if (it == registry->byName.end()) return;
    // A snapshot: handlers may change the list under us, and it keeps every handler alive
    // while it runs.
    std::vector<std::shared_ptr<Observer>> snapshot = it->second;
    // The value may live in a container a handler changes; keep our own copy.
    const Value copy = value;
    struct Posting {
        Registry& r;
        explicit Posting(Registry& reg) : r(reg) { ++r.posting; }
        ~Posting() {
            --r.posting;
            r.compactAll();
        }
    } posting(*registry);
    for (auto& o : snapshot) {
        if (o->alive) o->handler(copy);
    }
}

size_t NotificationCenter::observerCount(const std::string& name) const {
    auto it = registry_->byName.find(name);
    if (it == registry_->byName.end()) return 0;
    return static_cast<size_t>(
        std::count_if(it->second.begin(), it->second.end(), [](auto& o) { return o->alive; }));
}

}  // namespace engine
