/*
 * Stores JSON values into registered fields, and turns bad input into messages that name the file
 * and JSON pointer. WriteField finds a field by key and hands its address to WriteValue, which
 * switches on the field's kind and calls itself for list elements and WriteField again for record
 * members. An Origin travels down beside the value, so each nested error or reference knows where
 * it was written. Non-null references are only queued in LoadState, because their targets may not
 * exist yet. Failure travels up as false with the first message kept in LoadState; values written
 * before it are not rolled back.
 */
#include "platform/engine/scene_json.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/engine/json_input.h"

namespace ws::scene_json {

namespace {

// The cast to unsigned char is needed because std::tolower is undefined for negative char values,
// which non-ASCII bytes can be.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& ch : out) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return out;
}

// Levenshtein distance with a single row: before step i, row[j] is the cost of turning the first i
// - 1 characters of a into the first j of b. "sped" against "speed" gives 1.
size_t EditDistance(std::string_view a, std::string_view b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        // Holds the previous row's value at j - 1, which the in-place update would otherwise have
        // overwritten by the time it is needed.
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t up = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = up;
        }
    }
    return row[b.size()];
}

int HexDigit(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}

// Writes out only on success, so a bad colour leaves the field as it was. Alpha stays 1 when it
// isn't given: "#ff8000" becomes 1, 128/255, 0, 1.
bool ReadColor(const Json& value, Color& out) {
    if (value.is_string()) {
        const std::string& s = value.get_ref<const std::string&>();
        // The two allowed lengths also keep the loop below in bounds: after '#' come exactly three
        // or four digit pairs, so s[i + 1] exists and c stays below 4.
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
        float channels[4] = {1, 1, 1, 1};
        for (size_t i = 1, c = 0; i < s.size(); i += 2, ++c) {
            const int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
            if (hi < 0 || lo < 0) return false;
            channels[c] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        out = {channels[0], channels[1], channels[2], channels[3]};
        return true;
    }
    if (!value.is_array() || value.size() < 3 || value.size() > 4) return false;
    float channels[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < value.size(); ++i) {
        if (!value[i].is_number()) return false;
        const double d = value[i].get<double>();
        // Written as a negated range so that a NaN, which fails both comparisons, would be
        // rejected too.
        if (!(d >= 0.0 && d <= 1.0)) return false;
        channels[i] = static_cast<float>(d);
    }
    out = {channels[0], channels[1], channels[2], channels[3]};
    return true;
}

bool Expected(LoadState& state, const Origin& origin, const FieldType& type, const Json& value) {
    return state.Fail(origin.at, "expected " + type.Describe() + ", got " + Shown(value));
}

// "#id", "#scope/id" or "#/id" into the id as written; false when malformed. `sceneWide` is set
// for "#/id": an id of the scene itself, whoever writes it (a kit prefab's hint pointer).
bool ParseRef(const std::string& text, std::string& id, bool& sceneWide) {
    // Two characters are the minimum because text[1] is read next. "#/" passes here but leaves an
    // empty id, which the segment check refuses.
    if (text.size() < 2 || text[0] != '#') return false;
    sceneWide = text[1] == '/';
    id = text.substr(sceneWide ? 2 : 1);
    size_t start = 0;
    while (true) {
        const size_t slash = id.find('/', start);
        // Checks each part between slashes by itself: "#shelf/handle" passes as "shelf" and
        // "handle", while "#a//b" and "#a/" fail on an empty part.
        const std::string_view segment = std::string_view(id).substr(
            start, slash == std::string::npos ? std::string::npos : slash - start);
        if (!IsValidId(segment)) return false;
        if (slash == std::string::npos) return true;
        start = slash + 1;
    }
}

// Null clears the reference at once; anything else is only checked for form here, so a well-formed
// id that names nothing still returns true.
bool WriteRef(LoadState& state, const FieldType& type, void* field, const Json& value, const Origin& origin) {
    if (value.is_null()) {
        if (type.kind == FieldKind::Object)
            *static_cast<ObjectRef*>(field) = ObjectRef();
        else
            type.setComponent(field, nullptr);
        return true;
    }
    std::string id;
    bool sceneWide = false;
    if (!value.is_string() || !ParseRef(value.get_ref<const std::string&>(), id, sceneWide)) {
        return state.Fail(origin.at, "expected " + type.Describe() + " or null, got " + Shown(value));
    }
    // The raw field address is kept until references are resolved, so the object or list holding
    // the field must not move or be resized before then. In scope "shelf", "#handle" is queued as
    // "shelf/handle", while "#/hint" skips the scope and stays "hint".
    state.refs.push_back({field, &type, sceneWide ? id : JoinId(origin.at.scope, id), id, origin.at, sceneWide});
    return true;
}

}  // namespace

