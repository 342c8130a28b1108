// Reflection: each component type declares its fields, public operations and message entry
// points in one `static void reflect(TypeBuilder<T>&)`, and names itself with
// `static constexpr std::string_view typeName`. Level data, automation, host messages and
// button bindings all go through it.
#pragma once
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "curve.h"
#include "event.h"
#include "gameobject.h"
#include "value.h"

namespace engine {

/// One reflected field. `get`/`set` take nullptr for class-wide (static) fields.
struct FieldInfo {
    std::string name;
    std::string kind;  ///< "bool", "int", "float", "string", "vec3", "object", "list", …
    bool isStatic = false;
    std::function<Value(const Component*)> get;
    /// Returns "" on success, else what is wrong with the value.
    std::function<std::string(Component*, const Value&, Engine&)> set;
};
/// A public operation without arguments (buttons, automation, the bot, delayed calls).
struct OpInfo {
    std::string name;
    std::function<void(Component&)> call;
    detail::MethodKey key;
};
/// A message entry point with one string argument (host messages).
struct MessageInfo {
    std::string name;
    std::function<void(Component&, const std::string&)> call;
};

/// What reflection knows of one component type.
struct TypeInfo {
    std::string name;
    const TypeInfo* base = nullptr;
    std::vector<FieldInfo> fields;
    std::vector<OpInfo> ops;
    std::vector<MessageInfo> messages;
    std::function<Component&(GameObject&)> create;
    std::string cppName;  ///< the C++ class, for messages about clashing names

    const FieldInfo* field(std::string_view n) const;
    const OpInfo* op(std::string_view n) const;
    const OpInfo* opByKey(const detail::MethodKey& k) const;
    const MessageInfo* message(std::string_view n) const;
    /// This type or one of its bases is called `n`.
    bool isA(std::string_view n) const;

    template <class T>
    static const TypeInfo& of();
    /// A registered type by name, or nullptr.
    static const TypeInfo* find(std::string_view name);
    static std::vector<const TypeInfo*> all();

    /// Registers `t` under its name. Throws std::logic_error when another type already holds the name.
    static void add(const TypeInfo* t);
};

/// Puts `T` in the registry now, so lookups by name find it before anything creates one.
template <class T>
void registerType() {
    TypeInfo::of<T>();
}

/// The C++ name of a type, demangled.
std::string cppTypeName(const std::type_info& t);

/// A binding by name (a listener, a delayed call) to something the target type does not declare.
/// Thrown where the scene is built, so a misspelt name fails the build instead of a dead button.
class WiringError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};
/// Throws WiringError unless `target`'s type declares the operation `op`.
const OpInfo& requireOp(const Component& target, std::string_view op, std::string_view what);

/// Helpers the field codecs need from the engine.
GameObject* resolveObjectPath(Engine& e, std::string_view path);
std::string objectPath(const GameObject* go);

/// A spawnable template: a builder that makes a fresh object tree.
struct Template {
    std::string name;
    std::function<GameObject&(Engine&)> build;
};
using TemplatePtr = std::shared_ptr<const Template>;
/// A registered template by name (from the engine's resources), or nullptr.
TemplatePtr findTemplate(Engine& e, std::string_view name);

/// Converts a field's C++ type to and from a Value. Every number is range-checked before it
/// is narrowed: a cast out of range is undefined, and a wrapped value is a lie.
template <class F, class = void>
struct FieldCodec;

namespace detail {
/// A number a float holds (finite, within ±FLT_MAX).
inline bool fitsFloat(const Value& x) {
    return x.isNumber() && std::abs(x.asNumber()) <= static_cast<double>(std::numeric_limits<float>::max());
}
/// Three numbers that fit floats.
inline bool floatVec3(const Value& x) {
    return x.isVec3() && fitsFloat(x.asArray()[0]) && fitsFloat(x.asArray()[1]) && fitsFloat(x.asArray()[2]);
}
}  // namespace detail

