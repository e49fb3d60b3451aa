/*
 * Finds which colliders overlap on each fixed step and tells the components on both objects when
 * contact begins, lasts or ends. A step removes the tree entries of destroyed colliders, syncs the
 * living ones, queries the tree around entries that were inserted or moved, tests the resulting
 * pairs exactly, and only then calls handlers. The collider itself stores its tree entry and the
 * indices of its pairs, so those must change together with the tree and the pair list. Destroying
 * a collider bypasses the step: its pairs are removed and its exits delivered at once.
 */
#include "platform/engine/physics2d/contact_system.h"

#include <box2d/b2_dynamic_tree.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/engine/physics2d/collider2d.h"
#include "platform/engine/physics2d/shape2d.h"
#include "platform/engine/world.h"

namespace ws {

namespace {

enum class ContactKind { Enter, Stay, Exit };

// The smaller serial goes in the high half, so both argument orders give one key: serials 5 and 2
// give 2 above 5. Sorting by key therefore orders by the older collider first, then by the
// younger.
uint64_t PairKey(uint32_t a, uint32_t b) { return a < b ? (uint64_t{a} << 32) | b : (uint64_t{b} << 32) | a; }

}  // namespace

// Each pair's index stands in the pairs_ list of both its colliders. The raw pointers in a pair
// stay valid because ColliderDestroyed removes a collider's pairs before it goes.
struct ContactSystem::Impl {
    // Two colliders whose fattened bounds overlap in the tree; `touching` once their shapes do.
    struct Pair {
        Collider2D* a;  // the older of the two
        Collider2D* b;
        uint64_t key;
        uint32_t revisionA = 0, revisionB = 0;  // shape revisions of the last narrow test
        bool tested = false;
        // Result of the last exact test, kept for reuse; `touching` instead records the contact
        // state that events are derived from.
        bool overlap = false;
        bool touching = false;
    };
    struct Event {
        ContactKind kind;
        uint64_t key;
        // References rather than plain pointers, since a handler may destroy either collider
        // before its event's turn comes.
        Ref<Collider2D> a, b;
    };

    std::unique_ptr<b2DynamicTree> tree = std::make_unique<b2DynamicTree>();
    int32 proxies = 0;  // entries in the tree, those of gone colliders included
    // Entries of colliders destroyed since the last step. They leave the tree together before the
    // next step looks into it: all at once when nothing else is left (a scene unload), where one
    // by one each removal would rebalance the tree.
    std::vector<int32> gone;
    // Each collider lists where its pairs are, so finding, adding and dropping a pair costs what
    // that collider has, never what the whole scene has.
    std::vector<Pair> pairs;
    // Colliders whose fattened box is new or changed in this step; a new pair must involve at
    // least one of them.
    std::vector<Collider2D*> reinserted;
    std::vector<Event> events;
    std::vector<Event> delivering;

    static bool TakesPart(const Collider2D& c) {
        return c.IsActiveAndEnabled() && !c.gameObject().destroyRequested();
    }

    // Leaves the collider's pairs alone: UpdatePairs sees the missing entry, queues the exit and
    // removes them.
    void Leave(Collider2D& c) {
        if (c.proxy_ < 0) return;
        tree->DestroyProxy(c.proxy_);
        --proxies;
        c.proxy_ = -1;
    }

    void DropGone() {
        if (gone.empty()) return;
        // The count still includes gone entries, so equality means that no living collider is in
        // the tree and it can be replaced whole.
        if (static_cast<int32>(gone.size()) == proxies) {
            tree = std::make_unique<b2DynamicTree>();
            proxies = 0;
        } else {
            for (const int32 proxy : gone) tree->DestroyProxy(proxy);
            proxies -= static_cast<int32>(gone.size());
        }
        gone.clear();
    }

    // Brings the collider's tree entry up to date with its shape.
    void Sync(Collider2D& c) {
        if (!TakesPart(c)) return Leave(c);
        const ColliderShape& s = c.Shape();
        if (s.empty) return Leave(c);
        if (c.proxy_ < 0) {
            c.proxy_ = tree->CreateProxy(s.aabb, &c);
            ++proxies;
            c.proxyRevision_ = s.revision;
            reinserted.push_back(&c);
        } else if (c.proxyRevision_ != s.revision) {
            c.proxyRevision_ = s.revision;
            // MoveProxy returns false while the shape still fits its fattened box. The box is then
            // unchanged and cannot have met a new neighbour, so no query is needed.
            if (tree->MoveProxy(c.proxy_, s.aabb, s.motion)) reinserted.push_back(&c);
        }
    }

