// The http client against real servers on 127.0.0.1 in this process: cpp-httplib for replies,
// raw sockets for a server that never answers and for a port that must never be reached.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/sdl/sdl_image_codec.h"
#include "platform/services/http/http_client.h"
#include "tests/support/local_http.h"
#include "tests/support/test_world.h"

#ifndef WS_PROMO_FIXTURES
#error "the http tests need WS_PROMO_FIXTURES, the folder of example promo tiles"
#endif

namespace ws {
namespace {

using test::ClosedPort;
using test::ReadFile;
using test::SilentPort;
using LocalServer = test::LocalHttpServer;

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Small limits, and timeouts that a local server meets even on a loaded machine.
HttpOptions FastOptions() {
    HttpOptions o;
    o.connectTimeout = 2s;
    o.totalTimeout = 2s;
    o.maxTextBytes = 1024;
    o.maxImageBytes = 8 * 1024;
    o.maxImageSide = 1024;
    return o;
}

// A self-signed certificate for 127.0.0.1, which no trust store holds.
struct SelfSignedCertificate {
    SelfSignedCertificate() {
        key = EVP_EC_gen("P-256");
        cert = X509_new();
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        X509_gmtime_adj(X509_getm_notBefore(cert), -60);
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        X509_set_issuer_name(cert, name);
        X509_sign(cert, key, EVP_sha256());
    }
    ~SelfSignedCertificate() {
        X509_free(cert);
        EVP_PKEY_free(key);
    }
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
};

// A test world whose only owner of the client is the world, as in the game.
struct HttpWorld {
    explicit HttpWorld(HttpOptions options = FastOptions()) {
        tw->Provide<HttpClient>(
            std::make_shared<CurlHttpClient>(tw->mainThread(), options, std::make_shared<SdlImageCodec>()));
    }
    HttpClient& http() { return *tw->Service<HttpClient>(); }
    // Runs frames, in real time, until `ready` or the budget is spent.
    bool RunUntil(const std::function<bool()>& ready, std::chrono::milliseconds budget = 3s) {
        const auto end = Clock::now() + budget;
        while (!ready()) {
            if (Clock::now() > end) return false;
            tw.Frames(1);
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }
    test::TestWorld tw;
};

// Fetches its addresses one after another in a timed sequence, as the promo manager does.
class Fetcher : public Component {
public:
    Routine Fetch(std::vector<std::string> urls, bool images) {
        HttpClient& http = *world().Service<HttpClient>();
        for (const std::string& url : urls) {
            HttpRequest request = images ? http.GetImage(url) : http.GetText(url);
            co_await request.Done();
            results.push_back(request.result());
            threads.push_back(std::this_thread::get_id());
        }
        finished = true;
    }
    std::vector<HttpResult> results;
    std::vector<std::thread::id> threads;
    bool finished = false;
};

// --- replies ---

TEST(HttpClientTest, RepliesOfAnyStatusAreKeptAndPicturesDecode) {
    const std::string tile = ReadFile(WS_PROMO_FIXTURES "/tile-1.png");
    ASSERT_FALSE(tile.empty());
    LocalServer server;
    server.routes().Get("/link", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("https://example.com/wokstreet-promo-1\n", "text/plain");
    });
    server.routes().Get("/missing", [](const httplib::Request&, httplib::Response& res) {
        res.status = 404;
        res.set_content("no such tile", "text/plain");
    });
    server.routes().Get("/tile.png", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(tile, "image/png");
    });
    server.routes().Get("/gone.png", [&](const httplib::Request&, httplib::Response& res) {
        res.status = 500;  // a picture with an error status still decodes
        res.set_content(tile, "image/png");
    });
    server.Start();
    HttpWorld w;
    auto& texts = w.tw.Create("texts").AddComponent<Fetcher>();
    auto& pictures = w.tw.Create("pictures").AddComponent<Fetcher>();
    texts.StartRoutine(texts.Fetch({server.Url("/link"), server.Url("/missing")}, false));
    pictures.StartRoutine(pictures.Fetch({server.Url("/tile.png"), server.Url("/gone.png")}, true));
    ASSERT_TRUE(w.RunUntil([&] { return texts.finished && pictures.finished; }));

    const HttpResult& link = texts.results[0];
    EXPECT_TRUE(link.ok()) << link.error;
    EXPECT_EQ(link.status, 200);
    EXPECT_EQ(link.body, "https://example.com/wokstreet-promo-1\n");  // as received, line end and all

    const HttpResult& missing = texts.results[1];
    EXPECT_FALSE(missing.connectionFailed());
    EXPECT_TRUE(missing.ok());
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.body, "no such tile");

