// The account flow's replies, retries and cached session tokens, with a link that records
// what would go to the server.
#include "scripts/account_flow.hpp"
#include "tests/engine/core/user_dir_fixture.hpp"
#include "tests/scripts/recording_link.hpp"

#include "engine/core/files.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_tree.hpp"
#include "scripts/server_link.hpp"
#include "ui/login_screen.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace zerav;

namespace {

// Builds the Dict that the tests hand straight to `_on_reply`, standing in for a server answer. A
// token and a user name are set only when `ok` is true, so a refusal carries neither. `retry` and
// `expired` are present in every reply.
Dict reply(bool ok, std::string text, bool retry = false, bool expired = false) {
  Dict d;
  d.set("ok", ok);
  d.set("text", std::move(text));
  d.set("retry", retry);
  d.set("expired", expired);
  if (ok) {
    d.set("token", "sesion-1");
    d.set("user", "Maestro_1");
  }
  return d;
}

class Flow : public test::UserDirTest {
 protected:
  // Wires the flow to the fixture's recorder before adding it to the tree, whose root then owns
  // it; `flow` is only a plain pointer to it. Nothing is sent from here: each test calls
  // `on_connected` itself.
  AccountFlow& make(std::vector<std::string> args) {
    auto f = std::make_unique<AccountFlow>();
    f->args = UserArgs::parse(args);
    f->legacy = "0123456789abcdef0123456789abcdef";
    f->link = &link;
    // Both lambdas read the fixture's members when called, so a test can switch server or drop the
    // link later by assigning `address` or `up`.
    f->remote_address = [this] { return address; };
    f->link_up = [this] { return up; };
    flow = &tree.root().add_child(std::move(f));
    flow->join_ready.connect(tree.root(), [this](const std::string& t) { joined.push_back(t); });
    return *flow;
  }
  // Advances simulated time in steps of 0.1 s, with no real waiting. A length between two steps is
  // rounded up: run(0.25) steps at t = 0, 0.1 and 0.2, so 0.3 s pass.
  void run(double seconds) {
    for (double t = 0; t < seconds; t += 0.1) tree.step(0.1);
  }
  SceneTree tree;
  test::RecordingLink link;
  AccountFlow* flow = nullptr;
  std::string address = "127.0.0.1:24565";
  bool up = true;
  std::vector<std::string> joined;
};

TEST_F(Flow, RetriesCountTwoToSixThenFail) {
  auto& f = make({});
  f.on_connected();
  ASSERT_TRUE(f.screen->is_visible());
  f.screen->user_edit->set_text("maestro");
  f.screen->pass_edit->set_text("contraseña");
  f.screen->submit();
  ASSERT_EQ(link.calls.size(), 1u);
  EXPECT_EQ(link.calls[0].first, "c_account");
  EXPECT_EQ(link.calls[0].second[0].as_text(), "login");
  EXPECT_EQ(link.calls[0].second[3].as_text(), f.legacy);
  // `n` is both the attempt announced in the status and the total of calls after the wait. The
  // submit was call 1, so the first retry reply announces "intento 2 de 6" and brings the recorder
  // to 2 calls; the last pass ends at 6.
  for (int n = 2; n <= 6; ++n) {
    f._on_reply(reply(false, "Servidor ocupado", true));
    EXPECT_EQ(f.screen->status(), "Servidor ocupado (intento " + std::to_string(n) + " de 6)");
    run(AccountFlow::RETRY_SECONDS + 0.05);
    EXPECT_EQ(link.calls.size(), size_t(n)) << "one re-send per retry reply";
    // The re-send needs the typed password again, so it has to survive in the flow until the
    // retries are over.
    EXPECT_EQ(link.calls.back().second[2].as_text(), "contraseña");
  }
  // The sixth retry reply is a failure with its own text.
  f._on_reply(reply(false, "Servidor ocupado", true));
  EXPECT_EQ(f.screen->status(), "Servidor ocupado");
  EXPECT_FALSE(f.pending());
  // Gives a seventh send time to show up; checking the count right after the reply would miss one
  // that was still waiting.
  run(3.0);
  EXPECT_EQ(link.calls.size(), 6u);
}

TEST_F(Flow, RetryIsDroppedWhenTheLinkWentDown) {
  auto& f = make({"--autoconnect", "--user=maestro", "--pass=contraseña"});
  f.on_connected();
  ASSERT_EQ(link.calls.size(), 1u);
  f._on_reply(reply(false, "Ocupado", true));
  // The link drops after the retry was scheduled, so what counts is its state when the delay ends.
  // The wait below has to be longer than `RETRY_SECONDS`, or the test would pass without the retry
  // ever falling due.
  up = false;
  run(2.5);
  EXPECT_EQ(link.calls.size(), 1u);
  EXPECT_FALSE(f.pending());
}

TEST_F(Flow, CachedTokenPerAddressAndExpiry) {
  auto& f = make({"--autoconnect", "--user=maestro", "--pass=contraseña"});
  f.on_connected();
  f._on_reply(reply(true, ""));
  ASSERT_EQ(joined, (std::vector<std::string>{"sesion-1"}));
  // Same address again: joins at once, nothing sent.
  const size_t sent = link.calls.size();
  f.on_connected();
  EXPECT_EQ(joined.size(), 2u);
  EXPECT_EQ(link.calls.size(), sent);
  // Another port of the same host is another server.
  address = "127.0.0.1:3000";
  f.on_connected();
  EXPECT_EQ(joined.size(), 2u);
  EXPECT_EQ(link.calls.size(), sent + 1);
  // An expired reply after the join forgets the current address's token only.
  address = "127.0.0.1:24565";
  // Back at the first address, the token kept from the first login still joins: the unanswered
  // login on port 3000 did not disturb it.
  f.on_connected();
  EXPECT_EQ(joined.size(), 3u);
  f._on_reply(reply(false, "La sesión venció.", false, true));
  EXPECT_EQ(f.sessions().count("127.0.0.1:24565"), 0u);
}

TEST_F(Flow, AutomaticLoginRegistersAThrowAwayAccount) {
  // A user without a password also registers a new test account.
  auto& f = make({"--autoconnect", "--user=maestro"});
  std::vector<std::string> lines;
  // A static can be used without being captured, which keeps the lambda below captureless.
  static std::vector<std::string>* sink = nullptr;
  sink = &lines;
  log::set_sink([](log::Level, std::string_view l) { sink->emplace_back(l); });
  f.on_connected();
  // Taken off before the first assertion, because a failing ASSERT leaves the test at once and the
  // sink would still point at the destroyed `lines`.
  log::set_sink(nullptr);
  ASSERT_EQ(link.calls.size(), 1u);
  const List& a = link.calls[0].second;
  EXPECT_EQ(a[0].as_text(), "register");
  const std::string user = a[1].as_text();
  // Eleven characters are "bot" plus eight lowercase hexadecimal digits, which the next two checks
  // confirm.
  ASSERT_EQ(user.size(), 11u);
  EXPECT_EQ(user.substr(0, 3), "bot");
  EXPECT_EQ(user.find_first_not_of("0123456789abcdef", 3), std::string::npos);
  EXPECT_EQ(a[2].as_text().size(), 32u);
  EXPECT_FALSE(f.screen->is_visible());
  bool logged = false;
  for (const auto& l : lines) {
    // One line naming the account is enough, while the password must be absent from every line.
    logged |= l.find("cuenta de prueba: " + user) != std::string::npos;
    EXPECT_EQ(l.find(a[2].as_text()), std::string::npos) << "the password is never logged";
  }
  EXPECT_TRUE(logged);
  // An automatic login stores no user name.
  f._on_reply(reply(true, ""));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "account.cfg"));
}

