#include "scoring/error_tails.h"

namespace scoring {
namespace {

// The line with the bytes that could move a terminal's cursor or change its
// state made harmless; UTF-8 text stays as it is.
std::string shown(std::string line) {
  for (char& c : line) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && c != '\t') || byte == 0x7f) c = '?';
  }
  return line;
}

}  // namespace

std::string errorTails(const std::vector<Row>& rows) {
  std::string text;
  for (const Row& row : rows) {
    if (!row.problem.has_value() || row.errorTail.empty()) continue;
    text += "\nstandard error of " + row.program + " on " + row.stream + ":\n";
    for (const std::string& line : row.errorTail) text += "  " + shown(line) + "\n";
  }
  return text;
}

}  // namespace scoring