    for (const HttpResult& picture : pictures.results) {
        ASSERT_TRUE(picture.ok()) << picture.error;
        EXPECT_EQ(picture.image.size(), (PixelSize{96, 96}));
        EXPECT_EQ(picture.image.At(0, 0).a, 0);      // a rounded corner
        EXPECT_EQ(picture.image.At(48, 48).a, 255);  // the middle of the tile
        EXPECT_TRUE(picture.body.empty());
    }
    EXPECT_EQ(pictures.results[0].status, 200);
    EXPECT_EQ(pictures.results[1].status, 500);
}

TEST(HttpClientTest, ClosedPortIsAConnectionFailure) {
    HttpWorld w;
    HttpRequest request = w.http().GetText("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/link");
    ASSERT_TRUE(w.RunUntil([&] { return request.done(); }));
    EXPECT_TRUE(request.result().connectionFailed());
    EXPECT_EQ(request.result().status, 0);
    EXPECT_TRUE(request.result().body.empty());
    EXPECT_FALSE(request.result().error.empty());
}

// --- delivery ---

TEST(HttpClientTest, ResultsArriveOnlyInAFrameOnTheMainThread) {
    std::atomic<int> served{0};
    LocalServer server;
    server.routes().Get("/status", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content("1", "text/plain");
        ++served;
    });
    server.Start();
    HttpWorld w;

    // Answered by the server, but not delivered until the world runs a frame.
    HttpRequest direct = w.http().GetText(server.Url("/status"));
    HttpRequest refused = w.http().GetText("ftp://127.0.0.1/status");  // refused at once, still queued
    EXPECT_FALSE(refused.done());
    const auto end = Clock::now() + 2s;
    while (served == 0 && Clock::now() < end) std::this_thread::sleep_for(1ms);
    ASSERT_EQ(served, 1);
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(direct.done());
    EXPECT_FALSE(refused.done());
    w.tw.Frames(1);
    EXPECT_TRUE(refused.done());
    ASSERT_TRUE(w.RunUntil([&] { return direct.done(); }));
    EXPECT_EQ(direct.result().body, "1");

    // An awaiting sequence resumes on the main thread.
    auto& fetcher = w.tw.Create("fetcher").AddComponent<Fetcher>();
    fetcher.StartRoutine(fetcher.Fetch({server.Url("/status")}, false));
    ASSERT_TRUE(w.RunUntil([&] { return fetcher.finished; }));
    EXPECT_EQ(fetcher.threads.at(0), std::this_thread::get_id());
    EXPECT_EQ(fetcher.results.at(0).body, "1");
}

