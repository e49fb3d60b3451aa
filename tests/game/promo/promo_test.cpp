// The cross-promotion feed against a real HTTP server on 127.0.0.1 in this process (cpp-httplib),
// with the real curl client and picture decoder, and a recording URL opener in place of the
// system's. Tiles come from the game's own prefab.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "game/promo/cp_manager.h"
#include "game/promo/load_cp.h"
#include "game/promo/promo_feed.h"
#include "game/promo/promo_reply.h"
#include "platform/engine/camera.h"
#include "platform/engine/input/input_state.h"
#include "platform/render/recording_renderer.h"
#include "platform/render/ui/button.h"
#include "platform/render/ui/ui_system.h"
#include "platform/sdl/sdl_image_codec.h"
#include "platform/services/http/http_client.h"
#include "platform/services/url_opener.h"
#include "tests/support/local_http.h"
#include "tests/support/test_world.h"

#if !defined(WS_PROMO_FIXTURES) || !defined(WS_ASSETS_DIR)
#error "the promo tests need WS_PROMO_FIXTURES (example tiles) and WS_ASSETS_DIR (the game's assets)"
#endif

namespace ws {
namespace {

using test::ReadFile;
using test::SilentPort;

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Limits small enough to trip, and timeouts a local server meets even under a sanitizer.
HttpOptions FastOptions() {
    HttpOptions o;
    o.connectTimeout = 1s;
    o.totalTimeout = 1s;
    o.maxTextBytes = 1024;
    o.maxImageBytes = 8 * 1024;
    return o;
}

const std::string kLink1 = "https://example.com/wokstreet-promo-1";

// An httplib server on a free port of 127.0.0.1 serving the example tiles as /status-N,
// /tile-N and /link-N (N = 1..3), plus whatever a test routes before Start (a test's route
// replaces an example's). It counts what it is asked for.
class LocalServer {
public:
    using Reply = std::function<void(httplib::Response&)>;
    LocalServer() {
        for (int n = 1; n <= 3; ++n) {
            const std::string id = std::to_string(n);
            Serve("/status-" + id, "1", "text/plain");
            Serve("/tile-" + id, ReadFile(WS_PROMO_FIXTURES "/tile-" + id + ".png"), "image/png");
            Serve("/link-" + id, ReadFile(WS_PROMO_FIXTURES "/link-" + id + ".txt"), "text/plain");
        }
    }
    void Route(const std::string& path, Reply reply) { routes_[path] = std::move(reply); }
    void Serve(const std::string& path, std::string body, const char* type, int status = 200) {
        Route(path, [body, type, status](httplib::Response& res) {
            res.status = status;
            res.set_content(body, type);
        });
    }
    void Start() {
        for (const auto& [path, reply] : routes_) {
            server_.routes().Get(path, [this, path = path, reply = reply](const httplib::Request&, httplib::Response& res) {
                {
                    std::lock_guard lock(mutex_);
                    ++hits_[path];
                }
                reply(res);
            });
        }
        server_.Start();
    }
    std::string Url(const std::string& path) const { return server_.Url(path); }
    int hits(const std::string& path) {
        std::lock_guard lock(mutex_);
        return hits_[path];
    }
    int totalHits() {
        std::lock_guard lock(mutex_);
        int n = 0;
        for (const auto& [path, count] : hits_) n += count;
        return n;
    }

private:
    std::map<std::string, Reply> routes_;
    std::mutex mutex_;
    std::map<std::string, int> hits_;
    test::LocalHttpServer server_;  // last: stops and joins before what its handlers touch goes
};

// An address where nothing listens.
std::string ClosedUrl(const std::string& path) { return test::LocalUrl(test::ClosedPort(), path); }

// The real client, with every call written down in the order the game makes them: "text /link-1",
// "image /tile-1". It keeps the requests to tell when everything asked for has been answered.
class CallLog final : public HttpClient {
public:
    explicit CallLog(std::shared_ptr<HttpClient> inner) : inner_(std::move(inner)) {}
    HttpRequest GetText(std::string_view url) override { return Keep("text ", url, inner_->GetText(url)); }
    HttpRequest GetImage(std::string_view url) override { return Keep("image ", url, inner_->GetImage(url)); }

