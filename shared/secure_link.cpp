/*
 * Works out the TLS settings for either end of a wire::Host. On the client end, secure_client lets
 * allows_insecure decide whether a request for unverified mode is honoured, then passes the chosen
 * options to the peer. On the server end, server_options picks a certificate source and returns
 * either options or an error text, and secure_server takes the resulting options. No state is kept
 * between calls, so the caller checks ok() before using the options.
 */
#include "shared/secure_link.hpp"

#include <arpa/inet.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/log.hpp"
#include "engine/core/unicode.hpp"

namespace zerav::SecureLink {

namespace {

// getenv gives null for an unset variable, which must not reach the std::string constructor. Unset
// and empty variables both come out as "", which server_options treats as not configured.
std::string env_text(std::string_view name) {
  const char* v = std::getenv(std::string(name).c_str());
  return v ? std::string(v) : std::string();
}

ServerOptions failure(std::string text) {
  ServerOptions r;
  r.error = std::move(text);
  return r;
}

}  // namespace

// Judges the text alone, without a DNS lookup: a name other than localhost is refused even if it
// resolves to 127.0.0.1.
bool allows_insecure(std::string_view hostname) {
  std::string host = text::to_lower(text::trim(hostname));
  // Lets the bracketed form "[::1]" match "::1" below.
  if (host.starts_with('[')) host.erase(0, 1);
  if (host.ends_with(']')) host.pop_back();
  if (host == "localhost" || host == "::1") return true;
  if (host.find(':') != std::string::npos) return false;
  in_addr addr{};
  // inet_pton takes only the strict dotted-quad form, so names never pass as addresses.
  if (inet_pton(AF_INET, host.c_str(), &addr) != 1) return false;
  const uint32_t ip = ntohl(addr.s_addr);
  const unsigned a = ip >> 24;
  const unsigned b = (ip >> 16) & 0xff;
  return a == 127 || a == 10 || (a == 192 && b == 168) || (a == 172 && b >= 16 && b <= 31);
}

wire::HostError secure_client(wire::Host& peer, std::string_view hostname, bool insecure,
                              std::string_view extra_trust_pem) {
  // A refused request falls back to verified mode instead of failing the connection.
  const bool unverified = insecure && allows_insecure(hostname);
  if (insecure && !unverified)
    log::warn("--insecure-tls no vale para {}: se valida el certificado", hostname);
  wire::TlsClientOptions options =
      unverified ? wire::TlsClientOptions::unverified() : wire::TlsClientOptions::verified();
  // A bad PEM returns before the peer is touched.
  if (!extra_trust_pem.empty() && !options.add_trust_anchor_pem(extra_trust_pem))
    return wire::HostError::TLS;
  return peer.secure_client(options, hostname);
}

ServerOptions server_options(const std::vector<std::string>& user_args) {
  std::string cert = env_text(CERT_ENV);
  std::string key = env_text(KEY_ENV);
  bool self_signed = false;
  // Arguments are read after the environment, so they override it, and the last repeated one wins.
  for (const std::string& arg : user_args) {
    if (arg.starts_with(CERT_ARG))
      cert = arg.substr(CERT_ARG.size());
    else if (arg.starts_with(KEY_ARG))
      key = arg.substr(KEY_ARG.size());
    else if (arg == SELF_SIGNED_ARG)
      self_signed = true;
  }
  // One path is enough to choose files, so load_files can report the missing half. File paths win
  // over the self-signed flag, and a load error does not fall back to a generated certificate.
  if (!cert.empty() || !key.empty()) return load_files(cert, key);
  if (self_signed) {
    wire::TlsServerOptions generated = self_signed_options();
    if (!generated.valid()) return failure("No se pudo generar el certificado TLS de prueba.");
    ServerOptions r;
    r.options = std::move(generated);
    r.self_signed = true;
    return r;
  }
  return failure(
      "Falta el certificado TLS. En producción: --tls-cert=/ruta/fullchain.pem "
      "--tls-key=/ruta/privkey.pem (o ZERAV_TLS_CERT y ZERAV_TLS_KEY). Para probar en tu PC: "
      "--tls-selfsigned.");
}

ServerOptions load_files(const std::string& cert_path, const std::string& key_path) {
  namespace fs = std::filesystem;
  if (cert_path.empty() || key_path.empty())
    return failure(
        "Hay que indicar las dos rutas: certificado (--tls-cert=) y clave privada "
        "(--tls-key=).");
  std::error_code ec;
  // The error_code overload does not throw; a path that cannot be examined is reported as missing.
  if (!fs::exists(cert_path, ec)) return failure("No existe el certificado TLS: " + cert_path);
  if (!fs::exists(key_path, ec)) return failure("No existe la clave privada TLS: " + key_path);
  wire::TlsServerOptions::PemError err = wire::TlsServerOptions::PemError::NONE;
  auto options = wire::TlsServerOptions::from_pem_files(cert_path, key_path, &err);
  if (!options) {
    switch (err) {
      case wire::TlsServerOptions::PemError::KEY:
        return failure(
            "No se pudo leer la clave privada TLS (¿es PEM y tiene permiso de lectura?): " +
            key_path);
      case wire::TlsServerOptions::PemError::MISMATCH:
        // A key of another certificate would load and then fail every handshake.
        return failure("La clave privada TLS no corresponde al certificado: " + key_path);
      default:
        return failure("No se pudo leer el certificado TLS (¿es PEM?): " + cert_path);
    }
  }
  ServerOptions r;
  r.options = std::move(options);
  return r;
}

wire::TlsServerOptions self_signed_options() {
  return wire::TlsServerOptions::self_signed(SELF_SIGNED_NAME, SELF_SIGNED_DAYS);
}

wire::HostError secure_server(wire::Host& peer, const wire::TlsServerOptions& options) {
  return peer.secure_server(options);
}

}  // namespace zerav::SecureLink
