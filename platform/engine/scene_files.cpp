/*
 * Turns JSON scene and prefab files into staged objects in a World, and checks a whole assets
 * folder the same way. Each build uses a fresh Builder, which reads files, expands prefab uses
 * into plain entries, creates objects and components depth first, then fills in references by id
 * and last runs the components' own checks. Origins travel beside the JSON values so that an error
 * names the file and place a value was written in, even after overrides have moved it. The first
 * error ends a build, and the roots made so far are still returned so that the caller can discard
 * them.
 */
#include "platform/engine/scene_files.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>

#include "platform/engine/json_input.h"
#include "platform/engine/scene_json.h"
#include "platform/engine/world.h"

namespace ws {

namespace {

using scene_json::Json;
using scene_json::LoadState;
using scene_json::Origin;
using scene_json::Where;

// Bounds on one load, far above any scene the game has: past them a file that nests or fans out
// without end (a prefab using another many times at every level) fails at once, with the place.
constexpr int kMaxHierarchyDepth = 64;
constexpr int kMaxObjects = 20000;

// Keys with a fixed meaning in an object entry. Any other key has to be a component's shorthand,
// and the same list feeds the spelling suggestions in errors, so a new key belongs here as well as
// in BuildObject.
const std::vector<std::string>& EntryKeys() {
    static const std::vector<std::string> keys = {"id",       "name",       "active",      "position",
                                                  "rotation", "scale",      "children",    "components",
                                                  "prefab",   "set",        "addChildren", "addComponents"};
    return keys;
}

bool IsEntryKey(std::string_view key) {
    const auto& keys = EntryKeys();
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// Entry keys are tested first, so a component type registered under a key such as "name" or
// "children" cannot take over that key's meaning.
const TypeInfoBase* Shorthand(std::string_view key) {
    return IsEntryKey(key) ? nullptr : TypeRegistry::Global().ForObjectKey(key);
}

std::vector<std::string> ComponentTypeNames() {
    std::vector<std::string> names;
    for (const TypeInfoBase* t : TypeRegistry::Global().All())
        if (t->IsComponent()) names.push_back(t->name);
    return names;
}

// A name that maps onto a file under its folder: no empty, "." or ".." parts, no backslashes.
bool IsSafeRelativeName(std::string_view name, bool allowFolders) {
    if (name.empty() || name.find('\\') != std::string_view::npos) return false;
    // Each round checks the part between start and the next slash: "tools/knife" gives "tools",
    // then "knife". A leading, doubled or trailing slash produces an empty part, so "/a", "a//b"
    // and "a/" are all refused.
    size_t start = 0;
    while (true) {
        const size_t slash = name.find('/', start);
        if (slash != std::string_view::npos && !allowFolders) return false;
        const std::string_view part =
            name.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (slash == std::string_view::npos) return true;
        start = slash + 1;
    }
}

// The part after the last slash, "knife" for "tools/knife". It names an instance's root object
// when no "name" key does.
std::string FileStem(std::string_view prefabName) {
    const size_t slash = prefabName.rfind('/');
    return std::string(slash == std::string_view::npos ? prefabName : prefabName.substr(slash + 1));
}

// Builds one scene or prefab into staged objects; the first error stops it.
class Builder {
public:
    // The path is kept by reference, so it must outlive the builder.
    Builder(const std::filesystem::path& assetsDir, World& world) : assetsDir_(assetsDir), world_(world) {}

    bool Scene(std::string_view name);
    // `sceneChecks` off: only the prefab's own defects count. What its components need of the
    // scene around them (a target a scene's override fills in) is checked where it is used.
    bool Prefab(std::string_view name, bool sceneChecks);

    // Filled as the roots are created and meaningful after a failure too: whoever takes them owns
    // the cleanup of a partial build.
    std::vector<GameObject*> roots;
    LoadState state;

private:
    // Origins point at label rather than copying it, so a Doc has to stay at its address while any
    // origin, pending reference or queued check is in use. The map of owning pointers holds each
    // one until the builder goes.
    struct Doc {
        std::string label;  // the path as errors show it
        Json root;
    };
    // What a prefab use adds to the entry it expands to.
    struct Use {
        // There can be several. If a scene uses prefab A with id "k", and A's root is itself a use
        // of prefab B with id "b", the one object that results answers to both "k" and "k/b".
        std::vector<std::pair<std::string, Where>> aliases;  // ids naming the instance's root
        std::string defaultName;
    };

    const Doc* LoadDoc(const std::filesystem::path& path, const Where* usedAt);
    bool BuildEntry(const Json& entry, const Origin& origin, Transform* parent,
                    const std::string& defaultName);
    bool Expand(const Json& use, const Origin& origin, Json& out, Origin& outOrigin, Use& info);
    bool ApplySet(Json& entry, Origin& origin, const std::string& path, const Json& value,
                  const Origin& valueOrigin);
    bool BuildObject(const Json& entry, const Origin& origin, Transform* parent, const Use& use);
    bool ApplyTransform(GameObject& object, const std::string& key, const Json& value, const Origin& origin);
    bool AddComponent(GameObject& object, const TypeInfoBase& type, const Json& fields, const Origin& origin,
                      bool listEntry);
    bool Camera(const Json& camera, const Origin& origin);
    bool RegisterId(const std::string& id, GameObject& object, const Where& where);
    bool ResolveReferences();
    bool RunAfterLoadChecks();
    GameObject& NewObject(const std::string& name, Transform* parent);

    const std::filesystem::path& assetsDir_;
    World& world_;
    std::map<std::string, std::unique_ptr<Doc>> docs_;  // by path; each prefab file is read once
    std::vector<std::string> activePrefabs_;            // prefabs being expanded, outermost first
    struct IdEntry {
        GameObject* object;
        Where where;
    };
    // Keyed by the full id, scope included, so two instances of one prefab can each have a
    // "handle" without clashing.
    std::unordered_map<std::string, IdEntry> ids_;
    struct Check {
        Component* component;
        Origin origin;
        std::optional<Where> usedAt;  // the scene's prefab use the component came from
    };
    std::vector<Check> afterLoad_;  // components whose type checks itself or its fields' needs
    std::vector<Where> uses_;       // prefab uses being expanded, outermost first
    bool sceneChecks_ = true;
    // Numbers the prefab uses that have no id, to give each its own scope.
    int anonymousUses_ = 0;
    int depth_ = 0;  // of the object being built below the roots
    // Counts the entries built over the whole load, prefab contents included. The camera's object
    // is made outside BuildObject and is not counted.
    int objects_ = 0;
};

// Gives the parsed file, from the cache if this builder has read it before, or null once an error
// is recorded. usedAt is the "prefab" key that asked for the file, or null when the file is the
// one being built. As a path gets only one Doc, comparing label pointers is enough to tell whether
// two places lie in the same file.
const Builder::Doc* Builder::LoadDoc(const std::filesystem::path& path, const Where* usedAt) {
    const std::string key = path.generic_string();
    if (auto it = docs_.find(key); it != docs_.end()) return it->second.get();
    auto doc = std::make_unique<Doc>();
    doc->label = key;
    std::string error;
    if (!scene_json::ReadJsonFile(path, doc->label, doc->root, error)) {
        // A missing prefab is reported at the use, since that is where the name was written. A
        // file that exists but does not parse keeps the reader's own message, with the use added
        // as context.
        if (usedAt) {
            if (!std::filesystem::exists(path)) {
                state.Fail(*usedAt, "no prefab file " + doc->label);
            } else {
                state.error = error + " (used at " + scene_json::Place(*usedAt) + ")";
            }
        } else if (state.error.empty()) {
            state.error = error;
        }
        return nullptr;
    }
    return docs_.emplace(key, std::move(doc)).first->second.get();
}

GameObject& Builder::NewObject(const std::string& name, Transform* parent) {
    GameObject& o = world_.CreateStagedObject(name, parent);
    // Roots are handed back at once, so an error later still gets the partial scene discarded.
    if (!parent) roots.push_back(&o);
    return o;
}

bool Builder::Scene(std::string_view name) {
    const std::filesystem::path path = assetsDir_ / "scenes" / (std::string(name) + ".json");
    // "build" is refused because scenes/build.json holds the list of scenes, not a scene. The path
    // above is only composed at that point; nothing is read until the name has passed.
    if (!IsSafeRelativeName(name, false) || name == "build") {
        state.error = "\"" + std::string(name) + "\" is not a scene name (a file name in " +
                      (assetsDir_ / "scenes").generic_string() + ", without .json)";
        return false;
    }
    const Doc* doc = LoadDoc(path, nullptr);
    if (!doc) return false;
    // The empty scope means that ids written directly in the scene carry no prefix.
    const Origin root{Where{&doc->label, "", ""}, {}};
    const Json& scene = doc->root;
    if (!scene.is_object())
        return state.Fail(root.at, "expected a scene object { \"name\", \"camera\", \"objects\" }, got " +
                                       scene_json::Shown(scene));
    // Unknown keys are refused before anything is created, so a misspelt "objects" gives an error
    // rather than an empty scene.
    for (auto& [key, value] : scene.items()) {
        if (key != "name" && key != "camera" && key != "objects")
            return state.Fail(root.Child(key).at,
                              "unknown key \"" + key +
                                  "\" in a scene (expected \"name\", \"camera\" or \"objects\")" +
                                  scene_json::NearMatch(key, {"name", "camera", "objects"}));
    }
    // The name is optional, but if present it has to repeat the file name, which catches a file
    // copied or renamed without its contents being updated.
    if (auto it = scene.find("name"); it != scene.end()) {
        if (!it->is_string() || it->get_ref<const std::string&>() != name)
            return state.Fail(root.Child("name").at, "expected the scene's file name \"" + std::string(name) +
                                                         "\", got " + scene_json::Shown(*it));
    }
    // The camera is built before the objects wherever its key stands in the file, so when there is
    // one it is the first root.
    if (auto it = scene.find("camera"); it != scene.end())
        if (!Camera(*it, root.Child("camera"))) return false;
    if (auto it = scene.find("objects"); it != scene.end()) {
        const Origin objects = root.Child("objects");
        if (!it->is_array())
            return state.Fail(objects.at, "expected a list of object entries, got " + scene_json::Shown(*it));
        for (size_t i = 0; i < it->size(); ++i)
            if (!BuildEntry((*it)[i], objects.Child(i), nullptr, "GameObject")) return false;
    }
    // The order matters. References wait until every object exists, so an entry may point at one
    // written further down, and the checks run last so that components are judged with their
    // references filled in.
    return ResolveReferences() && RunAfterLoadChecks();
}

bool Builder::Prefab(std::string_view name, bool sceneChecks) {
    sceneChecks_ = sceneChecks;
    if (!IsSafeRelativeName(name, true)) {
        state.error = "\"" + std::string(name) + "\" is not a prefab name";
        return false;
    }
    const Doc* doc = LoadDoc(assetsDir_ / "prefabs" / (std::string(name) + ".json"), nullptr);
    if (!doc) return false;
    // The prefab counts as being expanded while its own entry is built, so a use of itself
    // anywhere inside is reported as a cycle.
    activePrefabs_.push_back(std::string(name));
    return BuildEntry(doc->root, Origin{Where{&doc->label, "", ""}, {}}, nullptr, FileStem(name)) &&
           ResolveReferences() && RunAfterLoadChecks();
}

// Builds one entry, either written out in full or as a use of a prefab. List items at the top
// level and among children come through here, so a prefab can be used at any depth. defaultName
// applies to a plain entry only; a use takes its name from the prefab file instead.
bool Builder::BuildEntry(const Json& entry, const Origin& origin, Transform* parent,
                         const std::string& defaultName) {
    if (!entry.is_object())
        return state.Fail(origin.at,
                          "expected an object entry { \"name\": ..., ... }, got " + scene_json::Shown(entry));
    if (entry.contains("prefab")) {
        Json expanded;
        Origin expandedOrigin;
        Use use;
        // One use can push several names, because a prefab's root may itself use a prefab. Cutting
        // back to the remembered size drops them all. This happens only after BuildObject, since
        // the names must stay active while the children are built for a child that uses an
        // enclosing prefab to be caught.
        const size_t depth = activePrefabs_.size();
        uses_.push_back(origin.Child("prefab").at);
        const bool ok = Expand(entry, origin, expanded, expandedOrigin, use) &&
                        BuildObject(expanded, expandedOrigin, parent, use);
        uses_.pop_back();
        activePrefabs_.resize(depth);
        return ok;
    }
    for (const char* key : {"set", "addChildren", "addComponents"})
        if (entry.contains(key))
            return state.Fail(origin.Child(key).at,
                              "\"" + std::string(key) + "\" changes a prefab's instance; this entry uses no \"prefab\"");
    // A plain entry has no aliases; its own "id" is handled in BuildObject.
    Use plain;
    plain.defaultName = defaultName;
    return BuildObject(entry, origin, parent, plain);
}

// The prefab's entry with the use's changes applied; nested prefab roots are expanded first.
bool Builder::Expand(const Json& use, const Origin& origin, Json& out, Origin& outOrigin, Use& info) {
    // The result comes together in layers: the prefab's own entry, then whole keys from the use,
    // then added children and components, then single values from "set". A later layer wins over
    // an earlier one. No object is created here; out is ordinary JSON that BuildObject reads, and
    // outOrigin tells for each replaced part where it was written.
    const Origin prefabKey = origin.Child("prefab");
    const Json& nameValue = use["prefab"];
    if (!nameValue.is_string() || !IsSafeRelativeName(nameValue.get_ref<const std::string&>(), true))
        return state.Fail(
            prefabKey.at,
            "expected a prefab name \"folder/name\" (a file under prefabs/, without .json), got " +
                scene_json::Shown(nameValue));
    const std::string name = nameValue.get<std::string>();
    // The message starts at the first occurrence of the name, not at the outermost prefab. With
    // "x", "a" and "b" active, a use of "a" reports "a -> b -> a".
    if (auto it = std::find(activePrefabs_.begin(), activePrefabs_.end(), name); it != activePrefabs_.end()) {
        std::string cycle;
        for (; it != activePrefabs_.end(); ++it) cycle += *it + " -> ";
        return state.Fail(prefabKey.at, "prefab cycle: " + cycle + name);
    }

    std::string instance;
    if (auto it = use.find("id"); it != use.end()) {
        if (!it->is_string() || !scene_json::IsValidId(it->get_ref<const std::string&>()))
            return state.Fail(origin.Child("id").at,
                              "expected an id (a string without '/' or '#'), got " + scene_json::Shown(*it));
        // The use's id serves twice: as the scope for ids written inside the prefab, and as a name
        // for the instance's root. With id "k", an inner "handle" becomes "k/handle", and "k"
        // alone finds the root.
        instance = scene_json::JoinId(origin.at.scope, it->get_ref<const std::string&>());
        info.aliases.emplace_back(instance, origin.Child("id").at);
    } else {
        // Ids in files may not contain '#', so a generated scope such as "#1" cannot collide with
        // a written one.
        instance = scene_json::JoinId(origin.at.scope, "#" + std::to_string(++anonymousUses_));
    }

    const Doc* doc = LoadDoc(assetsDir_ / "prefabs" / (name + ".json"), &prefabKey.at);
    if (!doc) return false;
    // Left on the list when this method returns; BuildEntry takes it off once the instance's
    // children are built.
    activePrefabs_.push_back(name);
    const Origin base{Where{&doc->label, "", instance}, {}};
    if (!doc->root.is_object())
        return state.Fail(base.at, "expected a prefab object entry { \"name\": ..., ... }, got " +
                                       scene_json::Shown(doc->root));
    // The inner use is expanded completely first, so changes made by the outer use land on top of
    // it. Its scope is this instance, which nests the ids of the inner prefab below those of the
    // outer one.
    if (doc->root.contains("prefab")) {
        if (!Expand(doc->root, base, out, outOrigin, info)) return false;
    } else {
        if (doc->root.contains("set"))
            return state.Fail(base.Child("set").at,
                              "\"set\" changes a prefab's values; this entry uses no \"prefab\"");
        // A copy, because the changes below must not reach the cached document that later uses of
        // this prefab start from.
        out = doc->root;
        outOrigin = base;
    }
    // Set after the recursion, so that the outermost prefab's file name replaces the one an inner
    // expansion left here. A "name" key in the finished entry still takes precedence.
    info.defaultName = FileStem(name);

    // A key written on the use replaces the prefab's value as a whole: a "components" list here
    // drops the prefab's own list, where "addComponents" would extend it. The use's "id" is left
    // out because it has already become an alias, so the prefab's own "id" survives beside it.
    for (auto& [key, value] : use.items()) {
        if (key == "prefab" || key == "set" || key == "id" || key == "addChildren" || key == "addComponents") continue;
        out[key] = value;
        outOrigin.parts[key] = origin.Child(key);
    }
    // Children and components a scene adds to its instance, after the prefab's own.
    for (const auto& [addKey, listKey] : {std::pair{"addChildren", "children"}, std::pair{"addComponents", "components"}}) {
        auto it = use.find(addKey);
        if (it == use.end()) continue;
        const Origin added = origin.Child(addKey);
        if (!it->is_array())
            return state.Fail(added.at, std::string("expected a list of ") + listKey + " to add, got " +
                                            scene_json::Shown(*it));
        // Indexing creates a null value when the prefab has no such list, and the next line turns
        // that into an empty one.
        Json& list = out[listKey];
        if (list.is_null()) list = Json::array();
        if (!list.is_array()) return state.Fail(added.at, std::string("the prefab's \"") + listKey + "\" is not a list");
        Origin& listOrigin = outOrigin.Part(listKey);
        for (size_t i = 0; i < it->size(); ++i) {
            // The size before the push is the index of the new item, so items added to a list of
            // two get origins 2 and 3. Their ids and references keep the scope of the file that
            // adds them, not the prefab's.
            listOrigin.parts[std::to_string(list.size())] = added.Child(i);
            list.push_back((*it)[i]);
        }
    }
    // Applied last, so a path can also reach values replaced above and children just added, for
    // example "children.2.position" when the third child came from "addChildren".
    if (auto it = use.find("set"); it != use.end()) {
        const Origin set = origin.Child("set");
        if (!it->is_object())
            return state.Fail(set.at, "expected an object of { \"dotted.path\": value } overrides, got " +
                                          scene_json::Shown(*it));
        for (auto& [path, value] : it->items())
            if (!ApplySet(out, outOrigin, path, value, set.Child(path))) return false;
    }
    return true;
}

// Walks a dotted path through the entry and replaces the value at its end. For
// "children.0.position.1" it steps into the list, then its first entry, then the position array,
// and replaces y. The walk only edits JSON; whether a new key or value makes sense is found out
// later, when the object is built from it.
bool Builder::ApplySet(Json& entry, Origin& origin, const std::string& path, const Json& value,
                       const Origin& valueOrigin) {
    std::vector<std::string> segments;
    // Splits at every dot without dropping empty pieces, so "a..b", a trailing dot and an empty
    // path each leave an empty segment for the test below to refuse.
    for (size_t start = 0;;) {
        const size_t dot = path.find('.', start);
        segments.push_back(path.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    if (segments.size() > json_input::kMaxDepth)
        return state.Fail(valueOrigin.at, "a path of more than " + std::to_string(json_input::kMaxDepth) + " steps");
    for (auto& s : segments)
        if (s.empty())
            return state.Fail(valueOrigin.at,
                              "expected a dotted path such as \"sprite.image\" or \"ToolDrag.Speed\"");
    // "prefab" and "set" would have no effect here, because BuildObject skips both in an expanded
    // entry.
    if (segments[0] == "prefab" || segments[0] == "set" || segments[0] == "id")
        return state.Fail(valueOrigin.at,
                          "\"" + segments[0] + "\" cannot be set; write it on the using entry");

    // Where the walk is: an object entry, its "children" list, or anything else.
    enum class At { Entry, Children, Value } at = At::Entry;
    // Both pointers move together, one through the values and one through their origins. If they
    // got out of step, errors would name the wrong file and ids would land in the wrong scope.
    Json* node = &entry;
    Origin* nodeOrigin = &origin;
    std::string walked;
    for (size_t i = 0; i < segments.size(); ++i) {
        std::string key = segments[i];
        const bool last = i + 1 == segments.size();
        At next = At::Value;
        if (at == At::Entry && i > 0 && node->is_object() && node->contains("prefab")) {
            // A child that is a prefab use of its own is not expanded yet: the rest of the path
            // joins that use's overrides, so it changes one value of the child's prefab rather
            // than replacing a whole key of it.
            std::string rest = key;
            // With child 1 being a use, "children.1.sprite.image" stops at its third step and
            // stores "sprite.image" in that child's "set". It is applied when BuildEntry expands
            // the child. A value the child already had for the same path is replaced, so the outer
            // use wins.
            for (size_t j = i + 1; j < segments.size(); ++j) rest += "." + segments[j];
            if (key == "prefab" || key == "set" || key == "id")
                return state.Fail(valueOrigin.at, "\"" + key + "\" of a nested prefab use cannot be set");
            Json& overrides = (*node)["set"];
            if (overrides.is_null()) overrides = Json::object();
            if (!overrides.is_object())
                return state.Fail(valueOrigin.at, "\"" + walked + ".set\" is not an object of overrides");
            overrides[rest] = value;
            nodeOrigin->Part("set").parts[rest] = valueOrigin;
            return true;
        }
        if (node->is_object()) {
            // Keys already present, entry keys and shorthands are taken literally. Whatever
            // remains is looked up as a type in "components", which makes "ToolDrag.Speed" the
            // Speed field of the first ToolDrag listed. A second component of the same type has to
            // be reached by index, as in "components.1.Speed".
            if (at == At::Entry && !node->contains(key) && !IsEntryKey(key) && !Shorthand(key)) {
                // A component by its type name.
                std::vector<std::string> types;
                size_t index = 0;
                bool found = false;
                if (auto comps = node->find("components"); comps != node->end() && comps->is_array()) {
                    for (size_t c = 0; c < comps->size() && !found; ++c) {
                        const Json& comp = (*comps)[c];
                        if (!comp.is_object() || !comp.contains("type") || !comp["type"].is_string())
                            continue;
                        const std::string& type = comp["type"].get_ref<const std::string&>();
                        types.push_back(type);
                        if (type == key) {
                            index = c;
                            found = true;
                        }
                    }
                }
                if (!found) {
                    // Suggestions cover the entry keys and the component types this entry really
                    // has, not every registered type.
                    std::vector<std::string> candidates = EntryKeys();
                    candidates.insert(candidates.end(), types.begin(), types.end());
                    return state.Fail(valueOrigin.at, "the prefab's entry" +
                                                          (walked.empty() ? "" : " \"" + walked + "\"") +
                                                          " has no key or component \"" + key + "\"" +
                                                          scene_json::NearMatch(key, candidates));
                }
                // Takes two steps for one segment: into the list here, then to the index below.
                // The messages go on using segments[i], so they show the type name as it was
                // written.
                node = &(*node)["components"];
                nodeOrigin = &nodeOrigin->Part("components");
                key = std::to_string(index);
            } else if (at == At::Entry && key == "children") {
                next = At::Children;
            }
        } else if (node->is_array()) {
            const bool isIndex = !key.empty() && std::all_of(key.begin(), key.end(),
                                                             [](char ch) { return ch >= '0' && ch <= '9'; });
            // The length limit keeps std::stoul within range, as nine digits stay below one
            // billion. The index must already exist, so an override can change a list item but not
            // append one.
            if (!isIndex || key.size() > 9 || std::stoul(key) >= node->size())
                return state.Fail(valueOrigin.at, "\"" + walked + "\" is a list of " +
                                                      std::to_string(node->size()) + "; \"" + segments[i] +
                                                      "\" is not an index in it");
            // Items of "children" are entries again, which lets the next segment name a component
            // or meet a nested prefab use.
            if (at == At::Children) next = At::Entry;
        } else {
            return state.Fail(valueOrigin.at, "\"" + walked + "\" is " + scene_json::Shown(*node) +
                                                  ", which has no \"" + key + "\"");
        }
        walked += (walked.empty() ? "" : ".") + segments[i];

        // On an object, indexing adds a missing key with a null value. That is how an override can
        // introduce a key the prefab never had.
        Json& child = node->is_array() ? (*node)[std::stoul(key)] : (*node)[key];
        if (last) {
            // The old value is dropped whole: setting "sprite" to an object replaces all of its
            // fields, while "sprite.image" touches just one.
            child = value;
            nodeOrigin->parts[key] = valueOrigin;
            return true;
        }
        if (child.is_null()) {
            // A path into a value the prefab does not have yet: the override creates it.
            child = Json::object();
            nodeOrigin->parts[key] = valueOrigin;
        }
        node = &child;
        nodeOrigin = &nodeOrigin->Part(key);
        at = next;
    }
    return true;
}

// Creates one object from a finished entry and then its children. Keys are handled in a fixed
// order, whatever their order in the file: name, ids, active, transform, shorthand components,
// listed components, children. On failure the half-built object stays below its root, which is
// already in roots.
bool Builder::BuildObject(const Json& entry, const Origin& origin, Transform* parent, const Use& use) {
    for (auto& [key, value] : entry.items()) {
        if (key == "prefab" || key == "set" || key == "addChildren" || key == "addComponents")
            continue;  // the using entry's; handled by Expand
        if (!IsEntryKey(key) && !Shorthand(key))
            return state.Fail(origin.Child(key).at, "unknown key \"" + key + "\" in an object entry" +
                                                        scene_json::NearMatch(key, EntryKeys()));
    }
    // The count goes up first, so exactly kMaxObjects entries pass and the next one fails before
    // its object is created.
    if (++objects_ > kMaxObjects)
        return state.Fail(origin.at, "more than " + std::to_string(kMaxObjects) +
                                         " objects in one scene (do prefabs use each other over and over?)");
    std::string name = use.defaultName;
    if (auto it = entry.find("name"); it != entry.end()) {
        if (!it->is_string())
            return state.Fail(origin.Child("name").at, "expected a string, got " + scene_json::Shown(*it));
        name = it->get<std::string>();
    }
    GameObject& object = NewObject(name, parent);

    if (auto it = entry.find("id"); it != entry.end()) {
        const Origin idOrigin = origin.Child("id");
        if (!it->is_string() || !scene_json::IsValidId(it->get_ref<const std::string&>()))
            return state.Fail(idOrigin.at,
                              "expected an id (a string without '/' or '#'), got " + scene_json::Shown(*it));
        // The scope comes from the id's own origin, since a key can have been written in another
        // file than the rest of its entry.
        if (!RegisterId(scene_json::JoinId(idOrigin.at.scope, it->get_ref<const std::string&>()), object,
                        idOrigin.at))
            return false;
    }
    // These are extra names for the same object. A prefab root with its own id "r", used with id
    // "k", can be found as "k/r" and as "k".
    for (auto& [alias, where] : use.aliases)
        if (!RegisterId(alias, object, where)) return false;

    if (auto it = entry.find("active"); it != entry.end()) {
        if (!it->is_boolean())
            return state.Fail(origin.Child("active").at,
                              "expected true or false, got " + scene_json::Shown(*it));
        // Staged: nothing runs until the scene is committed.
        object.SetActive(it->get<bool>());
    }
    for (const char* key : {"position", "rotation", "scale"})
        if (auto it = entry.find(key); it != entry.end())
            if (!ApplyTransform(object, key, *it, origin.Child(key))) return false;

    // Shorthand components are attached ahead of the listed ones. Code that looks for the first
    // fitting component, as ResolveReferences does, depends on the order of components.
    for (auto& [key, value] : entry.items())
        if (const TypeInfoBase* type = Shorthand(key))
            if (!AddComponent(object, *type, value, origin.Child(key), false)) return false;

    if (auto it = entry.find("components"); it != entry.end()) {
        const Origin list = origin.Child("components");
        if (!it->is_array())
            return state.Fail(list.at, "expected a list of components [ { \"type\": ... } ], got " +
                                           scene_json::Shown(*it));
        for (size_t i = 0; i < it->size(); ++i) {
            const Json& comp = (*it)[i];
            const Origin compOrigin = list.Child(i);
            if (!comp.is_object())
                return state.Fail(compOrigin.at, "expected a component { \"type\": ..., fields }, got " +
                                                     scene_json::Shown(comp));
            // Listed components need the registered type name; a shorthand key is not accepted as
            // "type".
            auto type = comp.find("type");
            if (type == comp.end() || !type->is_string())
                return state.Fail(type == comp.end() ? compOrigin.at : compOrigin.Child("type").at,
                                  "expected \"type\": the name of a registered component type");
            const std::string& typeName = type->get_ref<const std::string&>();
            const TypeInfoBase* info = TypeRegistry::Global().Find(typeName);
            if (!info || !info->IsComponent())
                return state.Fail(compOrigin.Child("type").at,
                                  "unknown component type \"" + typeName + "\"" +
                                      scene_json::NearMatch(typeName, ComponentTypeNames()));
            if (!AddComponent(object, *info, comp, compOrigin, true)) return false;
        }
    }

    if (auto it = entry.find("children"); it != entry.end()) {
        const Origin list = origin.Child("children");
        if (!it->is_array())
            return state.Fail(list.at, "expected a list of object entries, got " + scene_json::Shown(*it));
        // Roots are at depth 0, so depths 0 to 63 are allowed and a non-empty "children" list at
        // depth 63 fails. An empty list is accepted at any depth. The test comes before the
        // recursion, so it also bounds how deep the calls go.
        if (!it->empty() && depth_ + 1 >= kMaxHierarchyDepth)
            return state.Fail(list.at, "objects nested more than " + std::to_string(kMaxHierarchyDepth) +
                                           " levels deep");
        ++depth_;
        // An error returns without lowering depth_ again, which does no harm because an error ends
        // the whole build.
        for (size_t i = 0; i < it->size(); ++i)
            if (!BuildEntry((*it)[i], list.Child(i), &object.transform(), "GameObject")) return false;
        --depth_;
    }
    return true;
}

// Any key other than "position" and "rotation" is handled as scale, so callers must pass only
// these three names. The arrays start from neutral values, which fill in a z that was not written:
// 0 for position and rotation, 1 for scale.
bool Builder::ApplyTransform(GameObject& object, const std::string& key, const Json& value,
                             const Origin& origin) {
    Transform& t = object.transform();
    if (key == "position") {
        float v[3] = {0, 0, 0};
        if (!scene_json::ReadVec(value, 2, 3, v))
            return state.Fail(origin.at, "expected [x, y] or [x, y, z], got " + scene_json::Shown(value));
        t.SetLocalPosition({v[0], v[1], v[2]});
    } else if (key == "rotation") {
        float v[3] = {0, 0, 0};
        // A single number turns about z, so 90 becomes [0, 0, 90].
        if (!(value.is_number() ? json_input::ToFloat(value, v[2]) : scene_json::ReadVec(value, 2, 3, v)))
            return state.Fail(origin.at, "expected degrees about z, or [x, y, z] in degrees, got " +
                                             scene_json::Shown(value));
        t.SetLocalEulerAngles({v[0], v[1], v[2]});
    } else {
        float v[3] = {1, 1, 1};
        if (!(value.is_number() ? json_input::ToFloat(value, v[0]) : scene_json::ReadVec(value, 2, 3, v)))
            return state.Fail(origin.at,
                              "expected a number, [x, y] or [x, y, z], got " + scene_json::Shown(value));
        // A single number scales evenly: 2 becomes [2, 2, 2]. A pair such as [2, 3] keeps z at 1.
        if (value.is_number()) v[1] = v[2] = v[0];
        t.SetLocalScale({v[0], v[1], v[2]});
    }
    return true;
}

bool Builder::AddComponent(GameObject& object, const TypeInfoBase& type, const Json& fields,
                           const Origin& origin, bool listEntry) {
    if (!fields.is_object())
        return state.Fail(origin.at,
                          "expected an object of " + type.name + " fields, got " + scene_json::Shown(fields));
    if (!type.IsComponent())
        return state.Fail(origin.at, type.name + " is not a component type that can be created");
    // The component is attached before its fields are read, because pending references keep the
    // addresses of fields inside it until ResolveReferences fills them in.
    Component& component = object.Attach(type.create());
    void* self = type.self(&component);
    for (auto& [key, value] : fields.items()) {
        // In a list, "type" selects the component and is not a field. Under a shorthand key the
        // type is already known, so "type" is treated like any other field name.
        if (listEntry && key == "type") continue;
        // "enabled" switches the component itself on or off, unless the type declares a field of
        // that name, which then takes precedence.
        if (key == "enabled" && !type.FindField(key)) {
            if (!value.is_boolean())
                return state.Fail(origin.Child(key).at,
                                  "expected true or false, got " + scene_json::Shown(value));
            component.SetEnabled(value.get<bool>());
            continue;
        }
        if (!scene_json::WriteField(state, type, self, key, value, origin.Child(key))) return false;
    }
    // Only queued here, because references are still empty at this point. With sceneChecks_ off
    // nothing is queued, so a prefab checked alone is not blamed for targets its scene would
    // supply.
    if (sceneChecks_ && (type.afterLoad || type.HasFieldNeeds())) {
        std::optional<Where> usedAt;
        // The outermost use is the one written in the file being built, which is the place to look
        // when a nested prefab fails its check.
        if (!uses_.empty()) usedAt = uses_.front();
        afterLoad_.push_back({&component, origin, std::move(usedAt)});
    }
    return true;
}

bool Builder::Camera(const Json& camera, const Origin& origin) {
    if (!camera.is_object())
        return state.Fail(origin.at,
                          "expected an object of camera settings, got " + scene_json::Shown(camera));
    const TypeInfoBase* type = TypeRegistry::Global().Find("Camera");
    if (!type || !type->IsComponent()) return true;  // no camera component in this build
    // The camera gets a root object of its own and no id, so references in the scene cannot name
    // it.
    GameObject& object = NewObject("Main Camera", nullptr);
    Component& component = object.Attach(type->create());
    void* self = type->self(&component);
    for (auto& [key, value] : camera.items()) {
        // These two belong to the object's transform; every other key is written as a field of the
        // component.
        if (key == "position" || key == "rotation") {
            if (!ApplyTransform(object, key, value, origin.Child(key))) return false;
        } else if (!scene_json::WriteField(state, *type, self, key, value, origin.Child(key))) {
            return false;
        }
    }
    // There is no use to report, as camera settings are written in the scene file itself.
    if (type->afterLoad) afterLoad_.push_back({&component, origin, std::nullopt});
    return true;
}

bool Builder::RegisterId(const std::string& id, GameObject& object, const Where& where) {
    // emplace leaves an existing entry untouched, so on a clash the first object keeps the id and
    // the message can show both places.
    auto [it, added] = ids_.emplace(id, IdEntry{&object, where});
    if (!added)
        return state.Fail(
            where, "duplicate id \"" + id + "\" (first at " + scene_json::Place(it->second.where) + ")");
    return true;
}

bool Builder::ResolveReferences() {
    for (const scene_json::PendingRef& ref : state.refs) {
        auto it = ids_.find(ref.id);
        if (it == ids_.end() && ref.sceneWide && !sceneChecks_) continue;  // a using scene provides it
        if (it == ids_.end()) {
            // Suggest what could be written here: ids of the same scope, and ones inside a
            // prefab instance that end the same ("handle" -> "knife/handle").
            const std::string prefix = ref.where.scope.empty() ? "" : ref.where.scope + "/";
            // Holds ids as they would be written in the failing file. In scope "k", the id
            // "k/knife/handle" is listed as "knife/handle", and "door" is left out. With an empty
            // scope the prefix is empty and every id qualifies.
            std::vector<std::string> local;
            for (auto& [id, e] : ids_)
                if (id.compare(0, prefix.size(), prefix) == 0) local.push_back(id.substr(prefix.size()));
            // ids_ has no fixed order, so sorting keeps the suggestion the same from run to run.
            std::sort(local.begin(), local.end());
            std::string hint;
            for (const std::string& id : local) {
                // The slash in front makes sure a whole part matches: "handle" finds
                // "knife/handle" but not "panhandle".
                const std::string tail = "/" + ref.written;
                if (id.size() > tail.size() && id.compare(id.size() - tail.size(), tail.size(), tail) == 0) {
                    hint = " (did you mean \"" + id + "\"?)";
                    break;
                }
            }
            if (hint.empty()) hint = scene_json::NearMatch(ref.written, local);
            std::string message = "no object with id \"" + ref.written + "\"";
            if (!ref.where.scope.empty()) message += " in this prefab (ids written in a prefab are its own)";
            return state.Fail(ref.where, message + hint);
        }
        GameObject& target = *it->second.object;
        if (ref.type->kind == FieldKind::Object) {
            *static_cast<ObjectRef*>(ref.field) = ObjectRef(&target);
            continue;
        }
        // A component field takes the first component on the target that its type accepts. With
        // two that fit, their order on the object decides.
        Component* match = nullptr;
        for (auto& c : target.components())
            if (ref.type->accepts(c.get())) {
                match = c.get();
                break;
            }
        if (!match)
            return state.Fail(ref.where, "object \"#" + ref.written + "\" (\"" + target.name() +
                                             "\") has no " + ref.type->targetName() + " component");
        ref.type->setComponent(ref.field, match);
    }
    state.refs.clear();
    return true;
}

// Runs the queued checks in the order the components were built and stops at the first that fails.
// It relies on ResolveReferences having succeeded, since a check may look at referenced objects.
bool Builder::RunAfterLoadChecks() {
    for (auto& [component, origin, usedAt] : afterLoad_) {
        LoadProblem problem;
        const TypeInfoBase& type = *component->type();
        // The needs of the fields are tested first, and afterLoad runs only if they are met, so it
        // can count on them.
        if (type.CheckFieldNeeds(type.self(component), problem) &&
            (!type.afterLoad || type.afterLoad(*component, problem)))
            continue;
        Origin at = origin;
        // Follows the path the check reported to narrow down the place: "items/0/image" goes
        // through Child three times. Going step by step matters because a part may have come from
        // an override in another file. Empty steps are skipped, and an empty path leaves the place
        // at the component.
        for (size_t start = 0; start < problem.path.size();) {
            size_t slash = problem.path.find('/', start);
            if (slash == std::string::npos) slash = problem.path.size();
            if (slash > start) at = at.Child(problem.path.substr(start, slash - start));
            start = slash + 1;
        }
        // A fault found in a prefab's file while building a scene: say which use brought it in.
        if (usedAt && at.at.file != usedAt->file)
            problem.message += " (in the prefab used at " + scene_json::Place(*usedAt) + ")";
        return state.Fail(at.at, problem.message);
    }
    afterLoad_.clear();
    return true;
}

}  // namespace

// Reads the list of scenes to build. The constructor does not report failure itself: a problem is
// kept in buildListError_ and buildList_ stays empty, so callers have to look at the error.
// Whether a listed scene has a file is not tested here; that shows when it is built.
SceneFiles::SceneFiles(std::filesystem::path assetsDir) : assetsDir_(std::move(assetsDir)) {
    const std::filesystem::path path = assetsDir_ / "scenes" / "build.json";
    const std::string label = path.generic_string();
    Json list;
    if (!scene_json::ReadJsonFile(path, label, list, buildListError_)) return;
    const Where at{&label, "", ""};
    if (!list.is_array()) {
        buildListError_ =
            scene_json::Located(at, "expected a list of scene names, got " + scene_json::Shown(list));
        return;
    }
    // Collected apart and moved over at the end, so an error halfway through cannot leave a
    // shortened list that looks complete.
    std::vector<std::string> names;
    for (size_t i = 0; i < list.size(); ++i) {
        const Json& name = list[i];
        const Where item = at.Child(std::to_string(i));
        // The same rule as in Builder::Scene, so a name accepted here is not refused as a name
        // later. Folders are not allowed for scenes, unlike for prefabs.
        if (!name.is_string() || !IsSafeRelativeName(name.get_ref<const std::string&>(), false) ||
            name == "build") {
            buildListError_ = scene_json::Located(
                item, "expected a scene name (a file name in scenes/, without .json), got " +
                          scene_json::Shown(name));
            return;
        }
        if (std::find(names.begin(), names.end(), name.get<std::string>()) != names.end()) {
            buildListError_ =
                scene_json::Located(item, "scene \"" + name.get<std::string>() + "\" is listed twice");
            return;
        }
        names.push_back(name.get<std::string>());
    }
    buildList_ = std::move(names);
}

// The builder's return value is not needed, as a failure always leaves text in the error. The
// roots come back in both cases, and with an error the caller has to discard them. Nothing is
// cached between calls, so files changed on disk are read anew by the next build.
StagedScene SceneFiles::Build(World& world, std::string_view sceneName) {
    Builder builder(assetsDir_, world);
    builder.Scene(sceneName);
    return {std::string(sceneName), std::move(builder.roots), std::move(builder.state.error)};
}

// The same contract as Build, for a prefab standing alone. Its ids have no scope prefix here,
// because no use encloses it.
StagedScene SceneFiles::BuildPrefab(World& world, std::string_view prefabName, bool sceneChecks) {
    Builder builder(assetsDir_, world);
    builder.Prefab(prefabName, sceneChecks);
    return {std::string(prefabName), std::move(builder.roots), std::move(builder.state.error)};
}

// Builds every scene and prefab once in a throwaway world and returns the errors found. A build
// stops at its first error, so each file built adds at most one message, and a file with several
// faults needs several runs.
std::vector<std::string> ValidateAll(const std::filesystem::path& assetsDir,
                                     const std::function<void(World&)>& prepare) {
    std::vector<std::string> errors;
    SceneFiles files(assetsDir);
    if (!files.buildListError().empty()) errors.push_back(files.buildListError());

    // The build list first, in order, then scene files it does not list: every file gets checked.
    std::vector<std::string> scenes = files.BuildList();
    std::vector<std::string> prefabs;
    // With an error code passed, a folder that does not exist gives an empty range rather than an
    // exception, so assets without prefabs can still be checked.
    std::error_code ec;
    // A set, because directory order is unspecified; this keeps the unlisted scenes sorted and the
    // report stable.
    std::set<std::string> unlisted;
    for (auto& e : std::filesystem::directory_iterator(assetsDir / "scenes", ec)) {
        const std::string file = e.path().filename().string();
        if (!e.is_regular_file() || e.path().extension() != ".json" || file == "build.json") continue;
        // Five is the length of ".json", so "kitchen.json" becomes "kitchen".
        const std::string stem = file.substr(0, file.size() - 5);
        if (std::find(scenes.begin(), scenes.end(), stem) == scenes.end()) unlisted.insert(stem);
    }
    scenes.insert(scenes.end(), unlisted.begin(), unlisted.end());
    const std::filesystem::path prefabDir = assetsDir / "prefabs";
    for (auto& e : std::filesystem::recursive_directory_iterator(prefabDir, ec)) {
        if (!e.is_regular_file() || e.path().extension() != ".json") continue;
        // The path below prefabs/ with forward slashes is the name a use would write:
        // prefabs/tools/knife.json gives "tools/knife".
        std::string name = e.path().lexically_relative(prefabDir).generic_string();
        prefabs.push_back(name.substr(0, name.size() - 5));
    }
    std::sort(prefabs.begin(), prefabs.end());

    World scratch;
    // Called once, before the first build; the one world then serves all files.
    if (prepare) prepare(scratch);
    auto check = [&](StagedScene staged) {
        // Discarded after failures too, before the next file is built, so that staged objects do
        // not pile up in the shared world.
        for (GameObject* root : staged.roots) scratch.Discard(*root);
        if (!staged.error.empty()) errors.push_back(std::move(staged.error));
    };
    // A listed scene without a file fails in Build, so it turns up among the errors as well.
    for (const std::string& scene : scenes) check(files.Build(scratch, scene));
    // Scenes check their prefab uses in full; on its own a prefab answers for its own defects.
    for (const std::string& prefab : prefabs) check(files.BuildPrefab(scratch, prefab, false));
    return errors;
}

}  // namespace ws
