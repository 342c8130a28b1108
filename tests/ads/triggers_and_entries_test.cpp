/*
 * Runs the ad triggers, the host-backed title entries and the video icons on a small engine and
 * checks which host methods they call. A ScriptTransport plays the host, giving set answers or
 * failing named methods, and an observer records the calls. Tests build objects with button or
 * uiObject, act on them, then read the calls with take, which also empties the list. Host answers,
 * bindings and scene loads take effect as the engine steps, so the order of act, step and check
 * matters. The tests of settings and mailbox length call EmailManager directly, without a tap.
 */
#include <gtest/gtest.h>

#include "ads/ads.h"
#include "engine/ui/ui.h"
#include "support/framework_reset.h"
#include "support/scene_fixture.h"

using namespace engine;

namespace {

using Calls = std::vector<std::string>;

class TriggerTest : public ::testing::Test, public testing_support::SceneFixture {
protected:
    void SetUp() override {
        testing_support::resetFrameworkStatics();
        auto t = std::make_unique<ScriptTransport>();
        // The engine owns the transport once it is handed over; script is a borrowed pointer for
        // changing answers later and must not be used after a test installs another transport.
        script = t.get();
        e.host().setTransport(std::move(t));
        e.host().addCallObserver([this](const HostCallRecord& r) {
            // calls keeps just the successful ones, so a failing method leaves no trace there;
            // records keeps both kinds with their arguments.
            if (r.ok) calls.push_back(r.method);
            records.push_back(r);
        });
        // Two empty scenes: a test leaves A for B to see what goes with a scene and what stays.
        e.scenes().add(0, "A", nullptr);
        e.scenes().add(1, "B", nullptr);
        e.scenes().loadNow(0);
    }
    // Not placed under a canvas, so such a button is used through press() and not through a tap.
    Button& button(const std::string& name) {
        auto& go = spawn(name);
        go.addComponent<RectTransform>();
        go.addComponent<Image>();
        return go.addComponent<Button>();
    }
    /// A UI object under a canvas, tappable through hit-testing.
    GameObject& uiObject(const std::string& name) {
        if (!canvas) {
            canvas = &spawn("Canvas");
            canvas->addComponent<RectTransform>();
            canvas->addComponent<Canvas>();
        }
        auto& go = spawn(name, canvas);
        auto& rt = go.addComponent<RectTransform>();
        rt.sizeDelta = {200, 80};
        go.addComponent<Image>();
        auto& label = spawn("Text", &go);
        label.addComponent<RectTransform>();
        label.addComponent<Text>().text = "?";
        return go;
    }
    Calls take() {
        Calls c = calls;
        calls.clear();
        return c;
    }
    ScriptTransport* script = nullptr;
    GameObject* canvas = nullptr;
    Calls calls;
    std::vector<HostCallRecord> records;
};

TEST_F(TriggerTest, DropInBindersBindWhatIsThereOnceAndTakeTheirListenersAlong) {
    auto& plain = button("Plain");
    auto& kept = button("Kept");
    // Kept out of the scene's unloading, so this button outlives the load further down and can
    // show which listeners are left on it.
    e.dontDestroyOnLoad(kept.gameObject());
    auto& any = spawn("x").addComponent<ads::ShowADOnAnyWhere>();
    any.setUp();
    auto& play = spawn("y").addComponent<ads::ShowADOnPlay>();
    play.setUp();
    EXPECT_EQ(any.gameObject().name(), "ShowADOnAnyWhere");
    EXPECT_EQ(play.gameObject().name(), "ShowADOnPlay");
    // The binders attach their listeners during this step, to the buttons present by then.
    step();
    auto& late = button("Late");
    step();
    plain.press();
    EXPECT_EQ(take(), (Calls{"ShowADOnAnyWhere", "ShowADOnPlay"}));
    late.press();
    EXPECT_EQ(take(), (Calls{}));  // made after the binding step

    // Both alongside the name binder: an unlisted button asks twice per use, once from each.
    auto& fw = spawn("Vorn_ADManager");
    fw.addComponent<ads::VornADManager>().setUp();
    plain.press();
    EXPECT_EQ(take(), (Calls{"ShowADOnAnyWhere", "ShowADOnPlay", "ShowADOnAnyWhere"}));

    // The triggers go with their scene, and their listeners on the kept button with them.
    e.scenes().load(1);
    // The steps carry out the requested load, which destroys the two triggers with scene A.
    step(2);
    kept.press();
    EXPECT_EQ(take(), (Calls{"ShowADOnAnyWhere"}));  // the kept name binder's only
    // One listener is left of those bound to it, so the triggers removed theirs rather than
    // leaving dead ones behind.
    EXPECT_EQ(kept.onClick.listenerCount(), 1);
}

TEST_F(TriggerTest, FinishPlacementEachTimeItsObjectIsShown) {
    auto& panel = spawn("FinishPanel");
    // The panel is already active, so adding the component counts as the first showing; hiding and
    // showing it again gives the second.
    panel.addComponent<ads::ShowADOnFinish>();
    panel.setActive(false);
    panel.setActive(true);
    EXPECT_EQ(take(), (Calls{"ShowADOnFinish", "ShowADOnFinish"}));
    panel.setActive(false);
    EXPECT_EQ(take(), (Calls{}));
}

TEST_F(TriggerTest, ClickAdCountsPressesAndCallsTheHostMethodOfItsName) {
    struct Case {
        ads::ADClass kind;
        int skip;
        std::vector<int> asksOn;  // presses 1…9
        const char* method;
    };
    // A skip of n lets n presses pass and asks on the next: with 2, presses 1 and 2 are silent, 3
    // asks, and the count starts over, giving 3, 6, 9.
    std::vector<Case> cases = {
        {ads::ADClass::ShowADOnAnyWhere, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9}, "ShowADOnAnyWhere"},
        {ads::ADClass::ShowOV, 2, {3, 6, 9}, "ShowOV"},
        {ads::ADClass::ShowTestTable, 2, {3, 6, 9}, "ShowTestTable"},
        {ads::ADClass::ShowTestNative, 1, {2, 4, 6, 8}, "ShowTestNative"},
    };
    for (auto& c : cases) {
        auto& go = uiObject("Counter");
        auto& ad = go.addComponent<ads::ClickAD>();
        ad._adtype = c.kind;
        ad.弹出广告的点击次数 = c.skip;
        step();
        // Drops whatever building the object caused, so the list below holds the taps' calls
        // alone.
        calls.clear();
        std::vector<int> asked;
        for (int press = 1; press <= 9; ++press) {
            ASSERT_TRUE(e.service<Ui>().tap(go).ok);
            for (auto& m : take()) {
                EXPECT_EQ(m, c.method);
                asked.push_back(press);
            }
        }
        EXPECT_EQ(asked, c.asksOn) << c.method;
        // The counters share a name and a place, so the old one must go before the next is tapped.
        e.destroyImmediate(go);
    }
    // A failure logs nothing of ClickAD's own; OV_ClickAD leaves its note.
    script->setFailing({"ShowOV"});
    auto& go = uiObject("Counter");
    auto& ad = go.addComponent<ads::ClickAD>();
    ad._adtype = ads::ADClass::ShowOV;
    MemoryLogSink logs(e.log());
    ad.ShowAD();
    EXPECT_TRUE(logs.lines().empty());
    ads::OV_ClickAD::ShowAD(e, "ShowOV");
    EXPECT_EQ(logs.lines(), (std::vector<std::string>{"接口：ShowOV没有实现。"}));
}

