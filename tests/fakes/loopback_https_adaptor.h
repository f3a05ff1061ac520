#pragma once
// Lets a feature that only names https addresses talk to the loopback test server: its
// "https://127.0.0.1:PORT/..." requests go out as plain http to the real client. Any other
// host is refused, so nothing leaves the machine.
#include <memory>
#include <string>
#include <vector>

#include "core/ports/http_client.h"

namespace tovrin::testing {

class LoopbackHttpsAdaptor final : public HttpClient {
public:
    explicit LoopbackHttpsAdaptor(std::shared_ptr<HttpClient> real) : real_(std::move(real)) {}

    HttpResponse fetch(const HttpRequest& request) override {
        HttpRequest plain = request;
        if (!to_loopback(plain)) {
            HttpResponse refused;
            refused.error = "not a loopback address";
            return refused;
        }
        return real_->fetch(plain);
    }

    std::vector<HttpResponse> fetch_all(const std::vector<HttpRequest>& requests) override {
        std::vector<HttpResponse> out;
        for (const auto& r : requests) out.push_back(fetch(r));
        return out;
    }

    std::vector<std::string> urls;  // as the feature asked for them

private:
    bool to_loopback(HttpRequest& request) {
        urls.push_back(request.url);
        constexpr std::string_view prefix = "https://127.0.0.1:";
        if (!request.url.starts_with(prefix)) return false;
        request.url = "http://" + request.url.substr(std::string_view("https://").size());
        request.allow_plain_http = true;
        // Allowing http would let a redirect to http through; here a redirect is an answer
        // of its own (3xx), which the features refuse. The real rule is the client's own test.
        request.follow_redirects = false;
        return true;
    }

    std::shared_ptr<HttpClient> real_;
};

}  // namespace tovrin::testing
