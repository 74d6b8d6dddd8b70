/*
 * Tests the exposition text, the escaping of label values and the replacing of the file. The first
 * test fills a KeyWatch by hand and compares the whole text, the second runs a table of keys
 * through labelValue, and the third works on real files in the test folder. scratch gives that
 * last test its paths and contents reads back what was written, so a fault is seen in the file
 * itself as well as in the returned string.
 */
#include "adaptband/monitor/prometheus_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace adaptband {
namespace {

// The two keys differ in what the text must leave out: web02.cpu has no checked band, so it gets
// next bounds but no adaptband_lower or adaptband_upper line.
TEST(PrometheusFile, WritesGaugesCounterAndLastSeen) {
  KeyWatch watch(4);
  SeriesName b;
  b.key = "web02.cpu";
  // The key that sorts last is seen first, so the expected order comes from sorting and not from
  // arrival.
  WatchedKey& second = watch.see(b, 1700000000500000000);
  second.reading = 4200;
  second.next = {4000, 4400};
  SeriesName a;
  // The key holds a raw quote and a backslash at its end; unescaped, either would break the
  // label's closing quote.
  a.key = "web01\"cpu\\";
  WatchedKey& first = watch.see(a, 1700000060000000000);
  first.reading = 9500;
  first.checked = stream::Band{8867, 10212};
  first.next = {8900, 10400};
  first.outs = 3;
  // With 2 decimals 8867 is written 88.67. The outs stay a plain count, 3, and times have nine
  // places whatever the decimals: 1700000000500000000 becomes 1700000000.500000000.
  const std::string text = prometheusText(watch, 2);
  const std::string expected =
      "# HELP adaptband_reading The last reading of the key.\n"
      "# TYPE adaptband_reading gauge\n"
      "adaptband_reading{key=\"web01\\\"cpu\\\\\"} 95.00\n"
      "adaptband_reading{key=\"web02.cpu\"} 42.00\n"
      "# HELP adaptband_lower The lower bound the last reading was checked against.\n"
      "# TYPE adaptband_lower gauge\n"
      "adaptband_lower{key=\"web01\\\"cpu\\\\\"} 88.67\n"
      "# HELP adaptband_upper The upper bound the last reading was checked against.\n"
      "# TYPE adaptband_upper gauge\n"
      "adaptband_upper{key=\"web01\\\"cpu\\\\\"} 102.12\n"
      "# HELP adaptband_next_lower The lower bound for the next reading.\n"
      "# TYPE adaptband_next_lower gauge\n"
      "adaptband_next_lower{key=\"web01\\\"cpu\\\\\"} 89.00\n"
      "adaptband_next_lower{key=\"web02.cpu\"} 40.00\n"
      "# HELP adaptband_next_upper The upper bound for the next reading.\n"
      "# TYPE adaptband_next_upper gauge\n"
      "adaptband_next_upper{key=\"web01\\\"cpu\\\\\"} 104.00\n"
      "adaptband_next_upper{key=\"web02.cpu\"} 44.00\n"
      "# HELP adaptband_outs_total The readings outside their band in this run.\n"
      "# TYPE adaptband_outs_total counter\n"
      "adaptband_outs_total{key=\"web01\\\"cpu\\\\\"} 3\n"
      "adaptband_outs_total{key=\"web02.cpu\"} 0\n"
      "# HELP adaptband_last_seen_seconds The time of the last reading, in Unix seconds.\n"
      "# TYPE adaptband_last_seen_seconds gauge\n"
      "adaptband_last_seen_seconds{key=\"web01\\\"cpu\\\\\"} 1700000060.000000000\n"
      "adaptband_last_seen_seconds{key=\"web02.cpu\"} 1700000000.500000000\n"
      "# HELP adaptband_stale 1 once the key had no reading for --stale-after seconds.\n"
      "# TYPE adaptband_stale gauge\n"
      "adaptband_stale{key=\"web01\\\"cpu\\\\\"} 0\n"
      "adaptband_stale{key=\"web02.cpu\"} 0\n";
  EXPECT_EQ(text, expected);
}

TEST(PrometheusFile, LabelValuesStayValidUtf8) {
  const struct {
    std::string key;
    std::string label;
  } cases[] = {
      {"plain.key", "plain.key"},
      {"caf\xc3\xa9", "caf\xc3\xa9"},
      {"a\xff"
       "b",
       "a?b"},
      {"\xc3", "?"},
      {"\xe0\x80\x80", "???"},  // overlong
      {"\xed\xa0\x80", "???"},  // a surrogate
      {"\xf0\x9f\x98\x80!", "\xf0\x9f\x98\x80!"},
      {std::string("a\nb\x01\x7f", 5), "a\\nb??"},
  };
  for (const auto& c : cases) EXPECT_EQ(labelValue(c.key), c.label) << c.key;
}

// The process id keeps test processes running at once off each other's files; the same name within
// one process gives the same path again.
std::string scratch(const char* name) {
  return ::testing::TempDir() + "prometheus_file_test." + std::to_string(::getpid()) + "." + name;
}

// A file that cannot be opened reads as "", so a comparison with expected text still fails.
std::string contents(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The first write creates the file and the second replaces it, so both ways through replaceFile
// are run.
TEST(PrometheusFile, ReplacesTheFileWholeAndRefusesLinks) {
  const std::string path = scratch("a.prom");
  ASSERT_EQ(replaceFile(path, "one\n"), "");
  ASSERT_EQ(replaceFile(path, "two\n"), "");
  EXPECT_EQ(contents(path), "two\n");
  struct stat status {};
  ASSERT_EQ(::stat(path.c_str(), &status), 0);
  // Both read bits, group and others, must be set: masking with 0044 and comparing with 0044 fails
  // if either is absent.
  EXPECT_EQ(status.st_mode & 0044, 0044u) << "the collector, another user, reads it";

  const std::string target = scratch("target");
  const std::string link = scratch("link.prom");
  ASSERT_EQ(replaceFile(target, "kept\n"), "");
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  // The fault names the link and not its target, and the target must keep its text, which shows
  // that nothing was written through the link.
  EXPECT_EQ(replaceFile(link, "x\n"), "cannot write " + link + ": it is a symbolic link");
  EXPECT_EQ(contents(target), "kept\n");
  // rfind from position 0 can match at the start alone, so this tests the prefix and leaves the
  // rest of the message open.
  EXPECT_EQ(replaceFile(scratch("nofolder") + "/x.prom", "x\n").rfind("cannot create ", 0), 0u);
  (void)::unlink(path.c_str());
  (void)::unlink(link.c_str());
  (void)::unlink(target.c_str());
}

}  // namespace
}  // namespace adaptband
