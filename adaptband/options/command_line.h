// The command line of adaptband, read with getopt_long.
#ifndef ADAPTBAND_OPTIONS_COMMAND_LINE_H_
#define ADAPTBAND_OPTIONS_COMMAND_LINE_H_

#include <optional>
#include <string>

#include "adaptband/options/monitor_options.h"
#include "adaptband/rule/adaptive_band.h"
#include "adaptband/season/season_list.h"
#include "cli/option_value.h"

namespace adaptband {

struct Command {
  enum class Action { run, help, version, usageError };
  Action action = Action::run;
  double coverage = cli::kDefaultCoverage;
  std::optional<Center> center;  // empty: auto, every center mixed
  SeasonList seasons;            // --season: the periods known, if any
  MonitorOptions monitor;
  std::string error;  // for usageError: one line naming the fault
};

// Reads the options (argv[0] is the program's name).
Command readCommandLine(int argc, char* const argv[]);

// The help text, for --help.
std::string usage();

}  // namespace adaptband

#endif  // ADAPTBAND_OPTIONS_COMMAND_LINE_H_
