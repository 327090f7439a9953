#pragma once
// DesktopPlatform: the platform side of the desktop build.
//
// It answers what a desktop can know by itself: a device id derived from the machine id (a
// hash, so the machine's own id never leaves this class, and the id itself is never logged:
// four of its characters finish the local-save key), the build's version and build number, and
// connectivity from the network interfaces (an interface other than loopback that is up and has
// an address; no traffic). Notifications, sharing, store links, ads and analytics become plain
// log lines and, where the game waits for an answer, the answer of a platform that has no such
// thing (no banner, no push id; a rewarded video always gets the "error" reply, whichever ad
// network the build names). Social login fails until a graph-service host is configured and a
// login is plugged in (the app plugs in the online one). Parameters are logged only by name
// where they may carry tokens or ids.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/native/NativePlatform.h"

namespace platform {

class DesktopPlatform : public engine::NativePlatform {
public:
    // `answer` takes the login reply ("id", "name", "email", "token"; null when it failed) and
    // may be called from any thread.
    using SocialLogin = std::function<void(std::function<void(engine::Value)> answer)>;
    // The friend lists ("data" of ids; or of "name", "token", "url" with the next page's
    // "after" when `invitable`) and the invitations ({"success": "true"|"false"}); null answers
    // fail. May answer from any thread.
    using FriendLists = std::function<void(bool invitable, std::string after,
                                           std::function<void(engine::Value)> answer)>;
    using Invitations = std::function<void(std::vector<std::string> tokens, std::string message,
                                           std::function<void(engine::Value)> answer)>;

    struct Settings {
        // Read in order; the first one that holds an id is used.
        std::vector<std::string> machineIdFiles{"/etc/machine-id", "/var/lib/dbus/machine-id"};
        // Defaults: the build's TARNWICK_VERSION and TARNWICK_BUILD_NUMBER.
        std::string version;
        std::string build;
        // Empty: no social login at all.
        std::string graphServiceHost;
        // The ad network the build names (BuildSettings::kAdNetwork); empty for none. The
        // desktop has no way to play its videos either way: it only says so in the log.
        std::string adNetwork;
        // Seconds between two looks at the interfaces while a change receiver is set.
        double connectivityPollSeconds = 2.0;
        // The connectivity check; the interface check when empty.
        std::function<bool()> isOnline;
        // Where the log lines go; stderr when empty.
        std::function<void(const std::string&)> log;
    };

    static Settings defaultSettings();

    explicit DesktopPlatform(Settings settings = defaultSettings());
    DesktopPlatform(const DesktopPlatform&) = delete;
    DesktopPlatform& operator=(const DesktopPlatform&) = delete;
    // Stops the connectivity watch.
    ~DesktopPlatform() override;

    void receive(const std::string& message, const engine::Value& params,
                 const engine::PlatformReply& reply) override;

    // Used only when a graph-service host is configured.
    void setSocialLogin(SocialLogin login) { socialLogin_ = std::move(login); }
    // The same for the social network's friends; without them the lists fail and no
    // invitation is sent.
    void setFriends(FriendLists lists, Invitations invitations) {
        friendLists_ = std::move(lists);
        invitations_ = std::move(invitations);
    }

    // The device id for a machine id: 32 hex digits of a salted SHA-256, "" for an empty id.
    static std::string deviceIdFor(const std::string& machineId);
    // Whether an interface other than loopback is up, running and has an address.
    static bool hasNetworkInterface();

private:
    void log(const std::string& line) const;
    std::string deviceId() const;
    bool online() const;
    void watchConnectivity(engine::PlatformReply reply, std::string selector);
    void stopWatch();

    Settings settings_;
    SocialLogin socialLogin_;
    FriendLists friendLists_;
    Invitations invitations_;

    std::mutex watchMutex_;
    std::condition_variable watchWake_;
    bool stopping_ = false;
    engine::PlatformReply watchReply_;
    std::string watchSelector_;
    std::thread watcher_;
};

}  // namespace platform
