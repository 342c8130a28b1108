// The shattered pane and its pieces. CrashedGlass moves under the "FixSize(Clone)" holder
// and cleans up; Debris flies off the way the fighter faces and goes after a few seconds;
// CrashGrabbed turns a breakable prop into its broken version.
#pragma once
#include "engine/core/engine.h"

namespace breakables {

class CrashedGlass : public engine::Component {
public:
    static constexpr std::string_view typeName = "CrashedGlass";
    static void reflect(engine::TypeBuilder<CrashedGlass>& t);

    engine::Ref<engine::GameObject> fixSize;
    /// 8 s later: destroys "FixSize(Clone)", then "crashed glass(Clone)".
    engine::Routine fixDelay();
    void start() override;
};

class Debris : public engine::Component {
public:
    static constexpr std::string_view typeName = "Debris";
    static void reflect(engine::TypeBuilder<Debris>& t);

    /// 5 s, then destruction 4 to 6 s later.
    engine::Routine destroyDelay();
    void start() override;
};

class CrashGrabbed : public engine::Component {
public:
    static constexpr std::string_view typeName = "CrashGrabbed";
    static void reflect(engine::TypeBuilder<CrashGrabbed>& t);

    engine::TemplatePtr crashedObject;  ///< the broken version
    void onTriggerEnter(engine::Collider& other) override;
};

}  // namespace breakables