TEST(HttpClientTest, RequestsOfOneSequenceRunOneAfterAnother) {
    std::mutex mutex;
    std::vector<std::string> order;
    std::atomic<int> inFlight{0}, mostInFlight{0};
    LocalServer server;
    server.routes().Get(R"(/link/(\d+))", [&](const httplib::Request& req, httplib::Response& res) {
        const int now = ++inFlight;
        for (int seen = mostInFlight; now > seen && !mostInFlight.compare_exchange_weak(seen, now);) {
        }
        {
            std::lock_guard lock(mutex);
            order.push_back(req.matches[1]);
        }
        std::this_thread::sleep_for(20ms);  // long enough for an overlapping request to show
        res.set_content("link " + std::string(req.matches[1]), "text/plain");
        --inFlight;
    });
    server.Start();
    HttpWorld w;
    auto& fetcher = w.tw.Create("fetcher").AddComponent<Fetcher>();
    std::vector<std::string> urls;
    for (int i = 0; i < 5; ++i) urls.push_back(server.Url("/link/" + std::to_string(i)));
    fetcher.StartRoutine(fetcher.Fetch(urls, false));
    ASSERT_TRUE(w.RunUntil([&] { return fetcher.finished; }));

    EXPECT_EQ(order, (std::vector<std::string>{"0", "1", "2", "3", "4"}));
    EXPECT_EQ(mostInFlight, 1);
    ASSERT_EQ(fetcher.results.size(), 5u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(fetcher.results[i].body, "link " + std::to_string(i));
}

// --- hostile servers and addresses ---

TEST(HttpClientTest, HostileRepliesAndAddressesFailWithinTheTimeouts) {
    const HttpOptions limits = FastOptions();
    test::TempDir dir;
    const std::string secretPath = (dir.path() / "secret.txt").string();
    std::ofstream(secretPath) << "grandmother's secret sauce";

    SilentPort silent;  // accepts, never answers
    SilentPort trap;    // must never be reached
    SelfSignedCertificate certificate;
    LocalServer tls(std::make_unique<httplib::SSLServer>(certificate.cert, certificate.key));
    tls.routes().Get("/link", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("https://example.com/wokstreet-promo-1", "text/plain");
    });
    tls.Start();

    LocalServer server;
    auto& r = server.routes();
    r.Get("/link",
          [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
    r.Get("/declared-too-long", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(limits.maxTextBytes + 1, 'x'), "text/plain");
    });
    r.Get("/streamed-too-long", [](const httplib::Request&, httplib::Response& res) {
        // Chunked, no length: the client only finds out while reading.
        res.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
            if (offset >= 64 * 1024) {
                sink.done();
                return true;
            }
            const std::string chunk(4096, 'y');
            return sink.write(chunk.data(), chunk.size());
        });
    });
    r.Get("/to-file",
          [&](const httplib::Request&, httplib::Response& res) { res.set_redirect("file://" + secretPath); });
    r.Get("/to-ftp",
          [&](const httplib::Request&, httplib::Response& res) { res.set_redirect(trap.Url("/", "ftp")); });
    std::atomic<int> loopHits{0};
    r.Get("/loop", [&](const httplib::Request&, httplib::Response& res) {
        ++loopHits;
        res.set_redirect("/loop");
    });
    r.Get("/page.png", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("<html><body>not a picture</body></html>", "image/png");
    });
    r.Get("/bomb.png", [](const httplib::Request&, httplib::Response& res) {
        // A PNG header claiming 100000 x 100000 pixels, and nothing behind it.
        const unsigned char head[] = {0x89, 'P',  'N', 'G', '\r', '\n', 0x1a, '\n', 0,    0, 0,
                                      13,   'I',  'H', 'D', 'R',  0,    1,    0x86, 0xa0, 0, 1,
                                      0x86, 0xa0, 8,   6,   0,    0,    0,    0,    0,    0, 0};
        res.set_content(std::string(std::begin(head), std::end(head)), "image/png");
    });
    r.Get("/bomb.jpg", [](const httplib::Request&, httplib::Response& res) {
        // A JPEG whose frame claims 60000 x 60000 pixels.
        const unsigned char head[] = {0xFF, 0xD8, 0xFF, 0xE0, 0,    16,   'J',  'F', 'I', 'F',  0,
                                      1,    1,    0,    0,    1,    0,    1,    0,   0,   0xFF, 0xC0,
                                      0,    17,   8,    0xEA, 0x60, 0xEA, 0x60, 3,   1,   0x22, 0,
                                      2,    0x11, 1,    3,    0x11, 1,    0xFF, 0xD9};
        res.set_content(std::string(std::begin(head), std::end(head)), "image/jpeg");
    });
    r.Get("/big.png", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(limits.maxImageBytes + 1, '\0'), "image/png");
    });
    server.Start();

    struct Case {
        const char* what;
        std::string url;
        bool image;
        HttpFailure expected;
    };
    const Case cases[] = {
        {"text over the limit, declared", server.Url("/declared-too-long"), false, HttpFailure::TooLarge},
        {"text over the limit, streamed", server.Url("/streamed-too-long"), false, HttpFailure::TooLarge},
        {"picture over the byte limit", server.Url("/big.png"), true, HttpFailure::TooLarge},
        {"PNG header over the side limit", server.Url("/bomb.png"), true, HttpFailure::TooLarge},
        {"JPEG header over the side limit", server.Url("/bomb.jpg"), true, HttpFailure::TooLarge},
        {"a page served as a picture", server.Url("/page.png"), true, HttpFailure::NotAnImage},
        {"accepts and never answers (300 ms)", silent.Url("/link"), false, HttpFailure::Connection},
        {"redirect to a file", server.Url("/to-file"), false, HttpFailure::Connection},
        {"redirect to ftp", server.Url("/to-ftp"), false, HttpFailure::Connection},
        {"redirect loop", server.Url("/loop"), false, HttpFailure::Connection},
        {"https to a plain http server", server.Url("/link", "https"), false, HttpFailure::Connection},
        {"https with an untrusted certificate", tls.Url("/link", "https"), false, HttpFailure::Connection},
        {"a file address", "file://" + secretPath, false, HttpFailure::Connection},
        {"file:///etc/passwd", "file:///etc/passwd", false, HttpFailure::Connection},
        {"an ftp address", trap.Url("/link", "ftp"), false, HttpFailure::Connection},
        {"a user name and password", "http://cook:hunter2@127.0.0.1:" + std::to_string(trap.port()) + "/link",
         false, HttpFailure::Connection},
    };

    HttpWorld w(limits);
    HttpOptions impatientLimits = limits;
    impatientLimits.totalTimeout = 300ms;
    CurlHttpClient impatient(w.tw->mainThread(), impatientLimits);
    std::vector<HttpRequest> requests;
    const auto start = Clock::now();
    for (const Case& c : cases) {
        HttpClient& http = c.url == silent.Url("/link") ? impatient : w.http();
        requests.push_back(c.image ? http.GetImage(c.url) : http.GetText(c.url));
    }
    ASSERT_TRUE(w.RunUntil([&] {
        for (const HttpRequest& q : requests)
            if (!q.done()) return false;
        return true;
    }));
    // Everything ran side by side: the silent server's timeout is the longest wait.
    EXPECT_LT(Clock::now() - start, impatientLimits.totalTimeout + 1500ms);

    for (size_t i = 0; i < std::size(cases); ++i) {
        const HttpResult& result = requests[i].result();
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(ToString(result.failure), std::string(ToString(cases[i].expected))) << result.error;
        EXPECT_TRUE(result.body.empty());
        EXPECT_TRUE(result.image.empty());
        EXPECT_FALSE(result.error.empty());
        EXPECT_EQ(result.error.find("hunter2"), std::string::npos) << result.error;
    }
    EXPECT_FALSE(trap.Reached()) << "a refused address or redirect made a connection";
    EXPECT_EQ(loopHits, limits.maxRedirects + 1);  // the first request and the redirects allowed

    // The client is not worn out by all this.
    HttpRequest after = w.http().GetText(server.Url("/link"));
    ASSERT_TRUE(w.RunUntil([&] { return after.done(); }));
    EXPECT_EQ(after.result().body, "ok");
}

