// Images (RGBA8 pixels on the CPU) and textures built from them: loaded with stb_image,
// filled pixel by pixel, saved as PNG.
#pragma once

#include "engine/render/resource.hpp"

#include <glm/vec4.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zerav::render {

// Rows top to bottom, four bytes per pixel (R, G, B, A).
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;

  Image() = default;
  Image(int w, int h, glm::u8vec4 fill = {0, 0, 0, 255});
  bool empty() const { return width <= 0 || height <= 0; }
  glm::u8vec4 at(int x, int y) const;
  void set(int x, int y, glm::u8vec4 c);
  // Pixel colour as floats 0..1.
  glm::vec4 color(int x, int y) const;
  // Average colour of a rectangle (clipped to the image).
  glm::vec4 average(int x, int y, int w, int h) const;
  // The image at another size, bilinear.
  Image resized(int w, int h) const;
};

// Reads PNG, JPG and the other formats of stb_image; nullopt (and a log line) when the file is
// missing or not an image.
std::optional<Image> load_image(const std::string& path);
std::optional<Image> decode_image(const uint8_t* data, size_t size);
bool save_png(const Image& image, const std::string& path);

enum class TextureFilter : uint8_t { NEAREST, LINEAR };

class Texture : public Resource {
 public:
  Image image;
  TextureFilter filter = TextureFilter::LINEAR;
  bool mipmaps = true;
  bool repeat = true;

  static std::shared_ptr<Texture> from_image(Image image);
  // Loads from the resource root and caches by path; null when missing (no log: optional
  // textures are common).
  static std::shared_ptr<Texture> load(std::string_view relative_path);
};

}  // namespace zerav::render
