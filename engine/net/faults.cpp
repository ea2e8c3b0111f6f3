/*
 * Decides for each datagram whether it is dropped, sent at once or copied into a queue for later.
 * submit() rolls for loss and then for a duplicate, passes each copy through emit(), and ends in
 * flush_held(), which flush() shares. One mutex guards all state and stays locked while send
 * callbacks run, so a callback must not call back into the injector. Without new traffic, held
 * datagrams leave only if the owner keeps calling flush().
 */
#include "engine/net/faults.hpp"

#include <algorithm>

namespace zerav::wire {

void FaultInjector::set(const FaultSettings& settings) {
  std::lock_guard lock(mutex_);
  settings_ = settings;
}

FaultSettings FaultInjector::settings() const {
  std::lock_guard lock(mutex_);
  return settings_;
}

void FaultInjector::seed(uint64_t seed) {
  std::lock_guard lock(mutex_);
  random_.seed(seed);
}

void FaultInjector::drop_next(int n) {
  std::lock_guard lock(mutex_);
  drop_next_ += n;
}

FaultCounters FaultInjector::counters() const {
  std::lock_guard lock(mutex_);
  return counters_;
}

void FaultInjector::clear() {
  std::lock_guard lock(mutex_);
  settings_ = FaultSettings{};
  drop_next_ = 0;
  // Zeroing both marks makes every held datagram ready for the next flush, whatever delay it had.
  for (Held& h : held_) {
    h.due_ms = 0;
    h.after = 0;
  }
}

bool FaultInjector::active() const {
  std::lock_guard lock(mutex_);
  const FaultSettings& s = settings_;
  // Held datagrams count as active even with all faults off, since they still need flushing.
  return drop_next_ > 0 || s.drop > 0 || s.duplicate > 0 || s.reorder > 0 || s.delay_ms > 0 ||
         s.jitter_ms > 0 || !held_.empty();
}

void FaultInjector::emit(std::span<const uint8_t> datagram, int64_t now_ms, const SendFn& send) {
  int delay = settings_.delay_ms;
  if (settings_.jitter_ms > 0) delay += random_.range_int(0, settings_.jitter_ms);
  bool reorder = settings_.reorder > 0 && random_.unit() < settings_.reorder;
  if (delay <= 0 && !reorder) {
    ++counters_.passed;
    send(datagram);
    // Each datagram sent overtakes the held ones.
    for (Held& h : held_) h.after = std::max(0, h.after - 1);
    return;
  }
  Held h;
  h.due_ms = now_ms + std::max(0, delay);
  h.after = reorder ? std::max(1, settings_.reorder_depth) : 0;
  h.data.assign(datagram.begin(), datagram.end());
  h.send = send;
  if (reorder) ++counters_.reordered;
  if (delay > 0) ++counters_.delayed;
  held_.push_back(std::move(h));
}

void FaultInjector::discard_held() {
  std::lock_guard lock(mutex_);
  held_.clear();
}

void FaultInjector::submit(std::span<const uint8_t> datagram, int64_t now_ms, SendFn send) {
  std::lock_guard lock(mutex_);
  if (drop_next_ > 0) {
    --drop_next_;
    ++counters_.dropped;
    return;
  }
  if (settings_.drop > 0 && random_.unit() < settings_.drop) {
    ++counters_.dropped;
    return;
  }
  emit(datagram, now_ms, send);
  if (settings_.duplicate > 0 && random_.unit() < settings_.duplicate) {
    ++counters_.duplicated;
    // The second copy rolls its own jitter and reordering, so the two can leave at different
    // times.
    emit(datagram, now_ms, send);
  }
  flush_held(now_ms);
}

int FaultInjector::flush(int64_t now_ms) {
  std::lock_guard lock(mutex_);
  return flush_held(now_ms);
}

int FaultInjector::flush_held(int64_t now_ms) {
  // A held datagram goes once it is due and enough later ones have overtaken it; without
  // traffic, a reordered one still goes after a short while.
  constexpr int64_t REORDER_GRACE_MS = 50;
  int next = -1;
  for (auto it = held_.begin(); it != held_.end();) {
    bool due = now_ms >= it->due_ms;
    // With due_ms 100 and after 2, a datagram leaves from 100 on once two later ones have passed,
    // or at 150 regardless. At 120 the wait below is 30.
    bool overtaken = it->after == 0 || now_ms >= it->due_ms + REORDER_GRACE_MS;
    if (due && overtaken) {
      Bytes data = std::move(it->data);
      SendFn send = std::move(it->send);
      it = held_.erase(it);
      ++counters_.passed;
      send(data);
      continue;
    }
    int64_t wait = due ? it->due_ms + REORDER_GRACE_MS - now_ms : it->due_ms - now_ms;
    // The cap of 1000 means a caller may wake early and must simply flush again.
    int w = static_cast<int>(std::clamp<int64_t>(wait, 0, 1000));
    next = next < 0 ? w : std::min(next, w);
    ++it;
  }
  return next;
}

}  // namespace zerav::wire
