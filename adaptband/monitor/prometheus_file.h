// The exposition of adaptband's keys in Prometheus's text format, for
// node_exporter's textfile collector (--prometheus FILE): for each key
// (label key="KEY") the gauges adaptband_reading, adaptband_lower and
// adaptband_upper (the band the last reading was checked against),
// adaptband_next_lower and adaptband_next_upper, adaptband_stale (1 once
// the key went quiet), adaptband_last_seen_seconds, and the counter
// adaptband_outs_total. The file is replaced whole: a new file beside it
// (FILE.tmp. and a number, made with O_EXCL|O_NOFOLLOW, so that nothing
// planted there is followed), renamed over FILE, so that a scrape reads the
// old exposition or the new one.
#ifndef ADAPTBAND_MONITOR_PROMETHEUS_FILE_H_
#define ADAPTBAND_MONITOR_PROMETHEUS_FILE_H_

#include <string>
#include <string_view>

#include "adaptband/monitor/key_watch.h"

namespace adaptband {

// The exposition, the keys sorted by their bytes; decimals as the run's.
std::string prometheusText(const KeyWatch& keys, int decimals);

// A key as a label value: backslash, double quote and line feed escaped,
// bytes that are not UTF-8 (or are control bytes) written as '?'.
std::string labelValue(std::string_view key);

// Replaces the file at path by text: "" or one line naming the fault. A
// path that is a symbolic link or not a regular file is refused.
std::string replaceFile(const std::string& path, const std::string& text);

}  // namespace adaptband

#endif  // ADAPTBAND_MONITOR_PROMETHEUS_FILE_H_
