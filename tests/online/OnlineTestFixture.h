#pragma once
// OnlineTestFixture: a started UserManager whose web and graph services are a loopback web
// service and whose platform side is scripted.
//
// Every notification of NotificationNames is recorded with the thread it was posted on.
// advanceUntil() runs frames until a condition holds, because answers come back from real
// sockets on worker threads and reach the game only when a frame drains the main-loop queue.

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "data/BuildSettings.h"
#include "data/NotificationNames.h"
#include "engine/net/HttpClient.h"
#include "engine/notify/NotificationCenter.h"
#include "online/UserManager.h"
#include "tests/online/BridgeTestFixture.h"
#include "tests/support/LoopbackWebService.h"
#include "tests/support/RequestFrameDecoder.h"

namespace testsupport {

class OnlineTestFixture : public BridgeTestFixture {
public:
    struct Post {
        std::string name;
        engine::Value object;
        std::thread::id thread;
    };

protected:
    void SetUp() override {
        BridgeTestFixture::SetUp();
        UserManager::clearManager();
        for (const char* name : NotificationNames::kAll) {
            observers_.push_back(engine::NotificationCenter::getInstance()->observe(
                name, [this, name](const engine::Value& v) {
                    posts_.push_back({name, v, std::this_thread::get_id()});
                }));
        }
    }
    void TearDown() override {
        UserManager::clearManager();
        engine::HttpClient::destroyInstance();
        BridgeTestFixture::TearDown();
    }

    // A manager past its start-up load, talking to the loopback service.
    UserManager& start() {
        UserManager& m = *UserManager::getInstance();
        m.setNewUserTemplate(engine::Value(engine::ValueDict{
            {"life", engine::Value(5)},
            {"gem", engine::Value(20)},
            {"dataversion", engine::Value(1)},
        }));
        m.setWebServiceUrl(service_.url(""));
        m.setGraphServiceUrl(service_.url("/graph"));
        m.setDeviceKeyPart("35988");
        m.loadLocalUser();
        // The start-up's own bridge traffic is not what the tests look at.
        advanceFrames(2);
        platform().clearMessages();
        posts_.clear();
        return m;
    }
    UserManager& manager() { return *UserManager::getInstance(); }
    UserDataModel& record() { return *manager().getUserDataModel(); }
    LoopbackWebService& service() { return service_; }
    const LoopbackWebService& service() const { return service_; }

    // Frames until `done` holds or `seconds` of wall time passed.
    bool advanceUntil(const std::function<bool()>& done, double seconds = 5.0) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            advanceFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    bool waitForPost(const std::string& name, size_t count = 1) {
        return advanceUntil([&] { return postsOf(name).size() >= count; });
    }

    std::vector<Post> postsOf(const std::string& name) const {
        std::vector<Post> out;
        for (const auto& p : posts_) {
            if (p.name == name) out.push_back(p);
        }
        return out;
    }
    std::vector<std::string> postNames() const {
        std::vector<std::string> out;
        for (const auto& p : posts_) out.push_back(p.name);
        return out;
    }
    // The object of the only post of `name`; fails the test when there is not exactly one.
    engine::Value onlyPost(const std::string& name) const {
        const auto found = postsOf(name);
        EXPECT_EQ(found.size(), 1u) << name;
        return found.empty() ? engine::Value() : found.back().object;
    }

    // The requests that reached `path`, oldest first.
    std::vector<LoopbackWebService::Request> requestsTo(const std::string& path) const {
        std::vector<LoopbackWebService::Request> out;
        for (const auto& r : service_.requests()) {
            if (r.path == path) out.push_back(r);
        }
        return out;
    }
    // The keys of the one request to `path`, decoded with `key`.
    engine::Value sentTo(const std::string& path, const char* key) const {
        const auto found = requestsTo(path);
        EXPECT_EQ(found.size(), 1u) << path;
        if (found.empty()) return {};
        EXPECT_EQ(found.back().method, "POST");
        return decodeRequestFrame(found.back().body, key);
    }

    static engine::Value dict(engine::ValueDict d) { return engine::Value(std::move(d)); }
    static LoopbackWebService::Reply json(std::string body, int status = 200) {
        LoopbackWebService::Reply r;
        r.status = status;
        r.body = std::move(body);
        return r;
    }

    std::vector<Post> posts_;
    // The recorders of SetUp; they end with the fixture.
    std::vector<engine::ObserverHandle> observers_;

private:
    LoopbackWebService service_;
};

}  // namespace testsupport
