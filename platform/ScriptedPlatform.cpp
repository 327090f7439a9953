/*
 * Records incoming messages and replies from a table keyed by message name. Table replies and
 * news() both go through give(), which sends on the calling thread or starts a new one. Those
 * threads stay in threads_ until waitForThreads() joins them, and the destructor does so too.
 */
#include "platform/ScriptedPlatform.h"

#include <utility>

namespace platform {

ScriptedPlatform::~ScriptedPlatform() {
    waitForThreads();
}

void ScriptedPlatform::receive(const std::string& message, const engine::Value& params,
                               const engine::PlatformReply& reply) {
    messages_.push_back(Message{message, params, std::this_thread::get_id()});
    const std::string selector = selectorOf(params);
    if (selector.empty()) return;
    // Stored before the table lookup, so news() can reach the selector even when the message has
    // no table entry.
    channels_[selector] = reply;
    auto it = table_.find(message);
    if (it == table_.end()) return;
    give(reply, selector, it->second.reply, it->second.from);
}

void ScriptedPlatform::answer(const std::string& message, engine::Value reply, From from) {
    table_[message] = Entry{std::move(reply), from};
}

void ScriptedPlatform::silence(const std::string& message) {
    table_.erase(message);
}

bool ScriptedPlatform::news(const std::string& selector, engine::Value reply, From from) {
    auto it = channels_.find(selector);
    if (it == channels_.end()) return false;
    give(it->second, selector, std::move(reply), from);
    return true;
}

void ScriptedPlatform::give(const engine::PlatformReply& channel, const std::string& selector,
                            engine::Value reply, From from) {
    // Holds its own copies of channel and selector, as the thread may run after the caller's
    // references are gone. The lock covers only the record, so the channel's receiver may call
    // answerThreads().
    auto send = [this, channel, selector](engine::Value value) {
        {
            std::lock_guard<std::mutex> lock(answeredMutex_);
            answerThreads_.push_back(std::this_thread::get_id());
        }
        channel(selector, std::move(value));
    };
    if (from == From::CallingThread) {
        send(std::move(reply));
        return;
    }
    threads_.emplace_back([send, value = std::move(reply)]() mutable { send(std::move(value)); });
}

void ScriptedPlatform::waitForThreads() {
    for (auto& t : threads_) {
        if (t.joinable()) t.join();
    }
    // Joined threads are dropped so that later answers start from an empty list.
    threads_.clear();
}

std::vector<std::string> ScriptedPlatform::messageNames() const {
    std::vector<std::string> names;
    for (const auto& m : messages_) names.push_back(m.name);
    return names;
}

std::vector<ScriptedPlatform::Message> ScriptedPlatform::messagesNamed(
    const std::string& name) const {
    std::vector<Message> found;
    for (const auto& m : messages_) {
        if (m.name == name) found.push_back(m);
    }
    return found;
}

// Returns a copy made under the lock, because answering threads may still be adding to the list.
std::vector<std::thread::id> ScriptedPlatform::answerThreads() const {
    std::lock_guard<std::mutex> lock(answeredMutex_);
    return answerThreads_;
}

}  // namespace platform
