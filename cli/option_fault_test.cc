/*
 * Runs the real getopt_long over short command lines and compares the sentence made from the first
 * fault, then checks the hint text. firstFault builds an argv, resets getopt's global state and
 * loops until a fault or the end, so no case depends on the one before.
 */
#include "cli/option_fault.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cli {
namespace {

// Two names start with "c", which makes "--c" ambiguous while "--cov" still finds one.
const option kTable[] = {
    {"coverage", required_argument, nullptr, 'c'},
    {"center", required_argument, nullptr, 1000},
    {"help", no_argument, nullptr, 'h'},
    {nullptr, 0, nullptr, 0},
};

// The fault getopt_long finds first in words, as a program reports it.
std::string firstFault(std::vector<std::string> words) {
  words.insert(words.begin(), "program");
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(words.size());
  opterr = 0;
  // Zero makes glibc start afresh, dropping any place kept inside a group of letters such as
  // "-hx".
  optind = 0;
  for (;;) {
    // Taken before the call, which may move optind past the faulty word: in "-c 0.5 --colour" it
    // is 3 here, the index of "--colour".
    const int previous = optind == 0 ? 1 : optind;
    const int returned = getopt_long(argc, argv.data(), "+:c:h", kTable, nullptr);
    if (returned == -1) return "";
    if (returned == '?' || returned == ':') {
      const int at = previous < argc ? previous : argc - 1;
      return optionFault(argv[static_cast<std::size_t>(at)], returned, optopt, kTable);
    }
  }
}

TEST(OptionFault, NamesTheFaultOfEachKind) {
  const struct {
    std::vector<std::string> words;
    std::string fault;
  } cases[] = {
      {{"-x"}, "unknown option '-x'"},
      {{"-hx"}, "unknown option '-x'"},
      {{"-c"}, "option '-c' needs a value"},
      {{"--coverage"}, "option '--coverage' needs a value"},
      {{"--cov"}, "option '--coverage' needs a value"},
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"--bogus=1"}, "unknown option '--bogus'"},
      {{"--c=1"}, "ambiguous option '--c'"},
      {{"--help=1"}, "option '--help' takes no value"},
      {{"-c", "0.5", "--colour"}, "unknown option '--colour'"},
      {{"-c", "0.5"}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(firstFault(c.words), c.fault) << c.words.front();
}

TEST(OptionFault, EndsWithTheHint) {
  EXPECT_EQ(usageFailureText("adaptband", "unknown option '--bogus'"),
            "adaptband: unknown option '--bogus'\nRun with --help for more information.\n");
}

}  // namespace
}  // namespace cli
