/*
 * Exercises tables that read a JSON file below the resource root on first use and keep the result
 * until data_tables::reload_all. The fixture points the root at a folder of its own, where tests
 * write data/t.json and read it back through JsonTable or DataTable. Log lines are gathered in
 * g_lines, which shows whether a problem was reported and how often. A table that failed to load
 * is tried again on the next use, while a good one ignores later changes to the file.
 */
#include "engine/core/data_table.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/files.hpp"
#include "engine/core/log.hpp"

namespace zerav {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> g_lines;
void capture(log::Level, std::string_view line) {
  g_lines.emplace_back(line);
}

class DataTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_root_ = files::resource_root();
    dir_ = fs::temp_directory_path() /
           ("zerav_tables_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "data");
    files::set_resource_root(dir_);
    g_lines.clear();
    log::set_sink(capture);
  }
  void TearDown() override {
    log::set_sink(nullptr);
    files::set_resource_root(old_root_);
    // Tables obtained by path outlive the test, so they must drop what they read from this folder.
    // The root is restored first, so that nothing is read from the old one again.
    data_tables::reload_all();
    fs::remove_all(dir_);
  }
  void write(const std::string& text) { std::ofstream(dir_ / "data/t.json") << text; }
  fs::path dir_;
  fs::path old_root_;
};

TEST_F(DataTableTest, MissingThenWrittenIsFoundOnTheNextUse) {
  const JsonTable table("data/t.json");
  EXPECT_EQ(table.get(), nullptr);
  EXPECT_EQ(table.get(), nullptr);
  EXPECT_EQ(g_lines.size(), 1u) << "the same problem is logged once";
  write(R"({"a": 1})");
  auto t = table.get();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->dict().get_int("a"), 1);
  write(R"({"a": 2})");
  EXPECT_EQ(table.get()->dict().get_int("a"), 1) << "a sound table is kept";
  data_tables::reload_all();
  EXPECT_EQ(table.get()->dict().get_int("a"), 2);
  EXPECT_EQ(t->dict().get_int("a"), 1) << "a held snapshot stays whole";
}

TEST_F(DataTableTest, ValidatorProblemsRefuseTheTableAndAreLoggedOnce) {
  const JsonTable table("data/t.json", [](const Value& raw) {
    std::vector<std::string> p;
    if (!raw.is_dict())
      p.push_back("no es un registro");
    else if (raw.dict().get_int("n") < 0)
      p.push_back("n negativo");
    return p;
  });
  write("[1, 2");
  EXPECT_EQ(table.get(), nullptr);
  write(R"({"n": -1})");
  EXPECT_EQ(table.get(), nullptr);
  EXPECT_EQ(table.get(), nullptr);
  // Three failed reads give two lines: one for the malformed text and one for the negative n,
  // whose repeat stays silent.
  ASSERT_EQ(g_lines.size(), 2u);
  EXPECT_NE(g_lines[0].find("JSON mal formado"), std::string::npos);
  EXPECT_NE(g_lines[1].find("n negativo"), std::string::npos);
  // The caller's pointer keeps the value alive behind the record that dict returns. A refused
  // table gives an empty record, so callers need no null check.
  std::shared_ptr<const Value> hold;
  EXPECT_TRUE(table.dict(hold).empty());
  write(R"({"n": 3})");
  EXPECT_EQ(table.dict(hold).get_int("n"), 3);
}

TEST_F(DataTableTest, TypedTablesParseOnceAndPathsStayInsideTheRoot) {
  int parses = 0;
  const DataTable<int> typed("data/t.json", [&](const Value& raw, std::vector<std::string>&) {
    ++parses;
    return static_cast<int>(raw.dict().get_int("n"));
  });
  write(R"({"n": 7})");
  EXPECT_EQ(*typed.get(), 7);
  EXPECT_EQ(*typed.get(), 7);
  EXPECT_EQ(parses, 1);
  const JsonTable outside("../t.json");
  EXPECT_EQ(outside.get(), nullptr);
  // The file name is refused before any question of whether it exists: the message is about
  // leaving the folder.
  EXPECT_NE(g_lines.back().find("sale de la carpeta"), std::string::npos);
}

TEST_F(DataTableTest, TablesByPathAreOnePerPath) {
  const JsonTable& a = JsonTable::at("data/t.json");
  EXPECT_EQ(&a, &JsonTable::at("data/t.json"));
  EXPECT_NE(&a, &JsonTable::at("data/u.json"));
  write(R"({"a": 5})");
  const JsonTable::Snapshot snap = a.snapshot();
  EXPECT_EQ(snap->get_int("a"), 5);
  data_tables::reload_all();
  // The reload comes before the new text is written, yet the next snapshot sees 6. Reloading thus
  // only forgets the old record, and the file is read at the next use.
  write(R"({"a": 6})");
  EXPECT_EQ((*snap).get_int("a"), 5) << "a snapshot keeps the record it was taken with";
  EXPECT_EQ(a.snapshot()->get_int("a"), 6);
}

}  // namespace
}  // namespace zerav
