// The secured link: which hosts may skip verification, the server's certificate options, and
// verification on loopback against a self-signed server.
#include "shared/secure_link.hpp"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/files.hpp"
#include "engine/core/log.hpp"
#include "shared/net.hpp"
#include "tests/shared/tls_fixture.hpp"

namespace zerav {
namespace {

namespace fs = std::filesystem;

TEST(SecureLink, AllowsInsecureOnlyForLoopbackAndPrivateAddresses) {
  const std::pair<const char*, bool> cases[] = {
      {"localhost", true},
      {"LOCALHOST", true},
      {" 127.0.0.1 ", true},
      {"[::1]", true},
      {"::1", true},
      {"10.1.2.3", true},
      {"192.168.0.7", true},
      {"172.16.0.1", true},
      {"172.31.255.1", true},
      {"127.255.0.9", true},
      {"172.32.0.1", false},
      {"172.15.9.9", false},
      {"192.169.0.1", false},
      {"169.254.1.1", false},
      {"fe80::1", false},
      {"[fe80::1]", false},
      {"8.8.8.8", false},
      {"juego.ejemplo.com", false},
      {"localhost.", false},
      {"mylocalhost", false},
      {"", false},
      {"127.1", false},
      {"10.0.0.1.5", false},
      {"10.0.0.256", false},
      {"127.0.0.1:24565", false},
      {"::ffff:127.0.0.1", false},
  };
  // The host is streamed into the message, so a failing row can be told from the others.
  for (auto [host, allowed] : cases) EXPECT_EQ(SecureLink::allows_insecure(host), allowed) << host;
}

// A key and a self-signed certificate as PEM texts, made with OpenSSL directly.
struct Pem {
  std::string cert;
  std::string key;
};

// Two calls give certificates with the same subject and serial but different keys, which lets a
// test pair a certificate with a key that belongs to another one.
Pem make_pem() {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* x = X509_new();
  // The X.509 version field counts from zero, so 2 means version 3.
  X509_set_version(x, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(x), 7);
  // Both times are offsets in seconds from now: the certificate is valid at once and for one hour.
  X509_gmtime_adj(X509_getm_notBefore(x), 0);
  X509_gmtime_adj(X509_getm_notAfter(x), 3600);
  X509_set_pubkey(x, key);
  X509_NAME* name = X509_get_subject_name(x);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
  // Using the certificate's own subject as issuer, with its own key as signer, is what makes it
  // self-signed.
  X509_set_issuer_name(x, name);
  // Signing comes last because the signature covers the fields set above; a later change would
  // invalidate it.
  X509_sign(x, key, EVP_sha256());
  auto to_text = [](auto write) {
    BIO* bio = BIO_new(BIO_s_mem());
    write(bio);
    char* data = nullptr;
    // The pointer leads into the BIO's own buffer, which has no terminator. The text is therefore
    // copied by length, and before BIO_free releases the buffer.
    const long n = BIO_get_mem_data(bio, &data);
    std::string out(data, static_cast<size_t>(n));
    BIO_free(bio);
    return out;
  };
  Pem pem;
  pem.cert = to_text([&](BIO* b) { PEM_write_bio_X509(b, x); });
  // The null cipher and password write the key unencrypted, so loading it needs no passphrase.
  pem.key = to_text(
      [&](BIO* b) { PEM_write_bio_PrivateKey(b, key, nullptr, nullptr, 0, nullptr, nullptr); });
  // The certificate holds its own reference to the key, so both objects have to be freed here.
  X509_free(x);
  EVP_PKEY_free(key);
  return pem;
}

// Each test gets an empty directory for its PEM files and starts with both environment variables
// unset. The environment belongs to the whole process, so it is cleared again afterwards and no
// path reaches a later test.
class ServerOptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep test processes that run side by side out of each
    // other's files.
    dir_ = fs::temp_directory_path() /
           (std::string("zerav_tls_") + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // A developer's own settings would otherwise count as given paths and change what
    // server_options returns.
    unsetenv("ZERAV_TLS_CERT");
    unsetenv("ZERAV_TLS_KEY");
  }
  void TearDown() override {
    unsetenv("ZERAV_TLS_CERT");
    unsetenv("ZERAV_TLS_KEY");
    fs::remove_all(dir_);
  }
  std::string write(const std::string& name, const std::string& text) {
    const fs::path p = dir_ / name;
    EXPECT_TRUE(files::write_atomic(p, text));
    return p.string();
  }
  fs::path dir_;
};

// Each row passes the checks before the one it aims at, so the error text shows which check
// refused it. With both files missing, the certificate is the one reported.
TEST_F(ServerOptionsTest, LoadFilesChecksInOrder) {
  const Pem a = make_pem();
  // Only the key differs from the first pair in kind, so b.key parses well and fails only when it
  // is matched against a.cert.
  const Pem b = make_pem();
  const std::string cert = write("cert.pem", a.cert);
  const std::string key = write("key.pem", a.key);
  const std::string other_key = write("other.pem", b.key);
  // This file exists but holds no PEM, which separates the unreadable errors from the missing-file
  // ones.
  const std::string junk = write("junk.pem", "esto no es PEM");
  const std::string missing = (dir_ / "nada.pem").string();

  const std::pair<std::pair<std::string, std::string>, std::string> cases[] = {
      {{cert, ""},
       "Hay que indicar las dos rutas: certificado (--tls-cert=) y clave privada (--tls-key=)."},
      {{"", key},
       "Hay que indicar las dos rutas: certificado (--tls-cert=) y clave privada (--tls-key=)."},
      {{missing, missing}, "No existe el certificado TLS: " + missing},
      {{cert, missing}, "No existe la clave privada TLS: " + missing},
      {{junk, key}, "No se pudo leer el certificado TLS (¿es PEM?): " + junk},
      {{cert, junk},
       "No se pudo leer la clave privada TLS (¿es PEM y tiene permiso de lectura?): " + junk},
      {{cert, other_key}, "La clave privada TLS no corresponde al certificado: " + other_key},
  };
  for (const auto& [paths, error] : cases) {
    const SecureLink::ServerOptions r = SecureLink::load_files(paths.first, paths.second);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.error, error);
  }
  const SecureLink::ServerOptions good = SecureLink::load_files(cert, key);
  // This is an ASSERT because the next line dereferences options, which must hold a value.
  ASSERT_TRUE(good.ok());
  EXPECT_TRUE(good.options->valid());
  EXPECT_FALSE(good.self_signed);
  EXPECT_EQ(good.error, "");
}

