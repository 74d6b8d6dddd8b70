#include "evaluate/program_set.h"

#include <cstdio>

#include "process/program_locator.h"

namespace evaluate {

namespace {

const std::vector<std::string> kPredictors = {"flatband-1000", "flatband-100", "pearsight",
                                              "slopecast"};

}  // namespace

ProgramResolve resolveCommand(const std::string& text, const ProgramSearch& search) {
  const process::ProgramLocation location =
      process::locateCommand(text, search.ownFolder, search.path);
  ProgramResolve resolve;
  resolve.command = {location.label, location.path, location.argv};
  if (!location.error.empty()) resolve.error = "--program " + location.error;
  return resolve;
}

std::string coverageText(double coverage) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", coverage);
  return text;
}

std::string withCoverage(const std::string& text, double coverage) {
  std::string result = text;
  const std::string value = coverageText(coverage);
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
  for (const std::string& name : kPredictors) {
    if (add(name, name)) found.push_back(name);
  }
  add("adaptband -c " + p, "adaptband");
  const ProgramResolve bandwrap = resolveCommand("bandwrap", search);
  if (!bandwrap.error.empty()) {
    set.notes.push_back("bandwrap not found beside evaluate nor on PATH: left out");
    return set;
  }
  for (const std::string& name : found) add("bandwrap -c " + p + " -- " + name, "bandwrap");
  return set;
}

std::vector<std::string> defaultSweepCommands() {
  return {"adaptband -c {P}", "bandwrap -c {P} -- slopecast"};
}

}  // namespace evaluate
