/*
 * Checks the tail through its public calls: a table of chunk sequences with the lines expected,
 * then a long stream under small bounds.
 */
#include "process/output_tail.h"

#include <gtest/gtest.h>

namespace process {
namespace {

// The chunks are appended one by one; the lines are expected oldest first, without their feeds.
struct TailCase {
  std::vector<std::string> chunks;
  std::vector<std::string> lines;
};

TEST(OutputTail, KeepsTheLastLines) {
  const std::string longLine(3000, 'x');
  // The long cases stay under 4096 bytes, so lines does the cutting: 2048 less one feed leaves
  // 2047, less "\nend\n" 2043.
  const TailCase cases[] = {
      {{}, {}},
      {{"one\n"}, {"one"}},
      {{"one\ntw", "o\nthr"}, {"one", "two", "thr"}},  // an unfinished last line too
      {{"1\n2\n3\n4\n5\n6\n7\n"}, {"3", "4", "5", "6", "7"}},
      {{"a\n\nb\n"}, {"a", "", "b"}},
      // Of a line longer than the bytes kept, its end.
      {{longLine + "\n"}, {"..." + std::string(2047, 'x')}},
      {{longLine, "\nend\n"}, {"..." + std::string(2043, 'x'), "end"}},
  };
  for (const TailCase& c : cases) {
    OutputTail tail;
    for (const std::string& chunk : c.chunks) tail.append(chunk);
    EXPECT_EQ(tail.lines(), c.lines) << ::testing::PrintToString(c.chunks).substr(0, 80);
  }
}

TEST(OutputTail, MemoryStaysBoundedOverALongStream) {
  OutputTail tail(2, 64);
  // The stream passes 128 bytes again and again, so append trims many times.
  for (int i = 0; i < 100000; ++i) tail.append("line " + std::to_string(i) + "\n");
  EXPECT_EQ(tail.lines(), (std::vector<std::string>{"line 99998", "line 99999"}));
  std::size_t kept = 0;
  for (const std::string& line : tail.lines()) kept += line.size();
  EXPECT_LE(kept, 64u);
}

}  // namespace
}  // namespace process
