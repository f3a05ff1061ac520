/*
 * A test builds the server with a handler, reads port() or url(), waits with wait_for_requests and
 * inspects received(). The constructor binds a listener on a port the system picks and starts an
 * acceptor thread. That thread gives each accepted connection its own worker running serve, which
 * records the request under mutex_, wakes waiters through arrived_, then writes the handler's
 * Reply. The destructor sets stopping_, closes the listener so accept fails, then joins the
 * acceptor and every worker.
 */
#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for tests: one thread per connection, one request per
// connection, answers made by the test's handler. Nothing leaves the machine.
#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tovrin::testing {

// Filled by serve from one connection. A header name sent twice keeps only its last value, since
// each line overwrites the map entry.
struct ReceivedRequest {
    std::string method;
    std::string target;  // path and query
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
};

// What the handler returns for one request. hang_up is checked before delay_ms, so a hang-up never
// waits.
struct Reply {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    int delay_ms = 0;          // before the status line
    std::size_t chunk = 0;     // 0: the body at once; else pieces of this size ...
    int chunk_delay_ms = 0;    // ... with this pause between them
    bool hang_up = false;      // the connection is closed without any answer
};

class LoopbackHttpServer {
public:
    using Handler = std::function<Reply(const ReceivedRequest&)>;

    explicit LoopbackHttpServer(Handler handler) : handler_(std::move(handler)) {
#ifdef _WIN32
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
#endif
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 asks the system for any free port; getsockname reads the chosen one back into
        // port_.
        address.sin_port = 0;
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        listen(listener_, 16);
        socklen_t length = sizeof(address);
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        // Started last, so accept_loop only runs once listener_ and port_ are set.
        acceptor_ = std::thread([this] { accept_loop(); });
    }

    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    ~LoopbackHttpServer() {
        // Set before the listener closes, so accept_loop ends once accept fails, and pauses in
        // workers are cut short.
        stopping_ = true;
        close_socket(listener_);
        // The acceptor is joined before workers_ is taken, so no worker can be added after the
        // swap.
        acceptor_.join();
        std::vector<std::thread> workers;
        {
            std::lock_guard lock(mutex_);
            // Workers are joined outside the lock, because each one locks mutex_ to record its
            // request and would otherwise never finish.
            workers.swap(workers_);
        }
        for (auto& w : workers) w.join();
#ifdef _WIN32
        WSACleanup();
#endif
    }

    int port() const { return port_; }
    std::string url(const std::string& target = "/") const {
        return "http://127.0.0.1:" + std::to_string(port_) + target;
    }

    std::vector<ReceivedRequest> received() const {
        std::lock_guard lock(mutex_);
        // A copy, taken under the lock while workers may still be appending.
        return received_;
    }

    // Waits until count requests have arrived (at most limit); true when they have.
    bool wait_for_requests(std::size_t count, std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex_);
        // The predicate is checked before waiting, so requests that arrived earlier count. It
        // returns false if fewer than count have come when limit ends.
        return arrived_.wait_for(lock, limit, [&] { return received_.size() >= count; });
    }

private:
#ifdef _WIN32
    using Socket = SOCKET;
    static void close_socket(Socket s) { closesocket(s); }
#else
    using Socket = int;
    static void close_socket(Socket s) {
        shutdown(s, SHUT_RDWR);
        close(s);
    }
