// The growable flag set beside boost::dynamic_bitset on 1 KB sets (8192
// bits): OR and AND in place, the complement (a new set), and a left shift
// followed by a right shift by the same count. The top bytes of the sets are
// zero, so the left shift never grows the flag set and the right shift brings
// both sets back to where they started: both libraries do the same work on
// the same bits in every iteration. Bytes are bytes of one set per operation.
#include <benchmark/benchmark.h>

#include <boost/dynamic_bitset.hpp>
#include <cstdint>

#include "Wrenlib/API/DynamicFlag.h"

namespace {

using Wrenlib::DynamicFlag;

constexpr std::uint64_t kBytes = 1024;
constexpr std::uint64_t kBits = kBytes * 8;
constexpr std::uint64_t kFreeTopBits = 64;  // room for the left shifts

// A fixed pseudo-random bit at `position` of pattern `seed`.
bool PatternBit(std::uint64_t seed, std::uint64_t position) {
  if (position >= kBits - kFreeTopBits) return false;
  std::uint64_t x = (position + 1) * 0x9E3779B97F4A7C15ull ^ seed;
  x ^= x >> 31;
  x *= 0xBF58476D1CE4E5B9ull;
  return ((x >> 29) & 1u) != 0;
}

DynamicFlag MakeFlags(std::uint64_t seed) {
  DynamicFlag set;
  set.SetBit(kBits - 1, false);  // the full 1 KB
  for (std::uint64_t i = 0; i < kBits; ++i) set.SetBit(i, PatternBit(seed, i));
  return set;
}

boost::dynamic_bitset<> MakeBitset(std::uint64_t seed) {
  boost::dynamic_bitset<> set(kBits);
  for (std::uint64_t i = 0; i < kBits; ++i) set[i] = PatternBit(seed, i);
  return set;
}

void BM_DynamicFlagOr(benchmark::State& state) {
  DynamicFlag a = MakeFlags(1);
  const DynamicFlag b = MakeFlags(2);
  for (auto _ : state) {
    a |= b;
    benchmark::DoNotOptimize(a);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}

void BM_DynamicBitsetOr(benchmark::State& state) {
  boost::dynamic_bitset<> a = MakeBitset(1);
  const boost::dynamic_bitset<> b = MakeBitset(2);
  for (auto _ : state) {
    a |= b;
    benchmark::DoNotOptimize(a);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}

void BM_DynamicFlagAnd(benchmark::State& state) {
  DynamicFlag a = MakeFlags(1);
  const DynamicFlag b = MakeFlags(2);
  for (auto _ : state) {
    a &= b;
    benchmark::DoNotOptimize(a);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}

void BM_DynamicBitsetAnd(benchmark::State& state) {
  boost::dynamic_bitset<> a = MakeBitset(1);
  const boost::dynamic_bitset<> b = MakeBitset(2);
  for (auto _ : state) {
    a &= b;
    benchmark::DoNotOptimize(a);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}

void BM_DynamicFlagNot(benchmark::State& state) {
  const DynamicFlag a = MakeFlags(1);
  for (auto _ : state) {
    DynamicFlag inverted = ~a;
    benchmark::DoNotOptimize(inverted);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}

void BM_DynamicBitsetNot(benchmark::State& state) {
  const boost::dynamic_bitset<> a = MakeBitset(1);
  for (auto _ : state) {
    boost::dynamic_bitset<> inverted = ~a;
    benchmark::DoNotOptimize(inverted);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}

void BM_DynamicFlagShiftPair(benchmark::State& state) {
  DynamicFlag a = MakeFlags(1);
  const auto count = static_cast<std::uint64_t>(state.range(0));
  for (auto _ : state) {
    a <<= count;
    a >>= count;
    benchmark::DoNotOptimize(a);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes * 2));
}

void BM_DynamicBitsetShiftPair(benchmark::State& state) {
  boost::dynamic_bitset<> a = MakeBitset(1);
  const auto count = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    a <<= count;
    a >>= count;
    benchmark::DoNotOptimize(a);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes * 2));
}

}  // namespace

BENCHMARK(BM_DynamicFlagOr);
BENCHMARK(BM_DynamicBitsetOr);
BENCHMARK(BM_DynamicFlagAnd);
BENCHMARK(BM_DynamicBitsetAnd);
BENCHMARK(BM_DynamicFlagNot);
BENCHMARK(BM_DynamicBitsetNot);
BENCHMARK(BM_DynamicFlagShiftPair)->Arg(1)->Arg(13)->Arg(64);
BENCHMARK(BM_DynamicBitsetShiftPair)->Arg(1)->Arg(13)->Arg(64);
