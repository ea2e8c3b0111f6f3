// DTLS on both ends of the game's reliable-UDP link: the client secures its peer for the chosen
// host (verified unless unverified mode is asked for and allowed for that host); the game server
// reads its certificate options from its arguments or environment and secures its peer.
#pragma once

#include "engine/net/host.hpp"
#include "engine/net/tls.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zerav::SecureLink {

constexpr std::string_view CERT_ARG = "--tls-cert=";
constexpr std::string_view KEY_ARG = "--tls-key=";
constexpr std::string_view SELF_SIGNED_ARG = "--tls-selfsigned";
constexpr std::string_view INSECURE_ARG = "insecure-tls";
constexpr std::string_view CERT_ENV = "ZERAV_TLS_CERT";
constexpr std::string_view KEY_ENV = "ZERAV_TLS_KEY";
constexpr std::string_view SELF_SIGNED_NAME = "CN=localhost,O=ZERAV pruebas,C=AR";
// Validity of a throw-away certificate; it lives only as long as the server process.
constexpr int SELF_SIGNED_DAYS = 30;

// Either `options` (with `self_signed` for a generated certificate) or a Spanish `error`.
struct ServerOptions {
  std::optional<wire::TlsServerOptions> options;
  bool self_signed = false;
  std::string error;
  bool ok() const { return options.has_value(); }
};

// Whether unverified TLS may be used for this host: localhost, ::1, and IPv4 loopback and
// private addresses only.
bool allows_insecure(std::string_view hostname);

// Sets DTLS up on a client peer created for `hostname`. `extra_trust_pem` adds certificates to
// the trusted authorities (a private deployment's own authority, or a test's certificate).
// Success is HostError::NONE.
wire::HostError secure_client(wire::Host& peer, std::string_view hostname, bool insecure,
                              std::string_view extra_trust_pem = {});

ServerOptions server_options(const std::vector<std::string>& user_args);
ServerOptions load_files(const std::string& cert_path, const std::string& key_path);
// A new 2048-bit RSA key and self-signed certificate on every call; nothing is stored.
wire::TlsServerOptions self_signed_options();
wire::HostError secure_server(wire::Host& peer, const wire::TlsServerOptions& options);

}  // namespace zerav::SecureLink
