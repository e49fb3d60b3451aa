/*
 * Turns the JSON text of an ads config into an AdsConfig, starting from the built-in defaults and
 * overwriting the keys that are present. LoadAdsConfig reads the file and passes its text to
 * ParseAdsConfig, which checks the top-level values itself and hands the sections to ReadNetwork
 * and ReadConsent. One Reader goes through the whole walk: it keeps the first error and a sticky
 * ok flag, so many reads ignore their own result and the flag decides at the end. A config is
 * returned only when nothing failed.
 */
#include "platform/services/ads/ads_config.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <initializer_list>
#include <sstream>

#include <nlohmann/json.hpp>

namespace ws {

namespace {

using Json = nlohmann::json;

// Compact JSON of a value for an error message, at most 40 bytes long: a dump of 100 bytes becomes
// its first 37 plus "...".
std::string Shown(const Json& value) {
    std::string text = value.dump();
    if (text.size() > 40) text = text.substr(0, 37) + "...";
    return text;
}

// Walks the file with its JSON pointer, keeping the first error.
class Reader {
public:
    // Keeps a reference to the label, so that string must outlive the Reader. `error` may be null;
    // a failure then shows only in ok().
    Reader(const std::string& label, std::string* error) : label_(label), error_(error) {}

    // Returns false so that callers can write `return Fail(...)`. Later failures leave the message
    // alone because ok_ is already false by then. An empty pointer, used for the document root,
    // drops the " at " part.
    bool Fail(const std::string& pointer, const std::string& message) {
        if (ok_ && error_) *error_ = label_ + (pointer.empty() ? "" : " at " + pointer) + ": " + message;
        ok_ = false;
        return false;
    }
    bool ok() const { return ok_; }

    // An object whose keys are all in `known`.
    bool Object(const Json& j, const std::string& at, std::initializer_list<std::string_view> known) {
        if (!j.is_object()) return Fail(at, "expected an object, got " + Shown(j));
        // nlohmann::json keeps object keys sorted, so of several unknown keys the first in sort
        // order is reported, whatever their order in the file.
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (std::find(known.begin(), known.end(), it.key()) == known.end()) {
                std::string list;
                for (std::string_view k : known) list += (list.empty() ? "" : ", ") + std::string(k);
                return Fail(at + "/" + it.key(), "unknown key (known here: " + list + ")");
            }
        }
        return true;
    }

    // Both limits are inclusive, and `out` is written only on success, so a rejected value leaves
    // the default in place. is_number() has to come first: get<double>() throws on a string or an
    // object.
    bool Number(const Json& j, const std::string& at, double min, double max, double& out) {
        if (!j.is_number() || j.get<double>() < min || j.get<double>() > max) {
            std::ostringstream range;
            if (max >= 1e300)
                range << "a number of at least " << min;
            else
                range << "a number from " << min << " to " << max;
            return Fail(at, "expected " + range.str() + ", got " + Shown(j));
        }
        out = j.get<double>();
        return true;
    }

    bool Bool(const Json& j, const std::string& at, bool& out) {
        if (!j.is_boolean()) return Fail(at, "expected true or false, got " + Shown(j));
        out = j.get<bool>();
        return true;
    }

    // An empty string fails just as a wrong type does, and `out` then keeps its old value.
    bool String(const Json& j, const std::string& at, std::string& out) {
        if (!j.is_string() || j.get<std::string>().empty())
            return Fail(at, "expected a non-empty string, got " + Shown(j));
        out = j.get<std::string>();
        return true;
    }

    // A number, or [min, max] with 0 <= min <= max; `noun` names the unit in messages.
    bool Range(const Json& j, const std::string& at, const char* noun, ValueRange& out) {
        constexpr double kMax = 1e9;
        if (j.is_number()) {
            double v = 0;
            if (!Number(j, at, 0, kMax, v)) return false;
            // A bare number is a range with equal ends: 2 becomes {2, 2}.
            out = {v, v};
            return true;
        }
        // The tests rely on their order: the size is known to be 2 before j[0] and j[1] are read,
        // and both are numbers before get<double>(). [0.5, 2] and [2, 2] pass; [2, 0.5] and [-1,
        // 3] do not.
        if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number() ||
            j[0].get<double>() < 0 || j[1].get<double>() < j[0].get<double>())
            return Fail(at, std::string("expected ") + noun + ", or [min, max] with 0 <= min <= max, got " +
                                Shown(j));
        out = {j[0].get<double>(), j[1].get<double>()};
        return true;
    }

private:
    const std::string& label_;
    std::string* error_;
    bool ok_ = true;
};

