// Tests that read or write the player's own files get a fresh user folder of their own, named by
// the process and the test: ctest runs the tests of one program in parallel processes.
#pragma once

#include "engine/core/files.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include <unistd.h>

namespace zerav::test {

class UserDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    std::replace(name.begin(), name.end(), '/', '_');  // parameterised tests
    dir_ = std::filesystem::temp_directory_path() /
           ("zerav_user_" + std::to_string(::getpid()) + "_" + name);
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    files::set_user_dir_override(dir_);
  }
  void TearDown() override {
    files::set_user_dir_override({});
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  // A file of the user folder written whole, or read back ("" when it is missing).
  void write(std::string_view name, std::string_view text) {
    ASSERT_TRUE(files::write_atomic(dir_ / name, text));
  }
  std::string read(std::string_view name) const {
    return files::read_text(dir_ / name).value_or("");
  }

  std::filesystem::path dir_;
};

}  // namespace zerav::test
