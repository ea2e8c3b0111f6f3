// Random sources. Rule functions take a source (or a roll) from their caller; PCG32 is the
// seeded generator that client and server share, so both draw the same sequence from a seed.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

namespace zerav {

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // A uniform 32-bit draw.
  virtual uint32_t next_u32() = 0;
  // A uniform real in [0, 1): the 32-bit draw divided by 2^32.
  virtual double unit();
  // a + unit() * (b - a).
  double range(double a, double b);
  // A whole number in [lo, hi] (inclusive); lo when hi <= lo.
  int64_t range_int(int64_t lo, int64_t hi);
  // The index of a weight picked in proportion to the weights (negative weights count as 0);
  // -1 when the list is empty or every weight is 0.
  int weighted_pick(std::span<const double> weights);
  // A standard normal draw (Box-Muller over two unit draws).
  double normal(double mean = 0.0, double deviation = 1.0);
};

// PCG32 (XSH-RR, 64-bit state), seeded as its reference procedure does.
class Pcg32 final : public RandomSource {
 public:
  static constexpr uint64_t MULTIPLIER = 6364136223846793005ULL;
  static constexpr uint64_t DEFAULT_INC = (1442695040888963407ULL << 1) | 1ULL;

  explicit Pcg32(uint64_t seed = 0);
  // The reference procedure's two-argument form: increment (sequence << 1) | 1.
  Pcg32(uint64_t seed, uint64_t sequence);
  void seed(uint64_t seed);
  void seed(uint64_t seed, uint64_t sequence);
  uint32_t next_u32() override;
  uint64_t state() const { return state_; }
  void set_state(uint64_t state) { state_ = state; }

 private:
  void step();
  uint64_t state_ = 0;
  uint64_t inc_ = DEFAULT_INC;
};

// A source that replays fixed unit reals, for tests; it cycles when it runs out.
class FixedRandom final : public RandomSource {
 public:
  explicit FixedRandom(std::span<const double> units) : units_(units.begin(), units.end()) {}
  FixedRandom(std::initializer_list<double> units) : units_(units) {}
  double unit() override;
  uint32_t next_u32() override;

 private:
  std::vector<double> units_;
  size_t next_ = 0;
};

}  // namespace zerav
