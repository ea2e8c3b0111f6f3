/*
 * Finds the user and resource folders, turns names into paths inside them, and reads and writes
 * whole files. Each folder is worked out anew on every call, with an override first, then the
 * environment, then a fallback; g_mutex guards the two overrides. The user text helpers pass
 * through user_file, and their writes end in write_atomic, which replaces a file by renaming a
 * finished temporary one over it.
 */
#include "engine/core/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>

#include "engine/core/log.hpp"

namespace fs = std::filesystem;

namespace zerav::files {

namespace {
std::mutex g_mutex;
fs::path g_user_override;
fs::path g_resource_override;
std::atomic<bool (*)()> g_before_rename{nullptr};

// Refuses separators and dot names, so that a user file sits directly in the user folder.
bool plain_name(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name)
    if (c == '/' || c == '\\' || c == '\0') return false;
  return true;
}

fs::path executable_dir() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  // The empty path ends the search loop in resource_root() before its first step.
  if (ec) return {};
  return exe.parent_path();
}
}  // namespace

fs::path user_dir() {
  fs::path dir;
  {
    // The lock covers only the copy; the disk work below runs without it.
    std::lock_guard<std::mutex> lock(g_mutex);
    dir = g_user_override;
  }
  if (dir.empty()) {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored, as it would depend on the working directory.
    if (xdg && *xdg && fs::path(xdg).is_absolute()) {
      dir = fs::path(xdg) / "zerav";
    } else {
      const char* home = std::getenv("HOME");
      dir = fs::path(home && *home ? home : "/tmp") / ".local" / "share" / "zerav";
    }
  }
  std::error_code ec;
  // A failure is not reported here; the path is returned anyway and a later write to it fails with
  // its own log line.
  fs::create_directories(dir, ec);
  return dir;
}

void set_user_dir_override(const fs::path& dir) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_user_override = dir;
}

std::optional<fs::path> user_file(std::string_view name) {
  if (!plain_name(name)) return std::nullopt;
  return user_dir() / fs::path(std::string(name));
}

fs::path resource_root() {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_resource_override.empty()) return g_resource_override;
  }
  if (const char* env = std::getenv("ZERAV_ROOT"); env && *env) return fs::path(env);
  std::error_code ec;
  // Climbs from the program's folder to the first one with both data/ and CMakeLists.txt, so a
  // program in a build subfolder finds the tree above it. The filesystem root itself is not tried.
  for (fs::path dir = executable_dir(); !dir.empty() && dir != dir.root_path();
       dir = dir.parent_path()) {
    if (fs::is_directory(dir / "data", ec) && fs::exists(dir / "CMakeLists.txt", ec)) return dir;
  }
#ifdef ZERAV_SOURCE_ROOT
  return fs::path(ZERAV_SOURCE_ROOT);
#else
  return fs::current_path(ec);
#endif
}

void set_resource_root(const fs::path& dir) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_resource_override = dir;
}

std::optional<fs::path> resource_path(std::string_view relative) {
  fs::path rel{std::string(relative)};
  if (relative.empty() || rel.is_absolute()) return std::nullopt;
  // Normalising first folds inner dots: "data/../shared/a.json" becomes "shared/a.json" and
  // passes, while "data/../../a" becomes "../a" and is refused.
  fs::path norm = rel.lexically_normal();
  if (norm.empty() || *norm.begin() == "..") return std::nullopt;
  return resource_root() / norm;
}

bool resource_exists(std::string_view relative) {
  auto p = resource_path(relative);
  std::error_code ec;
  return p && fs::exists(*p, ec);
}

std::optional<std::string> read_text(const fs::path& path) {
  std::error_code ec;
  // Opening a directory as a stream can succeed on Linux, so anything but a regular file is turned
  // away first.
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  // An empty file sets the fail bit on `ss`, not on `in`, so it yields an empty text and not
  // nullopt.
  if (in.bad()) return std::nullopt;
  return ss.str();
}

bool write_atomic(const fs::path& path, std::string_view contents, Mode mode) {
  std::error_code ec;
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
  fs::path tmp = path;
  // The temporary file sits beside the target because rename cannot cross filesystems, and the
  // process id keeps two processes from sharing one.
  tmp += ".tmp" + std::to_string(::getpid());
  const mode_t perms = mode == Mode::PRIVATE ? 0600 : 0644;
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, perms);
  if (fd < 0) {
    log::warn("no se pudo escribir {}: {}", path.string(), std::strerror(errno));
    return false;
  }
  // The mode given to open applies only when the file is created, so a leftover temporary file
  // needs its permissions set here.
  if (mode == Mode::PRIVATE) ::fchmod(fd, 0600);
  const char* p = contents.data();
  size_t left = contents.size();
  bool ok = true;
  while (left > 0) {
    // write may take fewer bytes than asked, so the loop goes on from where it stopped, and a call
    // interrupted by a signal is repeated.
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  // The data must reach the disk before the rename, or a crash could leave the new name on
  // incomplete contents.
  if (ok && ::fsync(fd) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  // The hook runs only once the temporary file is complete and closed. When it answers false, the
  // target stays untouched and no line is logged.
  if (auto hook = g_before_rename.load(); ok && hook && !hook()) {
    ::unlink(tmp.c_str());
    return false;
  }
  if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) ok = false;
  if (!ok) {
    // Logged before the unlink, which could overwrite errno.
    log::warn("no se pudo escribir {}: {}", path.string(), std::strerror(errno));
    ::unlink(tmp.c_str());
    return false;
  }
  return true;
}

void set_before_rename_hook(bool (*hook)()) {
  g_before_rename = hook;
}

std::optional<std::string> read_user_text(std::string_view name) {
  auto p = user_file(name);
  if (!p) return std::nullopt;
  return read_text(*p);
}

bool write_user_text(std::string_view name, std::string_view contents, Mode mode) {
  auto p = user_file(name);
  if (!p) return false;
  return write_atomic(*p, contents, mode);
}

}  // namespace zerav::files
