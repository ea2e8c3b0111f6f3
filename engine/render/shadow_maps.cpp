/*
 * Draws the sun's shadow cascades into tiles of one depth atlas, redrawing the casters that hold
 * still only when their digest, tile or projection changes. For each cascade draw() splits the
 * casters with caster_moves(), hashes the still ones and compares the result with that cascade's
 * memo. Still depth is kept in a second texture of the same layout, copied into the atlas before
 * the moving casters are drawn over it. prepare() must come before draw(), with the GL context
 * current, and release() forgets the memos together with the textures they describe.
 */
#include "engine/render/shadow_maps.hpp"

#include "engine/core/log.hpp"
#include "engine/render/material.hpp"

#include <algorithm>
#include <string_view>
#include <type_traits>
#include <variant>

namespace zerav::render {

namespace {

// FNV-1a over raw bytes.
void mix_bytes(uint64_t& h, const void* data, size_t n) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < n; ++i) {
    h ^= p[i];
    // Unsigned overflow wraps modulo 2^64, as the hash expects; the multiply after each xor makes
    // byte order count.
    h *= 1099511628211ull;
  }
}

// Hashes the object's own bytes, so it suits plain values without padding; a pointer counts by its
// address, not by what it points to.
template <class T>
void mix(uint64_t& h, const T& v) {
  mix_bytes(h, &v, sizeof v);
}

// What a still caster's depth depends on: its geometry, placement, material and parameters.
void mix_caster(uint64_t& h, const DrawItem& item) {
  mix(h, item.mesh);
  // The address stays the same when the contents change, so the version is mixed in beside it.
  mix(h, item.mesh ? item.mesh->version() : 0);
  mix(h, item.surface);
  mix(h, item.material);
  mix(h, item.transform);
  mix(h, item.transparency);
  mix(h, item.multimesh);
  if (item.multimesh) {
    mix(h, item.multimesh->version());
    mix(h, item.multimesh->visible_count());
    // A caster cut to the instances that reach the cascade casts another shadow with another
    // cut, though the cascade and the multimesh are as they were.
    if (item.instances) {
      mix(h, item.instances->size());
      mix_bytes(h, item.instances->data(), item.instances->size() * sizeof(uint32_t));
    }
  }
  if (item.material && item.material->kind() == Material::Kind::SHADER) {
    const auto& shm = static_cast<const ShaderMaterial&>(*item.material);
    mix(h, shm.shader.get());
    for (const auto& [name, value] : shm.parameters()) {
      mix_bytes(h, name.data(), name.size());
      std::visit(
          [&](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::shared_ptr<Texture>>) {
              mix(h, v.get());
              mix(h, v ? v->version() : 0);
            } else {
              mix(h, v);
            }
          },
          value);
    }
  }
}

}  // namespace

void ShadowMaps::release() {
  gl::delete_fbo(shadow_fbo_);
  gl::delete_tex(shadow_tex_);
  gl::delete_fbo(still_fbo_);
  gl::delete_tex(still_tex_);
  size_ = 0;
  // New textures start with undefined contents, so no memo may outlive the old ones.
  memo_ = {};
}

