#include "engine/net/HttpClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/net/HttpRequestScope.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "tests/support/HeadlessAppTest.h"
#include "tests/support/LoopbackWebService.h"

namespace {

using engine::HttpClient;
using engine::HttpRequest;
using engine::HttpResponse;
using testsupport::LoopbackWebService;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// What one call-back saw.
struct Answer {
    int calls = 0;
    HttpResponse response;
    std::thread::id thread;
};

HttpRequest::Callback recordInto(Answer& a) {
    return [&a](const HttpResponse& r) {
        ++a.calls;
        a.response = r;
        a.thread = std::this_thread::get_id();
    };
}

LoopbackWebService::Reply answer(std::string body, int status = 200, double delaySeconds = 0) {
    LoopbackWebService::Reply r;
    r.status = status;
    r.body = std::move(body);
    r.delaySeconds = delaySeconds;
    return r;
}

LoopbackWebService::Reply redirectTo(const std::string& location) {
    LoopbackWebService::Reply r;
    r.status = 302;
    r.headers = {{"Location", location}};
    return r;
}

HttpRequest get(const std::string& url, HttpRequest::Callback cb = nullptr) {
    HttpRequest r;
    r.url = url;
    r.callback = std::move(cb);
    return r;
}

// Remembers the thread it died on: a call-back's captures must be let go on the main loop.
class Probe : public engine::Ref {
public:
    explicit Probe(std::thread::id* diedOn) : diedOn_(diedOn) {}
    ~Probe() override { *diedOn_ = std::this_thread::get_id(); }

private:
    std::thread::id* diedOn_;
};

class HttpClientTest : public testsupport::HeadlessAppTest {
protected:
    void SetUp() override {
        HeadlessAppTest::SetUp();
        HttpClient::destroyInstance();
        mainThread_ = std::this_thread::get_id();
    }
    void TearDown() override {
        HttpClient::destroyInstance();
        HeadlessAppTest::TearDown();
    }

    HttpClient& client() { return *HttpClient::getInstance(); }

