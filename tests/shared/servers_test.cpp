// The server list: statuses, regions by locale, the default and the remembered server.
#include "shared/servers.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/core/files.hpp"

namespace zerav {
namespace {

namespace fs = std::filesystem;

// Points the resource root and the user directory at a temporary tree, so the tests read their own
// server list and never write the real remembered server. The earlier root is put back afterwards,
// because ServersShipped reads the list under it.
class ServersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The root has to be saved before set_resource_root replaces it.
    saved_root_ = files::resource_root();
    dir_ = fs::temp_directory_path() /
           (std::string("zerav_servers_") + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "data");
    fs::create_directories(dir_ / "user");
    files::set_resource_root(dir_);
    files::set_user_dir_override(dir_ / "user");
  }
  void TearDown() override {
    files::set_resource_root(saved_root_);
    files::set_user_dir_override({});
    fs::remove_all(dir_);
  }
  void write_list(std::string_view json) {
    // ASSERT leaves only this helper when it fails; the calling test goes on, with the failure
    // recorded.
    ASSERT_TRUE(files::write_atomic(dir_ / "data" / "servers.json", json));
  }
  fs::path saved_root_;
  fs::path dir_;
};

// The rows are chosen for the tests below. Region eu starts with a server in maintenance and a
// custom one, so its default has to skip both. Region full has nothing that can be entered. The
// second AR1 shows that the first of an id wins, and es_AR overlaps with es so that the more
// specific locale can be seen to win.
constexpr std::string_view LIST = R"({
  "regions": [
    {"id": "eu", "name": "Europa", "utc": "UTC+1", "locales": ["es", "fr"]},
    {"id": "ar", "name": "Argentina", "utc": "UTC-3", "locales": ["es_AR", "es_A"]},
    {"id": "full", "name": "Llena", "utc": "", "locales": ["de"]}
  ],
  "servers": [
    {"id": "EU1", "region": "eu", "name": "Uno", "status": "maintenance", "host": "eu1:3000"},
    {"id": "EU2", "region": "eu", "name": "Dos", "status": "custom", "host": ""},
    {"id": "EU3", "region": "eu", "name": "Tres", "status": "busy", "host": "eu3"},
    {"id": "AR1", "region": "ar", "name": "Sur", "status": "online", "host": "ar1", "recommended": true},
    {"id": "F1", "region": "full", "name": "F", "status": "full", "host": "f"},
    {"id": "LOCAL", "region": "eu", "name": "Local", "status": "online", "host": "127.0.0.1"},
    {"id": "AR1", "region": "ar", "name": "Repetido", "status": "full", "host": "x"}
  ]
})";

TEST_F(ServersTest, StatusesAndLookups) {
  write_list(LIST);
  const std::tuple<std::string, std::string, bool> cases[] = {
      {"online", "En línea", true},     {"busy", "Ocupado", true},
      {"full", "Lleno", false},         {"maintenance", "Mantenimiento", false},
      {"soon", "Próximamente", false},  {"custom", "Manual", true},
      {"ONLINE", "Desconocido", false}, {"", "Desconocido", false},
  };
  // Statuses match by exact case, so ONLINE is unknown, and an unknown status cannot be entered. A
  // busy server still can.
  for (const auto& [status, shown, enter] : cases) {
    const Dict s{{"status", status}};
    EXPECT_EQ(Servers::status_text(s), shown) << status;
    EXPECT_EQ(Servers::can_enter(s), enter) << status;
  }
  // A record without a status reads like one with an empty status.
  EXPECT_EQ(Servers::status_text({}), "Desconocido");
  EXPECT_FALSE(Servers::can_enter({}));

  EXPECT_EQ(Servers::regions().size(), 3u);
  // The region's servers keep their file order and include those that cannot be entered: EU1, EU2,
  // EU3, LOCAL.
  const List eu = Servers::in_region("eu");
  ASSERT_EQ(eu.size(), 4u);
  EXPECT_EQ(eu[3].dict().get_text("id"), "LOCAL");
  EXPECT_EQ(Servers::find("AR1").get_text("name"), "Sur");  // the first of that id
  EXPECT_TRUE(Servers::find("nope").empty());
  // EU1 is in maintenance and EU2 is custom, so the busy EU3 comes first, ahead of the online
  // LOCAL.
  EXPECT_EQ(Servers::default_for("eu").get_text("id"), "EU3");  // custom does not count
  EXPECT_TRUE(Servers::default_for("full").empty());
}

