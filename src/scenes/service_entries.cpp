#include "scenes/service_entries.h"

#include "ads/ads.h"
#include "scenes/ui_builder.h"
#include "uikit/pop_out_controller.h"

namespace scenes::ui {

using namespace engine;

void serviceEntries(Engine& e, uikit::PopOutController& side) {
    GameObject& content = side.gameObject().transform().find("Content")->gameObject();
    // The mail label places itself at its parent's top-left corner: a row of its own under the heading.
    auto& row = box(e, content, "MailRow", {0, 1}, {10, -70}, {260, 40});
    row.requireComponent<RectTransform>().pivot = {0, 1};
    auto& mail = box(e, row, "EmailManager", {0, 1}, {0, 0}, {0, 0});
    labelChild(e, mail, "Text", "", 20, {0, 1}, {0, 0}, {260, 30});
    mail.addComponent<ads::EmailManager>().setUp();

    auto& more = button(e, content, "MoreGameManager", "", {0.5f, 1}, {0, -150}, {240, 64}, colors::buttonAlt);
    more.gameObject().addComponent<ads::MoreGameManager>().setUp();
    auto& policy = button(e, content, "PolicyManager", "", {0.5f, 1}, {0, -230}, {240, 64}, colors::buttonAlt);
    policy.gameObject().addComponent<ads::PolicyManager>().setUp();
    auto& logOut = button(e, content, "LogOutButton", "", {0.5f, 1}, {0, -310}, {240, 64}, colors::danger);
    logOut.gameObject().addComponent<ads::CleanPackageData>().setUp();
}

}  // namespace scenes::ui
