// The stand-in server as a process for the client's end-to-end tests: a certificate of its own
// (the client trusts it through ZERAV_TLS_CA), the server on loopback with a data folder in the
// test's folder, ready once it says it listens, and stopped with SIGTERM (or when the test's
// process dies).
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zerav::test {

// The build folder of the running test program (<build>/tests/<program>).
inline std::filesystem::path build_dir() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
}

inline std::filesystem::path server_binary() {
  if (const char* env = std::getenv("ZERAV_SERVER_BIN")) return env;
  return build_dir() / "server" / "zerav-server";
}

inline std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A self-signed certificate for localhost: dir/cert.pem and dir/key.pem.
inline bool make_certificate(const std::filesystem::path& dir) {
  const std::string cmd =
      "openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 2 -subj /CN=localhost "
      "-addext subjectAltName=DNS:localhost,IP:127.0.0.1 -addext basicConstraints=CA:FALSE "
      "-addext extendedKeyUsage=serverAuth -keyout " +
      (dir / "key.pem").string() + " -out " + (dir / "cert.pem").string() + " >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

// Starts `bin` on 127.0.0.1:port with dir's certificate and dir/data, its log in
// dir/server.log; `pid` is the child's. Use with ASSERT_NO_FATAL_FAILURE.
inline void start_server(const std::filesystem::path& bin, const std::filesystem::path& dir,
                         int port, pid_t& pid) {
  const std::filesystem::path log = dir / "server.log";
  pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Goes with the test even if the test dies, so no pipe of the runner stays open.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    FILE* f = std::freopen(log.c_str(), "w", stderr);
    (void)f;
    const std::string port_arg = "--port=" + std::to_string(port);
    const std::string cert = "--tls-cert=" + (dir / "cert.pem").string();
    const std::string key = "--tls-key=" + (dir / "key.pem").string();
    const std::string data = "--data=" + (dir / "data").string();
    ::execl(bin.c_str(), bin.c_str(), "--bind=127.0.0.1", port_arg.c_str(), cert.c_str(),
            key.c_str(), data.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  for (int i = 0; i < 600; ++i) {
    if (slurp(log).find("escucha") != std::string::npos) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  FAIL() << "the server did not start:\n" << slurp(log);
}

// SIGTERM and wait; a pid of 0 or below is no process.
inline void stop_process(pid_t& pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  int status = 0;
  ::waitpid(pid, &status, 0);
  pid = -1;
}

}  // namespace zerav::test
