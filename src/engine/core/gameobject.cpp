/*
 * Stores position, rotation and scale relative to the parent and works out world values by walking
 * the parent links on each call. The world setters go the other way, turning a world value into a
 * local one through the parent before storing it. Changing parent or name also bumps the engine's
 * structure count, so lists cached from the old tree are refilled. Activity changes are handed to
 * the engine, and components asked for by type name go through the reflected type.
 */
#include "gameobject.h"

#include <algorithm>

#include "engine.h"

namespace engine {

// ---- Transform ----

Vec3 Transform::position() const {
    if (!parentT) return lpos;
    return parentT->transformPoint(lpos);
}

Quat Transform::rotation() const {
    Quat q = lrot;
    for (const Transform* p = parentT; p; p = p->parentT) q = p->lrot * q;
    return q;
}

// Multiplies scales axis by axis and ignores rotations, so under a rotated, unevenly scaled parent
// it is only an approximation.
Vec3 Transform::lossyScale() const {
    Vec3 s = lscale;
    for (const Transform* p = parentT; p; p = p->parentT) s = engine::scale(s, p->lscale);
    return s;
}

Vec3 Transform::transformPoint(Vec3 local) const {
    // Scale, then rotate, then move: with lpos.x 1, scale 2 and no rotation, local x 3 becomes 7.
    Vec3 p = lpos + lrot * engine::scale(local, lscale);
    return parentT ? parentT->transformPoint(p) : p;
}

Vec3 Transform::inverseTransformPoint(Vec3 world) const {
    Vec3 p = parentT ? parentT->inverseTransformPoint(world) : world;
    Vec3 d = lrot.conjugate() * (p - lpos);
    // An axis scaled to about zero can't be inverted; it gives 0 instead of infinity.
    auto inv = [](float v) { return std::abs(v) > 1e-12f ? 1.0f / v : 0.0f; };
    return {d.x * inv(lscale.x), d.y * inv(lscale.y), d.z * inv(lscale.z)};
}

void Transform::setPosition(Vec3 p) {
    lpos = parentT ? parentT->inverseTransformPoint(p) : p;
    touch();
}

void Transform::setRotation(Quat q) {
    // World rotation is parent * local, so the parent's conjugate on the left leaves the local
    // part.
    lrot = (parentT ? parentT->rotation().conjugate() * q : q).normalized();
    touch();
}

void Transform::setPositionAndRotation(Vec3 p, Quat q) {
    setPosition(p);
    setRotation(q);
}

void Transform::lookAt(Vec3 target, Vec3 worldUp) {
    Vec3 d = target - position();
    if (d.lengthSq() < 1e-12f) return;
    setRotation(Quat::lookRotation(d, worldUp));
}

void Transform::setParent(Transform* p, bool worldPositionStays) {
    if (p == parentT || p == this) return;
    if (p && p->isChildOf(*this)) return;  // would make a cycle
    // The world pose must be read before relinking, since these getters follow parentT.
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossyScale();
    if (parentT) std::erase(parentT->kids, this);
    parentT = p;
    if (p) p->kids.push_back(this);
    // Under a parent the subtree takes that parent's kept state; a detached root falls back to its
    // own flag.
    markKept(p ? p->go->keptSet : go->kept);
    go->engine().restructured();
    if (worldPositionStays) {
        Vec3 ps = p ? p->lossyScale() : Vec3::one();
        auto div = [](float a, float b) { return std::abs(b) > 1e-12f ? a / b : a; };
        lscale = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
        setPosition(wp);
        setRotation(wr);
    }
    touch();
    // The new parent may change whether this subtree is active.
    go->engine().setObjectActive(*go, go->activeSelf());
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parentT) t = t->parentT;
    return *t;
}

Transform* Transform::find(std::string_view path) const {
    auto slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    for (auto* k : kids) {
        if (k->go->name() != head) continue;
        if (slash == std::string_view::npos) return k;
        // Siblings may share a name: when this one lacks the rest of the path, the next match is
        // tried.
        if (auto* r = k->find(path.substr(slash + 1))) return r;
    }
    return nullptr;
}

// A transform counts as its own child here.
bool Transform::isChildOf(const Transform& t) const {
    for (const Transform* p = this; p; p = p->parentT)
        if (p == &t) return true;
    return false;
}

int Transform::siblingIndex() const {
    if (!parentT) return 0;
    auto& k = parentT->kids;
    return static_cast<int>(std::find(k.begin(), k.end(), this) - k.begin());
}

void Transform::setSiblingIndex(int i) {
    if (!parentT) return;
    auto& k = parentT->kids;
    std::erase(k, this);
    // Clamped after removal, so i is the final place: in A, B, C, moving A to 2 gives B, C, A.
    i = std::clamp(i, 0, static_cast<int>(k.size()));
    k.insert(k.begin() + i, this);
}

// ---- GameObject ----

GameObject::GameObject(Engine& e, std::string name) : eng(&e), objName(std::move(name)) {}
GameObject::~GameObject() = default;

void GameObject::setActive(bool on) { eng->setObjectActive(*this, on); }

void GameObject::setName(std::string n) {
    objName = std::move(n);
    eng->restructured();  // what a find by name gives may change
}

std::string GameObject::path() const {
    std::string p = objName;
    for (const Transform* t = tf.parent(); t; t = t->parent()) p = t->gameObject().name() + "/" + p;
    return p;
}

void Transform::markKept(bool k) {
    go->keptSet = k;
    for (auto* c : kids) c->markKept(k);
}

Component* GameObject::addComponent(std::string_view typeName) {
    const TypeInfo* t = TypeInfo::find(typeName);
    if (!t || !t->create) return nullptr;
    return &t->create(*this);
}

Component* GameObject::getComponent(std::string_view typeName) const {
    for (auto& c : comps)
        if (!c->destroying && c->type().isA(typeName)) return c.get();
    return nullptr;
}

}  // namespace engine
