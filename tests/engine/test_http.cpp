// HttpClient against a loopback HTTPS server, and its fake transport.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "cocos2d.h"
#include "network/NetworkTesting.h"
#include "support/LoopbackServer.h"
#include "support/Stage.h"

using namespace cocos2d;
using namespace cocos2d::network;
using namespace std::chrono_literals;

namespace {

// What the callback of one request saw.
struct Seen {
    // Doubles as the arrival flag: waitForAll treats zero as still waiting, and the tests later
    // check that it is exactly 1, so a repeated callback shows up too.
    int calls = 0;
    bool succeed = false;
    // Stays 0 until the callback runs. The tests expect the HTTP status here, or -1 when no
    // complete answer came back, as after a refused connection or a time-out.
    long code = 0;
    std::string error;
    std::string body;
    std::string tag;
};

// Gives each test its own stage and loopback network, while the HttpClient comes from getInstance
// and is shared by all of them. Whatever a test changes on the client therefore has to be put back
// in TearDown.
class Http : public ::testing::Test {
protected:
    // Restores the client settings that OutcomeTable lowers to a 2 second read time-out and a 4000
    // byte limit. GoogleTest also runs this after a failed ASSERT, so a test that stops early
    // doesn't pass its limits on to the next one.
    void TearDown() override
    {
        client->setTimeoutForConnect(15);
        client->setTimeoutForRead(60);
        client->setResponseSizeLimit(64u * 1024u * 1024u);
    }

    // Sends a request and releases it at once, as the program does.
    void send(Seen& seen, const std::string& url, HttpRequest::Type type = HttpRequest::Type::GET,
              const std::string& body = "", const std::vector<std::string>& headers = {}, const char* tag = "tag")
    {
        auto* request = new HttpRequest();
        request->setUrl(url);
        request->setRequestType(type);
        // Pointer and size are passed together so that a body with a zero byte in it keeps its
        // full length.
        request->setRequestData(body.data(), body.size());
        request->setHeaders(headers);
        request->setTag(tag);
        // The callback writes through a reference, so the Seen must stay alive and in place until
        // the request is answered or abandoned. A failed ASSERT in here leaves only the lambda,
        // before the count goes up, and the waiting test then runs into its limit.
        request->setResponseCallback([&seen](HttpClient*, HttpResponse* response) {
            ASSERT_NE(response, nullptr);
            ++seen.calls;
            seen.succeed = response->isSucceed();
            seen.code = response->getResponseCode();
            seen.error = response->getErrorBuffer();
            seen.body = response->getResponseDataString();
            seen.tag = response->getHttpRequest()->getTag();
        });
        client->send(request);
        request->release();
    }

    // Runs ticks on the stage until each listed Seen has had a callback, and gives false if the
    // limit passes first. Callers assert the result, because the fields mean nothing before the
    // callback. The default of 15 seconds leaves room for the 2 second read time-out in
    // OutcomeTable.
    bool waitForAll(const std::vector<Seen*>& all, std::chrono::milliseconds limit = 15s)
    {
        return cbtest::pumpUntil(
            stage,
            [&] {
                for (const Seen* s : all)
                    if (s->calls == 0) return false;
                return true;
            },
            limit);
    }

