/*
 * Holds the runtime side of reflection: a process-wide registry of component types by name, member
 * lookups, and the decoding of rotations and colours. TypeInfo::of() registers a type through
 * add() on first use, so find() and all() see only types already touched. Member lookups walk from
 * the type through its bases and return pointers into the type infos.
 */
#include "reflect.h"

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <stdexcept>

#include "engine.h"

namespace engine {

namespace {
// The transparent comparator lets find() search with a string_view without building a string.
std::map<std::string, const TypeInfo*, std::less<>>& registry() {
    static std::map<std::string, const TypeInfo*, std::less<>> r;
    return r;
}
}  // namespace

void TypeInfo::add(const TypeInfo* t) {
    // emplace leaves an existing entry alone. Adding the same pointer again is harmless; a
    // different type under that name throws.
    auto [it, added] = registry().emplace(t->name, t);
    if (!added && it->second != t)
        throw std::logic_error("component type name \"" + t->name + "\" registered twice: by " + it->second->cppName + " and by " +
                               t->cppName);
}

std::string cppTypeName(const std::type_info& t) {
    int status = 0;
    char* d = abi::__cxa_demangle(t.name(), nullptr, nullptr, &status);
    // The text is copied before the free because the demangler allocates its buffer with malloc.
    // If demangling fails, the raw name is used.
    std::string out = status == 0 && d ? d : t.name();
    std::free(d);
    return out;
}

const TypeInfo* TypeInfo::find(std::string_view name) {
    auto& r = registry();
    auto it = r.find(name);
    return it == r.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeInfo::all() {
    std::vector<const TypeInfo*> out;
    for (auto& [_, t] : registry()) out.push_back(t);
    return out;
}

const FieldInfo* TypeInfo::field(std::string_view n) const {
    // The derived type is searched first, so its field hides a base field of the same name.
    for (const TypeInfo* t = this; t; t = t->base)
        for (auto& f : t->fields)
            if (f.name == n) return &f;
    // Covers types whose reflect() names no base. It takes Component's first field, so "enabled"
    // must stay the first one declared there.
    if (n == "enabled") return of<Component>().fields.data();
    return nullptr;
}

const OpInfo* TypeInfo::op(std::string_view n) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (auto& o : t->ops)
            if (o.name == n) return &o;
    return nullptr;
}

// Finds an operation by the method it was declared with, for callers that hold a key rather than a
// name.
const OpInfo* TypeInfo::opByKey(const detail::MethodKey& k) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (auto& o : t->ops)
            if (o.key == k) return &o;
    return nullptr;
}

const MessageInfo* TypeInfo::message(std::string_view n) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (auto& m : t->messages)
            if (m.name == n) return &m;
    return nullptr;
}

bool TypeInfo::isA(std::string_view n) const {
    for (const TypeInfo* t = this; t; t = t->base)
        if (t->name == n) return true;
    return false;
}

// The returned reference points into the type info, not the component. `what` opens the error text
// to say which binding failed.
const OpInfo& requireOp(const Component& target, std::string_view op, std::string_view what) {
    if (const OpInfo* o = target.type().op(op)) return *o;
    throw WiringError(std::string(what) + ": object " + objectPath(&target.gameObject()) + ": component " + target.type().name +
                      " has no operation \"" + std::string(op) + "\"");
}

GameObject* resolveObjectPath(Engine& e, std::string_view path) { return e.find(path, true); }
std::string objectPath(const GameObject* go) { return go ? go->path() : std::string(); }
TemplatePtr findTemplate(Engine& e, std::string_view name) { return e.resources().getTemplate(name); }

// n numbers, each within float range (the codecs narrow them).
static bool numbers(const Value& x, std::size_t n) {
    // The count must match exactly, which lets the codecs tell their forms apart by length.
    if (!x.isArray() || x.asArray().size() != n) return false;
    for (auto& e : x.asArray())
        if (!detail::fitsFloat(e)) return false;
    return true;
}

std::string FieldCodec<Quat>::from(Quat& q, const Value& x, Engine&) {
    if (numbers(x, 4)) {
        auto& a = x.asArray();
        // Normalising accepts input of other lengths: [0,2,0,0] becomes (0,1,0,0), and all zeros
        // become the identity.
        q = Quat{float(a[0].asNumber()), float(a[1].asNumber()), float(a[2].asNumber()), float(a[3].asNumber())}.normalized();
        return {};
    }
    if (numbers(x, 3)) {  // Euler degrees, as designers write them
        Vec3 e = x.asVec3();
        q = Quat::euler(e.x, e.y, e.z);
        return {};
    }
    return "expected [x,y,z,w] or Euler degrees [x,y,z]";
}

std::string FieldCodec<Color>::from(Color& c, const Value& x, Engine&) {
    if (!numbers(x, 4) && !numbers(x, 3)) return "expected [r,g,b] or [r,g,b,a]";
    auto& a = x.asArray();
    // Alpha defaults to 1 when three numbers are given. Components are checked against float range
    // but not clamped to 0…1.
    c = {float(a[0].asNumber()), float(a[1].asNumber()), float(a[2].asNumber()), a.size() == 4 ? float(a[3].asNumber()) : 1.0f};
    return {};
}

}  // namespace engine