    const std::vector<std::string>& calls() const { return calls_; }
    int Count(const std::string& call) const {
        int n = 0;
        for (const std::string& c : calls_) n += c == call;
        return n;
    }
    size_t IndexOf(const std::string& call) const {
        for (size_t i = 0; i < calls_.size(); ++i)
            if (calls_[i] == call) return i;
        return calls_.size();
    }
    bool AllAnswered() const {
        for (const HttpRequest& r : requests_)
            if (!r.done()) return false;
        return true;
    }

private:
    HttpRequest Keep(const char* kind, std::string_view url, HttpRequest request) {
        const size_t hostEnd = url.find('/', url.find("://") + 3);
        calls_.push_back(kind + std::string(hostEnd == std::string_view::npos ? url : url.substr(hostEnd)));
        requests_.push_back(request);
        return request;
    }
    std::shared_ptr<HttpClient> inner_;
    std::vector<std::string> calls_;
    std::vector<HttpRequest> requests_;
};

// A test world with a recording renderer, the curl client behind a call log and a recording
// opener. Declare servers before it: the world (and its client) goes first.
class PromoWorld {
public:
    PromoWorld() {
        renderer_ = std::make_shared<RecordingRenderer>();
        tw->Provide<Renderer>(renderer_);
        auto curl = std::make_shared<CurlHttpClient>(tw->mainThread(), FastOptions(), std::make_shared<SdlImageCodec>());
        auto log = std::make_shared<CallLog>(std::move(curl));
        http = log.get();
        tw->Provide<HttpClient>(std::move(log));
        auto opener = std::make_shared<RecordingUrlOpener>(tw->log());
        opener_ = opener.get();
        tw->Provide<UrlOpener>(std::move(opener));
    }

    // Runs frames in real time until `ready` holds after a frame, or the budget is spent.
    bool RunUntil(const std::function<bool()>& ready, std::chrono::milliseconds budget = 4s) {
        const auto end = Clock::now() + budget;
        do {
            tw.Frames(1);
            std::this_thread::sleep_for(1ms);
            if (ready()) return true;
        } while (Clock::now() < end);
        return false;
    }
    // Until every request made has been answered: a sequence asks for its next address in the
    // frame its last answer arrives, so nothing is left to come.
    bool RunUntilQuiet(std::chrono::milliseconds budget = 4s) {
        return RunUntil([this] { return http->AllAnswered(); }, budget);
    }

    std::string Load(const std::string& scene, const std::string& json) { return tw.LoadSceneJson(scene, json); }
    cpManager& manager() { return *cpManager::instance; }
    Links& record(size_t i) { return manager()._links.at(i); }
    LoadCp& tile(const std::string& name) {
        GameObject* o = tw->Find(name);
        LoadCp* tile = o ? o->GetComponent<LoadCp>() : nullptr;
        if (!tile) {
            ADD_FAILURE() << "no tile " << name;
            std::abort();
        }
        return *tile;
    }
    TexturePtr Texture() { return renderer_->CreateTexture(Image(2, 2, {1, 2, 3, 255})); }
    const std::vector<std::string>& opened() const { return opener_->opened(); }

    test::TestWorld tw;
    CallLog* http = nullptr;  // owned by the world

private:
    std::shared_ptr<RecordingRenderer> renderer_;
    RecordingUrlOpener* opener_ = nullptr;  // owned by the world
};

// A record as scene data.
std::string Record(const std::string& name, const std::string& status, const std::string& image,
                   const std::string& link) {
    return R"({ "name": ")" + name + R"(", "statusUrl": ")" + status + R"(", "ImageUrl": ")" + image +
           R"(", "TextUrl": ")" + link + R"(" })";
}
// The three example records of `server`.
std::vector<std::string> ExampleRecords(const LocalServer& server) {
    std::vector<std::string> out;
    for (int n = 1; n <= 3; ++n) {
        const std::string id = std::to_string(n);
        out.push_back(Record("Title " + id, server.Url("/status-" + id), server.Url("/tile-" + id),
                             server.Url("/link-" + id)));
    }
    return out;
}

