// The confirm dialog as the scenes build it, for tests of its callers.
#pragma once
#include <optional>
#include <string>

#include "scenes/ui_builder.h"
#include "uikit/vorn_tipe_manager.h"

namespace testing_support {

inline uikit::VornTipeManager& makeDialog(engine::Engine& e, const std::string& name = "Vorn_TipeManager") {
    std::optional<engine::BuildScope> build(std::in_place, e);
    auto& m = scenes::ui::confirmDialog(e);
    m.gameObject().setName(name);
    build.reset();
    return m;
}

}  // namespace testing_support
