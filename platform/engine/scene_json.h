#pragma once
// The JSON side of scene files, private to the scene loader: where a value was written (file,
// JSON pointer, id scope), reading a file, and storing a JSON value into a registered field.
// Object and component references ("#id") are collected here and resolved by the loader once
// every object of the scene exists.

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/type_registry.h"

namespace ws::scene_json {

// Key order is kept as written: shorthand components are attached in that order.
using Json = nlohmann::ordered_json;

// Where a value was written. `scope` is the id scope its "#id" references resolve in: empty for
// the scene's own values, the prefab instance's id path ("shelf", "shelf/#2") for a prefab's.
struct Where {
    const std::string* file = nullptr;
    std::string pointer;  // RFC 6901; empty for the whole file
    std::string scope;

    Where Child(std::string_view key) const;
};

// The origin of a value that may be assembled from several files: a prefab's entry with the
// overrides of its use. Overridden parts keep the origin of the override.
struct Origin {
    Where at;
    std::map<std::string, Origin, std::less<>> parts;

    Origin Child(std::string_view key) const;
    Origin Child(size_t index) const { return Child(std::to_string(index)); }
    // The part for `key`, created with the derived origin when not yet overridden.
    Origin& Part(std::string_view key);
};

// "file at /pointer", or "file" for the whole file.
std::string Place(const Where& where);
// "file at /pointer: message".
std::string Located(const Where& where, std::string_view message);
// A short rendering of a value for "got ..." in messages.
std::string Shown(const Json& value);
// ` (did you mean "x"?)` for a close candidate, or empty.
std::string NearMatch(std::string_view word, const std::vector<std::string>& candidates);
// Joins an id onto a scope: ("", "a") -> "a", ("shelf", "a") -> "shelf/a".
std::string JoinId(std::string_view scope, std::string_view id);
// An authored id: not empty, no '/' (the scope separator) and no '#'.
bool IsValidId(std::string_view id);

// Reads and parses a JSON file; on failure `error` names the file and, for malformed JSON,
// the line and column.
bool ReadJsonFile(const std::filesystem::path& path, const std::string& label, Json& out, std::string& error);

// [x, y] or [x, y, z] into `out` (z kept as passed in when absent); false when not such an array.
bool ReadVec(const Json& value, size_t minCount, size_t maxCount, float out[3]);

struct PendingRef {
    void* field;
    const FieldType* type;  // Object or Component kind
    std::string id;         // full id, scope applied
    std::string written;    // the id as written, for messages
    Where where;
    bool sceneWide = false;  // "#/id": left to a using scene when a prefab is checked on its own
};

// The state of one load: the first error, and the references still to resolve.
struct LoadState {
    std::string error;
    std::vector<PendingRef> refs;

    // Records the first error; always false, so callers can `return Fail(...)`.
    bool Fail(const Where& where, std::string_view message);
};

// Stores `value` into a field of `type` at `field`.
bool WriteValue(LoadState& state, const FieldType& type, void* field, const Json& value,
                const Origin& origin);
// Stores `value` into the field named `key` of `self`, an object of `info`.
bool WriteField(LoadState& state, const TypeInfoBase& info, void* self, const std::string& key,
                const Json& value, const Origin& origin);

}  // namespace ws::scene_json
