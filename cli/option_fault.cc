/*
 * Turns a failed getopt_long call into one line of text that names the fault. For a short option
 * the return value and the letter decide the words; for a long one the fault is worked out again
 * from the word and the option table. The usage functions put the program's name before that line
 * and the help hint after it.
 */
#include "cli/option_fault.h"

#include <cstring>

#include "stream/exit_status.h"
#include "stream/standard_error.h"

namespace cli {
namespace {

// The long options whose names start with name; found is the exact match
// when there is one, else the last that starts so.
int longOptionsStartingWith(const std::string& name, const option* longOptions,
                            const option** found) {
  int count = 0;
  for (const option* o = longOptions; o->name != nullptr; ++o) {
    // A prefix match of equal length is exact and wins at once: with "out" and "output" in the
    // table, "out" counts as 1, not as ambiguous.
    if (std::strncmp(o->name, name.c_str(), name.size()) != 0) continue;
    *found = o;
    if (std::strlen(o->name) == name.size()) return 1;
    ++count;
  }
  return count;
}

}  // namespace

std::string optionFault(const char* word, int returned, int unknownLetter,
                        const option* longOptions) {
  if (std::strncmp(word, "--", 2) != 0) {
    const std::string shown = std::string("'-") + static_cast<char>(unknownLetter) + "'";
    if (returned == ':') return "option " + shown + " needs a value";
    return "unknown option " + shown;
  }
  std::string name(word + 2);
  const bool valued = name.find('=') != std::string::npos;
  // Without '=', find gives npos and the whole name stays; "--seed=5" leaves "seed" with valued
  // true.
  name = name.substr(0, name.find('='));
  const option* found = nullptr;
  const int matches = longOptionsStartingWith(name, longOptions, &found);
  if (matches > 1) return "ambiguous option '--" + name + "'";
  if (matches == 0) return "unknown option '--" + name + "'";
  if (found->has_arg == required_argument && !valued) {
    // The table's name is shown, so an abbreviated option is told in full.
    return std::string("option '--") + found->name + "' needs a value";
  }
  return std::string("option '--") + found->name + "' takes no value";
}

std::string usageFailureText(std::string_view program, std::string_view fault) {
  return std::string(program) + ": " + std::string(fault) +
         "\nRun with --help for more information.\n";
}

int usageFailure(std::string_view program, std::string_view fault) {
  stream::writeStandardError(usageFailureText(program, fault));
  return stream::kExitUsage;
}

}  // namespace cli
