#pragma once
// Each component type describes itself once: its authored fields (for the scene loader and the
// scene checker) and its methods by name (for delayed calls and button bindings).
//
//   void Jug::Describe(TypeInfo<Jug>& t) {
//       t.Field("PourTime", &Jug::PourTime);
//       t.Method("initialised", &Jug::initialised);
//   }
//   TypeRegistry::Global().Register<Jug>("Jug");

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/math.h"
#include "platform/engine/type_slot.h"

namespace ws {

enum class FieldKind { Bool, Int, Float, String, Vec2, Vec3, Color, Enum, List, Object, Component, Record };

namespace detail {
template <class F>
struct IsVector : std::false_type {};
template <class E, class A>
struct IsVector<std::vector<E, A>> : std::true_type {};
template <class F>
struct IsRef : std::false_type {};
template <class C>
struct IsRef<Ref<C>> : std::true_type {};
}  // namespace detail

struct TypeInfoBase;

// What a field holds, and how the loader reaches into a value of that type.
struct FieldType {
    FieldKind kind = FieldKind::Int;
    // Int and Float: store a scene value at the field's own width; false when the value does
    // not fit.
    std::function<bool(void* value, long long)> setInt;
    std::function<bool(void* value, double)> setFloat;
    // Enum: the names scene data may use (an int is accepted too).
    std::vector<std::pair<std::string, int>> enumValues;
    std::function<void(void* value, int)> setEnum;
    // Component: accepts a component of the right type; `targetName` names it in errors.
    std::function<bool(const ws::Component*)> accepts;
    std::function<void(void* value, ws::Component*)> setComponent;
    std::function<std::string()> targetName;
    // List: the element type, and resizing and indexing of the vector.
    std::shared_ptr<FieldType> element;
    std::function<void(void* list, size_t)> resize;
    std::function<void*(void* list, size_t)> at;
    // Record: the nested record's fields.
    std::function<const TypeInfoBase*()> record;

    std::string Describe() const;  // "float", "list of vec3", "ToolDrag component", ...
};

namespace detail {
template <class F>
FieldType FieldTypeOf();
}  // namespace detail

// What scene data must put into a field for its component to work, said where the field is
// described. The loader checks every need once the scene's references are resolved and reports
// an unmet one at the field: "... needs the pot: an object with IndItem".
struct FieldNeed {
    std::function<bool(const void* value)> met;
    std::string what;  // "an object with IndItem", "at least 4 children"
};

struct FieldInfo {
    std::string name;
    FieldType type;
    std::function<void*(void* self)> address;  // self: the object as returned by TypeInfoBase::Self
    std::string role;                           // what the field is for, in messages: "the pot"
    std::vector<FieldNeed> needs;
};

enum class ArgKind { None, Int, String };

struct MethodArg {
    int i = 0;
    std::string s;
};

struct MethodInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<void(ws::Component&, const MethodArg&)> call;
};

// A fault a component finds in its scene data once the whole scene is built (a button bound to a
// method its target does not have): where below the component's entry, and what is wrong.
struct LoadProblem {
    std::string path;     // keys below the component's entry, '/'-separated: "onClick/0/method"
    std::string message;
};

struct TypeInfoBase {
    std::string name;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    // Run by the scene loader on every component of this type once all references of the scene
    // are resolved; false fails the load with the problem, so bad data never reaches play.
    std::function<bool(ws::Component&, LoadProblem&)> afterLoad;
    std::function<std::unique_ptr<ws::Component>()> create;  // empty for plain records
    std::function<void*(ws::Component*)> self;               // a component as its own type
    std::function<bool(const ws::Component*)> isInstance;
    mutable FailedCasts failedCasts;  // what its components are known not to convert to

    const FieldInfo* FindField(std::string_view field) const;
    const MethodInfo* FindMethod(std::string_view method) const;
    bool IsComponent() const { return static_cast<bool>(create); }
    bool HasFieldNeeds() const;
    // The first field whose needs `object` (as returned by `self`) does not meet; true when all are.
    bool CheckFieldNeeds(const void* object, LoadProblem& problem) const;
};

