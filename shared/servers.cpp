/*
 * Answers questions about the server list, such as which servers a region has and which one to
 * offer first. Each lookup goes through data(), which parses the file again, so an edit shows on
 * the next call and repeated lookups repeat the read. The last() functions join the pieces: saved
 * id, then the locale's region, then the local entry.
 */
#include "shared/servers.hpp"

#include <cstdlib>

#include "engine/core/files.hpp"
#include "engine/core/json.hpp"
#include "engine/core/unicode.hpp"

namespace zerav::Servers {

namespace {

// A value of another type becomes an empty list, so callers can loop without checking.
List list_of(const Dict& d, std::string_view key) {
  const Value& v = d.get(key);
  return v.is_list() ? v.list() : List{};
}

}  // namespace

Dict data() {
  Dict out;
  Dict file;
  if (auto path = files::resource_path(FILE_PATH)) {
    if (auto v = json::read_file(*path); v && v->is_dict()) file = v->dict();
  }
  out.set("regions", list_of(file, "regions"));
  out.set("servers", list_of(file, "servers"));
  return out;
}

List regions() {
  return data().get_list("regions");
}

// Keeps file order and lets only records through; default_for relies on both, since it calls
// dict() unchecked and takes the first match.
List in_region(std::string_view region) {
  List out;
  const List servers = data().get_list("servers");
  for (const Value& s : servers)
    if (s.is_dict() && s.dict().get_text("region") == region) out.push_back(s);
  return out;
}

Dict find(std::string_view id) {
  const List servers = data().get_list("servers");
  for (const Value& s : servers)
    if (s.is_dict() && s.dict().get_text("id") == id) return s.dict();
  return {};
}

bool can_enter(const Dict& server) {
  const std::string status = server.get_text("status");
  for (std::string_view e : ENTERABLE)
    if (status == e) return true;
  return false;
}

std::string status_text(const Dict& server) {
  const std::string status = server.get_text("status");
  for (const Status& s : STATUS_TEXT)
    if (status == s.status) return std::string(s.text);
  return std::string(UNKNOWN_TEXT);
}

std::string region_for_locale(std::string_view locale) {
  const List rs = regions();
  std::string best;
  size_t best_len = 0;
  bool found = false;
  for (const Value& r : rs) {
    if (!r.is_dict()) continue;
    for (const Value& p : r.dict().get_list("locales")) {
      if (!p.is_text()) continue;
      const std::string& prefix = p.text();
      if (!locale.starts_with(prefix)) continue;
      // With prefixes "es" and "es_AR", the locale "es_AR.UTF-8" first takes length 2, then 5
      // replaces it. The found flag lets an empty prefix, whose length 0 never exceeds best_len,
      // serve as a match for any locale.
      if (!found || prefix.size() > best_len) {
        found = true;
        best_len = prefix.size();
        best = r.dict().get_text("id");
      }
    }
  }
  if (found) return best;
  for (const Value& r : rs)
    if (r.is_dict()) return r.dict().get_text("id");
  return "";
}

Dict default_for(std::string_view region) {
  for (const Value& s : in_region(region)) {
    const std::string status = s.dict().get_text("status");
    // Narrower than ENTERABLE: a "custom" server can be entered but is not picked as a default.
    if (status == "online" || status == "busy") return s.dict();
  }
  return {};
}

std::string device_locale() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    // A variable set to empty text counts as unset, so the next name is tried.
    if (const char* v = std::getenv(name); v && *v) return v;
  }
  return "";
}

Dict last(std::string_view locale) {
  if (auto saved = files::read_user_text(SAVED)) {
    // Trimming lets an id saved with a trailing newline still match.
    const std::string id = text::trim(*saved);
    if (!id.empty()) {
      Dict s = find(id);
      // The status is not checked here, so the remembered server may be one that can_enter
      // refuses.
      if (!s.empty()) return s;
    }
  }
  Dict d = default_for(region_for_locale(locale));
  if (!d.empty()) return d;
  return find(LOCAL_ID);
}

Dict last() {
  return last(device_locale());
}

void remember(std::string_view id) {
  files::write_user_text(SAVED, id);
}

}  // namespace zerav::Servers
