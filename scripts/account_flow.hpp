// The account flow: between the moment the link to the server is up and c_join, it reuses a
// session token this run already holds for the same server address, or logs in (or registers)
// through c_account, retrying when the server asks, and hands the session token on. It owns
// the account form, which the main scene controller lays over the HUD.
#pragma once

#include "engine/core/node.hpp"
#include "engine/core/signal.hpp"
#include "engine/core/value.hpp"
#include "scripts/user_args.hpp"

#include <functional>
#include <map>
#include <string>

namespace zerav {

class LoginScreen;
class ServerLink;

class AccountFlow : public Node {
 public:
  static constexpr int RETRY_MAX = 5;
  static constexpr double RETRY_SECONDS = 2.0;
  static constexpr std::string_view AUTO_FAILED = "No se pudo entrar a la cuenta: ";

  AccountFlow();

  // Set by the controller before the flow is added.
  UserArgs::Args args;
  std::string legacy;
  ServerLink* link = nullptr;
  // The server link's address ("address:port"), and whether it is connected; asked on connect
  // and before a re-send.
  std::function<std::string()> remote_address;
  std::function<bool()> link_up;

  LoginScreen* screen = nullptr;

  Signal<const std::string&> join_ready;
  Signal<> cancelled;

  void on_connected();
  void on_server_closed();
  void on_connection_failed();
  void _send(const std::string& op, const std::string& username, const std::string& password);
  void _on_reply(const Dict& data);
  void _retry();

  bool pending() const { return !pending_op_.empty(); }
  int retries() const { return retries_; }
  const std::map<std::string, std::string, std::less<>>& sessions() const { return sessions_; }

 protected:
  void ready() override;

 private:
  std::map<std::string, std::string, std::less<>> sessions_;
  std::string host_;
  bool auto_ = false;
  std::string pending_op_, pending_user_, pending_pass_;
  int retries_ = 0;
};

}  // namespace zerav