TEST_F(ServersTest, RegionForLocale) {
  write_list(LIST);
  // Both es (2 characters) and es_AR (5) begin this locale; the longer match wins although region
  // eu stands earlier in the file. The encoding suffix does no harm.
  EXPECT_EQ(Servers::region_for_locale("es_AR.UTF-8"), "ar");
  EXPECT_EQ(Servers::region_for_locale("es_ES"), "eu");
  EXPECT_EQ(Servers::region_for_locale("fr_FR"), "eu");
  EXPECT_EQ(Servers::region_for_locale("ja_JP"), "eu");  // the first region
  EXPECT_EQ(Servers::region_for_locale(""), "eu");
  write_list(R"({"regions": [{"id": "a", "locales": ["es"]}, {"id": "b", "locales": ["es"]}]})");
  EXPECT_EQ(Servers::region_for_locale("es_MX"), "a");  // ties go to the earlier
  write_list("{}");
  // With no regions there is no first one to fall back on, so the id is empty.
  EXPECT_EQ(Servers::region_for_locale("es"), "");
}

// The choice goes from the remembered server, if it is still listed, to the default of the
// locale's region, and then to LOCAL.
TEST_F(ServersTest, LastAndRemember) {
  write_list(LIST);
  EXPECT_EQ(Servers::last("es_AR").get_text("id"), "AR1");
  EXPECT_EQ(Servers::last("de_DE").get_text("id"), "LOCAL");  // region of full servers only
  Servers::remember("EU1");
  // The file holds the bare id, with nothing around it.
  EXPECT_EQ(files::read_user_text("server.txt"), "EU1");
  EXPECT_EQ(Servers::last("es_AR").get_text("id"), "EU1");  // in maintenance, still offered
  // Spaces and the line break around the id are ignored on reading. F1 is returned although it is
  // full, so callers still need can_enter.
  ASSERT_TRUE(files::write_user_text("server.txt", "  F1\n"));
  EXPECT_EQ(Servers::last("es_AR").get_text("id"), "F1");
  // An id that is no longer in the list is passed over, and the locale decides again.
  Servers::remember("GONE");
  EXPECT_EQ(Servers::last("es_AR").get_text("id"), "AR1");
}

TEST_F(ServersTest, BadFilesReadAsEmpty) {
  // These stand for blank text, a root that is not an object, fields of the wrong type and broken
  // JSON. Each must read as two empty lists.
  for (std::string_view bad : {"", "[1, 2]", "{\"regions\": 3, \"servers\": {}}", "{nope"}) {
    write_list(bad.empty() ? " " : bad);
    const Dict d = Servers::data();
    EXPECT_TRUE(d.get_list("regions").empty()) << bad;
    EXPECT_TRUE(d.get_list("servers").empty()) << bad;
    // The LOCAL fallback is looked up in the list as well, so an empty list gives an empty record.
    EXPECT_TRUE(Servers::last("es").empty());
  }
  fs::remove(dir_ / "data" / "servers.json");
  EXPECT_TRUE(Servers::regions().empty());
  // The list is read on every call: a new file takes effect at once.
  write_list(LIST);
  EXPECT_EQ(Servers::regions().size(), 3u);
  // The text and the number among the entries are skipped without losing the good ones beside
  // them. LOCAL has no status here and is still returned.
  write_list(R"({"regions": ["x", {"id": "r"}], "servers": [5, {"id": "LOCAL", "region": "r"}]})");
  EXPECT_EQ(Servers::region_for_locale("zz"), "r");
  EXPECT_EQ(Servers::last("zz").get_text("id"), "LOCAL");
}

// A plain TEST, without the fixture, so it reads the list under the normal resource root.
TEST(ServersShipped, ListHoldsTheLocalServer) {
  const Dict local = Servers::find("LOCAL");
  EXPECT_EQ(local.get_text("host"), "127.0.0.1");
  EXPECT_TRUE(Servers::can_enter(local));
  const List servers = Servers::data().get_list("servers");
  const List regions = Servers::regions();
  for (const Value& s : servers) {
    const std::string region = s.dict().get_text("region");
    bool listed = false;
    // The flag collects over all regions, so one match is enough. A server whose region is not
    // listed could not be found through any id that regions() returns.
    for (const Value& r : regions) listed |= r.dict().get_text("id") == region;
    EXPECT_TRUE(listed) << s.dict().get_text("id");
  }
}

}  // namespace
}  // namespace zerav
