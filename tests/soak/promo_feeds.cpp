/*
 * Writes copies of promo.json whose {port} marks are filled with a local port that serves, stays
 * silent or refuses. WriteList gets the port from ServedPort or BoundSocket when a kind is first
 * asked for and keeps it in a member, so later lists of that kind share one server or socket. The
 * ports close with the object, so it has to outlive the games that use its lists.
 */
#include "tests/soak/promo_feeds.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

namespace ws::soak {

PromoFeeds::PromoFeeds(std::filesystem::path fixtures) : fixtures_(std::move(fixtures)) {}

PromoFeeds::~PromoFeeds() {
    if (thread_.joinable()) {
        // stop() ends listen_after_bind() on the thread; without it join() would wait for ever.
        server_->stop();
        thread_.join();
    }
    for (int fd : {silentSocket_, refusingSocket_})
        if (fd >= 0) close(fd);
}

// A socket on a free port of 127.0.0.1: listening but never accepting (connections complete and
// hang), or only bound (connections are refused).
int PromoFeeds::BoundSocket(bool listening, int* port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&a), size) != 0 ||
        (listening && listen(fd, 64) != 0) || getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) != 0) {
        if (fd >= 0) close(fd);
        return -1;
    }
    *port = ntohs(a.sin_port);
    return fd;
}

int PromoFeeds::ServedPort() {
    if (server_) return servedPort_;
    server_ = std::make_unique<httplib::Server>();
    server_->set_mount_point("/", fixtures_.string());
    // Binding here, before the thread starts, makes the port known to this thread without any
    // handover.
    servedPort_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return servedPort_;
}

std::filesystem::path PromoFeeds::WriteList(Kind kind, const std::filesystem::path& dir) {
    int port = 0;
    switch (kind) {
        case Kind::Shipped:
            return {};
        case Kind::Served:
            port = ServedPort();
            break;
        case Kind::Silent:
            if (silentSocket_ < 0) silentSocket_ = BoundSocket(true, &silentPort_);
            port = silentPort_;
            break;
        case Kind::Refused:
            // The bound socket is kept open to hold the port, so no other program can take it and
            // answer.
            if (refusingSocket_ < 0) refusingSocket_ = BoundSocket(false, &refusingPort_);
            port = refusingPort_;
            break;
    }
    std::ifstream in(fixtures_ / "promo.json");
    std::string list{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::string placeholder = "{port}";
    for (size_t at = list.find(placeholder); at != std::string::npos; at = list.find(placeholder, at))
        list.replace(at, placeholder.size(), std::to_string(port));
    const std::filesystem::path file = dir / "promo.json";
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // path is returned.
    std::ofstream(file) << list;
    return file;
}

}  // namespace ws::soak
