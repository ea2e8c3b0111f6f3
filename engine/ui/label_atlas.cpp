/*
 * Packs small images into shared square texture pages and hands out counted places in them.
 * LabelAtlas::add rounds an image up to whole cells, asks Impl::take for a span on a shelf, copies
 * the pixels in and returns a Place whose deleter calls give_back, so dropping the last reference
 * frees the span. material hands out one cached material per page and drawing state. One mutex
 * guards pages, materials and the count; it is not recursive, so the last reference to a Place
 * must not be dropped while it is held.
 */
#include "engine/ui/label_atlas.hpp"

#include <algorithm>
#include <map>
#include <mutex>
#include <tuple>
#include <utility>
#include <vector>

namespace zerav::ui {

namespace {

int cells_of(int pixels) {
  // Rounds up to a multiple of CELL: 100 pixels give (100 + 15) / 16 * 16 = 112, while 96 stays
  // 96.
  return (pixels + LabelAtlas::CELL - 1) / LabelAtlas::CELL * LabelAtlas::CELL;
}

}  // namespace

struct LabelAtlas::Impl {
  // A row of cells of one height; `free` holds its unused spans (x, width), in x order.
  struct Shelf {
    int y = 0, height = 0;
    std::vector<std::pair<int, int>> free;
  };
  struct Page {
    std::shared_ptr<render::Texture> texture;
    std::vector<Shelf> shelves;
    int next_y = 0;
  };
  using MaterialKey = std::tuple<int, bool, bool, int, int>;

  std::mutex lock;
  std::vector<Page> pages;
  std::map<MaterialKey, std::shared_ptr<render::StandardMaterial>> materials;
  size_t used = 0;

  Page& new_page() {
    Page p;
    p.texture = render::Texture::from_image(render::Image(PAGE, PAGE, {0, 0, 0, 0}));
    p.texture->mipmaps = true;
    p.texture->repeat = false;
    p.texture->filter = render::TextureFilter::LINEAR;
    // Growing the vector can move the pages, so a Page reference taken before this call must not
    // be used after it.
    pages.push_back(std::move(p));
    return pages.back();
  }

  // A free span of `w` on a shelf `h` tall: its page, shelf and x; false when no page has room
  // and a new page would not either.
  bool take(int w, int h, int& page, int& shelf, int& x) {
    if (w > PAGE || h > PAGE) return false;
    // The size is read again on each pass: once the existing pages are full, the step at
    // pages.size() adds a page, and that one has room because w and h passed the check above.
    for (size_t pi = 0; pi <= pages.size(); ++pi) {
      if (pi == pages.size()) new_page();
      Page& p = pages[pi];
      for (size_t si = 0; si < p.shelves.size(); ++si) {
        Shelf& s = p.shelves[si];
        if (s.height != h) continue;
        for (auto& [fx, fw] : s.free) {
          if (fw < w) continue;
          x = fx;
          fx += w;
          fw -= w;
          // x was copied out first, since this erase leaves fx and fw dangling.
          if (fw == 0) std::erase_if(s.free, [](const auto& span) { return span.second == 0; });
          page = static_cast<int>(pi);
          shelf = static_cast<int>(si);
          return true;
        }
      }
      if (p.next_y + h <= PAGE) {
        // The new shelf starts with the label at x 0 and the rest free: a width of 112 leaves the
        // span (112, 912).
        p.shelves.push_back({p.next_y, h, {{w, PAGE - w}}});
        if (w == PAGE) p.shelves.back().free.clear();
        p.next_y += h;
        page = static_cast<int>(pi);
        shelf = static_cast<int>(p.shelves.size() - 1);
        x = 0;
        return true;
      }
    }
    return false;
  }

