// GameService: the three start-up GETs, the model package, and the graph stand-in (tokens,
// "/me", friends, invitations, pictures).

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "data/GameUtils.h"
#include "data/JSONUtils.h"
#include "engine/render/Image.h"
#include "service/GameService.h"
#include "service/RequestBody.h"
#include "service/Secrets.h"
#include "service/ServiceContext.h"

using engine::Value;
using engine::ValueArray;
using engine::ValueDict;

namespace service {

namespace {

// Cap for the JSON files of the data folder, 1 MiB. These files are held whole in memory, as is
// the package under the 64 MiB cap below.
constexpr size_t kMaxDataFileBytes = 1 << 20;
constexpr size_t kMaxPackageBytes = 64u << 20;

// A whole small file of the data folder, or nothing when it is missing or too large.
std::optional<std::string> readFile(const std::string& path, size_t maxBytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes;
    char chunk[65536];
    // The last read usually falls short and fails the stream while gcount() still holds the bytes
    // it got, so the second test saves the tail of the file. The read after that sets gcount() to
    // 0 and ends the loop.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        bytes.append(chunk, static_cast<size_t>(in.gcount()));
        // Checked after each chunk, so an oversized file is given up at most 64 KiB past the cap.
        // A file of exactly maxBytes passes.
        if (bytes.size() > maxBytes) return std::nullopt;
    }
    return bytes;
}

// The nested shape {"error": {"message": ...}}, unlike the flat one a Refusal produces.
std::string graphError(const char* message) {
    return JSONUtils::JSONStringFromParamsDictionary(
        {{"error", Value(ValueDict{{"message", Value(message)}})}});
}

// An absent parameter reads as "", so callers treat absent and empty alike.
std::string query(const GameService::Context& c, const char* name) {
    const auto it = c.request.query.find(name);
    return it == c.request.query.end() ? std::string() : it->second;
}

// A disc in the account's own colour with a lighter rim.
std::string avatarPng(const std::string& accountId) {
    const std::string digest = digestOf(accountId);
    // Scales byte i of the digest, two hex digits, from 0..255 to 60..210, which keeps the colour
    // away from black and white: "00" gives 60, "80" gives 60 + 128 * 150 / 255 = 135, "ff" gives
    // 210.
    const auto channel = [&](size_t i) {
        return static_cast<uint8_t>(
            60 + std::strtoul(digest.substr(i * 2, 2).c_str(), nullptr, 16) * 150 / 255);
    };
    const uint8_t colour[3] = {channel(0), channel(1), channel(2)};
    const int side = 96;
    engine::Image image(side, side);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            // Measured from the pixel's centre, so the disc is symmetric: x = 0 gives -47.5 and x
            // = 95 gives 47.5.
            const float dx = x - side / 2.0f + 0.5f, dy = y - side / 2.0f + 0.5f;
            const float d = dx * dx + dy * dy;
            uint8_t* p = image.pixel(x, y);
            // d is a squared distance, hence the squared radii here and below. The rim runs from
            // radius 40 to 47, and beyond that the pixels are transparent.
            const bool rim = d > 40.0f * 40.0f;
            for (int k = 0; k < 3; ++k) {
                p[k] = rim ? static_cast<uint8_t>(colour[k] / 2 + 127) : colour[k];
            }
            p[3] = d <= 47.0f * 47.0f ? 255 : 0;
        }
    }
    const auto bytes = image.encodePng();
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

}  // namespace

// --- start-up

Value GameService::updateCheck(Context& c) {
    const auto text = readFile(config_.dataDir + "/notice.json", kMaxDataFileBytes);
    const auto notice = text ? parseObject(*text) : std::nullopt;
    // A notice that is missing, too large or not a JSON object counts as no notice, not as an
    // error.
    if (!notice) return Value(ValueDict{{"status", Value(false)}});
    // A notice speaks to the versions before its own; a game at that version or newer has
    // nothing to hear.
    const std::string offered = (*notice)["version"].asString();
    const std::string asking = query(c, "version");
    // Compared as numbers, not as text: with a notice for 1.6, a game at 1.5 gets it and one at
    // 1.6 does not. A request without a version skips the test and gets the notice.
    if (!asking.empty() &&
        std::strtod(asking.c_str(), nullptr) >= std::strtod(offered.c_str(), nullptr)) {
        return Value(ValueDict{{"status", Value(false)}});
    }
    return Value(ValueDict{{"data", *notice}});
}

