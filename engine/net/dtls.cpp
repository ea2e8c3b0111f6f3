// One DTLS endpoint over our datagram BIO. Sections: addresses, the BIO, cookies, endpoint.
#include "engine/net/dtls.hpp"

#include "engine/net/limits.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <cstring>

namespace zerav::wire {

namespace {
// The first half of a 32-byte SHA-256 HMAC. make_cookie, cookie_generate and cookie_verify all
// depend on this one length.
constexpr size_t COOKIE_BYTES = 16;
constexpr unsigned FIRST_TIMER_US = 200'000;
constexpr unsigned MAX_TIMER_US = 3'000'000;
}  // namespace

// ---- addresses ---------------------------------------------------------------------------

std::string SockAddr::key() const {
  // The leading tag keeps the families apart: an IPv4 key has 1 + 2 + 4 = 7 bytes, an IPv6 key 1 +
  // 2 + 16 + 4 = 23. Port and address stay in network byte order. The scope id tells equal
  // link-local addresses on different interfaces apart. Another family gives an empty key.
  std::string k;
  const sockaddr* sa = get();
  if (sa->sa_family == AF_INET) {
    auto* in = reinterpret_cast<const sockaddr_in*>(sa);
    k.push_back('4');
    k.append(reinterpret_cast<const char*>(&in->sin_port), 2);
    k.append(reinterpret_cast<const char*>(&in->sin_addr), 4);
  } else if (sa->sa_family == AF_INET6) {
    auto* in6 = reinterpret_cast<const sockaddr_in6*>(sa);
    k.push_back('6');
    k.append(reinterpret_cast<const char*>(&in6->sin6_port), 2);
    k.append(reinterpret_cast<const char*>(&in6->sin6_addr), 16);
    k.append(reinterpret_cast<const char*>(&in6->sin6_scope_id), 4);
  }
  return k;
}

std::string SockAddr::host() const {
  char buf[INET6_ADDRSTRLEN] = {};
  const sockaddr* sa = get();
  if (sa->sa_family == AF_INET) {
    auto* in = reinterpret_cast<const sockaddr_in*>(sa);
    inet_ntop(AF_INET, &in->sin_addr, buf, sizeof buf);
  } else if (sa->sa_family == AF_INET6) {
    auto* in6 = reinterpret_cast<const sockaddr_in6*>(sa);
    // An IPv4 peer on a dual-stack socket shows up as a mapped IPv6 address. Its IPv4 part is the
    // last 4 of the 16 bytes, hence the offset of 12.
    if (IN6_IS_ADDR_V4MAPPED(&in6->sin6_addr)) {
      inet_ntop(AF_INET, reinterpret_cast<const uint8_t*>(&in6->sin6_addr) + 12, buf, sizeof buf);
    } else {
      inet_ntop(AF_INET6, &in6->sin6_addr, buf, sizeof buf);
    }
  }
  return buf;
}

uint16_t SockAddr::port() const {
  const sockaddr* sa = get();
  if (sa->sa_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in*>(sa)->sin_port);
  if (sa->sa_family == AF_INET6) {
    return ntohs(reinterpret_cast<const sockaddr_in6*>(sa)->sin6_port);
  }
  return 0;
}

// ---- the BIO -----------------------------------------------------------------------------

namespace {

// Null between BIO_new and BIO_set_data and again after bio_destroy, so the callbacks check it.
// The cast holds only for BIOs made from bio_method().
BioState* state_of(BIO* b) {
  return static_cast<BioState*>(BIO_get_data(b));
}

int bio_write(BIO* b, const char* data, int len) {
  BioState* s = state_of(b);
  BIO_clear_retry_flags(b);
  if (s && s->out && len > 0) {
    ++s->writes;
    s->out(s->peer, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(data),
                                             static_cast<size_t>(len)));
  }
  // A failed send is a lost datagram; an error here would end the handshake.
  return len;
}

// One read takes one datagram, as on a UDP socket: with 1200 bytes waiting and a len of 1000, the
// caller gets 1000 and the rest is gone, unless peek mode keeps the datagram for the next read.
int bio_read(BIO* b, char* data, int len) {
  BioState* s = state_of(b);
  BIO_clear_retry_flags(b);
  if (!s || !s->in || len <= 0) {
    // The retry flag makes OpenSSL report SSL_ERROR_WANT_READ, which handshake_step and feed take
    // as "wait for the next datagram". A bare -1 would count as a fatal error.
    BIO_set_retry_read(b);
    return -1;
  }
  size_t n = std::min(s->in_len, static_cast<size_t>(len));
  std::memcpy(data, s->in, n);
  if (!s->peek) {
    s->in = nullptr;
    s->in_len = 0;
  }
  return static_cast<int>(n);
}

long bio_ctrl(BIO* b, int cmd, long num, void* ptr) {
  BioState* s = state_of(b);
  switch (cmd) {
    case BIO_CTRL_FLUSH:
      return 1;
    case BIO_CTRL_DGRAM_GET_PEER: {
      if (!s || !ptr) return 0;
      long size = static_cast<long>(s->peer.len);
      // A num of 0 asks for the whole address; a positive num caps the copy, so 8 yields 8 bytes
      // of a 16-byte IPv4 address.
      if (num > 0 && num < size) size = num;
      std::memcpy(ptr, &s->peer.storage, static_cast<size_t>(size));
      return size;
    }
    case BIO_CTRL_DGRAM_SET_PEER:
      return 1;  // the relay owns the address
    case BIO_CTRL_DGRAM_SET_PEEK_MODE:
      if (s) s->peek = num != 0;
      return 1;
    case BIO_CTRL_DGRAM_GET_MTU_OVERHEAD:
      return 28;
    default:
      return 0;  // unknown controls, kTLS queries included
  }
}

int bio_create(BIO* b) {
  // OpenSSL refuses to read or write through a BIO that is not marked initialised.
  BIO_set_init(b, 1);
  return 1;
}

// Only detaches the BioState, which belongs to the DtlsEndpoint.
int bio_destroy(BIO* b) {
  BIO_set_data(b, nullptr);
  return 1;
}

// The function-local static registers one BIO type per process, even when several threads make
// their first endpoint at once. It is shared by all endpoints and never freed.
BIO_METHOD* bio_method() {
  static BIO_METHOD* method = [] {
    BIO_METHOD* m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "zerav datagram");
    BIO_meth_set_write(m, bio_write);
    BIO_meth_set_read(m, bio_read);
    BIO_meth_set_ctrl(m, bio_ctrl);
    BIO_meth_set_create(m, bio_create);
    BIO_meth_set_destroy(m, bio_destroy);
    return m;
  }();
  return method;
}

