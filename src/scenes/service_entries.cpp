#include "scenes/service_entries.h"

#include "ads/ads.h"
#include "scenes/ui_builder.h"
#include "uikit/pop_out_controller.h"

namespace scenes::ui {

using namespace engine;

void serviceEntries(Engine& e, uikit::PopOutController& side) {
    GameObject& content = side.gameObject().transform().find("Content")->gameObject();
    // The mail label sets itself in its parent's top-left corner: the title screen's, as the
    // publisher lays it out; the long address would not fit the panel.
    GameObject& canvas = side.gameObject().transform().parent()->gameObject();
    auto& mail = box(e, canvas, "EmailManager", {0, 1}, {0, 0}, {0, 0});
    auto& text = labelChild(e, mail, "Text", "", 20, {0, 1}, {0, 0}, {0, 0});
    text.gameObject().requireComponent<RectTransform>().pivot = {0, 1};
    // A thin dark edge keeps the grey line readable over the arena; the manager's own white
    // one, two units wide, fills the letters of a 20-unit line in.
    auto& edge = text.gameObject().addComponent<Outline>();
    edge.effectColor = {0, 0, 0, 0.6f};
    edge.effectDistance = {1, -1};
    mail.addComponent<ads::EmailManager>().setUp();

    auto& more = button(e, content, "MoreGameManager", "", {0.5f, 1}, {0, -100}, {240, 64}, colors::buttonAlt);
    more.gameObject().addComponent<ads::MoreGameManager>().setUp();
    auto& policy = button(e, content, "PolicyManager", "", {0.5f, 1}, {0, -180}, {240, 64}, colors::buttonAlt);
    policy.gameObject().addComponent<ads::PolicyManager>().setUp();
    auto& logOut = button(e, content, "LogOutButton", "", {0.5f, 1}, {0, -260}, {240, 64}, colors::danger);
    logOut.gameObject().addComponent<ads::CleanPackageData>().setUp();
}

}  // namespace scenes::ui
