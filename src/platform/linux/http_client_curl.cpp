// Web requests on libcurl: one easy handle per request, a multi handle for several at once.
#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/ports/http_client.h"
#include "platform/platform.h"

namespace tovrin::platform {
namespace {

// Run from every client's constructor; call_once makes the process-wide curl setup happen once,
// even when clients are built on several threads.
void global_init_once() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Borrows the request, which must outlive the transfer. curl keeps pointers to this object (write
// data, error buffer) until the transfer ends, so a Transfer must not move once prepared.
struct Transfer {
    const HttpRequest* request = nullptr;
    HttpResponse response;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    char error[CURL_ERROR_SIZE] = {};
    std::chrono::steady_clock::time_point started;

    // Frees what prepare allocated, also when prepare stopped halfway.
    ~Transfer() {
        if (headers) curl_slist_free_all(headers);
        if (easy) curl_easy_cleanup(easy);
    }
};

// Keeps at most max_body_bytes; one byte more tells that the answer went on, and stopping
// there (a short count makes curl end the transfer) spares reading the rest.
size_t write_body(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    // The body never grows past max_body_bytes, so this subtraction cannot wrap. Example: limit
    // 1000 with 900 kept and a 300-byte chunk gives room 100; 100 bytes are kept, truncated is set
    // and 100 is returned.
    const size_t room = t->request->max_body_bytes - t->response.body.size();
    if (bytes > room) {
        t->response.body.append(data, room);
        t->response.truncated = true;
        return room;  // less than offered: curl stops with a write error, taken as the end
    }
    t->response.body.append(data, bytes);
    return bytes;
}

// Folds curl's codes into the client's failure kinds; anything not listed becomes other.
HttpFailure failure_of(CURLcode code) {
    switch (code) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY: return HttpFailure::name;
        case CURLE_COULDNT_CONNECT: return HttpFailure::connect;
        case CURLE_OPERATION_TIMEDOUT: return HttpFailure::timeout;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS: return HttpFailure::secure_channel;
        case CURLE_TOO_MANY_REDIRECTS: return HttpFailure::redirects;
        case CURLE_UNSUPPORTED_PROTOCOL: return HttpFailure::refused_address;  // a redirect to http
        case CURLE_GOT_NOTHING:
        case CURLE_PARTIAL_FILE:
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM: return HttpFailure::connection_lost;
        case CURLE_FILESIZE_EXCEEDED: return HttpFailure::too_large;
        default: return HttpFailure::other;
    }
}

// On false, response.error and failure are already filled and the caller returns that response
// unperformed.
bool prepare(Transfer& t) {
    const HttpRequest& r = *t.request;
    if (!r.allow_plain_http && !is_https_url(r.url)) {
        t.response.error = "only https addresses are fetched";
        t.response.failure = HttpFailure::refused_address;
        return false;
    }
    t.easy = curl_easy_init();
    if (!t.easy) {
        t.response.error = "the web client could not start";
        t.response.failure = HttpFailure::other;
        return false;
    }
    CURL* e = t.easy;
    curl_easy_setopt(e, CURLOPT_URL, r.url.c_str());
    const char* protocols = r.allow_plain_http ? "http,https" : "https";
    // The same protocol list bounds redirects, so a redirect cannot leave https unless plain http
    // was allowed.
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, protocols);
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, r.follow_redirects ? 1L : 0L);
    // A sixth redirect ends with CURLE_TOO_MANY_REDIRECTS, reported as the redirects failure.
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(r.timeout_ms));
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(r.timeout_ms));
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);  // worker threads: no SIGALRM for name look-ups
    // Every request opens its own connection and leaves none open for later ones.
    curl_easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(e, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, write_body);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.error);
    // Bodies are read as sent: a compressed answer would dodge the size bound.
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, nullptr);
    if (r.method == "POST") {
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        // curl reads the body from the request's own buffer without copying it, so the request
        // must outlive the perform.
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, r.body.data());
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
    } else if (r.method != "GET") {
        t.response.error = "unsupported method " + r.method;
        t.response.failure = HttpFailure::other;
        return false;
    }
    for (const auto& [name, value] : r.headers) t.headers = curl_slist_append(t.headers, (name + ": " + value).c_str());
    // No "Expect: 100-continue": a server that never answers it would hold a large body back
    // for a second, which an upload measurement would count.
    if (r.method == "POST") t.headers = curl_slist_append(t.headers, "Expect:");
    if (t.headers) curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers);
    // Timing starts only once setup succeeded.
    t.started = std::chrono::steady_clock::now();
    return true;
}

void finish(Transfer& t, CURLcode code) {
    t.response.elapsed_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t.started).count();
    // Status is read even on failure: 0 when no response line arrived.
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    // The write error that write_body provokes on purpose counts as a completed answer when the
    // body was marked truncated.
    if (code == CURLE_OK || (code == CURLE_WRITE_ERROR && t.response.truncated)) {
        t.response.completed = true;
        t.response.status = static_cast<int>(status);
        return;
    }
    t.response.completed = false;
    t.response.status = static_cast<int>(status);
    // curl's detailed message is preferred to the generic text for the code.
    t.response.error = t.error[0] ? std::string(t.error) : std::string(curl_easy_strerror(code));
    t.response.failure = failure_of(code);
}

class CurlHttpClient final : public HttpClient {
public:
    CurlHttpClient() { global_init_once(); }

    // Blocks the calling thread for the whole transfer.
    HttpResponse fetch(const HttpRequest& request) override {
        Transfer t;
        t.request = &request;
        if (!prepare(t)) return t.response;
        finish(t, curl_easy_perform(t.easy));
        return t.response;
    }

    std::vector<HttpResponse> fetch_all(const std::vector<HttpRequest>& requests) override {
        // Transfers are heap-held so their addresses, given to curl, stay put while the vector
        // grows.
        std::vector<std::unique_ptr<Transfer>> transfers;
        CURLM* multi = curl_multi_init();
        for (const auto& request : requests) {
            auto t = std::make_unique<Transfer>();
            t->request = &request;
            // A request that fails to prepare keeps its slot, so responses come back in request
            // order. If the multi handle could not be made, prepared requests come back
            // unperformed.
            if (prepare(*t) && multi) curl_multi_add_handle(multi, t->easy);
            transfers.push_back(std::move(t));
        }
        if (multi) {
            int running = 0;
            do {
                curl_multi_perform(multi, &running);
                int left = 0;
                while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
                    if (msg->msg != CURLMSG_DONE) continue;
                    // Linear search for the transfer owning the finished handle.
                    for (auto& t : transfers)
                        if (t->easy == msg->easy_handle) finish(*t, msg->data.result);
                }
                // Waits up to 100 ms for activity instead of spinning.
                if (running) curl_multi_poll(multi, nullptr, 0, 100, nullptr);
            } while (running);
            // Handles are detached before the multi handle is cleaned up. The easy handles
            // themselves are freed when transfers goes out of scope.
            for (auto& t : transfers)
                if (t->easy) curl_multi_remove_handle(multi, t->easy);
            curl_multi_cleanup(multi);
        }
        std::vector<HttpResponse> out;
        out.reserve(transfers.size());
        for (auto& t : transfers) out.push_back(std::move(t->response));
        return out;
    }
};

}  // namespace

std::unique_ptr<HttpClient> make_http_client() { return std::make_unique<CurlHttpClient>(); }

}  // namespace tovrin::platform
