/*
 * Builds JSON text. jsonString turns bytes into a quoted, escaped string. JsonWriter appends keys,
 * values and brackets to one text, and two flags decide whether a comma goes before the next item.
 * Callers must pair each open with a close and give a key before each object member; the writer
 * checks neither.
 */
#include "run/json_writer.h"

namespace quern {

namespace {

constexpr std::string_view kHex = "0123456789abcdef";
constexpr unsigned kFirstPrintable = 0x20;  // the space
constexpr unsigned kDelete = 0x7f;          // the first byte past printable ASCII
constexpr unsigned kLowNibble = 0xf;
constexpr unsigned kNibbleBits = 4;

}  // namespace

std::string jsonString(std::string_view bytes) {
  std::string text = "\"";
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        text += "\\\"";
        break;
      case '\\':
        text += "\\\\";
        break;
      case '\n':
        text += "\\n";
        break;
      case '\r':
        text += "\\r";
        break;
      case '\t':
        text += "\\t";
        break;
      default:
        if (byte < kFirstPrintable || byte >= kDelete) {
          text += "\\u00";
          text += kHex[byte >> kNibbleBits];
          text += kHex[byte & kLowNibble];
        } else {
          text += c;
        }
    }
  }
  return text + "\"";
}

void JsonWriter::beginValue() {
  // After a key, the value follows its colon directly. Otherwise a comma goes in only when a value
  // came before at this level.
  if (!afterKey_ && needsComma_) text_ += ',';
  afterKey_ = false;
}

void JsonWriter::open(char bracket) {
  beginValue();
  text_ += bracket;
  // The first member inside a new bracket takes no comma.
  needsComma_ = false;
}

void JsonWriter::close(char bracket) {
  text_ += bracket;
  // A closed container counts as a value, so its next sibling gets a comma.
  needsComma_ = true;
}

void JsonWriter::key(std::string_view name) {
  beginValue();
  text_ += jsonString(name);
  text_ += ':';
  // needsComma_ may still be set from the previous member, and afterKey_ is what keeps a comma
  // from going between the key and its value.
  afterKey_ = true;
}

void JsonWriter::string(std::string_view bytes) {
  beginValue();
  text_ += jsonString(bytes);
  needsComma_ = true;
}

void JsonWriter::number(std::int64_t value) {
  beginValue();
  text_ += std::to_string(value);
  needsComma_ = true;
}

void JsonWriter::boolean(bool value) {
  beginValue();
  text_ += value ? "true" : "false";
  needsComma_ = true;
}

void JsonWriter::null() {
  beginValue();
  text_ += "null";
  needsComma_ = true;
}

}  // namespace quern
