// Any bytes as console input. Each read either fails with one of the entry reader's numbers or
// stores the truncation of the entry's value; a second, plainly written reader that works on
// the whole input at once must agree on every outcome.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "testing/fake_os.h"
#include "textio/console_input.h"

namespace {

struct Outcome {
  int number = 0;  // 0: a value or a null entry
  bool null = false;
  std::int32_t value = 0;
  bool operator==(const Outcome&) const = default;
};

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
bool isLineEnd(char c) {
  return c == '\r' || c == '\n';
}

// Compares a whole number's decimal digits (no leading zeros) with a limit's.
bool aboveLimit(const std::string& digits, bool fraction, const std::string& limit) {
  if (digits.size() != limit.size()) return digits.size() > limit.size();
  if (digits != limit) return digits > limit;
  return fraction;
}

class ReferenceReader {
 public:
  explicit ReferenceReader(std::string_view input) : in_(input) {}

  Outcome read() {
    while (at_ < in_.size() && (in_[at_] == ' ' || in_[at_] == '\t' || isLineEnd(in_[at_]))) {
      skipOne();
    }
    if (at_ >= in_.size()) return {94};
    std::size_t end = at_;
    while (end < in_.size() && !isLineEnd(in_[end]))
      ++end;
    const std::string_view line = in_.substr(at_, end - at_);
    at_ = end;
    if (at_ < in_.size()) skipOne();
    return readLine(line);
  }

 private:
  // Passes one character, a CR LF pair counting as one line end.
  void skipOne() {
    if (in_[at_] == '\r' && at_ + 1 < in_.size() && in_[at_ + 1] == '\n') ++at_;
    ++at_;
  }

  static bool separatorAt(std::string_view line, std::size_t k) {
    return k >= line.size() || line[k] == ' ' || line[k] == '\t' || line[k] == ',' ||
           line[k] == '/';
  }

  static Outcome readLine(std::string_view line) {
    if (line[0] == ',' || line[0] == '/') return {0, true};
    std::size_t k = 0;
    std::size_t run = 0;
    while (run < line.size() && isDigit(line[run]))
      ++run;
    if (run > 30) return {113};
    if (run > 0 && run < line.size() && line[run] == '*') {
      if (line.substr(0, run).find_first_not_of('0') == std::string_view::npos) return {126};
      k = run + 1;
      if (separatorAt(line, k)) return {0, true};
    }
    // The mantissa.
    bool negative = false;
    int count = 0;
    std::string digits;
    std::size_t pointAt = std::string::npos;
    if (k < line.size() && (line[k] == '+' || line[k] == '-')) {
      negative = line[k] == '-';
      ++count;
      ++k;
    }
    for (; k < line.size(); ++k) {
      if (isDigit(line[k])) {
        if (++count > 30) return {113};
        digits += line[k];
      } else if (line[k] == '.' && pointAt == std::string::npos) {
        pointAt = digits.size();
      } else {
        break;
      }
    }
    if (digits.empty()) return {113};
    // The exponent.
    long long exponent = 0;
    const bool letter =
        k < line.size() && std::string_view("EeDd").find(line[k]) != std::string_view::npos;
    const bool signAfterDigit =
        k < line.size() && (line[k] == '+' || line[k] == '-') && isDigit(line[k - 1]);
    if (letter || signAfterDigit) {
      if (letter) ++k;
      bool negativeExponent = false;
      int expCount = 0;
      if (k < line.size() && (line[k] == '+' || line[k] == '-')) {
        negativeExponent = line[k] == '-';
        ++expCount;
        ++k;
      }
      for (; k < line.size() && isDigit(line[k]); ++k) {
        if (++expCount > 30) return {113};
        exponent = std::min(exponent * 10 + (line[k] - '0'), 100000LL);
      }
      if (negativeExponent) exponent = -exponent;
    }
    // Shift the point and read the whole part as a digit string.
    const long long point = (pointAt == std::string::npos ? static_cast<long long>(digits.size())
                                                          : static_cast<long long>(pointAt)) +
                            exponent;
    std::string whole;
    bool fraction = false;
    for (long long i = 0; i < std::max<long long>(point, digits.size()) && i < 100; ++i) {
      const char d = i < static_cast<long long>(digits.size()) ? digits[i] : '0';
      if (i < point) {
        whole += d;
      } else if (d != '0') {
        fraction = true;
      }
    }
    if (point > 100 && digits.find_first_not_of('0') != std::string::npos) return {174};
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
    if (aboveLimit(whole, fraction, negative ? "2147483648" : "2147483647")) return {174};
    if (!separatorAt(line, k)) return {112};
    const long long magnitude = whole.empty() ? 0 : std::stoll(whole);
    return {0, false, static_cast<std::int32_t>(negative ? -magnitude : magnitude)};
  }

  std::string_view in_;
  std::size_t at_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  quern::FakeOs os;
  os.piece = data[0] == 0 ? 8192 : data[0];
  os.input.assign(reinterpret_cast<const char*>(data) + 1, size - 1);
  quern::ConsoleInput input(os);
  ReferenceReader reference(os.input);

  for (int read = 0; read < 2; ++read) {
    constexpr std::int32_t kUntouched = 0x5eed;
    std::int32_t target = kUntouched;
    const quern::Status status = input.readInteger(&target);
    Outcome got;
    if (!status.ok()) {
      got.number = static_cast<int>(status.number());
    } else if (target == kUntouched) {
      got.null = true;
    } else {
      got.value = target;
    }
    Outcome expected = reference.read();
    // The one value that looks like a null entry here.
    if (expected.number == 0 && !expected.null && expected.value == kUntouched) {
      expected = {0, true};
    }
    if (!(got == expected)) __builtin_trap();
    if (got.number != 0) break;
  }
  return 0;
}