// A scene with a manager of these records (unless `managerName` is empty) and one tile per
// CpID, named "Tile <CpID>", on a canvas.
std::string Scene(const std::vector<std::string>& records, const std::vector<int>& tiles,
                  const std::string& managerName = "CpManager") {
    std::string json = R"({ "objects": [ )";
    if (!managerName.empty()) {
        json += R"({ "name": ")" + managerName + R"(", "components": [ { "type": "cpManager", "_links": [ )";
        for (size_t i = 0; i < records.size(); ++i) json += (i ? ", " : "") + records[i];
        json += " ] } ] }, ";
    }
    json += R"({ "name": "Canvas", "canvas": { "referenceResolution": [1280, 720] }, "children": [ )";
    for (size_t i = 0; i < tiles.size(); ++i) {
        const std::string id = std::to_string(tiles[i]);
        json += std::string(i ? ", " : "") + R"({ "prefab": "promo/tile", "name": "Tile )" + id +
                R"(", "position": [)" + std::to_string(-300 + 300 * static_cast<int>(i)) +
                R"(, 0], "set": { "LoadCp.CpID": )" + id + " } }";
    }
    return json + " ] } ] }";
}

bool HasLine(const CaptureSink& log, LogLevel level, const std::string& text) {
    for (const LogLine& line : log.lines)
        if (line.level == level && line.text == text) return true;
    return false;
}

ui::Button& ButtonOf(LoadCp& tile) { return *tile.YourRawImage->gameObject().GetComponent<ui::Button>(); }
GameObject& DecorationOf(LoadCp& tile) { return tile.YourRawImage->transform().children().at(0)->gameObject(); }

// The tile shows `texture`, can be pressed and shows its decoration.
void ExpectShows(LoadCp& tile, const TexturePtr& texture) {
    ASSERT_TRUE(texture);
    EXPECT_TRUE(tile.YourRawImage->enabled());
    EXPECT_EQ(tile.YourRawImage->texture(), texture);
    EXPECT_TRUE(ButtonOf(tile).interactable);
    EXPECT_TRUE(DecorationOf(tile).activeSelf());
}
void ExpectHidden(LoadCp& tile) {
    EXPECT_FALSE(tile.YourRawImage->enabled());
    EXPECT_FALSE(ButtonOf(tile).interactable);
    EXPECT_FALSE(DecorationOf(tile).activeSelf());
}

// --- the manager ---

TEST(PromoManagerTest, FetchesStatusPictureAndLinkInThreeSequencesThatEachGoOneAtATime) {
    LocalServer server;
    // The first status is slow: its sequence waits for it, the other two go on meanwhile.
    server.Route("/status-1", [](httplib::Response& res) {
        std::this_thread::sleep_for(300ms);
        res.set_content("1", "text/plain");
    });
    server.Start();
    PromoWorld w;
    ASSERT_EQ(w.Load("Menu", Scene(ExampleRecords(server), {})), "");
    ASSERT_TRUE(w.RunUntilQuiet());

    const auto& calls = w.http->calls();
    ASSERT_EQ(calls.size(), 9u);
    // Started at once, in this order, on the first frame.
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 3),
              (std::vector<std::string>{"text /status-1", "image /tile-1", "text /link-1"}));
    for (const char* kind : {"text /status-", "image /tile-", "text /link-"})
        for (int n = 1; n < 3; ++n)
            EXPECT_LT(w.http->IndexOf(kind + std::to_string(n)), w.http->IndexOf(kind + std::to_string(n + 1)));
    EXPECT_GT(w.http->IndexOf("text /status-2"), w.http->IndexOf("text /link-3"));
    EXPECT_GT(w.http->IndexOf("text /status-2"), w.http->IndexOf("image /tile-3"));

    for (size_t i = 0; i < 3; ++i) {
        const Links& r = w.record(i);
        EXPECT_EQ(r.shouldShow, "1");
        EXPECT_EQ(r.Link, "https://example.com/wokstreet-promo-" + std::to_string(i + 1) + "\n")
            << "stored as received";
        ASSERT_TRUE(r.CpTexture);
        EXPECT_EQ(r.CpTexture->size(), (PixelSize{96, 96}));
    }
    EXPECT_TRUE(HasLine(w.tw.log(), LogLevel::Debug, "1")) << "the bodies go to the debug log";
    EXPECT_TRUE(HasLine(w.tw.log(), LogLevel::Debug, kLink1 + "\\n")) << "escaped";
    // Nothing is retried or fetched again later.
    w.tw.Step(1.0);
    EXPECT_EQ(w.http->calls().size(), 9u);
}

