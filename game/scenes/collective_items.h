#pragma once
// One shopping list: the items of a set, in the order the list's grid shows them.

#include <vector>

#include "platform/engine/handle.h"

namespace ws {

template <class T>
struct TypeInfo;

struct CollectiveItems {
    static constexpr const char* kTypeName = "CollectiveItems";

    std::vector<ObjectRef> ITemCollection;

    static void Describe(TypeInfo<CollectiveItems>& t);
};

}  // namespace ws
