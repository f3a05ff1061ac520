/*
 * Runs the public-location lookup through the platform web client against one loopback server,
 * which plays each address service and each location service under its own path prefix. The first
 * test mixes a private address, an error status, a good trace answer, a slow service, non-JSON and
 * an oversized body. It then checks which answers count, how the two usable location answers
 * merge, and that the services are asked at once. The second test gives only failed answers and
 * expects the failure result with nothing cached.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "core/monitoring/public_location.h"
#include "fakes/loopback_https_adaptor.h"
#include "helpers/loopback_http_server.h"
#include "helpers/loopback_location_services.h"
#include "platform/platform.h"

namespace tovrin {
namespace {

using testing::LoopbackHttpServer;
using testing::ReceivedRequest;
using testing::Reply;

// rfind starting at position 0 can only match at the start, so this is a prefix test.
bool starts(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

TEST(PublicLocationLookup, ServicesAnsweringWellSilentlySlowlyBrokenOrTooLong) {
    LoopbackHttpServer server([](const ReceivedRequest& r) -> Reply {
        const std::string& p = r.target;
        if (starts(p, "/a1/")) return {200, {}, R"({"ip":"10.1.2.3"})"};  // private: not counted
        if (starts(p, "/a2/")) return {503, {}, "8.8.8.8"};                 // an error status: silent
        if (starts(p, "/a3/cdn-cgi/trace")) return {200, {}, "fl=x\nip=8.8.4.4\nts=1\n"};
        if (starts(p, "/l1/8.8.4.4/json")) return {200, {}, R"({"city":"Zürich","country":"Suisse","loc":"47.37,8.54"})"};
        if (starts(p, "/l2/v1/ip/geo/8.8.4.4.json")) {
            Reply slow{200, {}, R"({"city":"Geneva"})"};
            slow.delay_ms = 6500;  // past the 5 s time-out
            return slow;
        }
        if (starts(p, "/l3/8.8.4.4")) return {200, {}, "<html>not json</html>"};
        // A body of more than 70 KiB is the "too long" case and must not be counted.
        if (starts(p, "/l4/8.8.4.4")) return {200, {}, "{\"city\":\"" + std::string(70 * 1024, 'x') + "\"}"};
        if (starts(p, "/l5/8.8.4.4/json/")) return {200, {}, R"({"city":"ZÜRICH","region":"ZH","country":"Suisse"})"};
        return {404, {}, ""};
    });
    testing::LoopbackHttpsAdaptor http(platform::make_http_client());
    const auto start = std::chrono::steady_clock::now();
    const LocationLookup lookup = fetch_public_location_data(http, testing::loopback_location_settings(server), LocationJson(), 100, false);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    // The result joins two agreeing answers, from services one and five: city and lat come from
    // the first, region only from the fifth, and the ip from the trace answer.
    ASSERT_EQ(lookup.result["ok"], true) << lookup.result.dump();
    EXPECT_EQ(lookup.result["ip"], "8.8.4.4");
    EXPECT_EQ(lookup.result["city"], "Zürich");
    EXPECT_EQ(lookup.result["region"], "ZH");
    EXPECT_EQ(lookup.result["country"], "Suisse");
    EXPECT_EQ(lookup.result["agreement"], "2/2");
    EXPECT_EQ(lookup.result["source"], "one + five");
    EXPECT_EQ(lookup.result["lat"], "47.37");
    ASSERT_TRUE(lookup.cache);
    EXPECT_EQ((*lookup.cache)["ip"], "8.8.4.4");
    // Asked at once: the slow service costs one time-out, not a sum of them.
    EXPECT_GT(seconds, 4.5);
    EXPECT_LT(seconds, 6.4);
    EXPECT_EQ(http.asked, 8);
    for (const auto& r : server.received()) {
        EXPECT_EQ(r.headers.at("user-agent"), "Tovrin/1.07");
        EXPECT_EQ(r.headers.at("accept"), "application/json");
    }
}

TEST(PublicLocationLookup, NoLocationAnswerIsTheFailureAndNothingIsCached) {
    LoopbackHttpServer server([](const ReceivedRequest& r) -> Reply {
        // The only address any service gives is an IPv6 one.
        if (starts(r.target, "/a2/")) return {200, {}, "2606:4700:4700::1111\n"};
        if (starts(r.target, "/l4/")) return {200, {}, R"({"success":false,"message":"reserved range"})"};
        if (starts(r.target, "/l1/")) return {200, {}, R"({"error":{"title":"Wrong ip"}})"};
        return {500, {}, "{}"};
    });
    testing::LoopbackHttpsAdaptor http(platform::make_http_client());
    const LocationLookup lookup = fetch_public_location_data(http, testing::loopback_location_settings(server), LocationJson(), 100, false);
    EXPECT_EQ(lookup.result, location_failure());
    EXPECT_FALSE(lookup.cache);
    bool saw_encoded = false;
    // The IPv6 address must be percent-encoded in the location service's path, with each colon
    // written as %3A.
    for (const auto& r : server.received()) saw_encoded |= r.target == "/l1/2606%3A4700%3A4700%3A%3A1111/json";
    EXPECT_TRUE(saw_encoded);
}

}  // namespace
}  // namespace tovrin
