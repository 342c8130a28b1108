// Single instances: the first copy registers, a later one gives way as its class's rules say.
#include "engine/core/single_instance.h"

#include <gtest/gtest.h>

#include "support/scene_fixture.h"

using namespace engine;

namespace {

// Claims the slot from awake and remembers the answer. The slot and the rules are static, shared
// by all copies and outliving each engine, so a test must set both before it spawns anything.
class Solo : public Component {
public:
    static constexpr std::string_view typeName = "SoloForTest";
    static void reflect(TypeBuilder<Solo>&) {}
    static inline Ref<Solo> instance;
    static inline SingleInstanceRules rules;
    bool registered = false;
    void awake() override { registered = claimSingleInstance(*this, instance, rules); }
};

TEST(SingleInstance, TheFirstRegistersAndALaterCopyGivesWayByItsClassesRules) {
    struct Case {
        const char* what;
        // Designated initialisers change one rule per row and leave the others at their defaults.
        SingleInstanceRules rules;
        bool firstKept, copyStays, copyMarkedMeanwhile;
    };
    const Case cases[] = {
        {"the default: kept, a copy destroys its object", {}, true, false, false},
        {"not kept across loads", {.survivesLoads = false}, false, false, false},
        {"a copy stays, unregistered", {.extraDestroysObject = false}, true, true, false},
        {"a copy is marked while its destruction is pending", {.extraMarkedToo = true}, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::SceneFixture f;
        // The fixture is new for each case but the static slot is not, so it is emptied before the
        // first copy wakes.
        Solo::instance.reset();
        Solo::rules = c.rules;
        auto& first = f.spawn("First").addComponent<Solo>();
        auto& copyObject = f.spawn("Copy");
        auto& copy = copyObject.addComponent<Solo>();
        EXPECT_TRUE(first.registered);
        EXPECT_FALSE(copy.registered);
        EXPECT_EQ(Solo::instance.get(), &first);
        EXPECT_EQ(first.gameObject().keptAcrossLoads(), c.firstKept);
        // Read before the step, while the copy's object still exists even if its destruction has
        // been requested. After the step there may be nothing left to ask.
        EXPECT_EQ(copyObject.keptAcrossLoads(), c.copyMarkedMeanwhile);
        Ref<GameObject> copyRef(&copyObject);
        f.step();
        EXPECT_EQ(static_cast<bool>(copyRef), c.copyStays);
        EXPECT_EQ(Solo::instance.get(), &first);

        // Once the registered one is gone, the next copy takes the slot.
        f.e.destroy(first.gameObject());
        f.step();
        // Nobody clears the slot by hand here: the Ref empties itself when its object is
        // destroyed, which is what lets the next copy register.
        EXPECT_FALSE(Solo::instance);
        EXPECT_TRUE(f.spawn("Next").addComponent<Solo>().registered);
    }
    Solo::instance.reset();
}

}  // namespace
