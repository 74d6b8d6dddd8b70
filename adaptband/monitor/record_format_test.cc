/*
 * Tests the exact bytes RecordWriter gives for each format, with and without the next band, for
 * keyed and line-protocol names. keyed and fromInflux build the records from the same numbers, so
 * the cases differ by format and name alone. Two more tests cover times before the epoch and stale
 * notices.
 */
#include "adaptband/monitor/record_format.h"

#include <gtest/gtest.h>

#include <string>

namespace adaptband {
namespace {

// The part below a second, 123456789, must vanish from Graphite's times and stay in InfluxDB's.
constexpr stream::Number kTime = 1700000060123456789;

// checked false stands for a key's first reading, which has no earlier band to be held against.
Record keyed(std::string_view key, bool checked, Verdict verdict) {
  Record record;
  record.name.key = key;
  record.rest = " 1700000060";
  record.reading = 9500;
  if (checked) record.checked = stream::Band{8867, 10212};
  record.verdict = verdict;
  record.next = {8900, 10400};
  record.nanoseconds = kTime;
  return record;
}

Record fromInflux() {
  Record record = keyed("", true, Verdict::in);
  record.name.measurement = "cpu";
  record.name.tags = "host=web01";
  record.name.field = "usage\\ user";
  record.rest = {};
  return record;
}

// The key "web01 cpu,x=y" holds a blank, a comma and an equals sign, each of which must be escaped
// in a tag value. The Graphite case with neither a checked nor a next band expects "".
TEST(RecordFormat, WritesEachFormat) {
  const struct {
    RecordFormat format;
    bool nextBand;
    Record record;
    const char* text;
  } cases[] = {
      {RecordFormat::plain, false, keyed("metrics/web01/cpu", true, Verdict::out),
       "metrics/web01/cpu 89.00 104.00 1700000060 out\n"},
      {RecordFormat::graphite, false, keyed("web01.cpu", true, Verdict::out),
       "web01.cpu.lower 88.67 1700000060\nweb01.cpu.upper 102.12 1700000060\n"
       "web01.cpu.out 1 1700000060\n"},
      {RecordFormat::graphite, true, keyed("web01.cpu", true, Verdict::in),
       "web01.cpu.lower 88.67 1700000060\nweb01.cpu.upper 102.12 1700000060\n"
       "web01.cpu.out 0 1700000060\nweb01.cpu.next_lower 89.00 1700000060\n"
       "web01.cpu.next_upper 104.00 1700000060\n"},
      {RecordFormat::graphite, false, keyed("web01.cpu", false, Verdict::none), ""},
      {RecordFormat::graphite, true, keyed("web01.cpu", false, Verdict::none),
       "web01.cpu.next_lower 89.00 1700000060\nweb01.cpu.next_upper 104.00 1700000060\n"},
      {RecordFormat::influx, false, keyed("web01 cpu,x=y", true, Verdict::out),
       "adaptband,key=web01\\ cpu\\,x\\=y value=95.00,lower=88.67,upper=102.12,out=1i "
       "1700000060123456789\n"},
      {RecordFormat::influx, true, keyed("a", false, Verdict::none),
       "adaptband,key=a value=95.00,next_lower=89.00,next_upper=104.00 1700000060123456789\n"},
      {RecordFormat::influx, false, fromInflux(),
       "cpu_band,host=web01,field=usage\\ user value=95.00,lower=88.67,upper=102.12,out=0i "
       "1700000060123456789\n"},
      {RecordFormat::graphite, false, fromInflux(),
       "cpu,host=web01.usage_user.lower 88.67 1700000060\n"
       "cpu,host=web01.usage_user.upper 102.12 1700000060\n"
       "cpu,host=web01.usage_user.out 0 1700000060\n"},
      {RecordFormat::plain, false, fromInflux(), "cpu,host=web01 usage\\ user 89.00 104.00 in\n"},
  };
  for (const auto& c : cases) {
    RecordWriter writer(c.format, 2, true, c.nextBand);
    const std::string& text = writer.format(c.record);
    EXPECT_EQ(text, c.text);
    // Every case also tests the promise of bound, with the name measured by its table key as the
    // run measures it.
    EXPECT_LE(text.size(),
              RecordWriter::bound(tableKey(c.record.name).size(), c.record.rest.size()));
  }
}

// -1.5 seconds must become -2 and not -1. Whole numbers are used here, so 8867 is written without
// a point.
TEST(RecordFormat, TimesBeforeTheEpochRoundDownToSeconds) {
  Record record = keyed("k", true, Verdict::in);
  record.nanoseconds = -1500000000;
  RecordWriter writer(RecordFormat::graphite, stream::kWholeNumbers, false, false);
  EXPECT_EQ(writer.format(record), "k.lower 8867 -2\nk.upper 10212 -2\nk.out 0 -2\n");
}

// Each writer is a temporary, and the reference stale returns lives as long as it does, which is
// to the end of the comparison.
TEST(RecordFormat, WritesStaleRecords) {
  SeriesName key;
  key.key = "web01.cpu";
  EXPECT_EQ(RecordWriter(RecordFormat::plain, 2, true, false).stale(key, kTime),
            "web01.cpu - - stale\n");
  EXPECT_EQ(RecordWriter(RecordFormat::graphite, 2, true, false).stale(key, kTime),
            "web01.cpu.stale 1 1700000060\n");
  EXPECT_EQ(RecordWriter(RecordFormat::influx, 2, true, false).stale(key, kTime),
            "adaptband,key=web01.cpu stale=1i 1700000060123456789\n");
}

}  // namespace
}  // namespace adaptband