// ---- cookies -----------------------------------------------------------------------------

// An HMAC of the server's secret and the peer address: stateless, so it may be checked twice.
bool make_cookie(SSL* ssl, uint8_t* out) {
  auto* ctx = static_cast<TlsContext*>(SSL_CTX_get_app_data(SSL_get_SSL_CTX(ssl)));
  BIO* rbio = SSL_get_rbio(ssl);
  BioState* s = rbio ? state_of(rbio) : nullptr;
  if (!ctx || !s) return false;
  // The peer comes from the BioState, so whoever runs the SSL must set it to the datagram's sender
  // first. A cookie sent back from another address or port gives another HMAC and fails.
  std::string key = s->peer.key();
  uint8_t mac[EVP_MAX_MD_SIZE];
  unsigned int mac_len = 0;
  if (!HMAC(EVP_sha256(), ctx->cookie_secret, sizeof ctx->cookie_secret,
            reinterpret_cast<const unsigned char*>(key.data()), key.size(), mac, &mac_len) ||
      mac_len < COOKIE_BYTES) {
    return false;
  }
  std::memcpy(out, mac, COOKIE_BYTES);
  return true;
}

int cookie_generate(SSL* ssl, unsigned char* cookie, unsigned int* len) {
  if (!make_cookie(ssl, cookie)) return 0;
  *len = COOKIE_BYTES;
  return 1;
}

int cookie_verify(SSL* ssl, const unsigned char* cookie, unsigned int len) {
  if (len != COOKIE_BYTES) return 0;
#ifdef ZERAV_FUZZING_UNSAFE
  // Fuzz builds only: a fixed cookie lets the fuzzer reach the handshake.
  static const uint8_t fuzz_cookie[COOKIE_BYTES] = {'Z', 'Z', 'Z', 'Z', 'Z', 'Z', 'Z', 'Z',
                                                    'Z', 'Z', 'Z', 'Z', 'Z', 'Z', 'Z', 'Z'};
  if (std::memcmp(cookie, fuzz_cookie, COOKIE_BYTES) == 0) return 1;
#endif
  uint8_t expected[COOKIE_BYTES];
  if (!make_cookie(ssl, expected)) return 0;
  // A constant-time comparison, so the timing does not tell how many leading bytes matched.
  return CRYPTO_memcmp(cookie, expected, COOKIE_BYTES) == 0 ? 1 : 0;
}

