// A temporary resource root for the world table tests: its own data/ and assets/ folders, so that
// a test can write broken tables without touching the shipped ones, and the shipped files copied
// in when a test starts from them.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/data_table.hpp"
#include "engine/core/files.hpp"
#include "engine/core/json.hpp"

namespace zerav::testing {

class WorldFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    shipped_ = files::resource_root();
    dir_ = std::filesystem::temp_directory_path() /
           ("zerav_world_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "data");
    std::filesystem::create_directories(dir_ / "assets/regions");
    files::set_resource_root(dir_);
    data_tables::reload_all();
  }
  void TearDown() override {
    files::set_resource_root(shipped_);
    data_tables::reload_all();
    std::filesystem::remove_all(dir_);
  }
  // Copies a shipped file (data table or asset) into the temporary root.
  void copy_shipped(const std::string& relative) {
    std::filesystem::create_directories((dir_ / relative).parent_path());
    std::filesystem::copy_file(shipped_ / relative, dir_ / relative,
                               std::filesystem::copy_options::overwrite_existing);
  }
  Value read_shipped(const std::string& relative) {
    return json::read_file(shipped_ / relative).value_or(Value{});
  }
  void write(const std::string& relative, const Value& v) {
    std::filesystem::create_directories((dir_ / relative).parent_path());
    std::ofstream(dir_ / relative) << json::dump(v);
    data_tables::reload_all();
  }
  void touch(const std::string& relative) {
    std::filesystem::create_directories((dir_ / relative).parent_path());
    std::ofstream(dir_ / relative) << "x";
  }
  std::filesystem::path dir_;
  std::filesystem::path shipped_;
};

}  // namespace zerav::testing