// The upper limit for keys that have none. It must not drop below the 1e300 that Number tests for,
// or messages would print it as a real bound instead of "at least".
constexpr double kAny = 1e300;

// Overwrites in `f` the settings present in `j`. Reads after a failed one may still run, but they
// can't replace the first error, and r.ok() at the end covers them all. The contains() tests
// matter: operator[] on a const Json requires the key to exist.
bool ReadFormat(Reader& r, const Json& j, const std::string& at, AdFormatConfig& f) {
    if (!r.Object(
            j, at,
            {"fillRate", "internalErrorRate", "loadLatency", "showFailureRate", "countdown", "watchToEnd",
             "rewardTiming", "reward", "ecpm", "clickRate", "refreshSeconds", "frequencyCap"}))
        return false;
    if (j.contains("fillRate")) r.Number(j["fillRate"], at + "/fillRate", 0, 1, f.fillRate);
    if (j.contains("internalErrorRate"))
        r.Number(j["internalErrorRate"], at + "/internalErrorRate", 0, 1, f.internalErrorRate);
    if (j.contains("loadLatency")) r.Range(j["loadLatency"], at + "/loadLatency", "seconds", f.loadLatency);
    if (j.contains("showFailureRate"))
        r.Number(j["showFailureRate"], at + "/showFailureRate", 0, 1, f.showFailureRate);
    if (j.contains("countdown")) {
        r.Number(j["countdown"], at + "/countdown", 0, kAny, f.countdown);
        // Number accepts its lower limit, so a countdown of exactly 0 gets through there and is
        // turned away here; 0.1 is fine.
        if (r.ok() && f.countdown <= 0) r.Fail(at + "/countdown", "expected more than 0 seconds");
    }
    if (j.contains("watchToEnd")) r.Bool(j["watchToEnd"], at + "/watchToEnd", f.watchToEnd);
    if (j.contains("rewardTiming")) {
        const Json& t = j["rewardTiming"];
        // Comparing a Json of another type with a string gives false, so a number or null also
        // falls through to the error.
        if (t == "beforeDismiss")
            f.rewardTiming = RewardTiming::BeforeDismiss;
        else if (t == "afterDismiss")
            f.rewardTiming = RewardTiming::AfterDismiss;
        else if (t == "either")
            f.rewardTiming = RewardTiming::Either;
        else
            r.Fail(at + "/rewardTiming",
                   "expected \"beforeDismiss\", \"afterDismiss\" or \"either\", got " + Shown(t));
    }
    if (j.contains("reward")) {
        const Json& w = j["reward"];
        const std::string wat = at + "/reward";
        if (r.Object(w, wat, {"type", "amount"})) {
            if (w.contains("type")) r.String(w["type"], wat + "/type", f.reward.type);
            if (w.contains("amount")) r.Number(w["amount"], wat + "/amount", 0, kAny, f.reward.amount);
        }
    }
    if (j.contains("ecpm")) {
        r.Range(j["ecpm"], at + "/ecpm", "an amount per thousand impressions", f.ecpm);
    }
    if (j.contains("clickRate")) r.Number(j["clickRate"], at + "/clickRate", 0, 1, f.clickRate);
    if (j.contains("refreshSeconds"))
        r.Number(j["refreshSeconds"], at + "/refreshSeconds", 0, kAny, f.refreshSeconds);
    if (j.contains("frequencyCap")) {
        const Json& c = j["frequencyCap"];
        const std::string cat = at + "/frequencyCap";
        if (r.Object(c, cat, {"impressions", "perSeconds"})) {
            // Half a cap is an error: with one key alone the other could stay at its default 0,
            // which capped() takes as no cap.
            if (!c.contains("impressions") || !c.contains("perSeconds"))
                return r.Fail(cat, "expected both \"impressions\" and \"perSeconds\"");
            double n = 0;
            if (r.Number(c["impressions"], cat + "/impressions", 1, 1e9, n)) {
                // The limit of 1e9 above keeps the cast within a 32-bit int. 4.0 equals its cast
                // and is stored as 4; 2.5 casts to 2 and is refused.
                if (n != static_cast<int>(n)) return r.Fail(cat + "/impressions", "expected a whole number");
                f.capImpressions = static_cast<int>(n);
            }
            r.Number(c["perSeconds"], cat + "/perSeconds", 0, kAny, f.capSeconds);
        }
    }
    return r.ok();
}

