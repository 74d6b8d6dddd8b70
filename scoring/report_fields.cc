/*
 * Turns single values into report text, quoting a csv field only where its content needs it.
 */
#include "scoring/report_fields.h"

#include <charconv>

namespace scoring {

std::string csvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    // A quote inside the field is doubled, so a"b becomes "a""b".
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::string shortestDouble(double x) {
  // The longest shortest form of a double, such as -2.2250738585072014e-308, takes 24 characters,
  // so 32 are enough.
  char buffer[32];
  const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, x);
  return std::string(buffer, result.ptr);
}

}  // namespace scoring
