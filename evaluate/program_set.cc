#include "evaluate/program_set.h"

#include <cstdio>

#include "bandscore/program_locator.h"
#include "evaluate/command_words.h"

namespace evaluate {

namespace {

const std::vector<std::string> kPredictors = {"flatband-1000", "flatband-100", "pearsight",
                                              "slopecast"};

}  // namespace

std::string locate(const std::string& word, const ProgramSearch& search) {
  if (word.find('/') != std::string::npos) return word;
  return bandscore::locateDefault(word, search.ownFolder, search.path).path;
}

ProgramResolve resolveCommand(const std::string& text, const ProgramSearch& search) {
  ProgramResolve resolve;
  resolve.command.label = text;
  const CommandWords split = splitCommand(text);
  if (!split.ok()) {
    resolve.error = "--program '" + text + "': " + split.error;
    return resolve;
  }
  resolve.command.argv = split.words;
  const std::string path = locate(split.words.front(), search);
  if (path.empty()) {
    resolve.error = "--program '" + text + "': " + split.words.front() + ": program not found";
    return resolve;
  }
  resolve.command.argv.front() = path;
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
  const auto note = [&set](const std::string& name) {
    set.notes.push_back(name + " not found beside evaluate nor on PATH: left out");
  };
  std::vector<std::string> found;
  for (const std::string& name : kPredictors) {
    const std::string path = locate(name, search);
    if (path.empty()) {
      note(name);
      continue;
    }
    set.commands.push_back({name, {path}});
    found.push_back(name);
  }
  const std::string p = coverageText(coverage);
  const std::string adaptband = locate("adaptband", search);
  if (adaptband.empty()) {
    note("adaptband");
  } else {
    set.commands.push_back({"adaptband -c " + p, {adaptband, "-c", p}});
  }
  const std::string bandwrap = locate("bandwrap", search);
  if (bandwrap.empty()) {
    note("bandwrap");
    return set;
  }
  for (const std::string& name : found) {
    set.commands.push_back(
        {"bandwrap -c " + p + " -- " + name, {bandwrap, "-c", p, "--", locate(name, search)}});
  }
  return set;
}

std::vector<std::string> defaultSweepCommands() {
  return {"adaptband -c {P}", "bandwrap -c {P} -- slopecast"};
}

}  // namespace evaluate
