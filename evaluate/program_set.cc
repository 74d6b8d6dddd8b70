/*
 * Turns command texts into programs that can be started, and builds the default sets from those
 * that can be found. Lookup goes through resolveCommand, which reports failure in its error field,
 * so each caller decides whether a missing program is fatal or just a note. Coverage enters a
 * command as text, either joined in directly or put in place of {P}.
 */
#include "evaluate/program_set.h"

#include <cstdio>

#include "bandscore/program_locator.h"
#include "generated/program_list.h"

namespace evaluate {

ProgramResolve resolveCommand(const std::string& text, const ProgramSearch& search) {
  const bandscore::ProgramLocation location =
      bandscore::locateCommand(text, search.ownFolder, search.path);
  ProgramResolve resolve;
  // Filled even on failure, so the label is there for messages; error alone tells whether the
  // command can run.
  resolve.command = {location.label, location.path, location.argv};
  if (!location.error.empty()) resolve.error = "--program " + location.error;
  return resolve;
}

std::string coverageText(double coverage) {
  char text[32];
  // %g drops trailing zeros, so 0.95 does not become 0.950000.
  std::snprintf(text, sizeof text, "%g", coverage);
  return text;
}

std::string withCoverage(const std::string& text, double coverage) {
  std::string result = text;
  const std::string value = coverageText(coverage);
  // The search resumes after the value just put in, so inserted text is not scanned again.
  for (std::size_t at = result.find("{P}"); at != std::string::npos;
       at = result.find("{P}", at + value.size())) {
    result.replace(at, 3, value);
  }
  return result;
}

ProgramSet defaultPrograms(const ProgramSearch& search, double coverage) {
  ProgramSet set;
  const std::string p = coverageText(coverage);
  const auto add = [&set, &search](const std::string& text, const std::string& name) {
    const ProgramResolve resolve = resolveCommand(text, search);
    if (resolve.error.empty()) {
      set.commands.push_back(resolve.command);
      return true;
    }
    set.notes.push_back(name + " not found beside evaluate nor on PATH: left out");
    return false;
  };
  std::vector<std::string> found;
  for (const std::string name : program_list::kPredictors) {
    if (program_list::listed(program_list::kCalibrated, name)) {
      // Calibrated programs take the coverage themselves and stay out of found, so bandwrap is not
      // put around them.
      add(name + " -c " + p, name);
    } else if (add(name, name)) {
      found.push_back(name);
    }
  }
  // Looked up once beforehand, so a missing bandwrap gives one note and not one for each
  // predictor.
  const ProgramResolve bandwrap = resolveCommand("bandwrap", search);
  if (!bandwrap.error.empty()) {
    set.notes.push_back("bandwrap not found beside evaluate nor on PATH: left out");
    return set;
  }
  for (const std::string& name : found) add("bandwrap -c " + p + " -- " + name, "bandwrap");
  return set;
}

std::vector<std::string> defaultSweepCommands() {
  std::vector<std::string> commands;
  for (const std::string name : program_list::kCalibrated) commands.push_back(name + " -c {P}");
  commands.push_back("bandwrap -c {P} -- slopecast");
  return commands;
}

}  // namespace evaluate