// Reads one network's section into `n`. `formats` lists the formats this network accepts; a null
// `units` means it has no unit table, which makes "units" an unknown key there.
bool ReadNetwork(Reader& r, const Json& j, const std::string& at, AdNetworkConfig& n,
                 std::initializer_list<AdFormat> formats, std::map<std::string, AdFormat>* units) {
    if (units ? !r.Object(j, at, {"initDelay", "callbackDelay", "adapters", "formats", "units"})
              : !r.Object(j, at, {"initDelay", "callbackDelay", "adapters", "formats"}))
        return false;
    if (j.contains("initDelay")) r.Number(j["initDelay"], at + "/initDelay", 0, kAny, n.initDelay);
    if (j.contains("callbackDelay")) r.Range(j["callbackDelay"], at + "/callbackDelay", "seconds", n.callbackDelay);
    if (j.contains("adapters")) {
        const Json& a = j["adapters"];
        if (!a.is_array() || a.empty())
            return r.Fail(at + "/adapters", "expected a list of adapter names, got " + Shown(a));
        // The file's list replaces the default adapters instead of adding to them. An empty list
        // was refused above, so at least one name remains on success.
        n.adapters.clear();
        for (size_t i = 0; i < a.size(); ++i) {
            std::string name;
            if (!r.String(a[i], at + "/adapters/" + std::to_string(i), name)) return false;
            n.adapters.push_back(name);
        }
    }
    if (j.contains("formats")) {
        const Json& fs = j["formats"];
        const std::string fat = at + "/formats";
        if (!fs.is_object()) return r.Fail(fat, "expected an object, got " + Shown(fs));
        for (auto it = fs.begin(); it != fs.end(); ++it) {
            const auto format = AdFormatFromName(it.key());
            // A name can be a real format and still be refused: "banner" is accepted for the
            // primary network but not for the second, whose list holds two formats.
            if (!format || std::find(formats.begin(), formats.end(), *format) == formats.end()) {
                std::string list;
                for (AdFormat f : formats) list += (list.empty() ? "" : ", ") + std::string(AdFormatName(f));
                return r.Fail(fat + "/" + it.key(), "unknown format (known here: " + list + ")");
            }
            // operator[] creates a missing entry with the built-in defaults before ReadFormat
            // fills it, so a banner given only "refreshSeconds": 45 still has a fillRate of 1.
            if (!ReadFormat(r, it.value(), fat + "/" + it.key(), n.formats[*format])) return false;
        }
    }
    if (units && j.contains("units")) {
        const Json& u = j["units"];
        if (!u.is_object())
            return r.Fail(at + "/units", "expected an object of unit: format, got " + Shown(u));
        for (auto it = u.begin(); it != u.end(); ++it) {
            // A value that isn't a string becomes nullopt without get<std::string>(), which would
            // throw, and ends in the same error as an unknown name.
            const auto format =
                it.value().is_string() ? AdFormatFromName(it.value().get<std::string>()) : std::nullopt;
            if (!format || (*format != AdFormat::Interstitial && *format != AdFormat::Rewarded))
                return r.Fail(at + "/units/" + it.key(),
                              "expected \"interstitial\" or \"rewarded\", got " + Shown(it.value()));
            (*units)[it.key()] = *format;
        }
    }
    return r.ok();
}

// Overwrites in `c` the consent settings present in `j`. Geography names match exactly, so "eea"
// is an error.
bool ReadConsent(Reader& r, const Json& j, const std::string& at, ConsentSimulationConfig& c) {
    if (!r.Object(j, at,
                  {"geography", "testDevice", "formAvailableOutsideEea", "updateLatency", "formLoadLatency"}))
        return false;
    if (j.contains("geography")) {
        const Json& g = j["geography"];
        if (g == "EEA")
            c.geography = ConsentSimulationConfig::Geography::EEA;
        else if (g == "NotEEA")
            c.geography = ConsentSimulationConfig::Geography::NotEEA;
        else
            return r.Fail(at + "/geography", "expected \"EEA\" or \"NotEEA\", got " + Shown(g));
    }
    if (j.contains("testDevice")) r.Bool(j["testDevice"], at + "/testDevice", c.testDevice);
    if (j.contains("formAvailableOutsideEea"))
        r.Bool(j["formAvailableOutsideEea"], at + "/formAvailableOutsideEea", c.formAvailableOutsideEea);
    if (j.contains("updateLatency"))
        r.Number(j["updateLatency"], at + "/updateLatency", 0, kAny, c.updateLatency);
    if (j.contains("formLoadLatency"))
        r.Number(j["formLoadLatency"], at + "/formLoadLatency", 0, kAny, c.formLoadLatency);
    return r.ok();
}

