/*
 * Keeps RGBA8 images in memory, with bounds-checked pixel access and bilinear resizing, and moves
 * them to and from files through stb. Both decoders pass stb's buffer to from_stb, which copies it
 * into an Image and frees it. Texture::load adds a cache shared by all threads on top of
 * load_image.
 */
#include "engine/render/texture.hpp"

#include "engine/core/files.hpp"
#include "engine/core/log.hpp"

#include <stb_image.h>
#include <stb_image_write.h>
#include <glm/common.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

namespace zerav::render {

// Negative sizes become 0, giving an empty image without pixels.
Image::Image(int w, int h, glm::u8vec4 fill) : width(std::max(w, 0)), height(std::max(h, 0)) {
  pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  for (size_t i = 0; i < pixels.size(); i += 4) {
    pixels[i] = fill.r;
    pixels[i + 1] = fill.g;
    pixels[i + 2] = fill.b;
    pixels[i + 3] = fill.a;
  }
}

glm::u8vec4 Image::at(int x, int y) const {
  // Reading outside gives transparent black and writing outside does nothing, so callers may run
  // over the edges.
  if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
  const size_t i =
      (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
  return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
}

void Image::set(int x, int y, glm::u8vec4 c) {
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  const size_t i =
      (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
  pixels[i] = c.r;
  pixels[i + 1] = c.g;
  pixels[i + 2] = c.b;
  pixels[i + 3] = c.a;
}

glm::vec4 Image::color(int x, int y) const {
  return glm::vec4(at(x, y)) / 255.0f;
}

glm::vec4 Image::average(int x, int y, int w, int h) const {
  glm::vec4 sum(0.0f);
  int n = 0;
  // Only pixels inside the image are counted, so a rectangle half outside is not darkened; one
  // wholly outside gives zero.
  for (int j = std::max(y, 0); j < std::min(y + h, height); ++j) {
    for (int i = std::max(x, 0); i < std::min(x + w, width); ++i) {
      sum += color(i, j);
      ++n;
    }
  }
  return n > 0 ? sum / static_cast<float>(n) : sum;
}

Image Image::resized(int w, int h) const {
  Image out(w, h);
  if (empty() || out.empty()) return out;
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      // Maps pixel centres to pixel centres. From width 4 to 2, x = 0 gives 0.5, an even mix of
      // pixels 0 and 1, and x = 1 gives 2.5. Enlarging can give -0.25 at the edge, hence the
      // clamping in px. Four source pixels are read whatever the ratio, so a strong reduction
      // skips the pixels between.
      float sx =
          (static_cast<float>(x) + 0.5f) * static_cast<float>(width) / static_cast<float>(w) - 0.5f;
      float sy =
          (static_cast<float>(y) + 0.5f) * static_cast<float>(height) / static_cast<float>(h) -
          0.5f;
      int x0 = static_cast<int>(std::floor(sx)), y0 = static_cast<int>(std::floor(sy));
      float fx = sx - static_cast<float>(x0), fy = sy - static_cast<float>(y0);
      auto px = [&](int i, int j) {
        return color(std::clamp(i, 0, width - 1), std::clamp(j, 0, height - 1));
      };
      glm::vec4 c = (px(x0, y0) * (1 - fx) + px(x0 + 1, y0) * fx) * (1 - fy) +
                    (px(x0, y0 + 1) * (1 - fx) + px(x0 + 1, y0 + 1) * fx) * fy;
      // Adding 0.5 rounds to the nearest byte, as the conversion truncates.
      out.set(x, y, glm::u8vec4(glm::clamp(c * 255.0f + 0.5f, 0.0f, 255.0f)));
    }
  }
  return out;
}

namespace {

std::optional<Image> from_stb(unsigned char* data, int w, int h) {
  if (!data) return std::nullopt;
  Image img;
  img.width = w;
  img.height = h;
  img.pixels.assign(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  stbi_image_free(data);
  return img;
}

}  // namespace

std::optional<Image> decode_image(const uint8_t* data, size_t size) {
  // stb takes the length as an int, so larger buffers are refused before the cast.
  if (!data || size == 0 || size > static_cast<size_t>(INT32_MAX)) return std::nullopt;
  int w = 0, h = 0, n = 0;
  // The final 4 asks for RGBA whatever the file holds; n receives the file's own channel count and
  // is not used.
  unsigned char* px = stbi_load_from_memory(data, static_cast<int>(size), &w, &h, &n, 4);
  return from_stb(px, w, h);
}

std::optional<Image> load_image(const std::string& path) {
  int w = 0, h = 0, n = 0;
  unsigned char* px = stbi_load(path.c_str(), &w, &h, &n, 4);
  if (!px) {
    log::warn("imagen ilegible: {} ({})", path,
              stbi_failure_reason() ? stbi_failure_reason() : "?");
    return std::nullopt;
  }
  return from_stb(px, w, h);
}

bool save_png(const Image& image, const std::string& path) {
  if (image.empty()) return false;
  int ok = stbi_write_png(path.c_str(), image.width, image.height, 4, image.pixels.data(),
                          image.width * 4);
  if (!ok) log::warn("no se pudo guardar la imagen: {}", path);
  return ok != 0;
}

std::shared_ptr<Texture> Texture::from_image(Image image) {
  auto t = std::make_shared<Texture>();
  t->image = std::move(image);
  return t;
}

// The cache holds weak pointers: a texture lives as long as someone uses it, and is read again
// after that. Callers with the same path share one object, so a change made through one is seen by
// all.
std::shared_ptr<Texture> Texture::load(std::string_view relative_path) {
  static std::mutex mutex;
  static std::map<std::string, std::weak_ptr<Texture>, std::less<>> cache;
  // Held through the file reading too, so two threads asking for one path do not both decode it;
  // other loads wait meanwhile.
  std::lock_guard lock(mutex);
  if (auto it = cache.find(relative_path); it != cache.end()) {
    if (auto t = it->second.lock()) return t;
  }
  auto path = files::resource_path(relative_path);
  // A miss is not remembered, so a file that appears later is found by the next call.
  if (!path || !std::filesystem::exists(*path)) return nullptr;
  auto img = load_image(path->string());
  if (!img) return nullptr;
  auto t = from_image(std::move(*img));
  cache[std::string(relative_path)] = t;
  return t;
}

}  // namespace zerav::render
