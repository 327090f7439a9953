/*
 * Answers the game's platform messages on a desktop: receive() branches on the message name and
 * replies under the selector found in the parameters. Social requests go to plugged-in callbacks,
 * which get their own copies of the reply function and selector because they may finish later.
 * Connectivity has one background thread that polls and reports changes to the latest receiver.
 * That receiver, its selector and the stop flag are shared with the thread under watchMutex_.
 */
#include "platform/DesktopPlatform.h"

#include <ifaddrs.h>
#include <mbedtls/sha256.h>
#include <net/if.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

#ifndef TARNWICK_VERSION
#define TARNWICK_VERSION "1.0"
#endif
#ifndef TARNWICK_BUILD_NUMBER
#define TARNWICK_BUILD_NUMBER "1"
#endif

namespace platform {

using engine::Value;
using engine::ValueDict;

namespace {

// Salting keeps our id from matching what other programs derive from the same machine id.
constexpr char kDeviceIdSalt[] = "tarnwick-device-id:";

// Strips blanks and line ends from both ends; text with nothing else gives "". For " ab\n" first
// is 1 and last is 2, so two characters from index 1 are kept.
std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return "";
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// The flag travels as the text "true" or "false", not as a boolean value.
Value flagReply(const char* key, bool value) {
    return Value(ValueDict{{key, Value(value ? "true" : "false")}});
}

}  // namespace

DesktopPlatform::Settings DesktopPlatform::defaultSettings() {
    Settings s;
    s.version = TARNWICK_VERSION;
    s.build = TARNWICK_BUILD_NUMBER;
    return s;
}

DesktopPlatform::DesktopPlatform(Settings settings) : settings_(std::move(settings)) {}

// The watcher thread uses this object's members, so it must be joined before they are destroyed.
DesktopPlatform::~DesktopPlatform() {
    stopWatch();
}

// Trimming first keeps a file's trailing newline from changing the id. A hashing failure gives ""
// just like an empty input, so callers have one case to check.
std::string DesktopPlatform::deviceIdFor(const std::string& machineId) {
    const std::string id = trimmed(machineId);
    if (id.empty()) return "";
    const std::string input = kDeviceIdSalt + id;
    unsigned char digest[32];
    if (mbedtls_sha256_ret(reinterpret_cast<const unsigned char*>(input.data()), input.size(),
                           digest, 0) != 0) {
        return "";
    }
    static const char* hex = "0123456789abcdef";
    std::string out;
    // Only the first 16 of the 32 digest bytes are used, two digits each: a byte 0xa7 adds 'a' and
    // then '7'.
    for (int i = 0; i < 16; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 0x0f];
    }
    return out;
}

bool DesktopPlatform::hasNetworkInterface() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool found = false;
    for (ifaddrs* it = list; it && !found; it = it->ifa_next) {
        // getifaddrs may list an interface without an address, so the pointer is checked before
        // the family is read.
        if (!it->ifa_addr) continue;
        const int family = it->ifa_addr->sa_family;
        if (family != AF_INET && family != AF_INET6) continue;
        const unsigned flags = it->ifa_flags;
        found = (flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK);
    }
    freeifaddrs(list);
    return found;
}

void DesktopPlatform::log(const std::string& line) const {
    if (settings_.log) {
        settings_.log(line);
    } else {
        std::fprintf(stderr, "platform: %s\n", line.c_str());
    }
}

// A file that cannot be opened, or holds only blanks, falls through to the next path; "" means
// none gave an id.
std::string DesktopPlatform::deviceId() const {
    for (const auto& path : settings_.machineIdFiles) {
        std::ifstream in(path);
        if (!in) continue;
        std::ostringstream text;
        text << in.rdbuf();
        const std::string id = deviceIdFor(text.str());
        if (!id.empty()) return id;
    }
    return "";
}

bool DesktopPlatform::online() const {
    return settings_.isOnline ? settings_.isOnline() : hasNetworkInterface();
}

