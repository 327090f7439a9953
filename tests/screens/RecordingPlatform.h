#pragma once
// RecordingPlatform: the platform side for the screens' tests: it writes down every message the
// bridge sends, and answers one later, when the test says so, under the selector it came with.

#include <map>
#include <string>
#include <vector>

#include "engine/base/Value.h"
#include "engine/native/NativePlatform.h"

class RecordingPlatform : public engine::NativePlatform {
public:
    struct Message {
        std::string name;
        engine::Value params;
    };

    void receive(const std::string& message, const engine::Value& params,
                 const engine::PlatformReply& reply) override {
        messages.push_back({message, params});
        replies_[selectorOf(params)] = reply;
    }
    // Answers the last message sent with that selector; false when none waits for one.
    bool answer(const std::string& selector, engine::Value value) {
        auto it = replies_.find(selector);
        if (it == replies_.end() || !it->second) return false;
        it->second(selector, std::move(value));
        return true;
    }
    size_t count(const std::string& name) const {
        size_t n = 0;
        for (const auto& m : messages) n += m.name == name;
        return n;
    }
    // The parameters of every message of that name, in order.
    std::vector<engine::Value> named(const std::string& name) const {
        std::vector<engine::Value> out;
        for (const auto& m : messages) {
            if (m.name == name) out.push_back(m.params);
        }
        return out;
    }

    std::vector<Message> messages;

private:
    std::map<std::string, engine::PlatformReply> replies_;
};
