#pragma once
// Cross-promotion lists for the soak's runs, each pointing at this machine: titles served by a
// small HTTP server in this process (from tests/fixtures/promo), titles at a port that accepts
// connections and never answers, and titles at a port that refuses them. The server starts with
// the first list that needs it, so a run that needs none adds no thread.

#include <filesystem>
#include <memory>
#include <thread>

namespace httplib {
class Server;
}

namespace ws::soak {

class PromoFeeds {
public:
    enum class Kind { Shipped, Served, Silent, Refused };
    static constexpr int kKinds = 4;

    explicit PromoFeeds(std::filesystem::path fixtures);
    ~PromoFeeds();
    PromoFeeds(const PromoFeeds&) = delete;
    PromoFeeds& operator=(const PromoFeeds&) = delete;

    // The list for --promo, written into `dir`; empty for the shipped list.
    std::filesystem::path WriteList(Kind kind, const std::filesystem::path& dir);

private:
    int ServedPort();
    static int BoundSocket(bool listening, int* port);

    std::filesystem::path fixtures_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int servedPort_ = 0;
    int silentSocket_ = -1, silentPort_ = 0;
    int refusingSocket_ = -1, refusingPort_ = 0;
};

}  // namespace ws::soak