    // Runs frames, letting real time pass for the workers, until `done` or a generous cap.
    bool framesUntil(const std::function<bool()>& done, double capSeconds = 20) {
        const auto deadline = Clock::now() + std::chrono::duration<double>(capSeconds);
        while (!done()) {
            if (Clock::now() > deadline) return false;
            advanceFrames(1);
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }
    // Waits, without running a frame, until no transfer is on the wire.
    bool transfersFinished(double capSeconds = 20) {
        const auto deadline = Clock::now() + std::chrono::duration<double>(capSeconds);
        while (client().getRunningCount() > 0) {
            if (Clock::now() > deadline) return false;
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    LoopbackWebService server_;
    std::thread::id mainThread_;
};

TEST_F(HttpClientTest, RequestsArriveIntactAndAnswersComeBackWhole) {
    struct Case {
        const char* name;
        HttpRequest::Method method;
        std::string path;
        std::string query;
        std::string body;
    };
    const std::vector<Case> cases = {
        {"get with query", HttpRequest::Method::Get, "/minigame/index/check",
         "platform=android&version=1.0.3&appid=20", ""},
        {"post form", HttpRequest::Method::Post, "/minigame/user/insertuser", "",
         "data=SGVsbG8%2BV29ybGQ%3D%26appid%3D20"},
        {"long post form", HttpRequest::Method::Post, "/gametarnwick/log/update", "",
         "data=" + std::string(6000, 'Q') + "%2F%2B%3D"},
        {"post without body", HttpRequest::Method::Post, "/gametarnwick/main", "", ""},
    };
    const std::string answerBody = "{\"status\":true,\"text\":\"h\xC3\xA9llo \xE2\x9C\x93\"}";
    for (const auto& c : cases) server_.reply(c.path, answer(answerBody + c.name));

    std::vector<Answer> answers(cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        HttpRequest r;
        r.method = cases[i].method;
        r.url = server_.url(cases[i].path + (cases[i].query.empty() ? "" : "?" + cases[i].query));
        r.body = cases[i].body;
        r.tag = cases[i].name;
        r.callback = recordInto(answers[i]);
        client().send(std::move(r));
    }
    ASSERT_TRUE(framesUntil([&] {
        for (const auto& a : answers) {
            if (a.calls == 0) return false;
        }
        return true;
    }));

    const auto seen = server_.requests();
    ASSERT_EQ(seen.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const Answer& a = answers[i];
        EXPECT_EQ(a.calls, 1);
        EXPECT_TRUE(a.response.succeeded) << a.response.error;
        EXPECT_EQ(a.response.statusCode, 200);
        EXPECT_EQ(a.response.body, answerBody + c.name);
        EXPECT_EQ(a.response.tag, c.name);
        bool found = false;
        for (const auto& s : seen) {
            if (s.path != c.path) continue;
            found = true;
            EXPECT_EQ(s.method, c.method == HttpRequest::Method::Get ? "GET" : "POST");
            EXPECT_EQ(s.query, c.query);
            EXPECT_EQ(s.body, c.body);
        }
        EXPECT_TRUE(found);
    }
}

TEST_F(HttpClientTest, AnswersRunOnTheMainLoopAndOnlyWhenFramesRun) {
    server_.reply("/ping", answer("pong"));
    Answer a;
    client().send(get(server_.url("/ping"), recordInto(a)));

    ASSERT_TRUE(transfersFinished());
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(a.calls, 0) << "an answer ran outside a frame";

    advanceFrames(1);
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(a.thread, mainThread_);
    EXPECT_EQ(a.response.body, "pong");
    advanceFrames(5);
    EXPECT_EQ(a.calls, 1);
}

TEST_F(HttpClientTest, EveryFailureComesInTheFailureForm) {
    client().setMaxBodySize(1000);
    client().setTimeoutForRead(1);
    server_.reply("/error500", answer("{\"error\":\"boom\"}", 500));
    server_.reply("/empty", answer(""));
    server_.reply("/too-big", answer(std::string(1001, 'x')));
    server_.reply("/slow", answer("late", 200, 4));
    server_.reply("/to-ftp", redirectTo("ftp://127.0.0.1/x"));
    server_.reply("/to-file", redirectTo("file:///etc/passwd"));
    std::string closedPort;
    {
        LoopbackWebService gone;
        closedPort = gone.url("/anything");
    }

    struct Case {
        const char* name;
        std::string url;
        long status;
        std::vector<std::string> headers;
    };
    const std::vector<Case> cases = {
        {"no server", closedPort, 0, {}},
        {"status 500", server_.url("/error500"), 500, {}},
        {"empty body", server_.url("/empty"), 200, {}},
        {"body over the cap", server_.url("/too-big"), 200, {}},
        {"slower than the read time-out", server_.url("/slow"), 0, {}},
        {"redirect to ftp", server_.url("/to-ftp"), 302, {}},
        {"redirect to a file", server_.url("/to-file"), 302, {}},
        {"file address", "file:///etc/hostname", 0, {}},
        {"header with a line break", server_.url("/empty"), 0, {"X-A: b\r\nX-Injected: 1"}},
        {"not an address", "", 0, {}},
    };
    std::vector<Answer> answers(cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        HttpRequest r = get(cases[i].url, recordInto(answers[i]));
        r.headers = cases[i].headers;
        r.tag = cases[i].name;
        client().send(std::move(r));
    }
    ASSERT_TRUE(framesUntil([&] {
        for (const auto& a : answers) {
            if (a.calls == 0) return false;
        }
        return true;
    }));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const HttpResponse& r = answers[i].response;
        EXPECT_EQ(answers[i].calls, 1);
        EXPECT_FALSE(r.succeeded);
        EXPECT_EQ(r.statusCode, cases[i].status);
        EXPECT_TRUE(r.body.empty()) << r.body;
        EXPECT_FALSE(r.error.empty());
        EXPECT_EQ(r.tag, cases[i].name);
    }
    for (const auto& seen : server_.requests()) EXPECT_NE(seen.path, "/x");
}

TEST_F(HttpClientTest, AnswersAtTheEdgeOfTheRulesSucceed) {
    client().setMaxBodySize(1000);
    server_.reply("/at-cap", answer(std::string(1000, 'y')));
    server_.reply("/plain", answer("landed"));
    server_.reply("/to-http", redirectTo(server_.url("/plain")));
    server_.reply("/created", answer("{}", 201));

    struct Case {
        const char* path;
        long status;
        std::string body;
    };
    const std::vector<Case> cases = {
        {"/at-cap", 200, std::string(1000, 'y')},
        {"/to-http", 200, "landed"},
        {"/created", 201, "{}"},
    };
    std::vector<Answer> answers(cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        client().send(get(server_.url(cases[i].path), recordInto(answers[i])));
    }
    ASSERT_TRUE(framesUntil([&] {
        for (const auto& a : answers) {
            if (a.calls == 0) return false;
        }
        return true;
    }));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].path);
        EXPECT_TRUE(answers[i].response.succeeded) << answers[i].response.error;
        EXPECT_EQ(answers[i].response.statusCode, cases[i].status);
        EXPECT_EQ(answers[i].response.body, cases[i].body);
    }
}

