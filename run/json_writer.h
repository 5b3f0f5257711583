#pragma once

// JSON text for the page's script, written value by value. Strings are bytes, as the page takes
// them: quotes, backslashes, control characters and every byte outside printable ASCII are
// escaped, a byte above 127 as the character of the same number, so the text is always ASCII.

#include <cstdint>
#include <string>
#include <string_view>

namespace quern {

class JsonWriter {
 public:
  void beginObject() { open('{'); }
  void endObject() { close('}'); }
  void beginArray() { open('['); }
  void endArray() { close(']'); }
  // The name of the next value, inside an object.
  void key(std::string_view name);
  void string(std::string_view bytes);
  void number(std::int64_t value);
  void boolean(bool value);
  void null();

  const std::string& text() const { return text_; }

 private:
  void beginValue();
  void open(char bracket);
  void close(char bracket);

  std::string text_;
  bool afterKey_ = false;
  bool needsComma_ = false;
};

// The bytes as a JSON string, quotes included.
std::string jsonString(std::string_view bytes);

}  // namespace quern
