#include "shared/pvp_rules.hpp"

namespace zerav::PvpRules {

int next(int posture) {
  // A posture from outside may be out of range; keep the cycle inside 0..2.
  const int p = ((posture % 3) + 3) % 3;
  return (p + 1) % 3;
}

bool wanted(int notoriety) {
  return notoriety >= WANTED;
}

bool may_attack(int posture, bool provoked) {
  if (posture == HOSTILE) return true;
  if (posture == DISPUTE) return provoked;
  return false;
}

int after_kill(int notoriety, bool provoked) {
  if (provoked) return notoriety;
  // Compared before adding so a huge stored value cannot overflow.
  return notoriety >= MAX - PER_KILL ? MAX : notoriety + PER_KILL;
}

}  // namespace zerav::PvpRules
