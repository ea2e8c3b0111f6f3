// The whole valley drawn offscreen at 1280 x 720: each domain from its refuge at "alto" and at
// "rendimiento". Set ZERAV_KEEP_FRAMES to keep the frames for a look.
#include "art/valley.hpp"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <cmath>
#include <string>

#include "shared/domains.hpp"
#include "shared/graphics.hpp"
#include "shared/terrain.hpp"
#include "tests/engine/app/gl_fixture.hpp"

namespace zerav {
namespace {

constexpr glm::ivec2 SIZE{1280, 720};

// The view settings a profile gives the renderer, as the client hands them over.
render::RenderSettings settings_for(std::string_view profile) {
  const Graphics::Profile& p = Graphics::profile_of(profile);
  render::RenderSettings s;
  s.msaa = p.msaa;
  s.fxaa = p.smaa;
  s.anisotropy = p.anisotropy;
  s.render_scale = static_cast<float>(Graphics::render_scale(profile, SIZE.y));
  s.lod_bias = static_cast<float>(p.lod);
  s.shadows = Graphics::world_quality(profile).shadows;
  return s;
}

// Where each domain is looked at from: a few metres up behind the refuge, toward its heart.
struct Shot {
  glm::vec2 eye, target;  // offsets from the centre on x and z
};
constexpr Shot SHOTS[4] = {
    {{3.0f, 19.0f}, {-7.0f, -30.0f}},
    {{4.0f, 20.0f}, {-6.0f, -30.0f}},
    {{-10.0f, 24.0f}, {6.0f, -10.0f}},
    {{8.0f, 24.0f}, {-4.0f, -10.0f}},
};

class ValleyScene : public test::GlRender {
 protected:
  render::Image shot(Valley& valley, int domain, std::string_view profile) {
    valley.set_profile(profile);
    valley.set_domain(domain);
    const glm::vec3 c = Domains::CENTERS[static_cast<size_t>(domain)];
    const Shot& s = SHOTS[domain];
    const glm::vec3 eye =
        Terrain::on_ground(c.x + s.eye.x, c.z + s.eye.y) + glm::vec3(0.0f, 5.5f, 0.0f);
    const glm::vec3 at =
        Terrain::on_ground(c.x + s.target.x, c.z + s.target.y) + glm::vec3(0.0f, 1.0f, 0.0f);
    cam_->set_position(eye);
    cam_->look_at(at);
    app_->renderer()->set_settings(settings_for(profile));
    viewport_->set_size(SIZE);
    target_.ensure(SIZE);
    // Two frames: the first fills the sky's light map.
    for (int i = 0; i < 2; ++i) {
      app_->renderer()->draw(viewport_->build_frame(1.0 + i), SIZE, target_.fbo());
    }
    return app_->renderer()->read_frame();
  }
  render::Camera3D* cam_ = nullptr;
  render::RenderTarget target_;
};

// Every domain draws at both ends of the profiles: the frame has sky, ground and contrast.
TEST_F(ValleyScene, EveryDomainAtAltoAndRendimiento) {
  auto& valley = world_->root().make_child<Valley>();
  cam_ = &add_camera({0.0f, 5.0f, 20.0f}, {0.0f, 0.0f, 0.0f});
  cam_->fov = 70.0f;
  const char* names[4] = {"valle", "ruinas", "cisterna", "sanctum"};
  for (std::string_view profile : {"alto", "rendimiento"}) {
    for (int d = 0; d < 4; ++d) {
      SCOPED_TRACE(names[d]);
      const render::Image img = shot(valley, d, profile);
      ASSERT_EQ(img.width, SIZE.x);
      save_png(img, file(std::string(names[d]) + "_" + std::string(profile) + ".png"));
      glm::vec3 lo(1.0f), hi(0.0f), sum(0.0f);
      int n = 0;
      for (int y = 0; y < img.height; y += 8) {
        for (int x = 0; x < img.width; x += 8) {
          const glm::vec3 c(img.color(x, y));
          lo = glm::min(lo, c);
          hi = glm::max(hi, c);
          sum += c;
          ++n;
        }
      }
      const glm::vec3 mean = sum / static_cast<float>(n);
      EXPECT_GT(glm::length(hi - lo), 0.4f) << "not one flat colour";
      EXPECT_GT(mean.r + mean.g + mean.b, 0.15f) << "not black";
      EXPECT_LT(mean.r + mean.g + mean.b, 2.4f) << "not washed out";
      ASSERT_EQ(img.height, SIZE.y);
      // Where things stand: the sky high over the heart of the domain, the ground where the
      // camera looks (a metre over the ground), and each quarter of the frame drawn with
      // detail of its own, not a flat fill.
      const glm::vec3 eye = cam_->global_position();
      const glm::vec3 ahead = glm::normalize(cam_->to_global({0.0f, 0.0f, -1.0f}) - eye);
      const glm::vec2 sky_at = cam_->unproject_position(
          eye + glm::normalize(glm::vec3(ahead.x, 0.0f, ahead.z)) * 400.0f +
              glm::vec3(0.0f, 70.0f, 0.0f),
          glm::vec2(SIZE));
      const glm::vec2 ground_at = cam_->unproject_position(
          Terrain::on_ground(eye.x + ahead.x * 12.0f, eye.z + ahead.z * 12.0f), glm::vec2(SIZE));
      ASSERT_GT(sky_at.y, 0.0f);
      ASSERT_LT(ground_at.y, float(SIZE.y));
      const glm::vec3 sky(img.average(int(sky_at.x) - 40, int(sky_at.y) - 10, 80, 20));
      const glm::vec3 ground(img.average(int(ground_at.x) - 40, int(ground_at.y) - 10, 80, 20));
      EXPECT_GT(glm::length(sky - ground), 0.1f) << "the sky is not the ground";
      for (int q = 0; q < 4; ++q) {
        glm::vec3 qlo(1.0f), qhi(0.0f);
        for (int y = (q / 2) * SIZE.y / 2; y < (q / 2 + 1) * SIZE.y / 2; y += 6) {
          for (int x = (q % 2) * SIZE.x / 2; x < (q % 2 + 1) * SIZE.x / 2; x += 6) {
            qlo = glm::min(qlo, glm::vec3(img.color(x, y)));
            qhi = glm::max(qhi, glm::vec3(img.color(x, y)));
          }
        }
        EXPECT_GT(glm::length(qhi - qlo), 0.4f) << "quarter " << q;
      }
    }
  }
}

}  // namespace
}  // namespace zerav
