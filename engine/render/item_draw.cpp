#include "engine/render/renderer_impl.hpp"

#include "engine/render/shader_source.hpp"

#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <variant>

// Drawing the items of a pass: batching alike ones into instanced calls, their programs,
// geometry, material values and lights.

namespace zerav::render {

using gl::GpuMesh;
using gl::INSTANCE_FLOATS;
using gl::Program;
using gl::set_uniform;
using gl::to_linear;

namespace {

uint32_t standard_features(const StandardMaterial& m) {
  using namespace glsl;
  uint32_t f = 0;
  if (m.state.unshaded) f |= UNSHADED;
  if (m.albedo_texture) f |= ALBEDO_TEXTURE;
  if (m.vertex_color_use_as_albedo) f |= VERTEX_COLOR;
  if (m.distance_fade) f |= DISTANCE_FADE;
  if (m.rim_enabled) f |= RIM;
  switch (m.billboard) {
    case BillboardMode::DISABLED:
      break;
    case BillboardMode::ENABLED:
      f |= BILLBOARD_ENABLED;
      break;
    case BillboardMode::FIXED_Y:
      f |= BILLBOARD_FIXED_Y;
      break;
    case BillboardMode::PARTICLES:
      f |= BILLBOARD_PARTICLES;
      break;
  }
  if (m.billboard_keep_scale) f |= KEEP_SCALE;
  if (m.state.blend == BlendMode::ADD) f |= ADDITIVE;
  if (m.normal_enabled && m.normal_texture) f |= NORMAL_MAP;
  if (m.uv1_triplanar) f |= TRIPLANAR;
  if (m.roughness >= 0.6f) f |= ROUGH;
  return f;
}

}  // namespace

namespace {

// A palette the vertex stage can take, or none.
size_t bones_of(const DrawItem& item) {
  if (!item.skin) return 0;
  const size_t n = item.skin->matrices.size();
  return n <= SkinPalette::MAX_BONES ? n : 0;
}

// Items drawn as instances of one call: same surface, material and winding, nothing of their
// own (overlays, parameters, an opacity of their own); skinned items also need palettes of one
// size, which the call reads one after another. Blended items next to each other in the drawing
// order may be instances too: a call's instances draw and blend one after another.
bool batchable(const DrawItem& a, const DrawItem& b) {
  if ((a.skin != nullptr) != (b.skin != nullptr)) return false;
  if (a.skin && (bones_of(a) == 0 || bones_of(a) != bones_of(b))) return false;
  if (a.transparent != b.transparent || (a.transparent && a.transparency != b.transparency))
    return false;
  return !a.multimesh && !b.multimesh && !a.ranges && !b.ranges && !a.overlay && !b.overlay &&
         !a.instance_params && !b.instance_params && a.mesh == b.mesh && a.surface == b.surface &&
         a.material == b.material && a.priority == b.priority &&
         (glm::determinant(glm::mat3(a.transform)) < 0.0f) ==
             (glm::determinant(glm::mat3(b.transform)) < 0.0f);
}

constexpr size_t MAX_BATCH = 4096;
// Metres a draw's box is grown by before its cascades are told (leaves and grass sway).
constexpr float SHADOW_BOX_MARGIN = 0.5f;

}  // namespace

void Renderer::Impl::draw_items(const std::vector<DrawItem>& items, bool batch, size_t piece) {
  if (!batch) {
    for (const auto& item : items) draw_item(item, nullptr, 0);
    return;
  }
  size_t draws = 0, handed = 0;
  for (size_t i = 0; i < items.size();) {
    if (piece > 0 && draws - handed >= piece && draws % PIECE_CHECK == 0 && !rasterizer_busy()) {
      hand_over_piece();
      handed = draws;
    }
    ++draws;
    size_t j = i + 1;
    // Skinned instances share the one bone block.
    const size_t palette = bones_of(items[i]);
    const size_t most =
        palette > 0 ? std::max<size_t>(1, SkinPalette::MAX_BONES / palette) : MAX_BATCH;
    while (j < items.size() && j - i < most && batchable(items[i], items[j])) ++j;
    draw_item(items[i], &items[i], j - i);
    i = j;
  }
}

// Whether work handed to the GL (this thread's pieces, the frames being finished) is still
// being drawn.
bool Renderer::Impl::rasterizer_busy() {
  const auto pending = [](GLsync s) {
    return s && glClientWaitSync(s, 0, 0) == GL_TIMEOUT_EXPIRED;
  };
  return pending(piece_fence) || pipeline.busy();
}

void Renderer::Impl::hand_over_piece() {
  if (piece_fence) glDeleteSync(piece_fence);
  piece_fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  glFlush();
}

// The program an item draws with, for its material and how it is instanced.
Program* Renderer::Impl::item_program(const Material& mat, bool instanced, uint32_t skin_features,
                                      uint32_t point_lights, uint32_t shadow) {
  uint32_t features = (instanced ? uint32_t{glsl::INSTANCED} : 0u) | skin_features;
  if (pass.depth) features |= glsl::DEPTH_PASS;
  // Unlit and depth programs take no light. Billboards turn away from the box they were
  // placed by, so they keep every cascade.
  constexpr uint32_t billboards =
      glsl::BILLBOARD_ENABLED | glsl::BILLBOARD_FIXED_Y | glsl::BILLBOARD_PARTICLES;
  const auto lit = [&](uint32_t f) {
    if (f & (glsl::DEPTH_PASS | glsl::UNSHADED)) return f;
    return f | glsl::point_light_features(point_lights) | ((f & billboards) ? 0u : shadow);
  };
  if (mat.kind() == Material::Kind::STANDARD) {
    features |= standard_features(static_cast<const StandardMaterial&>(mat));
    return programs.standard(lit(features));
  }
  const auto& shm = static_cast<const ShaderMaterial&>(mat);
  if (!shm.shader) return nullptr;
  const RenderState rs = mat.render_state();
  features |= glsl::SHADER_MATERIAL;
  if (rs.unshaded) features |= glsl::UNSHADED;
  if (rs.blend == BlendMode::ADD) features |= glsl::ADDITIVE;
  return programs.shader(*shm.shader, lit(features));
}

// The vertex array of an item and how many instances it draws; 0 when nothing to draw.
GLuint Renderer::Impl::item_geometry(const DrawItem& item, GpuMesh::Part& part,
                                     const DrawItem* batch, size_t batch_count, size_t& instances) {
  instances = 1;
  if (batch && batch_count > 1) {
    instances = batch_count;
    stream_data.resize(batch_count * INSTANCE_FLOATS);
    for (size_t i = 0; i < batch_count; ++i) {
      float* d = &stream_data[i * INSTANCE_FLOATS];
      std::memcpy(d, glm::value_ptr(batch[i].transform), 16 * sizeof(float));
      d[16] = d[17] = d[18] = d[19] = 1.0f;
      d[20] = d[21] = d[22] = d[23] = 0.0f;
    }
    glBindBuffer(GL_ARRAY_BUFFER, stream_buffer);
    const auto bytes = static_cast<GLsizeiptr>(stream_data.size() * sizeof(float));
    glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);  // orphan the last batch
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, stream_data.data());
    return uploads.batch_vao(part);
  }
  if (item.multimesh && item.instances) {
    // Some of the instances: streamed like a batch, each with its own colour and data.
    const MultiMesh& mm = *item.multimesh;
    instances = item.instances->size();
    if (instances == 0) return 0;
    stream_data.resize(instances * INSTANCE_FLOATS);
    const bool identity = item.transform == glm::mat4(1.0f);
    for (size_t i = 0; i < instances; ++i) {
      const size_t k = (*item.instances)[i];
      float* d = &stream_data[i * INSTANCE_FLOATS];
      write_placed(d, item.transform, identity, mm.transforms()[k]);
      const glm::vec4 c = mm.use_colors ? mm.colors()[k] : glm::vec4(1.0f);
      std::memcpy(d + 16, glm::value_ptr(c), 4 * sizeof(float));
      const glm::vec4 u = mm.use_custom_data ? mm.custom_data()[k] : glm::vec4(0.0f);
      std::memcpy(d + 20, glm::value_ptr(u), 4 * sizeof(float));
    }
    glBindBuffer(GL_ARRAY_BUFFER, stream_buffer);
    const auto bytes = static_cast<GLsizeiptr>(stream_data.size() * sizeof(float));
    glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, stream_data.data());
    return uploads.batch_vao(part);
  }
  if (item.multimesh) {
    instances = item.multimesh->visible_count();
    if (instances == 0) return 0;
    return uploads.multimesh_vao(*item.multimesh, item.surface, item.transform);
  }
  return part.vao;
}

