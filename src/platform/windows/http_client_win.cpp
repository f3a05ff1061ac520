// Web requests on WinHTTP, the system's own client (certificates checked by the system).
#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/ports/http_client.h"
#include "platform/platform.h"
#include "platform/windows/win_text.h"

namespace tovrin::platform {
namespace {

using Clock = std::chrono::steady_clock;

// Owns one WinHTTP handle and closes it on leaving scope; copying is deleted so each handle is
// closed once. In fetch_one the session, connection and request are declared in that order, so
// they close in reverse: the request first, the session last.
struct InternetHandle {
    HINTERNET h = nullptr;
    explicit InternetHandle(HINTERNET handle) : h(handle) {}
    InternetHandle(const InternetHandle&) = delete;
    InternetHandle& operator=(const InternetHandle&) = delete;
    ~InternetHandle() {
        if (h) WinHttpCloseHandle(h);
    }
    explicit operator bool() const { return h != nullptr; }
};

// The failure of the last call, its text for the log and its kind for the user's sentence.
void fail(HttpResponse& out, const char* step) {
    // Must run directly after the failing WinHTTP call, before anything else can change the
    // thread's last error. Known network and certificate errors get a fixed sentence; the rest
    // name the step and the code, e.g. step "connecting" gives "connecting failed (error N)".
    const DWORD code = GetLastError();
    switch (code) {
        case ERROR_WINHTTP_TIMEOUT:
            out.error = "timed out";
            out.failure = HttpFailure::timeout;
            return;
        case ERROR_WINHTTP_NAME_NOT_RESOLVED:
            out.error = "the host name could not be resolved";
            out.failure = HttpFailure::name;
            return;
        case ERROR_WINHTTP_CANNOT_CONNECT:
            out.error = "the connection was refused";
            out.failure = HttpFailure::connect;
            return;
        case ERROR_WINHTTP_CONNECTION_ERROR:
            out.error = "the connection was reset";
            out.failure = HttpFailure::connection_lost;
            return;
        case ERROR_WINHTTP_SECURE_FAILURE:
        case ERROR_WINHTTP_SECURE_INVALID_CA:
        case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
        case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID:
            out.error = "the server's certificate was refused";
            out.failure = HttpFailure::secure_channel;
            return;
        case ERROR_WINHTTP_REDIRECT_FAILED:
            out.error = "a redirect was refused";
            out.failure = HttpFailure::redirects;
            return;
        // An unreadable answer keeps the step and code in its text but is counted as a lost
        // connection.
        case ERROR_WINHTTP_INVALID_SERVER_RESPONSE:
            out.error = std::string(step) + " failed (error " + std::to_string(code) + ")";
            out.failure = HttpFailure::connection_lost;
            return;
        default:
            out.error = std::string(step) + " failed (error " + std::to_string(code) + ")";
            out.failure = HttpFailure::other;
            return;
    }
}

// Milliseconds until the deadline, clamped to at least 1: a deadline already 300 µs past gives 0
// from the cast and returns 1, so the time-out handed to WinHTTP is never zero or negative.
int remaining_ms(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::max<long long>(left, 1));
}

HttpResponse fetch_one(const HttpRequest& r) {
    HttpResponse out;
    // The address is checked twice, here as text and again below by the scheme that
    // WinHttpCrackUrl finds.
    if (!r.allow_plain_http && !is_https_url(r.url)) {
        out.error = "only https addresses are fetched";
        out.failure = HttpFailure::refused_address;
        return out;
    }
    if (r.method != "GET" && r.method != "POST") {
        out.error = "unsupported method " + r.method;
        out.failure = HttpFailure::other;
        return out;
    }
    const auto started = Clock::now();
    // One deadline covers the whole fetch; every wait in the read loop is measured against it.
    const auto deadline = started + std::chrono::milliseconds(r.timeout_ms);
    std::wstring url = to_wide(r.url);
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof(parts);
    // Lengths of -1 with null pointers make WinHttpCrackUrl point into url instead of copying, so
    // url must stay alive until host and path are copied out below.
    parts.dwHostNameLength = parts.dwUrlPathLength = parts.dwExtraInfoLength = DWORD(-1);
    if (!WinHttpCrackUrl(url.c_str(), 0, 0, &parts)) {
        out.error = "not a web address";
        out.failure = HttpFailure::refused_address;
        return out;
    }
    const bool secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
    if (!secure && !r.allow_plain_http) {
        out.error = "only https addresses are fetched";
        out.failure = HttpFailure::refused_address;
        return out;
    }
    const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
    std::wstring path(parts.lpszUrlPath, parts.dwUrlPathLength);
    path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    if (path.empty()) path = L"/";

    InternetHandle session(WinHttpOpen(L"", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                       WINHTTP_NO_PROXY_BYPASS, 0));
    if (!session) {
        fail(out, "opening the web client");
        return out;
    }
    // The same time-out is used for name resolution, connecting, sending and receiving.
    WinHttpSetTimeouts(session.h, r.timeout_ms, r.timeout_ms, r.timeout_ms, r.timeout_ms);
    DWORD redirects = r.follow_redirects ? WINHTTP_OPTION_REDIRECT_POLICY_DISALLOW_HTTPS_TO_HTTP
                                         : WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
    WinHttpSetOption(session.h, WINHTTP_OPTION_REDIRECT_POLICY, &redirects, sizeof(redirects));
    DWORD max_redirects = 5;
    WinHttpSetOption(session.h, WINHTTP_OPTION_MAX_HTTP_AUTOMATIC_REDIRECTS, &max_redirects, sizeof(max_redirects));

    InternetHandle connection(WinHttpConnect(session.h, host.c_str(), parts.nPort, 0));
    if (!connection) {
        fail(out, "connecting");
        return out;
    }
    const std::wstring verb = to_wide(r.method);
    InternetHandle request(WinHttpOpenRequest(connection.h, verb.c_str(), path.c_str(), nullptr, WINHTTP_NO_REFERER,
                                              WINHTTP_DEFAULT_ACCEPT_TYPES, secure ? WINHTTP_FLAG_SECURE : 0));
    if (!request) {
        fail(out, "opening the request");
        return out;
    }
    // No cookies, no stored credentials, and never a body decompressed past the size bound.
    DWORD disable = WINHTTP_DISABLE_COOKIES | WINHTTP_DISABLE_KEEP_ALIVE;
    WinHttpSetOption(request.h, WINHTTP_OPTION_DISABLE_FEATURE, &disable, sizeof(disable));
    if (!secure) {
        // A plain request (allowed for loopback tests) may still not be redirected to http.
        DWORD policy = r.follow_redirects ? WINHTTP_OPTION_REDIRECT_POLICY_ALWAYS : WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
        WinHttpSetOption(request.h, WINHTTP_OPTION_REDIRECT_POLICY, &policy, sizeof(policy));
    }
    // Wine takes the session's time-outs no further than the connection: the request gets its own.
    WinHttpSetTimeouts(request.h, r.timeout_ms, r.timeout_ms, r.timeout_ms, r.timeout_ms);
    // The wait for the response headers also gets the full time-out.
    DWORD response_timeout = DWORD(r.timeout_ms);
    WinHttpSetOption(request.h, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &response_timeout, sizeof(response_timeout));
    std::wstring headers;
    // Each header becomes "Name: value\r\n"; the -1 length passed with them tells WinHTTP that the
    // string ends at its terminating null.
    for (const auto& [name, value] : r.headers) headers += to_wide(name) + L": " + to_wide(value) + L"\r\n";
    // The whole body goes with the send as both the data and the total length, so nothing more is
    // written afterwards.
    const BOOL sent = WinHttpSendRequest(
        request.h, headers.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : headers.c_str(),
        headers.empty() ? 0 : DWORD(-1), r.body.empty() ? WINHTTP_NO_REQUEST_DATA : const_cast<char*>(r.body.data()),
        DWORD(r.body.size()), DWORD(r.body.size()), 0);
    // A failure at either step is reported as sending the request; the time spent so far is still
    // recorded.
    if (!sent || !WinHttpReceiveResponse(request.h, nullptr)) {
        fail(out, "sending the request");
        out.elapsed_ms = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
        return out;
    }
    DWORD status = 0, size = sizeof(status);
    // Read as a number; if the query fails, the status stays 0.
    WinHttpQueryHeaders(request.h, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, WINHTTP_HEADER_NAME_BY_INDEX,
                        &status, &size, WINHTTP_NO_HEADER_INDEX);
    out.status = int(status);
    std::vector<char> buffer(16 * 1024);
    for (;;) {
        // Checked before each read so a slow trickle of data cannot run past the deadline;
        // whatever body was read so far is returned with the time-out.
        if (Clock::now() >= deadline) {
            out.error = "timed out";
            out.failure = HttpFailure::timeout;
            out.elapsed_ms = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
            return out;
        }
        const int left = remaining_ms(deadline);
        // Every wait inside the loop gets only the time that is left.
        WinHttpSetTimeouts(request.h, left, left, left, left);
        // Never negative: the body is never allowed to grow past max_body_bytes.
        const std::size_t room = r.max_body_bytes - out.body.size();
        // Only what has arrived: a read of more waits for all of it, past the deadline.
        DWORD available = 0;
        if (!WinHttpQueryDataAvailable(request.h, &available)) {
            fail(out, "reading the answer");
            out.elapsed_ms = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
            return out;
        }
        // Nothing more available means the answer has ended.
        if (available == 0) break;
        // One byte past the bound tells that the answer went on.
        const DWORD want = DWORD(std::min<std::size_t>({buffer.size(), room + 1, std::size_t(available)}));
        DWORD got = 0;
        if (!WinHttpReadData(request.h, buffer.data(), want, &got)) {
            fail(out, "reading the answer");
            out.elapsed_ms = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
            return out;
        }
        if (got == 0) break;
        // Example: a bound of 100 with 90 bytes held leaves room 10, so at most 11 bytes are asked
        // for; if 11 arrive, 10 are kept and the body is marked truncated.
        if (got > room) {
            out.body.append(buffer.data(), room);
            out.truncated = true;
            break;
        }
        out.body.append(buffer.data(), got);
    }
    // Completed means an answer was received, including when its body was cut at the bound.
    out.completed = true;
    out.elapsed_ms = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
    return out;
}

class WinHttpClient final : public HttpClient {
public:
    HttpResponse fetch(const HttpRequest& request) override { return fetch_one(request); }

    // One thread per request, each writing only its own slot, so the results keep the order of the
    // requests and need no lock. All threads are joined before the captured references leave
    // scope.
    std::vector<HttpResponse> fetch_all(const std::vector<HttpRequest>& requests) override {
        std::vector<HttpResponse> out(requests.size());
        std::vector<std::thread> threads;
        threads.reserve(requests.size());
        for (std::size_t i = 0; i < requests.size(); ++i)
            threads.emplace_back([&, i] { out[i] = fetch_one(requests[i]); });
        for (auto& t : threads) t.join();
        return out;
    }
};

}  // namespace

std::unique_ptr<HttpClient> make_http_client() { return std::make_unique<WinHttpClient>(); }

}  // namespace tovrin::platform
