/*
 * Keeps one kind of record in memory by peer number while the store keeps it by account.
 */
#include "server/held_records.hpp"

#include "engine/core/log.hpp"
#include "server/game.hpp"

namespace zerav::server {

void HeldRecords::load(const Player& p) {
  const std::optional<CharacterRow> row = s_.store().character(p.account);
  // A character without a row still gets an entry: the sanitizer receives an empty Value and
  // decides what record comes of it.
  held_[p.peer] = clean_(row ? row->records.get(kind_) : Value(), p);
}

void HeldRecords::forget(const Player& p) {
  held_.erase(p.peer);
}

const Dict* HeldRecords::of(const Player& p) const {
  auto it = held_.find(p.peer);
  return it == held_.end() ? nullptr : &it->second;
}

bool HeldRecords::store(Player& p, const Dict& record) {
  // Offline players skip the store, so for them the replacement always succeeds.
  if (!p.offline &&
      !s_.store().save_together({{p.account, p.level, p.xp, Dict{{kind_, record}}}}, {})) {
    log::error("no se pudo guardar el registro {} de {}: {}", kind_, p.name,
               s_.store().last_error());
    s_.notice(p.peer, Notice::SAVE_FAILED);
    return false;
  }
  held_[p.peer] = record;
  return true;
}

}  // namespace zerav::server
