// The course-server client over real loopback sockets, trusting the server the way
// the program does (through the trust call, not the test settings' CA): a trusted
// server answers; a server that fails the certificate check, a refused port, a
// held answer and a short body all end as "no answer" ("HttpStr1").
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "network/HttpClient.h"
#include "network/TrustedCertificates.h"
#include "support/LoopbackServer.h"
#include "test_http_manager_fixture.h"

using namespace cocos2d;
using namespace cocos2d::network;
using namespace std::chrono_literals;
using httptest::Calls;
using Tls = cbtest::LoopbackServer::Tls;

namespace {

const char* const kPath = "/api/v1/getCourse";
const char* const kList = R"({"code":0,"msg":"ok","data":[{"id":1101,"grade":1,"lesson":101}]})";

class HttpManagerOverSockets : public httptest::HttpManagerTest {
protected:
    void SetUp() override
    {
        HttpManagerTest::SetUp();
        clearTrustedCertificates();
        addTrustedCertificates(cbtest::testCAFile());
    }
    void TearDown() override
    {
        clearTrustedCertificates();
        HttpManagerTest::TearDown();
    }

    // Sends the course list request of grade 1 to the base address and waits for
    // its reply (the panel goes with it).
    void requestFrom(const std::string& baseUrl, Calls& calls)
    {
        http->setBaseUrl(baseUrl);
        http->sendRequest(calls.onSuccess(), calls.onFail(), "getCourse", {{"grade", "1"}, {"subject", "1"}});
        ASSERT_NE(http->loadingNode, nullptr);
        ASSERT_TRUE(cbtest::pumpUntil(stage, [&] { return http->loadingNode == nullptr; }, 20s)) << "no reply";
    }

    // Only loopback names are looked up; the test CA is not trusted by the test
    // settings, so only the trust call above can make the test servers trusted.
    cbtest::LoopbackNetwork network{cbtest::LoopbackNetwork::TestCA::NotTrusted};
};

TEST_F(HttpManagerOverSockets, ATrustedServerGetsTheFormAndItsReplyReachesTheCallback)
{
    cbtest::LoopbackServer server(Tls::Trusted);
    server.route("POST", kPath, {200, kList, "application/json"});
    Calls calls;
    requestFrom(server.url(""), calls);

    ASSERT_EQ(calls.successes.size(), 1u);
    EXPECT_EQ(calls.successes[0].first, "getCourse");
    EXPECT_EQ(calls.successes[0].second[0]["id"].asInt(), 1101);
    EXPECT_TRUE(calls.failures.empty());
    EXPECT_TRUE(boxTexts().empty());

    ASSERT_EQ(server.requestCount(), 1u);
    const cbtest::RecordedRequest got = server.requests()[0];
    EXPECT_EQ(got.method, "POST");
    EXPECT_EQ(got.path, kPath);
    EXPECT_EQ(got.body, "grade=1&subject=1");
    // The empty "token:" line is on the wire, but the server library drops header
    // lines without a value; the lines handed to the engine are checked with the
    // fake transport.
    EXPECT_EQ(got.header("Content-Type"), "application/x-www-form-urlencoded");
}

TEST_F(HttpManagerOverSockets, WhatGivesNoAnswerShowsHttpStr1AndCallsNothing)
{
    cbtest::LoopbackServer selfSigned(Tls::Untrusted), wrongHost(Tls::WrongHost), slow(Tls::Trusted);
    cbtest::RefusingPort refusing;
    for (auto* s : {&selfSigned, &wrongHost}) s->route("POST", kPath, {200, kList});
    cbtest::Reply held{200, kList};
    held.holdBeforeAnswer = 10s;
    slow.route("POST", "/held/api/v1/getCourse", held);
    cbtest::Reply cut{200, kList};
    cut.declaredLength = 4096;
    slow.route("POST", "/short/api/v1/getCourse", cut);
    HttpClient::getInstance()->setTimeoutForRead(1);  // the held answer outlasts it

    struct Case {
        const char* what;
        std::string baseUrl;
        const char* logged;  // part of the "error buffer: " line
        const cbtest::LoopbackServer* server;  // where no request may arrive; null: not checked
    };
    const std::vector<Case> cases = {
        {"self-signed certificate", selfSigned.url(""), "certificate", &selfSigned},
        {"certificate for another host", wrongHost.url(""), "certificate", &wrongHost},
        {"refused port", refusing.url(""), "error buffer: ", nullptr},
        {"held past the read time-out", slow.url("/held"), "error buffer: ", nullptr},
        {"body shorter than its length", slow.url("/short"), "error buffer: ", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        stage.run(Scene::create());
        Calls calls;
        cbtest::LogRecorder log;
        requestFrom(c.baseUrl, calls);
        EXPECT_TRUE(calls.none());
        EXPECT_EQ(boxTexts(), std::vector<std::string>{httptest::kHttpStr1});
        ASSERT_EQ(log.count("error buffer: "), 1u);
        EXPECT_EQ(log.count(c.logged), 1u) << (log.lines().empty() ? "" : log.lines().back());
        if (c.server) {
            EXPECT_EQ(c.server->requestCount(), 0u) << "refused before any request";
        }
    }
}

TEST_F(HttpManagerOverSockets, AnHttpErrorStatusIsLoggedWithoutABox)
{
    cbtest::LoopbackServer server(Tls::Trusted);
    server.route("POST", kPath, {500, R"({"code":0,"data":[]})", "application/json"});
    Calls calls;
    cbtest::LogRecorder log;
    requestFrom(server.url(""), calls);
    EXPECT_TRUE(calls.none());
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_TRUE(log.contains("error buffer: HTTP status 500"));
}

} // namespace
