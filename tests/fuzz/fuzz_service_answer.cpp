// Every answer the game's web service and the graph service can send, to every reader of one.
// The first byte of the input picks the HTTP status, the rest is the body.
//
// The readers of ServiceAnswer: only a 200 with a body that parses counts as received, and the
// ranking rows always have the screens' form. Then UserManager's handlers, each request of the
// battle service, the rankings, the token check, the server copy of the record and the
// account registration answered with that same body: each operation that promises one
// notification posts exactly one, and the record stays within its limits whatever came.

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "data/NotificationNames.h"
#include "engine/net/HttpClient.h"
#include "engine/notify/NotificationCenter.h"
#include "engine/storage/FileUtils.h"
#include "online/ServiceAnswer.h"
#include "online/UserManager.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

// Answers every request at once with the input's status and body.
class CannedAnswers : public engine::HttpTransport {
public:
    engine::HttpResponse perform(const engine::HttpRequest&, const engine::HttpLimits&) override {
        engine::HttpResponse response;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            response = answer_;
        }
        ++answered_;
        return response;
    }
    void abortAll() override {}

    void set(long status, std::string body) {
        std::lock_guard<std::mutex> lock(mutex_);
        answer_.succeeded = true;
        answer_.statusCode = status;
        answer_.body = std::move(body);
    }
    int answered() const { return answered_.load(); }

private:
    std::mutex mutex_;
    engine::HttpResponse answer_;
    std::atomic<int> answered_{0};
};

CannedAnswers* transport = nullptr;

long statusOf(uint8_t byte) {
    static const long statuses[] = {200, 200, 200, 400, 500, 404, 204, 0};
    return statuses[byte & 7];
}

void checkReaders(long status, std::string_view body) {
    engine::HttpResponse response;
    response.succeeded = status >= 200 && status < 300 && !body.empty();
    response.statusCode = status;
    if (response.succeeded) response.body = std::string(body);
    const auto answer = ServiceAnswer::received(response);
    if (!answer) return;
    fuzz::check(status == 200 && !body.empty(), "an answer counted that was not a 200 with a body");

    const engine::Value& root = *answer;
    const engine::Value& entries = root.isDictionary() ? root["ranking"] : root;
    const engine::Value rows = ServiceAnswer::rankingRows(entries, "point", "username", "avatar");
    fuzz::check(rows.isArray(), "ranking rows that are no list");
    fuzz::check(!entries.isArray() || rows.asArray().size() <= entries.asArray().size(),
                "more rows than entries");
    for (const auto& row : rows.asArray()) {
        fuzz::check(row.isDictionary() && row["score"].isInt() && row["name"].isString() &&
                        row["image"].isString(),
                    "a ranking row of the wrong form");
    }
    if (root.isDictionary()) {
        for (const auto& [key, value] : root.asDictionary()) {
            if (value.isInt()) {
                fuzz::check(ServiceAnswer::number(value) == value.asInt(), "a number misread", key);
            }
            fuzz::check(ServiceAnswer::isTrue(value) == (value.isBool() && value.asBool()),
                        "something other than a JSON true read as true", key);
        }
    }
}

UserManager& startManager() {
    fuzz::startDirector();
    engine::FileUtils::getInstance()->setWritablePath(fuzz::scratchFolder());
    auto owned = std::make_unique<CannedAnswers>();
    transport = owned.get();
    engine::HttpClient::createInstance(std::move(owned));
    UserManager& manager = *UserManager::getInstance();
    manager.setWebServiceUrl("http://127.0.0.1:9");
    manager.setGraphServiceUrl("http://127.0.0.1:9/graph");
    manager.loadLocalUser();
    return manager;
}

// Operations that post their notification once whatever the answer.
constexpr const char* kOncePerCall[] = {
    NotificationNames::kGetListBattle,       NotificationNames::kGetStartBattle,
    NotificationNames::kGetEndBattle,        NotificationNames::kGetRewardBattle,
    NotificationNames::kGetTopRankingBattle, NotificationNames::kGetBattleHistory,
    NotificationNames::kGetBattleHonor,      NotificationNames::kGetTopRanking,
    NotificationNames::kVerifyAccessToken,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const long status = statusOf(data[0]);
    const std::string_view body = fuzz::text(data + 1, size - 1);
    checkReaders(status, body);

    static UserManager& manager = startManager();
    transport->set(status, std::string(body));
    UserDataModel& record = *manager.getUserDataModel();
    record.setID("u-1");
    record.setToken("tok-1");

    std::map<std::string, int> posts;
    std::vector<engine::ObserverHandle> observers;
    for (const char* name : NotificationNames::kAll) {
        observers.push_back(engine::NotificationCenter::getInstance()->observe(
            name, [&posts, name](const engine::Value&) { ++posts[name]; }));
    }
    const int before = transport->answered();
    manager.getListBattle();
    manager.getStartBattleInfo("opp-1");
    manager.getBattleKeepAlive("opp-1");
    manager.getEndBattleInfo("opp-1", 1);
    manager.getListReward();
    manager.getBattleRanking();
    manager.getBattleHistory();
    manager.getBattleHonor();
    manager.getTopRanking(kGameModeEndless);
    manager.getTopRankingInCampaignMode(1, engine::Value(engine::ValueArray{}), 1, 1);
    manager.verifyFacebookToken();
    manager.getUserDataFromServer();

    auto allPosted = [&] {
        for (const char* name : kOncePerCall) {
            if (posts[name] < 1) return false;
        }
        return true;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!allPosted() || transport->answered() - before < 12) {
        fuzz::check(std::chrono::steady_clock::now() < deadline, "an answer was never handled");
        fuzz::runFrames(1);
        std::this_thread::yield();
    }
    // Answers that lead to more requests (a server copy that is older is uploaded) settle.
    for (int quiet = 0; quiet < 3;) {
        const int seen = transport->answered();
        fuzz::runFrames(1);
        std::this_thread::sleep_for(std::chrono::microseconds(50));
        quiet = transport->answered() == seen ? quiet + 1 : 0;
    }
    for (const char* name : kOncePerCall) {
        fuzz::check(posts[name] == 1, "an operation posted more than once", name);
    }

    const UserDataModel& after = *manager.getUserDataModel();
    fuzz::check(after.getLife() >= 0 && after.getGem() >= 0, "negative lives or gems kept");
    fuzz::check(after.getItemList().size() <= UserDataModel::kMaxChosenItems,
                "too many chosen items kept");
    return 0;
}
