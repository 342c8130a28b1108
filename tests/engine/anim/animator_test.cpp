/*
 * Sets animator parameters by name and reads them back, both through the methods and through the
 * reflected Forward field. Names must match exactly, an unset parameter reads 0, and disabling the
 * component loses nothing.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/animator.h"

using namespace engine;

namespace {

struct ParamCase {
    const char* name;
    // Applied in order before the read, so a case can overwrite a value or write none at all.
    std::vector<std::pair<const char*, float>> writes;
    const char* read;
    float expected;
};

class AnimatorTest : public ::testing::TestWithParam<ParamCase> {};

TEST_P(AnimatorTest, FloatParametersByName) {
    Engine e;
    auto& a = e.createObject("Guide").addComponent<Animator>();
    for (auto [k, v] : GetParam().writes) a.setFloat(k, v);
    EXPECT_FLOAT_EQ(a.getFloat(GetParam().read), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Params, AnimatorTest,
                         ::testing::Values(ParamCase{"NeverSetReadsZero", {}, "Forward", 0},
                                           ParamCase{"LastWriteWins", {{"Forward", 0.3f}, {"Forward", 0.8f}}, "Forward", 0.8f},
                                           ParamCase{"NamesAreApart", {{"Forward", 1}, {"Turn", -0.5f}}, "Turn", -0.5f},
                                           ParamCase{"CaseMatters", {{"forward", 1}}, "Forward", 0},
                                           ParamCase{"NonFiniteStoredAsZero", {{"Forward", 0.5f}, {"Forward", NAN}}, "Forward", 0}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(AnimatorStateTest, DisabledKeepsItsParametersAndReflectsForward) {
    Engine e;
    auto& go = e.createObject("Player");
    auto& a = go.addComponent<Animator>();
    a.setForward(0.7f);
    a.setEnabled(false);
    EXPECT_FALSE(a.enabled());
    EXPECT_FLOAT_EQ(a.getFloat("Forward"), 0.7f);
    const FieldInfo* f = a.type().field("Forward");
    ASSERT_NE(f, nullptr);
    // The field returns a double widened from a float. 0.7f is about 0.69999999, so comparing with
    // a plain 0.7 would fail here.
    EXPECT_DOUBLE_EQ(f->get(&a).asNumber(), 0.7f);
    // An empty string means the write was accepted.
    EXPECT_EQ(f->set(&a, Value(0.25), e), "");
    EXPECT_FLOAT_EQ(a.forward(), 0.25f);
    EXPECT_NE(f->set(&a, Value("fast"), e), "") << "bad input is refused with a message";
    EXPECT_EQ(go.getComponent("Animator"), &a);
}

}  // namespace
