// The steps of one pair's arithmetic for the page (quern.steps in web/quern.js), as JSON: made by
// ADD, MULTIPLY and RNCONVERSION themselves, watched as they work. Every word is 32 letters,
// T or F, position 1 first.
#include <emscripten.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "arith/add.h"
#include "arith/conversion.h"
#include "arith/multiply.h"
#include "arith/rn_conversion.h"
#include "arith/steps.h"
#include "run/result_texts.h"

namespace quern {
namespace {

// Positions of a word, first to last.
struct Positions {
  int first = 1;
  int last = kWordFlags;
};

std::string letters(const BitWord& word, Positions positions = {}) {
  std::string text;
  for (int position = positions.first; position <= positions.last; ++position) {
    text += word(position) ? 'T' : 'F';
  }
  return text;
}

std::string quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";  // the program's texts need no escapes
}

std::string word(const BitWord& value) {
  return quoted(letters(value));
}

std::string field(std::string_view name, const std::string& value) {
  return quoted(name) + ":" + value;
}

std::string pathName(AddPath path) {
  switch (path) {
    case AddPath::Equal:
      return quoted("equal");
    case AddPath::Opposite:
      return quoted("opposite");
    case AddPath::Cancel:
      return quoted("cancel");
  }
  return quoted("");
}

std::string addSteps(const BitWord& first, const BitWord& second, BitWord* result) {
  AddWatcher watch;
  const AddResult sum = ADD(first, second, watch);
  *result = sum.word;
  const AddSteps& steps = watch.steps;
  std::string json = "{" + field("operands", "[" + word(first) + "," + word(second) + "]") + "," +
                     field("path", pathName(steps.path));
  if (steps.path == AddPath::Opposite) {
    json += "," + field("larger", std::to_string(steps.larger)) + "," +
            field("p", std::to_string(steps.P)) + "," +
            field("complemented", word(steps.complemented)) + "," +
            field("incremented", word(steps.incremented)) + "," +
            field("beforeDrop", word(steps.beforeDrop));
  }
  if (steps.path != AddPath::Cancel) json += "," + field("carries", word(steps.carries));
  std::string messages;
  if (sum.message == AddMessage::SumExceeds) messages = quoted(kSumExceedsText);
  if (sum.message == AddMessage::Cancel) messages = quoted(kCancelText);
  return json + "," + field("result", word(sum.word)) + "," +
         field("messages", "[" + messages + "]") + "}";
}

std::string productSteps(const BitWord& first, const BitWord& second, BitWord* result) {
  MultiplyWatcher watch;
  const MultiplyResult product = MULTIPLY(first, second, watch);
  *result = product.word;
  std::string steps;
  for (int i = 0; i < watch.count; ++i) {
    const MultiplyStep& step = watch.steps.at(static_cast<std::size_t>(i));
    if (!steps.empty()) steps += ",";
    steps += "{" + field("position", std::to_string(step.position)) + "," +
             field("partial", word(step.partial)) + "," + field("carries", word(step.carries)) +
             "," + field("carried", step.carries(1) ? "true" : "false") + "," +
             field("product", word(step.product)) + "," +
             field("overflowed", step.overflowed ? "true" : "false") + "}";
  }
  std::string messages;
  for (int i = 0; i < product.overflowSteps; ++i) {
    messages += (i > 0 ? "," : "") + quoted(kProductExceedsText);
  }
  return "{" + field("operands", "[" + word(first) + "," + word(second) + "]") + "," +
         field("steps", "[" + steps + "]") + "," + field("result", word(product.word)) + "," +
         field("messages", "[" + messages + "]") + "}";
}

std::string realSteps(const BitWord& value) {
  RealWatcher watch;
  const BitWord pattern = RNCONVERSION(value, watch);
  std::string dropped;
  for (int position = watch.firstDropped; position <= kWordFlags; ++position) {
    dropped += watch.dropped.at(static_cast<std::size_t>(position)) ? 'T' : 'F';
  }
  const bool zero = watch.leadingOne > kWordFlags;
  return "{" + field("value", std::to_string(BASE2TOBASE10(value))) + "," +
         field("leadingOne", zero ? "null" : std::to_string(watch.leadingOne)) + "," +
         field("pattern", word(pattern)) + "," +
         field("exponent", quoted(letters(pattern, {2, 9}))) + "," +
         field("fraction", quoted(letters(pattern, {10, kWordFlags}))) + "," +
         field("dropped", quoted(dropped)) + "}";
}

}  // namespace
}  // namespace quern

// The steps for two integers, as the run computes them: the words, the sum, the difference (the
// second word with its sign flag inverted) and the product, each with its float's fields.
extern "C" EMSCRIPTEN_KEEPALIVE const char* quern_steps(std::int32_t first, std::int32_t second) {
  using namespace quern;
  static std::string json;
  const BitWord BN1 = CONVERTTO32INTBITWORD(first);
  const BitWord BN2 = CONVERTTO32INTBITWORD(second);
  BitWord BS2 = BN2;
  BS2(1) = !BS2(1);
  BitWord sum;
  BitWord difference;
  BitWord product;
  const std::string sumJson = addSteps(BN1, BN2, &sum);
  const std::string differenceJson = addSteps(BN1, BS2, &difference);
  const std::string productJson = productSteps(BN1, BN2, &product);
  json = "{" + field("words", "[" + word(BN1) + "," + word(BN2) + "]") + "," +
         field("sum", sumJson) + "," + field("difference", differenceJson) + "," +
         field("product", productJson) + "," + field("sumReal", realSteps(sum)) + "," +
         field("differenceReal", realSteps(difference)) + "," +
         field("productReal", realSteps(product)) + "}";
  return json.c_str();
}
