/*
 * Runs a table of texts through splitCommand and compares the error and the words, printing the
 * text of a row that fails.
 */
#include "bandscore/command_words.h"

#include <gtest/gtest.h>

#include <vector>

namespace bandscore {
namespace {

struct SplitCase {
  const char* text;
  std::vector<std::string> words;
  const char* error;
};

// The rows hold C++ escapes on top of the shell's: the splitter sees "a \"b\" \$c \n" in the
// sixth, where the last backslash survives because n is not escapable.
TEST(CommandWords, SplitsAsAShellWould) {
  const SplitCase cases[] = {
      {"adaptband", {"adaptband"}, ""},
      {"adaptband -c 0.9", {"adaptband", "-c", "0.9"}, ""},
      {"  bandwrap\t-c 0.9 --  slopecast ", {"bandwrap", "-c", "0.9", "--", "slopecast"}, ""},
      {"'my program' x", {"my program", "x"}, ""},
      {"a'b c'd", {"ab cd"}, ""},
      {"\"a \\\"b\\\" \\$c \\n\"", {"a \"b\" $c \\n"}, ""},
      {"'$HOME' \"*\"", {"$HOME", "*"}, ""},
      {"a\\ b c", {"a b", "c"}, ""},
      {"''", {""}, ""},
      {"x '' y", {"x", "", "y"}, ""},
      {"", {}, "no program named"},
      {"   ", {}, "no program named"},
      {"a 'b", {}, "unclosed single quote"},
      {"a \"b", {}, "unclosed double quote"},
      {"a \\", {}, "backslash at the end"},
  };
  for (const SplitCase& c : cases) {
    const CommandWords split = splitCommand(c.text);
    EXPECT_EQ(split.error, c.error) << c.text;
    // After an error the words split before it remain: a 'b leaves a, though its row lists none.
    if (split.ok()) {
      EXPECT_EQ(split.words, c.words) << c.text;
    }
  }
}

}  // namespace
}  // namespace bandscore
