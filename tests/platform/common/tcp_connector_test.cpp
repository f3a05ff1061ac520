// The backend's TCP connect against ports this test opens and closes on 127.0.0.1 (POSIX
// sockets on Linux, Winsock under Wine), and the port test of the network devices window.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/tools/network_devices.h"
#include "platform/platform.h"
#include "helpers/loopback_http_server.h"

namespace tovrin {
namespace {

using testing::LoopbackHttpServer;
using testing::ReceivedRequest;
using testing::Reply;
using Clock = std::chrono::steady_clock;

#ifdef _WIN32
using Socket = SOCKET;
void close_socket(Socket s) { closesocket(s); }
#else
using Socket = int;
void close_socket(Socket s) { close(s); }
#endif

// A loopback socket bound to a free port; listening with the backlog given, or closed again
// so the port refuses connections.
struct LoopbackPort {
    explicit LoopbackPort(int backlog = -1) {
#ifdef _WIN32
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
#endif
        s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        socklen_t length = sizeof(address);
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        if (backlog >= 0) {
            listen(s, backlog);
        } else {
            close_socket(s);
            open = false;
        }
    }
    ~LoopbackPort() {
        if (open) close_socket(s);
#ifdef _WIN32
        WSACleanup();
#endif
    }
    Socket s;
    int port = 0;
    bool open = true;
};

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

TEST(TcpConnector, ListeningPortConnectsAndClosedPortRefuses) {
    LoopbackHttpServer server([](const ReceivedRequest&) { return Reply{}; });
    LoopbackPort closed;
    const auto tcp = platform::make_tcp_connector();
    EXPECT_TRUE(tcp->connects("127.0.0.1", server.port(), 0.45));
    const auto start = Clock::now();
    EXPECT_FALSE(tcp->connects("127.0.0.1", closed.port, 0.45));
    EXPECT_LT(seconds_since(start), 1.0);
    // Nothing that is not a numeric address and a port is tried.
    for (const std::string address : {"", "localhost", "127.0.0.1:80", "999.1.1.1", "127.0.0.1 ", "192.168.1."})
        EXPECT_FALSE(tcp->connects(address, server.port(), 0.45)) << address;
    EXPECT_FALSE(tcp->connects("127.0.0.1", 0, 0.45));
    EXPECT_FALSE(tcp->connects("127.0.0.1", 70000, 0.45));
    EXPECT_FALSE(tcp->connects("127.0.0.1", server.port(), 0));
}

TEST(TcpConnector, UnansweredConnectionEndsAtTheTimeOut) {
    // A listener that never accepts: once its queue is full the system drops further
    // connection requests unanswered, as a filtering firewall does.
    LoopbackPort full(0);
    const auto tcp = platform::make_tcp_connector();
    std::vector<bool> answers;
    double last = 0;
    for (int i = 0; i < 4; ++i) {
        const auto start = Clock::now();
        answers.push_back(tcp->connects("127.0.0.1", full.port, 0.45));
        last = seconds_since(start);
        EXPECT_LT(last, 1.2) << i;
    }
    EXPECT_FALSE(answers.back());
    EXPECT_GT(last, 0.4);
}

TEST(PortTest, LoopbackPortsOpenAndClosedInAboutOneTimeOut) {
    LoopbackHttpServer server([](const ReceivedRequest&) { return Reply{}; });
    LoopbackPort full(0);
    const auto tcp = platform::make_tcp_connector();
    for (int i = 0; i < 2; ++i) tcp->connects("127.0.0.1", full.port, 0.2);  // fills its queue
    std::vector<LoopbackPort> closed(19);
    std::vector<int> ports{server.port()};
    for (const LoopbackPort& c : closed) ports.push_back(c.port);
    ports.back() = full.port;  // unanswered rather than refused
    const auto start = Clock::now();
    const auto results = extra_tools::test_ports(*tcp, "127.0.0.1", ports);
    // One after the other, twenty attempts could take 20 x 0.45 s.
    EXPECT_LT(seconds_since(start), 2.0);
    ASSERT_EQ(results.size(), 20u);
    const std::string report = extra_tools::port_report(results);
    EXPECT_EQ(report.rfind("Port " + std::to_string(server.port()) + " : ouvert\nPort " + std::to_string(closed[0].port) +
                               " : fermé ou filtré\n",
                           0),
              0u)
        << report;
    for (std::size_t i = 1; i < results.size(); ++i) EXPECT_FALSE(results[i].open) << results[i].port;
}

}  // namespace
}  // namespace tovrin