void Renderer::Impl::bind_material(Program& prog, const Material& mat) {
  if (mat.kind() == Material::Kind::STANDARD) {
    if (pass.depth) return;  // depth alone needs none of it
    const auto& sm = static_cast<const StandardMaterial&>(mat);
    const glm::vec4 albedo(to_linear(glm::vec3(sm.albedo_color)), sm.albedo_color.a);
    glUniform4fv(prog.albedo_color, 1, glm::value_ptr(albedo));
    glUniform1f(prog.roughness, sm.roughness);
    glUniform1f(prog.metallic, sm.metallic);
    glUniform1f(prog.metallic_specular, sm.metallic_specular);
    const glm::vec3 em =
        sm.emission_enabled ? to_linear(sm.emission) * sm.emission_energy : glm::vec3(0.0f);
    glUniform3fv(prog.emission, 1, glm::value_ptr(em));
    glUniform1f(prog.rim, sm.rim);
    glUniform1f(prog.rim_tint, sm.rim_tint);
    glUniform2f(prog.fade_range, sm.distance_fade_min, sm.distance_fade_max);
    glUniform1f(prog.normal_scale, sm.normal_scale);
    glUniform3fv(prog.uv1_scale, 1, glm::value_ptr(sm.uv1_scale));
    glUniform3fv(prog.uv1_offset, 1, glm::value_ptr(sm.uv1_offset));
    glUniform1f(prog.triplanar_sharpness, sm.uv1_triplanar_sharpness);
    if (prog.normal_texture >= 0) {
      glActiveTexture(GL_TEXTURE1);
      glBindTexture(GL_TEXTURE_2D, uploads.texture(sm.normal_texture.get(), settings.anisotropy));
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, uploads.texture(sm.albedo_texture.get(), settings.anisotropy));
    return;
  }
  const auto& shm = static_cast<const ShaderMaterial&>(mat);
  for (const auto& u : shm.shader->uniforms) {
    if (u.type == UniformType::SAMPLER2D) continue;
    auto v = shm.get_shader_parameter(u.name);
    if (v) set_uniform(prog.location(u.name), *v);
  }
  for (const auto& [name, unit] : prog.sampler_units) {
    auto v = shm.get_shader_parameter(name);
    const Texture* tex = nullptr;
    if (v) {
      if (auto* tp = std::get_if<std::shared_ptr<Texture>>(&*v)) tex = tp->get();
    }
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    glBindTexture(GL_TEXTURE_2D, uploads.texture(tex, settings.anisotropy));
  }
  glActiveTexture(GL_TEXTURE0);
}

