/*
 * Turns the program's words into a Command: getopt_long walks them against one table, values are
 * checked as they are met, and the first fault ends the scan with a Command made only to carry its
 * message. The monitor's options go through readMonitorOption one by one, then through
 * checkMonitorOptions together. With getopt_long's own messages off, a word it stops at is looked
 * up in the table again to tell what is wrong. The scan runs on getopt's global variables, so two
 * calls must not overlap.
 */
#include "adaptband/command_line.h"

#include <getopt.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace adaptband {
namespace {

// Codes beyond any char value, so that they cannot meet a short option's letter; the switch in
// readCommandLine also needs them to differ from the monitor's codes.
constexpr int kVersionOption = 1000;
constexpr int kCenterOption = 1001;

// The row of nulls ends both getopt_long's search and the loop in longOptionsStartingWith.
const struct option kOptions[] = {
    {"coverage", required_argument, nullptr, 'c'},
    {"center", required_argument, nullptr, kCenterOption},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, kVersionOption},
    {"decimals", required_argument, nullptr, kDecimalsOption},
    {"check", no_argument, nullptr, kCheckOption},
    {"keyed", no_argument, nullptr, kKeyedOption},
    {"max-keys", required_argument, nullptr, kMaxKeysOption},
    {"state", required_argument, nullptr, kStateOption},
    {"save-every", required_argument, nullptr, kSaveEveryOption},
    {nullptr, 0, nullptr, 0},
};

Command usageError(std::string error) {
  Command command;
  command.action = Command::Action::usageError;
  command.error = std::move(error);
  return command;
}

// A share strictly between 0 and 1, written as a plain decimal or in
// exponent form, the whole text and nothing else.
std::optional<double> parseCoverage(const char* text) {
  // strtod would skip leading space, so it is refused first.
  if (*text == '\0' || std::isspace(static_cast<unsigned char>(*text))) return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  // Text left over is refused, as in 0.9x, and the negated range test refuses NaN too.
  if (*end != '\0' || !(value > 0 && value < 1)) return std::nullopt;
  return value;
}

// The long options whose names start with the word's name (up to any '=').
int longOptionsStartingWith(const std::string& name, const option** found) {
  int count = 0;
  for (const option* o = kOptions; o->name != nullptr; ++o) {
    if (std::strncmp(o->name, name.c_str(), name.size()) == 0) {
      // A whole name wins even where it also begins a longer one.
      if (std::strlen(o->name) == name.size()) {
        *found = o;
        return 1;
      }
      *found = o;
      ++count;
    }
  }
  // For ch this is 1 (check); for c it is 3 (coverage, center, check).
  return count;
}

// The fault getopt_long found in the word it stopped at.
std::string optionFault(const char* word, int shortOption) {
  if (std::strncmp(word, "--", 2) != 0) {
    const char letter = static_cast<char>(shortOption);
    if (letter == 'c') return "option '-c' needs a value";
    return std::string("unknown option '-") + letter + "'";
  }
  std::string name(word + 2);
  const bool valued = name.find('=') != std::string::npos;
  name = name.substr(0, name.find('='));
  const option* found = nullptr;
  const int matches = longOptionsStartingWith(name, &found);
  if (matches > 1) return "ambiguous option '--" + name + "'";
  if (matches == 0) return "unknown option '--" + name + "'";
  if (found->has_arg == required_argument && !valued) {
    return std::string("option '--") + found->name + "' needs a value";
  }
  // What remains is an option without a value that was given one, such as --help=1.
  return std::string("option '--") + found->name + "' takes no value";
}

}  // namespace

std::string usage() {
  return "Usage: adaptband [-c P] [--center NAME] [--decimals D] [--check] [--keyed]\n"
         "                 [--max-keys N] [--state FILE [--save-every SECONDS]]\n"
         "Reads whole numbers, one per line, and answers each with a band LOWER UPPER\n"
         "that holds the next number a share P of the time.\n"
         "\n"
         "  -c, --coverage P   the share of bands that hold the next number,\n"
         "                     0 < P < 1 (default 0.9)\n"
         "      --center NAME  the point forecast the band is built around: auto (the\n"
         "                     default: last, seasonal and ar, mixed by their recent\n"
         "                     scores), last, smooth, holt, seasonal or ar\n" +
         monitorUsage() +
         "  -h, --help         show this help and exit\n"
         "      --version      show the version and exit\n";
}

Command readCommandLine(int argc, char* const argv[]) {
  Command command;
  opterr = 0;  // the faults are told here, one line each
  optind = 0;  // a fresh scan, also when called again
  for (;;) {
    // The index of the word about to be scanned, kept because getopt_long may move optind past it
    // before it returns a fault; optind 0 stands for a scan that starts at word 1.
    const int previous = optind == 0 ? 1 : optind;
    // The + stops the scan at the first word that is no option; the : after it has a missing value
    // returned as ':' instead of '?'.
    const int option = getopt_long(argc, argv, "+:c:h", kOptions, nullptr);
    if (option == -1) break;
    switch (option) {
      case 'c': {
        const std::optional<double> coverage = parseCoverage(optarg);
        if (!coverage) {
          return usageError(std::string("the coverage must be a number between 0 and 1, not '") +
                            optarg + "'");
        }
        command.coverage = *coverage;
        break;
      }
      case kCenterOption: {
        if (std::strcmp(optarg, "auto") == 0) {
          // The last --center wins, so auto clears a center named before it.
          command.center.reset();
          break;
        }
        const std::optional<Center> center = centerByName(optarg);
        if (!center) {
          return usageError(std::string("unknown center '") + optarg +
                            "' (auto, last, smooth, holt, seasonal or ar)");
        }
        command.center = center;
        break;
      }
      case 'h':
        // The scan goes on: a later fault still wins, and of help and version the last one given.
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
      case kSaveEveryOption: {
        // optarg is null for --check and --keyed, which take no value.
        std::string fault = readMonitorOption(option, optarg, command.monitor);
        if (!fault.empty()) return usageError(std::move(fault));
        break;
      }
      default:  // '?' or ':'
        return usageError(optionFault(argv[previous < argc ? previous : argc - 1], optopt));
    }
  }
  if (optind < argc) return usageError(std::string("unexpected argument '") + argv[optind] + "'");
  // Called after the last word, so that the check sees the options together, whatever their order.
  std::string fault = checkMonitorOptions(command.monitor);
  if (!fault.empty()) return usageError(std::move(fault));
  return command;
}

}  // namespace adaptband
