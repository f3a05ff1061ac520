#pragma once
// An HttpClient that answers from a table by address (or by address prefix), for tests
// without any network; records what was asked.
#include <algorithm>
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
        urls.push_back(request.url);
        HttpResponse r;
        if (const auto it = answers.find(request.url); it != answers.end()) {
            r = it->second;
        } else if (const auto p = std::find_if(prefixes.begin(), prefixes.end(),
                                               [&](const auto& e) { return request.url.starts_with(e.first); });
                   p != prefixes.end()) {
            r = p->second;
        } else {
            return HttpResponse{false, 0, {}, false, "no route", 0, HttpFailure::connect};
        }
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

    // Requests whose address starts with prefix, when no exact answer matches.
    void answer_prefix(const std::string& prefix, std::string body, int status = 200) {
        prefixes[prefix] = HttpResponse{true, status, std::move(body), false, {}, 0};
    }

    std::map<std::string, HttpResponse> answers;
    std::map<std::string, HttpResponse> prefixes;
    std::vector<HttpRequest> requests;
    std::vector<std::string> urls;  // every request's address, in order

private:
    std::mutex mutex_;
};

}  // namespace tovrin::testing
