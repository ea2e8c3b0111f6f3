/*
 * Turns command line arguments into a key/value map and reads settings from it. after_separator
 * picks the arguments out of the command line, parse builds the map, and the other functions look
 * values up without changing it. The readers that check a value answer nullopt when it is
 * malformed, so the caller decides what to do instead.
 */
#include "scripts/user_args.hpp"

#include "shared/graphics.hpp"
#include "shared/rules.hpp"

#include <charconv>
#include <cstdlib>

namespace zerav::UserArgs {

Args parse(const std::vector<std::string>& user_args) {
  Args out;
  for (std::string_view a : user_args) {
    if (a.starts_with("--")) a.remove_prefix(2);
    // Only the first "=" cuts: "--a=b=c" gives the key "a" and the value "b=c".
    const size_t eq = a.find('=');
    if (eq == std::string_view::npos) {
      out.insert_or_assign(std::string(a), "1");
    } else {
      out.insert_or_assign(std::string(a.substr(0, eq)), std::string(a.substr(eq + 1)));
    }
  }
  return out;
}

std::vector<std::string> after_separator(int argc, const char* const* argv) {
  std::vector<std::string> out;
  // Without a separator this stays at 1, which skips the program name. A second "--" is kept as an
  // ordinary argument.
  int start = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--") {
      start = i + 1;
      break;
    }
  }
  for (int i = start; i < argc; ++i) out.emplace_back(argv[i]);
  return out;
}

bool has(const Args& args, std::string_view key) {
  return args.find(key) != args.end();
}

std::string get(const Args& args, std::string_view key, std::string_view fallback) {
  auto it = args.find(key);
  return it == args.end() ? std::string(fallback) : it->second;
}

std::optional<std::string> forced_profile(const Args& args) {
  auto it = args.find("calidad");
  if (it == args.end()) return std::nullopt;
  std::string name = it->second;
  if (name == "baja") name = "rendimiento";
  if (name == "alta") name = "alto";
  // The aliases are replaced first, so any name returned is one listed in Graphics::ORDER.
  for (std::string_view p : Graphics::ORDER) {
    if (p == name) return name;
  }
  return std::nullopt;
}

std::optional<uint16_t> parse_port(std::string_view text) {
  // ENet takes port 0 without complaint, so a text that is not a port must stop here.
  if (text.empty() || text.size() > 5) return std::nullopt;
  unsigned value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character that is not a digit, so "80a" is refused by the end
  // check. Five digits at most keep the value within unsigned.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (value == 0 || value > 65535) return std::nullopt;
  return static_cast<uint16_t>(value);
}

std::optional<Address> address(std::string_view host_text, const Args& args) {
  std::optional<uint16_t> port = static_cast<uint16_t>(Rules::PORT);
  if (auto it = args.find("port"); it != args.end()) port = parse_port(it->second);
  Address out{std::string(host_text), 0};
  const size_t first = host_text.find(':');
  // A port in the host text replaces the argument's, even a bad one: "host:4000" with port=abc
  // connects to 4000. "host:" is refused for its empty port, and "::1" stays whole.
  if (first != std::string_view::npos && host_text.find(':', first + 1) == std::string_view::npos) {
    out.host = std::string(host_text.substr(0, first));
    port = parse_port(host_text.substr(first + 1));
  }
  if (!port || out.host.empty()) return std::nullopt;
  out.port = *port;
  return out;
}

std::optional<glm::vec3> cam(const Args& args) {
  auto it = args.find("cam");
  if (it == args.end()) return std::nullopt;
  glm::vec3 v{0.0f};
  std::string_view rest = it->second;
  for (int i = 0; i < 3; ++i) {
    const size_t comma = rest.find(',');
    std::string part(rest.substr(0, comma));
    char* end = nullptr;
    const double d = std::strtod(part.c_str(), &end);
    // strtod must use up the whole part, so "1,,3" fails on the empty part and "1,2x,3" on the
    // trailing letter.
    if (part.empty() || end != part.c_str() + part.size()) return std::nullopt;
    v[i] = static_cast<float>(d);
    if (i < 2) {
      if (comma == std::string_view::npos) return std::nullopt;
      rest.remove_prefix(comma + 1);
    }
  }
  return v;
}

}  // namespace zerav::UserArgs