// OpenSSL passes the previous timeout, 0 for the first one. The waits run 200, 400, 800 and 1600
// ms, then stay at 3000 because 3200 exceeds the cap.
unsigned int timer_cb(SSL*, unsigned int timer_us) {
  if (timer_us == 0) return FIRST_TIMER_US;
  return std::min(timer_us * 2, MAX_TIMER_US);
}

}  // namespace

// ---- endpoint ----------------------------------------------------------------------------

DtlsEndpoint::~DtlsEndpoint() {
  // SSL_free also frees the BIO. It runs before the members are destroyed, so the BIO's pointer
  // into bio_ stays valid throughout.
  SSL_free(ssl_);
}

// On failure the endpoint may be half made; the destructor releases what exists, and the other
// methods must not be used.
bool DtlsEndpoint::create(const std::shared_ptr<TlsContext>& ctx, std::unique_ptr<BioState> bio) {
  ERR_clear_error();
  if (ctx->server) {
    // A plain pointer for make_cookie to find the secret. The endpoint does not keep the
    // shared_ptr, so the owner must hold the TlsContext while cookies are exchanged.
    SSL_CTX_set_app_data(ctx->ctx, ctx.get());
    SSL_CTX_set_cookie_generate_cb(ctx->ctx, cookie_generate);
    SSL_CTX_set_cookie_verify_cb(ctx->ctx, cookie_verify);
  }
  ssl_ = SSL_new(ctx->ctx);
  if (!ssl_) return false;
  bio_ = std::move(bio);
  BIO* b = BIO_new(bio_method());
  if (!b) return false;
  BIO_set_data(b, bio_.get());
  // The same BIO serves both directions, and the SSL takes over its single reference, so it must
  // not be freed separately.
  SSL_set_bio(ssl_, b, b);
  // With SSL_OP_NO_QUERY_MTU the MTU must be set, after the BIO.
  SSL_set_mtu(ssl_, static_cast<long>(LINK_MTU));
  DTLS_set_timer_cb(ssl_, timer_cb);
  verify_ = ctx->verify;
  if (ctx->server) SSL_set_accept_state(ssl_);
  return true;
}

namespace {
bool is_ip_literal(const std::string& host) {
  in_addr a4;
  in6_addr a6;
  return inet_pton(AF_INET, host.c_str(), &a4) == 1 || inet_pton(AF_INET6, host.c_str(), &a6) == 1;
}
}  // namespace

// True means the handshake has begun, not that it is complete; later datagrams go through feed().
bool DtlsEndpoint::start_client(const std::string& hostname, bool verify, std::string* error) {
  ERR_clear_error();
  SSL_set_connect_state(ssl_);
  bool ip = is_ip_literal(hostname);
  // SNI carries host names only, never address literals.
  if (!ip && !hostname.empty()) SSL_set_tlsext_host_name(ssl_, hostname.c_str());
  if (verify) {
    bool ok = ip ? X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl_), hostname.c_str()) == 1
                 : SSL_set1_host(ssl_, hostname.c_str()) == 1;
    // The empty name needs its own test: SSL_set1_host accepts it and clears the expected name,
    // which would leave the certificate's name unchecked.
    if (!ok || hostname.empty()) {
      if (error) *error = "bad host name for verification";
      return false;
    }
  }
  Feed f = handshake_step();
  if (f == Feed::FATAL) {
    if (error) *error = error_;
    return false;
  }
  return true;
}

int DtlsEndpoint::listen() {
  ERR_clear_error();
  // DTLSv1_listen wants a place for the peer address. The result is discarded because BioState
  // already holds the peer.
  BIO_ADDR* client = BIO_ADDR_new();
  int r = DTLSv1_listen(ssl_, client);
  BIO_ADDR_free(client);
  if (r < 0) error_ = take_ssl_error();
  ERR_clear_error();
  return r;
}

