#pragma once
// Port: web requests. Everything read is bounded in size and time; certificates are always
// checked; plain http is refused unless the request says it is allowed (loopback tests).
// Threads: workers only (a request blocks); one client serves several workers at once.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace tovrin {

struct HttpRequest {
    std::string method = "GET";  // GET or POST
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;             // sent with POST
    int timeout_ms = 5000;        // the whole request, connection to last byte
    std::size_t max_body_bytes = 64 * 1024;  // the rest of a longer answer is not read
    bool follow_redirects = true;            // to https addresses only (at most 5)
    bool allow_plain_http = false;
};

// Why no answer came, as the backend tells it; the backend's own text stays in error, for
// the log, and users read the sentence of core/ports/http_error_text.
enum class HttpFailure { none, refused_address, name, connect, timeout, secure_channel, redirects, connection_lost, too_large, other };

struct HttpResponse {
    bool completed = false;  // an answer arrived (whatever its status); false: see error
    int status = 0;
    std::string body;        // at most max_body_bytes
    bool truncated = false;  // the answer went on past max_body_bytes
    std::string error;       // why no answer came: time-out, name, connection, certificate, ...
    double elapsed_ms = 0;   // from just before the request to its last byte read
    HttpFailure failure = HttpFailure::none;  // set with error

    // An answer with a 2xx status.
    bool ok() const { return completed && status >= 200 && status < 300; }
};

class HttpClient {
public:
    virtual ~HttpClient() = default;
    virtual HttpResponse fetch(const HttpRequest& request) = 0;
    // All at once; the answers come back in the order of the requests. One request's time-out
    // bounds the whole call, not their sum.
    virtual std::vector<HttpResponse> fetch_all(const std::vector<HttpRequest>& requests) = 0;
};

// "https://…" (any case in the scheme) with a host; what remote data and settings may name.
bool is_https_url(const std::string& url);

}  // namespace tovrin