#endif

    void accept_loop() {
        while (!stopping_) {
            Socket client = accept(listener_, nullptr, nullptr);
#ifdef _WIN32
            if (client == INVALID_SOCKET) break;
#else
            if (client < 0) break;
#endif
            std::lock_guard lock(mutex_);
            // Kept under mutex_ so the destructor can join every worker.
            workers_.emplace_back([this, client] { serve(client); });
        }
    }

    static bool send_all(Socket s, const char* data, std::size_t size) {
        while (size > 0) {
#ifdef _WIN32
            constexpr int flags = 0;
#else
            constexpr int flags = MSG_NOSIGNAL;  // a client that hung up must not end the test program
#endif
            // send may write fewer bytes than asked, so the loop resends the rest, at most 65536
            // bytes per call.
            const int sent = static_cast<int>(::send(s, data, static_cast<int>(std::min<std::size_t>(size, 1 << 16)), flags));
            // An error or a closed peer gives false, and the caller stops sending.
            if (sent <= 0) return false;
            data += sent;
            size -= static_cast<std::size_t>(sent);
        }
        return true;
    }

    // Cut short when the server stops, so a test's end never waits out a long pause.
    void pause(int ms) const {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        // Sleeps in 10 ms steps, checking stopping_ each time: a 250 ms pause is about 25 steps.
        while (!stopping_ && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    void serve(Socket s) {
        ReceivedRequest request;
        std::string data;
        char buffer[4096];
        std::size_t header_end = std::string::npos;
        while ((header_end = data.find("\r\n\r\n")) == std::string::npos) {
            const int got = recv(s, buffer, sizeof(buffer), 0);
            // A peer that closes before the blank line ends the connection without recording
            // anything.
            if (got <= 0) return close_socket(s);
            data.append(buffer, static_cast<std::size_t>(got));
        }
        const std::string head = data.substr(0, header_end);
        std::size_t line_end = head.find("\r\n");
        const std::string request_line = head.substr(0, line_end);
        const std::size_t sp1 = request_line.find(' ');
        // For "GET /a?b=1 HTTP/1.1", sp1 is 3 and sp2 is 10, so target is "/a?b=1".
        const std::size_t sp2 = request_line.find(' ', sp1 + 1);
        request.method = request_line.substr(0, sp1);
        request.target = request_line.substr(sp1 + 1, sp2 - sp1 - 1);
        // Each pass takes the text between one CRLF and the next; a line without a colon is
        // skipped. Only leading blanks are trimmed from the value.
        while (line_end != std::string::npos) {
            const std::size_t next = head.find("\r\n", line_end + 2);
            const std::string line = head.substr(line_end + 2, next == std::string::npos ? std::string::npos : next - line_end - 2);
            const std::size_t colon = line.find(':');
            if (colon != std::string::npos) {
                std::string name = line.substr(0, colon);
                std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
                std::size_t start = colon + 1;
                while (start < line.size() && line[start] == ' ') ++start;
                request.headers[name] = line.substr(start);
            }
            line_end = next;
        }
        // Bytes read past the blank line are the start of the body. Without Content-Length, wanted
        // is 0 and the body is only what came with the headers.
        request.body = data.substr(header_end + 4);
        const auto length = request.headers.find("content-length");
        const std::size_t wanted = length == request.headers.end() ? 0 : std::stoul(length->second);
        while (request.body.size() < wanted) {
            const int got = recv(s, buffer, sizeof(buffer), 0);
            if (got <= 0) break;
            request.body.append(buffer, static_cast<std::size_t>(got));
        }
        {
            std::lock_guard lock(mutex_);
            // Recorded before the handler runs, so a test waiting for the request sees it even if
            // the handler blocks or hangs up.
            received_.push_back(request);
        }
        arrived_.notify_all();

        const Reply reply = handler_(request);
        if (reply.hang_up) return close_socket(s);
        pause(reply.delay_ms);
        // The reason phrase is always "Status", and Content-Length gives the whole body even when
        // it goes out in chunks.
        std::string answer = "HTTP/1.1 " + std::to_string(reply.status) + " Status\r\n";
        answer += "Content-Length: " + std::to_string(reply.body.size()) + "\r\nConnection: close\r\n";
        for (const auto& [name, value] : reply.headers) answer += name + ": " + value + "\r\n";
        answer += "\r\n";
        if (send_all(s, answer.data(), answer.size())) {
            if (reply.chunk == 0) {
                send_all(s, reply.body.data(), reply.body.size());
            } else {
                // A 10-byte body with chunk 4 goes out as 4, 4 and 2 bytes, with a pause after
                // each, the last included.
                for (std::size_t at = 0; at < reply.body.size() && !stopping_; at += reply.chunk) {
                    if (!send_all(s, reply.body.data() + at, std::min(reply.chunk, reply.body.size() - at))) break;
                    pause(reply.chunk_delay_ms);
                }
            }
        }
        close_socket(s);
    }

    Handler handler_;
    Socket listener_{};
    int port_ = 0;
    // Atomic because the destructor writes it while the acceptor and the workers read it.
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;
    // Guards received_ and workers_; mutable so the const received() can lock it.
    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<ReceivedRequest> received_;
    std::vector<std::thread> workers_;
};

}  // namespace tovrin::testing