TEST_F(HttpClientTest, AChangedReadTimeoutAppliesToTheNextRequestOnly) {
    server_.reply("/slow", answer("late", 200, 3));
    Answer patient, hasty, patientAgain;

    client().setTimeoutForRead(10);
    client().send(get(server_.url("/slow"), recordInto(patient)));
    ASSERT_TRUE(server_.waitForRequests(1, 10s));
    client().setTimeoutForRead(1);
    client().send(get(server_.url("/slow"), recordInto(hasty)));
    ASSERT_TRUE(framesUntil([&] { return patient.calls && hasty.calls; }));
    EXPECT_TRUE(patient.response.succeeded) << patient.response.error;
    EXPECT_EQ(patient.response.body, "late");
    EXPECT_FALSE(hasty.response.succeeded);

    client().setTimeoutForRead(10);
    client().send(get(server_.url("/slow"), recordInto(patientAgain)));
    ASSERT_TRUE(framesUntil([&] { return patientAgain.calls > 0; }));
    EXPECT_TRUE(patientAgain.response.succeeded) << patientAgain.response.error;
}

// Stands in for the network to see which limits each request was sent with.
class RecordingTransport : public engine::HttpTransport {
public:
    explicit RecordingTransport(std::vector<engine::HttpLimits>* seen) : seen_(seen) {}
    HttpResponse perform(const HttpRequest&, const engine::HttpLimits& limits) override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            seen_->push_back(limits);
        }
        HttpResponse r;
        r.succeeded = true;
        r.statusCode = 200;
        r.body = "ok";
        return r;
    }
    void abortAll() override {}

private:
    std::mutex mutex_;
    std::vector<engine::HttpLimits>* seen_;
};

TEST_F(HttpClientTest, TimeoutsSwitchedAtRunTimeReachTheNextRequest) {
    std::vector<engine::HttpLimits> seen;
    HttpClient::createInstance(std::make_unique<RecordingTransport>(&seen));

    struct Step {
        int connect;
        int read;
        int expectConnect;
        int expectRead;
    };
    // The loading screen's 5 s during start-up, then 10 s for play; nonsense is clamped.
    const std::vector<Step> steps = {{5, 5, 5, 5}, {10, 10, 10, 10}, {5, 10, 5, 10}, {0, -3, 1, 1}};
    EXPECT_EQ(client().getTimeoutForConnect(), 10);
    EXPECT_EQ(client().getTimeoutForRead(), 10);
    EXPECT_EQ(client().getTimeoutForTotal(), 60);
    EXPECT_EQ(client().getMaxBodySize(), 4u * 1024 * 1024);
    for (const auto& s : steps) {
        client().setTimeoutForConnect(s.connect);
        client().setTimeoutForRead(s.read);
        Answer a;
        client().send(get("http://example.invalid/", recordInto(a)));
        ASSERT_TRUE(framesUntil([&] { return a.calls > 0; }));
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.back().connectSeconds, s.expectConnect);
        EXPECT_EQ(seen.back().readSeconds, s.expectRead);
        EXPECT_EQ(seen.back().totalSeconds, 60);
    }
}

TEST_F(HttpClientTest, AGoneOwnerRunsNothingEvenWhenItsAnswerArrivesLater) {
    enum class Moment { BeforeTheAnswer, AnswerWaitingForAFrame };
    server_.reply("/slow", answer("late", 200, 0.3));
    for (Moment moment : {Moment::BeforeTheAnswer, Moment::AnswerWaitingForAFrame}) {
        SCOPED_TRACE(moment == Moment::BeforeTheAnswer ? "before" : "waiting");
        std::thread::id probeDiedOn;
        bool ownerRan = false;
        Answer bystander;
        auto owner = std::make_unique<engine::HttpRequestScope>();
        {
            engine::RefPtr<Probe> probe = engine::makeRef<Probe>(&probeDiedOn);
            owner->send(get(server_.url("/slow"),
                            [&ownerRan, probe](const HttpResponse&) { ownerRan = true; }));
        }
        client().send(get(server_.url("/slow"), recordInto(bystander)));

        if (moment == Moment::AnswerWaitingForAFrame) {
            ASSERT_TRUE(transfersFinished());
        }
        owner.reset();
        ASSERT_TRUE(framesUntil([&] { return bystander.calls > 0; }));
        ASSERT_TRUE(transfersFinished());
        advanceFrames(5);

        EXPECT_FALSE(ownerRan);
        EXPECT_TRUE(bystander.response.succeeded);
        EXPECT_EQ(probeDiedOn, mainThread_);
    }
}

