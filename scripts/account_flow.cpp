/*
 * Gets a session token and passes it on through join_ready. on_connected() takes a token held for
 * the host, or sends credentials from the arguments or a generated account, or opens the form;
 * _send() records the request and _on_reply() retries it, finishes it or shows the error. An empty
 * pending_op_ means no request is waiting, and host_, read on connecting, is the key a new token
 * is filed under.
 */
#include "scripts/account_flow.hpp"

#include "engine/core/log.hpp"
#include "scripts/identity.hpp"
#include "scripts/server_link.hpp"
#include "shared/net.hpp"
#include "ui/login_screen.hpp"

#include <fmt/format.h>

namespace zerav {

AccountFlow::AccountFlow() : Node("Cuentas") {
  auto owned = std::make_unique<LoginScreen>();
  // Taken before the move, which leaves `owned` null; from then on the node tree owns the form.
  screen = owned.get();
  // The form lives under the flow until the controller lays it over the HUD.
  add_child(std::move(owned));
  screen->submitted.connect(*this, [this](const std::string& op, const std::string& user,
                                          const std::string& pass) { _send(op, user, pass); });
  screen->cancelled.connect(*this, [this] { cancelled.emit(); });
}

void AccountFlow::ready() {
  // The hub is reached under its fixed name, not through the controller.
  if (Net::Hub* hub = Net::find_hub(*this)) {
    hub->account_received.connect(*this, [this](const Dict& d) { _on_reply(d); });
  }
}

void AccountFlow::on_connected() {
  host_ = remote_address ? remote_address() : std::string();
  if (auto it = sessions_.find(host_); it != sessions_.end()) {
    join_ready.emit(it->second);
    return;
  }
  auto_ = UserArgs::has(args, "autoconnect");
  if (!auto_) {
    screen->ask();
    return;
  }
  const std::string user = UserArgs::get(args, "user");
  const std::string pass = UserArgs::get(args, "pass");
  if (!user.empty() && !pass.empty()) {
    _send("login", user, pass);
    return;
  }
  const std::string name = "bot" + Identity::random_hex(4);
  log::info("cuenta de prueba: {}", name);
  _send("register", name, Identity::random_hex(16));
}

void AccountFlow::on_server_closed() {
  pending_op_.clear();
  pending_pass_.clear();
  screen->dismiss();
}

void AccountFlow::on_connection_failed() {
  screen->dismiss();
}

void AccountFlow::_send(const std::string& op, const std::string& username,
                        const std::string& password) {
  pending_op_ = op;
  pending_user_ = username;
  pending_pass_ = password;
  retries_ = 0;
  if (link) link->c_account(op, username, password, legacy);
}

void AccountFlow::_retry() {
  // The link may have dropped during the wait, or the request been cleared; the password is then
  // wiped instead of re-sent.
  if (pending_op_.empty() || !link || !link_up || !link_up()) {
    pending_op_.clear();
    pending_pass_.clear();
    return;
  }
  link->c_account(pending_op_, pending_user_, pending_pass_, legacy);
}

void AccountFlow::_on_reply(const Dict& data) {
  const std::string message = data.get_text("text");
  // The first send counts as attempt one, so with RETRY_MAX at 5 the first retry shows "intento 2
  // de 6".
  if (data.get_bool("retry") && !pending_op_.empty() && retries_ < RETRY_MAX) {
    ++retries_;
    screen->show_status(fmt::format("{} (intento {} de {})", message, retries_ + 1, RETRY_MAX + 1));
    if (is_inside_tree()) {
      later(RETRY_SECONDS, [this] { _retry(); });
    }
    return;
  }
  // Cleared before join_ready goes out, so its listeners find pending() already false.
  pending_op_.clear();
  pending_pass_.clear();
  if (data.get_bool("ok")) {
    const std::string token = data.get_text("token");
    sessions_.insert_or_assign(host_, token);
    if (auto_) {
      screen->dismiss();
    } else {
      screen->finish(data.get_text("user"));
    }
    join_ready.emit(token);
    return;
  }
  // Without this the next connection to the same host would offer the expired token again.
  if (data.get_bool("expired")) sessions_.erase(host_);
  if (auto_) {
    log::warn("{}{}", AUTO_FAILED, message);
  } else if (screen->is_visible()) {
    screen->show_error(message);
  } else {
    screen->ask(message);
  }
}

}  // namespace zerav