void Renderer::Impl::bind_instance_params(Program& prog, const ParamMap& params) {
  for (const auto& [name, value] : params) {
    if (auto* tp = std::get_if<std::shared_ptr<Texture>>(&value)) {
      for (const auto& [sname, unit] : prog.sampler_units) {
        if (sname != name) continue;
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        glBindTexture(GL_TEXTURE_2D, uploads.texture(tp->get(), settings.anisotropy));
      }
      continue;
    }
    set_uniform(prog.location(name), value);
  }
  glActiveTexture(GL_TEXTURE0);
}

void Renderer::Impl::use_program(Program& prog) {
  if (&prog != pass.program) {
    glUseProgram(prog.id);
    pass.program = &prog;
    pass.material = nullptr;
  }
  if (prog.globals_frame != frame_number) {
    prog.globals_frame = frame_number;
    for (const auto& [name, value] : globals::all()) set_uniform(prog.location(name), value);
  }
  if (pass.depth && prog.shadow_cascade_id != pass.cascade) {
    prog.shadow_cascade_id = pass.cascade;
    glUniformMatrix4fv(prog.shadow_vp, 1, GL_FALSE, glm::value_ptr(pass.cascade_vp));
  }
}

// `batch` items (all alike, see batchable) are drawn as instances of the first.
void Renderer::Impl::draw_item(const DrawItem& item, const DrawItem* batch, size_t batch_count) {
  if (!item.mesh || !item.material) return;
  if (item.surface >= item.mesh->surfaces.size()) return;
  const Material& mat = *item.material;
  const bool batched = batch && batch_count > 1;
  // Geometry first: a surface that cannot be drawn costs no state changes.
  GpuMesh::Part* part = uploads.mesh_part(*item.mesh, item.surface);
  if (!part) return;
  // A batch of skinned items reads its palettes one after another; without a usable palette
  // the surface draws at rest.
  const bool skinned = item.skin && part->skinned && !item.multimesh &&
                       !item.skin->matrices.empty() &&
                       item.skin->matrices.size() <= SkinPalette::MAX_BONES;
  const uint32_t skin_features = skinned
                                     ? (glsl::SKINNED | (part->skin8 ? uint32_t{glsl::SKIN8} : 0u) |
                                        (part->skin_rigid ? uint32_t{glsl::SKIN_RIGID} : 0u))
                                     : 0u;
  // The point lights that reach the draw (a batch: any of its items).
  uint32_t light_mask = item.light_mask;
  for (size_t i = 1; batched && i < batch_count; ++i) light_mask |= batch[i].light_mask;
  light_mask &= (1u << point_light_count) - 1u;
  const uint32_t lights =
      std::min<uint32_t>(static_cast<uint32_t>(std::popcount(light_mask)), Frame::MAX_ITEM_LIGHTS);
  Program* prog = item_program(
      mat, item.multimesh || batched, skin_features, lights,
      pass.depth ? 0u : shadow_features(batched ? batch : &item, batched ? batch_count : 1));
  if (!prog) return;
  size_t instances = 1;
  const GLuint vao = item_geometry(item, *part, batch, batch_count, instances);
  if (!vao) return;
  use_program(*prog);
  if (skinned && batched) {
    batch_palettes.clear();
    for (size_t i = 0; i < batch_count; ++i) batch_palettes.push_back(batch[i].skin);
    bones.use(batch_palettes.data(), batch_palettes.size());
    glUniform1i(prog->location("zerav_bone_stride"),
                static_cast<GLint>(item.skin->matrices.size()));
  } else if (skinned) {
    bones.use(*item.skin);
    glUniform1i(prog->location("zerav_bone_stride"), 0);
  }
  if (pass.material != &mat || pass.params_dirty) {
    pass.material = &mat;
    pass.params_dirty = false;
    bind_material(*prog, mat);
  }
  if (item.instance_params && !item.instance_params->empty()) {
    bind_instance_params(*prog, *item.instance_params);
    pass.params_dirty = true;  // the next draw puts the material's values back
  }
  if (prog->lights >= 0)
    bind_lights(*prog, light_mask, glsl::point_slots(glsl::point_light_features(lights)));
  // Instanced programs read the whole transform per instance.
  if (!item.multimesh && !batched) {
    glUniformMatrix4fv(prog->model, 1, GL_FALSE, glm::value_ptr(item.transform));
  }
  glUniform4f(prog->instance_color, 1, 1, 1, 1);
  glUniform1f(prog->alpha_scale, std::clamp(1.0f - item.transparency, 0.0f, 1.0f));

  const RenderState rs = mat.render_state();
  if (pass.depth) {
    state.apply(BlendMode::OPAQUE, rs.cull, true, true, false);
  } else {
    BlendMode blend = rs.blend;
    if (item.transparent && blend == BlendMode::OPAQUE) blend = BlendMode::ALPHA;
    const bool depth_write = blend == BlendMode::OPAQUE && rs.depth_write;
    state.apply(blend, rs.cull, rs.depth_test, depth_write, item.overlay);
  }
  state.front_face(glm::determinant(glm::mat3(item.transform)) < 0.0f);
  submit(*part, vao, item.multimesh || batched, instances, item.ranges.get());
}