TEST_F(TriggerTest, TextEntriesTellTheHostTheirNameAndHideOnMinusOne) {
    // Answers are set before the build, as the entries ask once they are enabled at its end.
    script->setAnswer("SetEmail", "abc");
    script->setAnswer("SetMoreGame", "1");
    script->setAnswer("SetPolicy", "-1");
    MemoryLogSink logs(e.log());
    // Built as a scene is: the set-up runs before the entries are enabled.
    auto build = [&] {
        // Objects made while the scope lives are enabled when it closes, so setUp has renamed the
        // entries before their requests go out.
        auto scope = e.buildScope();
        auto& m = uiObject("Mail");
        m.addComponent<Button>();
        auto& em = m.addComponent<ads::EmailManager>();
        em.mailSuffix = "@support.example.org";
        em.setUp();
        uiObject("More").addComponent<ads::MoreGameManager>().setUp();
        uiObject("Policy").addComponent<ads::PolicyManager>().setUp();
        return &em;
    };
    ads::EmailManager& em = *build();
    GameObject& mail = em.gameObject();
    GameObject& more = *e.find("Vorn_MoreGameManager");
    GameObject& policy = *e.find("Vorn_PolicyManager");
    for (const char* line : {"邮箱检测器已就绪", "邮箱管理器名字已重置", "更多精彩检测器已就绪", "更多精彩管理器名字已重置",
                             "更多精彩按钮文案已重置为“更多精彩”", "隐私政策检测器已就绪", "隐私政策管理器名字已重置",
                             "隐私政策按钮文案已重置为“隐私政策”"})
        EXPECT_EQ(logs.count(line), 1) << line;
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].method, "SetEmail");
    // The arguments are the object to call back, the method on it and a default value; the new
    // name is sent, since the callback finds its object by name.
    EXPECT_EQ(records[0].args, (std::vector<std::string>{"Vorn_EmailManager", "setEmail", "1234567890"}));
    EXPECT_EQ(records[1].args, (std::vector<std::string>{"Vorn_MoreGameManager", "setMoreGame", "1"}));
    EXPECT_EQ(records[2].args, (std::vector<std::string>{"Vorn_PolicyManager", "setPolicy", "1"}));
    // Until an answer comes, the label shows the default value sent with the request.
    EXPECT_EQ(em.EmailNum->text, "客服邮箱：1234567890@support.example.org");
    EXPECT_EQ(em.EmailNum->fontSize, 20);
    EXPECT_TRUE(em.EmailNum->bold());
    EXPECT_FALSE(mail.getComponent<Button>()->enabled());
    EXPECT_EQ(more.transform().find("Text")->gameObject().getComponent<Text>()->text, "更多精彩");

    step();  // the host's answers arrive
    EXPECT_EQ(em.EmailNum->text, "客服邮箱：abc@support.example.org");
    EXPECT_TRUE(more.activeSelf());
    EXPECT_FALSE(policy.activeSelf());
    EXPECT_EQ(logs.count("隐藏Vorn_PolicyManager"), 1);

    // Shown again, the entry asks again; "-1" for the mail hides it.
    script->setAnswer("SetEmail", "-1");
    // An entry asks when it is enabled, so off and on is enough to fetch the new answer.
    mail.setActive(false);
    mail.setActive(true);
    step();
    EXPECT_FALSE(mail.activeSelf());
    EXPECT_EQ(logs.count("隐藏Vorn_EmailManager"), 1);

    // Pressing the entries opens the host's pages.
    calls.clear();
    ASSERT_TRUE(e.service<Ui>().tap(more).ok);
    EXPECT_EQ(take(), (Calls{"MoreGame"}));

    // Without the host the entries keep their texts and only log the notes.
    e.host().setTransport(makeNoneTransport());
    logs.clear();
    more.setActive(false);
    more.setActive(true);
    ASSERT_TRUE(e.service<Ui>().tap(more).ok);
    EXPECT_EQ(logs.lines(), (std::vector<std::string>{"接口：SetMoreGame(String ObjectName,String Method,String CallbackValue)没有实现",
                                                      "接口：MoreGame()没有实现"}));
    EXPECT_TRUE(more.activeSelf());
}