// The file name is shared by pointer, not copied, so that string must outlive every Where derived
// from it, including those held in queued references.
Where Where::Child(std::string_view key) const { return {file, pointer + "/" + json_input::PointerStep(key), scope}; }

Origin Origin::Child(std::string_view key) const {
    // An overridden part wins, since its value may come from another file and scope than its
    // parent; otherwise the place is derived from the parent's.
    if (auto it = parts.find(key); it != parts.end()) return it->second;
    return Origin{at.Child(key), {}};
}

// Returns a reference into the map, so a caller can change the part in place. Inserting further
// keys doesn't invalidate it.
Origin& Origin::Part(std::string_view key) {
    auto it = parts.find(key);
    if (it == parts.end()) it = parts.emplace(std::string(key), Origin{at.Child(key), {}}).first;
    return it->second;
}

std::string Place(const Where& where) {
    std::string out = where.file ? *where.file : std::string("<scene data>");
    if (!where.pointer.empty()) out += " at " + where.pointer;
    return out;
}

std::string Located(const Where& where, std::string_view message) {
    std::string out = Place(where);
    out += ": ";
    out += message;
    return out;
}

std::string Shown(const Json& value) { return json_input::Shown(value); }

std::string NearMatch(std::string_view word, const std::vector<std::string>& candidates) {
    const std::string lower = Lower(word);
    const std::string* best = nullptr;
    // One more than the largest distance accepted, as the test below is strict. A 4-letter word
    // allows 1 edit and a 9-letter word 3. On a tie the earlier candidate stays.
    size_t bestDistance = std::max<size_t>(1, word.size() / 3) + 1;
    for (const std::string& c : candidates) {
        const size_t d = EditDistance(lower, Lower(c));
        if (d < bestDistance) {
            bestDistance = d;
            best = &c;
        }
    }
    return best ? " (did you mean \"" + *best + "\"?)" : std::string();
}

std::string JoinId(std::string_view scope, std::string_view id) {
    if (scope.empty()) return std::string(id);
    std::string out(scope);
    out += '/';
    out += id;
    return out;
}

bool IsValidId(std::string_view id) {
    return !id.empty() && id.find('/') == std::string_view::npos && id.find('#') == std::string_view::npos;
}

bool ReadJsonFile(const std::filesystem::path& path, const std::string& label, Json& out,
                  std::string& error) {
    return json_input::ReadFile(path, label, out, error);
}

bool ReadVec(const Json& value, size_t minCount, size_t maxCount, float out[3]) {
    if (!value.is_array() || value.size() < minCount || value.size() > maxCount) return false;
    // Works on a copy so that a bad element midway leaves out untouched, and a missing z keeps the
    // caller's value.
    float v[3] = {out[0], out[1], out[2]};
    for (size_t i = 0; i < value.size(); ++i)
        if (!json_input::ToFloat(value[i], v[i])) return false;
    std::copy(v, v + 3, out);
    return true;
}

bool LoadState::Fail(const Where& where, std::string_view message) {
    // Later failures don't replace the first message, so callers further up can fail again without
    // hiding the cause.
    if (error.empty()) error = Located(where, message);
    return false;
}

