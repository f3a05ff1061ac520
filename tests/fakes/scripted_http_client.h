#pragma once
// Answers by address prefix, without any network; records what was asked.
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "core/ports/http_client.h"

namespace tovrin::testing {

class ScriptedHttpClient final : public HttpClient {
public:
    // Requests whose url starts with prefix get a 200 answer with body.
    void answer(const std::string& prefix, std::string body) {
        std::lock_guard lock(mutex_);
        bodies_[prefix] = std::move(body);
    }

    HttpResponse fetch(const HttpRequest& request) override {
        std::lock_guard lock(mutex_);
        urls.push_back(request.url);
        HttpResponse r;
        for (const auto& [prefix, body] : bodies_) {
            if (request.url.rfind(prefix, 0) == 0) {
                r.completed = true;
                r.status = 200;
                r.body = body;
                return r;
            }
        }
        r.error = "connection refused";
        return r;
    }

    std::vector<HttpResponse> fetch_all(const std::vector<HttpRequest>& requests) override {
        std::vector<HttpResponse> out;
        for (const auto& r : requests) out.push_back(fetch(r));
        return out;
    }

    std::vector<std::string> urls;  // every request, in order

private:
    std::mutex mutex_;
    std::map<std::string, std::string> bodies_;
};

}  // namespace tovrin::testing
