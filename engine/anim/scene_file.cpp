/*
 * Writes a Model to a compact binary string and builds one back from it. The Encoder numbers the
 * materials and textures that the surfaces use, then writes textures, materials, meshes, skins,
 * skeletons, nodes and clips; the Decoder reads them in that same order, so a change to either
 * side needs its twin in the other. Links between sections are indices, with -1 for none. Read
 * errors are thrown as Bad inside the Decoder and become a null result in decode_scene.
 */
#include "engine/anim/scene_file.hpp"

#include "engine/core/files.hpp"
#include "engine/core/log.hpp"
#include "engine/render/texture.hpp"

#include <fmt/format.h>

#include <bit>
#include <cstring>
#include <map>
#include <stdexcept>

namespace zerav::anim {

// Numbers are copied to and from the file as they lie in memory, so the host's byte order is the
// file's.
static_assert(std::endian::native == std::endian::little, "the scene file is little-endian");

namespace {

// Sections: writer, reader, encode, decode.

constexpr char MAGIC[4] = {'Z', 'R', 'I', 'G'};

// Tells the reader which optional arrays follow the positions: normals, uvs and a four-weight skin
// give 1 + 4 + 8 = 13. HAS_SKIN8 is looked at only when HAS_SKIN is set too.
enum SurfaceFlag : uint8_t {
  HAS_NORMALS = 1,
  HAS_COLORS = 2,
  HAS_UVS = 4,
  HAS_SKIN = 8,
  HAS_SKIN8 = 16,
};

// --- Writer -------------------------------------------------------------------------------------

struct Writer {
  std::string out;
  template <class T>
  void raw(const T& v) {
    // Copies the object's bytes as they are, so T must be plain data without pointers, and
    // changing its layout changes the format.
    const auto* p = reinterpret_cast<const char*>(&v);
    out.append(p, sizeof(T));
  }
  void u8(uint8_t v) { raw(v); }
  void u32(uint32_t v) { raw(v); }
  void i32(int32_t v) { raw(v); }
  void f32(float v) { raw(v); }
  void count(size_t n) { u32(static_cast<uint32_t>(n)); }
  void text(const std::string& s) {
    count(s.size());
    out.append(s);
  }
  void vec3(const glm::vec3& v) { raw(v); }
  void vec4(const glm::vec4& v) { raw(v); }
  // Written member by member to fix the order as w, x, y, z, whatever order glm keeps them in
  // memory.
  void quat(const glm::quat& q) { f32(q.w), f32(q.x), f32(q.y), f32(q.z); }
  // Ten floats, 40 bytes; XFORM_BYTES must follow any change here.
  void xform(const BoneTransform& t) {
    vec3(t.position);
    quat(t.rotation);
    vec3(t.scale);
  }
  template <class T>
  void array(const std::vector<T>& v) {
    // No length is written here: the caller writes a count first, or the reader derives it from
    // other fields.
    if (v.empty()) return;
    out.append(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(T));
  }
};

// --- Reader -------------------------------------------------------------------------------------

struct Bad : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A cursor over bytes it does not own. Each read checks its size before moving `at`, so `at` never
// passes the end and left() cannot wrap below zero. The `what` strings end up in the error text.
struct Reader {
  std::string_view in;
  size_t at = 0;

