// Packing and unpacking the rows of a full snapshot (32 players) and of a monster message built
// from 60 monsters, as the server does per viewer 20 times a second and the client on every
// arrival, beside a memcpy of the same bytes in the same run. The goal for decoding rows into
// their structs is under 10 times the memcpy.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "shared/monster_net.hpp"
#include "shared/player_net.hpp"

namespace {

using namespace zerav;

// Measures how fast player and monster rows are packed, read back into structs and unpacked into
// records, with a plain copy as the yardstick. The sample rows come from fixed formulas, so every
// run handles the same data. Each benchmark prepares its input before the loop and times a single
// conversion. The readers and the copies report bytes processed, which lets their throughput be
// compared directly.
std::vector<PlayerNet::Row> players() {
  std::vector<PlayerNet::Row> rows(32);
  for (int i = 0; i < 32; ++i) {
    PlayerNet::Row& r = rows[static_cast<size_t>(i)];
    r.id = i + 2;
    r.pos = {std::sin(i * 0.7f) * 40.0f, 1.0f + i * 0.1f, std::cos(i * 0.3f) * 40.0f};
    r.yaw = i * 0.45f;
    r.hp = 100.0f - i;
    r.max_hp = 120.0f;
    // The different divisors mix the states: of 32 rows, 7 have time left here, 11 are channelling
    // and 5 are dead, and row 0 has all the flags at once.
    r.down_left = i % 5 == 0 ? 3.5f : 0.0f;
    r.channel = i % 3 == 0 ? 0.4f : 0.0f;
    r.dead = i % 7 == 0;
    r.flying = i % 4 == 0;
  }
  return rows;
}

std::vector<MonsterNet::Entry> monsters(int n) {
  std::vector<MonsterNet::Entry> es(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    MonsterNet::Entry& e = es[static_cast<size_t>(i)];
    e.id = 1000 + i;
    // The positions stay within about 71 m of the origin, which BM_MonstersPack60 passes as the
    // viewer's place.
    e.pos = {std::sin(i * 1.3f) * 50.0f, 0.0f, std::cos(i * 0.9f) * 50.0f};
    e.yaw = i * 0.2f;
    e.hp = 300.0f;
    e.dead = i % 9 == 0;
    // Set on the first monster only.
    e.always = i == 0;
  }
  return es;
}

// A 60-row monster array as it would arrive (every monster kept).
FloatArray monster_floats(int n) {
  // Seven floats a row in the order MonsterNet reads them, so 60 monsters make 420 floats. The
  // ids, 1000 to 1059, are exact as floats. The always flag is not written.
  FloatArray out;
  for (const MonsterNet::Entry& e : monsters(n))
    out.insert(out.end(), {static_cast<float>(e.id), e.pos.x, e.pos.y, e.pos.z, e.yaw, e.hp,
                           e.dead ? 1.0f : 0.0f});
  return out;
}

void BM_SnapshotPack(benchmark::State& state) {
  const auto rows = players();
  for (auto _ : state) {
    Bytes b = PlayerNet::pack(rows);
    benchmark::DoNotOptimize(b.data());
  }
}
BENCHMARK(BM_SnapshotPack);

void BM_SnapshotReadRows(benchmark::State& state) {
  const Bytes b = PlayerNet::pack(players());
  for (auto _ : state) {
    auto rows = PlayerNet::read_rows(b);
    benchmark::DoNotOptimize(rows.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * b.size()));
}
BENCHMARK(BM_SnapshotReadRows);

void BM_SnapshotUnpackRecords(benchmark::State& state) {
  const Bytes b = PlayerNet::pack(players());
  PlayerNet::Profiles profiles;
  // One profile for each id in the snapshot, so every row finds its name, hero and level.
  for (const auto& r : players())
    profiles[r.id] = Dict{{"name", "Jugador"}, {"hero", "mei"}, {"level", 12}};
  for (auto _ : state) {
    List entries = PlayerNet::unpack(b, profiles);
    benchmark::DoNotOptimize(entries.data());
  }
}
BENCHMARK(BM_SnapshotUnpackRecords);

void BM_SnapshotMemcpy(benchmark::State& state) {
  const Bytes b = PlayerNet::pack(players());
  for (auto _ : state) {
    // Made inside the loop, so the yardstick includes allocating its destination, not just
    // copying.
    Bytes copy(b.size());
    std::memcpy(copy.data(), b.data(), b.size());
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * b.size()));
}
BENCHMARK(BM_SnapshotMemcpy);

void BM_MonstersPack60(benchmark::State& state) {
  const auto es = monsters(60);
  for (auto _ : state) {
    FloatArray f = MonsterNet::pack(es, {0.0f, 0.0f, 0.0f});
    benchmark::DoNotOptimize(f.data());
  }
}
BENCHMARK(BM_MonstersPack60);

void BM_MonstersReadRows60(benchmark::State& state) {
  const FloatArray f = monster_floats(60);
  for (auto _ : state) {
    auto rows = MonsterNet::read_rows(f);
    benchmark::DoNotOptimize(rows.data());
  }
  // size() counts floats here, not bytes: 420 x 4 = 1,680 bytes an iteration.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.size() * sizeof(float)));
}
BENCHMARK(BM_MonstersReadRows60);

void BM_MonstersUnpackRecords60(benchmark::State& state) {
  const FloatArray f = monster_floats(60);
  for (auto _ : state) {
    List records = MonsterNet::unpack(f);
    benchmark::DoNotOptimize(records.data());
  }
}
BENCHMARK(BM_MonstersUnpackRecords60);

void BM_MonstersMemcpy60(benchmark::State& state) {
  const FloatArray f = monster_floats(60);
  for (auto _ : state) {
    FloatArray copy(f.size());
    std::memcpy(copy.data(), f.data(), f.size() * sizeof(float));
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.size() * sizeof(float)));
}
BENCHMARK(BM_MonstersMemcpy60);

}  // namespace

// Defines main, so this file has to be built as a program of its own.
BENCHMARK_MAIN();
