/*
 * Looks up registered types by name or by shorthand key, and answers questions about a single
 * type: which field or method has a given name, whether an object's fields meet their needs, and
 * how to word a field's expected value in messages. A shorthand key resolves in two steps, key to
 * type name and then name to type, so it gives null when either step finds nothing.
 */
#include "platform/engine/type_registry.h"

namespace ws {

TypeRegistry& TypeRegistry::Global() {
    static TypeRegistry registry;
    return registry;
}

const TypeInfoBase* TypeRegistry::Find(std::string_view name) const {
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : it->second.get();
}

// A repeated key replaces the earlier entry. The type name is not checked here; an unregistered
// one shows up as null from ForObjectKey.
void TypeRegistry::RegisterObjectKey(std::string key, std::string typeName) {
    objectKeys_[std::move(key)] = std::move(typeName);
}

const TypeInfoBase* TypeRegistry::ForObjectKey(std::string_view key) const {
    auto it = objectKeys_.find(std::string(key));
    return it == objectKeys_.end() ? nullptr : Find(it->second);
}

// The order is that of a hash map, so sort the result where a stable listing matters.
std::vector<const TypeInfoBase*> TypeRegistry::All() const {
    std::vector<const TypeInfoBase*> out;
    out.reserve(byName_.size());
    for (auto& [name, info] : byName_) out.push_back(info.get());
    return out;
}

const FieldInfo* TypeInfoBase::FindField(std::string_view field) const {
    for (auto& f : fields)
        if (f.name == field) return &f;
    return nullptr;
}

bool TypeInfoBase::HasFieldNeeds() const {
    for (auto& f : fields)
        if (!f.needs.empty()) return true;
    return false;
}

bool TypeInfoBase::CheckFieldNeeds(const void* object, LoadProblem& problem) const {
    for (const FieldInfo& f : fields) {
        if (f.needs.empty()) continue;
        const void* value = f.address(const_cast<void*>(object));
        for (const FieldNeed& need : f.needs) {
            if (need.met(value)) continue;
            problem.path = f.name;
            // Without a role the quoted field name stands in: Jug needs "Bowl": at least 4
            // entries.
            const std::string role = f.role.empty() ? "\"" + f.name + "\"" : f.role;
            problem.message = name + " needs " + role + (need.what.empty() ? "" : ": " + need.what);
            return false;
        }
    }
    return true;
}

const MethodInfo* TypeInfoBase::FindMethod(std::string_view method) const {
    for (auto& m : methods)
        if (m.name == method) return &m;
    return nullptr;
}

std::string FieldType::Describe() const {
    switch (kind) {
        case FieldKind::Bool: return "bool";
        case FieldKind::Int: return "int";
        case FieldKind::Float: return "number";
        case FieldKind::String: return "string";
        case FieldKind::Vec2: return "[x, y]";
        case FieldKind::Vec3: return "[x, y, z]";
        case FieldKind::Color: return "colour (\"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a])";
        case FieldKind::Enum: {
            std::string s = "one of";
            for (auto& [n, v] : enumValues) s += " \"" + n + "\"";
            // An enum with no listed names takes plain ints, so it is described as one.
            return enumValues.empty() ? "int" : s;
        }
        case FieldKind::List: return "list of " + (element ? element->Describe() : "?");
        case FieldKind::Object: return "object reference \"#id\"";
        case FieldKind::Component: return "\"#id\" of an object with a " + targetName() + " component";
        case FieldKind::Record: return "object of " + record()->name + " fields";
    }
    return "?";
}

}  // namespace ws