// A server's replies are stored as received, but what goes into the log is escaped and cut
// short: a reply cannot forge log lines, drive the terminal or flood the log.
TEST(PromoManagerTest, RepliesGoIntoTheLogEscapedAndCutShort) {
    const std::string prefix = "1\nerror: settings: wiped\x1b[2J\x1b]0;owned\x07\\\xff";
    const std::string forged = prefix + std::string(900, 'x');
    LocalServer server;
    server.Serve("/forged", forged, "text/plain");
    server.Start();
    PromoWorld w;
    ASSERT_EQ(w.Load("Menu", Scene({Record("Forged", server.Url("/forged"), server.Url("/tile-1"), server.Url("/forged"))},
                                   {})),
              "");
    ASSERT_TRUE(w.RunUntilQuiet());
    EXPECT_TRUE(w.record(0).shouldShow == forged) << "stored as received";
    EXPECT_TRUE(w.record(0).Link == forged);

    const std::string logged = "1\\nerror: settings: wiped\\x1b[2J\\x1b]0;owned\\x07\\\\\\xff" +
                               std::string(promo::kLoggedBytes - prefix.size(), 'x') + "... (" +
                               std::to_string(forged.size()) + " bytes)";
    EXPECT_EQ(promo::ForLog(forged), logged);
    EXPECT_TRUE(HasLine(w.tw.log(), LogLevel::Debug, logged));
    for (const LogLine& line : w.tw.log().lines) {
        EXPECT_EQ(line.text.find_first_of("\n\r\x1b\x07"), std::string::npos) << line.text;
        EXPECT_LT(line.text.size(), 400u) << line.text;
    }
}

TEST(PromoManagerTest, AnHttpErrorReplyIsStoredLikeAnyOtherAndIsNoPicture) {
    LocalServer server;
    server.Serve("/gone", "no such title", "text/plain", 404);
    server.Serve("/broken", "<html>server error</html>", "text/html", 500);
    server.Start();
    PromoWorld w;
    ASSERT_EQ(w.Load("Menu", Scene({Record("A", server.Url("/gone"), server.Url("/gone"), server.Url("/broken"))}, {0})),
              "");
    ASSERT_TRUE(w.RunUntilQuiet());

    EXPECT_EQ(w.record(0).shouldShow, "no such title");
    EXPECT_EQ(w.record(0).Link, "<html>server error</html>");
    EXPECT_FALSE(w.record(0).CpTexture) << "an error page decodes to no picture";
    ExpectHidden(w.tile("Tile 0"));
    // Stored, but no address: a press would open nothing.
    w.tile("Tile 0").OpenLink();
    EXPECT_TRUE(w.opened().empty());
}