// Where a draw (`count` alike items) lies among the sun's cascades (glsl::SHADOW_BEYOND,
// glsl::SHADOW_ONE_CASCADE), from the view depths of its boxes; 0 when it may reach several. A
// pixel's shadow is left alone only where the programs would give the same: past the shadow
// distance the shadow has faded out, and past a split (or short of its blend band) the pick
// always falls on the same cascade. The boxes are grown a little for what vertex stages sway.
uint32_t Renderer::Impl::shadow_features(const DrawItem* items, size_t count) const {
  if (shadow_cascades == 0) return 0;
  float near = std::numeric_limits<float>::max(), far = std::numeric_limits<float>::lowest();
  for (size_t i = 0; i < count; ++i) {
    const DrawItem& it = items[i];
    if (it.skin || !it.mesh) return 0;  // posed away from its rest box
    const Aabb local = it.multimesh ? it.multimesh->aabb() : it.mesh->aabb();
    if (local.empty()) return 0;
    // The box in view space: its depths run from -max.z to -min.z.
    const Aabb seen =
        local.transformed(it.transform).grown(SHADOW_BOX_MARGIN).transformed(shadow_view);
    near = std::min(near, -seen.max.z);
    far = std::max(far, -seen.min.z);
  }
  if (near >= shadow_reach) return glsl::SHADOW_BEYOND;
  for (size_t k = 0; k < shadow_cascades; ++k) {
    const float begin = k == 0 ? 0.0f : shadow_ends[k - 1];
    // Past the split before it, every pixel takes this cascade; short of its own split's blend
    // band, none takes the next.
    const bool after = k == 0 || near > begin;
    const float end = shadow_ends[k] - (shadow_blend ? (shadow_ends[k] - begin) * 0.15f : 0.0f);
    const bool before = k + 1 == shadow_cascades || far < end;
    if (after && before) {
      return glsl::SHADOW_ONE_CASCADE | (static_cast<uint32_t>(k) << glsl::SHADOW_CASCADE_SHIFT);
    }
  }
  return 0;
}

