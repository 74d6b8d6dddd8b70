// CommandWords: a program with its arguments written as one word of the
// command line, such as 'bandwrap -c 0.9 -- slopecast', split into words as
// a shell would split a simple command (blanks between words; single quotes keep everything; double
// quotes keep everything but a backslash before " \ $ or `; a backslash
// outside quotes keeps the next character), with no shell run and nothing
// expanded.
#ifndef BANDSCORE_COMMAND_WORDS_H_
#define BANDSCORE_COMMAND_WORDS_H_

#include <string>
#include <string_view>
#include <vector>

namespace bandscore {

struct CommandWords {
  std::vector<std::string> words;
  std::string error;  // empty when the text split cleanly

  bool ok() const { return error.empty(); }
};

CommandWords splitCommand(std::string_view text);

}  // namespace bandscore

#endif  // BANDSCORE_COMMAND_WORDS_H_
