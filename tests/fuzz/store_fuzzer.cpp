// The stores' open path: one input is the file found as settings.sqlite and as analytics.sqlite.
// Each is opened as the game opens it (checked, moved aside and carried over, or read into
// memory), read and written, closed, and the analytics dumped.

#include <cstddef>
#include <cstdint>
#include <sstream>

#include "platform/engine/log.h"
#include "platform/engine/time.h"
#include "platform/services/analytics/sqlite_analytics.h"
#include "platform/services/sqlite_settings.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ws;
    fuzz::WriteInput(data, size, {SqliteSettings::kFileName, SqliteAnalytics::kFileName});
    Log log;  // no sinks: quiet
    {
        auto settings = SqliteSettings::Open(fuzz::ScratchDir(), log);
        settings->GetInt("WatchAd (1)");
        settings->GetFloat("volume", 1);
        settings->GetString("AdPosition", "Top");
        settings->HasKey("showBanner1");
        settings->SetInt("WatchAd (2)", 1);
        settings->SetString("AdPosition", "Bottom");
        settings->DeleteKey("loadInterstitialAD");
        settings->GetInt("WatchAd (2)");
    }
    {
        Time clock;
        SqliteAnalytics analytics(fuzz::ScratchDir(), log, clock);
        analytics.LogEvent("Level_Play_1", {{"level", 1}});
        analytics.Flush();
    }
    std::ostringstream dump;
    DumpAnalytics(fuzz::ScratchDir(), dump);
    return 0;
}
