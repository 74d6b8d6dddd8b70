// The command line of bandwrap: options, then the program to wrap and its
// arguments.
#ifndef BANDWRAP_OPTIONS_H_
#define BANDWRAP_OPTIONS_H_

#include <string>
#include <vector>

#include "cli/option_value.h"

namespace bandwrap {

struct Options {
  double coverage = cli::kDefaultCoverage;
  double timeoutSeconds = cli::kDefaultTimeoutSeconds;
  int decimals = -1;  // --decimals D: 0 to 18; -1 for whole numbers (stream::kWholeNumbers)
  std::vector<std::string> command;  // PROGRAM [ARG...]
};

// What the command line asks for.
struct Parsed {
  enum class Kind { run, help, version, usageError };
  Kind kind = Kind::usageError;
  Options options;
  std::string error;  // for usageError: one line naming what is wrong
};

// Reads argv with getopt_long: -c/--coverage P, --timeout SECONDS,
// --decimals D, -h/--help, --version, then PROGRAM [ARG...] (after "--" or the first word that is
// not an option). Options after PROGRAM belong to PROGRAM.
Parsed parseOptions(int argc, char** argv);

// The usage text, for --help on standard output and after an error on
// standard error.
std::string usageText();

}  // namespace bandwrap

#endif  // BANDWRAP_OPTIONS_H_
