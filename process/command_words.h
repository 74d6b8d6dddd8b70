// CommandWords: a -p value split into a program and its arguments the way a
// shell splits a simple command: blanks separate words; single quotes keep
// everything up to the next single quote; double quotes keep everything but
// a backslash before $, `, ", \ or a line feed; outside quotes a backslash
// keeps the next byte. Nothing is expanded and no shell runs, so the bytes
// a shell would act on ($, `, |, &, ;, <, >, (, )) are refused unquoted.
#ifndef PROCESS_COMMAND_WORDS_H_
#define PROCESS_COMMAND_WORDS_H_

#include <string>
#include <string_view>
#include <vector>

namespace process {

struct CommandWords {
  std::vector<std::string> words;
  std::string error;  // empty when the text split cleanly into one word or more

  bool ok() const { return error.empty(); }
};

CommandWords splitCommand(std::string_view text);

}  // namespace process

#endif  // PROCESS_COMMAND_WORDS_H_
