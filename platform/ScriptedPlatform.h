#pragma once
// ScriptedPlatform: the platform side of the tests, which writes down and answers from a table.
//
// Every message the bridge hands over is recorded with its parameters and the thread it came
// on. A test lists per message name what to answer; a message that asks for an answer (it has
// "to_be_called") and has a table entry is answered under its selector, either at once on the
// calling thread or from a thread of its own, as the entry says. news() answers a selector later
// on its own, the way the platform reports a change. The bridge still hands every reply to the
// main loop, so even an answer given at once reaches game code only when the next frame runs.

#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Value.h"
#include "engine/native/NativePlatform.h"

namespace platform {

class ScriptedPlatform : public engine::NativePlatform {
public:
    enum class From { CallingThread, OtherThread };

    struct Message {
        std::string name;
        engine::Value params;
        std::thread::id thread;
    };

    ScriptedPlatform() = default;
    ScriptedPlatform(const ScriptedPlatform&) = delete;
    ScriptedPlatform& operator=(const ScriptedPlatform&) = delete;
    // Waits for the answering threads.
    ~ScriptedPlatform() override;

    void receive(const std::string& message, const engine::Value& params,
                 const engine::PlatformReply& reply) override;

    // What `message` is answered with from now on (any value: null, text, a dictionary...).
    void answer(const std::string& message, engine::Value reply, From from = From::CallingThread);
    // `message` is recorded but not answered any more.
    void silence(const std::string& message);
    // Answers `selector` through the channel of the last message that asked for it; false when
    // no message asked for it yet.
    bool news(const std::string& selector, engine::Value reply, From from = From::CallingThread);
    // Returns once every answer given from another thread has been handed to the bridge.
    void waitForThreads();

    const std::vector<Message>& messages() const { return messages_; }
    std::vector<std::string> messageNames() const;
    // The messages of that name, in the order they came.
    std::vector<Message> messagesNamed(const std::string& name) const;
    const Message* lastMessage() const { return messages_.empty() ? nullptr : &messages_.back(); }
    void clearMessages() { messages_.clear(); }

    // Threads the answers came from, in the order they were given.
    std::vector<std::thread::id> answerThreads() const;

private:
    struct Entry {
        engine::Value reply;
        From from;
    };
    void give(const engine::PlatformReply& channel, const std::string& selector,
              engine::Value reply, From from);

    std::map<std::string, Entry> table_;
    std::map<std::string, engine::PlatformReply> channels_;
    std::vector<Message> messages_;
    std::vector<std::thread> threads_;
    mutable std::mutex answeredMutex_;
    std::vector<std::thread::id> answerThreads_;
};

}  // namespace platform