  size_t left() const { return in.size() - at; }
  void need(size_t n, const char* what) {
    if (n > left()) throw Bad(fmt::format("truncado en {}", what));
  }
  template <class T>
  T raw(const char* what) {
    need(sizeof(T), what);
    T v;
    // memcpy, because a value can start at any offset; a text of odd length before it is enough to
    // break alignment.
    std::memcpy(&v, in.data() + at, sizeof(T));
    at += sizeof(T);
    return v;
  }
  uint8_t u8(const char* what) { return raw<uint8_t>(what); }
  uint32_t u32(const char* what) { return raw<uint32_t>(what); }
  int32_t i32(const char* what) { return raw<int32_t>(what); }
  float f32(const char* what) { return raw<float>(what); }
  // A count no larger than `limit`, whose elements of at least `min_bytes` each fit in what is
  // left: a hostile count cannot make us allocate more than the file holds.
  size_t count(uint32_t limit, size_t min_bytes, const char* what) {
    const uint32_t n = u32(what);
    if (n > limit) throw Bad(fmt::format("{}: {} supera el limite {}", what, n, limit));
    // Dividing avoids a product that could overflow: with 100 bytes left and at least 44 per
    // element, 100 / 44 = 2, so a count of 3 is refused.
    if (min_bytes > 0 && n > left() / min_bytes) throw Bad(fmt::format("truncado en {}", what));
    return n;
  }
  std::string text(const char* what) {
    const size_t n = count(scene_limits::MAX_TEXT, 1, what);
    std::string s(in.substr(at, n));
    at += n;
    return s;
  }
  glm::vec3 vec3(const char* what) { return raw<glm::vec3>(what); }
  glm::vec4 vec4(const char* what) { return raw<glm::vec4>(what); }
  glm::quat quat(const char* what) {
    // Separate declarators are evaluated left to right; the same reads placed as constructor
    // arguments would have no fixed order and could swap components.
    const float w = f32(what), x = f32(what), y = f32(what), z = f32(what);
    return glm::quat(w, x, y, z);
  }
  BoneTransform xform(const char* what) {
    BoneTransform t;
    t.position = vec3(what);
    t.rotation = quat(what);
    t.scale = vec3(what);
    return t;
  }
  template <class T>
  void array(std::vector<T>& v, size_t n, const char* what) {
    // Checked before the resize, so a short input fails without allocating the array.
    if (n > left() / sizeof(T)) throw Bad(fmt::format("truncado en {}", what));
    v.resize(n);
    if (n == 0) return;  // an empty vector has no storage to copy into
    std::memcpy(v.data(), in.data() + at, n * sizeof(T));
    at += n * sizeof(T);
  }
};

// --- Encode -------------------------------------------------------------------------------------

struct Encoder {
  Writer w;
  std::map<const render::Texture*, int> textures;
  std::vector<const render::Texture*> texture_list;
  std::map<const render::Material*, int> materials;
  std::vector<const render::StandardMaterial*> material_list;

  // Gives each material and texture an index in order of first use, so surfaces with materials A,
  // B, A get 0, 1, 0 and A is stored once. It must run before anything is written, as
  // write_materials and write_surface look their indices up here. Materials that are not
  // StandardMaterial, and textures with an empty image, get no entry and are written as -1.
  void gather(const Model& m) {
    for (const auto& mesh : m.meshes) {
      for (const auto& s : mesh->surfaces) {
        const auto* sm = dynamic_cast<const render::StandardMaterial*>(s.material.get());
        if (!sm || materials.count(sm)) continue;
        materials[sm] = static_cast<int>(material_list.size());
        material_list.push_back(sm);
        const render::Texture* t = sm->albedo_texture.get();
        if (t && !t->image.empty() && !textures.count(t)) {
          textures[t] = static_cast<int>(texture_list.size());
          texture_list.push_back(t);
        }
      }
    }
  }

  void write_textures() {
    w.count(texture_list.size());
    for (const auto* t : texture_list) {
      w.u32(static_cast<uint32_t>(t->image.width));
      w.u32(static_cast<uint32_t>(t->image.height));
      // The pixels carry no count: the reader expects width * height * 4 bytes, so an 8x4 image
      // must hold 128.
      w.array(t->image.pixels);
    }
  }

  void write_materials() {
    w.count(material_list.size());
    for (const auto* m : material_list) {
      w.vec4(m->albedo_color);
      const auto t = textures.find(m->albedo_texture.get());
      w.i32(t == textures.end() ? -1 : t->second);
      w.u8(m->vertex_color_use_as_albedo ? 1 : 0);
      w.f32(m->roughness);
      w.f32(m->metallic);
      w.f32(m->metallic_specular);
      w.u8(m->emission_enabled ? 1 : 0);
      w.vec3(m->emission);
      w.f32(m->emission_energy);
      // Enums go out as their numeric value, so reordering the enumerators would change what
      // existing files mean.
      w.u8(static_cast<uint8_t>(m->state.cull));
      w.u8(static_cast<uint8_t>(m->state.blend));
    }
  }