template <>
struct FieldCodec<bool> {
    static constexpr const char* kind = "bool";
    static Value to(const bool& v) { return v; }
    static std::string from(bool& v, const Value& x, Engine&) {
        if (!x.isBool()) return "expected a bool";
        v = x.asBool();
        return {};
    }
};
template <class I>
struct FieldCodec<I, std::enable_if_t<(std::is_integral_v<I> && !std::is_same_v<I, bool>) || std::is_enum_v<I>>> {
    static constexpr const char* kind = "int";
    static Value to(const I& v) { return static_cast<std::int64_t>(v); }
    using Stored = typename std::conditional_t<std::is_enum_v<I>, std::underlying_type<I>, std::type_identity<I>>::type;
    static std::string from(I& v, const Value& x, Engine&) {
        if (!x.isNumber()) return "expected an integer";
        std::int64_t i = 0;
        if (x.isInt()) {
            i = x.asInt();
        } else {
            double d = x.asNumber();
            if (d != std::floor(d)) return "expected an integer";
            // 2^63 as a double: anything below it (and at least -2^63) converts exactly.
            if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) return outOfRange();
            i = static_cast<std::int64_t>(d);
        }
        if (!std::in_range<Stored>(i)) return outOfRange();
        v = static_cast<I>(static_cast<Stored>(i));
        return {};
    }
    static std::string outOfRange() {
        return "out of range (" + std::to_string(std::numeric_limits<Stored>::min()) + " to " +
               std::to_string(std::numeric_limits<Stored>::max()) + ")";
    }
};
template <class D>
struct FieldCodec<D, std::enable_if_t<std::is_floating_point_v<D>>> {
    static constexpr const char* kind = "float";
    static Value to(const D& v) { return static_cast<double>(v); }
    static std::string from(D& v, const Value& x, Engine&) {
        if (!x.isNumber()) return "expected a number";
        if (!(std::abs(x.asNumber()) <= static_cast<double>(std::numeric_limits<D>::max()))) return "out of range";
        v = static_cast<D>(x.asNumber());
        return {};
    }
};
template <>
struct FieldCodec<std::string> {
    static constexpr const char* kind = "string";
    static Value to(const std::string& v) { return v; }
    static std::string from(std::string& v, const Value& x, Engine&) {
        if (!x.isString()) return "expected a string";
        v = x.asString();
        return {};
    }
};
template <>
struct FieldCodec<Vec3> {
    static constexpr const char* kind = "vec3";
    static Value to(const Vec3& v) { return v; }
    static std::string from(Vec3& v, const Value& x, Engine&) {
        if (!x.isVec3()) return "expected [x,y,z]";
        if (!detail::floatVec3(x)) return "out of range";
        v = x.asVec3();
        return {};
    }
};
template <>
struct FieldCodec<Vec2> {
    static constexpr const char* kind = "vec2";
    static Value to(const Vec2& v) { return Value::Array{v.x, v.y}; }
    static std::string from(Vec2& v, const Value& x, Engine&) {
        if (!x.isArray() || x.asArray().size() != 2 || !detail::fitsFloat(x.asArray()[0]) || !detail::fitsFloat(x.asArray()[1]))
            return "expected [x,y] of numbers within float range";
        v = {static_cast<float>(x.asArray()[0].asNumber()), static_cast<float>(x.asArray()[1].asNumber())};
        return {};
    }
};
template <>
struct FieldCodec<Quat> {
    static constexpr const char* kind = "quat";
    static Value to(const Quat& q) { return Value::Array{q.x, q.y, q.z, q.w}; }
    static std::string from(Quat& q, const Value& x, Engine&);
};
template <>
struct FieldCodec<Color> {
    static constexpr const char* kind = "color";
    static Value to(const Color& c) { return Value::Array{c.r, c.g, c.b, c.a}; }
    static std::string from(Color& c, const Value& x, Engine&);
};
/// A curve as its keys, each [time, value, inTangent, outTangent].
template <>
struct FieldCodec<AnimationCurve> {
    static constexpr const char* kind = "curve";
    static Value to(const AnimationCurve& c) {
        Value::Array a;
        for (auto& k : c.keys()) a.push_back(Value::Array{k.time, k.value, k.inTangent, k.outTangent});
        return a;
    }
    static std::string from(AnimationCurve& c, const Value& x, Engine&) {
        if (!x.isArray()) return "expected an array of keys [time, value, inTangent, outTangent]";
        std::vector<Keyframe> keys;
        for (auto& k : x.asArray()) {
            if (!k.isArray() || k.asArray().size() != 4) return "expected each key as [time, value, inTangent, outTangent]";
            float f[4];
            for (int i = 0; i < 4; ++i) {
                const Value& n = k.asArray()[static_cast<std::size_t>(i)];
                if (!detail::fitsFloat(n)) return "a key holds a number out of float range";
                f[i] = static_cast<float>(n.asNumber());
            }
            keys.push_back({f[0], f[1], f[2], f[3]});
        }
        c = AnimationCurve(std::move(keys));
        return {};
    }
};
template <class T>
struct FieldCodec<Ref<T>> {
    static constexpr const char* kind = "object";
    static Value to(const Ref<T>& r) {
        T* p = r.get();
        if (!p) return nullptr;
        if constexpr (std::is_same_v<T, GameObject>) return objectPath(p);
        else return objectPath(&p->gameObject());
    }
    static std::string from(Ref<T>& r, const Value& x, Engine& e) {
        if (x.isNull()) { r.reset(); return {}; }
        if (!x.isString()) return "expected an object path or null";
        GameObject* go = resolveObjectPath(e, x.asString());
        if (!go) return "no object " + x.asString();
        if constexpr (std::is_same_v<T, GameObject>) {
            r = go;
        } else {
            T* c = go->getComponent<T>();
            if (!c) return "object " + x.asString() + " has no " + std::string(T::typeName);
            r = c;
        }
        return {};
    }
};
template <>
struct FieldCodec<TemplatePtr> {
    static constexpr const char* kind = "template";
    static Value to(const TemplatePtr& t) { return t ? Value(t->name) : Value(nullptr); }
    static std::string from(TemplatePtr& t, const Value& x, Engine& e) {
        if (x.isNull()) { t.reset(); return {}; }
        if (!x.isString()) return "expected a template name or null";
        auto found = findTemplate(e, x.asString());
        if (!found) return "no template " + x.asString();
        t = found;
        return {};
    }
};
template <class E>
struct FieldCodec<std::vector<E>> {
    static constexpr const char* kind = "list";
    static Value to(const std::vector<E>& v) {
        Value::Array a;
        a.reserve(v.size());
        for (auto& e : v) a.push_back(FieldCodec<E>::to(e));
        return a;
    }
    static std::string from(std::vector<E>& v, const Value& x, Engine& eng) {
        if (!x.isArray()) return "expected an array";
        std::vector<E> out(x.asArray().size());
        for (std::size_t i = 0; i < out.size(); ++i) {
            auto err = FieldCodec<E>::from(out[i], x.asArray()[i], eng);
            if (!err.empty()) return "item " + std::to_string(i) + ": " + err;
        }
        v = std::move(out);
        return {};
    }
};

