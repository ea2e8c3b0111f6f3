// DTLS 1.2 settings for the secured link: client options (verified against the system trust
// store and the host name, or unverified where the caller allows it) and server options (a PEM
// certificate chain and key, or a throw-away self-signed certificate).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zerav::wire {

struct TlsContext;  // an OpenSSL context built from options; shared by the relay's endpoints

class TlsClientOptions {
 public:
  // Checks the server's certificate against the system's trusted authorities (plus any anchors
  // added below) and its name against the host name given to the host's secure_client.
  static TlsClientOptions verified();
  // Accepts any certificate. The caller decides for which hosts that is allowed.
  static TlsClientOptions unverified();

  // Trusts one more certificate (PEM, may hold several). False when nothing could be read.
  bool add_trust_anchor_pem(std::string_view pem);
  bool verifies() const { return verify_; }

  // Builds the OpenSSL context; null on failure (the reason in `error`).
  std::shared_ptr<TlsContext> build(std::string* error = nullptr) const;

 private:
  bool verify_ = true;
  std::string anchors_pem_;
};

class TlsServerOptions {
 public:
  enum class PemError { NONE, CERT, KEY, MISMATCH };

  TlsServerOptions() = default;  // invalid until made by one of the makers below
  // A certificate chain (leaf first) and its private key, both PEM text.
  static std::optional<TlsServerOptions> from_pem(std::string_view cert_chain_pem,
                                                  std::string_view key_pem,
                                                  PemError* error = nullptr);
  // The same from files; an unreadable file counts as a load failure of that part.
  static std::optional<TlsServerOptions> from_pem_files(const std::string& cert_path,
                                                        const std::string& key_path,
                                                        PemError* error = nullptr);
  // A new 2048-bit RSA key and a self-signed certificate for it (subject as "CN=..,O=..,C=..",
  // names localhost and 127.0.0.1, valid for `days`). Invalid options if generation failed.
  static TlsServerOptions self_signed(
      std::string_view subject = "CN=localhost,O=ZERAV pruebas,C=AR", int days = 30);

  bool valid() const { return identity_ != nullptr; }
  // The leaf certificate in PEM ("" when invalid), e.g. to trust it in a test client.
  std::string certificate_pem() const;

  std::shared_ptr<TlsContext> build(std::string* error = nullptr) const;

 private:
  struct Identity;
  std::shared_ptr<const Identity> identity_;
};

}  // namespace zerav::wire
