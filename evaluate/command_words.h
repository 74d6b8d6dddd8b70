// A program with its arguments written as one word of the command line,
// such as 'bandwrap -c 0.9 -- slopecast', split into words as a shell would
// split it (blanks between words; single quotes keep everything; double
// quotes keep everything but a backslash before " \ $ or `; a backslash
// outside quotes keeps the next character), with no shell run and nothing
// expanded.
#ifndef EVALUATE_COMMAND_WORDS_H_
#define EVALUATE_COMMAND_WORDS_H_

#include <string>
#include <string_view>
#include <vector>

namespace evaluate {

struct CommandWords {
  std::vector<std::string> words;
  std::string error;  // empty when the text split cleanly

  bool ok() const { return error.empty(); }
};

CommandWords splitCommand(std::string_view text);

}  // namespace evaluate

#endif  // EVALUATE_COMMAND_WORDS_H_
