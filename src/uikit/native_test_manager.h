// NativeTestManager: the diagnostic message overlay. Made on first use from the template
// "VornTestCanvas", kept across scenes, it pops open with the text a caller passes.
#pragma once
#include <optional>
#include <string>

#include "uikit/pop_out_panel.h"

namespace uikit {

class NativeTestManager : public PopOutPanel, public engine::PointerHandler {
public:
    static constexpr std::string_view typeName = "NativeTestManager";
    static void reflect(engine::TypeBuilder<NativeTestManager>& t);

    static inline engine::Ref<NativeTestManager> instance;
    engine::Ref<engine::Text> _infoText;
    std::string _defaultInfo;  ///< the label's text when the overlay was made

    /// Makes the overlay if there is none, then opens it with `info` (absent: the default text).
    static void ShowTestNative(engine::Engine& e, const std::optional<std::string>& info);
    static void ShowTestNative(engine::Engine& e) { ShowTestNative(e, std::nullopt); }
    /// Makes the overlay from "VornTestCanvas" if there is none.
    static void initNativeTestManager(engine::Engine& e);

    /// Opens with the default text.
    void OpenPanel() { OpenPanel(std::nullopt); }
    /// Shows `info` (absent: the default text); animates only when closed.
    void OpenPanel(const std::optional<std::string>& info);
    /// Closes when open; an opening stops where it is.
    void ClosePanel() override;

    void awake() override;
    void start() override;
    /// Closes it as a tap on it does: one while it opens leaves it closed too.
    void Dismiss();
    /// A tap on the overlay dismisses it.
    void onPointerClick(engine::PointerEventData&) override { Dismiss(); }

protected:
    void openFromToggle() override { OpenPanel(); }
};

/// Answers the ads' calls for the diagnostic test panel (ads::TestPanelCalls) with this overlay.
void answerTestPanels();

}  // namespace uikit