bool WriteValue(LoadState& state, const FieldType& type, void* field, const Json& value,
                const Origin& origin) {
    switch (type.kind) {
        case FieldKind::Bool:
            if (!value.is_boolean())
                return state.Fail(origin.at, "expected true or false, got " + Shown(value));
            *static_cast<bool*>(field) = value.get<bool>();
            return true;
        case FieldKind::Int: {
            long long i = 0;
            if (!json_input::ToInteger(value, i)) return state.Fail(origin.at, "expected an integer, got " + Shown(value));
            // The setter gets the full long long and reports whether the value was accepted, so a
            // number too big for the field is an error, not a silent wrap.
            if (!type.setInt(field, i))
                return state.Fail(origin.at, "integer " + Shown(value) + " is out of range for this field");
            return true;
        }
        case FieldKind::Float:
            if (!value.is_number()) return Expected(state, origin, type, value);
            if (!type.setFloat(field, value.get<double>()))
                return state.Fail(origin.at, "number " + Shown(value) + " is out of range for this field");
            return true;
        case FieldKind::String:
            if (!value.is_string()) return Expected(state, origin, type, value);
            *static_cast<std::string*>(field) = value.get<std::string>();
            return true;
        case FieldKind::Vec2: {
            float v[3] = {0, 0, 0};
            if (!ReadVec(value, 2, 2, v)) return Expected(state, origin, type, value);
            *static_cast<Vec2*>(field) = {v[0], v[1]};
            return true;
        }
        case FieldKind::Vec3: {
            // The zero start gives z its value when only two numbers are written: [1, 2] stores
            // (1, 2, 0).
            float v[3] = {0, 0, 0};
            if (!ReadVec(value, 2, 3, v))
                return state.Fail(origin.at, "expected [x, y] or [x, y, z], got " + Shown(value));
            *static_cast<Vec3*>(field) = {v[0], v[1], v[2]};
            return true;
        }
        case FieldKind::Color:
            if (!ReadColor(value, *static_cast<Color*>(field))) {
                return state.Fail(
                    origin.at,
                    "expected a colour \"#rrggbb\", \"#rrggbbaa\" or [r, g, b(, a)] in 0..1, got " +
                        Shown(value));
            }
            return true;
        case FieldKind::Enum: {
            if (value.is_string()) {
                // Names must match exactly, including case; a string that matches none falls
                // through to the error below, where the suggestion ignores case.
                for (auto& [name, number] : type.enumValues) {
                    if (name == value.get_ref<const std::string&>()) {
                        type.setEnum(field, number);
                        return true;
                    }
                }
            } else if (long long i = 0; json_input::ToInteger(value, i)) {
                const bool listed = std::any_of(type.enumValues.begin(), type.enumValues.end(),
                                                [i](const auto& e) { return e.second == i; });
                // An enum without registered names takes any number that fits an int; one with
                // names takes only listed numbers. The range test must come before the cast, which
                // could otherwise change the value.
                if ((type.enumValues.empty() || listed) && i >= std::numeric_limits<int>::min() &&
                    i <= std::numeric_limits<int>::max()) {
                    type.setEnum(field, static_cast<int>(i));
                    return true;
                }
            }
            std::string message = "expected " + type.Describe();
            if (!type.enumValues.empty()) message += " (or its number)";
            message += ", got " + Shown(value);
            if (value.is_string()) {
                std::vector<std::string> names;
                for (auto& e : type.enumValues) names.push_back(e.first);
                message += NearMatch(value.get_ref<const std::string&>(), names);
            }
            return state.Fail(origin.at, message);
        }
        case FieldKind::List: {
            if (!value.is_array()) return Expected(state, origin, type, value);
            // Resize once, then fill: element addresses stay put for the references taken below.
            type.resize(field, value.size());
            for (size_t i = 0; i < value.size(); ++i)
                if (!WriteValue(state, *type.element, type.at(field, i), value[i], origin.Child(i)))
                    return false;
            return true;
        }
        case FieldKind::Object:
        case FieldKind::Component:
            return WriteRef(state, type, field, value, origin);
        case FieldKind::Record: {
            if (!value.is_object()) return Expected(state, origin, type, value);
            const TypeInfoBase& record = *type.record();
            // Only the keys present are written, so record members that the JSON leaves out keep
            // their current values.
            for (auto& [key, v] : value.items())
                if (!WriteField(state, record, field, key, v, origin.Child(key))) return false;
            return true;
        }
    }
    // Reached only when the kind matches no case, as each case returns by itself.
    return state.Fail(origin.at, "field of an unknown kind");
}

bool WriteField(LoadState& state, const TypeInfoBase& info, void* self, const std::string& key,
                const Json& value, const Origin& origin) {
    // An unknown key is an error, not skipped, so a misspelt field name stops the load and gets a
    // suggestion from the type's own fields.
    const FieldInfo* f = info.FindField(key);
    if (!f) {
        std::vector<std::string> names;
        for (auto& field : info.fields) names.push_back(field.name);
        return state.Fail(origin.at, info.name + " has no field \"" + key + "\"" + NearMatch(key, names));
    }
    return WriteValue(state, f->type, f->address(self), value, origin);
}

}  // namespace ws::scene_json
