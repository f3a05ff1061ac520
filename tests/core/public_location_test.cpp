/*
 * Checks how the public address and its rough location are found. Answers from address services
 * are parsed and filtered to publicly routable IPv4 or IPv6 addresses in canonical form. Several
 * location services are then asked, with that address percent-encoded in their paths. Their city
 * names are voted on case-insensitively, and coordinates come from a service that named the
 * winner. fetch_public_location_data ties these together over a CannedHttpClient and reuses a
 * cached result under 900 s old for the same address. location_line renders the result or the
 * failure in French or English.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/monitoring/public_ip.h"
#include "core/monitoring/public_location.h"
#include "fakes/canned_http_client.h"
#include "fakes/recording_log.h"

namespace tovrin {
namespace {

TEST(PublicIp, ValidPublicIpFollowsTheSpecialPurposeRegistries) {
    struct Case {
        const char* answer;
        const char* canonical;  // nullptr: rejected
    };
    const Case cases[] = {
        {"8.8.8.8", "8.8.8.8"},
        {"  1.2.3.4\n", "1.2.3.4"},
        {"01.2.3.4", nullptr},  // leading zero
        {"1.2.3", nullptr},
        {"1.2.3.256", nullptr},
        {"1.2.3.4.5", nullptr},
        {"", nullptr},
        {"abc", nullptr},
        {"0.255.255.255", nullptr},
        {"1.0.0.0", "1.0.0.0"},
        {"9.255.255.255", "9.255.255.255"},
        {"10.0.0.0", nullptr},
        {"10.255.255.255", nullptr},
        {"11.0.0.0", "11.0.0.0"},
        {"100.63.255.255", "100.63.255.255"},
        {"100.64.0.0", nullptr},
        {"100.127.255.255", nullptr},
        {"100.128.0.0", "100.128.0.0"},
        {"127.0.0.1", nullptr},
        {"169.254.1.1", nullptr},
        {"172.15.255.255", "172.15.255.255"},
        {"172.16.0.0", nullptr},
        {"172.31.255.255", nullptr},
        {"172.32.0.0", "172.32.0.0"},
        {"192.0.0.8", nullptr},
        {"192.0.0.9", "192.0.0.9"},
        {"192.0.0.10", "192.0.0.10"},
        {"192.0.0.255", nullptr},
        {"192.0.2.1", nullptr},
        {"192.0.3.0", "192.0.3.0"},
        {"192.168.1.1", nullptr},
        {"198.17.255.255", "198.17.255.255"},
        {"198.18.0.0", nullptr},
        {"198.19.255.255", nullptr},
        {"198.20.0.0", "198.20.0.0"},
        {"198.51.100.7", nullptr},
        {"203.0.113.7", nullptr},
        {"224.0.0.1", "224.0.0.1"},  // multicast passes
        {"239.255.255.255", "239.255.255.255"},
        {"240.0.0.0", nullptr},
        {"255.255.255.255", nullptr},
        // IPv6
        {"2606:4700:4700::1111", "2606:4700:4700::1111"},
        {"2606:4700:4700:0:0:0:0:1111", "2606:4700:4700::1111"},
        {"2A00:1450:4007:0818:0000:0000:0000:200E", "2a00:1450:4007:818::200e"},
        {"2001:4860:0:0:1:0:0:1", "2001:4860::1:0:0:1"},  // first of equal runs
        {"2001:4860:1:0:1:2:3:4", "2001:4860:1:0:1:2:3:4"},  // a single zero group stays
        {"::", nullptr},
        {"::1", nullptr},
        {"::ffff:8.8.8.8", nullptr},  // IPv4-mapped
        {"::ffff:808:808", nullptr},
        {"64:ff9b::8.8.8.8", "64:ff9b::808:808"},  // well-known translation prefix is global
        {"64:ff9b:1::1", nullptr},
        {"100::1", nullptr},
        {"2001:db8::1", nullptr},
        {"2001::1", nullptr},       // Teredo
        {"2001:2::1", nullptr},     // benchmarking
        {"2001:1::1", "2001:1::1"},
        {"2001:1::4", nullptr},
        {"2001:3::1", "2001:3::1"},
        {"2001:4:112::1", "2001:4:112::1"},
        {"2001:20::1", "2001:20::1"},
        {"2001:200::1", "2001:200::1"},  // just past 2001::/23
        {"2002::1", "2002::1"},
        {"3fff::1", nullptr},
        {"5f00::1", nullptr},
        {"fc00::1", nullptr},
        {"fdff:ffff::1", nullptr},
        {"fe80::1", nullptr},
        {"febf::1", nullptr},
        {"fec0::1", "fec0::1"},
        {"ff02::1", "ff02::1"},  // multicast
        {"1:2:3:4:5:6:7", nullptr},
        {"1:2:3:4:5:6:7:8:9", nullptr},
        {"2606::1::2", nullptr},
        {"2606:4700:12345::1", nullptr},
        {"fe80::1%eth0", nullptr},
        {"2606:4700::1.2.3", nullptr},
    };
    for (const Case& c : cases) {
        const auto got = valid_public_ip(c.answer);
        if (c.canonical) {
            ASSERT_TRUE(got.has_value()) << c.answer;
            EXPECT_EQ(*got, c.canonical) << c.answer;
        } else {
            // On a wrong accept, value_or prints the address that was let through.
            EXPECT_FALSE(got.has_value()) << c.answer << " gave " << got.value_or("");
        }
    }
}

// Letters, digits and -._~ stay as they are. Every other byte becomes %XX in uppercase hex: ':' is
// %3A, '/' is %2F, a space is %20, and the two UTF-8 bytes of é become two escapes.
TEST(PublicIp, PercentEncodingKeepsOnlyUnreservedCharacters) {
    EXPECT_EQ(percent_encode("2606:4700::1111"), "2606%3A4700%3A%3A1111");
    EXPECT_EQ(percent_encode("8.8.8.8"), "8.8.8.8");
    EXPECT_EQ(percent_encode("a-b_c~d/e?f g"), "a-b_c~d%2Fe%3Ff%20g");
    EXPECT_EQ(percent_encode("\xC3\xA9"), "%C3%A9");
}

TEST(PublicLocation, AddressAnswersAndTheChoiceOfAddress) {
    // The ipify-style answer must be an object whose ip is a string.
    EXPECT_EQ(ipify_answer_address(R"({"ip":"8.8.8.8"})"), "8.8.8.8");
    EXPECT_FALSE(ipify_answer_address("8.8.8.8").has_value());
    EXPECT_FALSE(ipify_answer_address(R"({"ip":8})").has_value());
    // The trace answer takes the text after a line starting with ip=, keeping any later '='. A
    // vip= line does not match.
    EXPECT_EQ(cloudflare_answer_address("fl=1\r\nh=x\r\nip=2606:4700::1\r\nts=1\r\n"), "2606:4700::1");
    EXPECT_EQ(cloudflare_answer_address("vip=1.1.1.1\nip=a=b\n"), "a=b");
    EXPECT_FALSE(cloudflare_answer_address("h=x\n").has_value());

    // Private then public: the public one.
    EXPECT_EQ(choose_public_ip({std::string("192.168.0.2"), std::string("8.8.4.4"), std::nullopt}), "8.8.4.4");
    // IPv6 first, IPv4 second: the IPv4 one.
    EXPECT_EQ(choose_public_ip({std::string("2606:4700::1"), std::string("8.8.4.4\n"), std::nullopt}), "8.8.4.4");
    EXPECT_EQ(choose_public_ip({std::nullopt, std::nullopt, std::string("2606:4700:0::1")}), "2606:4700::1");
    EXPECT_FALSE(choose_public_ip({std::string("10.0.0.1"), std::nullopt, std::string("junk")}).has_value());
}

// Names are trimmed and case-folded, and blank names get no vote. The winner keeps the spelling
// first seen in its group, and a tie goes to the group seen first. So {"lyon","Paris","PARIS ","
// paris"} gives Paris with 3 votes.
TEST(PublicLocation, ConsensusFoldsCaseAndTiesGoToTheFirst) {
    EXPECT_EQ(consensus({"Paris", "paris", "Lyon"}).value, "Paris");
    EXPECT_EQ(consensus({"Paris", "paris", "Lyon"}).votes, 2);
    EXPECT_EQ(consensus({"lyon", "Paris", "PARIS ", " paris"}).value, "Paris");
    EXPECT_EQ(consensus({"lyon", "Paris", "PARIS ", " paris"}).votes, 3);
    EXPECT_EQ(consensus({"A", "B", "C"}).value, "A");
    EXPECT_EQ(consensus({"A", "B", "C"}).votes, 1);
    EXPECT_EQ(consensus({"", "  ", "Nice"}).value, "Nice");
    EXPECT_EQ(consensus({"", " "}).value, "");
    EXPECT_EQ(consensus({"", " "}).votes, 0);
    // Accents and non-Latin letters fold too.
    EXPECT_EQ(consensus({"Zürich", "ZÜRICH", "Zurich"}).value, "Zürich");
    EXPECT_EQ(consensus({"Zürich", "ZÜRICH", "Zurich"}).votes, 2);
    EXPECT_EQ(consensus({"Москва", "москва", "Moscow"}).votes, 2);
    EXPECT_EQ(consensus({"Straße", "STRASSE", "Weg"}).votes, 2);
}

// LocationJson holds the coordinates, so a number, a numeric string or null can all be passed.
LocationAnswer answer(std::string city, LocationJson lat, LocationJson lon, std::string label) {
    LocationAnswer a;
    a.city = std::move(city);
    a.lat = std::move(lat);
    a.lon = std::move(lon);
    a.label = std::move(label);
    return a;
}

// Île-de-France wins 2 of 3. B named it but has no coordinates, so they come from C. The source
// lists every label in order. A missing country becomes Pays inconnu.
TEST(PublicLocation, CoordinatesComeFromAServiceOfTheWinningCity) {
    const std::vector<LocationAnswer> answers = {
        answer("Lyon", 45.7, 4.8, "A"),
        answer("Île-de-France", nullptr, nullptr, "B"),
        answer("ÎLE-DE-FRANCE", "48.85", "2.35", "C"),
    };
    const LocationJson r = combine_location_answers(answers, "8.8.8.8");
    EXPECT_EQ(r["city"], "Île-de-France");
    EXPECT_EQ(r["agreement"], "2/3");
    EXPECT_EQ(r["lat"], "48.85");
    EXPECT_EQ(r["lon"], "2.35");
    EXPECT_EQ(r["source"], "A + B + C");
    EXPECT_EQ(r["ip_type"], "IPv4");
    EXPECT_EQ(r["country"], "Pays inconnu");

    // No city coordinates: the first with both; none with both: the first service's.
    const LocationJson r2 = combine_location_answers(
        {answer("X", 1, nullptr, "A"), answer("Y", 2, 3, "B"), answer("X", nullptr, nullptr, "C")}, "2606::1");
    EXPECT_EQ(r2["lat"], 2);
    EXPECT_EQ(r2["ip_type"], "IPv6");
    // No city gives Ville inconnue and 0/2. Since no answer has both coordinates, the first
    // service's pair is kept as is: lat 5, lon null.
    const LocationJson r3 = combine_location_answers({answer("", 5, nullptr, "A"), answer("", nullptr, 6, "B")}, "1.1.1.1");
    EXPECT_EQ(r3["lat"], 5);
    EXPECT_TRUE(r3["lon"].is_null());
    EXPECT_EQ(r3["city"], "Ville inconnue");
    EXPECT_EQ(r3["agreement"], "0/2");
}

// A Vietnamese city in two cases: Ẵ is outside Latin-1 and Extended-A, and still one vote, and
// the coordinates are those of a service that named it, not of the first located one.
TEST(PublicLocation, CityInAnyScriptVotesAndLocatesAcrossCase) {
    const LocationJson r = combine_location_answers(
        {answer("ĐÀ NẴNG", nullptr, nullptr, "A"), answer("Hà Nội", 21.03, 105.85, "B"),
         answer("Đà Nẵng", 16.05, 108.2, "C")},
        "8.8.8.8");
    // The city keeps the spelling of its first answer, A's capitals. A has no coordinates, so C's
    // are used, not B's, even though B comes earlier.
    EXPECT_EQ(r["city"], "ĐÀ NẴNG");
    EXPECT_EQ(r["agreement"], "2/3");
    EXPECT_EQ(r["lat"], 16.05);
    EXPECT_EQ(r["lon"], 108.2);
    EXPECT_EQ(consensus({"Hà Nội", "Đà Nẵng", "ĐÀ NẴNG"}).votes, 2);
    EXPECT_EQ(consensus({"Hà Nội", "Đà Nẵng", "ĐÀ NẴNG"}).value, "Đà Nẵng");
}

// The first non-empty key wins, so an empty city gives way to cityName. A "loc" of exactly two
// parts fills lat and lon. Explicit latitude or longitude keys, even null, win over a three-part
// loc. country_name is preferred to country.
TEST(PublicLocation, LocationAnswersAreTakenOrSkipped) {
    auto a = parse_location_answer(R"({"city":"","cityName":"Paris","region_name":"IDF","country":"FR","loc":"48.8,2.3"})",
                                   false, "L");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->city, "Paris");
    EXPECT_EQ(a->region, "IDF");
    EXPECT_EQ(a->country, "FR");
    EXPECT_EQ(a->lat, "48.8");
    EXPECT_EQ(a->lon, "2.3");
    auto b = parse_location_answer(R"({"latitude":null,"longitude":2,"loc":"1,2,3","country_name":"France","country":"FR"})",
                                   false, "L");
    ASSERT_TRUE(b);
    EXPECT_TRUE(b->lat.is_null());
    EXPECT_EQ(b->lon, 2);
    EXPECT_EQ(b->country, "France");
    // With the second argument true, fields come from the nested location object and top-level
    // keys are ignored, so d's city is empty.
    auto c = parse_location_answer(R"({"ip":"x","location":{"city":"Nice","latitude":43.7}})", true, "L");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->city, "Nice");
    auto d = parse_location_answer(R"({"city":"Nice"})", true, "L");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->city, "");
    // success false, a non-empty error, a non-object, non-JSON text or bytes that are not UTF-8
    // each skip the answer. success true with an empty error is taken.
    EXPECT_FALSE(parse_location_answer(R"({"success":false,"city":"Nice"})", false, "L"));
    EXPECT_FALSE(parse_location_answer(R"({"error":"rate limited","location":{"city":"Nice"}})", true, "L"));
    EXPECT_FALSE(parse_location_answer(R"(["Nice"])", false, "L"));
    EXPECT_FALSE(parse_location_answer("<html>", false, "L"));
    EXPECT_FALSE(parse_location_answer("{\"city\":\"N\xE9\"}", false, "L"));  // not UTF-8
    EXPECT_TRUE(parse_location_answer(R"({"success":true,"error":"","city":"Nice"})", false, "L"));

    // A 64 KiB answer nesting 32,000 deep is refused before the parser sees it, at the top or
    // inside "location"; 64 levels are still read.
    const auto nested = [](int depth) { return std::string(depth, '[') + "1" + std::string(depth, ']'); };
    EXPECT_FALSE(parse_location_answer(R"({"city":)" + nested(32000) + "}", false, "L"));
    EXPECT_FALSE(parse_location_answer(R"({"location":{"latitude":)" + nested(32000) + "}}", true, "L"));
    const auto shallow = parse_location_answer(R"({"city":"Nice","extra":)" + nested(62) + "}", false, "L");
    ASSERT_TRUE(shallow);
    EXPECT_EQ(shallow->city, "Nice");
}

// The cache holds only while now minus timestamp stays below 900. 1899.9 - 1000 = 899.9 is used,
// and 1900.0 gives 900 and is not. A different address, a text timestamp, a result not ok, or a
// cache that is not an object are all ignored.
TEST(PublicLocation, CacheIsUsedOnlyWhenFreshForTheSameAddressAndLocated) {
    const LocationJson result = {{"ok", true}, {"city", "Paris"}};
    const LocationJson cache = {{"ip", "8.8.8.8"}, {"timestamp", 1000.0}, {"result", result}};
    EXPECT_EQ(cached_location(cache, "8.8.8.8", 1899.9), result);
    EXPECT_FALSE(cached_location(cache, "8.8.8.8", 1900.0));
    EXPECT_FALSE(cached_location(cache, "8.8.4.4", 1001));
    LocationJson bad = cache;
    bad["timestamp"] = "1000";
    EXPECT_FALSE(cached_location(bad, "8.8.8.8", 1001));
    bad = cache;
    bad["result"]["ok"] = false;
    EXPECT_FALSE(cached_location(bad, "8.8.8.8", 1001));
    EXPECT_FALSE(cached_location(LocationJson::array(), "8.8.8.8", 1001));
}

// Three address services and five labelled location services, all https.
PublicLocationSettings scripted_settings() {
    PublicLocationSettings s;
    s.ipify = "https://a1.test";
    s.aws_checkip = "https://a2.test/";
    s.cloudflare = "https://a3.test";
    s.locations = {{"https://l1.test", "one"}, {"https://l2.test", "two"}, {"https://l3.test", "three"},
                   {"https://l4.test", "four"}, {"https://l5.test", "five"}};
    return s;
}

// The address services are asked at fixed paths. Each location service gets the encoded canonical
// address in its own path pattern. Only l1 and l5 answer, both with Paris, so agreement is 2/2 and
// only their labels form the source. The new cache carries the timestamp passed in.
TEST(PublicLocation, LookupAsksTheFixedPathsAndUsesTheCache) {
    testing::CannedHttpClient http;
    http.answer_prefix("https://a3.test/cdn-cgi/trace", "h=x\nip=2606:4700:0:0::1\n");
    http.answer_prefix("https://l1.test/2606%3A4700%3A%3A1/json", R"({"city":"Paris","country":"France","loc":"48.8,2.3"})");
    http.answer_prefix("https://l5.test/2606%3A4700%3A%3A1/json/", R"({"city":"paris","region":"IDF","country":"FR"})");
    const auto settings = scripted_settings();
    const LocationLookup first = fetch_public_location_data(http, settings, LocationJson(), 5000.0, false);
    ASSERT_EQ(first.result["ok"], true) << first.result.dump();
    EXPECT_EQ(first.result["ip"], "2606:4700::1");
    EXPECT_EQ(first.result["ip_type"], "IPv6");
    EXPECT_EQ(first.result["agreement"], "2/2");
    EXPECT_EQ(first.result["source"], "one + five");
    ASSERT_TRUE(first.cache);
    EXPECT_EQ((*first.cache)["timestamp"], 5000.0);
    const std::vector<std::string> expected = {
        "https://a1.test/?format=json", "https://a2.test/", "https://a3.test/cdn-cgi/trace",
        "https://l1.test/2606%3A4700%3A%3A1/json", "https://l2.test/v1/ip/geo/2606%3A4700%3A%3A1.json",
        "https://l3.test/2606%3A4700%3A%3A1", "https://l4.test/2606%3A4700%3A%3A1",
        "https://l5.test/2606%3A4700%3A%3A1/json/"};
    EXPECT_EQ(http.urls, expected);

    // Within 900 s: only the address services are asked.
    http.urls.clear();
    // 899 s later, with the same address, the cached result is returned and no new cache is made.
    // Only the 3 address services are asked.
    const LocationLookup second = fetch_public_location_data(http, settings, *first.cache, 5899.0, false);
    EXPECT_EQ(second.result, first.result);
    EXPECT_FALSE(second.cache);
    EXPECT_EQ(http.urls.size(), 3u);
    // Forced: the location services again.
    http.urls.clear();
    // Forcing skips the cache: 3 address requests plus 5 location requests make 8.
    EXPECT_TRUE(fetch_public_location_data(http, settings, *first.cache, 5899.0, true).cache);
    EXPECT_EQ(http.urls.size(), 8u);
}

TEST(PublicLocation, LookupFailsWithoutAddressOrLocationAndSkipsPlainHttpSettings) {
    testing::CannedHttpClient http;
    auto settings = scripted_settings();
    // Only a private address answers and the other two have no route, so the lookup stops after
    // the 3 address requests with location_failure.
    http.answer_prefix("https://a1.test", R"({"ip":"192.168.1.2"})");
    auto r = fetch_public_location_data(http, settings, LocationJson(), 1, false);
    EXPECT_EQ(r.result, location_failure());
    EXPECT_EQ(http.urls.size(), 3u);

    http.answer_prefix("https://a2.test", "8.8.8.8\n");
    http.answer_prefix("http://l1.test", R"({"city":"Paris"})");
    // An endpoint with plain http is skipped, never requested. rfind at position 0 checks that
    // every URL asked starts with https.
    settings.locations[0].endpoint = "http://l1.test";
    r = fetch_public_location_data(http, settings, LocationJson(), 1, false);
    // Every location service asked failed to connect: the line says so.
    EXPECT_EQ(location_line(r.result, Language::en),
              "Public IP: location unavailable \u2014 could not connect to the server (refused or unreachable)");
    EXPECT_FALSE(r.cache);
    for (const auto& url : http.urls) EXPECT_EQ(url.rfind("https://", 0), 0u) << url;
}

TEST(PublicLocation, AWebFailureOfEveryServiceIsToldInBothLanguagesAndLoggedOnce) {
    const HttpResponse timeout{false, 0, {}, false, "Operation timed out after 5000 ms", 0, HttpFailure::timeout};
    const HttpResponse refused{true, 429, "slow down", false, {}, 0};
    const HttpResponse address{true, 200, "8.8.8.8\n", false, {}, 0};
    struct Case {
        const char* name;
        // Prefixes that are not listed get no route from the fake client.
        std::vector<std::pair<std::string, HttpResponse>> answers;  // by address prefix; others: no route
        const char* fr;
        const char* en;
        const char* logged;  // one of the log's lines
    };
    // All address timeouts give the "did not answer in time" cause. Four 429s and one timeout give
    // the refusal cause. A single readable-status but unparsable answer drops the cause entirely.
    const Case cases[] = {
        {"no address service answers in time",
         {{"https://a1.test", timeout}, {"https://a2.test", timeout}, {"https://a3.test", timeout}},
         "IP publique : localisation indisponible \u2014 le serveur n'a pas répondu à temps",
         "Public IP: location unavailable \u2014 the server did not answer in time",
         "location: GET https://a1.test: Operation timed out after 5000 ms"},
        {"the location services refuse",
         {{"https://a2.test", address},
          {"https://l1.test", refused}, {"https://l2.test", timeout}, {"https://l3.test", refused},
          {"https://l4.test", refused}, {"https://l5.test", refused}},
         "IP publique : localisation indisponible \u2014 le serveur a refusé la demande (HTTP 429)",
         "Public IP: location unavailable \u2014 the server refused the request (HTTP 429)",
         "location: GET https://l2.test: Operation timed out after 5000 ms"},
        // One service answered, badly: the services are at fault, not the connection.
        {"an unreadable answer",
         {{"https://a2.test", address}, {"https://l1.test", {true, 200, "not json", false, {}, 0}}},
         "IP publique : localisation indisponible", "Public IP: location unavailable",
         "location: GET https://l2.test: no route"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::CannedHttpClient http;
        // Filling prefixes directly keeps each response whole, including its failure kind.
        for (const auto& [prefix, answer] : c.answers) http.prefixes[prefix] = answer;
        testing::RecordingLog log;
        const auto r = fetch_public_location_data(http, scripted_settings(), LocationJson(), 1, false);
        EXPECT_EQ(location_line(r.result, Language::fr), c.fr);
        EXPECT_EQ(location_line(r.result, Language::en), c.en);
        EXPECT_FALSE(r.cache);
        // The client's own text reaches the log only, once per request, without the user's
        // address that the location services' paths carry.
        const auto lines = log.lines();
        // Logged URLs are service bases without the address path, as the expected lines show.
        for (const auto& line : lines) EXPECT_EQ(line.find("8.8.8.8"), std::string::npos) << line;
        EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string(c.logged)), 1);
    }
}

// An empty region is skipped between city and country. With only ok and ip given, defaults fill in
// Ville inconnue, Pays inconnu and 1/1 in both languages, and ip_type is derived from the address.
TEST(PublicLocation, LineInBothLanguages) {
    const LocationJson r = {{"ok", true}, {"city", "Paris"}, {"region", ""}, {"country", "France"},
                            {"ip", "8.8.8.8"}, {"ip_type", "IPv4"}, {"agreement", "3/5"}};
    EXPECT_EQ(location_line(r, Language::fr),
              "IP publique IPv4 : 8.8.8.8 \u2022 Zone estimée : Paris, France (3/5 services)");
    EXPECT_EQ(location_line(r, Language::en),
              "Public IP IPv4 : 8.8.8.8 \u2022 Estimated area : Paris, France (3/5 services)");
    EXPECT_EQ(location_line({{"ok", true}, {"ip", "2606::1"}}, Language::en),
              "Public IP IPv6 : 2606::1 \u2022 Estimated area : Ville inconnue, Pays inconnu (1/1 services)");
    EXPECT_EQ(location_line(location_failure(), Language::fr), "IP publique : localisation indisponible");
    EXPECT_EQ(location_line(location_failure(), Language::en), "Public IP: location unavailable");
}

}  // namespace
}  // namespace tovrin
