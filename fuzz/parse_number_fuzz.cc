// Fuzzes parseNumber with the fuzzer's bytes as one line, against a plain
// reference written here: no arithmetic on the digits at all, only digit
// strings compared with the limits by length and then by text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "stream/parse_number.h"

namespace {

constexpr std::string_view kMaxDigits = "9223372036854775807";
constexpr std::string_view kMinDigits = "9223372036854775808";  // the magnitude
constexpr std::string_view kUnsignedMaxDigits = "18446744073709551615";
constexpr std::size_t kOverflowTextMinimum = 19;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view withoutLeadingZeros(std::string_view digits) {
  while (digits.size() > 1 && digits[0] == '0') digits.remove_prefix(1);
  return digits;
}

// Both without leading zeros: the longer is larger, else the text decides.
bool exceeds(std::string_view digits, std::string_view limit) {
  if (digits.size() != limit.size()) return digits.size() > limit.size();
  return digits > limit;
}

bool underscoresBetweenDigits(std::string_view line) {
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '_' &&
        (i == 0 || i + 1 == line.size() || !isDigit(line[i - 1]) || !isDigit(line[i + 1]))) {
      return false;
    }
  }
  return true;
}

// What parseNumber must give, with the Number as its decimal text.
struct Expected {
  std::string text;
  bool ok;
};

Expected reference(std::string_view line) {
  const bool signed_ = !line.empty() && (line[0] == '+' || line[0] == '-');
  const bool negative = signed_ && line[0] == '-';
  const std::string limit = negative ? "-" + std::string(kMinDigits) : std::string(kMaxDigits);
  const std::string_view body = line.substr(signed_ ? 1 : 0);
  std::size_t run = 0;
  while (run < body.size() && isDigit(body[run])) ++run;
  const std::string_view digits = withoutLeadingZeros(body.substr(0, run));

  if (run > 0 && run == body.size()) {
    if (exceeds(digits, negative ? kMinDigits : kMaxDigits)) return {limit, false};
    return {(negative && digits != "0" ? "-" : "") + std::string(digits), true};
  }
  if (line.size() >= kOverflowTextMinimum && underscoresBetweenDigits(line) &&
      exceeds(digits, kUnsignedMaxDigits)) {
    return {limit, false};
  }
  return {"0", false};
}

std::string shown(std::string_view line) {
  std::string text;
  for (const char c : line.substr(0, 200)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7f && c != '\\') {
      text += c;
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      text += escaped;
    }
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const stream::ParseResult result = stream::parseNumber(line);
  const Expected expected = reference(line);
  const std::string got = std::to_string(result.nbr);
  if (got != expected.text || result.ok != expected.ok) {
    std::fprintf(stderr, "parseNumber(\"%s\") gave %s %s, expected %s %s\n", shown(line).c_str(),
                 got.c_str(), result.ok ? "ok" : "failed", expected.text.c_str(),
                 expected.ok ? "ok" : "failed");
    std::abort();
  }
  return 0;
}
