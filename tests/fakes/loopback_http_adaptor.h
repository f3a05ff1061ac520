/*
 * Wraps a real HttpClient. fetch_all sorts a batch into requests it rewrites and forwards and
 * requests it refuses, sends the forwarded ones to the wrapped client in one fetch_all call, then
 * rebuilds the answers in the caller's order. fetch is a one-request batch.
 */
#pragma once
// Lets the https endpoints of a feature reach a loopback test server: https://127.0.0.1:…
// becomes http://127.0.0.1:… for the real client, and only that host is let through.
#include <memory>
#include <string>
#include <vector>

#include "core/ports/http_client.h"

namespace tovrin::testing {

class LoopbackHttpAdaptor final : public HttpClient {
public:
    explicit LoopbackHttpAdaptor(std::shared_ptr<HttpClient> real) : real_(std::move(real)) {}

    HttpResponse fetch(const HttpRequest& request) override { return fetch_all({request}).front(); }

    std::vector<HttpResponse> fetch_all(const std::vector<HttpRequest>& requests) override {
        std::vector<HttpRequest> forwarded;
        std::vector<bool> local;
        for (const HttpRequest& r : requests) {
            const bool ok = r.url.rfind(PREFIX, 0) == 0;
            local.push_back(ok);
            if (!ok) continue;
            HttpRequest copy = r;
            copy.url = "http" + r.url.substr(5);
            copy.allow_plain_http = true;
            forwarded.push_back(std::move(copy));
            ++asked;
        }
        // The real client is skipped when nothing qualifies. Otherwise answers are taken back by
        // position with at(), one for each forwarded request, in order.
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

    int asked = 0;  // requests forwarded

private:
    static constexpr const char* PREFIX = "https://127.0.0.1:";
    std::shared_ptr<HttpClient> real_;
};

}  // namespace tovrin::testing
