// Resources (meshes, textures, shaders) are CPU data first. The GL back end keeps what it
// uploaded in a slot on the resource and uploads again when the version moves on.
#pragma once

#include <cstdint>
#include <memory>

namespace zerav::render {

// What the GL back end keeps for one resource; its destructor hands the GL names back to the
// back end, which deletes them while its context is current.
struct GpuSlot {
  virtual ~GpuSlot() = default;
};

class Resource {
 public:
  Resource() = default;
  // Copies are new resources: they share no upload with the original.
  Resource(const Resource&) : version_(1) {}
  Resource& operator=(const Resource&) {
    changed();
    return *this;
  }
  virtual ~Resource() = default;

  // Call after changing the CPU data so the next draw uploads it again.
  void changed() { ++version_; }
  uint64_t version() const { return version_; }

  // Back end only.
  mutable std::unique_ptr<GpuSlot> gpu;
  mutable uint64_t gpu_version = 0;

 private:
  uint64_t version_ = 1;
};

}  // namespace zerav::render
