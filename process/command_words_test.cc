/*
 * Checks splitCommand against two tables, one of texts that split into words and one of texts that
 * are refused. The texts pass through C++ escaping first, so a doubled backslash in a case is a
 * single one to the splitter.
 */
#include "process/command_words.h"

#include <gtest/gtest.h>

namespace process {
namespace {

struct SplitCase {
  const char* text;
  std::vector<std::string> words;
};

TEST(CommandWords, SplitsAsAShellWould) {
  // Between them the cases cover joined pieces (a'b'"c"d is the one word abcd), empty quoted
  // words, and ~, * and ?, which stay as they are because nothing is expanded.
  const SplitCase cases[] = {
      {"slopecast", {"slopecast"}},
      {"  bandwrap -c 0.9 --\tslopecast \n", {"bandwrap", "-c", "0.9", "--", "slopecast"}},
      {"a 'b c' d", {"a", "b c", "d"}},
      {"a \"b c\" d", {"a", "b c", "d"}},
      {"a'b'\"c\"d", {"abcd"}},
      {"a '' \"\" b", {"a", "", "", "b"}},
      {"'a \\ \" $x'", {"a \\ \" $x"}},
      {"\"a \\\" \\\\ \\$ \\` \\x 'y'\"", {"a \" \\ $ ` \\x 'y'"}},
      {"a\\ b \\'c\\\" \\|", {"a b", "'c\"", "|"}},
      {"a\\\nb \"c\\\nd\"", {"ab", "cd"}},
      {"'a | b' \"c; d\" \"$\"", {"a | b", "c; d", "$"}},
      {"./my\\ predictor ~ * ?", {"./my predictor", "~", "*", "?"}},
  };
  for (const SplitCase& c : cases) {
    // The error is printed on failure, since it names the byte or quote that stopped the split.
    const CommandWords split = splitCommand(c.text);
    EXPECT_TRUE(split.ok()) << c.text << ": " << split.error;
    EXPECT_EQ(split.words, c.words) << c.text;
  }
}

struct ErrorCase {
  const char* text;
  const char* error;
};

TEST(CommandWords, RefusesWhatOnlyAShellCouldDo) {
  // In the third case the escaped quote does not close the string; in the fourth, the last quote
  // opens a new one.
  const ErrorCase cases[] = {
      {"a 'b", "unbalanced single quote"},
      {"a \"b", "unbalanced double quote"},
      {"a \"b\\\"", "unbalanced double quote"},
      {"a 'b'c'", "unbalanced single quote"},
      {"a \\", "a backslash at the end escapes nothing"},
      {"", "no program named"},
      {" \t\n", "no program named"},
      {"a | b", "'|' needs a shell: quote it, or run one with sh -c"},
      {"a > out", "'>' needs a shell: quote it, or run one with sh -c"},
      {"a; b", "';' needs a shell: quote it, or run one with sh -c"},
      {"a $HOME", "'$' needs a shell: quote it, or run one with sh -c"},
      {"a `b`", "'`' needs a shell: quote it, or run one with sh -c"},
      {"(a)", "'(' needs a shell: quote it, or run one with sh -c"},
      {"a &", "'&' needs a shell: quote it, or run one with sh -c"},
  };
  for (const ErrorCase& c : cases) {
    const CommandWords split = splitCommand(c.text);
    // Compares text, not addresses: error is a std::string.
    EXPECT_EQ(split.error, c.error) << c.text;
    EXPECT_FALSE(split.ok()) << c.text;
  }
}

}  // namespace
}  // namespace process
