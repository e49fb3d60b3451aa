#include "game/promo/promo_feed.h"

#include <fstream>

#include <nlohmann/json.hpp>

namespace ws {

namespace {

using Json = nlohmann::json;

// A key as a JSON pointer step (RFC 6901).
std::string Step(const std::string& key) {
    std::string out;
    for (char c : key) {
        if (c == '~') out += "~0";
        else if (c == '/') out += "~1";
        else out += c;
    }
    return out;
}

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
            return Fail(error, file, at + "/" + Step(key),
                        "unknown key (a record has name, TextUrl, statusUrl and ImageUrl)");
        if (!value.is_string()) return Fail(error, file, at + "/" + Step(key), "expected a string");
        out.*(known->field) = value.get<std::string>();
    }
    for (const Key& k : kKeys)
        if (k.required && !entry.contains(k.name))
            return Fail(error, file, at, std::string("the record has no \"") + k.name + "\"");
    return true;
}

}  // namespace

std::shared_ptr<PromoFeed> PromoFeed::Load(const std::filesystem::path& path, std::string* error) {
    const std::string file = path.string();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Fail(error, file, "", "cannot read the promoted titles list");
        return nullptr;
    }
    Json root;
    try {
        root = Json::parse(in);
    } catch (const Json::parse_error& e) {
        Fail(error, file, "", std::string("malformed JSON: ") + e.what());
        return nullptr;
    }
    if (!root.is_object()) {
        Fail(error, file, "", "expected an object with a \"links\" list");
        return nullptr;
    }
    for (const auto& [key, value] : root.items())
        if (key != "links") {
            Fail(error, file, "/" + Step(key), "unknown key (the list has only \"links\")");
            return nullptr;
        }
    const auto list = root.find("links");
    if (list == root.end() || !list->is_array()) {
        Fail(error, file, list == root.end() ? "" : "/links", "expected \"links\": a list of records");
        return nullptr;
    }
    std::vector<Links> links(list->size());
    for (size_t i = 0; i < list->size(); ++i)
        if (!ReadRecord((*list)[i], file, "/links/" + std::to_string(i), links[i], error)) return nullptr;
    return std::make_shared<PromoFeed>(std::move(links));
}

}  // namespace ws
