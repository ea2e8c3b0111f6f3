/*
 * Turns lines of text into a two-level Dict and back, with each value going through json::parse
 * and json::dump. Parsing starts from an empty table and hands every accepted line to set(), which
 * makes its section on demand. The readers check that a section is really a Dict before looking
 * inside, and load and save only add the file access.
 */
#include "engine/core/config.hpp"

#include "engine/core/files.hpp"
#include "engine/core/json.hpp"

namespace zerav {

namespace {
// Dropping '\r' as well lets files with CRLF line ends parse the same.
std::string_view strip(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) {
    s.remove_prefix(1);
  }
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
    s.remove_suffix(1);
  }
  return s;
}

bool valid_key(std::string_view k) {
  if (k.empty()) return false;
  for (char c : k)
    if (c == '=' || c == '[' || c == ']' || c == '\n' || c == '\r') return false;
  return true;
}
}  // namespace

bool ConfigFile::parse(std::string_view text) {
  data_.clear();
  std::string section;
  bool any = false;
  bool saw_content = false;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = strip(text.substr(pos, end - pos));
    pos = end + 1;
    // A comment mark counts only at the start of a line; later in a line it belongs to the key or
    // value.
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    saw_content = true;
    if (line.front() == '[') {
      // The size check refuses "[]". A header that is refused leaves the current section in force
      // for the lines below it.
      if (line.back() != ']' || line.size() < 3) continue;
      std::string_view name = strip(line.substr(1, line.size() - 2));
      if (name.empty()) continue;
      section = std::string(name);
      // A header alone counts as usable text, though its section is stored only when a key
      // follows.
      any = true;
      continue;
    }
    // The first '=' splits the line, so a value may hold more of them: a="x=y" gives key a and
    // text x=y.
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    std::string_view key = strip(line.substr(0, eq));
    std::string_view raw = strip(line.substr(eq + 1));
    if (!valid_key(key) || raw.empty()) continue;
    auto v = json::parse(raw);
    if (!v) continue;
    set(section, key, std::move(*v));
    any = true;
  }
  // An empty text, or one with only blank and comment lines, is a success: there was nothing to
  // lose.
  return any || !saw_content;
}

std::string ConfigFile::serialize() const {
  std::string out;
  for (const auto& sec : data_) {
    if (!sec.value.is_dict()) continue;
    if (!out.empty()) out += "\n";
    // Keys that stood before any header live under the empty section name and are written without
    // a header.
    if (!sec.key.empty()) out += "[" + sec.key + "]\n";
    for (const auto& kv : sec.value.dict()) out += kv.key + "=" + json::dump(kv.value) + "\n";
  }
  return out;
}

bool ConfigFile::load(const std::filesystem::path& path) {
  auto text = files::read_text(path);
  if (!text) {
    // Nothing from an earlier load may survive a failed one.
    data_.clear();
    return false;
  }
  return parse(*text);
}

bool ConfigFile::save(const std::filesystem::path& path) const {
  return files::write_atomic(path, serialize());
}

bool ConfigFile::has_section(std::string_view section) const {
  return data_.has(section);
}

bool ConfigFile::has(std::string_view section, std::string_view key) const {
  const Value* s = data_.find(section);
  return s && s->is_dict() && s->dict().has(key);
}

const Value& ConfigFile::get(std::string_view section, std::string_view key) const {
  // Returned by reference for a missing section, so it has to outlive the call.
  static const Value nil;
  const Value* s = data_.find(section);
  if (!s || !s->is_dict()) return nil;
  return s->dict().get(key);
}

Value ConfigFile::get(std::string_view section, std::string_view key, const Value& def) const {
  // Presence decides, not the value: a stored null is returned as it is and does not give way to
  // `def`.
  return has(section, key) ? get(section, key) : def;
}

void ConfigFile::set(std::string_view section, std::string_view key, Value value) {
  Value& s = data_[section];
  if (!s.is_dict()) s = Dict{};
  s.dict().set(key, std::move(value));
}

void ConfigFile::erase(std::string_view section, std::string_view key) {
  Value* s = data_.find(section);
  // The section stays after its last key goes, so sections() still lists it and serialize() writes
  // its bare header.
  if (s && s->is_dict()) s->dict().erase(key);
}

std::vector<std::string> ConfigFile::sections() const {
  return data_.keys();
}

std::vector<std::string> ConfigFile::keys(std::string_view section) const {
  const Value* s = data_.find(section);
  if (!s || !s->is_dict()) return {};
  return s->dict().keys();
}

}  // namespace zerav
