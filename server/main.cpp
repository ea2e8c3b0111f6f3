// zerav-server: the stand-in game server, headless. Listens on UDP 24565 (--port=) behind DTLS
// (--tls-cert= and --tls-key=, the ZERAV_TLS_CERT and ZERAV_TLS_KEY variables, or
// --tls-selfsigned), keeps its store in --data= (else under the XDG data folder) and runs until
// interrupted.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "server/data_check.hpp"
#include "server/game.hpp"
#include "shared/secure_link.hpp"

namespace {

std::atomic<bool> g_stop{false};

// Only sets the flag, since little else is allowed inside a signal handler; the game loop sees it
// and winds down in normal code.
void on_signal(int) {
  g_stop.store(true);
}

// Status 2 marks a command line that was not run; a server that fails to start returns 1.
int usage() {
  std::fputs(
      "uso: zerav-server [--port=N] [--bind=DIRECCION] [--data=CARPETA]\n"
      "                  [--tls-cert=RUTA --tls-key=RUTA | --tls-selfsigned]\n"
      "                  [--hash-cost=interactive|moderate]\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace zerav;
  std::vector<std::string> args(argv + 1, argv + argc);
  server::ServerConfig config;
  // Seeding from the clock gives runs started in different seconds different random sequences.
  config.seed = static_cast<uint64_t>(std::time(nullptr));
  for (const std::string& a : args) {
    if (a.starts_with("--port=")) {
      char* end = nullptr;
      const long port = std::strtol(a.c_str() + 7, &end, 10);
      // strtol stops at the first character that is no digit, so "80x" leaves `end` on the x and
      // is refused; an empty "--port=" parses as 0 and fails the range.
      if (!end || *end != '\0' || port < 1 || port > 65535) {
        log::error("puerto inválido: {}", a.substr(7));
        return 2;
      }
      config.port = static_cast<uint16_t>(port);
    } else if (a.starts_with("--data=")) {
      config.data_dir = a.substr(7);
    } else if (a.starts_with("--bind=")) {
      config.bind_address = a.substr(7);
    } else if (a == "--hash-cost=moderate") {
      config.accounts.cost = {3, 256ull * 1024 * 1024};
    } else if (a == "--hash-cost=interactive") {
      config.accounts.cost = server::HashCost::interactive();
    } else if (a == "--help" || a == "-h") {
      // Options starting with --tls- pass this loop unread, because SecureLink::server_options
      // takes them from the same list further down.
      return usage();
    } else if (!a.starts_with("--tls-")) {
      log::error("opción desconocida: {}", a);
      return usage();
    }
  }
  // An empty "--data=" also ends up at the default folder.
  if (config.data_dir.empty()) config.data_dir = server::default_data_dir();

  const std::vector<std::string> problems = server::check_data();
  if (!problems.empty()) {
    // Every problem is logged before giving up, so one run shows the whole list.
    for (const std::string& p : problems) log::error("{}", p);
    log::error("el servidor no arranca: faltan datos o tienen errores");
    return 1;
  }
  SecureLink::ServerOptions tls = SecureLink::server_options(args);
  if (!tls.ok()) {
    log::error("{}", tls.error);
    return 1;
  }
  if (tls.self_signed) log::warn("certificado autofirmado: solo para pruebas");

  server::GameServer game(config);
  // An empty string means success; any other text is the reason, ready for the log.
  if (std::string e = game.start(*tls.options); !e.empty()) {
    log::error("{}", e);
    return 1;
  }
  log::info("zerav-server escucha en el puerto {} (datos en {})", game.port(),
            config.data_dir.string());
  for (const auto& [path, digest] : server::data_digests()) log::info("{}  {}", digest, path);

  // The handlers go in once the server is listening; until then an interrupt has its default
  // effect and ends the process at once. From here on it makes run return, which saves the players
  // first.
  std::signal(SIGINT, on_signal);
  std::signal(SIGTERM, on_signal);
  game.run(g_stop);
  log::info("zerav-server se detuvo");
  return 0;
}
