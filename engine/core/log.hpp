// The log: a few plain lines on standard error. Secrets never reach it.
#pragma once

#include <fmt/format.h>

#include <string_view>

namespace zerav::log {

enum class Level { INFO, WARNING, ERROR };

void write(Level level, std::string_view line);
// Tests can silence the log or capture its lines.
void set_quiet(bool quiet);
using Sink = void (*)(Level, std::string_view);
void set_sink(Sink sink);  // nullptr restores standard error

template <typename... Args>
void info(fmt::format_string<Args...> f, Args&&... args) {
  write(Level::INFO, fmt::format(f, std::forward<Args>(args)...));
}
template <typename... Args>
void warn(fmt::format_string<Args...> f, Args&&... args) {
  write(Level::WARNING, fmt::format(f, std::forward<Args>(args)...));
}
template <typename... Args>
void error(fmt::format_string<Args...> f, Args&&... args) {
  write(Level::ERROR, fmt::format(f, std::forward<Args>(args)...));
}

}  // namespace zerav::log