    // The pair of the two colliders, or null; looked for among the pairs of the one with fewer.
    const Pair* Find(const Collider2D& x, const Collider2D& y) const {
        // Both colliders list a shared pair, so searching the shorter list is enough.
        const Collider2D& fewer = x.pairs_.size() <= y.pairs_.size() ? x : y;
        const uint64_t key = PairKey(x.serial_, y.serial_);
        for (uint32_t i : fewer.pairs_)
            if (pairs[i].key == key) return &pairs[i];
        return nullptr;
    }
    Pair* Find(const Collider2D& x, const Collider2D& y) {
        return const_cast<Pair*>(static_cast<const Impl*>(this)->Find(x, y));
    }

    void AddPair(Collider2D& x, Collider2D& y) {
        // When both colliders were reinserted, each query reports the other, so the second report
        // has to be ignored here.
        if (&x.gameObject() == &y.gameObject() || Find(x, y)) return;
        const auto i = static_cast<uint32_t>(pairs.size());
        pairs.push_back({x.serial_ < y.serial_ ? &x : &y, x.serial_ < y.serial_ ? &y : &x, PairKey(x.serial_, y.serial_)});
        x.pairs_.push_back(i);
        y.pairs_.push_back(i);
    }

    static void Replace(Collider2D& c, uint32_t from, uint32_t to) {
        for (uint32_t& i : c.pairs_)
            if (i == from) {
                i = to;
                return;
            }
    }
    static void Drop(Collider2D& c, uint32_t i) {
        // Fills the gap with the last entry, so the list keeps no order. The index must be
        // present, because the search result is used unchecked.
        auto at = std::find(c.pairs_.begin(), c.pairs_.end(), i);
        *at = c.pairs_.back();
        c.pairs_.pop_back();
    }

    // Moves the last pair into the gap. Removing index 1 of 5 puts pair 4 at 1, and its two
    // colliders then list 1 instead of 4. Any reference to the removed or the last pair is stale
    // afterwards.
    void RemovePair(size_t index) {
        const auto i = static_cast<uint32_t>(index);
        Drop(*pairs[i].a, i);
        Drop(*pairs[i].b, i);
        const auto last = static_cast<uint32_t>(pairs.size() - 1);
        if (i != last) {
            pairs[i] = pairs[last];
            Replace(*pairs[i].a, last, i);
            Replace(*pairs[i].b, last, i);
        }
        pairs.pop_back();
    }

    // b2DynamicTree::Query callback.
    Collider2D* querying = nullptr;
    // The query also reports the querying collider's own entry, which is skipped. Returning true
    // keeps the query going.
    bool QueryCallback(int32 proxy) {
        auto* other = static_cast<Collider2D*>(tree->GetUserData(proxy));
        if (other != querying) AddPair(*querying, *other);
        return true;
    }

    void FindNewPairs() {
        for (Collider2D* c : reinserted) {
            if (c->proxy_ < 0) continue;
            querying = c;
            tree->Query(this, tree->GetFatAABB(c->proxy_));
        }
        querying = nullptr;
        reinserted.clear();
    }

    void Push(ContactKind kind, const Pair& p) { events.push_back({kind, p.key, p.a, p.b}); }

    // Needs the shapes and tree entries that Sync has just refreshed. The index advances only past
    // pairs that stay, since RemovePair puts a different, unvisited pair at the current index.
    void UpdatePairs() {
        for (size_t i = 0; i < pairs.size();) {
            Pair& p = pairs[i];
            const bool near = p.a->proxy_ >= 0 && p.b->proxy_ >= 0 &&
                              b2TestOverlap(tree->GetFatAABB(p.a->proxy_), tree->GetFatAABB(p.b->proxy_));
            if (!near) {
                // Queued before the removal, which overwrites the pair that p refers to.
                if (p.touching) Push(ContactKind::Exit, p);
                RemovePair(i);
                continue;
            }
            bool overlap = false;
            // Read anew on each step, so clearing isTrigger on the only trigger of a touching pair
            // produces an exit, and setting it while they overlap produces an enter.
            if (p.a->isTrigger || p.b->isTrigger) {
                const ColliderShape& sa = *p.a->shape_;  // brought up to date by Sync
                const ColliderShape& sb = *p.b->shape_;
                // Two colliders at rest keep their revisions, so their exact test is not repeated.
                if (!p.tested || p.revisionA != sa.revision || p.revisionB != sb.revision) {
                    p.overlap = Collider2D::ShapesOverlap(sa, sb);
                    p.revisionA = sa.revision;
                    p.revisionB = sb.revision;
                    p.tested = true;
                }
                overlap = p.overlap;
            }
            if (overlap && !p.touching) {
                p.touching = true;
                Push(ContactKind::Enter, p);
            } else if (overlap) {
                Push(ContactKind::Stay, p);
            } else if (p.touching) {
                p.touching = false;
                Push(ContactKind::Exit, p);
            }
            ++i;
        }
    }

