// TCP connect with a deadline on Winsock: a non-blocking socket, select until writable (made)
// or in the exception set (refused) or the time runs out.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <windows.h>

#include <chrono>
#include <string>

#include "platform/platform.h"

#ifndef WSA_FLAG_NO_HANDLE_INHERIT
// Defined here only when the headers do not already provide the flag.
#define WSA_FLAG_NO_HANDLE_INHERIT 0x80
#endif

namespace tovrin::platform {

namespace {

// Each instance starts Winsock once and cleans it up once; connects only probes whether an address
// accepts a connection and keeps nothing open.
class WinsockTcpConnector final : public TcpConnector {
public:
    WinsockTcpConnector() {
        WSADATA data;
        // When start-up fails, every later connects call returns false.
        started_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }
    ~WinsockTcpConnector() override {
        if (started_) WSACleanup();
    }
    WinsockTcpConnector(const WinsockTcpConnector&) = delete;
    WinsockTcpConnector& operator=(const WinsockTcpConnector&) = delete;

    bool connects(const std::string& address, int port, double timeout_s) override {
        // Ports outside 1 to 65535 and timeouts that are not positive fail early; the negated
        // comparison also rejects a NaN timeout.
        if (!started_ || port < 1 || port > 65535 || !(timeout_s > 0)) return false;
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_protocol = IPPROTO_TCP;
        hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;  // never a name lookup
        addrinfo* found = nullptr;
        if (getaddrinfo(address.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found) return false;
        // Only the first addrinfo entry is tried.
        const bool ok = attempt(*found, timeout_s);
        freeaddrinfo(found);
        return ok;
    }

private:
    static bool attempt(const addrinfo& target, double timeout_s) {
        // Not inherited: child processes started meanwhile must not keep the connection open.
        const SOCKET s = WSASocketW(target.ai_family, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
        if (s == INVALID_SOCKET) return false;
        u_long non_blocking = 1;
        bool connected = false;
        if (ioctlsocket(s, FIONBIO, &non_blocking) == 0) {
            // A zero return is an immediate connect. Otherwise WSAEWOULDBLOCK means the connect is
            // still in progress, and any other error ends the attempt.
            connected = ::connect(s, target.ai_addr, static_cast<int>(target.ai_addrlen)) == 0;
            if (!connected && WSAGetLastError() == WSAEWOULDBLOCK) {
                using clock = std::chrono::steady_clock;
                const auto deadline = clock::now() + std::chrono::duration<double>(timeout_s);
                for (;;) {
                    // The time left is recomputed on each pass, so a select interrupted with
                    // WSAEINTR does not restart the full timeout.
                    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - clock::now()).count();
                    if (left <= 0) break;
                    fd_set writable;
                    fd_set failed;
                    FD_ZERO(&writable);
                    FD_ZERO(&failed);
                    FD_SET(s, &writable);
                    FD_SET(s, &failed);
                    // Splits microseconds into seconds and a remainder: 2,500,000 gives 2 s and
                    // 500000 µs.
                    timeval wait{static_cast<long>(left / 1000000), static_cast<long>(left % 1000000)};
                    // Winsock ignores the first argument; a refused connect shows up in the
                    // exception set.
                    const int ready = select(0, nullptr, &writable, &failed, &wait);
                    if (ready == SOCKET_ERROR && WSAGetLastError() == WSAEINTR) continue;
                    // Even when the socket is writable, SO_ERROR is read, and only a pending error
                    // of zero counts as connected.
                    if (ready > 0 && FD_ISSET(s, &writable) && !FD_ISSET(s, &failed)) {
                        int error = 0;
                        int length = sizeof error;
                        connected = getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length) == 0 &&
                                    error == 0;
                    }
                    // Every other outcome, whether timeout, error or refusal, ends the wait with
                    // connected still false.
                    break;
                }
            }
        }
        // The socket is closed on every path; the caller only learns whether a connection could be
        // made.
        closesocket(s);
        return connected;
    }

    bool started_ = false;
};

}  // namespace

std::unique_ptr<TcpConnector> make_tcp_connector() { return std::make_unique<WinsockTcpConnector>(); }

}  // namespace tovrin::platform
