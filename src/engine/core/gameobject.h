// Scene objects: name, tag, layer, active flag, transform hierarchy and components.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "component.h"
#include "math.h"
#include "object.h"

namespace engine {

class GameObject;

/// Position, rotation and scale of a scene object, relative to its parent.
class Transform {
public:
    explicit Transform(GameObject& go) : go(&go) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return *go; }

    Vec3 localPosition() const { return lpos; }
    Quat localRotation() const { return lrot; }
    Vec3 localScale() const { return lscale; }
    void setLocalPosition(Vec3 p) { lpos = p; touch(); }
    void setLocalRotation(Quat q) { lrot = q.normalized(); touch(); }
    void setLocalScale(Vec3 s) { lscale = s; touch(); }
    void setLocalEulerAngles(Vec3 deg) { setLocalRotation(Quat::euler(deg.x, deg.y, deg.z)); }
    Vec3 localEulerAngles() const { return lrot.eulerAngles(); }

    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossyScale() const;
    void setPosition(Vec3 p);
    void setRotation(Quat q);
    void setPositionAndRotation(Vec3 p, Quat q);
    Vec3 eulerAngles() const { return rotation().eulerAngles(); }
    void setEulerAngles(Vec3 deg) { setRotation(Quat::euler(deg.x, deg.y, deg.z)); }

    Vec3 forward() const { return rotation() * Vec3::forward(); }
    Vec3 up() const { return rotation() * Vec3::up(); }
    Vec3 right() const { return rotation() * Vec3::right(); }
    /// Turns so that forward points at `target`.
    void lookAt(Vec3 target, Vec3 worldUp = Vec3::up());
    void translate(Vec3 worldDelta) { setPosition(position() + worldDelta); }
    void rotate(Vec3 eulerDeg) { setLocalRotation(lrot * Quat::euler(eulerDeg.x, eulerDeg.y, eulerDeg.z)); }

    Vec3 transformPoint(Vec3 local) const;
    Vec3 inverseTransformPoint(Vec3 world) const;
    Vec3 transformDirection(Vec3 local) const { return rotation() * local; }
    Vec3 inverseTransformDirection(Vec3 world) const { return rotation().conjugate() * world; }

    Transform* parent() const { return parentT; }
    /// Re-parents; with `worldPositionStays` the world pose is kept. nullptr makes it a root.
    void setParent(Transform* p, bool worldPositionStays = true);
    Transform& root();
    int childCount() const { return static_cast<int>(kids.size()); }
    Transform& child(int i) const { return *kids.at(i); }
    const std::vector<Transform*>& children() const { return kids; }
    /// Descendant by name or by path "A/B/C" below this one.
    Transform* find(std::string_view path) const;
    bool isChildOf(const Transform& t) const;
    int siblingIndex() const;
    void setSiblingIndex(int i);

    /// Counts every change made through this transform (the physics layer compares it).
    std::uint32_t version() const { return changes; }

private:
    friend class GameObject;
    friend class Engine;
    void touch() { ++changes; }
    void markKept(bool k);  // this subtree now is (or is not) under a kept root
    GameObject* go;
    Transform* parentT = nullptr;
    std::vector<Transform*> kids;
    Vec3 lpos;
    Quat lrot;
    Vec3 lscale = Vec3::one();
    std::uint32_t changes = 0;
};

/// An object in a scene (or in the set kept across scene loads).
class GameObject final : public Object {
public:
    GameObject(Engine& e, std::string name);
    ~GameObject() override;

    Engine& engine() const { return *eng; }
    const std::string& name() const { return objName; }
    void setName(std::string n);
    const std::string& tag() const { return objTag; }
    void setTag(std::string t) { objTag = std::move(t); }
    bool compareTag(std::string_view t) const { return objTag == t; }
    int layer() const { return objLayer; }
    void setLayer(int l) { objLayer = l < 0 ? 0 : l > 31 ? 31 : l; }

    bool activeSelf() const { return activeFlag; }
    bool activeInHierarchy() const { return activeInTree; }
    void setActive(bool on);

    Transform& transform() { return tf; }
    const Transform& transform() const { return tf; }
    /// Names from the root down, joined by "/".
    std::string path() const;
    /// In the set kept across scene loads.
    bool keptAcrossLoads() const { return keptSet; }
    /// Destruction has been asked for (it happens at the end of the frame).
    bool destroyRequested() const { return pendingDestroy; }

    /// Adds a component. Outside a scene build its awake/onEnable run at once.
    template <class T>
    T& addComponent();
    /// Adds a component by its reflected type name; nullptr when no such type is known.
    Component* addComponent(std::string_view typeName);

    template <class T>
    T* getComponent() const {
        for (auto& c : comps)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying) return t;
        return nullptr;
    }
    /// The first component of T; a missing one is a scene error, reported as MissingReferenceError.
    template <class T>
    T& requireComponent() const {
        if (T* c = getComponent<T>()) return *c;
        throw MissingReferenceError("object '" + objName + "' has no " + std::string(T::typeName));
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : comps)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying) out.push_back(t);
        return out;
    }
    /// First component of T on this object or a descendant (active ones unless asked).
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* getComponentInParent() const;
    /// First component whose type (or a base type) has this reflected name.
    Component* getComponent(std::string_view typeName) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return comps; }

private:
    friend class Engine;
    friend class Transform;
    friend class Component;
    Component& attach(std::unique_ptr<Component> c, const TypeInfo& type, unsigned char steps);

    Engine* eng;
    std::string objName;
    std::string objTag = "Untagged";
    int objLayer = 0;
    bool activeFlag = true;
    bool activeInTree = true;
    bool kept = false;     // this root was asked to survive loads
    bool keptSet = false;  // its root is kept: set as it moves, not looked up
    bool inBuild = false;
    bool destroying = false;
    bool pendingDestroy = false;
    std::size_t tableIndex = 0;
    Transform tf{*this};
    std::vector<std::unique_ptr<Component>> comps;
};

}  // namespace engine
