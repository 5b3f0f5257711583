// Times one call of each word operation on operands that make it do its most work.
#include <benchmark/benchmark.h>

#include "arith/add.h"
#include "arith/conversion.h"
#include "arith/multiply.h"
#include "arith/rn_conversion.h"

namespace quern {
namespace {

template <typename Result>
void binary(benchmark::State& state, Result (*operation)(const BitWord&, const BitWord&),
            std::int32_t x, std::int32_t y) {
  BitWord a = CONVERTTO32INTBITWORD(x);
  BitWord b = CONVERTTO32INTBITWORD(y);
  for (auto _ : state) {
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(b);
    benchmark::DoNotOptimize(operation(a, b));
  }
}

AddResult add(const BitWord& a, const BitWord& b) {
  return ADD(a, b);
}
MultiplyResult multiply(const BitWord& a, const BitWord& b) {
  return MULTIPLY(a, b);
}

BENCHMARK_CAPTURE(binary, AddEqualSigns, &add, 2147483647, 1);
BENCHMARK_CAPTURE(binary, AddOppositeSigns, &add, 1, -2147483647);
BENCHMARK_CAPTURE(binary, Multiply, &multiply, 2147483647, 2147483647);

void rnConversion(benchmark::State& state) {
  BitWord a = CONVERTTO32INTBITWORD(2147483647);
  for (auto _ : state) {
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(RNCONVERSION(a));
  }
}
BENCHMARK(rnConversion);

}  // namespace
}  // namespace quern