TEST_F(TriggerTest, MailSuffixComesFromTheServicesSettings) {
    struct Case {
        std::string json;  // none when empty
        std::string suffix;
        bool logged;
    };
    std::vector<Case> cases = {
        {"", std::string(ads::EmailManager::kDefaultMailSuffix), false},
        {R"({"mailSuffix": "@mail.example.net"})", "@mail.example.net", false},
        {R"({"mailSuffix": 5})", std::string(ads::EmailManager::kDefaultMailSuffix), true},
        {R"(["@x.example"])", std::string(ads::EmailManager::kDefaultMailSuffix), true},
        // A suffix no domain name is as long as never reaches the label (one line, file:line:column).
        {"{\n  \"mailSuffix\": \"@" + std::string(1 << 20, 'm') + "\"}", std::string(ads::EmailManager::kDefaultMailSuffix), true},
        {R"({"mailSuffix": "@)" + std::string(253, 'd') + "\"}", "@" + std::string(253, 'd'), false},
    };
    for (auto& c : cases) {
        // A separate engine per case, so a setting or a warning already given does not carry over.
        Engine eng;
        if (!c.json.empty()) eng.resources().addList("services", *parseJson(c.json).value);
        MemoryLogSink logs(eng.log());
        auto& m = eng.createObject("Mail").addComponent<ads::EmailManager>();
        m.setEmail("abc");
        EXPECT_EQ(m.suffix(), c.suffix);
        // Checked after both setEmail and suffix(), so a bad setting may be reported once and not
        // once per reading.
        EXPECT_EQ(logs.count("services.json"), c.logged ? 1 : 0);
        for (const auto& line : logs.lines())
            if (line.find("services.json") != std::string::npos) {
                EXPECT_EQ(line.rfind("services.json:", 0), 0u) << line;
                // One case holds over a million characters; a line under 300 cannot have copied
                // it.
                EXPECT_LT(line.size(), 300u) << "the line quotes nothing of the value";
            }
    }
    Engine eng;
    // The reported position is the wrong value's bracket: on the second line a space, the quoted
    // name of 11 characters, a colon and a space take columns 1 to 14, so it stands at column 15.
    eng.resources().addList("services", *parseJson("{\n \"policyUrl\": [1]}").value);
    MemoryLogSink logs(eng.log());
    EXPECT_EQ(ads::serviceSetting(eng, "policyUrl", ads::kDefaultPolicyUrl), ads::kDefaultPolicyUrl);
    EXPECT_EQ(logs.lines(), (std::vector<std::string>{"services.json:2:15: \"policyUrl\" must be a string, not array; using " +
                                                      std::string(ads::kDefaultPolicyUrl)}));
}

