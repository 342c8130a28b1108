// Pop-out panels: the sliding mechanism, its toggle, the title's side panel and the diagnostic
// overlay made from the template "VornTestCanvas".
#include <gtest/gtest.h>

#include "scenes/paths.h"
#include "uikit/uikit.h"
#include "uikit_rig.h"

using namespace engine;
using uikit::NativeTestManager;
using uikit::PopOutController;
namespace paths = scenes::paths;

namespace {

constexpr int kBare = 92;

/// A canvas with one rectangle of 5 × 300 carrying the panel component `T` with its defaults.
template <class T>
T& barePanel(uikit_rig::Rig& rig) {
    T* made = nullptr;
    // The builder writes to a local variable by reference. That works because loadNow runs it
    // before this function returns; loading kBare again later would write to a variable that no
    // longer exists.
    rig.e->scenes().add(kBare, "Bare", [&made](Engine& e) {
        auto& root = e.createObject("Root");
        root.addComponent<Canvas>();
        root.addComponent<RectTransform>().stretch();
        auto& p = e.createObject("Panel", &root);
        p.addComponent<RectTransform>().sizeDelta = {5, 300};
        p.addComponent<Image>();
        auto& label = e.createObject("Label", &p);
        label.addComponent<RectTransform>();
        auto& text = label.addComponent<Text>();
        text.text = "默认";
        made = &p.addComponent<T>();
        // The rectangle and the label are wired before the first frame, because the panel takes
        // its closed size from the rectangle.
        made->_rect = &p.requireComponent<RectTransform>();
        // The two panel types name their label field differently. A plain if would compile both
        // branches for each type and fail on the missing member.
        if constexpr (std::is_same_v<T, NativeTestManager>) made->_infoText = &text;
        else made->Btn_text = &text;
    });
    rig.e->scenes().loadNow(kBare);
    rig.frames(1);
    return *made;
}

Vec2 size(const uikit::PopOutPanel& p) { return p._rect->sizeDelta; }

// The open width is the closed 5 plus a slide of 87.5, which gives 92.5; the height stays 300. The
// two runs add up to 1.04 s, just past the one-second slide.
TEST(PopOut, AHorizontalOverlayStartsFiveWideAndOpensToNinetyTwoAndAHalfOverOneSecond) {
    uikit_rig::Rig rig;
    auto& m = barePanel<NativeTestManager>(rig);
    EXPECT_EQ(size(m), (Vec2{5, 300}));
    m.OpenPanel(std::string("hi"));
    rig.run(0.5);
    EXPECT_GT(size(m).x, 5);
    EXPECT_LT(size(m).x, 92.5f);
    EXPECT_TRUE(m.PanelInAnimal());
    rig.run(0.54);
    EXPECT_EQ(size(m), (Vec2{92.5f, 300}));
    EXPECT_TRUE(m._openPanel);
    EXPECT_FALSE(m.PanelInAnimal());
}

TEST(PopOut, TheToggleWaitsForAnAnimationAndTheLabelShowsTheState) {
    uikit_rig::Rig rig;
    auto& p = barePanel<PopOutController>(rig);
    EXPECT_EQ(p.Btn_text->text, "<");
    EXPECT_EQ(p.initSize, 5) << "read from the rectangle";
    p.ChangePanelState();
    rig.run(0.3);
    // Had this call been obeyed, the panel would be closing. The open flag alone stays set, and at
    // 0.3 + 0.8 = 1.1 s the panel is fully open.
    p.ChangePanelState();  // ignored: still opening
    EXPECT_TRUE(p.PanelInOpenAnimal);
    EXPECT_FALSE(p.PanelInCloseAnimal);
    rig.run(0.8);
    EXPECT_TRUE(p._openPanel);
    EXPECT_EQ(p.Btn_text->text, ">");
    p.ChangePanelState();
    rig.run(1.1);
    EXPECT_FALSE(p._openPanel);
    EXPECT_EQ(size(p).x, 5);
    EXPECT_EQ(p.Btn_text->text, "<");
}

TEST(PopOut, ClosingWhileOpeningAnimatesBackFromFullyOpenAndOpeningAgainRestarts) {
    uikit_rig::Rig rig;
    auto& p = barePanel<PopOutController>(rig);
    p.OpenPanel();
    rig.run(0.3);
    float halfway = size(p).x;
    p.ClosePanel();
    EXPECT_FALSE(p.PanelInOpenAnimal) << "the open animation stopped";
    rig.frames(1);
    EXPECT_GT(size(p).x, halfway) << "the close starts from the fully open size";
    // One frame is 0.02 of the one-second slide, so the width is 5 + 87.5 × 0.98 = 90.75. The
    // panel jumps outwards before it closes.
    EXPECT_NEAR(size(p).x, 5 + 87.5f * (1 - 0.02f), 0.01f);
    rig.run(1.0);
    EXPECT_EQ(size(p).x, 5);
    EXPECT_FALSE(p.PanelInAnimal());
    // Two opens in a row: the later one leads, so the slide starts over from closed.
    p.OpenPanel();
    rig.run(0.6);
    float before = size(p).x;
    p.OpenPanel();
    rig.frames(1);
    EXPECT_LT(size(p).x, before);
    // The restarted slide is one frame old: 5 + 87.5 × 0.02 = 6.75, well below the width reached
    // after 0.6 s.
    EXPECT_NEAR(size(p).x, 5 + 87.5f * 0.02f, 0.01f);
    p.ChangePanelState();  // ignored while either runs
    rig.run(1.1);
    EXPECT_TRUE(p._openPanel);
    EXPECT_EQ(size(p).x, 92.5f);
}

TEST(PopOut, TheTestOverlayIsMadeOnFirstUseKeptAcrossScenesAndFollowsItsTextRules) {
    uikit_rig::Rig rig;
    rig.e->scenes().loadNow(scenes::kMenu);
    rig.frames(1);
    // Loading the menu alone makes no overlay; the first ShowTestNative call does.
    EXPECT_EQ(NativeTestManager::instance.get(), nullptr);
    NativeTestManager::ShowTestNative(*rig.e, std::string("第一条"));
    auto* m = NativeTestManager::instance.get();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->gameObject().name(), "VornTestCanvas(Clone)");
    EXPECT_EQ(m->_defaultInfo, "测试信息") << "the template's text";
    EXPECT_EQ(m->_infoText->text, "第一条");
    // Both sizes are taken from the overlay itself, so the checks hold for whatever sizes the
    // template carries.
    const float closed = m->initSize, open = m->initSize + m->popSize;
    // A second text within one slide: the text changes and the slide starts over.
    rig.run(0.2);
    float part = size(*m).x;
    NativeTestManager::ShowTestNative(*rig.e, std::string("第二条"));
    rig.frames(1);
    EXPECT_EQ(m->_infoText->text, "第二条");
    // The new slide has run for one frame and the old one had run for 0.2 s, so a smaller width
    // shows that it started over.
    EXPECT_LT(size(*m).x, part);
    rig.run(0.6);
    EXPECT_EQ(size(*m).x, open);
    // Open already: only the text changes.
    NativeTestManager::ShowTestNative(*rig.e, std::string(""));
    EXPECT_EQ(m->_infoText->text, "") << "an empty text is shown empty";
    EXPECT_FALSE(m->PanelInAnimal());
    // Leaving the text out is not the same as passing an empty one: only the call without a text
    // brings back the default.
    NativeTestManager::ShowTestNative(*rig.e);
    EXPECT_EQ(m->_infoText->text, "测试信息") << "no text: the default";
    // Kept across scenes as the one overlay.
    rig.e->scenes().loadNow(scenes::kFirstLevel);
    rig.frames(2);
    NativeTestManager::ShowTestNative(*rig.e, std::string("关卡里"));
    EXPECT_EQ(NativeTestManager::instance.get(), m);
    EXPECT_EQ(rig.e->findAll("VornTestCanvas(Clone)", true).size(), 1u);
    // Closing while opening stops where it is, and that counts as closed.
    m->ClosePanel();
    rig.run(0.6);
    EXPECT_EQ(size(*m).x, closed);
    m->OpenPanel();
    rig.run(0.2);
    // This overlay differs from PopOutController, which jumps to its open size and animates back
    // when closed during opening. Here the width freezes part of the way, so a panel that counts
    // as closed can be wider than its closed size.
    m->ClosePanel();
    float stopped = size(*m).x;
    // Long enough for a slide still running to move the width, so an unchanged value shows that
    // nothing is animating.
    rig.run(0.5);
    EXPECT_EQ(size(*m).x, stopped);
    EXPECT_GT(stopped, closed);
    EXPECT_FALSE(m->_openPanel);
    EXPECT_FALSE(m->PanelInAnimal());
}

// The title's panel has its own measures: 60 wide when closed, 360 when open, and a slide that
// ends within 0.4 s. Each wait lets the slide finish, because the toggle ignores a tap during an
// animation.
TEST(PopOut, TheTitlesSidePanelSlidesOpenFromItsButton) {
    uikit_rig::Rig rig;
    rig.e->scenes().loadNow(scenes::kMenu);
    rig.frames(1);
    auto& p = rig.get<PopOutController>(paths::kSidePanel);
    const std::string label = std::string(paths::kSidePanelButton) + "/Text";
    EXPECT_EQ(rig.text(label), "<");
    EXPECT_EQ(size(p).x, 60);
    ASSERT_TRUE(rig.tap(paths::kSidePanelButton).delivered);
    rig.run(0.4);
    EXPECT_EQ(size(p).x, 360);
    EXPECT_EQ(rig.text(label), ">");
    ASSERT_TRUE(rig.tap(paths::kSidePanelButton).delivered);
    rig.run(0.4);
    EXPECT_EQ(size(p).x, 60);
    EXPECT_EQ(rig.text(label), "<");
}

}  // namespace