TEST_F(Flow, TypedLoginRemembersTheUserAndFailuresShowOnTheForm) {
  auto& f = make({});
  f.on_connected();
  f.screen->user_edit->set_text("maestro");
  f.screen->pass_edit->set_text("mala");
  f.screen->submit();
  f._on_reply(reply(false, "Usuario o contraseña incorrectos."));
  EXPECT_TRUE(f.screen->is_visible());
  EXPECT_EQ(f.screen->status(), "Usuario o contraseña incorrectos.");
  EXPECT_TRUE(f.screen->submit_enabled());
  f.screen->pass_edit->set_text("buena");
  f.screen->submit();
  f._on_reply(reply(true, ""));
  EXPECT_FALSE(f.screen->is_visible());
  // The remembered name is the `user` of the reply, not the "maestro" that was typed.
  EXPECT_EQ(LoginScreen::remembered_user(), "Maestro_1");
  // A failure while the form is hidden opens it with the message.
  f._on_reply(reply(false, "La sesión venció.", false, true));
  EXPECT_TRUE(f.screen->is_visible());
  EXPECT_EQ(f.screen->status(), "La sesión venció.");
}

// Both ways of closing hide the form, so only the `cancelled` signal tells them apart.
TEST_F(Flow, ClosingTheFormCancelsButDismissingDoesNot) {
  auto& f = make({});
  int cancels = 0;
  f.cancelled.connect(tree.root(), [&] { ++cancels; });
  f.on_connected();
  f.on_server_closed();  // dismissed by the flow
  EXPECT_FALSE(f.screen->is_visible());
  EXPECT_EQ(cancels, 0);
  f.on_connected();
  f.screen->hide();  // closed by the player
  EXPECT_EQ(cancels, 1);
}

