#include "run/steps_json.h"

#include <cstddef>
#include <string_view>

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

void putWord(JsonWriter& json, std::string_view name, const BitWord& word) {
  json.key(name);
  json.string(letters(word));
}

void putOperands(JsonWriter& json, const BitWord& first, const BitWord& second) {
  json.key("operands");
  json.beginArray();
  json.string(letters(first));
  json.string(letters(second));
  json.endArray();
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
  putOperands(json, first, second);
  json.key("path");
  json.string(pathName(steps.path));
  if (steps.path == AddPath::Opposite) {
    json.key("larger");
    json.number(steps.larger);
    json.key("p");
    json.number(steps.P);
    putWord(json, "complemented", steps.complemented);
    putWord(json, "incremented", steps.incremented);
    putWord(json, "beforeDrop", steps.beforeDrop);
  }
  if (steps.path != AddPath::Cancel) putWord(json, "carries", steps.carries);
  putWord(json, "result", result);
  if (message == AddMessage::SumExceeds) putMessages(json, kSumExceedsText, 1);
  if (message == AddMessage::Cancel) putMessages(json, kCancelText, 1);
  if (message == AddMessage::None) putMessages(json, "", 0);
  json.endObject();
}

void putProduct(JsonWriter& json, const RunSteps& run) {
  const MultiplyWatcher& watch = run.watch.product;
  json.beginObject();
  putOperands(json, run.BN1, run.BN2);
  json.key("steps");
  json.beginArray();
  for (int i = 0; i < watch.count; ++i) {
    const MultiplyStep& step = watch.steps.at(static_cast<std::size_t>(i));
    json.beginObject();
    json.key("position");
    json.number(step.position);
    putWord(json, "partial", step.partial);
    putWord(json, "carries", step.carries);
    json.key("carried");
    json.boolean(step.carries(1));
    putWord(json, "product", step.product);
    json.key("overflowed");
    json.boolean(step.overflowed);
    json.endObject();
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
  json.key("leadingOne");
  if (watch.leadingOne > kWordFlags) {
    json.null();  // a zero magnitude has none
  } else {
    json.number(watch.leadingOne);
  }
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

void putSteps(JsonWriter& json, const RunSteps& steps) {
  const Results& results = steps.results;
  json.beginObject();
  json.key("words");
  json.beginArray();
  json.string(letters(steps.BN1));
  json.string(letters(steps.BN2));
  json.endArray();
  json.key("values");
  json.beginArray();
  json.number(BASE2TOBASE10(steps.BN1));
  json.number(BASE2TOBASE10(steps.BN2));
  json.endArray();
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