// Checks the shape only, three capitals from A to Z: "USD" passes, "usd" and "EURO" do not, and
// "ZZZ" passes without being looked up anywhere.
bool IsCurrencyCode(const std::string& s) {
    return s.size() == 3 && std::all_of(s.begin(), s.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

}  // namespace

const AdFormatConfig& AdNetworkConfig::Format(AdFormat format) const {
    // Shared by the formats missing from the map. It has to be static because a reference to it is
    // returned.
    static const AdFormatConfig kDefault;
    auto it = formats.find(format);
    return it == formats.end() ? kDefault : it->second;
}

AdFormat AdsConfig::SecondNetworkFormatOf(std::string_view unitId) const {
    // A listed unit wins over its name and matches with exact case. Failing that, "Main_REWARD_1"
    // is lowered to "main_reward_1" and counts as rewarded, while "video_unit" becomes an
    // interstitial.
    if (auto it = secondUnits.find(std::string(unitId)); it != secondUnits.end()) return it->second;
    std::string lower(unitId);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return lower.find("reward") != std::string::npos ? AdFormat::Rewarded : AdFormat::Interstitial;
}

AdsConfig AdsConfig::Defaults() {
    AdsConfig c;
    c.primary.adapters = {"SimulatedPrimaryAdapter"};
    c.second.adapters = {"SimulatedSecondAdapter"};
    return c;
}

std::optional<AdsConfig> ParseAdsConfig(std::string_view json, const std::string& label, std::string* error) {
    // The `false` turns exceptions off: broken text yields a discarded value, which must be tested
    // before anything else reads `j`.
    Json j = Json::parse(json, nullptr, false);
    Reader r(label, error);
    if (j.is_discarded()) {
        r.Fail("", "not valid JSON");
        return std::nullopt;
    }
    AdsConfig c = AdsConfig::Defaults();
    if (!r.Object(j, "", {"seed", "scripted", "currency", "precision", "primary", "second", "consent"}))
        return std::nullopt;
    if (j.contains("seed")) {
        const Json& s = j["seed"];
        // The parser stores a non-negative integer as unsigned, so -1, 1.5 and 7.0 all fail here,
        // and large seeds keep every digit because they never pass through a double.
        if (!s.is_number_unsigned())
            r.Fail("/seed", "expected a whole number of at least 0, got " + Shown(s));
        else
            c.seed = s.get<uint64_t>();
    }
    if (j.contains("scripted")) r.Bool(j["scripted"], "/scripted", c.scripted);
    if (j.contains("currency")) {
        if (!j["currency"].is_string() || !IsCurrencyCode(j["currency"].get<std::string>()))
            r.Fail("/currency", "expected an ISO 4217 code such as \"USD\", got " + Shown(j["currency"]));
        else
            c.currency = j["currency"].get<std::string>();
    }
    if (j.contains("precision")) {
        const Json& p = j["precision"];
        const auto precision = p.is_string() ? AdValuePrecisionFromName(p.get<std::string>()) : std::nullopt;
        if (!precision)
            r.Fail(
                "/precision",
                "expected \"Unknown\", \"Estimated\", \"PublisherProvided\" or \"Precise\", got " + Shown(p));
        else
            c.precision = *precision;
    }
    // Sections are skipped once something has failed, as only the first error is kept.
    if (r.ok() && j.contains("primary"))
        ReadNetwork(r, j["primary"], "/primary", c.primary,
                    {AdFormat::Banner, AdFormat::MediumRectangle, AdFormat::Interstitial, AdFormat::Rewarded,
                     AdFormat::RewardedInterstitial, AdFormat::AppOpen},
                    nullptr);
    if (r.ok() && j.contains("second"))
        ReadNetwork(r, j["second"], "/second", c.second, {AdFormat::Interstitial, AdFormat::Rewarded},
                    &c.secondUnits);
    if (r.ok() && j.contains("consent")) ReadConsent(r, j["consent"], "/consent", c.consent);
    if (!r.ok()) return std::nullopt;
    return c;
}

std::optional<AdsConfig> LoadAdsConfig(const std::filesystem::path& file, std::string* error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (error) *error = file.string() + ": cannot read the ads config";
        return std::nullopt;
    }
    std::ostringstream text;
    // An empty file gives empty text, which ParseAdsConfig reports as not valid JSON.
    text << in.rdbuf();
    // The temporary label lives until the call returns, long enough for the Reader that refers to
    // it.
    return ParseAdsConfig(text.str(), file.string(), error);
}

}  // namespace ws