template <class T>
struct TypeInfo;

// Returned by TypeInfo::Field to say what the field must hold:
//
//   t.Field("BowlContainer", &Chowin::BowlContainer).Needs<IndItem>("the pot");
//   t.Field("Bowl", &Chowin::Bowl).Needs<PouringUsingBowl>("the mixing bowl").Children(4);
//
// Object references, component references and lists of either take Required and Needs (each
// element of a list); object references take Children; lists and strings take AtLeast.
template <class F>
class FieldSpec {
public:
    explicit FieldSpec(FieldInfo& field) : field_(field) {}

    FieldSpec& Required(std::string role = {}) {
        Role(std::move(role));
        Add([](const F& v) {
            if constexpr (std::is_same_v<F, std::string>) return !v.empty();
            else return Each(v, [](const GameObject*) { return true; });
        }, "");
        return *this;
    }
    template <class C>
    FieldSpec& Needs(std::string role = {}) {
        Role(std::move(role));
        Add([](const F& v) { return Each(v, [](const GameObject* o) { return o->GetComponent<C>() != nullptr; }); },
            std::string("an object with ") + ComponentName<C>());
        return *this;
    }
    FieldSpec& Children(size_t count, std::string role = {}) {
        Role(std::move(role));
        Add([count](const F& v) {
            return Each(v, [count](const GameObject* o) { return static_cast<size_t>(o->transform().childCount()) >= count; });
        }, "an object with at least " + std::to_string(count) + " children");
        return *this;
    }
    FieldSpec& AtLeast(size_t count, std::string role = {}) {
        Role(std::move(role));
        Add([count](const F& v) { return v.size() >= count; }, "at least " + std::to_string(count) + " entries");
        return *this;
    }

private:
    template <class C>
    static std::string ComponentName();

    // True when the reference (or every reference of the list) is set and `test` holds for its object.
    template <class Test>
    static bool Each(const F& value, Test test) {
        if constexpr (detail::IsVector<F>::value) {
            for (const auto& element : value)
                if (!OneRef(element, test)) return false;
            return true;
        } else {
            return OneRef(value, test);
        }
    }
    template <class R, class Test>
    static bool OneRef(const R& ref, Test test) {
        if constexpr (std::is_same_v<R, ObjectRef>) {
            return ref && test(ref.get());
        } else if constexpr (detail::IsRef<R>::value) {
            return ref && test(&ref->gameObject());
        } else {
            static_assert(detail::IsRef<R>::value, "this need is for object and component references");
            return false;
        }
    }
    void Role(std::string role) {
        if (!role.empty()) field_.role = std::move(role);
    }
    template <class Met>
    void Add(Met met, std::string what) {
        field_.needs.push_back({[met](const void* value) { return met(*static_cast<const F*>(value)); },
                                std::move(what)});
    }

    FieldInfo& field_;
};


// Enum names for scene data: specialise EnumNames<E>::values, or fall back to plain ints.
template <class E>
struct EnumNames {
    static std::vector<std::pair<std::string, int>> values() { return {}; }
};

class TypeRegistry {
public:
    static TypeRegistry& Global();

    template <class T>
    const TypeInfoBase& Register(std::string name);
    const TypeInfoBase* Find(std::string_view name) const;
    template <class T>
    const TypeInfoBase* Of() const {
        auto it = byType_.find(typeid(T));
        return it == byType_.end() ? nullptr : it->second;
    }
    const TypeInfoBase* OfDynamic(const ws::Component& c) const {
        auto it = byType_.find(typeid(c));
        return it == byType_.end() ? nullptr : it->second;
    }
    // Object-level shorthand keys of scene files, e.g. "sprite" for a sprite renderer component.
    void RegisterObjectKey(std::string key, std::string typeName);
    const TypeInfoBase* ForObjectKey(std::string_view key) const;
    std::vector<const TypeInfoBase*> All() const;

private:
    std::unordered_map<std::string, std::unique_ptr<TypeInfoBase>> byName_;
    std::unordered_map<std::type_index, const TypeInfoBase*> byType_;
    std::unordered_map<std::string, std::string> objectKeys_;
};

