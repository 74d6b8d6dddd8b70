/*
 * Turns argv into a Command, or into one line of text that names the fault that stopped the
 * reading. The loop over getopt_long handles the band's own settings and hands each monitoring
 * option to readMonitorOption. Rules that involve several monitoring options wait for
 * checkMonitorOptions after the loop, so they hold in whatever order the options were typed. The
 * scan keeps its position in getopt's global variables, so two calls must not run at the same
 * time.
 */
#include "adaptband/options/command_line.h"

#include <getopt.h>

#include <cstring>

#include "cli/option_fault.h"
#include "cli/option_value.h"

namespace adaptband {
namespace {

// Two headers each carry a default coverage, and the build stops if they differ. The 0.9 in the
// help text is a literal that this does not compare.
static_assert(Settings{}.coverage == cli::kDefaultCoverage, "one default coverage");

// Codes for long options without a letter start above the range of a char, so they cannot meet
// 'c', 'h', '?' or ':'. They share one switch with the monitoring codes and must differ from those
// too.
constexpr int kVersionOption = 1000;
constexpr int kCenterOption = 1001;
constexpr int kSeasonOption = 1002;

// With a null flag, getopt_long returns the last column, and the row of zeros ends the table.
// Names may be shortened to a unique prefix: --cov fits only coverage, while --c also fits center
// and check. A new name can therefore make a short form ambiguous, and it needs a case in the
// switch below.
const struct option kOptions[] = {
    {"coverage", required_argument, nullptr, 'c'},
    {"center", required_argument, nullptr, kCenterOption},
    {"season", required_argument, nullptr, kSeasonOption},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, kVersionOption},
    {"decimals", required_argument, nullptr, kDecimalsOption},
    {"check", no_argument, nullptr, kCheckOption},
    {"keyed", no_argument, nullptr, kKeyedOption},
    {"max-keys", required_argument, nullptr, kMaxKeysOption},
    {"state", required_argument, nullptr, kStateOption},
    {"save-every", required_argument, nullptr, kSaveEveryOption},
    {"checkpoint-field", required_argument, nullptr, kCheckpointFieldOption},
    {"shard", required_argument, nullptr, kShardOption},
    {"print-checkpoint", no_argument, nullptr, kPrintCheckpointOption},
    {"format", required_argument, nullptr, kFormatOption},
    {"input", required_argument, nullptr, kInputOption},
    {"next-band", no_argument, nullptr, kNextBandOption},
    {"prometheus", required_argument, nullptr, kPrometheusOption},
    {"prometheus-every", required_argument, nullptr, kPrometheusEveryOption},
    {"stale-after", required_argument, nullptr, kStaleAfterOption},
    {"threads", required_argument, nullptr, kThreadsOption},
    {"severity", no_argument, nullptr, kSeverityOption},
    {"verdict-after", required_argument, nullptr, kVerdictAfterOption},
    {"alerts", no_argument, nullptr, kAlertsOption},
    {"alert-after", required_argument, nullptr, kAlertAfterOption},
    {"clear-after", required_argument, nullptr, kClearAfterOption},
    {"refuse-older", no_argument, nullptr, kRefuseOlderOption},
    {nullptr, 0, nullptr, 0},
};

stream::ValueRead<Command> usageError(std::string error) {
  return stream::refusal<Command>(std::move(error));
}

}  // namespace

std::string usage() {
  return "Usage: adaptband [-c P] [--center NAME] [--season P[,P...]] [--decimals D]\n"
         "                 [--check] [--keyed] [--max-keys N]\n"
         "                 [--state FILE [--save-every SECONDS] [--checkpoint-field N]]\n"
         "                 [--shard I/N] [--input plain|influx] [--format plain|graphite|influx]\n"
         "                 [--next-band] [--prometheus FILE [--prometheus-every SECONDS]]\n"
         "                 [--stale-after SECONDS] [--threads N]\n"
         "                 [--severity] [--verdict-after N] [--refuse-older]\n"
         "                 [--alerts [--alert-after K] [--clear-after K]]\n"
         "       adaptband --print-checkpoint --state FILE\n"
         "Reads whole numbers, one per line, and answers each with a band LOWER UPPER\n"
         "that holds the next number a share P of the time.\n"
         "\n"
         "  -c, --coverage P   the share of bands that hold the next number,\n"
         "                     0 < P < 1 (default 0.9)\n"
         "      --center NAME  the point forecast the band is built around: auto (the\n"
         "                     default: " +
         mixedCenterNames() +
         ", mixed by their recent\n"
         "                     scores), " +
         centerNames() +
         "\n"
         "      --season P[,P...]  the periods of the seasons, when known (12 for\n"
         "                     monthly data, 24,168 for hourly); P:K draws one with K\n"
         "                     harmonics (default: half of P, at most 36)\n" +
         monitorUsage() +
         "  -h, --help         show this help and exit\n"
         "      --version      show the version and exit\n";
}

