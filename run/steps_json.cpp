#include "run/steps_json.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "arith/rounded_pattern.h"
#include "arith/twos_complement.h"
#include "run/json_writer.h"
#include "run/result_texts.h"

namespace quern {
namespace {

// The fields of a single-precision pattern: the sign, the biased exponent, the fraction.
constexpr int kExponentFirst = 2;
constexpr int kExponentLast = 9;

std::string letters(const BitWord& word, int first = 1, int last = kWordFlags) {
  std::string text;
  for (int position = first; position <= last; ++position)
    text += word(position) ? 'T' : 'F';
  return text;
}

// A word's magnitude: its value with the sign flag cleared.
std::int32_t magnitudeOf(BitWord word) {
  word(1) = false;
  return BASE2TOBASE10(word);
}

void putNumber(JsonWriter& json, std::string_view name, std::int64_t value) {
  json.key(name);
  json.number(value);
}

void putWord(JsonWriter& json, std::string_view name, const BitWord& word) {
  json.key(name);
  json.string(letters(word));
}

void putWords(JsonWriter& json, std::string_view name, const BitWord& first,
              const BitWord& second) {
  json.key(name);
  json.beginArray();
  json.string(letters(first));
  json.string(letters(second));
  json.endArray();
}

void putNumbers(JsonWriter& json, std::string_view name, std::int64_t first, std::int64_t second) {
  json.key(name);
  json.beginArray();
  json.number(first);
  json.number(second);
  json.endArray();
}

// A number where there is one, else null.
void putNumberOrNull(JsonWriter& json, std::string_view name, bool present, std::int64_t value) {
  json.key(name);
  if (present) {
    json.number(value);
  } else {
    json.null();
  }
}

std::string_view pathName(AddPath path) {
  switch (path) {
    case AddPath::Equal:
      return "equal";
    case AddPath::Opposite:
      return "opposite";
    case AddPath::Cancel:
      return "cancel";
  }
  return "";
}

void putMessages(JsonWriter& json, std::string_view text, int count) {
  json.key("messages");
  json.beginArray();
  for (int i = 0; i < count; ++i)
    json.string(text);
  json.endArray();
}

void putAdd(JsonWriter& json, const BitWord& first, const BitWord& second, const AddSteps& steps,
            const BitWord& result, AddMessage message) {
  json.beginObject();
  putWords(json, "operands", first, second);
  putNumbers(json, "values", BASE2TOBASE10(first), BASE2TOBASE10(second));
  putNumbers(json, "magnitudes", magnitudeOf(first), magnitudeOf(second));
  json.key("path");
  json.string(pathName(steps.path));
  if (steps.path == AddPath::Opposite) {
    putNumber(json, "larger", steps.larger);
    putNumber(json, "p", steps.P);
    putWord(json, "complemented", steps.complemented);
    putNumber(json, "complementedValue", magnitudeOf(steps.complemented));
    putWord(json, "incremented", steps.incremented);
    putNumber(json, "incrementedValue", magnitudeOf(steps.incremented));
    putWord(json, "beforeDrop", steps.beforeDrop);
    putNumber(json, "beforeDropValue", magnitudeOf(steps.beforeDrop));
  }
  if (steps.path != AddPath::Cancel) putWord(json, "carries", steps.carries);
  putWord(json, "result", result);
  putNumber(json, "resultValue", BASE2TOBASE10(result));
  if (message == AddMessage::SumExceeds) putMessages(json, kSumExceedsText, 1);
  if (message == AddMessage::Cancel) putMessages(json, kCancelText, 1);
  if (message == AddMessage::None) putMessages(json, "", 0);
  json.endObject();
}

void putProduct(JsonWriter& json, const RunSteps& run) {
  const MultiplyWatcher& watch = run.watch.product;
  json.beginObject();
  putWords(json, "operands", run.BN1, run.BN2);
  json.key("steps");
  json.beginArray();
  std::int32_t before = 0;  // the running sum starts empty
  for (int i = 0; i < watch.count; ++i) {
    const MultiplyStep& step = watch.steps.at(static_cast<std::size_t>(i));
    json.beginObject();
    putNumber(json, "position", step.position);
    putWord(json, "partial", step.partial);
    putNumber(json, "partialValue", magnitudeOf(step.partial));
    putWord(json, "carries", step.carries);
    json.key("carried");
    json.boolean(step.carries(1));
    putNumber(json, "beforeValue", before);
    putWord(json, "product", step.product);
    const std::int32_t after = magnitudeOf(step.product);
    putNumber(json, "productValue", after);
    json.key("overflowed");
    json.boolean(step.overflowed);
    if (step.overflowed) {
      // What the word could not keep: the whole shifted multiplicand and the running sum, less
      // what it kept. A string, since it can pass what a script's number holds exactly.
      const std::int64_t added = std::int64_t{magnitudeOf(run.BN1)} << (kWordFlags - step.position);
      json.key("lostValue");
      json.string(std::to_string(before + added - after));
    }
    json.endObject();
    before = after;
  }
  json.endArray();
  putWord(json, "result", run.results.product.word);
  putMessages(json, kProductExceedsText, run.results.productOverflows);
  json.endObject();
}

void putReal(JsonWriter& json, const ResultBlock& block, const RealWatcher& watch) {
  json.beginObject();
  json.key("value");
  json.number(BASE2TOBASE10(block.word));
  const bool hasOne = watch.leadingOne <= kWordFlags;  // a zero magnitude has no leading one
  putNumberOrNull(json, "leadingOne", hasOne, watch.leadingOne);
  putNumberOrNull(json, "weight", hasOne, kWordFlags - watch.leadingOne);
  std::int64_t exponent = 0;
  for (int position = kExponentFirst; position <= kExponentLast; ++position) {
    exponent = exponent * 2 + (block.pattern(position) ? 1 : 0);
  }
  putNumber(json, "exponentValue", exponent);
  // The value the pattern stands for: the word without the flags the truncation dropped.
  BitWord kept = block.word;
  for (int position = watch.firstDropped; position <= kWordFlags; ++position)
    kept(position) = false;
  putNumber(json, "patternValue", BASE2TOBASE10(kept));
  putWord(json, "pattern", block.pattern);
  json.key("exponent");
  json.string(letters(block.pattern, kExponentFirst, kExponentLast));
  json.key("fraction");
  json.string(letters(block.pattern, kExponentLast + 1, kWordFlags));
  std::string dropped;
  for (int position = watch.firstDropped; position <= kWordFlags; ++position) {
    dropped += watch.dropped.at(static_cast<std::size_t>(position)) ? 'T' : 'F';
  }
  json.key("dropped");
  json.string(dropped);
  json.endObject();
}

// Today's processors beside Quern: two's complement results, which wrap; a sum or a difference
// with its adder's carries (position K holds the carry into position K, position 32 the carry
// in).
void putTwos(JsonWriter& json, const BitWord& word, bool overflowed, const TwosSum* sum = nullptr) {
  json.beginObject();
  putWord(json, "word", word);
  putNumber(json, "value", twosValue(word));
  json.key("overflowed");
  json.boolean(overflowed);
  if (sum != nullptr) {
    putWord(json, "carries", sum->carries);
    json.key("carryOut");
    json.boolean(sum->carryOut);
  }
  json.endObject();
}

std::string_view roundingName(const RoundedPattern& rounded) {
  if (rounded.half && !rounded.beyond) return rounded.roundedUp ? "tie-up" : "tie-down";
  if (rounded.half) return "up";
  return rounded.beyond ? "down" : "exact";
}

// A result rounded to the nearest, beside the truncated pattern Quern makes of it.
void putRounded(JsonWriter& json, const ResultBlock& block) {
  const RoundedPattern rounded = roundToNearest(block.word);
  const std::int64_t magnitude = patternMagnitude(rounded.pattern);
  json.beginObject();
  putWord(json, "pattern", rounded.pattern);
  putNumber(json, "value", rounded.pattern(1) ? -magnitude : magnitude);
  putNumber(json, "error", magnitude - patternMagnitude(block.pattern));
  json.key("rounding");
  json.string(roundingName(rounded));
  json.endObject();
}

void putToday(JsonWriter& json, const RunSteps& steps) {
  const BitWord first = toTwosComplement(steps.BN1);
  const BitWord second = toTwosComplement(steps.BN2);
  const TwosSum sum = addTwos(first, second);
  const TwosSum difference = subtractTwos(first, second);
  const TwosProduct product = multiplyTwos(first, second);
  json.beginObject();
  putWords(json, "words", first, second);
  putNumbers(json, "values", twosValue(first), twosValue(second));
  json.key("sum");
  putTwos(json, sum.word, sum.overflowed(), &sum);
  json.key("difference");
  putTwos(json, difference.word, difference.overflowed(), &difference);
  json.key("product");
  putTwos(json, product.word, product.overflowed);
  json.key("sumReal");
  putRounded(json, steps.results.sum);
  json.key("differenceReal");
  putRounded(json, steps.results.difference);
  json.key("productReal");
  putRounded(json, steps.results.product);
  json.endObject();
}

void putSteps(JsonWriter& json, const RunSteps& steps) {
  const Results& results = steps.results;
  json.beginObject();
  putWords(json, "words", steps.BN1, steps.BN2);
  putNumbers(json, "values", BASE2TOBASE10(steps.BN1), BASE2TOBASE10(steps.BN2));
  json.key("sum");
  putAdd(json, steps.BN1, steps.BN2, steps.watch.sum.steps, results.sum.word, results.sumMessage);
  json.key("difference");
  putAdd(json, steps.BN1, results.BS2, steps.watch.difference.steps, results.difference.word,
         results.differenceMessage);
  json.key("product");
  putProduct(json, steps);
  json.key("sumReal");
  putReal(json, results.sum, steps.watch.sumReal);
  json.key("differenceReal");
  putReal(json, results.difference, steps.watch.differenceReal);
  json.key("productReal");
  putReal(json, results.product, steps.watch.productReal);
  json.key("today");
  putToday(json, steps);
  json.endObject();
}

}  // namespace

std::string stepsJson(const RunSteps& steps) {
  JsonWriter json;
  putSteps(json, steps);
  return json.text();
}

std::string runJson(const RunRecord& record) {
  JsonWriter json;
  json.beginObject();
  json.key("failure");
  if (record.failure == ErrorNumber::None) {
    json.null();
  } else {
    json.beginObject();
    json.key("number");
    json.number(static_cast<int>(record.failure));
    json.key("unit");
    json.string(record.unit);
    json.key("record");
    json.number(record.record);
    json.key("position");
    json.number(record.position);
    json.endObject();
  }
  json.key("steps");
  if (record.steps.made) {
    putSteps(json, record.steps);
  } else {
    json.null();
  }
  json.endObject();
  return json.text();
}

}  // namespace quern
