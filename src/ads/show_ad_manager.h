// ShowADManager: binds every button and toggle of the loaded scenes to one decision, which ad
// placement (if any) a use triggers, by the control's name in the list asset "btnManager".
// Designers re-sort a control by holding a two-key chord while using it.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ads/ad_list.h"
#include "ads/bound_controls.h"
#include "engine/core/engine.h"

namespace engine {
class Button;
class Toggle;
}  // namespace engine

namespace ads {

class ShowADManager : public engine::Component {
public:
    static constexpr std::string_view typeName = "ShowADManager";
    static void reflect(engine::TypeBuilder<ShowADManager>& t);

    /// The registered binder; a later one removes its whole object.
    static inline engine::Ref<ShowADManager> _instance;
    static ShowADManager* ShowADOnAnyWhereInstance() { return _instance.get(); }
    /// The loaded list asset; chords change it in memory only.
    static inline std::optional<ADList> _ADList;

    /// Controls collected last (the lists the decision's refresh compares against).
    std::vector<engine::Ref<engine::Button>> _allButton;
    std::vector<engine::Ref<engine::Toggle>> _allToggle;

    /// The decision for one use of a control named `btn_name`.
    static void ClickEvent(engine::Engine& e, const std::string& btn_name);
    /// True when the list of `ad_type` holds the name (then runs `ADMethpd`, if given).
    static bool checkButton(ADType ad_type, const std::string& btn_name);
    static bool checkButton(ADType ad_type, const std::string& btn_name, const std::function<void()>& ADMethpd);
    /// Asks the registered binder to bind controls that appeared since the last collection, 1 s from now.
    static void RefreshBtnList(engine::Engine& e);
    void RefreshBtnList_Con();
    /// Receives the decision's notes and drops them.
    static void ShowClickTipe(const std::string& info);
    void doNothing() {}

    /// Scene check: collects the controls once the active scene has finished loading.
    void isNewScene();
    /// Editor set-up: zero transform, "按钮检测器已就绪", a VornADManager beside it, the fixed name.
    void setUp();

    void awake() override;
    void onDestroy() override;

    /// Runtime listeners this binder holds (one per control it bound).
    int boundCount() { return bound.size(); }

private:
    void CreateListener();
    // Binds a control unless this binder already did: a kept control keeps its one listener.
    template <class C>
    void bind(C& control);
    static void AdAddBtn(engine::Engine& e, engine::Key key_1, engine::Key key_2, ADType adType, const std::string& btn_name);
    static void AdRemoveBtn(engine::Engine& e, engine::Key key_1, engine::Key key_2, const std::string& btn_name);
    static ADList& list(engine::Engine& e);

    BoundControls bound;
    int loads = 0;        // scene loads seen since creation
    int _thisScene = -1;  // the load whose controls were collected last
    int sceneSub = 0;
    bool registered = false;
};

}  // namespace ads
