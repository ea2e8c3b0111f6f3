// Internal to the network platform: the OpenSSL context behind the TLS options, and one DTLS
// endpoint over a datagram BIO of our own (OpenSSL 3.0 has no datagram memory BIO).
#pragma once

#include "engine/core/value.hpp"

#include <openssl/ssl.h>
#include <sys/socket.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace zerav::wire {

struct TlsContext {
  SSL_CTX* ctx = nullptr;
  bool server = false;
  bool verify = false;
  uint8_t cookie_secret[32] = {};
  TlsContext() = default;
  TlsContext(const TlsContext&) = delete;
  TlsContext& operator=(const TlsContext&) = delete;
  ~TlsContext();
};

// A UDP address with its length, comparable as raw bytes.
struct SockAddr {
  sockaddr_storage storage{};
  socklen_t len = 0;
  const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&storage); }
  sockaddr* get() { return reinterpret_cast<sockaddr*>(&storage); }
  std::string key() const;   // family, port and address bytes
  std::string host() const;  // numeric text, "" when unknown
  uint16_t port() const;
};

// What the BIO reads from and writes to. The relay sets `in` to one received datagram before
// it calls OpenSSL; writes go straight out through `out`.
struct BioState {
  SockAddr peer;
  const uint8_t* in = nullptr;
  size_t in_len = 0;
  bool peek = false;
  uint64_t writes = 0;
  std::function<void(const SockAddr& to, std::span<const uint8_t>)> out;
};

// One DTLS endpoint (client, server session or the server's stateless listener).
class DtlsEndpoint {
 public:
  enum class Feed { OK, ESTABLISHED, CLOSED, FATAL };

  DtlsEndpoint() = default;
  ~DtlsEndpoint();
  DtlsEndpoint(const DtlsEndpoint&) = delete;
  DtlsEndpoint& operator=(const DtlsEndpoint&) = delete;

  // Makes the SSL object with our BIO, MTU and retransmission timer.
  bool create(const std::shared_ptr<TlsContext>& ctx, std::unique_ptr<BioState> bio);
  SSL* ssl() const { return ssl_; }
  BioState& bio() { return *bio_; }
  bool established() const { return established_; }

  // Client: sets the name check (and SNI for names) and sends the first flight.
  bool start_client(const std::string& hostname, bool verify, std::string* error);
  // Server listener: runs the stateless cookie exchange on the datagram in the BIO.
  // 1 = verified ClientHello (the endpoint is now a session), 0 = nothing kept, -1 = error.
  int listen();
  // Hands one datagram to OpenSSL; plaintext records go to `plain`.
  Feed feed(std::span<const uint8_t> datagram,
            const std::function<void(std::span<const uint8_t>)>& plain);
  // Advances the handshake (after listen or a timer) without new input.
  Feed drive();
  // Seals one datagram as one record. False when it does not fit or the write failed.
  bool write(std::span<const uint8_t> data);
  // Milliseconds until the retransmission timer fires, or -1 when none runs.
  int timer_ms() const;
  // Runs an expired timer; false on a fatal error (too many retransmissions).
  bool handle_timer();
  // Sends close_notify.
  void shutdown();
  // The last fatal error, for logs; verify_result as SSL_get_verify_result.
  const std::string& error() const { return error_; }
  long verify_result() const;

 private:
  Feed handshake_step();
  SSL* ssl_ = nullptr;
  std::unique_ptr<BioState> bio_;
  bool established_ = false;
  bool verify_ = false;
  std::string error_;
};

// The first queued OpenSSL error as text, and clears the queue.
std::string take_ssl_error();

}  // namespace zerav::wire
