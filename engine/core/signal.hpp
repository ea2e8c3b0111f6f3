// Typed signals: connect returns a handle; a connection made with a receiver node dies with it.
// Emitting is re-entrant: handlers may connect, disconnect, emit again or free the emitter.
#pragma once

#include "engine/core/weak_ref.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace zerav {

namespace detail {

struct SignalCore {
  virtual ~SignalCore() = default;
  virtual void disconnect(uint64_t id) = 0;
  virtual bool connected(uint64_t id) const = 0;
};

}  // namespace detail

// A handle to one connection. Dropping it does not disconnect (see ScopedConnection).
class Connection {
 public:
  Connection() = default;
  Connection(std::weak_ptr<detail::SignalCore> core, uint64_t id)
      : core_(std::move(core)), id_(id) {}

  void disconnect() {
    if (auto core = core_.lock()) core->disconnect(id_);
    core_.reset();
  }
  // False once disconnected, once the signal is gone, or once the receiver node was freed.
  bool connected() const {
    auto core = core_.lock();
    return core && core->connected(id_);
  }

 private:
  std::weak_ptr<detail::SignalCore> core_;
  uint64_t id_ = 0;
};

// Disconnects when it goes out of scope; for receivers that are not nodes.
class ScopedConnection {
 public:
  ScopedConnection() = default;
  ScopedConnection(Connection c) : c_(std::move(c)) {}
  ScopedConnection(ScopedConnection&& o) noexcept : c_(std::exchange(o.c_, Connection{})) {}
  ScopedConnection& operator=(ScopedConnection&& o) noexcept {
    if (this != &o) {
      c_.disconnect();
      c_ = std::exchange(o.c_, Connection{});
    }
    return *this;
  }
  ScopedConnection(const ScopedConnection&) = delete;
  ScopedConnection& operator=(const ScopedConnection&) = delete;
  ~ScopedConnection() { c_.disconnect(); }

  void disconnect() { c_.disconnect(); }
  bool connected() const { return c_.connected(); }
  Connection release() { return std::exchange(c_, Connection{}); }

 private:
  Connection c_;
};

template <class... Args>
class Signal {
 public:
  using Handler = std::function<void(Args...)>;

  Signal() = default;
  // A signal belongs to its owner; copying a node's signal would copy its listeners.
  Signal(const Signal&) = delete;
  Signal& operator=(const Signal&) = delete;
  ~Signal() {
    // Handlers still due in an emit that is running stop being called: their emitter is gone.
    if (core_) core_->kill_all();
  }

  template <class F>
  Connection connect(F&& fn) {
    return add(Handler(std::forward<F>(fn)), nullptr, false);
  }

  // The connection dies with `receiver`: once it is freed the handler is never called again.
  template <class R, class F, class = std::enable_if_t<std::is_base_of_v<Node, R>>>
  Connection connect(R& receiver, F&& fn) {
    return add(Handler(std::forward<F>(fn)), detail::life_of(receiver), true);
  }

  // Calls `method` on `receiver`, for as long as the receiver exists.
  template <class R, class M, class = std::enable_if_t<std::is_base_of_v<Node, R>>>
  Connection connect(R& receiver, void (M::*method)(Args...)) {
    R* r = &receiver;
    return connect(receiver, [r, method](Args... a) { (r->*method)(std::forward<Args>(a)...); });
  }

  // Handlers connected during an emit are first called by the next emit.
  void emit(Args... args) const {
    if (!core_) return;
    std::shared_ptr<Core> core = core_;  // the emitter may be freed by a handler
    ++core->emitting;
    const size_t n = core->slots.size();
    for (size_t i = 0; i < n; ++i) {
      Slot& s = core->slots[i];
      if (s.dead) continue;
      if (s.bound && !s.receiver->node) {
        s.dead = true;
        core->dirty = true;
        continue;
      }
      s.fn(args...);
    }
    if (--core->emitting == 0) core->tidy();
  }

  size_t connection_count() const { return core_ ? core_->live_count() : 0; }
  bool has_connections() const { return connection_count() > 0; }
  void disconnect_all() {
    if (core_) core_->kill_all();
  }

 private:
  struct Slot {
    uint64_t id;
    Handler fn;
    std::shared_ptr<detail::NodeLife> receiver;
    bool bound;
    bool dead;
  };

  struct Core final : detail::SignalCore {
    std::vector<Slot> slots;
    std::vector<Slot> pending;  // connected during an emit; joined when the outer emit ends
    uint64_t next_id = 1;
    int emitting = 0;
    bool dirty = false;

    bool alive(const Slot& s) const { return !s.dead && (!s.bound || s.receiver->node); }

    void disconnect(uint64_t id) override {
      for (auto* list : {&slots, &pending}) {
        for (size_t i = 0; i < list->size(); ++i) {
          if ((*list)[i].id != id) continue;
          if (emitting > 0) {
            (*list)[i].dead = true;
            dirty = true;
          } else {
            list->erase(list->begin() + static_cast<std::ptrdiff_t>(i));
          }
          return;
        }
      }
    }
    bool connected(uint64_t id) const override {
      for (auto* list : {&slots, &pending}) {
        for (const Slot& s : *list) {
          if (s.id == id) return alive(s);
        }
      }
      return false;
    }
    size_t live_count() const {
      size_t n = 0;
      for (auto* list : {&slots, &pending}) {
        for (const Slot& s : *list) n += alive(s) ? 1 : 0;
      }
      return n;
    }
    void kill_all() {
      if (emitting > 0) {
        for (Slot& s : slots) s.dead = true;
        pending.clear();
        dirty = true;
      } else {
        slots.clear();
        pending.clear();
      }
    }
    void tidy() {
      if (dirty) {
        std::erase_if(slots, [this](const Slot& s) { return !alive(s); });
        dirty = false;
      }
      if (!pending.empty()) {
        for (Slot& s : pending) {
          if (!s.dead) slots.push_back(std::move(s));
        }
        pending.clear();
      }
    }
  };

  Connection add(Handler fn, std::shared_ptr<detail::NodeLife> receiver, bool bound) {
    if (!fn) return {};
    if (!core_) core_ = std::make_shared<Core>();
    Core& c = *core_;
    if (bound && !receiver->node) return {};
    const uint64_t id = c.next_id++;
    Slot s{id, std::move(fn), std::move(receiver), bound, false};
    if (c.emitting > 0) {
      c.pending.push_back(std::move(s));
    } else {
      // Receivers freed since the last emit leave no dead weight behind.
      std::erase_if(c.slots, [&c](const Slot& old) { return !c.alive(old); });
      c.slots.push_back(std::move(s));
    }
    return Connection(std::weak_ptr<detail::SignalCore>(core_), id);
  }

  std::shared_ptr<Core> core_;
};

}  // namespace zerav
