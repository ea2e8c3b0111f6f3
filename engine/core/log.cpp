/*
 * Sends each line to the installed sink, or else to standard error with a level tag.
 */
#include "engine/core/log.hpp"

#include <atomic>
#include <cstdio>

namespace zerav::log {

namespace {
std::atomic<bool> g_quiet{false};
std::atomic<Sink> g_sink{nullptr};
}  // namespace

void set_quiet(bool quiet) {
  g_quiet = quiet;
}
void set_sink(Sink sink) {
  g_sink = sink;
}

void write(Level level, std::string_view line) {
  // Loading the pointer once keeps the test and the call on the same sink. A sink receives lines
  // even in quiet mode.
  if (Sink sink = g_sink.load()) {
    sink(level, line);
    return;
  }
  if (g_quiet) return;
  const char* tag = level == Level::ERROR ? "ERROR" : level == Level::WARNING ? "WARNING" : "INFO";
  std::fprintf(stderr, "%s: %.*s\n", tag, static_cast<int>(line.size()), line.data());
}

}  // namespace zerav::log