// A repeated option overwrites the earlier one. Help and version only set the action and the scan
// goes on, so a later fault still wins: -hx is refused for its x.
stream::ValueRead<Command> readCommandLine(int argc, char* const argv[]) {
  Command command;
  opterr = 0;  // the faults are told here, one line each
  optind = 0;  // a fresh scan, also when called again
  for (;;) {
    // The word about to be scanned, kept for the fault's message because getopt_long may move
    // optind past it. Before the first call optind is 0 and the scan starts at word 1.
    const int previous = optind == 0 ? 1 : optind;
    // The '+' stops the scan at the first word that is no option, and the ':' after it makes a
    // missing value return ':' instead of '?'.
    const int option = getopt_long(argc, argv, "+:c:h", kOptions, nullptr);
    if (option == -1) break;
    switch (option) {
      case 'c': {
        const cli::ValueRead<double> coverage = cli::readCoverage(optarg);
        if (!coverage.value) return usageError(coverage.error);
        command.settings.coverage = *coverage.value;
        break;
      }
      case kCenterOption: {
        if (std::strcmp(optarg, "auto") == 0) {
          // An empty center means auto, so this also undoes an earlier --center.
          command.settings.center.reset();
          break;
        }
        const std::optional<Center> center = centerByName(optarg);
        if (!center) {
          return usageError(std::string("unknown center '") + optarg + "' (auto, " + centerNames() +
                            ")");
        }
        command.settings.center = center;
        break;
      }
      case kSeasonOption: {
        SeasonRead read = readSeasons(optarg);
        if (!read.value) return usageError(std::move(read.error));
        // The list is replaced, not extended: --season=12 --season=4 leaves only 4.
        command.settings.seasons = *read.value;
        break;
      }
      case 'h':
        command.action = Command::Action::help;
        break;
      case kVersionOption:
        command.action = Command::Action::version;
        break;
      case kDecimalsOption:
      case kCheckOption:
      case kKeyedOption:
      case kMaxKeysOption:
      case kStateOption:
      case kSaveEveryOption:
      case kCheckpointFieldOption:
      case kShardOption:
      case kPrintCheckpointOption:
      case kFormatOption:
      case kInputOption:
      case kNextBandOption:
      case kPrometheusOption:
      case kPrometheusEveryOption:
      case kStaleAfterOption:
      case kThreadsOption:
      case kSeverityOption:
      case kVerdictAfterOption:
      case kAlertsOption:
      case kAlertAfterOption:
      case kClearAfterOption:
      case kRefuseOlderOption: {
        std::string fault = readMonitorOption(option, optarg, command.monitor);
        if (!fault.empty()) return usageError(std::move(fault));
        break;
      }
      default:  // '?' or ':'
        // The index is held to the last word, so it stays inside argv.
        return usageError(cli::optionFault(argv[previous < argc ? previous : argc - 1], option,
                                           optopt, kOptions));
    }
  }
  // Words after "--" end up here too: in -c 0.5 -- -c the scan stops with optind 4 of argc 5, and
  // the second -c is refused.
  if (optind < argc) return usageError(std::string("unexpected argument '") + argv[optind] + "'");
  std::string fault = checkMonitorOptions(command.monitor);
  if (!fault.empty()) return usageError(std::move(fault));
  // Copied after the loop, so that the last --decimals counts and both parts of the command agree.
  command.settings.decimals = command.monitor.decimals;
  return {command, ""};
}

}  // namespace adaptband