void ShadowMaps::prepare(int size) {
  // An unchanged size keeps the textures and memos, which is what lets still depth carry over
  // between frames.
  if (size == size_ && shadow_fbo_) return;
  release();
  size_ = size;
  glGenTextures(1, &still_tex_);
  glBindTexture(GL_TEXTURE_2D, still_tex_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
               GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glGenFramebuffers(1, &still_fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, still_fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, still_tex_, 0);
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
  glGenTextures(1, &shadow_tex_);
  glBindTexture(GL_TEXTURE_2D, shadow_tex_);
  // The depth format has to match the still texture's, or the depth blit in draw() fails.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
               GL_UNSIGNED_INT, nullptr);
  // Compared in the sampler: one fetch filters four texels.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &shadow_fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadow_tex_, 0);
  // Depth only: complete under 3.3 only without draw and read buffers.
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    log::error("el mapa de sombras no está completo ({0}x{0})", size);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Posed bodies, per-instance parameters, billboards (they turn with the camera) and shaders
// that follow time or globals.
bool ShadowMaps::caster_moves(const DrawItem& item) {
  // An item without a material counts as moving, which also lets the casts below dereference it.
  if (item.skin || item.instance_params || !item.material) return true;
  if (item.material->kind() == Material::Kind::STANDARD) {
    return static_cast<const StandardMaterial&>(*item.material).billboard !=
           BillboardMode::DISABLED;
  }
  const std::shared_ptr<Shader>& held = static_cast<const ShaderMaterial&>(*item.material).shader;
  const Shader* shader = held.get();
  if (!shader) return false;
  auto [it, fresh] = shader_moves_.try_emplace(shader);
  // The map is keyed by address, and a new shader may reuse a freed one's; the weak reference then
  // no longer locks to the held shader and the entry is worked out again.
  if (!fresh && it->second.shader.lock() != held) fresh = true;
  if (fresh) {
    if (shader_moves_.size() >= shader_moves_sweep_) {
      // The entry just added still has an empty weak reference and would look expired, so it is
      // spared by its key. The next sweep waits for twice the survivors, at least 64: 20 left
      // gives 64, 100 left gives 200.
      std::erase_if(shader_moves_,
                    [&](const auto& e) { return e.first != shader && e.second.shader.expired(); });
      shader_moves_sweep_ = std::max<size_t>(64, shader_moves_.size() * 2);
      it = shader_moves_.find(shader);
    }
    it->second.shader = held;
    // A plain substring search: LIFETIME also matches TIME. A false match only costs redraws.
    auto uses = [&](std::string_view name) {
      return shader->common_code.find(name) != std::string::npos ||
             shader->vertex_code.find(name) != std::string::npos ||
             shader->fragment_code.find(name) != std::string::npos;
    };
    bool moves = uses("TIME");
    for (const auto& [name, value] : globals::all()) moves = moves || uses(name);
    it->second.moves = moves;
  }
  return it->second.moves;
}

void ShadowMaps::draw(const SunShadow& sh, const std::function<void(const ShadowCascade&)>& begin,
                      const std::function<void(const std::vector<DrawItem>&)>& draw) {
  for (size_t ci = 0; ci < sh.cascades.size() && ci < memo_.size(); ++ci) {
    const ShadowCascade& c = sh.cascades[ci];
    still_.clear();
    moving_.clear();
    uint64_t digest = 14695981039346656037ull;
    for (const DrawItem& item : c.casters) {
      if (caster_moves(item)) {
        moving_.push_back(item);
      } else {
        still_.push_back(item);
        mix_caster(digest, item);
      }
    }
    CascadeMemo& memo = memo_[ci];
    const glm::ivec4& r = c.tile;
    glViewport(r.x, r.y, r.z, r.w);
    // The viewport does not limit glClear; the scissor rectangle, while its test is enabled, keeps
    // the clear inside this tile.
    glScissor(r.x, r.y, r.z, r.w);
    begin(c);
    if (!memo.valid || memo.digest != digest || memo.tile != r ||
        memo.view_projection != c.view_projection) {
      glBindFramebuffer(GL_FRAMEBUFFER, still_fbo_);
      glClear(GL_DEPTH_BUFFER_BIT);
      draw(still_);
      // The last false marks the atlas tile as out of date, so the copy below runs even with
      // nothing moving.
      memo = CascadeMemo{c.view_projection, r, digest, true, false};
    }
    // A mover that leaves needs one more copy to wipe its shadow: with it present atlas_still
    // becomes false, the next frame without it copies and sets true, and the frame after that
    // skips.
    if (memo.atlas_still && moving_.empty()) continue;  // the tile is as it should be
    glBindFramebuffer(GL_READ_FRAMEBUFFER, still_fbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, shadow_fbo_);
    // The copy overwrites the whole tile, so the atlas needs no clear. Blits take corners, not
    // sizes: a tile of (1024, 0, 1024, 1024) runs from (1024, 0) to (2048, 1024).
    glBlitFramebuffer(r.x, r.y, r.x + r.z, r.y + r.w, r.x, r.y, r.x + r.z, r.y + r.w,
                      GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo_);
    draw(moving_);
    memo.atlas_still = moving_.empty();
  }
}

}  // namespace zerav::render
