// One self-signed server certificate for a whole test program: making one generates a key,
// which is slow under the sanitizers.
#pragma once

#include "shared/secure_link.hpp"

namespace zerav::test {

// Never freed, so it outlives every test and the library's own clean-up at exit.
inline const wire::TlsServerOptions& self_signed_tls() {
  static const wire::TlsServerOptions* options =
      new wire::TlsServerOptions(SecureLink::self_signed_options());
  return *options;
}

}  // namespace zerav::test
