// TLS options and the OpenSSL contexts built from them. Sections: contexts, client options,
// server identities, self-signed certificates.
#include "engine/net/tls.hpp"

#include "engine/net/dtls.hpp"

#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <fstream>
#include <sstream>
#include <vector>

namespace zerav::wire {

// ---- contexts ----------------------------------------------------------------------------

namespace {

// Set here, not left to the system's OpenSSL configuration: X25519 and P-256 first, and only
// AEAD suites with forward secrecy.
constexpr const char* GROUPS = "X25519:P-256";
// Each cipher appears in an ECDSA and an RSA form, so the server's key type decides which half can
// be negotiated. The RSA key made by self_signed, for example, can only use the ECDHE-RSA entries.
constexpr const char* CIPHERS =
    "ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-RSA-AES128-GCM-SHA256:"
    "ECDHE-ECDSA-CHACHA20-POLY1305:ECDHE-RSA-CHACHA20-POLY1305:"
    "ECDHE-ECDSA-AES256-GCM-SHA384:ECDHE-RSA-AES256-GCM-SHA384";

// Returns a context the caller owns, or null with `error` filled in. The error queue is emptied
// first so that a failure is described by its own cause and not by a leftover from an earlier
// call.
SSL_CTX* new_context(bool server, std::string* error) {
  ERR_clear_error();
  SSL_CTX* ctx = SSL_CTX_new(server ? DTLS_server_method() : DTLS_client_method());
  auto fail = [&](const char* what) -> SSL_CTX* {
    // The queue is read before the context is freed. SSL_CTX_free accepts null, so this path also
    // serves a failed SSL_CTX_new.
    if (error) *error = std::string(what) + ": " + take_ssl_error();
    SSL_CTX_free(ctx);
    return nullptr;
  };
  if (!ctx) return fail("SSL_CTX_new");
  // Minimum and maximum are the same, which pins the handshake to DTLS 1.2.
  if (!SSL_CTX_set_min_proto_version(ctx, DTLS1_2_VERSION) ||
      !SSL_CTX_set_max_proto_version(ctx, DTLS1_2_VERSION)) {
    return fail("DTLS version");
  }
  // With NO_QUERY_MTU OpenSSL does not ask the BIO for a path MTU, so each connection has to be
  // given one. NO_TICKET, together with the disabled session cache below, makes every connection
  // do a full handshake.
  SSL_CTX_set_options(ctx, SSL_OP_NO_RENEGOTIATION | SSL_OP_NO_QUERY_MTU | SSL_OP_NO_TICKET |
                               SSL_OP_NO_COMPRESSION | SSL_OP_CIPHER_SERVER_PREFERENCE);
  // Level 2 asks for at least 112 bits of security, so an RSA key under 2048 bits is refused when
  // the certificate is loaded.
  SSL_CTX_set_security_level(ctx, 2);
  if (!SSL_CTX_set1_groups_list(ctx, GROUPS)) return fail("groups");
  if (!SSL_CTX_set_cipher_list(ctx, CIPHERS)) return fail("ciphers");
  SSL_CTX_set_session_cache_mode(ctx, SSL_SESS_CACHE_OFF);
  return ctx;
}

// `ok` turns true only after the whole file has been read, so an empty result with `ok` set means
// an empty file. A file of exactly 1048576 bytes is accepted and one byte more is refused.
std::string read_small_file(const std::string& path, bool& ok) {
  constexpr std::streamoff MAX_PEM_FILE = 1 << 20;
  ok = false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  in.seekg(0, std::ios::end);
  std::streamoff size = in.tellg();
  // tellg gives -1 on failure, which the first test catches before the cast to size_t.
  if (size < 0 || size > MAX_PEM_FILE) return {};
  in.seekg(0);
  std::string data(static_cast<size_t>(size), '\0');
  if (!in.read(data.data(), size)) return {};
  ok = true;
  return data;
}

}  // namespace

// The context is released here, so the build functions can return null after handing `ctx` to a
// TlsContext without freeing it themselves.
TlsContext::~TlsContext() {
  SSL_CTX_free(ctx);
}

// Returns the oldest queued error, usually the root cause, and drops the rest. The text is empty
// when nothing was queued.
std::string take_ssl_error() {
  unsigned long e = ERR_get_error();
  std::string text;
  if (e != 0) {
    char buf[256];
    ERR_error_string_n(e, buf, sizeof buf);
    text = buf;
  }
  ERR_clear_error();
  return text;
}

// ---- client options ----------------------------------------------------------------------

TlsClientOptions TlsClientOptions::verified() {
  TlsClientOptions o;
  o.verify_ = true;
  return o;
}

TlsClientOptions TlsClientOptions::unverified() {
  TlsClientOptions o;
  o.verify_ = false;
  return o;
}

bool TlsClientOptions::add_trust_anchor_pem(std::string_view pem) {
  // Check that it holds at least one certificate before keeping it.
  BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  if (!bio) return false;
  X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
  BIO_free(bio);
  ERR_clear_error();
  if (!cert) return false;
  X509_free(cert);
  // The whole text is kept, not just the certificate parsed above; build() reads the others from
  // it. The newline keeps the next anchor's BEGIN marker at the start of a line.
  anchors_pem_.append(pem);
  anchors_pem_.push_back('\n');
  return true;
}

std::shared_ptr<TlsContext> TlsClientOptions::build(std::string* error) const {
  SSL_CTX* ctx = new_context(false, error);
  if (!ctx) return nullptr;
  auto out = std::make_shared<TlsContext>();
  out->ctx = ctx;
  out->server = false;
  out->verify = verify_;
  // Without verification the trust store is never consulted, so the added anchors are left out.
  if (!verify_) {
    SSL_CTX_set_verify(ctx, SSL_VERIFY_NONE, nullptr);
    return out;
  }
  SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
  // The system's trust store is loaded first and the added anchors extend it; they do not replace
  // it.
  if (!SSL_CTX_set_default_verify_paths(ctx)) {
    if (error) *error = "trust store: " + take_ssl_error();
    return nullptr;
  }
  if (!anchors_pem_.empty()) {
    X509_STORE* store = SSL_CTX_get_cert_store(ctx);
    BIO* bio = BIO_new_mem_buf(anchors_pem_.data(), static_cast<int>(anchors_pem_.size()));
    while (X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
      X509_STORE_add_cert(store, cert);
      // The store takes its own reference, so this one must be dropped.
      X509_free(cert);
    }
    BIO_free(bio);
    ERR_clear_error();  // the end of the PEM text reads as an error
  }
  return out;
}

// ---- server identities -------------------------------------------------------------------

struct TlsServerOptions::Identity {
  EVP_PKEY* key = nullptr;
  X509* leaf = nullptr;
  std::vector<X509*> chain;
  ~Identity() {
    EVP_PKEY_free(key);
    X509_free(leaf);
    for (X509* c : chain) X509_free(c);
  }
};

std::optional<TlsServerOptions> TlsServerOptions::from_pem(std::string_view cert_chain_pem,
                                                           std::string_view key_pem,
                                                           PemError* error) {
  auto set = [&](PemError e) {
    if (error) *error = e;
  };
  auto id = std::make_shared<Identity>();
  // The BIO reads the caller's buffer in place without copying it. The first certificate becomes
  // the leaf and the following ones the chain, in the order given, so the server's own certificate
  // must come first.
  BIO* bio = BIO_new_mem_buf(cert_chain_pem.data(), static_cast<int>(cert_chain_pem.size()));
  id->leaf = bio ? PEM_read_bio_X509(bio, nullptr, nullptr, nullptr) : nullptr;
  if (id->leaf) {
    while (X509* c = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) id->chain.push_back(c);
  }
  BIO_free(bio);
  ERR_clear_error();
  if (!id->leaf) {
    set(PemError::CERT);
    return std::nullopt;
  }
  bio = BIO_new_mem_buf(key_pem.data(), static_cast<int>(key_pem.size()));
  // A null password callback with an empty password: an encrypted key fails to load rather
  // than prompting on the terminal.
  static char empty[] = "";
  id->key = bio ? PEM_read_bio_PrivateKey(bio, nullptr, nullptr, empty) : nullptr;
  BIO_free(bio);
  ERR_clear_error();
  if (!id->key) {
    set(PemError::KEY);
    return std::nullopt;
  }
  if (X509_check_private_key(id->leaf, id->key) != 1) {
    ERR_clear_error();
    set(PemError::MISMATCH);
    return std::nullopt;
  }
  set(PemError::NONE);
  TlsServerOptions o;
  o.identity_ = std::move(id);
  return o;
}

// The certificate is read first, so CERT is reported when both files are unreadable.
std::optional<TlsServerOptions> TlsServerOptions::from_pem_files(const std::string& cert_path,
                                                                 const std::string& key_path,
                                                                 PemError* error) {
  bool ok = false;
  std::string cert = read_small_file(cert_path, ok);
  if (!ok) {
    if (error) *error = PemError::CERT;
    return std::nullopt;
  }
  std::string key = read_small_file(key_path, ok);
  if (!ok) {
    if (error) *error = PemError::KEY;
    return std::nullopt;
  }
  auto out = from_pem(cert, key, error);
  // The key text stays in memory no longer than needed.
  OPENSSL_cleanse(key.data(), key.size());
  return out;
}

// Gives the leaf only, without the chain, and an empty string when there is no identity.
std::string TlsServerOptions::certificate_pem() const {
  if (!identity_) return {};
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(bio, identity_->leaf);
  char* data = nullptr;
  long n = BIO_get_mem_data(bio, &data);
  // `data` points into the BIO's own buffer, so it is copied before BIO_free.
  std::string out(data, static_cast<size_t>(n > 0 ? n : 0));
  BIO_free(bio);
  return out;
}

std::shared_ptr<TlsContext> TlsServerOptions::build(std::string* error) const {
  if (!identity_) {
    if (error) *error = "no certificate";
    return nullptr;
  }
  SSL_CTX* ctx = new_context(true, error);
  if (!ctx) return nullptr;
  auto out = std::make_shared<TlsContext>();
  out->ctx = ctx;
  out->server = true;
  SSL_CTX_set_verify(ctx, SSL_VERIFY_NONE, nullptr);
  // The leaf goes in before the chain, because add1_chain_cert attaches to the current
  // certificate. These calls take their own references, so the identity can be used for further
  // builds.
  bool ok = SSL_CTX_use_certificate(ctx, identity_->leaf) == 1 &&
            SSL_CTX_use_PrivateKey(ctx, identity_->key) == 1;
  for (X509* c : identity_->chain) ok = ok && SSL_CTX_add1_chain_cert(ctx, c) == 1;
  ok = ok && SSL_CTX_check_private_key(ctx) == 1;
  if (!ok) {
    if (error) *error = "certificate: " + take_ssl_error();
    return nullptr;
  }
  // Drawn anew on each build, so two contexts built from the same options have different secrets.
  if (RAND_bytes(out->cookie_secret, sizeof out->cookie_secret) != 1) {
    if (error) *error = "random: " + take_ssl_error();
    return nullptr;
  }
  return out;
}

// ---- self-signed certificates ------------------------------------------------------------

namespace {

// Subject and issuer are both `cert`, as fits a self-signed certificate. X509_add_ext stores a
// copy, hence the free on both outcomes.
bool add_ext(X509* cert, int nid, const char* value) {
  X509V3_CTX v3;
  X509V3_set_ctx_nodb(&v3);
  X509V3_set_ctx(&v3, cert, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &v3, nid, value);
  if (!ext) return false;
  bool ok = X509_add_ext(cert, ext, -1) == 1;
  X509_EXTENSION_free(ext);
  return ok;
}

// "CN=localhost,O=ZERAV pruebas,C=AR" into the name, in order.
bool set_subject(X509_NAME* name, std::string_view subject) {
  size_t start = 0;
  bool any = false;
  // For "CN=a,O=b" the first pass takes [0,4) and moves to 5, the second ends at 8 and moves to 9,
  // past the size. A trailing comma leaves one empty part, which has no '=' and fails the whole
  // subject.
  while (start <= subject.size()) {
    size_t end = subject.find(',', start);
    if (end == std::string_view::npos) end = subject.size();
    std::string_view part = subject.substr(start, end - start);
    size_t eq = part.find('=');
    if (eq == std::string_view::npos || eq == 0) return false;
    std::string field(part.substr(0, eq));
    std::string value(part.substr(eq + 1));
    if (X509_NAME_add_entry_by_txt(name, field.c_str(), MBSTRING_UTF8,
                                   reinterpret_cast<const unsigned char*>(value.c_str()), -1, -1,
                                   0) != 1) {
      return false;
    }
    any = true;
    start = end + 1;
  }
  return any;
}

}  // namespace

// The steps are chained through `ok`, so the first failure skips the rest. The result then has no
// identity, and build() reports "no certificate".
TlsServerOptions TlsServerOptions::self_signed(std::string_view subject, int days) {
  auto id = std::make_shared<Identity>();
  id->key = EVP_RSA_gen(2048);
  id->leaf = X509_new();
  bool ok = id->key && id->leaf;
  // The field counts from zero: 2 means X.509 v3, which extensions require.
  ok = ok && X509_set_version(id->leaf, 2) == 1;
  if (ok) {
    // A random positive 127-bit serial.
    BIGNUM* bn = BN_new();
    ok = bn && BN_rand(bn, 127, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) == 1 &&
         BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(id->leaf)) != nullptr;
    BN_free(bn);
  }
  // Validity starts an hour back, so a peer whose clock is slightly behind still accepts the
  // certificate. With `days` at 30 it ends 2592000 seconds from now.
  ok = ok && X509_gmtime_adj(X509_getm_notBefore(id->leaf), -3600) != nullptr;
  ok = ok && X509_gmtime_adj(X509_getm_notAfter(id->leaf), 86400L * days) != nullptr;
  ok = ok && X509_set_pubkey(id->leaf, id->key) == 1;
  if (ok) {
    X509_NAME* name = X509_get_subject_name(id->leaf);
    ok = set_subject(name, subject) && X509_set_issuer_name(id->leaf, name) == 1;
  }
  ok = ok && add_ext(id->leaf, NID_basic_constraints, "critical,CA:FALSE");
  ok = ok && add_ext(id->leaf, NID_key_usage, "critical,digitalSignature,keyEncipherment");
  ok = ok && add_ext(id->leaf, NID_ext_key_usage, "serverAuth");
  ok = ok && add_ext(id->leaf, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1");
  // The identifier is hashed from the certificate's public key, so X509_set_pubkey must have run.
  ok = ok && add_ext(id->leaf, NID_subject_key_identifier, "hash");
  // Signing comes last because the signature covers every field set above. X509_sign returns the
  // signature's length, not 1, hence the test against zero.
  ok = ok && X509_sign(id->leaf, id->key, EVP_sha256()) > 0;
  ERR_clear_error();
  TlsServerOptions o;
  if (ok) o.identity_ = std::move(id);
  return o;
}

}  // namespace zerav::wire
