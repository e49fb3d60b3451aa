#pragma once
// A format's fallback loader list: a class-wide multicast list of the manager's own Load
// operations. Adding twice keeps two entries; removing takes out one matching entry if there is
// one. Each change replaces the whole list under a lock, and invoking runs a snapshot, so an entry
// may add or remove while the list runs.

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/engine/handle.h"

namespace ws {

class AdsManager;

class LoaderList {
public:
    using Load = void (AdsManager::*)();
    void Add(AdsManager& target, Load load);
    void Remove(AdsManager& target, Load load);
    bool HasEntry() const;
    size_t size() const;
    void Invoke() const;  // each entry whose manager is still there, in order
    void Clear();

private:
    struct Entry {
        Ref<AdsManager> target;
        Load load;
    };
    std::shared_ptr<const std::vector<Entry>> Snapshot() const;
    mutable std::mutex mutex_;
    std::shared_ptr<const std::vector<Entry>> entries_ = std::make_shared<const std::vector<Entry>>();
};

}  // namespace ws
