#pragma once
// NativeBridge: the game's one way to the platform side, by named messages.
//
// send() hands a message and its parameter dictionary to the platform. A request that wants a
// reply names a group and a selector: request() drops the group's handlers, registers the new
// handler and sends the message with "to_be_called" = the selector, so a newer request of a
// group replaces a pending one. Handlers stay registered until their group is dropped or their
// owner (a BridgeOwner, held by the screen) is destroyed; handlers without an owner live for
// the run (services, the network-change receiver).
//
// The platform may answer on any thread. Every reply goes through the director's main-loop
// queue and is looked up and handled only when that queue is drained at the start of a frame:
// no game code runs on another thread, and a reply for a group dropped or a screen closed in
// the meantime runs nothing. Without a platform, a request is answered with null (failure) on
// the next frame, so nothing waits for ever. Main loop only, except the reply channels handed
// to the platform. Destroy the bridge before the director: the channels queue their replies on
// the director that was current when the message was sent.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Value.h"
#include "engine/native/NativePlatform.h"

class BridgeOwner;

class NativeBridge {
public:
    // Runs on the main loop with the reply as it came (check it with BridgeReply).
    using Handler = std::function<void(const engine::Value& reply)>;

    static NativeBridge* getInstance();
    // The bridge if one exists, else null.
    static NativeBridge* current();
    // Replies still on their way are dropped.
    static void destroyInstance();

    // Shared with whoever else needs it (the app keeps the desktop one); null detaches.
    void setPlatform(std::shared_ptr<engine::NativePlatform> platform);
    engine::NativePlatform* getPlatform() const { return platform_.get(); }

    // `params` that is not a dictionary is sent as an empty one.
    void send(const std::string& message, const engine::Value& params = engine::Value());
    // `owner` null: the handler lives for the run.
    void registerHandler(const std::string& group, const std::string& selector, Handler handler,
                         const BridgeOwner* owner);
    void dropGroup(const std::string& group);
    void dropHandlersOf(const BridgeOwner& owner);
    // Drops `group`, registers `handler` for `selector` and sends `message` with
    // "to_be_called" = `selector`.
    void request(const std::string& group, const std::string& message, const std::string& selector,
                 engine::Value params, Handler handler, const BridgeOwner* owner);
    // The usual case, where the selector is the message's own name.
    void request(const std::string& group, const std::string& message, engine::Value params,
                 Handler handler, const BridgeOwner* owner) {
        request(group, message, message, std::move(params), std::move(handler), owner);
    }

    size_t handlerCount(const std::string& selector) const;
    size_t groupHandlerCount(const std::string& group) const;

private:
    // What the platform's reply channels hold; defined in the source file.
    struct Mailbox;

    NativeBridge();
    ~NativeBridge();
    NativeBridge(const NativeBridge&) = delete;
    NativeBridge& operator=(const NativeBridge&) = delete;

    void deliver(const std::string& selector, const engine::Value& reply);
    engine::PlatformReply replyChannel();

    struct Entry {
        uint64_t id;
        std::string group;
        std::string selector;
        Handler handler;
        uint64_t owner;  // 0: the run
    };

    std::shared_ptr<engine::NativePlatform> platform_;
    std::shared_ptr<Mailbox> mailbox_;
    std::vector<Entry> entries_;
    uint64_t nextEntryId_ = 1;
};