TEST(LoginChecks, LocalProblemsStopTheRequest) {
  SceneTree tree;
  auto& s = tree.root().make_child<LoginScreen>();
  int sent = 0;
  s.submitted.connect(tree.root(),
                      [&](const std::string&, const std::string&, const std::string&) { ++sent; });
  s.ask();
  struct Row {
    bool reg;
    const char *user, *pass, *confirm, *problem;
  };
  // Each row breaks a single rule so that its message is unambiguous: "corta" has 5 characters but
  // matches its confirmation, while the last two passwords are both 9 long and only differ.
  const Row rows[] = {
      {false, "ab", "x", "",
       "El usuario tiene que tener entre 3 y 16 letras sin tilde, números o "
       "guion bajo (_)."},
      {false, "maestro", "", "", "Escribí tu contraseña."},
      {true, "maestro", "corta", "corta", "La contraseña tiene que tener al menos 8 caracteres."},
      {true, "maestro", "larga1234", "otra12345", "Las contraseñas no coinciden."},
  };
  for (const Row& r : rows) {
    s.set_mode(r.reg);
    s.user_edit->set_text(r.user);
    s.pass_edit->set_text(r.pass);
    s.confirm_edit->set_text(r.confirm);
    s.submit();
    EXPECT_EQ(s.status(), r.problem) << r.user << " " << r.pass;
  }
  EXPECT_EQ(sent, 0);
  s.set_mode(true);
  // The outer spaces must not count against the name rule, which allows only letters, digits and
  // underscores.
  s.user_edit->set_text("  maestro ");
  s.pass_edit->set_text("larga1234");
  s.confirm_edit->set_text("larga1234");
  s.submit();
  EXPECT_EQ(sent, 1);
  EXPECT_EQ(s.status(), "Creando la cuenta...");
}

TEST_F(Flow, OnlyAValidUserNameIsRememberedAndPasswordsNeverOutliveTheForm) {
  auto& f = make({});
  LoginScreen& s = *f.screen;
  // A name from the server that breaks the name rule is not written.
  for (const char* bad : {"a\nb", "ñandú", "x", "nombre=[otro]"}) {
    s.finish(bad);
    EXPECT_FALSE(std::filesystem::exists(dir_ / LoginScreen::SAVED)) << bad;
  }
  s.finish("Maestro_1");
  EXPECT_EQ(LoginScreen::remembered_user(), "Maestro_1");
  // However the form closes, what was typed as a password is gone.
  for (int close = 0; close < 3; ++close) {
    s.ask();
    // Register mode brings the confirmation into play, and both fields are refilled on each pass,
    // so the empty texts at the end come from that pass's way of closing.
    s.set_mode(true);
    s.pass_edit->set_text("secreta123");
    s.confirm_edit->set_text("secreta123");
    if (close == 0) s.hide();     // Esc or "Cerrar (Esc)"
    if (close == 1) s.dismiss();  // the flow
    if (close == 2) s.finish("Maestro_1");
    EXPECT_EQ(s.pass_edit->text(), "") << close;
    EXPECT_EQ(s.confirm_edit->text(), "") << close;
  }
}

}  // namespace
