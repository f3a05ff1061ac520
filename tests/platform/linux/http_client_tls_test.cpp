// Certificate checks stay on: a loopback https server with a self-signed certificate is refused.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "helpers/temp_dir.h"
#include "platform/platform.h"

namespace tovrin {
namespace {

// Binds a TCP socket to loopback port 0 so the kernel picks an unused port, reads that port back
// with getsockname, then closes the socket before returning the number.
int free_loopback_port() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    close(s);
    return ntohs(address.sin_port);
}

// True once a plain TCP connect to the port succeeds; the test polls it to know s_server is
// listening.
bool accepts(int port) {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = connect(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    close(s);
    return ok;
}

TEST(HttpClientTls, SelfSignedCertificateIsRefused) {
    testing::TempDir dir;
    auto runner = platform::make_process_runner();
    const std::string key = (dir.path() / "key.pem").string(), cert = (dir.path() / "cert.pem").string();
    RunOptions options;
    options.timeout_seconds = 60;
    const RunResult made = runner->run({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1",
                                        "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
                                        "-keyout", key, "-out", cert},
                                       options);
    ASSERT_TRUE(made.started && made.exit_code == 0) << made.err;

    const int port = free_loopback_port();
    const StartResult server = runner->start({"openssl", "s_server", "-quiet", "-accept", "127.0.0.1:" + std::to_string(port),
                                              "-cert", cert, "-key", key, "-www"},
                                             RunOptions{});
    ASSERT_TRUE(server.started) << server.error_text;
    // Sends SIGTERM to the server when the test body ends, including when an ASSERT below returns
    // early.
    struct Stop {
        long long pid;
        ~Stop() { kill(static_cast<pid_t>(pid), SIGTERM); }
    } stop{server.pid};
    // Up to 100 tries 50 ms apart, about 5 seconds, for the server to start accepting.
    for (int i = 0; i < 100 && !accepts(port); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(accepts(port));

    HttpRequest request;
    request.url = "https://127.0.0.1:" + std::to_string(port) + "/";
    request.timeout_ms = 5000;
    const HttpResponse response = platform::make_http_client()->fetch(request);
    // The fetch must fail instead of completing, and its error must name the certificate as the
    // cause.
    EXPECT_FALSE(response.completed);
    EXPECT_NE(response.error.find("certificate"), std::string::npos) << response.error;
}

}  // namespace
}  // namespace tovrin
