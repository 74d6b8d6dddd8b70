/*
 * Turns the command line into a Parsed through getopt_long, whose global state is reset at the
 * start of each parse. The loop fills in the options one by one, and the first bad value, unknown
 * option, help or version request returns at once. Only when the options are used up are the
 * remaining words taken as the command.
 */
#include "bandwrap/options.h"

#include <getopt.h>

#include "cli/option_fault.h"
#include "cli/option_value.h"

namespace bandwrap {
namespace {

// Starts above every char value, so a long-only option cannot clash with a short option's letter
// or with '?' and ':'.
enum LongOnly { kTimeout = 256, kVersion, kDecimals };

const option kLongOptions[] = {
    {"coverage", required_argument, nullptr, 'c'},
    {"timeout", required_argument, nullptr, kTimeout},
    {"decimals", required_argument, nullptr, kDecimals},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};

// The kind stays at its default, which is usageError.
Parsed usageError(std::string error) {
  Parsed parsed;
  parsed.error = std::move(error);
  return parsed;
}

}  // namespace

// The defaults are spelled out here, while Options takes its own from cli constants: change them
// together.
std::string usageText() {
  return "Usage: bandwrap [-c P] [--timeout SECONDS] [--decimals D] [--] PROGRAM [ARG...]\n"
         "Runs PROGRAM, a predictor of the number stream line protocol, and answers\n"
         "each of its bands widened or narrowed so that the next number falls in it\n"
         "with the asked share P in the long run.\n"
         "  -c, --coverage P     the share of bands that hold the next number,\n"
         "                       0 < P < 1 (default 0.9)\n"
         "      --timeout SECONDS  how long to wait for each answer of PROGRAM\n"
         "                       (default 5, at most 86400)\n"
         "      --decimals D     read numbers with up to D digits after the point (0 to\n"
         "                       18), hand PROGRAM them times 10^D as whole numbers,\n"
         "                       and answer with D decimals\n"
         "  -h, --help           this text\n"
         "      --version        the version\n";
}

Parsed parseOptions(int argc, char** argv) {
  Parsed parsed;
  parsed.kind = Parsed::Kind::run;
  opterr = 0;  // the one error line is ours
  optind = 0;  // a full restart: glibc resets its state for each parse
  for (;;) {
    const int previous = optind > 0 ? optind : 1;  // the word the next option starts in
    // The '+' stops at the first word that is no option, leaving PROGRAM's own options alone; the
    // ':' makes a missing argument return ':' instead of '?'.
    const int option = getopt_long(argc, argv, "+:c:h", kLongOptions, nullptr);
    if (option == -1) break;
    switch (option) {
      case 'c': {
        const cli::ValueRead<double> coverage = cli::readCoverage(optarg);
        if (!coverage.value) return usageError(coverage.error);
        parsed.options.coverage = *coverage.value;
        break;
      }
      case kTimeout: {
        const cli::ValueRead<double> timeout = cli::readTimeout(optarg);
        if (!timeout.value) return usageError(timeout.error);
        parsed.options.timeoutSeconds = *timeout.value;
        break;
      }
      case kDecimals: {
        const cli::ValueRead<int> decimals = cli::readDecimals(optarg);
        if (!decimals.value) return usageError(decimals.error);
        parsed.options.decimals = *decimals.value;
        break;
      }
      case 'h':
        parsed.kind = Parsed::Kind::help;
        return parsed;
      case kVersion:
        parsed.kind = Parsed::Kind::version;
        return parsed;
      default:  // '?' or ':'
        // getopt_long may have moved optind past the faulty word, so the position noted before the
        // call is used, held below argc.
        return usageError(cli::optionFault(argv[previous < argc ? previous : argc - 1], option,
                                           optopt, kLongOptions));
    }
  }
  if (optind >= argc) return usageError("no PROGRAM to run");
  // For "bandwrap -c 0.5 -- prog -x" optind is 4 here, so the command is prog and -x.
  for (int i = optind; i < argc; ++i) parsed.options.command.emplace_back(argv[i]);
  return parsed;
}

}  // namespace bandwrap
