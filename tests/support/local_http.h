#pragma once
// Servers on 127.0.0.1 for tests of HTTP clients, in the test process: a cpp-httplib server on a
// free port, a port that accepts and never answers, and a port where nothing listens.
// Header-only, so only the suites that link cpp-httplib include it.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

namespace ws::test {

inline std::string LocalUrl(int port, const std::string& path, const char* scheme = "http") {
    return std::string(scheme) + "://127.0.0.1:" + std::to_string(port) + path;
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An httplib server (plain, or an SSL one handed in) on a free port. Routes are added to
// routes() before Start; the server stops and its thread joins with the object.
class LocalHttpServer {
public:
    LocalHttpServer() : server_(std::make_unique<httplib::Server>()) {}
    explicit LocalHttpServer(std::unique_ptr<httplib::Server> server) : server_(std::move(server)) {}
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;
    ~LocalHttpServer() {
        if (!thread_.joinable()) return;
        server_->stop();
        thread_.join();
    }

    httplib::Server& routes() { return *server_; }
    void Start() {
        server_->set_keep_alive_timeout(1);
        server_->set_socket_options([this](socket_t sock) {
            httplib::default_socket_options(sock);
            if (listening_ < 0) listening_ = sock;
        });
        port_ = server_->bind_to_any_port("127.0.0.1");
        ASSERT_GT(port_, 0);
        // The library listens with a backlog of 5; a client that opens many connections at once
        // (a menu's manager and tiles) would see some dropped and retried only after its timeouts.
        ASSERT_EQ(::listen(listening_, 64), 0);
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    int port() const { return port_; }
    std::string Url(const std::string& path, const char* scheme = "http") const { return LocalUrl(port_, path, scheme); }

private:
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    socket_t listening_ = -1;
};

// A listening socket nobody accepts on: the kernel completes the connection, nothing ever answers.
// Also the trap for addresses that must be refused before any connection: Reached() says whether
// anything connected.
class SilentPort {
public:
    SilentPort() {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (bind(fd_, reinterpret_cast<sockaddr*>(&a), len) != 0 || listen(fd_, 16) != 0 ||
            getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            ADD_FAILURE() << "cannot listen on 127.0.0.1";
        port_ = ntohs(a.sin_port);
    }
    SilentPort(const SilentPort&) = delete;
    SilentPort& operator=(const SilentPort&) = delete;
    ~SilentPort() { close(fd_); }
    int port() const { return port_; }
    std::string Url(const std::string& path, const char* scheme = "http") const { return LocalUrl(port_, path, scheme); }
    bool Reached() const {
        pollfd p{fd_, POLLIN, 0};  // a pending connection makes the listening socket readable
        return poll(&p, 1, 0) == 1;
    }

private:
    int fd_ = -1;
    int port_ = 0;
};

// A port with nothing listening: bound once to learn a free number, then released.
inline int ClosedPort() {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    bind(fd, reinterpret_cast<sockaddr*>(&a), len);
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    close(fd);
    return ntohs(a.sin_port);
}

}  // namespace ws::test
