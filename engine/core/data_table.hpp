// Data tables shipped under the resource root (JSON files in data/ and shared/): one loader for
// every rule module. A table is read on first use and kept once sound; while it is missing or
// malformed every use looks again, and each distinct problem is logged once.
//
//   static const DataTable<Value> TABLE("data/bosses.json", validate_fn);
//   auto t = TABLE.get();           // nullptr while missing or refused
//   if (t) read(*t);                // the snapshot stays alive while held
//
// A typed table parses once into a struct: `DataTable<Table> T(path, parse_fn)`, where the parse
// function fills its problem list and its result is refused while that list is not empty.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/value.hpp"

namespace zerav {

namespace data_tables {

// Reads and parses `relative` under the resource root. nullopt and `problem` set when the file
// is missing, unreadable, outside the resource root or malformed JSON.
std::optional<Value> read_json(std::string_view relative, std::string& problem);
// Logs `problem` for `path` once: a repeat of the last problem logged for that path is silent,
// an empty problem clears the memory so that a later failure is logged again.
void report(std::string_view path, const std::string& problem);
// Every table forgets what it holds and reads its file again on next use (tests, data reloads).
void reload_all();
// A validator for tables that must be a JSON object with something in it: anything else is
// refused, so it is looked for again on the next use.
std::vector<std::string> nonempty_object(const Value& raw);
// A counter that reload_all bumps; tables compare it with the generation they loaded at.
uint64_t generation();

}  // namespace data_tables

template <typename T>
class DataTable {
 public:
  // Parse: fill `problems` with what is wrong; the table is accepted only when none are.
  using Parse = std::function<T(const Value& raw, std::vector<std::string>& problems)>;

  DataTable(std::string relative_path, Parse parse)
      : path_(std::move(relative_path)), parse_(std::move(parse)) {}

  // The parsed table, or nullptr while the file is missing or refused.
  std::shared_ptr<const T> get() const {
    std::lock_guard<std::mutex> lock(mutex_);
    const uint64_t gen = data_tables::generation();
    if (data_ && gen == generation_) return data_;
    data_.reset();
    generation_ = gen;
    std::string problem;
    std::optional<Value> raw = data_tables::read_json(path_, problem);
    if (raw) {
      std::vector<std::string> problems;
      T parsed = parse_(*raw, problems);
      if (problems.empty()) {
        data_ = std::make_shared<const T>(std::move(parsed));
      } else {
        for (const std::string& p : problems) {
          if (!problem.empty()) problem += "; ";
          problem += p;
        }
      }
    }
    data_tables::report(path_, problem);
    return data_;
  }

  // Forget the cached copy; the next use reads the file again.
  void reload() const {
    std::lock_guard<std::mutex> lock(mutex_);
    data_.reset();
  }

  const std::string& path() const { return path_; }

 private:
  std::string path_;
  Parse parse_;
  mutable std::mutex mutex_;
  mutable std::shared_ptr<const T> data_;
  mutable uint64_t generation_ = 0;
};

// A table made from other tables (a list joined from several files): made on first use and
// again after data_tables::reload_all, under its own lock. get() hands out a snapshot that stays
// valid while it is held, whatever happens to the table meanwhile. `make` must not use the same
// table.
template <typename T>
class DerivedTable {
 public:
  explicit DerivedTable(std::function<T()> make) : make_(std::move(make)) {}

  std::shared_ptr<const T> get() const {
    std::lock_guard<std::mutex> lock(mutex_);
    const uint64_t gen = data_tables::generation();
    if (!data_ || gen != generation_) {
      data_ = std::make_shared<const T>(make_());
      generation_ = gen;
    }
    return data_;
  }

 private:
  std::function<T()> make_;
  mutable std::mutex mutex_;
  mutable std::shared_ptr<const T> data_;
  mutable uint64_t generation_ = 0;
};

// Records made from the tables one key at a time (a reference player per level), each made once
// and all forgotten after data_tables::reload_all. A record is made outside the lock, so `make`
// may use the cache for other keys; two threads racing on one key make the same record.
template <typename Key, typename T>
class DerivedCache {
 public:
  explicit DerivedCache(std::function<T(const Key&)> make) : make_(std::move(make)) {}

  std::shared_ptr<const T> get(const Key& key) const {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      forget_if_stale();
      if (auto it = records_.find(key); it != records_.end()) return it->second;
    }
    auto made = std::make_shared<const T>(make_(key));
    std::lock_guard<std::mutex> lock(mutex_);
    forget_if_stale();
    return records_.emplace(key, std::move(made)).first->second;
  }

  size_t size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    forget_if_stale();
    return records_.size();
  }

 private:
  void forget_if_stale() const {
    const uint64_t gen = data_tables::generation();
    if (gen == generation_) return;
    records_.clear();
    generation_ = gen;
  }

  std::function<T(const Key&)> make_;
  mutable std::mutex mutex_;
  mutable std::map<Key, std::shared_ptr<const T>> records_;
  mutable uint64_t generation_ = 0;
};

// A table kept as the Value read from JSON, with an optional validator that lists problems.
class JsonTable : public DataTable<Value> {
 public:
  using Validate = std::function<std::vector<std::string>(const Value& raw)>;
  explicit JsonTable(std::string relative_path, Validate validate = {});
  // The table as a record (an empty record while missing or refused), kept alive by `hold`.
  const Dict& dict(std::shared_ptr<const Value>& hold) const;
  // The same as one value to pass around: `*snap` and `snap->` read the record.
  struct Snapshot {
    std::shared_ptr<const Value> hold;
    const Dict* record = nullptr;
    const Dict& operator*() const { return *record; }
    const Dict* operator->() const { return record; }
  };
  Snapshot snapshot() const;
  // The process's table for a path known only at run time (a file that another table names),
  // made on first use with `validate`. The reference lives as long as the process.
  static const JsonTable& at(std::string_view relative_path, const Validate& validate = {});
};

}  // namespace zerav
