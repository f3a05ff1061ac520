// TCP connect with a deadline: a non-blocking socket, poll until writable or the time runs
// out, then the socket's own error says whether the connection was made.
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <string>

#include "platform/platform.h"

namespace tovrin::platform {

namespace {

class PosixTcpConnector final : public TcpConnector {
public:
    bool connects(const std::string& address, int port, double timeout_s) override {
        // A port outside 1–65535, or a timeout that is zero, negative or NaN, fails at once
        // without touching the network; the negated comparison is what catches NaN.
        if (port < 1 || port > 65535 || !(timeout_s > 0)) return false;
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        // A host name such as "localhost" therefore makes getaddrinfo fail, and the call returns
        // false instead of waiting on DNS.
        hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;  // never a name lookup
        addrinfo* found = nullptr;
        if (getaddrinfo(address.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found) return false;
        // Only the first result of getaddrinfo is tried.
        const bool ok = attempt(*found, timeout_s);
        freeaddrinfo(found);
        return ok;
    }

private:
    static bool attempt(const addrinfo& target, double timeout_s) {
        const int fd = ::socket(target.ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) return false;
        // The socket is non-blocking, so connect either succeeds at once or fails with
        // EINPROGRESS; any other errno leaves connected false.
        bool connected = ::connect(fd, target.ai_addr, target.ai_addrlen) == 0;
        if (!connected && errno == EINPROGRESS) {
            using clock = std::chrono::steady_clock;
            const auto deadline = clock::now() + std::chrono::duration<double>(timeout_s);
            for (;;) {
                // The time left is recomputed on each pass, so a poll cut short by a signal
                // retries with only the remainder. For example, a 1.5 s timeout interrupted after
                // 400 ms polls again for about 1100 ms.
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
                if (left <= 0) break;
                pollfd p{fd, POLLOUT, 0};
                const int ready = ::poll(&p, 1, static_cast<int>(left));
                if (ready < 0 && errno == EINTR) continue;
                if (ready == 1) {
                    int error = 0;
                    socklen_t length = sizeof error;
                    // Being writable alone does not mean connected: a refused connection also
                    // wakes poll, and only an SO_ERROR of zero means success.
                    connected = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
                }
                // A timeout (0) or a poll error other than EINTR also lands here, ending the wait
                // with connected still false.
                break;
            }
        }
        ::close(fd);
        return connected;
    }
};

}  // namespace

std::unique_ptr<TcpConnector> make_tcp_connector() { return std::make_unique<PosixTcpConnector>(); }

}  // namespace tovrin::platform
