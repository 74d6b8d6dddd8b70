/*
 * Checks splitKeyedLine against a table of lines, on both sides of the key length limit, and the
 * exact words of keyedLineFault.
 */
#include "adaptband/monitor/keyed_line.h"

#include <gtest/gtest.h>

#include <string>

namespace adaptband {
namespace {

using Kind = KeyedLine::Kind;

TEST(KeyedLine, SplitsKeyNumberAndRest) {
  const struct {
    // Owns its bytes, since the views in split point into them while the row is checked.
    std::string line;
    Kind kind;
    const char* key;
    const char* number;
    const char* rest;
  } cases[] = {
      {"cpu.load 37.25 1700000000", Kind::fields, "cpu.load", "37.25", " 1700000000"},
      {"a 1", Kind::fields, "a", "1", ""},
      {"  a\t\t-5\tx  y ", Kind::fields, "a", "-5", "\tx  y "},
      {"a 1 ", Kind::fields, "a", "1", " "},
      {"a", Kind::noNumber, "", "", ""},
      {"a   ", Kind::noNumber, "", "", ""},
      {"", Kind::noNumber, "", "", ""},
      {"   ", Kind::noNumber, "", "", ""},
      {std::string(255, 'k') + " 3", Kind::fields, "", "3", ""},
      {std::string(256, 'k') + " 3", Kind::keyTooLong, "", "", ""},
  };
  for (const auto& c : cases) {
    const KeyedLine split = splitKeyedLine(c.line);
    EXPECT_EQ(split.kind, c.kind) << c.line;
    // The empty strings in the rows that do not split are fillers: for these only the kind is
    // compared.
    if (split.kind != Kind::fields) continue;
    // An empty key in a fields row means the key is not compared, as for the one of 255 bytes.
    if (c.key[0] != '\0') {
      EXPECT_EQ(split.key, c.key) << c.line;
    }
    EXPECT_EQ(split.number, c.number) << c.line;
    EXPECT_EQ(split.rest, c.rest) << c.line;
  }
}

TEST(KeyedLine, FaultsNameTheLine) {
  EXPECT_EQ(keyedLineFault(Kind::noNumber, 7),
            "line 7: no number after the key; lines like it are skipped");
  EXPECT_EQ(keyedLineFault(Kind::keyTooLong, 2),
            "line 2: a key longer than 255 bytes; lines like it are skipped");
}

}  // namespace
}  // namespace adaptband