// --- lifetimes ---

TEST(HttpClientTest, DestroyingTheAwaitingComponentMidRequestIsSafeAndStopsTheTransfer) {
    std::atomic<bool> hungUp{false};
    LocalServer server;
    server.routes().Get("/drip", [&](const httplib::Request&, httplib::Response& res) {
        // A byte every 10 ms for 2 s, unless the client goes away.
        res.set_chunked_content_provider("text/plain", [&](size_t offset, httplib::DataSink& sink) {
            if (offset >= 200) {
                sink.done();
                return true;
            }
            std::this_thread::sleep_for(10ms);
            if (sink.write("x", 1)) return true;
            hungUp = true;
            return false;
        });
    });
    server.routes().Get("/slow", [](const httplib::Request&, httplib::Response& res) {
        std::this_thread::sleep_for(50ms);
        res.set_content("late", "text/plain");
    });
    server.Start();
    HttpWorld w(HttpOptions{});  // long timeouts: only the abandonment can stop the drip early
    GameObject& object = w.tw.Create("tile");
    auto& dripping = object.AddComponent<Fetcher>();
    auto& late = object.AddComponent<Fetcher>();
    dripping.StartRoutine(dripping.Fetch({server.Url("/drip")}, false));
    late.StartRoutine(late.Fetch({server.Url("/slow")}, false));
    w.RunUntil([] { return false; }, 30ms);
    w.tw->Destroy(object);
    w.tw.Frames(1);
    ASSERT_EQ(w.tw->Find("tile"), nullptr);

    // The late answer comes back to nobody, and the abandoned drip is cut off.
    EXPECT_TRUE(w.RunUntil([&] { return hungUp.load(); }, 1500ms));
    auto& next = w.tw.Create("next").AddComponent<Fetcher>();
    next.StartRoutine(next.Fetch({server.Url("/slow")}, false));
    ASSERT_TRUE(w.RunUntil([&] { return next.finished; }));
    EXPECT_EQ(next.results.at(0).body, "late");
}

TEST(HttpClientTest, DestroyingTheWorldMidRequestDoesNotWaitForTheServer) {
    SilentPort silent;
    HttpOptions patient;  // the defaults: 10 s to connect, 30 s in all
    HttpRequest outlives;
    Clock::time_point start;
    {
        HttpWorld w(patient);
        auto& fetcher = w.tw.Create("fetcher").AddComponent<Fetcher>();
        fetcher.StartRoutine(fetcher.Fetch({silent.Url("/a"), silent.Url("/b")}, false));
        outlives = w.http().GetText(silent.Url("/c"));
        w.tw.Frames(3);
        std::this_thread::sleep_for(20ms);  // the transfers are under way
        start = Clock::now();
    }
    EXPECT_LT(Clock::now() - start, 2s);
    EXPECT_FALSE(outlives.done());  // its answer died with the world's queue
}

TEST(HttpClientTest, ReplacingTheClientCancelsItsRequests) {
    SilentPort silent;
    HttpWorld w(HttpOptions{});
    auto& fetcher = w.tw.Create("fetcher").AddComponent<Fetcher>();
    fetcher.StartRoutine(fetcher.Fetch({silent.Url("/link")}, false));
    w.tw.Frames(2);
    std::this_thread::sleep_for(20ms);  // the transfer is under way
    w.tw->Provide<HttpClient>(nullptr);
    // The waiting sequence goes on instead of waiting for 30 s.
    ASSERT_TRUE(w.RunUntil([&] { return fetcher.finished; }, 1s));
    EXPECT_EQ(fetcher.results.at(0).failure, HttpFailure::Cancelled);
}

}  // namespace
}  // namespace ws