TEST_F(HttpClientTest, CancellingAScopeDropsWhatWasSentSoFarOnly) {
    server_.reply("/a", answer("a", 200, 0.2));
    engine::HttpRequestScope scope;
    Answer early, late;
    scope.send(get(server_.url("/a"), recordInto(early)));
    scope.cancel();
    scope.send(get(server_.url("/a"), recordInto(late)));
    ASSERT_TRUE(framesUntil([&] { return late.calls > 0; }));
    ASSERT_TRUE(transfersFinished());
    advanceFrames(5);
    EXPECT_EQ(early.calls, 0);
    EXPECT_TRUE(late.response.succeeded);
    EXPECT_EQ(server_.requests().size(), 2u) << "cancelling must not stop the request itself";
}

TEST_F(HttpClientTest, CancelAllDropsEveryPendingCallBackAndTheClientGoesOn) {
    server_.reply("/a", answer("a", 200, 0.2));
    server_.reply("/b", answer("b"));
    Answer inFlight, answered, after;
    client().send(get(server_.url("/a"), recordInto(inFlight)));
    client().send(get(server_.url("/b"), recordInto(answered)));
    ASSERT_TRUE(server_.waitForRequests(2, 10s));
    client().cancelAll();
    client().send(get(server_.url("/b"), recordInto(after)));
    ASSERT_TRUE(framesUntil([&] { return after.calls > 0; }));
    ASSERT_TRUE(transfersFinished());
    advanceFrames(5);
    EXPECT_EQ(inFlight.calls, 0);
    EXPECT_EQ(answered.calls, 0);
    EXPECT_EQ(after.response.body, "b");
}

TEST_F(HttpClientTest, DestroyingTheClientWithRequestsInFlightIsClean) {
    server_.reply("/hang", answer("never", 200, 30));
    server_.reply("/b", answer("b"));
    std::thread::id probeDiedOn;
    int ran = 0;
    {
        engine::RefPtr<Probe> probe = engine::makeRef<Probe>(&probeDiedOn);
        for (int i = 0; i < 3; ++i) {
            client().send(get(server_.url("/hang"), [&ran, probe](const HttpResponse&) { ++ran; }));
        }
    }
    ASSERT_TRUE(server_.waitForRequests(3, 10s));

    const auto start = Clock::now();
    HttpClient::destroyInstance();
    // Far below the 10 s read time-out: the transfers were stopped, not sat out.
    EXPECT_LT(Clock::now() - start, 5s);
    EXPECT_EQ(probeDiedOn, mainThread_);
    advanceFrames(10);
    EXPECT_EQ(ran, 0);

    Answer again;
    client().send(get(server_.url("/b"), recordInto(again)));
    ASSERT_TRUE(framesUntil([&] { return again.calls > 0; }));
    EXPECT_TRUE(again.response.succeeded);
}

TEST_F(HttpClientTest, AnswersOfAnEndedDirectorNeverReachTheNextOne) {
    server_.reply("/slow", answer("late", 200, 0.3));
    server_.reply("/b", answer("b"));
    int oldRan = 0;
    client().send(get(server_.url("/slow"), [&oldRan](const HttpResponse&) { ++oldRan; }));
    ASSERT_TRUE(server_.waitForRequests(1, 10s));

    engine::Director::destroyInstance();
    director().setRenderer(&renderer());
    director().runWithScene(engine::Scene::create());
    ASSERT_TRUE(transfersFinished());
    Answer fresh;
    client().send(get(server_.url("/b"), recordInto(fresh)));
    ASSERT_TRUE(framesUntil([&] { return fresh.calls > 0; }));
    advanceFrames(5);
    EXPECT_EQ(oldRan, 0);
    EXPECT_TRUE(fresh.response.succeeded);
}

TEST_F(HttpClientTest, CallBacksMaySendMoreAndEvenEndTheClient) {
    server_.reply("/a", answer("a"));
    Answer chained;
    client().send(get(server_.url("/a"), [&](const HttpResponse&) {
        client().send(get(server_.url("/a"), recordInto(chained)));
    }));
    ASSERT_TRUE(framesUntil([&] { return chained.calls > 0; }));
    EXPECT_EQ(chained.response.body, "a");

    // Two answers delivered in the same frame; the first one ends the client.
    int ran = 0;
    for (int i = 0; i < 2; ++i) {
        client().send(get(server_.url("/a"), [&ran](const HttpResponse&) {
            ++ran;
            HttpClient::destroyInstance();
        }));
    }
    ASSERT_TRUE(transfersFinished());
    advanceFrames(3);
    EXPECT_EQ(ran, 1);
}

}  // namespace
