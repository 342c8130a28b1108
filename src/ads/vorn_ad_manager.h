// VornADManager: the one place game code asks the host activity for an ad placement or a
// rewarded video. The placements are class-wide and need no manager object: they reach the
// host through the engine they are given. The host methods and the other ways of asking are
// in ads/placements.h.
#pragma once
#include <string>

#include "ads/placements.h"
#include "engine/core/engine.h"

namespace ads {

class VornADManager : public engine::Component {
public:
    static constexpr std::string_view typeName = "VornADManager";
    static void reflect(engine::TypeBuilder<VornADManager>& t);

    /// The first manager created; later ones remove their object.
    static inline engine::Ref<VornADManager> _instance;

    static void ShowADOnPlay(engine::Engine& e);
    static void ShowADOnAnyWhere(engine::Engine& e);
    static void ShowADOnStart(engine::Engine& e);
    static void ShowADOnSetting(engine::Engine& e);
    static void ShowADOnFinish(engine::Engine& e);
    static void ShowADOnPause(engine::Engine& e);
    static void ShowADOnBack(engine::Engine& e);
    static void VelmoExit(engine::Engine& e);
    static void ShowTestNative(engine::Engine& e);
    /// Sends "ShowTestChaPing".
    static void ShowTestTable(engine::Engine& e);
    static void ShowOPPO(engine::Engine& e);
    static void ShowVIVO(engine::Engine& e);
    /// "ShowOPPO", then "ShowVIVO".
    static void ShowOV(engine::Engine& e);
    /// Counted: both ads once the count stored under `Key` passes `clickNum`.
    static void ShowOV(engine::Engine& e, const std::string& Key, int clickNum);
    static void Show233(engine::Engine& e);
    static void ShowSanXing(engine::Engine& e);

    /// Guarded host call with zero to three string arguments; a failure only logs its note.
    static void ShowAD(engine::Engine& e, const std::string& ADName);
    static void ShowAD(engine::Engine& e, const std::string& ADName, const std::string& ObjectName);
    static void ShowAD(engine::Engine& e, const std::string& ADName, const std::string& ObjectName, const std::string& Method);
    static void ShowAD(engine::Engine& e, const std::string& ADName, const std::string& ObjectName, const std::string& Method,
                       const std::string& Value);

    /// The write-only ShowVideo property: asks for a rewarded video; `action` runs when the host reports it watched.
    static void ShowVideo(engine::Engine& e, engine::Action action);

    /// The note a failed guarded call leaves: "接口：" + name + parameter list + "没有实现".
    static std::string failureNote(const std::string& ADName, int argumentCount);

    /// Editor set-up: logs "广告管理器已就绪" and adds the button binder if the object has none.
    void setUp();
    void awake() override;

private:
    /// One placement of the table: the guarded call with no arguments.
    static void place(engine::Engine& e, HostMethod m);
    static void guarded(engine::Engine& e, const std::string& ADName, std::vector<std::string> args);
};

}  // namespace ads
