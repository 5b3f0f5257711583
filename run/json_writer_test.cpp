#include "run/json_writer.h"

#include <string>

#include <gtest/gtest.h>

namespace quern {
namespace {

TEST(JsonString, EscapesWhatJsonMustAndEveryByteOutsidePrintableAscii) {
  struct EscapeCase {
    std::string bytes;
    std::string json;
  };
  const EscapeCase cases[] = {
      {"", R"("")"},
      {"Sum is: 8", R"("Sum is: 8")"},
      {"say \"T\"", R"("say \"T\"")"},
      {"C:\\quern", R"("C:\\quern")"},
      {"a\r\nb\tc", R"("a\r\nb\tc")"},
      {std::string("\0\x01\x1f", 3), R"("\u0000\u0001\u001f")"},
      {"\x7f", R"("\u007f")"},
      // A byte above 127 is the character of that number, as the page reads bytes.
      {"\xe9\xff", R"("\u00e9\u00ff")"},
      {"</script>", R"("</script>")"},
  };
  for (const EscapeCase& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(jsonString(c.bytes), c.json);
  }
}

TEST(JsonWriter, SeparatesValuesAndMembersAtEveryDepth) {
  JsonWriter json;
  json.beginObject();
  json.key("empty");
  json.beginArray();
  json.endArray();
  json.key("list");
  json.beginArray();
  json.number(-2147483648);
  json.boolean(true);
  json.null();
  json.beginObject();
  json.key("x\"y");
  json.string("z");
  json.endObject();
  json.beginArray();
  json.endArray();
  json.endArray();
  json.key("last");
  json.boolean(false);
  json.endObject();
  EXPECT_EQ(json.text(),
            R"({"empty":[],"list":[-2147483648,true,null,{"x\"y":"z"},[]],"last":false})");
}

}  // namespace
}  // namespace quern
