// PopOutController: a side panel that slides open and shut from its toggle button, whose label
// shows the state ("<" closed, ">" open).
#pragma once
#include <optional>
#include <string>

#include "uikit/pop_out_panel.h"

namespace uikit {

class PopOutController : public PopOutPanel {
public:
    static constexpr std::string_view typeName = "PopOutController";
    static void reflect(engine::TypeBuilder<PopOutController>& t);

    engine::Ref<engine::Text> Btn_text;
    std::string _openStr = ">";
    std::string _closeStr = "<";

    /// Opens; also when open already (it replays from the closed size).
    void OpenPanel();
    /// As OpenPanel(); the text is not used.
    void OpenPanel(const std::optional<std::string>& info);
    void ClosePanel() override;

    void start() override;

protected:
    void openFromToggle() override { OpenPanel(); }
    void finished(bool open) override;
};

}  // namespace uikit