    // Members are built in this order and destroyed in reverse, so the stage exists before the
    // network and the client lookup, and outlasts the network.
    cbtest::Stage stage;
    cbtest::LoopbackNetwork network;
    HttpClient* client = HttpClient::getInstance();
};

TEST_F(Http, PostArrivesWithExactBodyAndAnswersAtALaterTick)
{
    cbtest::LoopbackServer server;
    server.route("POST", "/grades", {200, "{\"code\":0}"});

    Seen seen;
    // The header list mixes an empty value, an ordinary header and one with a line break inside
    // its value; the last two are checked on the server's side below.
    send(seen, server.url("/grades"), HttpRequest::Type::POST, "grade=2&subject=1",
         {"token:", "X-Client: classroom", "X-Note: a\r\nX-Injected: 1"}, "GradeList");
    EXPECT_EQ(seen.calls, 0) << "never inside send";

    // The server answers while no tick runs: the callback waits for one.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (server.requestCount() == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
    // The request has been recorded by now, but its answer may still be on the way. The pause
    // gives it time to arrive, so that zero calls shows the callback waiting for a tick and not
    // merely a slow answer.
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(seen.calls, 0) << "only during a tick";

    ASSERT_TRUE(waitForAll({&seen}));
    EXPECT_TRUE(seen.succeed);
    EXPECT_EQ(seen.code, 200);
    EXPECT_EQ(seen.body, "{\"code\":0}");
    EXPECT_EQ(seen.tag, "GradeList");

    // An ASSERT, since the next line reads element 0 and must not run on an empty list.
    ASSERT_EQ(server.requestCount(), 1u);
    const cbtest::RecordedRequest got = server.requests()[0];
    EXPECT_EQ(got.method, "POST");
    EXPECT_EQ(got.body, "grade=2&subject=1");
    EXPECT_EQ(got.header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(got.header("X-Client"), "classroom");
    // A line break ends a header line; it cannot smuggle in another header.
    EXPECT_EQ(got.header("X-Note"), "a");
    EXPECT_FALSE(got.hasHeader("X-Injected"));

    // Ticks go on for a while after the first callback, so that a second one would have the chance
    // to appear.
    cbtest::pumpFor(stage, 100ms);
    EXPECT_EQ(seen.calls, 1) << "exactly one callback";
}

TEST_F(Http, RequestsInFlightTogetherEachGetTheirOwnAnswer)
{
    cbtest::LoopbackServer server;
    struct Case {
        HttpRequest::Type type;
        const char* method;
        std::string body;
    };
    // Each case has its own method, which picks the route and names the answer. The PUT body needs
    // its explicit length: 5 characters, the zero byte and 9 more make 15, while a plain C string
    // would end after "bytes".
    const std::vector<Case> cases = {
        {HttpRequest::Type::GET, "GET", ""},
        {HttpRequest::Type::POST, "POST", "a=1"},
        {HttpRequest::Type::PUT, "PUT", std::string("bytes\0with zero", 15)},
        {HttpRequest::Type::DELETE, "DELETE", ""},
    };
    for (const auto& c : cases) {
        cbtest::Reply reply{200, std::string("answer for ") + c.method};
        // Every answer waits, so that all requests are in flight at once.
        reply.holdBeforeAnswer = 300ms;
        server.route(c.method, "/item", reply);
    }
    // Sized once before the first send, because the callbacks keep references to the elements and
    // a growing vector would move them.
    std::vector<Seen> seen(cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        send(seen[i], server.url("/item"), cases[i].type, cases[i].body, {}, cases[i].method);
    }
    ASSERT_TRUE(waitForAll({&seen[0], &seen[1], &seen[2], &seen[3]}));

    const auto recorded = server.requests();
    ASSERT_EQ(recorded.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].method);
        EXPECT_EQ(seen[i].calls, 1);
        EXPECT_TRUE(seen[i].succeed);
        EXPECT_EQ(seen[i].body, std::string("answer for ") + cases[i].method);
        EXPECT_EQ(seen[i].tag, cases[i].method);
        int matching = 0;
        // The requests may arrive in any order, so each case is searched for among all the records
        // instead of by index. A total of 1 rules out both a lost and a doubled request.
        for (const auto& r : recorded) matching += r.method == cases[i].method && r.body == cases[i].body ? 1 : 0;
        EXPECT_EQ(matching, 1);
    }
}