  // Puts a span back in x order and merges it with its neighbours. With (0, 32) and (64, 960)
  // free, returning x 32, width 32 first joins the right span to make (32, 992), then the left to
  // make (0, 1024).
  void give_back(int page, int shelf, int x, int w) {
    std::lock_guard hold(lock);
    Shelf& s = pages[static_cast<size_t>(page)].shelves[static_cast<size_t>(shelf)];
    auto at = std::lower_bound(s.free.begin(), s.free.end(), std::pair{x, 0});
    at = s.free.insert(at, {x, w});
    // Joined with the spans on either side, so wide labels find room again.
    if (at + 1 != s.free.end() && at->first + at->second == (at + 1)->first) {
      at->second += (at + 1)->second;
      s.free.erase(at + 1);
    }
    if (at != s.free.begin() && (at - 1)->first + (at - 1)->second == at->first) {
      (at - 1)->second += at->second;
      s.free.erase(at);
    }
    --used;
  }
};

LabelAtlas::LabelAtlas() : impl_(std::make_shared<Impl>()) {}
LabelAtlas::~LabelAtlas() = default;

LabelAtlas& LabelAtlas::shared() {
  // Never destroyed, as the kit's caches: its textures must not go after the renderer at exit.
  static auto* atlas = new LabelAtlas;
  return *atlas;
}

std::shared_ptr<const LabelAtlas::Place> LabelAtlas::add(const render::Image& image,
                                                         glm::u8vec4 clear) {
  if (image.empty()) return nullptr;
  const int w = cells_of(image.width), h = cells_of(image.height);
  std::lock_guard hold(impl_->lock);
  int page = 0, shelf = 0, x = 0;
  if (!impl_->take(w, h, page, shelf, x)) return nullptr;
  Impl::Page& p = impl_->pages[static_cast<size_t>(page)];
  const int y = p.shelves[static_cast<size_t>(shelf)].y;
  render::Image& dst = p.texture->image;
  for (int row = 0; row < h; ++row) {
    uint8_t* out = &dst.pixels[(static_cast<size_t>(y + row) * PAGE + x) * 4];
    for (int col = 0; col < w; ++col, out += 4) {
      const bool inside = row < image.height && col < image.width;
      const uint8_t* in =
          inside ? &image.pixels[(static_cast<size_t>(row) * image.width + col) * 4] : nullptr;
      // Every pixel of the span is written, so nothing of an earlier label remains after reuse.
      for (int k = 0; k < 4; ++k) out[k] = inside ? in[k] : clear[k];
    }
  }
  p.texture->changed();
  ++impl_->used;
  // A weak reference lets a Place outlive the atlas: its deleter then finds no Impl and only frees
  // the Place.
  const std::weak_ptr<Impl> owner = impl_;
  auto* place = new Place;
  place->texture = p.texture;
  place->page = page;
  place->uv0 = glm::vec2(static_cast<float>(x), static_cast<float>(y)) / static_cast<float>(PAGE);
  place->uv1 =
      glm::vec2(static_cast<float>(x + image.width), static_cast<float>(y + image.height)) /
      static_cast<float>(PAGE);
  return std::shared_ptr<const Place>(place, [owner, page, shelf, x, w](const Place* gone) {
    if (auto atlas = owner.lock()) atlas->give_back(page, shelf, x, w);
    delete gone;
  });
}

std::shared_ptr<render::StandardMaterial> LabelAtlas::material(int page, bool depth_test,
                                                               bool double_sided,
                                                               int render_priority,
                                                               render::BillboardMode billboard) {
  std::lock_guard hold(impl_->lock);
  if (page < 0 || static_cast<size_t>(page) >= impl_->pages.size()) return nullptr;
  // The map keeps its materials for as long as Impl lives, and callers with an equal key get the
  // same object, so a change to it shows on all their labels.
  auto& m = impl_->materials[{page, depth_test, double_sided, render_priority,
                              static_cast<int>(billboard)}];
  if (!m) {
    m = std::make_shared<render::StandardMaterial>();
    m->albedo_texture = impl_->pages[static_cast<size_t>(page)].texture;
    m->state.unshaded = true;
    m->state.blend = render::BlendMode::ALPHA;
    m->state.cull = double_sided ? render::CullMode::DISABLED : render::CullMode::BACK;
    m->state.depth_test = depth_test;
    m->state.render_priority = render_priority;
    m->billboard = billboard;
    m->billboard_keep_scale = true;
  }
  return m;
}

size_t LabelAtlas::cells() const {
  std::lock_guard hold(impl_->lock);
  return impl_->used;
}

size_t LabelAtlas::pages() const {
  std::lock_guard hold(impl_->lock);
  return impl_->pages.size();
}

}  // namespace zerav::ui
