// The backend's web client against a server this test starts on 127.0.0.1 (libcurl on Linux,
// WinHTTP under Wine).
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "helpers/loopback_http_server.h"
#include "platform/platform.h"

namespace tovrin {
namespace {

using testing::LoopbackHttpServer;
using testing::ReceivedRequest;
using testing::Reply;

HttpRequest plain(const std::string& url) {
    HttpRequest r;
    r.url = url;
    r.allow_plain_http = true;
    r.timeout_ms = 5000;
    return r;
}

TEST(HttpClient, GetSendsTheHeadersAndReadsStatusAndBody) {
    LoopbackHttpServer server([](const ReceivedRequest& r) {
        if (r.target == "/missing") return Reply{404, {}, "no such page"};
        return Reply{200, {{"Content-Type", "application/json"}}, "{\"ip\":\"203.0.113.7\"}"};
    });
    auto client = platform::make_http_client();
    // The escaped query must arrive exactly as written, which is checked against the server's
    // record below.
    HttpRequest request = plain(server.url("/json?q=%C3%A9t%C3%A9"));
    request.headers = {{"User-Agent", "Tovrin/1.07"}, {"Accept", "application/json"}};

    const HttpResponse found = client->fetch(request);
    ASSERT_TRUE(found.completed) << found.error;
    EXPECT_TRUE(found.ok());
    EXPECT_EQ(found.status, 200);
    EXPECT_EQ(found.body, "{\"ip\":\"203.0.113.7\"}");
    EXPECT_FALSE(found.truncated);
    // The client measures the time the request took, so a completed fetch reports more than zero.
    EXPECT_GT(found.elapsed_ms, 0.0);

    const HttpResponse missing = client->fetch(plain(server.url("/missing")));
    ASSERT_TRUE(missing.completed) << missing.error;
    // A 404 is still a completed answer; only ok() tells it apart from a success.
    EXPECT_FALSE(missing.ok());
    EXPECT_EQ(missing.status, 404);

    const auto seen = server.received();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].method, "GET");
    EXPECT_EQ(seen[0].target, "/json?q=%C3%A9t%C3%A9");
    // Header names are looked up in lower case, since HTTP treats them without regard to case.
    EXPECT_EQ(seen[0].headers.at("user-agent"), "Tovrin/1.07");
    EXPECT_EQ(seen[0].headers.at("accept"), "application/json");
}

TEST(HttpClient, PostSendsTheBodyByteForByte) {
    LoopbackHttpServer server([](const ReceivedRequest& r) { return Reply{200, {}, std::to_string(r.body.size())}; });
    auto client = platform::make_http_client();
    HttpRequest request = plain(server.url("/__up"));
    request.method = "POST";
    request.headers = {{"Content-Type", "application/octet-stream"}};
    // An explicit length of 12 keeps the leading and trailing NUL bytes and the 0xff byte in the
    // body. With 200000 more bytes, the server must count 200012.
    request.body = std::string("\0\x01\xff payload \0", 12) + std::string(200000, 'x');

    const HttpResponse response = client->fetch(request);
    ASSERT_TRUE(response.ok()) << response.error;
    EXPECT_EQ(response.body, std::to_string(request.body.size()));
    ASSERT_EQ(server.received().size(), 1u);
    EXPECT_EQ(server.received()[0].method, "POST");
    EXPECT_EQ(server.received()[0].body, request.body);
}

TEST(HttpClient, ReadsNoMoreThanTheBoundAndSaysTheAnswerWentOn) {
    // 4 MiB sent slowly: reading it all would take seconds, the bound stops after the first piece.
    LoopbackHttpServer server([](const ReceivedRequest&) {
        // 4 MiB in 64 KiB pieces sent 50 ms apart takes about 3.2 s in full. The 1000-byte bound
        // must stop the read well before that, within 2 s.
        Reply reply{200, {}, std::string(4 << 20, 'a')};
        reply.chunk = 64 * 1024;
        reply.chunk_delay_ms = 50;
        return reply;
    });
    auto client = platform::make_http_client();
    HttpRequest request = plain(server.url("/big"));
    request.max_body_bytes = 1000;
    const HttpResponse response = client->fetch(request);
    ASSERT_TRUE(response.completed) << response.error;
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body.size(), 1000u);
    EXPECT_TRUE(response.truncated);
    EXPECT_LT(response.elapsed_ms, 2000.0);

    // Exactly at the bound is not "went on".
    LoopbackHttpServer exact([](const ReceivedRequest&) { return Reply{200, {}, std::string(1000, 'b')}; });
    const HttpResponse whole = client->fetch([&] {
        HttpRequest r = plain(exact.url("/"));
        r.max_body_bytes = 1000;
        return r;
    }());
    ASSERT_TRUE(whole.completed) << whole.error;
    EXPECT_EQ(whole.body.size(), 1000u);
    EXPECT_FALSE(whole.truncated);
}