DtlsEndpoint::Feed DtlsEndpoint::handshake_step() {
  // SSL_get_error also looks at this thread's error queue, so a leftover from another connection
  // would turn a plain WANT_READ into a failure. The other SSL calls here clear it for the same
  // reason.
  ERR_clear_error();
  int r = SSL_do_handshake(ssl_);
  if (r == 1) {
    established_ = true;
    return Feed::ESTABLISHED;
  }
  int e = SSL_get_error(ssl_, r);
  if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) return Feed::OK;
  error_ = take_ssl_error();
  if (error_.empty()) error_ = "handshake failed";
  return Feed::FATAL;
}

DtlsEndpoint::Feed DtlsEndpoint::drive() {
  if (established_) return Feed::OK;
  return handshake_step();
}

// The BIO only borrows the datagram, so each way out clears the pointer before the caller's buffer
// can go away. `plain` runs inside the read loop and must not destroy the endpoint.
DtlsEndpoint::Feed DtlsEndpoint::feed(std::span<const uint8_t> datagram,
                                      const std::function<void(std::span<const uint8_t>)>& plain) {
  bio_->in = datagram.data();
  bio_->in_len = datagram.size();
  Feed result = Feed::OK;
  if (!established_) {
    result = handshake_step();
    if (result == Feed::FATAL) {
      bio_->in = nullptr;
      return result;
    }
  }
  // Not an else: the datagram that completes the handshake may be followed by records that are
  // already readable. They are delivered before ESTABLISHED is returned.
  if (established_) {
    uint8_t buf[4096];
    // A datagram can carry several records, so reading goes on until OpenSSL asks for more input.
    for (;;) {
      ERR_clear_error();
      int n = SSL_read(ssl_, buf, sizeof buf);
      if (n > 0) {
        plain(std::span<const uint8_t>(buf, static_cast<size_t>(n)));
        continue;
      }
      int e = SSL_get_error(ssl_, n);
      if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) break;
      bio_->in = nullptr;
      if (e == SSL_ERROR_ZERO_RETURN) return Feed::CLOSED;
      error_ = take_ssl_error();
      if (error_.empty()) error_ = "link failed";
      return Feed::FATAL;
    }
  }
  bio_->in = nullptr;
  bio_->in_len = 0;
  return result;
}

bool DtlsEndpoint::write(std::span<const uint8_t> data) {
  if (!established_ || data.empty()) return false;
  // DTLS does not split application data over records, so anything above the room left by the MTU
  // and record overhead is refused here.
  if (data.size() > DTLS_get_data_mtu(ssl_)) return false;
  ERR_clear_error();
  int n = SSL_write(ssl_, data.data(), static_cast<int>(data.size()));
  if (n <= 0) {
    ERR_clear_error();
    return false;
  }
  return true;
}

int DtlsEndpoint::timer_ms() const {
  timeval tv{};
  if (!ssl_ || DTLSv1_get_timeout(ssl_, &tv) != 1) return -1;
  // Rounds up, so 1500 µs becomes 2 ms. Rounding down would wake the caller before the timer has
  // expired and make it spin.
  int64_t ms = int64_t{tv.tv_sec} * 1000 + (tv.tv_usec + 999) / 1000;
  return static_cast<int>(std::clamp<int64_t>(ms, 0, 60'000));
}

// DTLSv1_handle_timeout returns 0 when no timer has expired, which counts as success, so an early
// call does no harm.
bool DtlsEndpoint::handle_timer() {
  ERR_clear_error();
  int r = DTLSv1_handle_timeout(ssl_);
  if (r < 0) {
    error_ = take_ssl_error();
    if (error_.empty()) error_ = "handshake timed out";
    return false;
  }
  return true;
}

void DtlsEndpoint::shutdown() {
  // OpenSSL treats SSL_shutdown during a handshake as an error, so an unfinished endpoint leaves
  // without a notice.
  if (!ssl_ || !established_) return;
  ERR_clear_error();
  SSL_shutdown(ssl_);
  ERR_clear_error();
}

long DtlsEndpoint::verify_result() const {
  // Without an SSL object this gives 0, the same value as X509_V_OK, so it proves nothing before
  // create().
  return ssl_ ? SSL_get_verify_result(ssl_) : 0;
}

}  // namespace zerav::wire