  void write_surface(const render::Surface& s) {
    w.u8(static_cast<uint8_t>(s.primitive));
    // This one count serves the positions and every optional array flagged below. Each array that
    // is present must have exactly n entries, or the reader loses its place.
    const size_t n = s.positions.size();
    w.count(n);
    uint8_t flags = 0;
    if (!s.normals.empty()) flags |= HAS_NORMALS;
    if (!s.colors.empty()) flags |= HAS_COLORS;
    if (!s.uvs.empty()) flags |= HAS_UVS;
    if (s.skin) flags |= HAS_SKIN;
    if (s.skin && s.skin->eight_weights()) flags |= HAS_SKIN8;
    w.u8(flags);
    w.array(s.positions);
    w.array(s.normals);
    w.array(s.colors);
    w.array(s.uvs);
    if (s.skin) {
      w.array(s.skin->joints);
      w.array(s.skin->weights);
      if (s.skin->eight_weights()) {
        w.array(s.skin->joints2);
        w.array(s.skin->weights2);
      }
    }
    w.count(s.indices.size());
    w.array(s.indices);
    // A null or ungathered material is not in the map and becomes -1.
    const auto m = materials.find(s.material.get());
    w.i32(m == materials.end() ? -1 : m->second);
  }

  void write_clip(const Clip& c) {
    w.text(c.name);
    w.f32(c.length);
    w.u8(static_cast<uint8_t>(c.loop));
    w.count(c.tracks.size());
    for (const auto& t : c.tracks) {
      w.u8(static_cast<uint8_t>(t.kind));
      w.text(t.bone);
      // The count of times also stands for the count of values, so a track needs one value per
      // time.
      w.count(t.times.size());
      w.array(t.times);
      // Rotations go one by one through quat() for the fixed component order; the other kinds are
      // copied in bulk.
      if (t.kind == TrackKind::ROTATION) {
        for (const auto& q : t.rot) w.quat(q);
      } else {
        w.array(t.vec);
      }
    }
  }

  std::string run(const Model& m) {
    w.out.append(MAGIC, 4);
    w.raw(SCENE_VERSION);
    gather(m);
    write_textures();
    write_materials();
    w.count(m.meshes.size());
    for (const auto& mesh : m.meshes) {
      w.count(mesh->surfaces.size());
      for (const auto& s : mesh->surfaces) write_surface(s);
    }
    w.count(m.skins.size());
    for (const auto& sk : m.skins) {
      w.count(sk->joints.size());
      for (size_t j = 0; j < sk->joints.size(); ++j) {
        w.text(sk->joints[j]);
        // A joint without an inverse bind gets the identity, so the reader can expect a matrix
        // after every joint name.
        w.raw(j < sk->inverse_binds.size() ? sk->inverse_binds[j] : glm::mat4(1.0f));
      }
    }
    w.count(m.skeletons.size());
    for (const auto& sk : m.skeletons) {
      w.count(sk.bones.size());
      for (const auto& b : sk.bones) {
        w.text(b.name);
        w.i32(b.parent);
        w.xform(b.rest);
      }
      // One byte says whether a pose follows. Its length is not stored, as the reader takes one
      // transform per bone, so a pose must be empty or match the bones.
      w.u8(sk.pose.empty() ? 0 : 1);
      for (const auto& p : sk.pose) w.xform(p);
    }
    w.count(m.nodes.size());
    for (const auto& n : m.nodes) {
      w.text(n.name);
      w.i32(n.parent);
      w.u8(static_cast<uint8_t>(n.kind));
      w.xform(n.transform);
      w.i32(n.mesh);
      w.i32(n.skin);
      w.i32(n.skeleton);
      w.text(n.bone);
    }
    w.count(m.clips.size());
    for (const auto& c : m.clips) write_clip(*c);
    // A member is not moved implicitly on return; the move avoids copying the whole file and
    // leaves this Encoder spent.
    return std::move(w.out);
  }
};

// --- Decode -------------------------------------------------------------------------------------

constexpr size_t XFORM_BYTES = 40;

// Rebuilds the Model section by section. `textures` and `materials` hold what was read so far, so
// that later sections can turn indices into shared pointers; this is why they are read first. Any
// failure throws, and the half-built model is released on the way out.
struct Decoder {
  Reader r;
  std::vector<std::shared_ptr<render::Texture>> textures;
  std::vector<std::shared_ptr<render::StandardMaterial>> materials;