TEST_F(ServerOptionsTest, ArgumentsOverrideTheEnvironment) {
  const Pem a = make_pem();
  const std::string cert = write("cert.pem", a.cert);
  const std::string key = write("key.pem", a.key);
  const std::string missing = (dir_ / "nada.pem").string();

  // Nothing given.
  SecureLink::ServerOptions r = SecureLink::server_options({"--otro"});
  // An unrelated argument is ignored, and SetUp has cleared the environment, so no source gives a
  // path.
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.error,
            "Falta el certificado TLS. En producción: --tls-cert=/ruta/fullchain.pem "
            "--tls-key=/ruta/privkey.pem (o ZERAV_TLS_CERT y ZERAV_TLS_KEY). Para probar en tu "
            "PC: --tls-selfsigned.");

  // Only a certificate argument: the two-paths error, even with the self-signed request.
  r = SecureLink::server_options({"--tls-cert=" + cert, "--tls-selfsigned"});
  // The key is given neither as argument nor in the environment. Half a configuration is an error
  // and does not fall back to a self-signed certificate.
  EXPECT_EQ(r.error,
            "Hay que indicar las dos rutas: certificado (--tls-cert=) y clave privada "
            "(--tls-key=).");

  // Environment paths and the self-signed argument: the files are loaded.
  setenv("ZERAV_TLS_CERT", cert.c_str(), 1);
  setenv("ZERAV_TLS_KEY", key.c_str(), 1);
  r = SecureLink::server_options({"--tls-selfsigned"});
  ASSERT_TRUE(r.ok());
  // The flag is false and the PEM text equals the written file, so given paths win over
  // --tls-selfsigned.
  EXPECT_FALSE(r.self_signed);
  EXPECT_EQ(r.options->certificate_pem(), a.cert);

  // An argument overrides the environment, and a later argument an earlier one.
  r = SecureLink::server_options({"--tls-key=" + cert, "--tls-key=" + missing});
  // The certificate still comes from the environment. The first --tls-key names a file that
  // exists, so the missing-file error can only come from the second one.
  EXPECT_EQ(r.error, "No existe la clave privada TLS: " + missing);
  // The same pair in reverse order: a bad path followed by a good one loads, which shows that the
  // last argument is the one used.
  r = SecureLink::server_options({"--tls-key=" + missing, "--tls-key=" + key});
  EXPECT_TRUE(r.ok());
}

// With no path in the arguments or the environment, the flag alone yields usable options.
TEST_F(ServerOptionsTest, SelfSignedOnRequest) {
  const SecureLink::ServerOptions r = SecureLink::server_options({"--tls-selfsigned"});
  ASSERT_TRUE(r.ok());
  EXPECT_TRUE(r.self_signed);
  EXPECT_TRUE(r.options->valid());
  // A new certificate on every call.
  EXPECT_NE(SecureLink::self_signed_options().certificate_pem(),
            SecureLink::self_signed_options().certificate_pem());
}

// --- Verification on loopback -------------------------------------------------------------

std::vector<std::string>& log_lines() {
  // The sink is a plain function without captured state, so the lines live in a static that both
  // it and the tests can reach. Tests clear it before they count on its contents.
  static std::vector<std::string> lines;
  return lines;
}
void capture(log::Level, std::string_view line) {
  // The view is copied into a string, so a stored line does not depend on the caller's buffer.
  log_lines().emplace_back(line);
}

