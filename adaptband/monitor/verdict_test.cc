#include "adaptband/monitor/verdict.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace adaptband {
namespace {

// A sequence of verdicts ('i' in, 'o' out, '-' none) and the transitions
// it makes ('+' open, 'x' close, '.' none), one character a reading.
struct AlertCase {
  std::uint64_t openAfter;
  std::uint64_t closeAfter;
  const char* verdicts;
  const char* transitions;
};

Verdict verdictOf(char c) {
  return c == 'i' ? Verdict::in : c == 'o' ? Verdict::out : Verdict::none;
}

char charOf(Transition t) {
  return t == Transition::open ? '+' : t == Transition::close ? 'x' : '.';
}

TEST(AlertStep, OpensAndClosesOnceAfterRunsInARow) {
  const AlertCase cases[] = {
      {1, 1, "iioiii", "..+x.."},
      {1, 1, "iooooi", ".+...x"},
      {2, 1, "ioioio", "......"},  // lone outs never open with K = 2
      {2, 1, "iooi", "..+x"},
      {3, 1, "oooooo", "..+..."},          // open once, whatever follows
      {3, 2, "ooooiooiii", "..+.....x."},  // an out between ins starts the count anew
      {1, 3, "oioiioiii", "+.......x"},
      {2, 2, "o-o-i-i", "..+...x"},  // readings without a verdict change nothing
      {1, 1, "---", "..."},
      {4, 4, "ooooiiiooooiiii", "...+..........x"},
  };
  for (const AlertCase& c : cases) {
    AlertState state;
    const AlertRule rule{c.openAfter, c.closeAfter};
    std::string got;
    for (const char* v = c.verdicts; *v != '\0'; ++v)
      got += charOf(alertStep(state, verdictOf(*v), rule));
    EXPECT_EQ(got, c.transitions) << c.verdicts << " with " << c.openAfter << "/" << c.closeAfter;
  }
}

TEST(AlertStep, ClosesOnlyWhatOpened) {
  AlertState state;
  const AlertRule rule{2, 1};
  EXPECT_EQ(alertStep(state, Verdict::in, rule), Transition::none);
  EXPECT_FALSE(state.open);
}

struct SeverityCase {
  stream::Number lower;
  stream::Number upper;
  stream::Number y;
  std::uint64_t hundredths;
  const char* text;
};

TEST(Severity, DistanceBeyondTheNearerBoundOverTheWidthRoundedUp) {
  const SeverityCase cases[] = {
      {40, 60, 50, 0, "0.00"},     // inside
      {40, 60, 60, 0, "0.00"},     // on a bound: inside
      {40, 60, 61, 5, "0.05"},     // 1 over a width of 20
      {40, 60, 100, 200, "2.00"},  // 40 over 20
      {40, 60, 30, 50, "0.50"},    // below: from the lower bound
      {0, 3, 4, 34, "0.34"},       // 1/3 rounded up
      {7, 7, 9, 200, "2.00"},      // a band of no width counts one unit
      {INT64_MIN, INT64_MIN, INT64_MAX, kMostSeverity, "1000000000000.00"},  // held
      {-10, 10, INT64_MIN, kMostSeverity, "1000000000000.00"},
      {INT64_MIN, INT64_MAX, 0, 0, "0.00"},
      {0, INT64_MAX, INT64_MIN, 100, "1.00"},  // beyond 2^64 / 100 units, a ratio of doubles
  };
  for (const SeverityCase& c : cases) {
    const std::uint64_t got = severityHundredths({c.lower, c.upper}, c.y);
    EXPECT_EQ(got, c.hundredths) << c.lower << " " << c.upper << " " << c.y;
    std::string text;
    appendSeverity(text, got);
    EXPECT_EQ(text, c.text);
  }
}

TEST(LearntVerdict, NoneForTheFirstReadings) {
  KeyVerdict key;
  EXPECT_EQ(learntVerdict(key, Verdict::none, 3), Verdict::none);
  EXPECT_EQ(learntVerdict(key, Verdict::out, 3), Verdict::none);
  EXPECT_EQ(learntVerdict(key, Verdict::in, 3), Verdict::none);
  EXPECT_EQ(learntVerdict(key, Verdict::out, 3), Verdict::out);
  EXPECT_EQ(learntVerdict(key, Verdict::in, 3), Verdict::in);
  KeyVerdict restored = restoredVerdict();
  EXPECT_EQ(learntVerdict(restored, Verdict::out, 3), Verdict::out);
  EXPECT_EQ(restored.readings, UINT64_MAX);  // held, not wrapped to 0
  KeyVerdict plain;
  EXPECT_EQ(learntVerdict(plain, Verdict::out, 0), Verdict::out);
}

TEST(OlderThanLast, RefusesATimeBeforeTheLatestOnly) {
  KeyVerdict key;
  EXPECT_FALSE(olderThanLast(key, 20));
  EXPECT_FALSE(olderThanLast(key, 20));  // the same time is not older
  EXPECT_TRUE(olderThanLast(key, 19));
  EXPECT_EQ(key.lastTime, 20);  // a refused time leaves the latest
  EXPECT_FALSE(olderThanLast(key, 30));
  EXPECT_TRUE(olderThanLast(key, 25));
}

TEST(FormatAlert, Lines) {
  std::string line;
  formatAlert(line, "web.cpu", Transition::open, 1234, " 1700000000");
  EXPECT_EQ(line, "web.cpu open 12.34 1700000000\n");
  formatAlert(line, "web.cpu", Transition::close, 0, " 1700000060");
  EXPECT_EQ(line, "web.cpu close - 1700000060\n");
  formatAlert(line, "", Transition::open, 7, "");
  EXPECT_EQ(line, "open 0.07\n");
}

}  // namespace
}  // namespace adaptband
