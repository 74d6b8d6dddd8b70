/*
 * Builds rows by hand and compares the whole text that errorTails makes of them, so blank lines,
 * indents and the order of sections are all pinned.
 */
#include "scoring/error_tails.h"

#include <gtest/gtest.h>

namespace scoring {
namespace {

// A null problem leaves row.problem unset, which is how errorTails tells a row without trouble.
Row rowOf(const char* program, const char* problem, std::vector<std::string> tail) {
  Row row;
  row.stream = "walk:5";
  row.program = program;
  if (problem != nullptr) row.problem = problem;
  row.errorTail = std::move(tail);
  return row;
}

TEST(ErrorTails, OnlyRowsWithAProblemAndSomethingSaid) {
  // The first row lacks a problem and the third lacks output, so neither gets a section. In the
  // last, the escape byte and 0x7f become '?', while "[2J" and the tab stay.
  const std::vector<Row> rows = {
      rowOf("fine.py", nullptr, {"a warning nobody needs"}),
      rowOf("crash.py", "ended early (exit status 1) at number 4",
            {"Traceback (most recent call last):", "ValueError: bad"}),
      rowOf("silent.py", "no answer to number 1 within 5 s", {}),
      rowOf("escapes.sh", "malformed answer to number 1: \"x\"", {"\033[2Jred\ttab\x7f"}),
  };
  EXPECT_EQ(errorTails(rows),
            "\nstandard error of crash.py on walk:5:\n"
            "  Traceback (most recent call last):\n"
            "  ValueError: bad\n"
            "\nstandard error of escapes.sh on walk:5:\n"
            "  ?[2Jred\ttab?\n");
}

TEST(ErrorTails, EmptyWhenNoProblem) {
  EXPECT_EQ(errorTails({rowOf("fine.py", nullptr, {"chatter"})}), "");
  EXPECT_EQ(errorTails({}), "");
}

}  // namespace
}  // namespace scoring