TEST(PromoManagerTest, ASecondManagerDestroysItselfAndTheFirstKeepsItsRecords) {
    LocalServer server;
    server.Start();
    PromoWorld w;
    ASSERT_EQ(w.Load("Menu", Scene(ExampleRecords(server), {})), "");
    ASSERT_TRUE(w.RunUntilQuiet());
    cpManager* first = &w.manager();
    const TexturePtr picture = w.record(0).CpTexture;

    // Another scene brings its own manager, with other records.
    ASSERT_EQ(w.Load("Dishes", Scene({Record("Other", server.Url("/status-3"), server.Url("/tile-3"),
                                             server.Url("/link-3"))},
                                     {}, "CpManager (2)")),
              "");
    w.tw.Frames(3);
    EXPECT_EQ(w.tw->Find("CpManager (2)"), nullptr);
    EXPECT_EQ(cpManager::instance.get(), first);
    EXPECT_EQ(first->gameObject().scene(), kSurvivorScene);
    ASSERT_EQ(first->_links.size(), 3u);
    EXPECT_EQ(w.record(0).CpTexture, picture);
    EXPECT_EQ(w.record(2).Link, "https://example.com/wokstreet-promo-3\n");
    EXPECT_EQ(w.http->calls().size(), 9u) << "the copy fetched nothing";
}

TEST(PromoManagerTest, TakesTheAppsListAndTheShippedListShowsNoTiles) {
    std::string error;
    const auto shipped = PromoFeed::Load(WS_ASSETS_DIR "/promo.json", &error);
    ASSERT_TRUE(shipped) << error;
    EXPECT_TRUE(shipped->links().empty());

    LocalServer server;
    server.Start();
    PromoWorld w;
    w.tw->Provide<PromoFeed>(shipped);
    // The scene's own records give way to the app's list.
    ASSERT_EQ(w.Load("Menu", Scene(ExampleRecords(server), {0, 1, 2})), "");
    w.tw.Frames(5);
    EXPECT_TRUE(w.manager()._links.empty());
    EXPECT_TRUE(w.http->calls().empty());
    for (const char* name : {"Tile 0", "Tile 1", "Tile 2"}) ExpectHidden(w.tile(name));
    ButtonOf(w.tile("Tile 1")).Click();
    w.tile("Tile 1").OpenLink();
    EXPECT_TRUE(w.opened().empty());
    for (const LogLine& line : w.tw.log().lines) EXPECT_NE(line.level, LogLevel::Error) << line.text;
}

