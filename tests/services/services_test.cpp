// The small platform services: the data folder, reachability from the host's interfaces, and
// which addresses may be opened and how the opener is started.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/services/data_dir.h"
#include "platform/services/reachability.h"
#include "platform/services/url_opener.h"
#include "tests/support/test_world.h"

namespace ws {
namespace {

namespace fs = std::filesystem;

// --- data folder ---

TEST(DataDirTest, OverrideThenAbsoluteXdgDataHomeThenHome) {
    struct Case {
        const char* override;
        const char* xdg;
        const char* home;
        const char* expected;
    };
    const Case cases[] = {
        {"/games/ws", "/xdg", "/home/p", "/games/ws"},
        {"relative/dir", nullptr, "/home/p", "relative/dir"},
        {"", "/xdg", "/home/p", "/xdg/wokstreet"},
        {"", nullptr, "/home/p", "/home/p/.local/share/wokstreet"},
        {"", "", "/home/p", "/home/p/.local/share/wokstreet"},
        {"", "xdg/relative", "/home/p", "/home/p/.local/share/wokstreet"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolveDataDir(c.override, c.xdg, c.home), fs::path(c.expected))
            << "override '" << c.override << "' xdg '" << (c.xdg ? c.xdg : "(unset)") << "'";
}

// --- reachability ---

struct FakeInterface {
    unsigned flags;
    int family;  // AF_INET, AF_INET6, AF_PACKET, or AF_UNSPEC for no address at all
    const char* address = "";
};

// A getifaddrs list built from a table.
class FakeInterfaceList {
public:
    explicit FakeInterfaceList(const std::vector<FakeInterface>& interfaces)
        : nodes_(interfaces.size()), addresses_(interfaces.size()) {
        for (size_t i = 0; i < interfaces.size(); ++i) {
            const FakeInterface& f = interfaces[i];
            ifaddrs& node = nodes_[i];
            node.ifa_name = const_cast<char*>("if");
            node.ifa_flags = f.flags;
            node.ifa_next = i + 1 < nodes_.size() ? &nodes_[i + 1] : nullptr;
            sockaddr_storage& storage = addresses_[i];
            storage.ss_family = static_cast<sa_family_t>(f.family);
            if (f.family == AF_INET)
                inet_pton(AF_INET, f.address, &reinterpret_cast<sockaddr_in&>(storage).sin_addr);
            if (f.family == AF_INET6)
                inet_pton(AF_INET6, f.address, &reinterpret_cast<sockaddr_in6&>(storage).sin6_addr);
            node.ifa_addr = f.family == AF_UNSPEC ? nullptr : reinterpret_cast<sockaddr*>(&storage);
        }
    }
    const ifaddrs* head() const { return nodes_.empty() ? nullptr : nodes_.data(); }

private:
    std::vector<ifaddrs> nodes_;
    std::vector<sockaddr_storage> addresses_;
};

TEST(ReachabilityTest, OnlyALiveNonLoopbackInterfaceWithANetworkAddressCounts) {
    constexpr unsigned kLive = IFF_UP | IFF_RUNNING;
    constexpr unsigned kLoop = kLive | IFF_LOOPBACK;
    const auto kNone = Reachability::NotReachable;
    const auto kLan = Reachability::ViaLocalNetwork;
    struct Case {
        const char* name;
        std::vector<FakeInterface> interfaces;
        Reachability expected;
    };
    const Case cases[] = {
        {"no interfaces", {}, kNone},
        {"loopback only", {{kLoop, AF_INET, "127.0.0.1"}, {kLoop, AF_INET6, "::1"}}, kNone},
        {"ethernet with IPv4", {{kLive, AF_INET, "192.168.1.20"}}, kLan},
        {"ethernet with global IPv6", {{kLive, AF_INET6, "2001:db8::5"}}, kLan},
        {"after loopback and link layer",
         {{kLoop, AF_INET, "127.0.0.1"}, {kLive, AF_PACKET}, {kLive, AF_INET, "10.0.0.2"}},
         kLan},
        {"down", {{0, AF_INET, "192.168.1.20"}}, kNone},
        {"up without carrier", {{IFF_UP, AF_INET, "192.168.1.20"}}, kNone},
        {"link layer only", {{kLive, AF_PACKET}}, kNone},
        {"no address", {{kLive, AF_UNSPEC}}, kNone},
        {"self-assigned IPv4", {{kLive, AF_INET, "169.254.3.4"}}, kNone},
        {"link-local IPv6", {{kLive, AF_INET6, "fe80::1"}}, kNone},
    };
    for (const Case& c : cases) {
        FakeInterfaceList list(c.interfaces);
        EXPECT_EQ(ReachabilityOf(list.head()), c.expected) << c.name;
    }
}

TEST(ReachabilityTest, HostIsAskedAtMostOnceASecondOfRealTime) {
    using namespace std::chrono_literals;
    int probes = 0;
    Reachability answer = Reachability::ViaLocalNetwork;
    auto now = std::chrono::steady_clock::time_point{} + 100s;
    HostReachability reachability(
        [&] {
            ++probes;
            return answer;
        },
        [&] { return now; });

    EXPECT_EQ(reachability.Current(), Reachability::ViaLocalNetwork);
    answer = Reachability::NotReachable;
    now += 999ms;
    EXPECT_EQ(reachability.Current(), Reachability::ViaLocalNetwork);
    EXPECT_EQ(probes, 1);
    now += 1ms;
    EXPECT_EQ(reachability.Current(), Reachability::NotReachable);
    EXPECT_EQ(probes, 2);
}

// --- opening addresses ---

struct UrlCase {
    const char* url;
    bool ok;
    const char* reason;  // part of the refusal's reason
};

TEST(UrlValidationTest, AcceptsOnlyWellFormedHttpAndHttpsAddresses) {
    const UrlCase cases[] = {
        {"http://example.com", true, ""},
        {"https://example.com/path?q=1&r=two#frag", true, ""},
        {"HTTPS://Example.COM/", true, ""},
        {"HtTp://example.com:8080/x", true, ""},
        {"https://[2001:db8::1]:443/", true, ""},
        {"https://play.google.com/store/apps/details?id=com.example.wok", true, ""},
        {"https://example.com/a%20b", true, ""},
        {"https://example.com/?q=$(touch$IFS'x');echo", true, ""},  // harmless without a shell
        {"  https://example.com/ \r\n", true, ""},
        {"\thttps://example.com\n", true, ""},
        {"", false, "empty"},
        {" \n ", false, "empty"},
        {"file:///etc/passwd", false, "scheme"},
        {"javascript:alert(1)", false, "scheme"},
        {"ftp://example.com/", false, "scheme"},
        {"httpx://example.com/", false, "scheme"},
        {"rm -rf /", false, "space"},
        {"example.com", false, "no scheme"},
        {"//example.com/", false, "scheme"},
        {"https://", false, "no host"},
        {"https:///path", false, "no host"},
        {"http:example.com", false, "no host"},
        {"https://:443/", false, "no host"},
        {"https://exa mple.com/", false, "space"},
        {"https://example.com/a b", false, "space"},
        {"https://example.com/\nrm -rf /", false, "control"},
        {"https://example.com/\t", true, ""},  // trailing white space is trimmed
        {"https://example.com/\x01", false, "control"},
        {"https://example.com/\x7f", false, "control"},
        {"https://user:secret@example.com/", false, "password"},
        {"https://trusted.example@evil.example/", false, "password"},
        {"https://example.com:99999/", false, "port"},
        {"https://example.com:/", false, "port"},
        {"https://example.com:8a/", false, "port"},
        {"https://example.com/%zz", false, "percent"},
        {"https://example.com/%4", false, "percent"},
        {"https://example.com/caf\xc3\xa9", false, "ASCII"},
        {"https://example.com/<script>", false, "'<'"},
        {"https://exa*mple.com/", false, "host"},
        {"https://[::1/", false, "unclosed"},
    };
    for (const UrlCase& c : cases) {
        std::string why;
        EXPECT_EQ(IsOpenableUrl(c.url, &why), c.ok) << '"' << c.url << '"';
        if (c.ok) {
            EXPECT_EQ(why, "") << c.url;
        } else {
            EXPECT_NE(why.find(c.reason), std::string::npos) << '"' << c.url << "\" gave: " << why;
        }
    }
}

class UrlOpenerTest : public ::testing::Test {
protected:
    UrlOpenerTest() { log.AddSink(capture); }

    // Drains the main-thread queue until `done` holds or five seconds have passed.
    template <class F>
    bool DrainUntil(F&& done) {
        for (int i = 0; i < 500 && !done(); ++i) {
            mainThread.Drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return done();
    }
    static bool NoChildLeft() { return waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD; }

    test::TempDir dir;
    Log log;
    MainThreadQueue mainThread;
    std::shared_ptr<CaptureSink> capture = std::make_shared<CaptureSink>();
};

TEST_F(UrlOpenerTest, RecordingOpenerKeepsTrimmedAcceptedAddressesAndWarnsAboutTheRest) {
    RecordingUrlOpener opener(log);
    EXPECT_TRUE(opener.Open(" https://example.com/wok\r\n"));
    EXPECT_FALSE(opener.Open("file:///etc/passwd"));
    EXPECT_TRUE(opener.Open("HTTP://example.com"));
    EXPECT_EQ(opener.opened(), (std::vector<std::string>{"https://example.com/wok", "HTTP://example.com"}));
    ASSERT_EQ(capture->lines.size(), 1u);
    EXPECT_EQ(capture->lines[0].level, LogLevel::Warning);
    EXPECT_NE(capture->lines[0].text.find("file:///etc/passwd"), std::string::npos);
    EXPECT_NE(capture->lines[0].text.find("scheme"), std::string::npos);
}

TEST_F(UrlOpenerTest, RefusalsNeverLogCredentialsOrBreakTheLine) {
    RecordingUrlOpener opener(log);
    EXPECT_FALSE(opener.Open("https://player:hunter2@example.com/store"));
    EXPECT_FALSE(opener.Open("https://player:hunter2@example.com/a b\nsecond line"));
    EXPECT_FALSE(opener.Open("ftp://player:hunter2@example.com/"));
    EXPECT_TRUE(opener.opened().empty());
    ASSERT_EQ(capture->lines.size(), 3u);
    for (const LogLine& line : capture->lines) {
        EXPECT_EQ(line.text.find("hunter2"), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find("player"), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find('\n'), std::string::npos) << line.text;
        EXPECT_NE(line.text.find("example.com"), std::string::npos) << line.text;
    }
}

// A stand-in for xdg-open that writes down how many arguments it got and what they were.
fs::path WriteRecordingOpener(const fs::path& folder) {
    const fs::path script = folder / "fake-opener";
    std::ofstream(script) << "#!/bin/sh\n"
                          << "printf '%s\\n' \"$#\" \"$@\" > '" << (folder / "args.tmp").string() << "'\n"
                          << "mv '" << (folder / "args.tmp").string() << "' '" << (folder / "args").string()
                          << "'\n";
    fs::permissions(script, fs::perms::owner_all);
    return script;
}

std::string WaitForFile(const fs::path& file) {
    for (int i = 0; i < 1000 && !fs::exists(file); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST_F(UrlOpenerTest, SystemOpenerPassesTheAddressAsOneArgumentWithoutAShellAndLeavesNoChild) {
    SystemUrlOpener opener(log, mainThread, WriteRecordingOpener(dir.path()).string());
    const std::string url = "https://example.com/?q=$(touch$IFS'pwned');x='1'&y=*";
    ASSERT_TRUE(opener.Open("  " + url + "\n"));

    EXPECT_EQ(WaitForFile(dir.path() / "args"), "1\n" + url + "\n");
    EXPECT_FALSE(fs::exists(dir.path() / "pwned"));
    EXPECT_FALSE(fs::exists(fs::current_path() / "pwned"));
    // The watcher process was reaped once the opener ended, and the opener was never our child.
    EXPECT_TRUE(DrainUntil(NoChildLeft));
    EXPECT_TRUE(capture->lines.empty());
}

// xdg-open starts, finds no browser and says so by its exit code: the game hears of it late.
TEST_F(UrlOpenerTest, AnOpenerThatStartsAndThenFailsIsReportedOnTheMainThread) {
    struct Case {
        const char* script;
        bool failed;
    };
    const Case cases[] = {
        {"#!/bin/sh\necho 'xdg-open: no method available for opening' >&2\nexit 3\n", true},
        {"#!/bin/sh\nkill -9 $$\n", true},
        {"#!/bin/sh\nexit 0\n", false},
    };
    for (const Case& c : cases) {
        capture->lines.clear();
        const fs::path script = dir.path() / "opener";
        fs::remove(script);
        std::ofstream(script) << c.script;
        fs::permissions(script, fs::perms::owner_all);
        bool told = false;
        {
            SystemUrlOpener opener(log, mainThread, script.string());
            ASSERT_TRUE(opener.Open("https://example.com/", [&] { told = true; })) << c.script;
            EXPECT_FALSE(told) << "only ever on the main thread's drain";
            EXPECT_TRUE(DrainUntil([&] { return c.failed ? told : NoChildLeft(); })) << c.script;
        }
        mainThread.Drain();
        EXPECT_EQ(told, c.failed) << c.script;
        EXPECT_EQ(capture->lines.size(), c.failed ? 1u : 0u) << c.script;
        if (c.failed) {
            EXPECT_NE(capture->lines[0].text.find("could not open the address"), std::string::npos);
        }
    }
}

// A browser that keeps running is no failure, and closing the game does not wait for it.
TEST_F(UrlOpenerTest, AnOpenerStillRunningIsLeftToRunWhenTheGameCloses) {
    const fs::path script = dir.path() / "browser";
    const fs::path pidFile = dir.path() / "browser.pid";
    std::ofstream(script) << "#!/bin/sh\necho $$ > '" << pidFile.string() << "'\nexec sleep 30\n";
    fs::permissions(script, fs::perms::owner_all);
    bool told = false;
    const auto start = std::chrono::steady_clock::now();
    {
        SystemUrlOpener opener(log, mainThread, script.string());
        ASSERT_TRUE(opener.Open("https://example.com/", [&] { told = true; }));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    mainThread.Drain();
    EXPECT_FALSE(told);
    EXPECT_TRUE(capture->lines.empty());
    // The browser closes: its watcher process ends too, with nobody listening, and is reaped.
    const std::string pid = WaitForFile(pidFile);
    ASSERT_FALSE(pid.empty());
    kill(std::stoi(pid), SIGTERM);
    EXPECT_TRUE(DrainUntil(NoChildLeft));
}

TEST_F(UrlOpenerTest, SystemOpenerThatCannotStartReturnsFalseWithAWarning) {
    const fs::path notExecutable = dir.path() / "not-executable";
    std::ofstream(notExecutable) << "#!/bin/sh\n";
    fs::permissions(notExecutable, fs::perms::owner_read | fs::perms::owner_write);
    struct Case {
        std::string opener;
        const char* reason;
    };
    const Case cases[] = {
        {(dir.path() / "missing").string(), "No such file"},
        {notExecutable.string(), "Permission denied"},
        {"wokstreet-no-such-opener", "not on PATH"},
    };
    for (const Case& c : cases) {
        capture->lines.clear();
        SystemUrlOpener opener(log, mainThread, c.opener);
        EXPECT_FALSE(opener.Open("https://example.com/")) << c.opener;
        ASSERT_EQ(capture->lines.size(), 1u) << c.opener;
        EXPECT_EQ(capture->lines[0].level, LogLevel::Warning);
        EXPECT_NE(capture->lines[0].text.find(c.reason), std::string::npos) << capture->lines[0].text;
    }
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
}

}  // namespace
}  // namespace ws