TEST_F(Http, OutcomeTable)
{
    cbtest::LoopbackServer server;
    cbtest::LoopbackServer plain(cbtest::LoopbackServer::Tls::Plain);
    cbtest::RefusingPort refusing;
    server.route("GET", "/ok", {200, "hello"});
    server.route("GET", "/empty", {204, ""});
    server.route("GET", "/fail", {500, "oops"});
    cbtest::Reply moved{302, ""};
    // Points at a route that answers 200 with "hello", so following the redirect would change the
    // 302 that the table expects.
    moved.headers = {{"Location", "/ok"}};
    server.route("GET", "/moved", moved);
    cbtest::Reply toPlain{302, ""};
    toPlain.headers = {{"Location", plain.url("/leak")}};
    server.route("GET", "/to-plain", toPlain);
    // This route exists so that a followed redirect would succeed and be recorded, which the loop
    // at the end of the test looks for.
    plain.route("GET", "/leak", {200, "leaked"});
    cbtest::Reply hang{200, "late"};
    // Held far longer than the 2 second read time-out set below, so the client gives up first.
    hang.holdBeforeAnswer = 10s;
    server.route("GET", "/hang", hang);
    cbtest::Reply shortBody{200, "0123456789"};
    // Announces 100 bytes while the body has 10, so the answer ends 90 bytes early.
    shortBody.declaredLength = 100;
    server.route("GET", "/short", shortBody);
    server.route("GET", "/large", {200, std::string(5000, 'x')});
    plain.route("GET", "/ok", {200, "plain"});

    // With these limits the 10 second answer times out and the 5000 byte body is too large, while
    // the other bodies in the table stay far below 4000 bytes.
    client->setTimeoutForRead(2);
    client->setResponseSizeLimit(4000);

    struct Case {
        const char* name;
        std::string url;
        bool succeed;
        long code;
        std::string body;
        std::string error;  // "" = any non-empty text when the code is -1
    };
    const std::vector<Case> cases = {
        {"200", server.url("/ok"), true, 200, "hello", ""},
        {"204", server.url("/empty"), true, 204, "", ""},
        {"500", server.url("/fail"), false, 500, "oops", "HTTP status 500"},
        {"404", server.url("/nothing"), false, 404, "", "HTTP status 404"},
        {"redirect is not followed", server.url("/moved"), false, 302, "", "HTTP status 302"},
        {"redirect to plain http is not followed", server.url("/to-plain"), false, 302, "", "HTTP status 302"},
        {"plain http", plain.url("/ok"), true, 200, "plain", ""},
        {"refused connection", refusing.url("/ok"), false, -1, "", ""},
        {"unknown host", "https://nohost.invalid/ok", false, -1, "", ""},
        {"time-out", server.url("/hang"), false, -1, "", ""},
        {"body shorter than Content-Length", server.url("/short"), false, -1, "", ""},
        {"body over the size limit", server.url("/large"), false, -1, "", ""},
        {"other scheme", "ftp://127.0.0.1:21/file", false, -1, "", ""},
    };
    std::vector<Seen> seen(cases.size());
    std::vector<Seen*> all;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        send(seen[i], cases[i].url);
        all.push_back(&seen[i]);
    }
    ASSERT_TRUE(waitForAll(all));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(seen[i].calls, 1);
        EXPECT_EQ(seen[i].succeed, cases[i].succeed);
        EXPECT_EQ(seen[i].code, cases[i].code);
        // With -1 there is no complete answer, so the table makes no promise about the body.
        if (cases[i].code != -1) {
            EXPECT_EQ(seen[i].body, cases[i].body);
        }
        if (cases[i].succeed) {
            EXPECT_EQ(seen[i].error, "");
        } else if (!cases[i].error.empty()) {
            EXPECT_EQ(seen[i].error, cases[i].error);
        } else {
            EXPECT_FALSE(seen[i].error.empty());
        }
    }
    for (const auto& r : plain.requests()) EXPECT_NE(r.path, "/leak") << "a redirect was followed to plain http";
}

TEST_F(Http, TlsRefusesUntrustedAndWrongHostCertificates)
{
    using Tls = cbtest::LoopbackServer::Tls;
    cbtest::LoopbackServer trusted(Tls::Trusted), untrusted(Tls::Untrusted), wrongHost(Tls::WrongHost);
    // All three servers offer the same route and answer, which leaves the certificate as the only
    // difference between the requests.
    for (auto* s : {&trusted, &untrusted, &wrongHost}) s->route("GET", "/courses", {200, "[]"});

    Seen good, selfSigned, otherName;
    send(good, trusted.url("/courses"));
    send(selfSigned, untrusted.url("/courses"));
    send(otherName, wrongHost.url("/courses"));
    ASSERT_TRUE(waitForAll({&good, &selfSigned, &otherName}));

    EXPECT_TRUE(good.succeed);
    for (const Seen* refused : {&selfSigned, &otherName}) {
        EXPECT_FALSE(refused->succeed);
        EXPECT_EQ(refused->code, -1);
        // Refused by the certificate check, not by some other handshake problem.
        EXPECT_NE(refused->error.find("certificate"), std::string::npos) << refused->error;
    }
    // The refused handshakes never got as far as a request.
    EXPECT_EQ(untrusted.requestCount(), 0u);
    EXPECT_EQ(wrongHost.requestCount(), 0u);
}

