/*
 * Checks the dated line under several time zones and the message for each way reading can end. The
 * zone tests change TZ for the whole process, so they run in a fixture that puts it back; the
 * message tests need no zone.
 */
#include "stream/failure_log.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <string>

#include "stream/line_reader.h"

namespace stream {
namespace {

// Sets TZ for the life of the fixture and restores what was there.
class FailureLog : public ::testing::Test {
 protected:
  void SetUp() override {
    // The value is copied into old_, because a later setenv may invalidate the pointer from
    // getenv.
    const char* old = getenv("TZ");
    had_ = old != nullptr;
    if (had_) old_ = old;
  }
  void TearDown() override {
    if (had_)
      setenv("TZ", old_.c_str(), 1);
    else
      unsetenv("TZ");
    // Makes the C library take up the restored zone.
    tzset();
  }
  bool had_ = false;
  std::string old_;
};

TEST_F(FailureLog, LineInLocalTime) {
  const std::time_t when = 1781422005;  // 2026-06-14 07:26:45 UTC
  struct Case {
    const char* zone;
    const char* line;
  };
  // In POSIX zone strings the sign counts westward: "JST-9" is nine hours ahead of UTC, and
  // "XST+10" is ten behind and falls on the previous day.
  const Case cases[] = {
      {"UTC0", "2026/06/14 07:26:45 LineReader: token too long\n"},
      {"JST-9", "2026/06/14 16:26:45 LineReader: token too long\n"},
      {"XST+10", "2026/06/13 21:26:45 LineReader: token too long\n"},
  };
  for (const Case& c : cases) {
    // No tzset is needed here, since failureLine calls it.
    setenv("TZ", c.zone, 1);
    EXPECT_EQ(failureLine(when, "LineReader: token too long"), c.line) << c.zone;
  }
}

TEST_F(FailureLog, PadsEveryField) {
  setenv("TZ", "UTC0", 1);
  EXPECT_EQ(failureLine(946688523, "x"), "2000/01/01 01:02:03 x\n");
}

TEST(FailureText, EachReadEnd) {
  struct Case {
    ReadEnd end;
    const char* text;
  };
  // 4242 has no description, so the number itself is shown.
  const Case cases[] = {
      {{ReadEnd::Kind::overlongLine, 0}, "LineReader: token too long"},
      {{ReadEnd::Kind::readFailure, EISDIR}, "read /dev/stdin: is a directory"},
      {{ReadEnd::Kind::readFailure, ECONNRESET}, "read /dev/stdin: connection reset by peer"},
      {{ReadEnd::Kind::readFailure, EIO}, "read /dev/stdin: input/output error"},
      {{ReadEnd::Kind::readFailure, 4242}, "read /dev/stdin: errno 4242"},
      {{ReadEnd::Kind::endOfInput, 0}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(failureText(c.end), c.text);
}

}  // namespace
}  // namespace stream
