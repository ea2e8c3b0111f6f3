// User arguments, the addresses they give, and the identity token's file rules.
#include "scripts/user_args.hpp"
#include "scripts/identity.hpp"
#include "tests/engine/core/user_dir_fixture.hpp"

#include "engine/core/files.hpp"
#include "shared/graphics.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

using namespace zerav;

namespace {

// The whole list goes through one parse, so repeated keys and odd forms meet as they would on a
// real command line. A flag without "=" reads as "1", while "--name=" is present with an empty
// value, so being there and having text are two different things.
TEST(UserArgs, EveryKeyAndItsForms) {
  const auto a =
      UserArgs::parse({"--cam=0.5,-0.3,12", "--calidad=baja", "--clase=lyra", "--skin=jade",
                       "--look=10,100,100,0,", "--bot", "--autoconnect", "--host=10.0.0.2:3000",
                       "--name=", "--port=25000", "--insecure-tls", "--token=abc=def",
                       "--no-cinematics", "--user=alguien", "pass=secreto", "--clase=thorne"});
  const std::pair<const char*, const char*> rows[] = {
      {"cam", "0.5,-0.3,12"}, {"calidad", "baja"},       {"clase", "thorne"},  // later one wins
      {"skin", "jade"},       {"look", "10,100,100,0,"}, {"bot", "1"},
      {"autoconnect", "1"},   {"host", "10.0.0.2:3000"}, {"name", ""},
      {"port", "25000"},      {"insecure-tls", "1"},     {"token", "abc=def"},  // keeps later "="
      {"no-cinematics", "1"}, {"user", "alguien"},       {"pass", "secreto"},   // no "--" is fine
  };
  for (const auto& [key, value] : rows) {
    // Presence is asserted first, so a key that was dropped is told apart from "name", whose right
    // value is the empty string.
    ASSERT_TRUE(UserArgs::has(a, key)) << key;
    EXPECT_EQ(UserArgs::get(a, key), value) << key;
  }
  // Sixteen arguments give fifteen keys because the two "--clase" share one; a stray or doubled
  // key would change the size.
  EXPECT_EQ(a.size(), std::size(rows));
}

TEST(UserArgs, ArgumentsAfterTheSeparator) {
  const char* argv[] = {"zerav", "--verbose", "--", "--autoconnect", "--host=x"};
  // With a "--" in the list, only what follows it counts: the program name and "--verbose" are
  // both left out.
  EXPECT_EQ(UserArgs::after_separator(5, argv),
            (std::vector<std::string>{"--autoconnect", "--host=x"}));
  const char* bare[] = {"zerav", "--autoconnect"};
  // Without a separator, everything after the program name is taken.
  EXPECT_EQ(UserArgs::after_separator(2, bare), (std::vector<std::string>{"--autoconnect"}));
}

TEST(UserArgs, QualityWords) {
  // Old and new words map to a profile name. An unknown word, an empty one and one in other
  // capitals all give no profile, so matching is exact.
  const std::pair<const char*, std::optional<std::string>> rows[] = {
      {"baja", "rendimiento"},
      {"alta", "alto"},
      {"alto", "alto"},
      {"equilibrado", "equilibrado"},
      {"rendimiento", "rendimiento"},
      {"ultra", std::nullopt},
      {"", std::nullopt},
      {"Alto", std::nullopt},
  };
  for (const auto& [word, want] : rows) {
    // The word is parsed as a real argument, so the empty row tests "--calidad=" with nothing
    // after it; the key being absent is the separate check after the loop.
    EXPECT_EQ(UserArgs::forced_profile(UserArgs::parse({std::string("--calidad=") + word})), want)
        << word;
  }
  EXPECT_EQ(UserArgs::forced_profile({}), std::nullopt);
}

TEST(UserArgs, HostAndPort) {
  struct Row {
    const char* host;
    std::vector<std::string> args;
    std::optional<UserArgs::Address> want;
  };
  using A = UserArgs::Address;
  // A port comes from the host text first, then from "--port", then from the default 24565. Bad
  // text in either place refuses the whole address instead of falling back to the default.
  const Row rows[] = {
      {"127.0.0.1", {}, A{"127.0.0.1", 24565}},
      {"127.0.0.1:3000", {"--port=4000"}, A{"127.0.0.1", 3000}},  // the host's port wins
      {"localhost", {"--port=4000"}, A{"localhost", 4000}},
      {"::1", {"--port=4000"}, A{"::1", 4000}},  // IPv6 is used whole
      {"fe80::1:2", {}, A{"fe80::1:2", 24565}},
      {"127.0.0.1:abc", {}, std::nullopt},  // not a number: refused, never port 0
      {"127.0.0.1", {"--port=abc"}, std::nullopt},
      {"127.0.0.1", {"--port=0"}, std::nullopt},
      {"127.0.0.1", {"--port=70000"}, std::nullopt},
      {"127.0.0.1", {"--port=-5"}, std::nullopt},
      {"127.0.0.1", {"--port= 80"}, std::nullopt},
      {"127.0.0.1:", {}, std::nullopt},
      {":3000", {}, std::nullopt},
  };
  for (const Row& r : rows) {
    auto got = UserArgs::address(r.host, UserArgs::parse(r.args));
    // This must be an ASSERT: it leaves the test when only one side has a value, so the reads of
    // r.want below happen only when both do.
    ASSERT_EQ(got.has_value(), r.want.has_value()) << r.host;
    if (got) {
      EXPECT_EQ(got->host, r.want->host) << r.host;
      EXPECT_EQ(got->port, r.want->port) << r.host;
    }
  }
}

TEST(UserArgs, CameraView) {
  auto v = UserArgs::cam(UserArgs::parse({"--cam=0.5,-0.25,12"}));
  ASSERT_TRUE(v);
  EXPECT_FLOAT_EQ(v->x, 0.5f);
  EXPECT_FLOAT_EQ(v->y, -0.25f);
  EXPECT_FLOAT_EQ(v->z, 12.0f);
  // Too few numbers, words, a bare flag (which parses as "1") and an empty middle part each refuse
  // the view as a whole; no part is filled in with zero.
  for (const char* bad : {"--cam=1,2", "--cam=a,b,c", "--cam", "--cam=1,,3"}) {
    EXPECT_FALSE(UserArgs::cam(UserArgs::parse({bad}))) << bad;
  }
}

class IdentityFile : public test::UserDirTest {
 protected:
  // The path is built anew from the fixture's folder, so the tests look at the file from outside
  // and not through Identity.
  std::filesystem::path file() const { return dir_ / "identity.txt"; }
};

TEST_F(IdentityFile, MadeOncePrivateAndWithoutLineEnd) {
  // Empty arguments mean no "--token", so this first call has to make the file.
  const std::string first = Identity::token({});
  ASSERT_EQ(first.size(), 32u);
  EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos);
  struct stat st {};
  ASSERT_EQ(::stat(file().c_str(), &st), 0);
  // st_mode also holds the file type, so the mask keeps just the permission bits: read and write
  // for the owner, nothing for others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(*files::read_text(file()), first);  // no line end stored
  EXPECT_EQ(Identity::token({}), first);        // made once
}

TEST_F(IdentityFile, ExistingFileIsTrimmedAndReadOnlyAsFarAsATokenNeeds) {
  { std::ofstream(file()) << "  0123456789abcdef0123456789abcdef\n"; }
  ::chmod(file().c_str(), 0644);  // read whatever its permissions
  // The writing stream is a temporary, closed at the end of its statement, so the text is on disk
  // by now. Two leading spaces and the line end go, and the 32 digits stay.
  EXPECT_EQ(Identity::token({}), "0123456789abcdef0123456789abcdef");
  // A huge file is not read whole.
  { std::ofstream(file()) << std::string(10'000'000, 'f'); }
  // Ten million characters are on disk, yet the token is exactly READ_LIMIT long, so the limit
  // bounds the result as well as the read.
  EXPECT_EQ(Identity::token({}), std::string(Identity::READ_LIMIT, 'f'));
}

TEST_F(IdentityFile, TokenArgumentReplacesTheFile) {
  // The argument comes back as given, though it is neither 32 long nor hexadecimal. The check
  // after it shows that no file is made as a side effect.
  EXPECT_EQ(Identity::token(UserArgs::parse({"--token=prueba"})), "prueba");
  EXPECT_FALSE(std::filesystem::exists(file()));
}

}  // namespace
