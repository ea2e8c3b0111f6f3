/*
 * Finds or makes the token, returning at the first source that yields one. The random bytes and
 * the write are therefore reached only without an argument and without a readable file. Nothing is
 * cached, so each call goes through the sources again.
 */
#include "scripts/identity.hpp"

#include "engine/core/files.hpp"
#include "engine/core/log.hpp"

#include <sys/random.h>

#include <array>
#include <fstream>
#include <random>
#include <vector>

namespace zerav::Identity {

namespace {

std::string trimmed(std::string_view s) {
  const char* ws = " \t\r\n\v\f";
  const size_t a = s.find_first_not_of(ws);
  if (a == std::string_view::npos) return {};
  const size_t b = s.find_last_not_of(ws);
  return std::string(s.substr(a, b - a + 1));
}

// At most READ_LIMIT bytes of the file, or nothing when it is missing.
std::optional<std::string> read_head(const std::filesystem::path& path) {
  // With the error code a failing lookup counts as a missing file instead of throwing.
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string buf(READ_LIMIT, '\0');
  in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
  // Cuts the buffer to the bytes read; a shorter file would otherwise leave zero bytes at the end.
  buf.resize(static_cast<size_t>(in.gcount()));
  return buf;
}

}  // namespace

std::string random_hex(size_t bytes) {
  std::vector<unsigned char> raw(bytes);
  size_t got = 0;
  while (got < bytes) {
    // One call may deliver fewer bytes than asked, so the loop goes on from where it stopped.
    const ssize_t n = ::getrandom(raw.data() + got, bytes - got, 0);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  if (got < bytes) {
    std::random_device rd;  // the kernel's source as well, through another door
    for (size_t i = got; i < bytes; ++i) raw[i] = static_cast<unsigned char>(rd());
  }
  static constexpr char HEX[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes * 2);
  for (unsigned char b : raw) {
    out.push_back(HEX[b >> 4]);
    out.push_back(HEX[b & 15]);
  }
  return out;
}

std::string token(const UserArgs::Args& args) {
  if (auto it = args.find("token"); it != args.end()) return it->second;
  const auto path = files::user_file(FILE_NAME);
  if (path) {
    if (auto head = read_head(*path)) return trimmed(*head);
  }
  std::string fresh = random_hex(16);
  // A failed save only warns: the new token still serves this run.
  if (!path || !files::write_atomic(*path, fresh, files::Mode::PRIVATE)) {
    log::warn("{}", SAVE_WARNING);
  }
  return fresh;
}

}  // namespace zerav::Identity