// The host's answer is outside text: a mailbox longer than any goes nowhere near the label.
TEST_F(TriggerTest, AMailboxAnswerLongerThanAMailboxKeepsTheLabelWithOneWarning) {
    auto& m = uiObject("Mail");
    auto& em = m.addComponent<ads::EmailManager>();
    em.mailSuffix = "@support.example.org";
    auto& text = uiObject("MailText").addComponent<Text>();
    em.EmailNum = &text;
    text.text = "客服邮箱：1234567890@support.example.org";
    MemoryLogSink logs(e.log());
    // One byte over the limit of 64 is refused as a whole, not cut; the label keeps its old text.
    em.setEmail(std::string(ads::kMaxMailbox + 1, 'a'));
    EXPECT_EQ(text.text, "客服邮箱：1234567890@support.example.org");
    EXPECT_EQ(logs.count("SetEmail: the host's mailbox is 65 bytes, more than 64"), 1);
    // Exactly 64 bytes is still accepted, which fixes the limit as inclusive.
    em.setEmail(std::string(ads::kMaxMailbox, 'a'));
    EXPECT_EQ(text.text, "客服邮箱：" + std::string(ads::kMaxMailbox, 'a') + "@support.example.org");
}

TEST_F(TriggerTest, LogOutHintOnlyWhenTheHostFails) {
    MemoryLogSink logs(e.log());
    auto& go = uiObject("LogOut");
    auto& lo = go.addComponent<ads::CleanPackageData>();
    lo.setUp();
    EXPECT_EQ(go.name(), "Vorn_LogOutButton");
    EXPECT_EQ(go.transform().find("Text")->gameObject().getComponent<Text>()->text, "注销账号");
    ASSERT_TRUE(e.service<Ui>().tap(go).ok);
    EXPECT_EQ(take(), (Calls{"CleanPackageData"}));
    EXPECT_TRUE(logs.lines().empty());
    script->setFailing({"CleanPackageData"});
    ASSERT_TRUE(e.service<Ui>().tap(go).ok);
    EXPECT_EQ(logs.lines(), (std::vector<std::string>{
                                "CleanPackageData\n如果游戏内有需要因此清理的游戏数据，请回调(\"Vorn_LogOutButton\",\"CleanPackageCallBack\",\"\")"}));
    EXPECT_EQ(e.sendMessage("Vorn_LogOutButton", "CleanPackageCallBack", ""), 1);
}

