// The client's user arguments (those after the platform's "--"): parsed into a key/value map,
// and the readings start-up and connecting make of them: the graphics profile of `calidad`,
// the host and port to connect to, the `cam` view.
#pragma once

#include <glm/vec3.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zerav::UserArgs {

using Args = std::map<std::string, std::string, std::less<>>;

constexpr std::string_view DEFAULT_HOST = "127.0.0.1";
constexpr std::string_view DEFAULT_NAME = "Discípulo";
constexpr std::string_view BAD_ADDRESS = "La dirección no es válida.";

// Each argument loses one leading "--" and is cut at its first "=" into key and value; a key
// without "=" means "1"; a later key replaces an earlier one.
Args parse(const std::vector<std::string>& user_args);
// The arguments after the first "--" of a full command line (all of them when there is none).
std::vector<std::string> after_separator(int argc, const char* const* argv);

bool has(const Args& args, std::string_view key);
std::string get(const Args& args, std::string_view key, std::string_view fallback = {});

// The profile `calidad` forces for this run ("baja" is "rendimiento", "alta" is "alto"), or
// nullopt when the argument is absent or names no profile.
std::optional<std::string> forced_profile(const Args& args);

// Where to connect: the host text and the port, or nothing for a bad address.
struct Address {
  std::string host;
  uint16_t port = 0;
};
// A whole decimal port 1..65535; nothing for any other text.
std::optional<uint16_t> parse_port(std::string_view text);
// A host text with exactly one ":" carries its own port; more than one ":" (IPv6) is used
// whole with the `port` argument's port, else the game port.
std::optional<Address> address(std::string_view host_text, const Args& args);

// The `cam` view: yaw, pitch (radians) and distance (metres); nothing unless three numbers.
std::optional<glm::vec3> cam(const Args& args);

}  // namespace zerav::UserArgs