  template <class E>
  E enum_at_most(uint8_t v, E last, const char* what) {
    // Rejects bytes above `last` before the cast, so callers must pass the enumerator with the
    // highest value; a new one added after it needs the call changed.
    if (v > static_cast<uint8_t>(last)) throw Bad(fmt::format("{}: valor {} no valido", what, v));
    return static_cast<E>(v);
  }

  void read_textures() {
    // The 8 is the two size fields, the least a texture entry can take.
    const size_t n = r.count(scene_limits::MAX_TEXTURES, 8, "texturas");
    for (size_t i = 0; i < n; ++i) {
      const uint32_t w = r.u32("textura"), h = r.u32("textura");
      if (w == 0 || h == 0 || w > scene_limits::MAX_TEXTURE_SIDE ||
          h > scene_limits::MAX_TEXTURE_SIDE) {
        throw Bad(fmt::format("textura de {}x{} no valida", w, h));
      }
      render::Image img;
      img.width = static_cast<int>(w);
      img.height = static_cast<int>(h);
      // The cast comes first so that the multiplication is done in size_t and not in 32 bits.
      r.array(img.pixels, static_cast<size_t>(w) * h * 4, "pixeles");
      textures.push_back(render::Texture::from_image(std::move(img)));
    }
  }

  void read_materials() {
    // An entry as written takes 16 + 4 + 1 + 12 + 1 + 12 + 4 + 2 = 52 bytes; 44 is only a floor
    // for the early check, and each field read checks itself again.
    const size_t n = r.count(scene_limits::MAX_MATERIALS, 44, "materiales");
    for (size_t i = 0; i < n; ++i) {
      auto m = std::make_shared<render::StandardMaterial>();
      m->albedo_color = r.vec4("material");
      const int32_t tex = r.i32("material");
      // With two textures the accepted values are -1, 0 and 1.
      if (tex < -1 || tex >= static_cast<int32_t>(textures.size())) {
        throw Bad(fmt::format("material {}: textura {} no valida", i, tex));
      }
      if (tex >= 0) m->albedo_texture = textures[static_cast<size_t>(tex)];
      m->vertex_color_use_as_albedo = r.u8("material") != 0;
      m->roughness = r.f32("material");
      m->metallic = r.f32("material");
      m->metallic_specular = r.f32("material");
      m->emission_enabled = r.u8("material") != 0;
      m->emission = r.vec3("material");
      m->emission_energy = r.f32("material");
      m->state.cull = enum_at_most(r.u8("material"), render::CullMode::DISABLED, "caras");
      m->state.blend = enum_at_most(r.u8("material"), render::BlendMode::ADD, "mezcla");
      materials.push_back(std::move(m));
    }
  }