template <class T>
struct TypeInfo : TypeInfoBase {
    template <class F, class Owner>
    FieldSpec<F> Field(std::string fieldName, F Owner::* member) {
        static_assert(std::is_base_of_v<Owner, T>);
        FieldInfo f;
        f.name = std::move(fieldName);
        f.type = detail::FieldTypeOf<F>();
        f.address = [member](void* object) -> void* {
            return &(static_cast<T*>(object)->*member);
        };
        fields.push_back(std::move(f));
        return FieldSpec<F>(fields.back());
    }
    template <class Owner>
    TypeInfo& Method(std::string methodName, void (Owner::*fn)()) {
        methods.push_back({std::move(methodName), ArgKind::None,
                           [fn](ws::Component& c, const MethodArg&) { (AsT(c).*fn)(); }});
        return *this;
    }
    // A timed sequence called by name: the call starts it on the component.
    template <class Owner>
    TypeInfo& Method(std::string methodName, Routine (Owner::*fn)()) {
        methods.push_back({std::move(methodName), ArgKind::None,
                           [fn](ws::Component& c, const MethodArg&) { c.StartRoutine((AsT(c).*fn)()); }});
        return *this;
    }
    template <class Owner>
    TypeInfo& Method(std::string methodName, void (Owner::*fn)(int)) {
        methods.push_back({std::move(methodName), ArgKind::Int,
                           [fn](ws::Component& c, const MethodArg& a) { (AsT(c).*fn)(a.i); }});
        return *this;
    }
    template <class Owner, class S>
        requires std::is_convertible_v<const std::string&, S>
    TypeInfo& Method(std::string methodName, void (Owner::*fn)(S)) {
        methods.push_back({std::move(methodName), ArgKind::String,
                           [fn](ws::Component& c, const MethodArg& a) { (AsT(c).*fn)(a.s); }});
        return *this;
    }
    template <class Owner>
    TypeInfo& AfterLoad(bool (Owner::*fn)(LoadProblem&)) {
        afterLoad = [fn](ws::Component& c, LoadProblem& p) { return (AsT(c).*fn)(p); };
        return *this;
    }
    // Takes the fields and methods a base class describes.
    template <class B>
    TypeInfo& Inherit() {
        static_assert(std::is_base_of_v<B, T>);
        TypeInfo<B> base;
        B::Describe(base);
        for (auto& f : base.fields) {
            FieldInfo copy = f;
            copy.address = [inner = f.address](void* object) -> void* {
                return inner(static_cast<B*>(static_cast<T*>(object)));
            };
            fields.push_back(std::move(copy));
        }
        for (auto& m : base.methods) methods.push_back(m);
        return *this;
    }

private:
    static T& AsT(ws::Component& c) {
        static_assert(std::is_base_of_v<ws::Component, T>, "plain records have no methods");
        return static_cast<T&>(c);
    }
};

template <class T>
const TypeInfoBase& TypeRegistry::Register(std::string name) {
    auto info = std::make_unique<TypeInfo<T>>();
    info->name = name;
    T::Describe(*info);
    if constexpr (std::is_base_of_v<ws::Component, T>) {
        if constexpr (!std::is_abstract_v<T>) {
            const TypeInfoBase* raw = info.get();
            info->create = [raw]() -> std::unique_ptr<ws::Component> {
                auto c = std::make_unique<T>();
                c->type_ = raw;
                c->hooks_ = ws::Component::HooksOf<T>();
                return c;
            };
        }
        info->self = [](ws::Component* c) -> void* { return static_cast<T*>(c); };
        info->isInstance = [](const ws::Component* c) { return dynamic_cast<const T*>(c) != nullptr; };
    }
    const TypeInfoBase& ref = *info;
    byType_[typeid(T)] = info.get();
    byName_[std::move(name)] = std::move(info);
    return ref;
}