TEST_F(TriggerTest, LoadingPictureAsksUnguardedEachTimeAndClosesLater) {
    auto& go = uiObject("Loading");
    // Hidden before the component is added, so its pictures are in place by the first showing.
    go.setActive(false);
    auto& li = go.addComponent<ads::ShowLoadingImage>();
    auto a = std::make_shared<Sprite>(), b = std::make_shared<Sprite>();
    li.LoadingImage = {a, b};
    MemoryLogSink logs(e.log());
    go.setActive(true);
    go.setActive(false);
    go.setActive(true);
    // Two showings ask twice; no earlier request holds back the second.
    EXPECT_EQ(take(), (Calls{"ShowLoading", "ShowLoading"}));
    EXPECT_EQ(logs.count("这里有个广告接口，ShowLoading"), 2);
    auto shown = go.getComponent<Image>()->sprite;
    EXPECT_TRUE(shown == a || shown == b);

    // A failing host leaves the picture shown and skips the success line.
    script->setFailing({"ShowLoading"});
    logs.clear();
    go.setActive(false);
    go.setActive(true);
    EXPECT_EQ(logs.count("这里要弹出一个图片和广告。"), 1);
    EXPECT_EQ(logs.count("这里有个广告接口"), 0);
    EXPECT_TRUE(go.activeSelf());

    // Two closings 0.5 s apart run on their own timers: after 25 and then 80 steps of 0.02 s the
    // first is 2.1 s old and due, the second 1.6 s old and still waiting.
    li.CloseImage();
    step(25);  // 0.5 s
    li.CloseImage();
    step(80);  // 2.1 s: the first closing is due, the second not yet
    EXPECT_FALSE(go.activeSelf());
    EXPECT_EQ(logs.count("点击Loading界面。"), 2);
    EXPECT_EQ(logs.count("关闭Loading界面。"), 1);
}

TEST_F(TriggerTest, VideoIconsFollowTheClassWideSwitch) {
    ads::PlayVideoIcon::ShowVideoIcon(true);  // nobody listens: nothing happens
    std::vector<GameObject*> icons;
    for (int i = 0; i < 2; ++i) {
        auto& m = spawn("m");
        auto& icon = spawn("Icon", &m);
        m.addComponent<ads::PlayVideoIcon>().setUp();
        icons.push_back(&icon);
        EXPECT_EQ(m.name(), "Vorn_PlayVideoIconManager");
    }
    step();
    for (auto* i : icons) EXPECT_FALSE(i->activeSelf());
    ads::PlayVideoIcon::ShowVideoIcon(true);
    for (auto* i : icons) EXPECT_TRUE(i->activeSelf());
    // A disabled component stops listening, so its icon keeps the state it had, here shown.
    icons[1]->transform().parent()->gameObject().getComponent<ads::PlayVideoIcon>()->setEnabled(false);
    ads::PlayVideoIcon::ShowVideoIcon(false);
    EXPECT_FALSE(icons[0]->activeSelf());
    EXPECT_TRUE(icons[1]->activeSelf());
}

}  // namespace