// The draw's point lights into the program's `slots`: the frame's lights of `mask`, the first
// of them; slots left over get no reach.
void Renderer::Impl::bind_lights(Program& prog, uint32_t mask, uint32_t slots) {
  std::array<glm::vec4, 2 * Frame::MAX_ITEM_LIGHTS> data{};
  uint32_t n = 0;
  mask &= (1u << point_light_count) - 1u;
  for (size_t i = 0; mask != 0 && n < slots; ++i, mask >>= 1) {
    if (!(mask & 1u)) continue;
    data[2 * n] = point_light_data[2 * i];
    data[2 * n + 1] = point_light_data[2 * i + 1];
    ++n;
  }
  glUniform4fv(prog.lights, static_cast<GLsizei>(2 * slots), glm::value_ptr(data[0]));
}

void Renderer::Impl::submit(const GpuMesh::Part& part, GLuint vao, bool instanced, size_t instances,
                            const std::vector<glm::uvec2>* ranges) {
  glBindVertexArray(vao);
  if (ranges && part.indexed && part.mode == GL_TRIANGLES) {
    // Some runs of the index list: one call for all of them when there is one instance (a
    // plain draw reads the first instance's attributes).
    range_counts.clear();
    range_offsets.clear();
    size_t indices = 0;
    for (const glm::uvec2& r : *ranges) {
      if (r.y == 0 || r.x + r.y > static_cast<uint32_t>(part.count)) continue;
      range_counts.push_back(static_cast<GLsizei>(r.y));
      range_offsets.push_back(reinterpret_cast<const void*>(size_t{r.x} * sizeof(uint32_t)));
      indices += r.y;
    }
    if (range_counts.empty()) return;
    if (instances == 1) {
      glMultiDrawElements(part.mode, range_counts.data(), GL_UNSIGNED_INT, range_offsets.data(),
                          static_cast<GLsizei>(range_counts.size()));
    } else {
      for (size_t i = 0; i < range_counts.size(); ++i) {
        glDrawElementsInstanced(part.mode, range_counts[i], GL_UNSIGNED_INT, range_offsets[i],
                                static_cast<GLsizei>(instances));
      }
    }
    ++stats->draw_calls;
    stats->triangles += indices / 3 * instances;
    return;
  }
  if (instanced) {
    if (part.indexed) {
      glDrawElementsInstanced(part.mode, part.count, GL_UNSIGNED_INT, nullptr,
                              static_cast<GLsizei>(instances));
    } else {
      glDrawArraysInstanced(part.mode, 0, part.count, static_cast<GLsizei>(instances));
    }
  } else if (part.indexed) {
    glDrawElements(part.mode, part.count, GL_UNSIGNED_INT, nullptr);
  } else {
    glDrawArrays(part.mode, 0, part.count);
  }
  ++stats->draw_calls;
  stats->triangles += part.triangles * instances;
}

}  // namespace zerav::render