namespace detail {
template <class F>
FieldType FieldTypeOf() {
    FieldType t;
    if constexpr (std::is_same_v<F, bool>) t.kind = FieldKind::Bool;
    else if constexpr (std::is_enum_v<F>) {
        t.kind = FieldKind::Enum;
        t.enumValues = EnumNames<F>::values();
        t.setEnum = [](void* v, int i) { *static_cast<F*>(v) = static_cast<F>(i); };
    } else if constexpr (std::is_integral_v<F>) {
        t.kind = FieldKind::Int;
        t.setInt = [](void* v, long long i) {
            using L = std::numeric_limits<F>;
            bool fits;
            if constexpr (std::is_signed_v<F>)
                fits = i >= static_cast<long long>(L::min()) && i <= static_cast<long long>(L::max());
            else
                fits = i >= 0 && static_cast<unsigned long long>(i) <= static_cast<unsigned long long>(L::max());
            if (fits) *static_cast<F*>(v) = static_cast<F>(i);
            return fits;
        };
    } else if constexpr (std::is_floating_point_v<F>) {
        t.kind = FieldKind::Float;
        t.setFloat = [](void* v, double d) {
            // Narrowing a value beyond the type's range is undefined, not infinity.
            const bool fits = !(d > static_cast<double>(std::numeric_limits<F>::max()) ||
                                d < static_cast<double>(std::numeric_limits<F>::lowest()));
            if (fits) *static_cast<F*>(v) = static_cast<F>(d);
            return fits;
        };
    } else if constexpr (std::is_same_v<F, std::string>) t.kind = FieldKind::String;
    else if constexpr (std::is_same_v<F, Vec2>) t.kind = FieldKind::Vec2;
    else if constexpr (std::is_same_v<F, Vec3>) t.kind = FieldKind::Vec3;
    else if constexpr (std::is_same_v<F, Color>) t.kind = FieldKind::Color;
    else if constexpr (std::is_same_v<F, ObjectRef>) t.kind = FieldKind::Object;
    else if constexpr (IsRef<F>::value) {
        using C = std::remove_pointer_t<decltype(std::declval<F>().get())>;
        t.kind = FieldKind::Component;
        t.accepts = [](const ws::Component* c) { return dynamic_cast<const C*>(c) != nullptr; };
        t.setComponent = [](void* v, ws::Component* c) {
            *static_cast<F*>(v) = F(dynamic_cast<C*>(c));
        };
        t.targetName = [] {
            const TypeInfoBase* info = TypeRegistry::Global().template Of<C>();
            return info ? info->name : std::string("component");
        };
    } else if constexpr (IsVector<F>::value) {
        using E = typename F::value_type;
        t.kind = FieldKind::List;
        t.element = std::make_shared<FieldType>(FieldTypeOf<E>());
        t.resize = [](void* v, size_t n) { static_cast<F*>(v)->resize(n); };
        t.at = [](void* v, size_t i) -> void* { return &(*static_cast<F*>(v))[i]; };
    } else {
        // A plain record that describes itself; registered on first use under its own name.
        t.kind = FieldKind::Record;
        t.record = []() -> const TypeInfoBase* {
            static const TypeInfoBase* info = [] {
                auto* known = TypeRegistry::Global().template Of<F>();
                return known ? known : &TypeRegistry::Global().template Register<F>(F::kTypeName);
            }();
            return info;
        };
    }
    return t;
}
}  // namespace detail

template <class F>
template <class C>
std::string FieldSpec<F>::ComponentName() {
    const TypeInfoBase* info = TypeRegistry::Global().template Of<C>();
    return info ? info->name : std::string("its component");
}

}  // namespace ws
