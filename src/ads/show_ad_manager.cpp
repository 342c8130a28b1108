/*
 * Finds the buttons and toggles after each scene load and gives them one listener each, which
 * passes the control's current name to ClickEvent. That decision first applies held key chords to
 * the shared name lists, then checks the lists and calls the matching placements. One registered
 * instance owns the listeners, while the lists and the decision are static and work from the
 * engine alone. Controls that appear later are picked up by a delayed refresh, which a use of a
 * control in the refresh list starts.
 */
#include "ads/show_ad_manager.h"

#include "ads/vorn_ad_manager.h"
#include "ads/vorn_kuozhan.h"
#include "engine/core/single_instance.h"
#include "engine/ui/ui.h"

namespace ads {

using engine::Key;

void ShowADManager::reflect(engine::TypeBuilder<ShowADManager>& t) {
    t.op("RefreshBtnList_Con", &ShowADManager::RefreshBtnList_Con);
    t.op("isNewScene", &ShowADManager::isNewScene);
    t.op("doNothing", &ShowADManager::doNothing);
}

void ShowADManager::setUp() {
    Vorn_KuoZhan::Zero(transform());
    log().info("按钮检测器已就绪");
    // Added only when absent, so repeated set-ups do not stack managers.
    if (!gameObject().getComponent<VornADManager>()) gameObject().addComponent<VornADManager>();
    if (gameObject().name() != "Vorn_ADManager") gameObject().setName("Vorn_ADManager");
}

void ShowADManager::awake() {
    // An instance that loses the claim stops here with `registered` still false, so its onDestroy
    // leaves the winner's state alone.
    if (!engine::claimSingleInstance(*this, _instance)) return;
    registered = true;
    // Loads afresh even if a list is already held, which drops chord edits made under an earlier
    // binder.
    _ADList = ADList::load(resources(), log());
    sceneSub = scenes().sceneLoaded.subscribe([this](const engine::SceneInfo&) {
        ++loads;
        isNewScene();
    });
    // The scene this object woke in may have loaded before the subscription, so it is checked
    // directly.
    isNewScene();
}

void ShowADManager::onDestroy() {
    if (!registered) return;
    scenes().sceneLoaded.unsubscribe(sceneSub);
    // The binder's listeners go with it; the controls' own wiring stays.
    bound.release();
    if (_instance.get() == this) _instance.reset();
}

ADList& ShowADManager::list(engine::Engine& e) {
    if (!_ADList) _ADList = ADList::load(e.resources(), e.log());
    return *_ADList;
}

void ShowADManager::isNewScene() {
    log().info("检测场景加载是否完成");
    // Each load is collected once: `_thisScene` starts at -1 and `loads` at 0, so the first check
    // passes and sets both to 0; the next load makes `loads` 1 and opens it again. This also ends
    // leftover 0.5 s retries.
    if (_thisScene == loads) return;
    if (scenes().active().isLoaded) CreateListener();
    else invoke(&ShowADManager::isNewScene, 0.5f);
}

void ShowADManager::CreateListener() {
    _allButton.clear();
    _allToggle.clear();
    _thisScene = loads;
    log().info("新场景已加载，场景名字" + scenes().active().name);
    for (auto* go : sceneObjects(engine())) {
        for (auto* b : go->getComponents<engine::Button>()) {
            _allButton.emplace_back(b);
            // Objects kept across scenes are met again here; the bound set refuses a second
            // listener, so one use still makes one decision.
            bind(*b);
        }
        for (auto* t : go->getComponents<engine::Toggle>()) {
            _allToggle.emplace_back(t);
            bind(*t);
        }
    }
}

template <class C>
void ShowADManager::bind(C& control) {
    // The listener captures the engine and not this component, as ClickEvent is static.
    engine::Engine* eng = &engine();
    bound.bind(control, [eng](const std::string& name) { ClickEvent(*eng, name); });
}

// Without a registered binder this only logs. The refresh adds to the collected lists, whereas
// CreateListener rebuilds them.
void ShowADManager::RefreshBtnList(engine::Engine& e) {
    e.log().info("更新列表");
    if (auto* b = _instance.get()) b->invoke(&ShowADManager::RefreshBtnList_Con, 1.0f);
}

void ShowADManager::RefreshBtnList_Con() {
    // Compares by identity, so two controls with the same name count as different, and a Ref whose
    // control is gone matches nothing.
    auto holds = [](const auto& list, const auto* c) {
        for (auto& r : list)
            if (r.get() == c) return true;
        return false;
    };
    for (auto* go : sceneObjects(engine())) {
        for (auto* b : go->getComponents<engine::Button>())
            if (!holds(_allButton, b)) {
                bind(*b);
                _allButton.emplace_back(b);
            }
        for (auto* t : go->getComponents<engine::Toggle>())
            if (!holds(_allToggle, t)) {
                bind(*t);
                _allToggle.emplace_back(t);
            }
    }
}

void ShowADManager::ShowClickTipe(const std::string&) {}

bool ShowADManager::checkButton(ADType ad_type, const std::string& btn_name) {
    // Unlike list(), this does not load the asset: before a load every name is simply unlisted.
    if (!_ADList) return false;
    auto i = static_cast<std::size_t>(ad_type);
    if (i >= _ADList->按钮列表.size() || !_ADList->按钮列表[i].Contains(btn_name)) return false;
    ShowClickTipe(btn_name + "：" + std::string(adTypeName(ad_type)));
    return true;
}

bool ShowADManager::checkButton(ADType ad_type, const std::string& btn_name, const std::function<void()>& ADMethpd) {
    if (!checkButton(ad_type, btn_name)) return false;
    if (ADMethpd) ADMethpd();
    return true;
}

// Adding does not take the name out of other kinds, so one control can sit in several lists and
// trigger several placements.
void ShowADManager::AdAddBtn(engine::Engine& e, Key key_1, Key key_2, ADType adType, const std::string& btn_name) {
    if (!e.input().getKey(key_1) || !e.input().getKey(key_2)) return;
    BtnList& l = list(e).按钮列表[static_cast<std::size_t>(adType)];
    if (l.Contains(btn_name)) return;
    ShowClickTipe("添加 " + btn_name + " 到 " + std::string(adTypeName(adType)));
    l.Add(btn_name);
}

void ShowADManager::AdRemoveBtn(engine::Engine& e, Key key_1, Key key_2, const std::string& btn_name) {
    if (!e.input().getKey(key_1) || !e.input().getKey(key_2)) return;
    for (auto& l : list(e).按钮列表)
        if (l.Contains(btn_name)) {
            ShowClickTipe("从 " + l.name + " 移除 " + btn_name);
            l.Remove(btn_name);
        }
}

void ShowADManager::ClickEvent(engine::Engine& e, const std::string& btn_name) {
    // Called for its side effect: it loads the lists if needed, as the checks below only read
    // them.
    list(e);
    // 1. Chords that sort the name into a kind, then 2. the one that takes it out of every kind.
    AdAddBtn(e, Key::A, Key::N, OV都弹广告按钮, btn_name);
    // Chords run before the checks, so a new sorting counts for this very use: holding A and O on
    // an unlisted button adds it to this kind, and the OPPO check below then fires at once.
    AdAddBtn(e, Key::A, Key::O, OPPO广告的按钮, btn_name);
    AdAddBtn(e, Key::A, Key::V, VIVO广告的按钮, btn_name);
    AdAddBtn(e, Key::T, Key::N, 测试原生的按钮, btn_name);
    AdAddBtn(e, Key::T, Key::I, 测试插屏的按钮, btn_name);
    AdAddBtn(e, Key::T, Key::P, 游戏操作的按钮, btn_name);
    AdAddBtn(e, Key::T, Key::V, 激励广告的按钮, btn_name);
    AdAddBtn(e, Key::H, Key::D, 不接广告的按钮, btn_name);
    AdAddBtn(e, Key::T, Key::C, 更新列表的按钮, btn_name);
    AdRemoveBtn(e, Key::T, Key::D, btn_name);
    // 3. Independent checks.
    checkButton(OV都弹广告按钮, btn_name, [&] { VornADManager::ShowOV(e); });
    // A match here does not return, so a name listed only in this kind calls ShowOPPO and then the
    // default placement too.
    checkButton(OPPO广告的按钮, btn_name, [&] { VornADManager::ShowOPPO(e); });
    checkButton(VIVO广告的按钮, btn_name, [&] { VornADManager::ShowVIVO(e); });
    checkButton(测试原生的按钮, btn_name, [&] { VornADManager::ShowTestNative(e); });
    checkButton(测试插屏的按钮, btn_name, [&] { VornADManager::ShowTestTable(e); });
    checkButton(更新列表的按钮, btn_name, [&] { RefreshBtnList(e); });
    // 4. Kinds that take the place of the default.
    if (checkButton(游戏操作的按钮, btn_name, [&] { VornADManager::ShowADOnPlay(e); })) return;
    // This kind and the next have no action; a match only keeps the default from running.
    if (checkButton(激励广告的按钮, btn_name)) return;
    if (checkButton(不接广告的按钮, btn_name)) return;
    // 5. Default.
    ShowClickTipe(btn_name + "：默认广告");
    VornADManager::ShowADOnAnyWhere(e);
}

}  // namespace ads