    // Calls the hook on every active and enabled component of `self`'s object.
    static void Deliver(ContactKind kind, const Ref<Collider2D>& self, const Ref<Collider2D>& other) {
        Collider2D* s = self.get();
        if (!s) return;
        // Holds the object rather than the collider, so the remaining components are still told if
        // a handler removes the collider itself.
        const ObjectRef object = &s->gameObject();
        for (size_t i = 0;; ++i) {
            // Looked up again on every round, along with the component count, because the handler
            // just called may have destroyed either side or changed the component list.
            GameObject* o = object.get();
            Collider2D* with = other.get();
            if (!o || !with || o->destroyRequested() || i >= o->components().size()) return;
            Component& c = *o->components()[i];
            if (!c.IsActiveAndEnabled()) continue;
            switch (kind) {
                case ContactKind::Enter:
                    c.OnTriggerEnter(*with);
                    break;
                case ContactKind::Stay:
                    c.OnTriggerStay(*with);
                    break;
                case ContactKind::Exit:
                    c.OnTriggerExit(*with);
                    break;
            }
        }
    }

    void DeliverAll() {
        if (events.empty()) return;
        // A pair queues at most one event per step, so the keys are distinct and the order is
        // fully determined.
        std::sort(events.begin(), events.end(), [](const Event& x, const Event& y) { return x.key < y.key; });
        delivering.swap(events);
        for (const Event& e : delivering) {
            Collider2D* a = e.a.get();
            Collider2D* b = e.b.get();
            if (!a || !b) continue;
            // Exits pass this check, as being switched off is itself a cause of an exit. Clearing
            // `touching` for a lost enter makes the next step start from no contact, so a pair
            // that is back on and still overlapping gets a fresh enter.
            if (e.kind != ContactKind::Exit && (!TakesPart(*a) || !TakesPart(*b))) {
                // Switched off by an earlier handler: its exit comes from the next step, unless
                // the enter itself never arrived.
                if (e.kind == ContactKind::Enter)
                    if (Pair* p = Find(*a, *b)) p->touching = false;
                continue;
            }
            Deliver(e.kind, e.a, e.b);
            Deliver(e.kind, e.b, e.a);
        }
        delivering.clear();
    }
};

ContactSystem& ContactSystem::Install(World& world) {
    if (auto* s = world.FindSystem<ContactSystem>()) return *s;
    return world.AddSystem(std::make_unique<ContactSystem>());
}

ContactSystem::ContactSystem() : impl_(std::make_unique<Impl>()) {}
ContactSystem::~ContactSystem() = default;

void ContactSystem::FixedStep(World& world) {
    const ColliderRegistry* colliders = ColliderRegistry::Find(world);
    if (!colliders) return;
    Impl& m = *impl_;
    // Comes first because gone entries still carry pointers to destroyed colliders, which the
    // queries below would hand to AddPair.
    m.DropGone();
    colliders->ForEach([&m](Collider2D& c) { m.Sync(c); });
    m.FindNewPairs();
    m.UpdatePairs();
    // Comes last, when nothing is iterating over the pairs or the tree, so handlers may change
    // both.
    m.DeliverAll();
}

void ContactSystem::ColliderDestroyed(Collider2D& collider) {
    Impl& m = *impl_;
    if (collider.proxy_ >= 0) {
        m.gone.push_back(collider.proxy_);
        collider.proxy_ = -1;
    }
    if (collider.pairs_.empty()) return;
    // Collected first and delivered after the loop, because a handler may destroy another
    // collider, re-enter this function and reorder the pair list.
    std::vector<Impl::Event> exits;
    while (!collider.pairs_.empty()) {
        const uint32_t i = collider.pairs_.back();
        const Impl::Pair& p = m.pairs[i];
        if (p.touching) exits.push_back({ContactKind::Exit, p.key, p.a, p.b});
        m.RemovePair(i);
    }
    std::sort(exits.begin(), exits.end(),
              [](const Impl::Event& x, const Impl::Event& y) { return x.key < y.key; });
    for (const auto& e : exits) {
        Impl::Deliver(ContactKind::Exit, e.a, e.b);
        Impl::Deliver(ContactKind::Exit, e.b, e.a);
    }
}

// Answers from the state of the last step without refreshing any shape, so a move made since then
// does not show yet.
bool ContactSystem::IsTouching(const Collider2D& a, const Collider2D& b) const {
    const Impl::Pair* p = impl_->Find(a, b);
    return p && p->touching;
}

size_t ContactSystem::touchingCount() const {
    size_t n = 0;
    for (const auto& p : impl_->pairs) n += p.touching;
    return n;
}

}  // namespace ws
