// The command line of adaptband, read with getopt_long.
#ifndef ADAPTBAND_OPTIONS_COMMAND_LINE_H_
#define ADAPTBAND_OPTIONS_COMMAND_LINE_H_

#include <optional>
#include <string>

#include "adaptband/options/monitor_options.h"
#include "adaptband/rule/settings.h"
#include "adaptband/season/season_list.h"
#include "cli/option_value.h"
#include "stream/value_read.h"

namespace adaptband {

struct Command {
  enum class Action { run, help, version };
  Action action = Action::run;
  Settings settings;  // -c, --center, --season, and --decimals as monitor has it
  MonitorOptions monitor;
};

// Reads the options (argv[0] is the program's name): the command, or the
// line that names the fault of its usage.
stream::ValueRead<Command> readCommandLine(int argc, char* const argv[]);

// The help text, for --help.
std::string usage();

}  // namespace adaptband

#endif  // ADAPTBAND_OPTIONS_COMMAND_LINE_H_
