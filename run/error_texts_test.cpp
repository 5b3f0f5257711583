/*
 * Checks the shipped error-text file and the search for it. The file is read from the source tree
 * and parsed. Every error number must get text, and every report built from those texts must fit.
 * Broken variants of the file must all parse as unusable. FakeOs stands in for the file system,
 * and FailingOs wraps it to fail reads, so the search order and read failures can be driven
 * without real directories.
 */
#include "run/error_texts.h"

#include "run/fatal_report.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/failing_os.h"
#include "testing/fake_os.h"

namespace quern {
namespace {

std::string shippedFile() {
  // Read in binary so that CR and any other bytes reach the parser exactly as stored.
  std::ifstream in(QUERN_SOURCE_DIR "/run/ZEMTI.VRX", std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

TEST(ErrorTexts, ShippedFileIsUsableAndCoversEveryNumber) {
  const ErrorTexts texts = parseErrorTexts(shippedFile());
  ASSERT_EQ(texts.found, ErrorTexts::Found::Usable);
  for (const ErrorFacts& row : kErrorTable) {
    SCOPED_TRACE(row.key);
    EXPECT_FALSE(texts.textOf(row.number).empty());
  }
  EXPECT_NE(texts.textOf(ErrorNumber::BadEntry).find("42"), std::string_view::npos);
  // The column phrase carries its own comma and both blanks, because buildFatalReport puts it
  // directly between the record number and the column number.
  EXPECT_EQ(texts.column, ", COLUMN ");
}

// Replaces the whole line of a key with the replacement and keeps that line's LF. Searching for
// LF, key and "=" matches the key only at the start of a line after the first. For example,
// "...\n113=old\n..." with "113=new" gives "...\n113=new\n...". An empty replacement leaves an
// empty line, which the parser passes over, so the key is gone.
std::string withLine(const std::string& content, const std::string& key,
                     const std::string& replacement) {
  const std::size_t at = content.find("\n" + key + "=");
  EXPECT_NE(at, std::string::npos) << key;
  const std::size_t end = content.find('\n', at + 1);
  return content.substr(0, at + 1) + replacement + content.substr(end);
}

TEST(ErrorTexts, ShippedTextsMakeWholeReports) {
  // The longest unit and location the program can name: nothing may be cut off the end.
  const ErrorTexts texts = parseErrorTexts(shippedFile());
  const FailingUnit unit{"Quernlog.txt", "1", 99999, 80};
  const SourceLine where{"result_blocks.cpp", 9999};
  for (const ErrorFacts& row : kErrorTable) {
    const ErrorNumber n = row.number;
    SCOPED_TRACE(row.key);
    const std::string report = buildFatalReport(texts, Status(n, unit), where);
    // Strictly below the bound, so the final cut to 255 bytes never took anything. The ending
    // check also shows that no line break fell inside the location tail.
    EXPECT_LT(report.size(), kFatalReportBytes);
    EXPECT_TRUE(report.ends_with("line 9999 of result_blocks.cpp.\r\n")) << report;
  }
}

TEST(ErrorTexts, UnusableFiles) {
  const std::string good = shippedFile();
  struct BadCase {
    const char* name;
    std::string content;
  };
  // The NUL case needs an explicit length because a literal would stop at the NUL. The lone CR
  // survives because CR is stripped only before an LF. "too short" and "a phrase missing" leave
  // fewer keys than required, and "too large" is refused before any line is read.
  const BadCase cases[] = {
      {"empty", ""},
      {"wrong tag", "QUERN ERROR TEXTS 2" + good.substr(good.find('\n'))},
      {"too short", good.substr(0, good.size() / 2)},
      {"a number missing", withLine(good, "174", "# none")},
      {"a phrase missing", withLine(good, "line", "")},
      {"a key twice", good + "113=again\n"},
      {"an unknown key", good + "999=what\n"},
      {"a line without =", good + "just words\n"},
      {"a CR inside a line", withLine(good, "113", "113=te\rxt")},
      {"a CR alone ending the last line", good + "#\r"},
      {"a control byte", withLine(good, "113", "113=te\x1bxt")},
      {"a NUL byte", good + std::string("#\0\n", 3)},
      {"a byte above ASCII", withLine(good, "113", "113=caf\xc3\xa9")},
      {"too large", good + std::string(kMaxErrorTextBytes, '#')},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ErrorTexts texts = parseErrorTexts(c.content);
    EXPECT_EQ(texts.found, ErrorTexts::Found::Unusable);
    // Unusable texts are built empty, so no text of the file may leak through.
    EXPECT_TRUE(texts.textOf(ErrorNumber::BadEntry).empty());
  }
}

TEST(ErrorTexts, CrLfLineEndsReadAsLf) {
  // What a Windows editor writes when a teacher changes a text.
  const std::string good = shippedFile();
  std::string crlf;
  for (const char c : good) {
    // A CR goes before every LF, including the final one.
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  const ErrorTexts fromLf = parseErrorTexts(good);
  const ErrorTexts fromCrLf = parseErrorTexts(crlf);
  ASSERT_EQ(fromCrLf.found, ErrorTexts::Found::Usable);
  EXPECT_EQ(fromCrLf.texts, fromLf.texts);
  EXPECT_EQ(fromCrLf.column, fromLf.column);
  EXPECT_EQ(fromCrLf.line, fromLf.line);
  EXPECT_EQ(fromCrLf.file, fromLf.file);
}

TEST(ErrorTexts, CommentsAndEmptyLinesArePassedOver) {
  const std::string good = shippedFile();
  // An empty line, a comment and another empty line after the last key must not change the result.
  const std::string more = good + "\n# a last comment\n\n";
  EXPECT_EQ(parseErrorTexts(more).found, ErrorTexts::Found::Usable);
}

// Where the texts are looked for, in order: the current directory, PATH, the program's folder,
// then the installation's data folder beside it. Each place holds a file whose text 113 names
// the place; the first place that has one must win.
TEST(ErrorTexts, PlacesAreSearchedInOrder) {
  struct LookupCase {
    const char* name;
    std::vector<std::string> holding;  // the places that hold a file
    std::string programDir;
    const char* found;  // the place whose file is read; null: none
  };
  const std::string current = "ZEMTI.VRX";
  const std::string onPath = "/texts/ZEMTI.VRX";
  const std::string beside = "/opt/q/bin/ZEMTI.VRX";
  const std::string shared = "/opt/q/bin/../share/quern/ZEMTI.VRX";
  // Candidates are built by plain concatenation, so the data-folder path keeps its literal ".."
  // and the fake must hold the file under exactly that name. With no program folder, neither
  // program place is tried, so files there are never found.
  const LookupCase cases[] = {
      {"beside the program", {beside, shared}, "/opt/q/bin", "/opt/q/bin/ZEMTI.VRX"},
      {"the installation's data", {shared}, "/opt/q/bin", "/opt/q/bin/../share/quern/ZEMTI.VRX"},
      {"PATH before the program", {onPath, beside}, "/opt/q/bin", "/texts/ZEMTI.VRX"},
      {"the current directory first", {current, onPath, beside}, "/opt/q/bin", "ZEMTI.VRX"},
      {"the program's folder unknown", {beside, shared}, "", nullptr},
  };
  for (const LookupCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakeOs os;
    os.environmentVariables["PATH"] = "/nowhere:/texts";
    os.programDir = c.programDir;
    for (const std::string& place : c.holding) {
      // Key 113 is BadEntry's, so textOf(BadEntry) later names the place whose file was read.
      os.files[place] = withLine(shippedFile(), "113", "113=" + place);
    }
    const ErrorTexts texts = findErrorTexts(os);
    if (c.found == nullptr) {
      EXPECT_EQ(texts.found, ErrorTexts::Found::Missing);
    } else {
      ASSERT_EQ(texts.found, ErrorTexts::Found::Usable);
      EXPECT_EQ(texts.textOf(ErrorNumber::BadEntry), c.found);
    }
  }
}

TEST(ErrorTexts, AFileThatMayNotBeReadNowIsPassedOver) {
  // A read that would wait, or any read refused, leaves the file unused, and the search goes on;
  // any other failure of a read makes the texts unusable.
  struct ReadCase {
    OsError error;
    ErrorTexts::Found found;
    const char* text;
  };
  const ReadCase cases[] = {
      {OsError::Refused, ErrorTexts::Found::Usable, "the file on PATH"},
      {OsError::Other, ErrorTexts::Found::Unusable, ""},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.error));
    FakeOs fake;
    fake.environmentVariables["PATH"] = "/texts";
    fake.files["ZEMTI.VRX"] = shippedFile();
    fake.files["/texts/ZEMTI.VRX"] = withLine(shippedFile(), "113", "113=the file on PATH");
    // With Refused, readCandidate returns Missing for the current directory's file, and the search
    // goes on to /texts. With Other, it returns unusable and the search stops, so no text is
    // taken.
    FailingOs os(fake, Fault{.call = OsCall::ReadFile, .error = c.error});
    const ErrorTexts texts = findErrorTexts(os);
    // The fault must really have hit a read; otherwise the outcome would not show how a failing
    // read is handled.
    EXPECT_TRUE(os.fired());
    ASSERT_EQ(texts.found, c.found);
    EXPECT_EQ(texts.textOf(ErrorNumber::BadEntry), c.text);
  }
}

}  // namespace
}  // namespace quern