void DesktopPlatform::receive(const std::string& message, const Value& params,
                              const engine::PlatformReply& reply) {
    const std::string selector = selectorOf(params);
    // Only messages that asked for an answer get one.
    auto answer = [&](Value value) {
        if (!selector.empty()) reply(selector, std::move(value));
    };
    auto text = [&](const char* key) { return params[key].asString(); };

    if (message == "getImei") {
        const std::string id = deviceId();
        if (id.empty()) log("no machine id; the device id stays unknown");
        answer(id.empty() ? Value() : Value(ValueDict{{"imei", Value(id)}}));
    } else if (message == "VersionSelector") {
        answer(Value(
            ValueDict{{"version", Value(settings_.version)}, {"build", Value(settings_.build)}}));
    } else if (message == "IsConnectionAvailable") {
        answer(flagReply("status", online()));
    } else if (message == "setNetworkReciever") {
        if (!selector.empty()) watchConnectivity(reply, selector);
    } else if (message == "loginFacebook") {
        if (settings_.graphServiceHost.empty() || !socialLogin_) {
            log("social login is not available on this build");
            answer(Value());
        } else if (!selector.empty()) {
            // receive() may have returned when the login answers, so the callback holds copies
            // instead of using answer, which refers to this call's locals.
            socialLogin_([reply, selector](Value v) { reply(selector, std::move(v)); });
        }
    } else if (message == "logoutFacebook") {
        log("social logout");
        answer(Value(ValueDict{}));
    } else if (message == "getFacebookFriendList" || message == "getInvatableFacebookFriendList") {
        if (settings_.graphServiceHost.empty() || !friendLists_ || selector.empty()) {
            answer(Value());
        } else {
            friendLists_(message == "getInvatableFacebookFriendList", text("next"),
                         [reply, selector](Value v) { reply(selector, std::move(v)); });
        }
    } else if (message == "InviteFriendPlayLevel") {
        std::vector<std::string> tokens;
        for (const Value& t : params["tokens"].asArray()) {
            // Entries that are not text are dropped, so the count logged below may be smaller than
            // the array.
            if (t.isString()) tokens.push_back(t.asString());
        }
        if (settings_.graphServiceHost.empty() || !invitations_ || selector.empty()) {
            log("invitation to " + std::to_string(tokens.size()) + " friends not sent");
            answer(flagReply("success", false));
        } else {
            log("invitation to " + std::to_string(tokens.size()) + " friends");
            invitations_(std::move(tokens), text("message"),
                         [reply, selector](Value v) { reply(selector, std::move(v)); });
        }
    } else if (message == "GetPushNotificationUserID") {
        answer(Value());
    } else if (message == "PushNotificationToUser") {
        log("push message to another player: " + text("content"));
    } else if (message == "SetAdsID") {
        log("ads account " + text("ID"));
    } else if (message == "setupAds") {
        // No banner on the desktop, so the home menu keeps its place.
        log("ads banner " + text("ID"));
        answer(flagReply("success", false));
    } else if (message == "SetAdsBannerVisible") {
        log("ads banner visible: " + text("visible"));
    } else if (message == "setupFANFullScreenAds") {
        log("full-screen ad " + text("ID"));
    } else if (message == "playVideoReward") {
        if (settings_.adNetwork.empty()) {
            log("rewarded video asked for; none to play");
        } else {
            log("rewarded video asked for; ad network " + settings_.adNetwork +
                " is configured, but the desktop cannot play its videos");
        }
        answer(Value(ValueDict{{"error", Value("true")}, {"skiped", Value("false")}}));
    } else if (message == "trackScreen") {
        log("track screen " + text("screenName"));
    } else if (message == "trackEvent") {
        log("track event " + text("group") + " / " + text("action") + " / " + text("label"));
    } else if (message == "openGameStoreUpdate") {
        log("open store page " + text("url"));
    } else if (message == "RemoveOldLocalNotification") {
        log("local notifications removed");
    } else if (message == "scheduleNotificationForLife") {
        log("local notification in " + text("time_after") + " s: " + text("msg"));
    } else if (message == "ShareImageFBSelector") {
        log("share picture " + text("img_to_share"));
    } else if (message == "sharePassLevel") {
        log("share level: " + text("title") + " / " + text("description") + " / " + text("img"));
    } else {
        log("unknown message " + message);
        answer(Value());
    }
}

// Replaces the receiver, tells it the current state at once, and starts the thread only if none
// was started before. A running thread picks up the new receiver at the next change it sees.
void DesktopPlatform::watchConnectivity(engine::PlatformReply reply, std::string selector) {
    bool start = false;
    {
        std::lock_guard<std::mutex> lock(watchMutex_);
        watchReply_ = reply;
        watchSelector_ = selector;
        start = !watcher_.joinable();
    }
    const bool now = online();
    reply(selector, flagReply("status", now));
    if (!start) return;
    // last starts from the state just reported, so the first poll stays quiet unless something
    // changed: online, online, offline sends "true" now and a single "false" later.
    watcher_ = std::thread([this, last = now]() mutable {
        const auto period = std::chrono::duration<double>(settings_.connectivityPollSeconds);
        std::unique_lock<std::mutex> lock(watchMutex_);
        // wait_for returns false when the period runs out, which means poll again, and true once
        // stopping_ is set, which ends the thread without waiting out the period.
        while (!watchWake_.wait_for(lock, period, [this] { return stopping_; })) {
            // online() may run a plugged-in check, so it runs unlocked and does not hold up
            // watchConnectivity() or stopWatch(); stopping_ must then be looked at again.
            lock.unlock();
            const bool current = online();
            lock.lock();
            if (current == last || stopping_) continue;
            last = current;
            // Copied under the lock and called outside it: the receiver may itself ask for a new
            // watch, which takes the same mutex.
            engine::PlatformReply to = watchReply_;
            const std::string sel = watchSelector_;
            lock.unlock();
            to(sel, flagReply("status", current));
            lock.lock();
        }
    });
}

void DesktopPlatform::stopWatch() {
    {
        std::lock_guard<std::mutex> lock(watchMutex_);
        // Set under the mutex so the change cannot fall between the watcher's check and its sleep,
        // where the wake-up would be lost.
        stopping_ = true;
    }
    watchWake_.notify_all();
    // Joined after the lock is released, since the watcher needs the mutex to leave its wait.
    if (watcher_.joinable()) watcher_.join();
}

}  // namespace platform
