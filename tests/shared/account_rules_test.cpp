// User name and password rules, and the account key.
#include "shared/account_rules.hpp"

#include <gtest/gtest.h>

#include <string>

namespace zerav {
namespace {

// The rows of 2, 3, 16 and 17 letters pin the length at 3 to 16. Accented letters, a hyphen and a
// stray 0xff byte get the same message as a bad length.
TEST(AccountRules, UserNames) {
  const std::string rule(AccountRules::USER_RULE);
  const std::pair<std::string, std::string> cases[] = {
      {"ab", rule},
      {"abc", ""},
      {std::string(16, 'a'), ""},
      {std::string(17, 'a'), rule},
      {"Ana_99x", ""},
      {"ñandu", rule},
      {"José", rule},
      {"ana-b", rule},
      {"ana b", rule},
      {" ana", rule},  // untrimmed: the blank is a bad character
      {"", rule},
      {"ab\xff", rule},
  };
  for (const auto& [name, want] : cases)
    EXPECT_EQ(AccountRules::username_problem(name), want) << name;
}

TEST(AccountRules, PasswordsCountCodePoints) {
  const std::pair<std::string, std::string_view> cases[] = {
      {std::string(7, 'x'), AccountRules::PASSWORD_RULE},
      {std::string(8, 'x'), ""},
      {std::string(128, 'x'), ""},
      {std::string(129, 'x'), AccountRules::PASSWORD_LONG},
      {"ñññññññ", AccountRules::PASSWORD_RULE},  // 14 bytes, 7 characters
      {"ñ ñ ñ ñ!", ""},
  };
  // The failure message prints the length in bytes instead of the password, so the row of seven ñ
  // shows up as 14.
  for (const auto& [pw, want] : cases)
    EXPECT_EQ(AccountRules::password_problem(pw), want) << pw.size();
}

TEST(AccountRules, KeyIgnoresLetterCase) {
  EXPECT_EQ(AccountRules::account_key("Ana_99"), AccountRules::account_key("ANA_99"));
  // Two equal keys could both be upper case, so this pins the folded form to lower case.
  EXPECT_EQ(AccountRules::account_key("Ana_99"), "ana_99");
}

}  // namespace
}  // namespace zerav