TEST(HttpClient, TimeOutEndsASilentOrTricklingServer) {
    LoopbackHttpServer silent([](const ReceivedRequest&) {
        // The silent server waits ten seconds before answering at all. The trickling one sends
        // 1000 bytes at one every 50 ms, about 50 s in all.
        Reply reply{200, {}, "late"};
        reply.delay_ms = 10000;
        return reply;
    });
    LoopbackHttpServer trickle([](const ReceivedRequest&) {
        Reply reply{200, {}, std::string(1000, 't')};
        reply.chunk = 1;  // a byte every 50 ms keeps each read alive: only the whole-request limit ends it
        reply.chunk_delay_ms = 50;
        return reply;
    });
    auto client = platform::make_http_client();
    for (LoopbackHttpServer* server : {&silent, &trickle}) {
        HttpRequest request = plain(server->url("/"));
        request.timeout_ms = 600;
        const auto start = std::chrono::steady_clock::now();
        const HttpResponse response = client->fetch(request);
        const auto took = std::chrono::steady_clock::now() - start;
        // A 600 ms limit must end both as not completed, with an error, well within 4 s.
        EXPECT_FALSE(response.completed) << "port " << server->port();
        EXPECT_FALSE(response.error.empty());
        EXPECT_LT(took, std::chrono::seconds(4)) << "port " << server->port();
    }
}

TEST(HttpClient, PlainHttpIsRefusedUnlessAllowedAndNothingIsSent) {
    LoopbackHttpServer server([](const ReceivedRequest&) { return Reply{200, {}, "x"}; });
    auto client = platform::make_http_client();
    HttpRequest request;
    request.url = server.url("/");
    const HttpResponse response = client->fetch(request);
    EXPECT_FALSE(response.completed);
    EXPECT_FALSE(response.error.empty());

    HttpRequest not_an_address;
    not_an_address.url = "ftp://127.0.0.1/";
    not_an_address.allow_plain_http = true;
    EXPECT_FALSE(client->fetch(not_an_address).completed);
    EXPECT_TRUE(server.received().empty());
}

TEST(HttpClient, RedirectsAreFollowedOrNotAsAsked) {
    LoopbackHttpServer server([](const ReceivedRequest& r) {
        if (r.target == "/old") return Reply{302, {{"Location", "/new"}}, ""};
        return Reply{200, {}, "moved here"};
    });
    auto client = platform::make_http_client();
    // By default the 302 to /new is followed, so the server sees a second request for /new and the
    // client returns that body.
    const HttpResponse followed = client->fetch(plain(server.url("/old")));
    ASSERT_TRUE(followed.ok()) << followed.error;
    EXPECT_EQ(followed.body, "moved here");
    ASSERT_EQ(server.received().size(), 2u);
    EXPECT_EQ(server.received()[1].target, "/new");

    HttpRequest stay = plain(server.url("/old"));
    stay.follow_redirects = false;
    const HttpResponse kept = client->fetch(stay);
    ASSERT_TRUE(kept.completed) << kept.error;
    // When redirects are not followed, the redirect itself is the completed answer.
    EXPECT_EQ(kept.status, 302);
}

TEST(HttpClient, FetchAllAsksEveryServiceAtOnceAndKeepsTheOrder) {
    // Each answer waits until all three requests have arrived: asked one after the other,
    // the first would wait for the others and time out.
    LoopbackHttpServer* self = nullptr;
    // The handler reaches the server through self, which is set just after construction. The
    // handler runs only once a request arrives, and by then self is set.
    LoopbackHttpServer server([&](const ReceivedRequest& r) {
        const bool all_there = self->wait_for_requests(3, std::chrono::seconds(4));
        return Reply{all_there ? 200 : 503, {}, r.target.substr(1)};
    });
    self = &server;
    auto client = platform::make_http_client();
    std::vector<HttpRequest> requests;
    for (const char* name : {"/first", "/second", "/third"}) {
        requests.push_back(plain(server.url(name)));
        // Three seconds is below the server's four-second wait, so requests sent one at a time
        // would time out before all three arrive.
        requests.back().timeout_ms = 3000;
    }
    // This request lacks allow_plain_http and names port 1. Its failure still takes the fourth
    // place, so the answers line up with the requests.
    requests.push_back(HttpRequest{});  // refused at once, still answered in its place
    requests.back().url = "http://127.0.0.1:1/";

    const std::vector<HttpResponse> answers = client->fetch_all(requests);
    ASSERT_EQ(answers.size(), 4u);
    const char* expected[] = {"first", "second", "third"};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(answers[i].ok()) << i << ": " << answers[i].error << " status " << answers[i].status;
        EXPECT_EQ(answers[i].body, expected[i]);
    }
    EXPECT_FALSE(answers[3].completed);
}

TEST(HttpClient, ConnectionRefusedIsAnErrorNotAnAnswer) {
    std::string url;
    {
        // Leaving the block stops the server, so its port no longer listens and the fetch finds
        // nothing to connect to.
        LoopbackHttpServer gone([](const ReceivedRequest&) { return Reply{}; });
        url = gone.url("/");
    }
    auto client = platform::make_http_client();
    const HttpResponse response = client->fetch(plain(url));
    EXPECT_FALSE(response.completed);
    EXPECT_FALSE(response.error.empty());
}

}  // namespace
}  // namespace tovrin
