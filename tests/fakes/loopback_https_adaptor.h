#pragma once
// Lets a feature that only names https addresses talk to the loopback test server: its
// "https://127.0.0.1:PORT/..." requests go out as plain http to the real client, together
// when asked together. Any other host is refused, so nothing leaves the machine.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/ports/http_client.h"

namespace tovrin::testing {

class LoopbackHttpsAdaptor final : public HttpClient {
public:
    explicit LoopbackHttpsAdaptor(std::shared_ptr<HttpClient> real) : real_(std::move(real)) {}

    HttpResponse fetch(const HttpRequest& request) override { return fetch_all({request}).front(); }

    std::vector<HttpResponse> fetch_all(const std::vector<HttpRequest>& requests) override {
        std::vector<HttpRequest> forwarded;
        std::vector<bool> local;
        for (const HttpRequest& r : requests) {
            urls.push_back(r.url);
            HttpRequest plain = r;
            const bool ok = to_loopback(plain);
            local.push_back(ok);
            if (ok) forwarded.push_back(std::move(plain));
        }
        asked += static_cast<int>(forwarded.size());
        std::vector<HttpResponse> answers = forwarded.empty() ? std::vector<HttpResponse>{} : real_->fetch_all(forwarded);
        std::vector<HttpResponse> out;
        std::size_t k = 0;
        for (bool ok : local) {
            if (ok) {
                out.push_back(answers.at(k++));
            } else {
                HttpResponse refused;
                refused.error = "not a loopback address";
                out.push_back(refused);
            }
        }
        return out;
    }

    std::vector<std::string> urls;  // as the feature asked for them
    int asked = 0;                  // requests forwarded to the loopback server

private:
    static bool to_loopback(HttpRequest& request) {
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