// Without a readable fan.json the answer is still a success, with an empty list.
Value GameService::fanPages(Context&) {
    ValueArray pages;
    if (const auto text = readFile(config_.dataDir + "/fan.json", kMaxDataFileBytes)) {
        if (const auto file = parseObject(*text)) pages = (*file)["data"].asArray();
    }
    return Value(ValueDict{{"status", Value(true)}, {"data", Value(std::move(pages))}});
}

Value GameService::packageInfo(Context& c) {
    const auto version = readFile(config_.dataDir + "/package/version", 64);
    std::ifstream zip(config_.dataDir + "/package/models.zip");
    // The zip is opened only to see that it is there. The links go out as a pair or not at all,
    // and an empty object means there is no package.
    if (!version || !zip) return Value(ValueDict{});
    return Value(
        ValueDict{{"model", Value(c.request.baseUrl + "/gametarnwick/package/models.zip")},
                  {"model_version", Value(c.request.baseUrl + "/gametarnwick/package/version")}});
}

Value GameService::packageFile(Context& c) {
    // The prefix is cut off by length, not compared, so the route must already have matched it; a
    // shorter path would make substr throw.
    const std::string name = c.request.path.substr(std::string("/gametarnwick/package/").size());
    // Two files and nothing else: no name from the request reaches the file system.
    const bool zip = name == "models.zip";
    if (!zip && name != "version") throw Refusal{404, "no such file"};
    const auto bytes = readFile(config_.dataDir + "/package/" + (zip ? "models.zip" : "version"),
                                zip ? kMaxPackageBytes : 64);
    if (!bytes) throw Refusal{404, "no such file"};
    ServiceReply reply;
    reply.contentType = zip ? "application/zip" : "text/plain";
    reply.body = *bytes;
    // With raw set, the empty Value returned below is not the answer.
    c.raw = std::move(reply);
    return Value();
}

// --- the graph stand-in

Value GameService::graphToken(Context& c) {
    // With a valid token: that token, good for another full lifetime (the game keeps the
    // token it logged in with, so a new one would end its session). Without: a new account
    // for a name, and its first token.
    std::string id;
    std::string token = c.request.bearer;
    if (!token.empty()) {
        id = tokenAccount(c.tx, token);
        if (id.empty()) throw Refusal{401, "the access token is not valid"};
    } else {
        const auto form = [&]() -> ValueDict {
            ValueDict fields;
            std::istringstream in(c.request.body);
            std::string pair;
            while (std::getline(in, pair, '&')) {
                const size_t eq = pair.find('=');
                if (eq == std::string::npos) continue;
                std::string v = pair.substr(eq + 1);
                // Must come before the percent-decoding, or an encoded plus would turn into a
                // space too: "a+b%2Bc" becomes "a b+c". If a field is repeated, the last one wins.
                std::replace(v.begin(), v.end(), '+', ' ');
                fields[pair.substr(0, eq)] = Value(GameUtils::urldecode(v));
            }
            return fields;
        }();
        const std::string name = fields::text(Value(form), "name", 64);
        if (name.empty()) throw Refusal{400, "\"name\" is empty"};
        // "u" and 15 random hex digits: 16 characters that fit the rule for account ids.
        id = "u" + newToken().substr(0, 15);
        c.tx.putAccount({id, name, fields::optionalText(Value(form), "email", 128), "", now()});
        token = newToken();
    }
    // Both paths meet here. A token that was sent in is stored again under the same digest with a
    // new expiry, while a new one gets its first record. Only the digest goes into this record, so
    // the answer below is where the client receives a new token's text.
    c.tx.putToken({digestOf(token), id, now(), now() + config_.tokenLifetime});
    // Read back because a request that came with a token carries no name; it is known only from
    // the account.
    const auto account = c.tx.account(id);
    return Value(ValueDict{{"access_token", Value(token)},
                           {"id", Value(id)},
                           {"name", Value(account ? account->name : "")},
                           {"expires_in", Value(static_cast<int32_t>(config_.tokenLifetime))}});
}

Value GameService::graphMe(Context& c) {
    const std::string token = query(c, "access_token");
    const std::string id = token.empty() ? std::string() : tokenAccount(c.tx, token);
    const auto account = id.empty() ? std::nullopt : c.tx.account(id);
    // A missing token, an invalid one and a token whose account is gone all end here. The reply is
    // set by hand because a Refusal would give the flat error shape.
    if (!account) {
        ServiceReply reply;
        reply.status = 400;
        reply.body = graphError("Invalid OAuth access token");
        c.raw = std::move(reply);
        return Value();
    }
    return Value(ValueDict{{"id", Value(account->id)},
                           {"name", Value(account->name)},
                           {"email", Value(account->email)}});
}

