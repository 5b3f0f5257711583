// Any two integers: the sum, the difference, the product and the single-precision patterns
// agree with the native references; so do today's two's complement results, which wrap, and
// the patterns rounded to the nearest.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "arith/add.h"
#include "arith/conversion.h"
#include "arith/multiply.h"
#include "arith/rn_conversion.h"
#include "arith/rounded_pattern.h"
#include "arith/twos_complement.h"
#include "testing/reference.h"

namespace {

namespace ref = quern::reference;

void expectWord(const quern::BitWord& got, ref::SignMagnitude expected) {
  const ref::SignMagnitude word = ref::ofWord(got);
  if (word.negative != expected.negative || word.magnitude != expected.magnitude) {
    __builtin_trap();
  }
}

void expectSum(const quern::BitWord& a, const quern::BitWord& b) {
  const ref::Sum expected = ref::add(ref::ofWord(a), ref::ofWord(b));
  const quern::AddResult got = quern::ADD(a, b);
  expectWord(got.word, expected.word);
  if (got.message != expected.message) __builtin_trap();
}

void expectTwos(const quern::BitWord& got, bool overflowed, std::int64_t exact) {
  if (ref::bitsOf(got) != ref::twosBits(exact) || overflowed != !ref::fitsWord(exact)) {
    __builtin_trap();
  }
}

void expectToday(std::int32_t a, std::int32_t b) {
  const quern::BitWord x = quern::toTwosComplement(quern::CONVERTTO32INTBITWORD(a));
  const quern::BitWord y = quern::toTwosComplement(quern::CONVERTTO32INTBITWORD(b));
  const quern::TwosSum sum = quern::addTwos(x, y);
  expectTwos(sum.word, sum.overflowed(), std::int64_t{a} + b);
  const quern::TwosSum difference = quern::subtractTwos(x, y);
  expectTwos(difference.word, difference.overflowed(), std::int64_t{a} - b);
  const quern::TwosProduct product = quern::multiplyTwos(x, y);
  expectTwos(product.word, product.overflowed, std::int64_t{a} * b);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 8) return 0;
  std::int32_t a = 0;
  std::int32_t b = 0;
  std::memcpy(&a, data, 4);
  std::memcpy(&b, data + 4, 4);
  const quern::BitWord wa = quern::CONVERTTO32INTBITWORD(a);
  quern::BitWord wb = quern::CONVERTTO32INTBITWORD(b);

  const ref::Product product = ref::multiply(ref::ofInput(a), ref::ofInput(b));
  const quern::MultiplyResult got = quern::MULTIPLY(wa, wb);
  expectWord(got.word, product.word);
  if (got.overflowSteps != product.overflowSteps) __builtin_trap();
  for (const quern::BitWord& w : {wa, wb, got.word}) {
    if (ref::bitsOf(quern::RNCONVERSION(w)) != ref::floatBits(ref::ofWord(w))) __builtin_trap();
    const quern::BitWord rounded = quern::roundToNearest(w).pattern;
    if (ref::bitsOf(rounded) != ref::roundedFloatBits(ref::ofWord(w))) __builtin_trap();
  }
  expectToday(a, b);
  expectSum(wa, wb);
  wb(1) = !wb(1);
  expectSum(wa, wb);
  return 0;
}
