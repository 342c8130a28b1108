// TouchDetection: a diagnostic companion of the button binder. It reports the 3D objects that
// touches hit (and feeds their names to the binder's decision), lists the cameras on P and
// closes the test panel on L.
#pragma once
#include <string>

#include "engine/core/engine.h"

namespace ads {

class TouchDetection : public engine::Component {
public:
    static constexpr std::string_view typeName = "TouchDetection";
    static void reflect(engine::TypeBuilder<TouchDetection>& t);

    static inline engine::Ref<TouchDetection> instance;
    /// Touch reports so far.
    int n = 0;

    /// The camera report: every enabled camera by name, in the log and in the test panel.
    void test();
    void awake() override;
    void update() override;

    /// How far a touch's ray reaches.
    static constexpr float kRayLength = 10;
};

/// Opens the diagnostic test panel with `info`.
void showTestPanel(engine::Engine& e, const std::string& info);
/// Closes the diagnostic test panel if it is there.
void closeTestPanel(engine::Engine& e);

/// The diagnostic test panel is the UI kit's, a layer above the ads: the kit answers these two
/// calls (uikit::answerTestPanels(), at its type registration); unanswered, they do nothing.
struct TestPanelCalls {
    // not reset: installed once per run, as the types are
    static inline void (*show)(engine::Engine& e, const std::string& info) = nullptr;
    // not reset: as above
    static inline void (*close)(engine::Engine& e) = nullptr;
};

}  // namespace ads