TEST_F(Http, PendingRequestsAreAbandonedAtShutdown)
{
    cbtest::LoopbackServer server;
    cbtest::Reply hang{200, "late"};
    hang.holdBeforeAnswer = 10s;
    server.route("GET", "/hang", hang);

    bool called = false;
    // Built by hand instead of through send, because the test keeps its own reference to read the
    // count after the shutdown.
    auto* request = new HttpRequest();
    request->setUrl(server.url("/hang"));
    request->setRequestType(HttpRequest::Type::GET);
    request->setResponseCallback([&called](HttpClient*, HttpResponse*) { called = true; });
    client->send(request);
    // Waits until the server has recorded the request, so the reset hits one that is truly in
    // flight. Its answer is not due for 10 seconds.
    ASSERT_TRUE(cbtest::pumpUntil(stage, [&] { return server.requestCount() == 1; }, 10s));

    Director::getInstance()->reset();
    EXPECT_EQ(client->getPendingCount(), 0u);
    EXPECT_EQ(request->getReferenceCount(), 1u) << "the client let go of the request";
    // Ticks after the reset show that abandoning a request isn't itself reported through the
    // callback.
    cbtest::pumpFor(stage, 200ms);
    EXPECT_FALSE(called);
    request->release();
}

TEST(HttpFake, RecordsRequestsAndDeliversAnswersAtTheNextTick)
{
    cbtest::Stage stage;
    cbtest::LoopbackNetwork network;  // nothing leaves the machine, even by mistake
    HttpClient* client = HttpClient::getInstance();
    // Declared outside the block, so the results can still be read after the fake is gone.
    std::vector<Seen> seen(3);
    {
        // The inner block sets the lifetime of the fake: its end, with request 2 still unanswered,
        // is part of what is tested.
        FakeHttpTransport fake;
        const std::vector<std::pair<HttpRequest::Type, std::string>> sent = {
            {HttpRequest::Type::POST, "grade=2&subject=1"}, {HttpRequest::Type::GET, ""}, {HttpRequest::Type::GET, ""}};
        for (std::size_t i = 0; i < sent.size(); ++i) {
            auto* request = new HttpRequest();
            request->setUrl("https://courses.invalid/api/" + std::to_string(i));
            request->setRequestType(sent[i].first);
            request->setRequestData(sent[i].second.data(), sent[i].second.size());
            request->setHeaders({"token:"});
            request->setTag(("req" + std::to_string(i)).c_str());
            Seen* s = &seen[i];
            request->setResponseCallback([s](HttpClient*, HttpResponse* response) {
                ++s->calls;
                s->succeed = response->isSucceed();
                s->code = response->getResponseCode();
                s->error = response->getErrorBuffer();
                s->body = response->getResponseDataString();
                s->tag = response->getHttpRequest()->getTag();
            });
            client->send(request);
            request->release();
        }
        ASSERT_EQ(fake.count(), 3u);
        const auto first = fake.request(0);
        EXPECT_EQ(first.url, "https://courses.invalid/api/0");
        EXPECT_EQ(first.method, HttpRequest::Type::POST);
        EXPECT_EQ(first.body, "grade=2&subject=1");
        EXPECT_EQ(first.headers, std::vector<std::string>{"token:"});
        EXPECT_EQ(first.tag, "req0");

        // Requests are addressed by the order they were sent in: 0 gets an answer, 1 a failure and
        // 2 nothing. The refused second answer to 0 has no body, so the body check after the tick
        // also shows that the first answer was kept.
        EXPECT_TRUE(fake.respond(0, 200, "{\"code\":0}"));
        EXPECT_TRUE(fake.fail(1, "Could not resolve host"));
        EXPECT_FALSE(fake.respond(0, 200)) << "answered once only";
        EXPECT_EQ(seen[0].calls, 0);
        stage.step();
        EXPECT_EQ(seen[0].calls, 1);
        EXPECT_TRUE(seen[0].succeed);
        EXPECT_EQ(seen[0].body, "{\"code\":0}");
        EXPECT_EQ(seen[0].tag, "req0");
        EXPECT_EQ(seen[1].calls, 1);
        EXPECT_EQ(seen[1].code, -1);
        EXPECT_EQ(seen[1].error, "Could not resolve host");
        // Three sent, two settled by the tick, one left.
        EXPECT_EQ(client->getPendingCount(), 1u);
    }
    // The request never answered is abandoned with the fake.
    EXPECT_EQ(client->getPendingCount(), 0u);
    // One more tick without the fake, to show that the abandoned request gets no late callback.
    stage.advance(0.1f);
    EXPECT_EQ(seen[2].calls, 0);
}

} // namespace
