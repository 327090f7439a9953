/*
 * Keeps a list of handlers keyed by group, selector and owner, and carries messages out to the
 * platform and replies back to them. Each send makes a reply channel that knows only a shared
 * mailbox; a reply posted there is queued on the director, and the queued task calls deliver,
 * which runs the handlers registered for that selector. Destroying the bridge closes the mailbox,
 * so late replies find nothing to call.
 */
#include "online/NativeBridge.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <utility>

#include "engine/scene/Director.h"
#include "online/BridgeOwner.h"

using engine::Value;
using engine::ValueDict;

namespace {
// Null before the first getInstance and after destroyInstance. A bridge made later has its own
// mailbox, so channels of the earlier one cannot reach it.
NativeBridge* g_bridge = nullptr;
}

// The one piece shared with other threads. A reply channel holds it; posting takes the lock so
// that closing the mailbox (on the main loop) waits for a post under way and stops later ones.
struct NativeBridge::Mailbox {
    std::mutex mutex;
    bool open = true;
    engine::Director* director = nullptr;
    // Read and written on the main loop only.
    NativeBridge* bridge = nullptr;

    static void post(const std::shared_ptr<Mailbox>& box, const std::string& selector,
                     Value reply) {
        std::lock_guard<std::mutex> lock(box->mutex);
        if (!box->open || !box->director) return;
        // The task owns the mailbox, which may thus outlive the bridge; the pointer is tested when
        // the task runs, not when it is queued.
        box->director->performInMainThread([box, selector, reply = std::move(reply)] {
            if (box->bridge) box->bridge->deliver(selector, reply);
        });
    }
};

NativeBridge* NativeBridge::getInstance() {
    if (!g_bridge) g_bridge = new NativeBridge();
    return g_bridge;
}

NativeBridge* NativeBridge::current() {
    return g_bridge;
}

void NativeBridge::destroyInstance() {
    delete g_bridge;
    g_bridge = nullptr;
}

NativeBridge::NativeBridge() : mailbox_(std::make_shared<Mailbox>()) {
    mailbox_->bridge = this;
}

NativeBridge::~NativeBridge() {
    {
        std::lock_guard<std::mutex> lock(mailbox_->mutex);
        mailbox_->open = false;
    }
    // Tasks queued before the close still run, and this null makes them do nothing.
    mailbox_->bridge = nullptr;
}

void NativeBridge::setPlatform(std::shared_ptr<engine::NativePlatform> platform) {
    platform_ = std::move(platform);
}

engine::PlatformReply NativeBridge::replyChannel() {
    {
        // The director is written under the lock because a channel from an earlier send may be
        // posting from another thread.
        std::lock_guard<std::mutex> lock(mailbox_->mutex);
        mailbox_->director = engine::Director::getInstance();
    }
    // Weak, so a channel the platform keeps does not hold the mailbox once the bridge has let it
    // go.
    std::weak_ptr<Mailbox> weak = mailbox_;
    return [weak](const std::string& selector, Value reply) {
        if (auto box = weak.lock()) Mailbox::post(box, selector, std::move(reply));
    };
}

void NativeBridge::send(const std::string& message, const Value& params) {
    const Value dict = params.isDictionary() ? params : Value(ValueDict{});
    engine::PlatformReply channel = replyChannel();
    if (platform_) {
        platform_->receive(message, dict, channel);
        return;
    }
    const std::string selector = engine::NativePlatform::selectorOf(dict);
    std::fprintf(stderr, "bridge: no platform for %s\n", message.c_str());
    // The null reply takes the same queue as a real one, so the handler does not run inside the
    // caller's send. A message without a selector expects no reply.
    if (!selector.empty()) channel(selector, Value());
}

void NativeBridge::registerHandler(const std::string& group, const std::string& selector,
                                   Handler handler, const BridgeOwner* owner) {
    if (!handler) return;
    // Ids rise and are not reused, so deliver can find an entry again after the vector has
    // shifted. Owner 0 marks a handler that belongs to no screen.
    entries_.push_back(
        Entry{nextEntryId_++, group, selector, std::move(handler), owner ? owner->id() : 0});
}

void NativeBridge::dropGroup(const std::string& group) {
    std::erase_if(entries_, [&](const Entry& e) { return e.group == group; });
}

void NativeBridge::dropHandlersOf(const BridgeOwner& owner) {
    std::erase_if(entries_, [&](const Entry& e) { return e.owner == owner.id(); });
}

void NativeBridge::request(const std::string& group, const std::string& message,
                           const std::string& selector, Value params, Handler handler,
                           const BridgeOwner* owner) {
    // Dropping has to come before registering, or the new handler would go with the old ones.
    dropGroup(group);
    registerHandler(group, selector, std::move(handler), owner);
    if (!params.isDictionary()) params = Value(ValueDict{});
    // Overwrites a "to_be_called" the caller may have put in params, so the reply names the
    // selector registered above.
    params.dictionary()["to_be_called"] = Value(selector);
    send(message, params);
}

void NativeBridge::deliver(const std::string& selector, const Value& reply) {
    // Handlers may drop or register handlers (their own included) while this runs: each one is
    // looked up again just before it is called, and called through a copy.
    std::vector<uint64_t> ids;
    // Ids are collected first, so a handler registered during delivery waits for the next reply.
    // If 3 and 5 match and handler 3 drops the group of 5, the lookup for 5 fails and it is
    // skipped.
    for (const auto& e : entries_) {
        if (e.selector == selector) ids.push_back(e.id);
    }
    for (uint64_t id : ids) {
        auto it = std::find_if(entries_.begin(), entries_.end(),
                               [id](const Entry& e) { return e.id == id; });
        if (it == entries_.end()) continue;
        // Without the copy, a handler that drops its own group would destroy the function object
        // it is running in.
        Handler handler = it->handler;
        handler(reply);
    }
}

size_t NativeBridge::handlerCount(const std::string& selector) const {
    return std::count_if(entries_.begin(), entries_.end(),
                         [&](const Entry& e) { return e.selector == selector; });
}

size_t NativeBridge::groupHandlerCount(const std::string& group) const {
    return std::count_if(entries_.begin(), entries_.end(),
                         [&](const Entry& e) { return e.group == group; });
}
