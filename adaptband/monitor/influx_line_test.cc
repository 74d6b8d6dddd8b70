#include "adaptband/monitor/influx_line.h"

#include <gtest/gtest.h>

#include <string>

namespace adaptband {
namespace {

// The fields read as "KEY=VALUE;..." and the time, or the kind.
std::string shown(const InfluxLine& line) {
  if (line.kind == InfluxLine::Kind::blank) return "blank";
  if (line.kind == InfluxLine::Kind::malformed) return "malformed";
  std::string text = std::string(line.measurement) + "|" + std::string(line.tags) + "|";
  for (const InfluxField& field : line.numbers) {
    text += std::string(field.key) + "=" + std::string(field.value) + ";";
  }
  text += "|" + (line.time ? std::to_string(*line.time) : std::string("-"));
  return text;
}

TEST(InfluxLine, SplitsSeriesFieldsAndTime) {
  const struct {
    const char* text;
    const char* shown;
  } cases[] = {
      {"cpu,host=web01 usage_idle=98.5,usage_user=1.2 1700000000000000000",
       "cpu|host=web01|usage_idle=98.5;usage_user=1.2;|1700000000000000000"},
      {"mem used=1021336i,free=5u", "mem||used=1021336;free=5;|-"},
      {"mem used=1.021336e+06 17", "mem||used=1.021336e+06;|17"},
      // Strings and booleans are not readings; a quoted string may hold
      // commas, blanks and escaped quotes.
      {"log,host=a msg=\"a, b \\\"c\\\" d\",ok=true,n=3 5", "log|host=a|n=3;|5"},
      // Escaped commas and blanks stay in the names, as written.
      {"my\\ cpu,host=a\\,b load\\ 1=0.5", "my\\ cpu|host=a\\,b|load\\ 1=0.5;|-"},
      {"", "blank"},
      {"   ", "blank"},
      {"# a comment", "blank"},
      {"cpu", "malformed"},
      {"cpu ", "malformed"},
      {"cpu value", "malformed"},
      {"cpu value=", "malformed"},
      {"cpu =1", "malformed"},
      {"cpu value=1 notatime", "malformed"},
      {"cpu msg=\"open", "malformed"},
      {",host=a value=1", "malformed"},
  };
  InfluxLine line;
  for (const auto& c : cases) {
    splitInfluxLine(c.text, line);
    EXPECT_EQ(shown(line), c.shown) << c.text;
  }
}

}  // namespace
}  // namespace adaptband
