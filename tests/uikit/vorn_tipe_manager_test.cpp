/*
 * Checks a shared yes/no dialog that any caller opens through the static ShowTip with a message,
 * two actions and two button labels. Each test starts with one new dialog, which registers as the
 * class-wide instance that ShowTip then serves from. A button press hides the dialog first and
 * runs the caller's action second. The tests also cover replaced actions, bindings made by the
 * scene, and a second dialog arriving with a later scene.
 */
#include <gtest/gtest.h>

#include "support/dialog_rig.h"
#include "support/scene_fixture.h"
#include "uikit/uikit.h"

using namespace engine;
using uikit::VornTipeManager;

namespace {

/// The dialog as a scene would wire it: panel, message, two buttons with labels.
class DialogTest : public ::testing::Test, public testing_support::SceneFixture {
protected:
    void SetUp() override {
        // The instance is class-wide and outlives a test. It must be cleared before makeDialog, or
        // the new dialog could take itself for a second one and be destroyed.
        VornTipeManager::instance.reset();
        dialog = &makeDialog("Vorn_TipeManager");
    }
    VornTipeManager& makeDialog(const std::string& name) { return testing_support::makeDialog(e, name); }
    bool shown() { return dialog->TipPanel->activeSelf(); }
    VornTipeManager* dialog = nullptr;
};

TEST_F(DialogTest, ShowsTextsAndRunsTheChosenActionAfterHiding) {
    EXPECT_FALSE(shown()) << "hidden until asked";
    std::vector<std::string> order;
    // The action looks at the panel when it runs, so the recorded word shows whether the dialog
    // was already hidden.
    VornTipeManager::ShowTip("观看视频回满血量", [&] { order.push_back(shown() ? "confirm-visible" : "confirm"); },
                             [&] { order.push_back("cancel"); }, "观看视频", "取消");
    EXPECT_TRUE(shown());
    EXPECT_EQ(dialog->InfoText->text, "观看视频回满血量");
    EXPECT_EQ(dialog->ConfirmText->text, "观看视频");
    EXPECT_EQ(dialog->CancelText->text, "取消");
    dialog->ConfirmButton->press();
    EXPECT_FALSE(shown());
    EXPECT_EQ(order, (std::vector<std::string>{"confirm"})) << "the dialog hides, then the action runs";
    VornTipeManager::ShowTip("again", nullptr, nullptr, "确定", "取消");
    dialog->CancelButton->press();
    EXPECT_FALSE(shown());
    EXPECT_EQ(order.size(), 1u) << "an absent action only closes the dialog";
}

TEST_F(DialogTest, ASecondCallReplacesTheFirstAndSceneBindingsStay) {
    int first = 0, second = 0, scene = 0;
    // A persistent listener stands for a binding made in the scene. ShowTip replaces only the
    // listeners it added itself, so this one runs on both presses below.
    dialog->ConfirmButton->onClick.addPersistent([&] { ++scene; });
    VornTipeManager::ShowTip("one", [&] { ++first; }, nullptr, "a", "b");
    VornTipeManager::ShowTip("two", [&] { ++second; }, nullptr, "c", "d");
    EXPECT_TRUE(shown());
    EXPECT_EQ(dialog->InfoText->text, "two");
    auto tap = e.service<Ui>().tap("ConfirmButton");
    EXPECT_TRUE(tap.ok) << tap.error;
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(scene, 1);
    // The persistent binding is not in this count. A count of 4 would mean that the first call's
    // listeners were left behind.
    EXPECT_EQ(dialog->ConfirmButton->onClick.listenerCount(), 2) << "one hide action and one caller action";
    VornTipeManager::ShowTip("three", nullptr, nullptr, "e", "f");
    dialog->ConfirmButton->press();
    EXPECT_EQ(scene, 2);
    EXPECT_EQ(second, 1);
}

TEST_F(DialogTest, ASecondDialogDestroysItselfAndTheFirstKeepsServingAcrossScenes) {
    e.scenes().add(0, "A", nullptr);
    e.scenes().add(1, "B", [this](Engine&) { makeDialog("Vorn_TipeManager"); });
    e.scenes().loadNow(0);
    e.scenes().load(1);
    step(2);
    EXPECT_EQ(e.findAll("Vorn_TipeManager").size(), 1u);
    EXPECT_EQ(VornTipeManager::instance.get(), dialog);
    int ran = 0;
    VornTipeManager::ShowTip("x", [&] { ++ran; }, nullptr, "a", "b");
    dialog->ConfirmButton->press();
    EXPECT_EQ(ran, 1);
}

}  // namespace