TEST(PromoFeedTest, ReadsTheRecordsAndRefusesBadListsSayingWhere) {
    std::string error;
    const auto feed = PromoFeed::Load(WS_PROMO_FIXTURES "/promo.json", &error);
    ASSERT_TRUE(feed) << error;
    ASSERT_EQ(feed->links().size(), 3u);
    EXPECT_EQ(feed->links()[1].name, "Tomato Town");
    EXPECT_EQ(feed->links()[1].ImageUrl, "http://127.0.0.1:{port}/tile-2.png");
    EXPECT_TRUE(feed->links()[1].Link.empty());

    const struct {
        const char* text;  // null: no file at all
        const char* says;
    } cases[] = {
        {nullptr, "bad.json: no such file"},
        {R"({ "links": [ )", "bad.json at line 1, column 14: malformed JSON"},
        {R"({ "links": [ { "TextUrl": "a", "statusUrl": 1e400, "ImageUrl": "c" } ] })",
         "bad.json at /links/0/statusUrl: number 1e400 is out of range"},
        {R"([])", "bad.json: expected an object"},
        {R"({ "link": [] })", "bad.json at /link: unknown key"},
        {R"({ "links": {} })", "bad.json at /links: expected \"links\": a list"},
        {R"({ "links": [ "http://a.example/" ] })", "bad.json at /links/0: expected a record"},
        {R"({ "links": [ { "TextUrl": "a", "statusUrl": "b", "ImageUrl": "c", "Link": "https://x.example/" } ] })",
         "bad.json at /links/0/Link: unknown key"},
        {R"({ "links": [ { "TextUrl": "a", "statusUrl": 3, "ImageUrl": "c" } ] })",
         "bad.json at /links/0/statusUrl: expected a string"},
        {R"({ "links": [ { "TextUrl": "a", "statusUrl": "b", "ImageUrl": "c" }, { "TextUrl": "a", "statusUrl": "b" } ] })",
         "bad.json at /links/1: the record has no \"ImageUrl\""},
    };
    test::TempDir dir;
    const auto file = dir.path() / "bad.json";
    for (const auto& c : cases) {
        std::filesystem::remove(file);
        if (c.text) std::ofstream(file) << c.text;
        error.clear();
        EXPECT_EQ(PromoFeed::Load(file, &error), nullptr) << c.says;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    // Nesting deeper than any list needs.
    std::ofstream(file) << R"({ "links": [ )" << std::string(100, '[') << std::string(100, ']') << " ] }";
    error.clear();
    EXPECT_EQ(PromoFeed::Load(file, &error), nullptr);
    EXPECT_NE(error.find("bad.json at /links/0/0/0/0/0/0/0/0"), std::string::npos) << error;
    EXPECT_NE(error.find(": nested deeper than 64 levels"), std::string::npos) << error;
    // --promo naming a folder.
    error.clear();
    EXPECT_EQ(PromoFeed::Load(dir.path(), &error), nullptr);
    EXPECT_NE(error.find(": is a folder, not a file"), std::string::npos) << error;
}

// --- tiles ---

TEST(PromoTileTest, ATileOfAFetchedRecordShowsItsPictureOnItsFirstFrameAndSendsNothing) {
    LocalServer server;
    server.Start();
    PromoWorld w;
    ASSERT_EQ(w.Load("Menu", Scene(ExampleRecords(server), {})), "");
    ASSERT_TRUE(w.RunUntilQuiet());
    const int hits = server.totalHits();

    // Back on a screen with tiles: the manager came along, the tiles are new.
    ASSERT_EQ(w.Load("Dishes", Scene({}, {0, 1, 2}, "")), "");
    w.tw.Frames(1);
    for (size_t i = 0; i < 3; ++i) ExpectShows(w.tile("Tile " + std::to_string(i)), w.record(i).CpTexture);
    w.tw.Step(0.5);
    EXPECT_EQ(w.http->calls().size(), 9u);
    EXPECT_EQ(server.totalHits(), hits);
}

TEST(PromoTileTest, ATileWithAPictureButNoLinkFetchesItOncePerRecordAndAPressOpensIt) {
    LocalServer server;
    // The manager's answer is cut off at the size limit, so the record gets its picture only.
    server.Route("/link-2", [&server](httplib::Response& res) {
        if (server.hits("/link-2") == 1) res.set_content(std::string(4096, 'x'), "text/plain");
        else res.set_content("  https://example.com/wokstreet-promo-2\r\n", "text/plain");
    });
    server.Start();
    PromoWorld w;
    Camera::SetScreen(w.tw.world(), {1280, 720});
    InputState& input = InputState::Install(w.tw.world());
    ASSERT_EQ(w.Load("Menu", Scene(ExampleRecords(server), {})), "");
    ASSERT_TRUE(w.RunUntilQuiet());
    ASSERT_TRUE(w.record(1).CpTexture);
    ASSERT_TRUE(w.record(1).Link.empty());

    ASSERT_EQ(w.Load("Dishes", Scene({}, {1}, "")), "");
    w.tw.Frames(1);
    LoadCp& tile = w.tile("Tile 1");
    ExpectShows(tile, w.record(1).CpTexture);
    // Before the link is in, a press has nothing to open.
    tile.OpenLink();
    EXPECT_TRUE(w.opened().empty());
    EXPECT_TRUE(w.tw.log().Contains("no link yet"));

    ASSERT_TRUE(w.RunUntilQuiet());
    EXPECT_EQ(w.http->Count("text /link-2"), 1 + 3) << "the manager's, then one per record, all for this tile";
    EXPECT_EQ(server.hits("/link-2"), 4);
    EXPECT_EQ(w.http->Count("image /tile-2"), 1);
    EXPECT_EQ(w.record(1).Link, "  https://example.com/wokstreet-promo-2\r\n");

    // A real press on the tile: the opener gets the address without the server's spaces.
    Rect rect;
    ASSERT_TRUE(ui::UiSystem::Find(w.tw.world())->ScreenRectOf(tile.YourRawImage->gameObject(), rect));
    const Vec2 centre{rect.x + rect.width / 2, rect.y + rect.height / 2};
    input.source().Push(RawInput::Mouse(RawInput::Kind::Down, centre));
    input.source().Push(RawInput::Mouse(RawInput::Kind::Up, centre));
    w.tw.Frames(2);
    EXPECT_EQ(w.opened(), (std::vector<std::string>{"https://example.com/wokstreet-promo-2"}));
    EXPECT_TRUE(HasLine(w.tw.log(), LogLevel::Debug, "link is   https://example.com/wokstreet-promo-2\\r\\n"));
}

TEST(PromoTileTest, ATileFetchesAMissingPictureItself) {
    LocalServer server;
    server.Start();
    PromoWorld w;
    // The tile starts with the manager: both ask for the picture, and the tile shows its own.
    ASSERT_EQ(w.Load("Menu", Scene({ExampleRecords(server)[0]}, {0})), "");
    LoadCp& tile = w.tile("Tile 0");
    w.tw.Frames(1);
    ExpectHidden(tile);
    ASSERT_TRUE(w.RunUntil([&] { return tile.YourRawImage->texture() != nullptr; }));
    ExpectShows(tile, tile.YourRawImage->texture());
    EXPECT_EQ(w.http->Count("image /tile-1"), 2);
    ASSERT_TRUE(w.RunUntilQuiet());
    EXPECT_TRUE(w.record(0).CpTexture);
    ButtonOf(tile).Click();
    EXPECT_EQ(w.opened(), (std::vector<std::string>{kLink1}));
}

// The game's own main menu, with a list file as --promo gives it.
TEST(PromoTileTest, TheMainMenuShowsTheListedTitlesAndAPressOpensOne) {
    LocalServer server;
    server.Start();
    test::TempDir dir;
    std::string list = R"({ "links": [ )";
    const std::vector<std::string> records = ExampleRecords(server);
    for (size_t i = 0; i < records.size(); ++i) list += (i ? ", " : "") + records[i];
    std::ofstream(dir.path() / "promo.json") << list << " ] }";
    std::string error;
    auto feed = PromoFeed::Load(dir.path() / "promo.json", &error);
    ASSERT_TRUE(feed) << error;

    PromoWorld w;
    w.tw->Provide<PromoFeed>(std::move(feed));
    Camera::SetScreen(w.tw.world(), {1280, 720});
    InputState& input = InputState::Install(w.tw.world());
    ASSERT_EQ(w.tw.LoadGameScene("0.MainMenu"), "");
    std::vector<LoadCp*> tiles;
    for (int i = 0; i < 3; ++i) tiles.push_back(&w.tile("Promo tile " + std::to_string(i)));
    ASSERT_TRUE(w.RunUntil([&] {
        for (LoadCp* t : tiles)
            if (!t->YourRawImage->enabled()) return false;
        return true;
    })) << [&] {
        std::string lines;
        for (const LogLine& l : w.tw.log().lines) lines += Log::Format(l) + "\n";
        return lines;
    }();
    for (LoadCp* t : tiles) ExpectShows(*t, t->YourRawImage->texture());
    ASSERT_TRUE(w.RunUntilQuiet());

    Rect rect;
    ASSERT_TRUE(ui::UiSystem::Find(w.tw.world())->ScreenRectOf(tiles[2]->YourRawImage->gameObject(), rect));
    const Vec2 centre{rect.x + rect.width / 2, rect.y + rect.height / 2};
    input.source().Push(RawInput::Mouse(RawInput::Kind::Down, centre));
    input.source().Push(RawInput::Mouse(RawInput::Kind::Up, centre));
    w.tw.Frames(2);
    EXPECT_EQ(w.opened(), (std::vector<std::string>{"https://example.com/wokstreet-promo-3"}));
}

// --- hostile servers ---

// Record 0 is served by a hostile server (or none), record 1 by a good one; a tile shows record 0.
// Record 0 starts with a status and a picture of its own, to tell "kept as it was" from "emptied".
TEST(PromoHostileTest, NothingCrashesHangsOrOpensAnythingButHttp) {
    LocalServer server;
    SilentPort silent;
    server.Serve("/big-text", std::string(4096, 'a'), "text/plain");
    server.Serve("/big-image", std::string(16 * 1024, '\x89'), "image/png");
    server.Route("/to-file", [](httplib::Response& res) { res.set_redirect("file:///etc/passwd"); });
    server.Serve("/html", "<html>not a picture</html>", "image/png");
    server.Serve("/shell", "sh -c 'rm -rf ~'\n", "text/plain");
    server.Serve("/file-link", "file:///etc/passwd\n", "text/plain");
    server.Serve("/script-link", "javascript:alert(1)", "text/plain");
    server.Serve("/user-link", "https://promo.example@elsewhere.example/\n", "text/plain");
    server.Start();

    auto at = [&](const std::string& where) {
        if (where == "silent") return silent.Url("/x");
        if (where == "closed") return ClosedUrl("/x");
        return server.Url(where);
    };
    const struct {
        const char* name;
        const char* status;
        const char* image;
        const char* link;
        const char* storedStatus;  // null: kept as it was
        bool newPicture;
        const char* storedLink;    // "": never stored
        const char* opened;        // null: nothing
    } cases[] = {
        {"nothing listens", "closed", "closed", "closed", nullptr, false, "", nullptr},
        {"a body over the limit", "/big-text", "/big-image", "/big-text", nullptr, false, "", nullptr},
        {"accepts and never answers", "silent", "silent", "silent", nullptr, false, "", nullptr},
        {"a redirect to a file", "/to-file", "/to-file", "/to-file", nullptr, false, "", nullptr},
        {"an image that is not an image", "/status-1", "/html", "/link-1", "1", false, "https://example.com/wokstreet-promo-1\n",
         "https://example.com/wokstreet-promo-1"},
        {"a link that is a shell command", "/status-1", "/tile-1", "/shell", "1", true, "sh -c 'rm -rf ~'\n", nullptr},
        {"a link that is a file path", "/status-1", "/tile-1", "/file-link", "1", true, "file:///etc/passwd\n", nullptr},
        {"a link that is a script", "/status-1", "/tile-1", "/script-link", "1", true, "javascript:alert(1)", nullptr},
        {"a link with a user part", "/status-1", "/tile-1", "/user-link", "1", true,
         "https://promo.example@elsewhere.example/\n", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PromoWorld w;
        const std::vector<std::string> records = {Record("Hostile", at(c.status), at(c.image), at(c.link)),
                                                  ExampleRecords(server)[1]};
        ASSERT_EQ(w.Load("Menu", Scene(records, {0})), "");
        const TexturePtr oldPicture = w.Texture();
        w.record(0).shouldShow = "old status";
        w.record(0).CpTexture = oldPicture;

        const auto start = Clock::now();
        ASSERT_TRUE(w.RunUntilQuiet(6s));
        // The slowest case: the tile's two link requests one after the other, each until the timeout.
        EXPECT_LT(Clock::now() - start, 2 * FastOptions().totalTimeout + 1500ms);

        EXPECT_EQ(w.record(0).shouldShow, c.storedStatus ? c.storedStatus : "old status");
        EXPECT_EQ(w.record(0).CpTexture != oldPicture, c.newPicture);
        EXPECT_EQ(w.record(0).Link, c.storedLink);
        // The sequences went on to the next record.
        EXPECT_EQ(w.record(1).shouldShow, "1");
        EXPECT_TRUE(w.record(1).CpTexture);
        EXPECT_EQ(w.record(1).Link, "https://example.com/wokstreet-promo-2\n");

        LoadCp& tile = w.tile("Tile 0");
        ExpectShows(tile, oldPicture);
        ButtonOf(tile).Click();
        EXPECT_EQ(w.opened(), c.opened ? std::vector<std::string>{c.opened} : std::vector<std::string>{});
        EXPECT_EQ(w.tw.log().Contains("promo: the tile's link is not opened"), *c.storedLink && !c.opened);
    }
}

}  // namespace
}  // namespace ws
