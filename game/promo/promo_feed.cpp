/*
 * Turns the promo list file into a PromoFeed, or into null and one error line. Load checks the
 * file from the outside in: the root, its keys, the list, then the records one by one through
 * ReadRecord. The first fault ends the load, and the feed is built only after the last record has
 * passed, so a caller never gets half a list.
 */
#include "game/promo/promo_feed.h"

#include <nlohmann/json.hpp>

#include "platform/engine/json_input.h"

namespace ws {

namespace {

using Json = nlohmann::json;

// Returns false so that a check can report and leave in one statement. With the pointer "/links/0"
// the text reads "promo.json at /links/0: ..."; an empty pointer drops the " at " part.
bool Fail(std::string* error, const std::string& file, const std::string& pointer, const std::string& message) {
    if (error) *error = file + (pointer.empty() ? "" : " at " + pointer) + ": " + message;
    return false;
}

bool ReadRecord(const Json& entry, const std::string& file, const std::string& at, Links& out,
                std::string* error) {
    if (!entry.is_object()) return Fail(error, file, at, "expected a record object");
    struct Key {
        const char* name;
        std::string Links::*field;
        bool required;
    };
    // Both loops below read this table, so a new key needs a row here, a Links field and a mention
    // in the unknown-key message.
    static const Key kKeys[] = {
        {"name", &Links::name, false},
        {"TextUrl", &Links::TextUrl, true},
        {"statusUrl", &Links::statusUrl, true},
        {"ImageUrl", &Links::ImageUrl, true},
    };
    for (const auto& [key, value] : entry.items()) {
        const Key* known = nullptr;
        for (const Key& k : kKeys)
            if (key == k.name) known = &k;
        if (!known)
            return Fail(error, file, at + "/" + json_input::PointerStep(key),
                        "unknown key (a record has name, TextUrl, statusUrl and ImageUrl)");
        if (!value.is_string()) return Fail(error, file, at + "/" + json_input::PointerStep(key), "expected a string");
        out.*(known->field) = value.get<std::string>();
    }
    // Only presence is left to check, since the loop above has refused non-string values; an empty
    // string passes.
    for (const Key& k : kKeys)
        if (k.required && !entry.contains(k.name))
            return Fail(error, file, at, std::string("the record has no \"") + k.name + "\"");
    return true;
}

}  // namespace

std::shared_ptr<PromoFeed> PromoFeed::Load(const std::filesystem::path& path, std::string* error) {
    const std::string file = path.string();
    Json root;
    std::string why;
    if (!json_input::ReadFile(path, file, root, why)) {
        if (error) *error = why;
        return nullptr;
    }
    if (!root.is_object()) {
        Fail(error, file, "", "expected an object with a \"links\" list");
        return nullptr;
    }
    // Comes before the lookup, so a misspelt "link" is reported as /link and not as a missing
    // list.
    for (const auto& [key, value] : root.items())
        if (key != "links") {
            Fail(error, file, "/" + json_input::PointerStep(key), "unknown key (the list has only \"links\")");
            return nullptr;
        }
    const auto list = root.find("links");
    if (list == root.end() || !list->is_array()) {
        Fail(error, file, list == root.end() ? "" : "/links", "expected \"links\": a list of records");
        return nullptr;
    }
    // An empty list gives an empty feed, not null.
    std::vector<Links> links(list->size());
    for (size_t i = 0; i < list->size(); ++i)
        if (!ReadRecord((*list)[i], file, "/links/" + std::to_string(i), links[i], error)) return nullptr;
    return std::make_shared<PromoFeed>(std::move(links));
}

}  // namespace ws
