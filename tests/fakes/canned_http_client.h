#pragma once
// An HttpClient that answers from a table by address, for tests without any network.
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "core/ports/http_client.h"

namespace tovrin::testing {

class CannedHttpClient final : public HttpClient {
public:
    HttpResponse fetch(const HttpRequest& request) override {
        std::lock_guard lock(mutex_);
        requests.push_back(request);
        const auto it = answers.find(request.url);
        if (it == answers.end()) return HttpResponse{false, 0, {}, false, "no route", 0};
        HttpResponse r = it->second;
        if (r.body.size() > request.max_body_bytes) {
            r.body.resize(request.max_body_bytes);
            r.truncated = true;
        }
        return r;
    }
    std::vector<HttpResponse> fetch_all(const std::vector<HttpRequest>& rs) override {
        std::vector<HttpResponse> out;
        for (const auto& r : rs) out.push_back(fetch(r));
        return out;
    }

    void answer(const std::string& url, std::string body, int status = 200) {
        answers[url] = HttpResponse{true, status, std::move(body), false, {}, 0};
    }

    std::map<std::string, HttpResponse> answers;
    std::vector<HttpRequest> requests;

private:
    std::mutex mutex_;
};

}  // namespace tovrin::testing
