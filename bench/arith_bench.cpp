// Times one call of each word operation on operands that make it do its most work.
#include <benchmark/benchmark.h>

#include "arith/add.h"
#include "arith/conversion.h"
#include "arith/multiply.h"
#include "arith/rn_conversion.h"

namespace quern {
namespace {

void BM_AddEqualSigns(benchmark::State& state) {
  BitWord a = CONVERTTO32INTBITWORD(2147483647);
  BitWord b = CONVERTTO32INTBITWORD(1);
  for (auto _ : state) {
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(b);
    benchmark::DoNotOptimize(ADD(a, b));
  }
}
BENCHMARK(BM_AddEqualSigns);

void BM_AddOppositeSigns(benchmark::State& state) {
  BitWord a = CONVERTTO32INTBITWORD(1);
  BitWord b = CONVERTTO32INTBITWORD(-2147483647);
  for (auto _ : state) {
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(b);
    benchmark::DoNotOptimize(ADD(a, b));
  }
}
BENCHMARK(BM_AddOppositeSigns);

void BM_Multiply(benchmark::State& state) {
  BitWord a = CONVERTTO32INTBITWORD(2147483647);
  BitWord b = CONVERTTO32INTBITWORD(2147483647);
  for (auto _ : state) {
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(b);
    benchmark::DoNotOptimize(MULTIPLY(a, b));
  }
}
BENCHMARK(BM_Multiply);

void BM_RnConversion(benchmark::State& state) {
  BitWord a = CONVERTTO32INTBITWORD(1);
  for (auto _ : state) {
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(RNCONVERSION(a));
  }
}
BENCHMARK(BM_RnConversion);

}  // namespace
}  // namespace quern
