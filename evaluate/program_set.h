// The programs the evaluation runs in lockstep: those named on the command
// line, or by default the predictors and wrappers found beside the tool.
#ifndef EVALUATE_PROGRAM_SET_H_
#define EVALUATE_PROGRAM_SET_H_

#include <string>
#include <vector>

namespace evaluate {

struct ProgramCommand {
  std::string label;              // as the reports show it
  std::string path;               // the file to start
  std::vector<std::string> argv;  // its argument vector, argv[0] first
};

// Where programs are looked for: the tool's own folder first, then PATH.
struct ProgramSearch {
  std::string ownFolder;
  std::string path;
};

struct ProgramResolve {
  ProgramCommand command;
  std::string error;  // empty when the command can run
};

// A --program word: split into words (as a shell would, no shell run), its
// program found beside the tool or on PATH. The label is the text as
// written.
ProgramResolve resolveCommand(const std::string& text, const ProgramSearch& search);

// P written for an option: 0.9, 0.95.
std::string coverageText(double coverage);

// The text with every "{P}" made the coverage.
std::string withCoverage(const std::string& text, double coverage);

struct ProgramSet {
  std::vector<ProgramCommand> commands;
  std::vector<std::string> notes;  // one line for each default program not found
};

// The four predictors, adaptband -c P, and bandwrap -c P -- X around each of
// the four; those not found are left out with a note.
ProgramSet defaultPrograms(const ProgramSearch& search, double coverage);

// The programs whose coverage is checked at each P: adaptband and bandwrap
// around slopecast, written with {P} for the coverage.
std::vector<std::string> defaultSweepCommands();

}  // namespace evaluate

#endif  // EVALUATE_PROGRAM_SET_H_
