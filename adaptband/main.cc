// adaptband: answers each number with a band that holds the next number the
// share of the time asked for with -c, on any stream.
#include <cstdio>
#include <string>

#include "adaptband/monitor/monitor_run.h"
#include "adaptband/options/command_line.h"
#include "adaptband/rule/adaptive_band.h"
#include "cli/option_fault.h"
#include "stream/stream.h"

int main(int argc, char* argv[]) {
  const stream::ValueRead<adaptband::Command> read = adaptband::readCommandLine(argc, argv);
  if (!read.value) return cli::usageFailure("adaptband", read.error);
  const adaptband::Command& command = *read.value;
  switch (command.action) {
    case adaptband::Command::Action::help:
      std::fputs(adaptband::usage().c_str(), stdout);
      return std::fflush(stdout) == 0 ? stream::kExitSuccess : stream::kExitFailure;
    case adaptband::Command::Action::version:
      std::fputs("adaptband " NUMBERSTREAM_VERSION "\n", stdout);
      return std::fflush(stdout) == 0 ? stream::kExitSuccess : stream::kExitFailure;
    case adaptband::Command::Action::run:
      break;
  }
  std::optional<adaptband::AdaptiveBand> predictor = adaptband::makeAdaptiveBand(command.settings);
  if (!predictor) return stream::kExitUsage;  // the coverage was checked with the options
  return adaptband::runMonitor(command, *predictor);
}