/// Declares one type's members to reflection.
template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& i) : info(i) {}

    /// Inherits the fields, operations and messages of a reflected base.
    template <class B>
    TypeBuilder& base() {
        static_assert(std::is_base_of_v<B, T>);
        info.base = &TypeInfo::of<B>();
        return *this;
    }
    template <class F>
    TypeBuilder& field(std::string name, F T::*member) {
        FieldInfo f;
        f.name = std::move(name);
        f.kind = FieldCodec<F>::kind;
        f.get = [member](const Component* c) { return FieldCodec<F>::to(static_cast<const T*>(c)->*member); };
        f.set = [member](Component* c, const Value& v, Engine& e) {
            return FieldCodec<F>::from(static_cast<T*>(c)->*member, v, e);
        };
        info.fields.push_back(std::move(f));
        return *this;
    }
    /// A field the type inherits from a plain (unreflected) base class.
    template <class F, class B>
        requires(std::is_base_of_v<B, T> && !std::is_same_v<B, T>)
    TypeBuilder& field(std::string name, F B::*member) {
        return field(std::move(name), static_cast<F T::*>(member));
    }
    /// One element of an array member, as a field of its own (a row of numbered slots).
    template <class F, std::size_t N>
    TypeBuilder& field(std::string name, std::array<F, N> T::*member, std::size_t index) {
        FieldInfo f;
        f.name = std::move(name);
        f.kind = FieldCodec<F>::kind;
        f.get = [member, index](const Component* c) { return FieldCodec<F>::to((static_cast<const T*>(c)->*member)[index]); };
        f.set = [member, index](Component* c, const Value& v, Engine& e) {
            return FieldCodec<F>::from((static_cast<T*>(c)->*member)[index], v, e);
        };
        info.fields.push_back(std::move(f));
        return *this;
    }
    /// A field read and written through accessors (engine components keep state private).
    template <class F>
    TypeBuilder& property(std::string name, F (T::*getter)() const, void (T::*setter)(F)) {
        FieldInfo f;
        f.name = std::move(name);
        f.kind = FieldCodec<std::decay_t<F>>::kind;
        f.get = [getter](const Component* c) { return FieldCodec<std::decay_t<F>>::to((static_cast<const T*>(c)->*getter)()); };
        f.set = [getter, setter](Component* c, const Value& v, Engine& e) -> std::string {
            if (!setter) return "read-only field";
            std::decay_t<F> tmp = (static_cast<T*>(c)->*getter)();
            auto err = FieldCodec<std::decay_t<F>>::from(tmp, v, e);
            if (err.empty()) (static_cast<T*>(c)->*setter)(tmp);
            return err;
        };
        info.fields.push_back(std::move(f));
        return *this;
    }
    /// A class-wide field.
    template <class F>
    TypeBuilder& staticField(std::string name, F* ptr) {
        FieldInfo f;
        f.name = std::move(name);
        f.kind = FieldCodec<F>::kind;
        f.isStatic = true;
        f.get = [ptr](const Component*) { return FieldCodec<F>::to(*ptr); };
        f.set = [ptr](Component*, const Value& v, Engine& e) { return FieldCodec<F>::from(*ptr, v, e); };
        info.fields.push_back(std::move(f));
        return *this;
    }
    TypeBuilder& op(std::string name, void (T::*m)()) {
        info.ops.push_back({std::move(name), [m](Component& c) { (static_cast<T&>(c).*m)(); }, detail::MethodKey::of(nullptr, m)});
        return *this;
    }
    TypeBuilder& message(std::string name, void (T::*m)(const std::string&)) {
        info.messages.push_back({std::move(name), [m](Component& c, const std::string& s) { (static_cast<T&>(c).*m)(s); }});
        return *this;
    }
    TypeBuilder& message(std::string name, void (T::*m)(std::string)) {
        info.messages.push_back({std::move(name), [m](Component& c, const std::string& s) { (static_cast<T&>(c).*m)(s); }});
        return *this;
    }

private:
    TypeInfo& info;
};

template <class T>
const TypeInfo& TypeInfo::of() {
    static const TypeInfo* info = [] {
        auto t = std::make_unique<TypeInfo>();
        t->name = std::string(T::typeName);
        t->cppName = cppTypeName(typeid(T));
        if constexpr (!std::is_abstract_v<T> && !std::is_same_v<T, Component>)  // the bare base is never made by name
            t->create = [](GameObject& go) -> Component& { return go.addComponent<T>(); };
        TypeBuilder<T> b(*t);
        T::reflect(b);
        add(t.get());  // throws on a clashing name, and the info goes with it
        return t.release();  // lives for the process, like the type itself
    }();
    return *info;
}

}  // namespace engine