  render::Surface read_surface() {
    render::Surface s;
    s.primitive = enum_at_most(r.u8("superficie"), render::PrimitiveType::LINES, "primitiva");
    // The bytes left are the real bound here: each vertex needs at least its 12-byte position.
    const size_t n = r.count(UINT32_MAX, 12, "vertices");
    const uint8_t flags = r.u8("superficie");
    r.array(s.positions, n, "posiciones");
    // These reads must keep the order of write_surface; an array whose flag is clear takes no
    // bytes and stays empty.
    if (flags & HAS_NORMALS) r.array(s.normals, n, "normales");
    if (flags & HAS_COLORS) r.array(s.colors, n, "colores");
    if (flags & HAS_UVS) r.array(s.uvs, n, "uv");
    if (flags & HAS_SKIN) {
      auto skin = std::make_shared<render::SurfaceSkin>();
      r.array(skin->joints, n, "huesos");
      r.array(skin->weights, n, "pesos");
      if (flags & HAS_SKIN8) {
        r.array(skin->joints2, n, "huesos");
        r.array(skin->weights2, n, "pesos");
      }
      s.skin = std::move(skin);
    }
    const size_t ni = r.count(UINT32_MAX, 4, "indices");
    r.array(s.indices, ni, "indices");
    const int32_t mat = r.i32("superficie");
    // The -1 case leaves the surface's material as a new Surface has it.
    if (mat < -1 || mat >= static_cast<int32_t>(materials.size())) {
      throw Bad(fmt::format("material {} no valido", mat));
    }
    if (mat >= 0) s.material = materials[static_cast<size_t>(mat)];
    return s;
  }

  std::shared_ptr<Clip> read_clip() {
    auto c = std::make_shared<Clip>();
    c->name = r.text("clip");
    c->length = r.f32("clip");
    c->loop = enum_at_most(r.u8("clip"), LoopMode::LINEAR, "bucle");
    // Nine bytes is the smallest track: the kind, the length of an empty bone name and the key
    // count, 1 + 4 + 4.
    const size_t nt = r.count(scene_limits::MAX_TRACKS, 9, "pistas");
    c->tracks.reserve(nt);
    for (size_t t = 0; t < nt; ++t) {
      Track tr;
      tr.kind = enum_at_most(r.u8("pista"), TrackKind::SCALE, "pista");
      tr.bone = r.text("pista");
      const size_t nk = r.count(UINT32_MAX, 16, "claves");
      r.array(tr.times, nk, "tiempos");
      if (tr.kind == TrackKind::ROTATION) {
        // Checks all the quaternions at once before reserving. The product cannot overflow,
        // because the count above already limited nk to a sixteenth of what was left.
        r.need(nk * 16, "rotaciones");
        tr.rot.reserve(nk);
        for (size_t k = 0; k < nk; ++k) tr.rot.push_back(r.quat("rotaciones"));
      } else {
        r.array(tr.vec, nk, "claves");
      }
      c->tracks.push_back(std::move(tr));
    }
    return c;
  }