// One secured server listens on loopback for the whole test, while connect makes a new client for
// each attempt. The server and client run on the test's own thread and advance only when polled.
class LinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a
    // server that did not start.
    ASSERT_TRUE(options_.valid());
    server_ = std::make_shared<wire::Host>(Net::registry());
    wire::ServerSettings settings;
    settings.bind_address = "127.0.0.1";
    ASSERT_EQ(server_->create_server(settings), wire::HostError::NONE);
    ASSERT_EQ(SecureLink::secure_server(*server_, options_), wire::HostError::NONE);
  }
  // The sink is global to the process; resetting it here also covers a test that ends early.
  void TearDown() override { log::set_sink(nullptr); }

  // Runs both hosts until the client connects or fails; true when it connected.
  bool connect(std::string_view address, std::string_view hostname, bool insecure,
               std::string_view trust = {}) {
    // The address is where the client dials, and the hostname is what the secured link judges.
    // Keeping them apart lets a loopback connection stand in for a public host.
    client_ = std::make_shared<wire::Host>(Net::registry());
    EXPECT_EQ(client_->create_client(address, server_->port()), wire::HostError::NONE);
    EXPECT_EQ(SecureLink::secure_client(*client_, hostname, insecure, trust),
              wire::HostError::NONE);
    // 0 means still waiting, 1 connected and -1 failed; the two handlers below are what ends the
    // loop.
    int outcome = 0;
    client_->events.connected = [&](int) { outcome = 1; };
    client_->events.connection_failed = [&](wire::DisconnectReason r) {
      outcome = -1;
      reason_ = r;
    };
    // Both hosts are polled in turn because the handshake needs replies from each side. The steady
    // clock keeps the ten-second limit unaffected by changes to the system time.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (outcome == 0 && std::chrono::steady_clock::now() < end) {
      client_->poll(1);
      server_->poll(1);
    }
    // A timeout returns false just like a refusal, so without this check a hang would satisfy the
    // tests that expect no connection.
    EXPECT_NE(outcome, 0) << "neither connected nor failed";
    return outcome == 1;
  }

  const wire::TlsServerOptions& options_ = zerav::test::self_signed_tls();
  std::shared_ptr<wire::Host> server_;
  std::shared_ptr<wire::Host> client_;
  // It starts at a reason that no test expects, so a TLS_REFUSED check needs connection_failed to
  // have run.
  wire::DisconnectReason reason_ = wire::DisconnectReason::LOCAL;
};

TEST_F(LinkTest, UnverifiedModeOnLoopbackConnects) {
  EXPECT_TRUE(connect("127.0.0.1", "127.0.0.1", true));
}

// Without an anchor the self-signed certificate is refused under either name, even under
// localhost, which the next test shows to be a name it is valid for.
TEST_F(LinkTest, VerifiedModeRefusesTheSelfSignedServer) {
  EXPECT_FALSE(connect("127.0.0.1", "127.0.0.1", false));
  EXPECT_EQ(reason_, wire::DisconnectReason::TLS_REFUSED);
  EXPECT_FALSE(connect("127.0.0.1", "localhost", false));
  EXPECT_EQ(reason_, wire::DisconnectReason::TLS_REFUSED);
}

TEST_F(LinkTest, TrustAnchorConnectsToLocalhostOnly) {
  // The server's own certificate serves as the anchor, since a self-signed certificate is its own
  // issuer.
  const std::string anchor = options_.certificate_pem();
  EXPECT_TRUE(connect("localhost", "localhost", false, anchor));
  // The server and anchor are the same as above and only the hostname changes, so the refusal
  // comes from the name check.
  EXPECT_FALSE(connect("127.0.0.1", "otro.ejemplo.com", false, anchor));
  EXPECT_EQ(reason_, wire::DisconnectReason::TLS_REFUSED);
}

TEST_F(LinkTest, InsecureForAPublicHostWarnsAndStillVerifies) {
  log_lines().clear();
  log::set_sink(capture);
  // The client dials loopback, yet the insecure request is refused: the decision goes by the
  // hostname and not by the address dialled.
  EXPECT_FALSE(connect("127.0.0.1", "juego.ejemplo.com", true));
  EXPECT_EQ(reason_, wire::DisconnectReason::TLS_REFUSED);
  const std::string warning =
      "--insecure-tls no vale para juego.ejemplo.com: se valida el certificado";
  EXPECT_NE(std::find(log_lines().begin(), log_lines().end(), warning), log_lines().end());
  log_lines().clear();
  // Allowed for a private address: no warning, and the unverified link comes up.
  EXPECT_TRUE(connect("127.0.0.1", "127.0.0.1", true));
  // The sink is still in place, so lines logged by the second attempt would be caught here.
  for (const std::string& line : log_lines()) EXPECT_EQ(line.find("insecure"), std::string::npos);
}

}  // namespace
}  // namespace zerav