// Everyone else who plays on this service is a friend; who has no record yet is invitable.
Value GameService::graphFriends(Context& c) {
    const std::string id = tokenAccount(c.tx, query(c, "access_token"));
    if (id.empty()) throw Refusal{400, "Invalid OAuth access token"};
    ValueArray friends;
    for (const Account& a : c.tx.accounts(1000)) {
        // Leaves out the caller and accounts without progress; graphInvitable picks its candidates
        // from the latter.
        if (a.id == id || !c.tx.progress(a.id)) continue;
        friends.push_back(Value(ValueDict{{"id", Value(a.id)}, {"name", Value(a.name)}}));
    }
    return Value(ValueDict{{"data", Value(std::move(friends))}});
}

Value GameService::graphInvitable(Context& c) {
    const std::string id = tokenAccount(c.tx, query(c, "access_token"));
    if (id.empty()) throw Refusal{400, "Invalid OAuth access token"};
    constexpr size_t kPage = 25;
    const std::string after = query(c, "after");
    // `after` is an index into the candidate list, which is built anew on each call. Text that is
    // not a number gives 0, the first page.
    const size_t start = after.empty() ? 0 : std::strtoul(after.c_str(), nullptr, 10);
    std::vector<Account> candidates;
    for (const Account& a : c.tx.accounts(1000)) {
        const auto standing = c.tx.standing(a.id);
        // Accounts whose standing is marked as computer have nobody behind them to invite.
        if (a.id != id && !c.tx.progress(a.id) && !(standing && standing->computer)) {
            candidates.push_back(a);
        }
    }
    ValueArray page;
    // With 60 candidates the pages start at 0, 25 and 50. The first two answers carry "after" as
    // "25" and "50"; the third has none, since 75 is past the end, and that tells the caller to
    // stop.
    for (size_t i = start; i < candidates.size() && i < start + kPage; ++i) {
        page.push_back(Value(ValueDict{{"name", Value(candidates[i].name)},
                                       {"token", Value("invite-" + candidates[i].id)},
                                       {"url", Value(pictureUrl(c, candidates[i].id))}}));
    }
    ValueDict answer{{"data", Value(std::move(page))}};
    if (start + kPage < candidates.size()) answer["after"] = Value(std::to_string(start + kPage));
    return Value(std::move(answer));
}

Value GameService::graphInvitations(Context& c) {
    const std::string id = tokenAccount(c.tx, query(c, "access_token"));
    if (id.empty()) throw Refusal{400, "Invalid OAuth access token"};
    // The invitations reach nobody (there is no message box to put them in); the answer only
    // says whether every one named someone invitable.
    bool known = false;
    const size_t start = c.request.body.find("tokens=");
    if (start != std::string::npos) {
        std::string list = c.request.body.substr(start + 7);
        list = list.substr(0, list.find('&'));
        std::istringstream in(list);
        std::string token;
        known = true;
        while (std::getline(in, token, ',')) {
            const std::string invited = GameUtils::urldecode(token);
            // Takes off the seven characters of "invite-" that graphInvitable put before the id.
            // One bad token makes the whole answer false, and so does a body without "tokens=".
            if (invited.rfind("invite-", 0) != 0 || !c.tx.account(invited.substr(7))) known = false;
        }
    }
    return Value(ValueDict{{"success", Value(known)}});
}

Value GameService::graphPicture(Context& c) {
    const std::string& path = c.request.path;
    // The id is what lies between the first 7 and the last 8 characters of the path; the route
    // must ensure that both are there.
    const std::string id = path.substr(7, path.size() - 7 - 8);
    // Checked before the cache, so that unknown ids never take up a place in it.
    if (!c.tx.account(id)) throw Refusal{404, "no such account"};
    ServiceReply reply;
    reply.contentType = "image/png";
    {
        std::lock_guard<std::mutex> lock(pictureMutex_);
        auto it = pictures_.find(id);
        if (it == pictures_.end()) {
            // Emptying the whole cache loses only time: a picture depends on nothing but the id,
            // so it can be drawn again the same.
            if (pictures_.size() > 4096) pictures_.clear();
            it = pictures_.emplace(id, avatarPng(id)).first;
        }
        // Copied while the lock is held, since another request may clear the map as soon as it is
        // released.
        reply.body = it->second;
    }
    c.raw = std::move(reply);
    return Value();
}

}  // namespace service