  std::shared_ptr<Model> run(std::string* why) {
    auto m = std::make_shared<Model>();
    // Four bytes of magic and two of version. It has to come first, as the comparison below reads
    // the input directly instead of through the Reader.
    r.need(6, "cabecera");
    if (std::memcmp(r.in.data(), MAGIC, 4) != 0) throw Bad("no es una escena de zerav");
    r.at = 4;
    const auto version = r.raw<uint16_t>("version");
    // Only the exact version is accepted, so raising SCENE_VERSION makes files written earlier
    // unreadable unless a branch for them is added.
    if (version != SCENE_VERSION) throw Bad(fmt::format("version {} no admitida", version));
    read_textures();
    read_materials();
    const size_t nm = r.count(scene_limits::MAX_MESHES, 4, "mallas");
    for (size_t i = 0; i < nm; ++i) {
      auto mesh = std::make_shared<render::Mesh>();
      // Fourteen bytes is a surface without vertices or indices: primitive 1, vertex count 4,
      // flags 1, index count 4, material 4.
      const size_t ns = r.count(scene_limits::MAX_SURFACES, 14, "superficies");
      for (size_t s = 0; s < ns; ++s) mesh->add_surface(read_surface());
      m->meshes.push_back(std::move(mesh));
    }
    const size_t nskin = r.count(scene_limits::MAX_MESHES, 4, "pieles");
    for (size_t i = 0; i < nskin; ++i) {
      auto skin = std::make_shared<Skin>();
      // A joint takes at least 68 bytes: 4 for the name length and 64 for the matrix. The limit is
      // that of the render palette, not of the skeleton.
      const size_t nj = r.count(render::SkinPalette::MAX_BONES, 68, "articulaciones");
      for (size_t j = 0; j < nj; ++j) {
        skin->joints.push_back(r.text("articulacion"));
        skin->inverse_binds.push_back(r.raw<glm::mat4>("articulacion"));
      }
      m->skins.push_back(std::move(skin));
    }
    // The least a skeleton takes is its bone count and the pose flag, 4 + 1.
    const size_t nsk = r.count(scene_limits::MAX_NODES, 5, "esqueletos");
    for (size_t i = 0; i < nsk; ++i) {
      ModelSkeleton sk;
      const size_t nb = r.count(scene_limits::MAX_BONES, 4 + 4 + XFORM_BYTES, "huesos");
      for (size_t b = 0; b < nb; ++b) {
        Bone bone;
        bone.name = r.text("hueso");
        bone.parent = r.i32("hueso");
        bone.rest = r.xform("hueso");
        sk.bones.push_back(std::move(bone));
      }
      if (r.u8("pose") != 0) {
        r.need(nb * XFORM_BYTES, "pose");
        for (size_t b = 0; b < nb; ++b) sk.pose.push_back(r.xform("pose"));
      }
      m->skeletons.push_back(std::move(sk));
    }
    // The parts are name length, parent, kind, transform, the three indices and bone name length,
    // 65 bytes in all.
    const size_t nn = r.count(scene_limits::MAX_NODES, 4 + 4 + 1 + XFORM_BYTES + 12 + 4, "nodos");
    for (size_t i = 0; i < nn; ++i) {
      ModelNode n;
      n.name = r.text("nodo");
      // The parent and the indices below are taken as they come, since they may refer to anything
      // in the model; valid() judges them at the end.
      n.parent = r.i32("nodo");
      n.kind = enum_at_most(r.u8("nodo"), ModelNodeKind::ATTACHMENT, "tipo de nodo");
      n.transform = r.xform("nodo");
      n.mesh = r.i32("nodo");
      n.skin = r.i32("nodo");
      n.skeleton = r.i32("nodo");
      n.bone = r.text("nodo");
      m->nodes.push_back(std::move(n));
    }
    // Thirteen bytes is a clip without a name or tracks: name length 4, duration 4, loop 1, track
    // count 4.
    const size_t nc = r.count(scene_limits::MAX_CLIPS, 13, "clips");
    for (size_t i = 0; i < nc; ++i) m->clips.push_back(read_clip());
    // Bytes left over mean that the data and this reading order disagree, so the input is refused
    // even though every section was read.
    if (r.left() != 0) throw Bad(fmt::format("{} bytes de sobra al final", r.left()));
    std::string reason;
    // Runs last because it checks references across sections, which needs all of them loaded. Its
    // reason becomes the error text.
    if (!m->valid(&reason)) throw Bad(reason);
    (void)why;
    return m;
  }
};

}  // namespace

// Takes the model as it is: mesh, skin and clip pointers are followed without a null check and
// array lengths are not compared. A caller that is not sure of its model runs valid() first, as
// save_scene does.
std::string encode_scene(const Model& model) {
  Encoder e;
  return e.run(model);
}

// Null on failure, with the reason in `why` if one was given; on success `why` is left untouched.
// The bytes need to live only for the call, as everything kept is copied out of them.
std::shared_ptr<Model> decode_scene(std::string_view bytes, std::string* why) {
  Decoder d;
  d.r.in = bytes;
  try {
    return d.run(why);
  } catch (const Bad& e) {
    if (why) *why = e.what();
    return nullptr;
  } catch (const std::bad_alloc&) {
    // The counts are bounded by the input, but a large file can still exhaust memory; that too
    // becomes a null result.
    if (why) *why = "sin memoria";
    return nullptr;
  }
}

bool save_scene(const Model& model, const std::filesystem::path& path) {
  std::string why;
  // Checked before encoding, so an invalid model never reaches the path and a file already there
  // stays as it was.
  if (!model.valid(&why)) {
    log::warn("escena {}: no se guarda un modelo no valido: {}", path.string(), why);
    return false;
  }
  // The whole scene is built in memory before the file is touched.
  return files::write_atomic(path, encode_scene(model));
}

}  // namespace zerav::anim
