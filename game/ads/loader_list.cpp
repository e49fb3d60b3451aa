/*
 * Keeps the entries in a vector behind a shared pointer; a change builds a new vector and swaps
 * the pointer under the mutex.
 */
#include "game/ads/loader_list.h"

#include "game/ads/ads_manager.h"

namespace ws {

// The lock covers only the copying of the pointer. A published vector is not altered afterwards,
// so it can be read without the lock while the pointer is held.
std::shared_ptr<const std::vector<LoaderList::Entry>> LoaderList::Snapshot() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

void LoaderList::Add(AdsManager& target, Load load) {
    std::lock_guard lock(mutex_);
    auto next = std::make_shared<std::vector<Entry>>(*entries_);
    next->push_back({Ref<AdsManager>(&target), load});
    entries_ = std::move(next);
}

void LoaderList::Remove(AdsManager& target, Load load) {
    std::lock_guard lock(mutex_);
    const Ref<AdsManager> ref(&target);
    for (size_t i = 0; i < entries_->size(); ++i) {
        const Entry& e = (*entries_)[i];
        // Both the manager and the operation must match, and the first match ends the search: from
        // A, A, B, removing A leaves A, B.
        if (e.target == ref && e.load == load) {
            auto next = std::make_shared<std::vector<Entry>>(*entries_);
            next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
            entries_ = std::move(next);
            return;
        }
    }
}

bool LoaderList::HasEntry() const { return !Snapshot()->empty(); }
size_t LoaderList::size() const { return Snapshot()->size(); }

void LoaderList::Invoke() const {
    for (const Entry& e : *Snapshot())
        if (AdsManager* target = e.target.get()) (target->*e.load)();
}

void LoaderList::Clear() {
    std::lock_guard lock(mutex_);
    // An empty list rather than null, as the other methods dereference entries_ without a test.
    entries_ = std::make_shared<const std::vector<Entry>>();
}

}  // namespace ws
