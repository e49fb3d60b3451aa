/*
 * Keeps each object's place in the hierarchy and its local position, angles and scale. The setters
 * mark the whole subtree dirty, and LocalToWorld rebuilds a cached matrix only when asked.
 * World-space setters convert their value to local terms through the parent, then use the local
 * setters.
 */
#include "platform/engine/transform.h"

#include <algorithm>

#include "platform/engine/game_object.h"

namespace ws {

void Transform::MarkDirty() {
    dirty_ = true;
    ++version_;
    // Descendants' matrices include this one, so they go stale too. The walk doesn't stop at nodes
    // already dirty, because version_ must rise on every change.
    for (Transform* c : children_) c->MarkDirty();
}

void Transform::SetLocalPosition(Vec3 p) {
    localPosition_ = p;
    MarkDirty();
}

void Transform::SetLocalEulerAngles(Vec3 e) {
    localEuler_ = e;
    MarkDirty();
}

void Transform::SetLocalScale(Vec3 s) {
    localScale_ = s;
    MarkDirty();
}

const Affine& Transform::LocalToWorld() const {
    if (dirty_) {
        const Affine local = Affine::Trs(localPosition_, localEuler_, localScale_);
        // The recursion refreshes dirty ancestors first.
        world_ = parent_ ? parent_->LocalToWorld() * local : local;
        dirty_ = false;
    }
    return world_;
}

void Transform::SetPosition(Vec3 worldPosition) {
    SetLocalPosition(parent_ ? parent_->LocalToWorld().Inverse().Apply(worldPosition) : worldPosition);
}

Vec3 Transform::eulerAngles() const {
    Vec3 e = localEuler_;
    // Adds angles per axis up the chain: 45 under a parent at 30 reads 75. SetEulerAngles
    // subtracts the same sum, so setting 75 stores 45.
    for (Transform* p = parent_; p; p = p->parent_) e += p->localEuler_;
    return e;
}

void Transform::SetEulerAngles(Vec3 worldEuler) {
    SetLocalEulerAngles(parent_ ? worldEuler - parent_->eulerAngles() : worldEuler);
}

Vec3 Transform::lossyScale() const {
    Vec3 s = localScale_;
    for (Transform* p = parent_; p; p = p->parent_)
        s = {s.x * p->localScale_.x, s.y * p->localScale_.y, s.z * p->localScale_.z};
    return s;
}

void Transform::DetachFromParent() {
    if (!parent_) return;
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    parent_ = nullptr;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<size_t>(index)];
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    auto& s = parent_->children_;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& s = parent_->children_;
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
    // The index counts after this transform is taken out: moving A to 1 in A, B, C gives B, A, C.
    // Negative means first, too large means last.
    const size_t at = std::min(static_cast<size_t>(std::max(index, 0)), s.size());
    s.insert(s.begin() + static_cast<std::ptrdiff_t>(at), this);
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* at = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        // The first child with the name wins and there is no backtracking, so a same-named later
        // sibling is not searched. An empty path returns this transform.
        for (Transform* c : at->children_)
            if (c->owner_->name() == part) { next = c; break; }
        if (!next) return nullptr;
        at = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(at);
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    // Starts at this transform, so it counts as a child of itself.
    for (const Transform* p = this; p; p = p->parent_)
        if (p == &ancestor) return true;
    return false;
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

uint64_t Transform::version() const { return version_; }

}  // namespace ws
