#include <gtest/gtest.h>

#include "core/ports/http_client.h"

namespace tovrin {
namespace {

TEST(HttpRules, OnlyHttpsAddressesWithAHostPass) {
    struct Case {
        const char* url;
        bool https;
    };
    const Case cases[] = {
        {"https://api.example.org/json", true},
        {"HTTPS://Example.org", true},
        {"https://203.0.113.9:8443/x?y=1", true},
        {"http://api.example.org/json", false},
        {"https://", false},
        {"https:///path", false},
        {"https://?q", false},
        {"https://a b.org/", false},
        {"https://example.org/\n", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {" https://example.org", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_https_url(c.url), c.https) << c.url;
}

}  // namespace
}  // namespace tovrin
