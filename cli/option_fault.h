// The words of a bad command line, the same in every program: the one line
// that names the fault ("unknown option '--bogus'", "option '-c' needs a
// value"), written after the program's name and followed by the hint to run
// it with --help.
#ifndef CLI_OPTION_FAULT_H_
#define CLI_OPTION_FAULT_H_

#include <getopt.h>

#include <string>
#include <string_view>

namespace cli {

// The fault getopt_long found (it returned '?' or ':', having been given an
// option string that starts with ':') in word, the argument it stopped at,
// with longOptions the table it was given.
std::string optionFault(const char* word, int returned, int unknownLetter,
                        const option* longOptions);

// "PROGRAM: FAULT\nRun with --help for more information.\n"
std::string usageFailureText(std::string_view program, std::string_view fault);

// Writes usageFailureText on standard error; returns stream::kExitUsage.
int usageFailure(std::string_view program, std::string_view fault);

}  // namespace cli

#endif  // CLI_OPTION_FAULT_H_
