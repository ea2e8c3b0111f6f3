// Which values programs take as constants: only sets that stay the same a while, a bounded number
// of them, each keeping its index; and how a shader's uniforms become those constants.
#include "engine/render/constant_sets.hpp"
#include "engine/render/shader_source.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace zerav::render;

namespace {

// Uses `text` until it is compiled in; the uses that took, or -1 when it never was.
int uses_until_compiled(ConstantSets& sets, const std::string& text, int tries = 100) {
  for (int i = 1; i <= tries; ++i) {
    if (sets.use(text) >= 0) return i;
  }
  return -1;
}

}  // namespace

TEST(ConstantSets, SteadySetsAreCompiledInAndChangingOnesNever) {
  ConstantSets sets(2);
  // A value that changes every frame never gets a program of its own.
  for (int frame = 0; frame < 200; ++frame) EXPECT_LT(sets.use(std::to_string(frame)), 0);
  EXPECT_EQ(sets.size(), 0u);
  // Two sets taking turns (a view and a panorama of one sky) both become steady.
  int a = -1, b = -1;
  for (int frame = 0; frame < ConstantSets::STEADY_USES && (a < 0 || b < 0); ++frame) {
    a = sets.use("a");
    b = sets.use("b");
  }
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  // Full: a new steady set stays with uniforms, the ones taken keep their index.
  EXPECT_EQ(uses_until_compiled(sets, "c"), -1);
  EXPECT_EQ(sets.use("b"), 1);
  EXPECT_EQ(sets.use("a"), 0);
}

TEST(ConstantSets, SetIsCompiledInAfterItsSteadyUses) {
  ConstantSets sets(4);
  EXPECT_EQ(uses_until_compiled(sets, "x"), ConstantSets::STEADY_USES);
  // Uses between others still count while it stays among the recent ones.
  for (int i = 0; i + 1 < ConstantSets::STEADY_USES; ++i) {
    EXPECT_LT(sets.use("y"), 0);
    EXPECT_LT(sets.use(std::to_string(i % 2)), 0);
  }
  EXPECT_EQ(sets.use("y"), 1);
}

TEST(ShaderConstants, NamedUniformsBecomeConstantsAndOthersStay) {
  const std::string code = R"(uniform float dusk = 0.0;
uniform  highp vec3 sun_direction=vec3(1.0, 0.0, 0.0);
uniform float dusky;
uniform sampler2D clouds;
uniform vec2 far;
)";
  const std::string out = glsl::with_constants(
      code, {{"dusk", glsl::constant_literal(1.0f)},
             {"sun_direction", glsl::constant_literal(glm::vec3(0.5f, -0.25f, 1e-7f))},
             {"clouds", ""},       // no literal: stays
             {"far[0]", "1.0"}});  // not a name
  EXPECT_NE(out.find("const float dusk = 1.00000000;"), std::string::npos) << out;
  EXPECT_NE(out.find("const vec3 sun_direction = vec3(0.500000000, -0.250000000, 1.00000001e-07);"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("uniform float dusky;"), std::string::npos) << out;
  EXPECT_NE(out.find("uniform sampler2D clouds;"), std::string::npos) << out;
  EXPECT_NE(out.find("uniform vec2 far;"), std::string::npos) << out;
  // Values with no exact literal are left to uniforms.
  EXPECT_EQ(glsl::constant_literal(std::numeric_limits<float>::infinity()), "");
  EXPECT_EQ(glsl::constant_literal(glm::vec2(0.0f, std::nanf(""))), "");
  EXPECT_EQ(glsl::constant_literal(true), "true");
  EXPECT_EQ(glsl::constant_literal(-3), "-3");
  EXPECT_EQ(glsl::constant_literal(glm::mat4(2.0f)).substr(0, 17), "mat4(2.00000000, ");
}
