/*
 * Renders the watched keys in the Prometheus text format and replaces a file with a text as a
 * whole. prometheusText takes the sorted keys, escapes each into a label once, and then goes
 * metric by metric, appendValue choosing the value by the metric's index in kMetrics. replaceFile
 * does not depend on that format: it writes a new file beside the target and renames it over the
 * path, so a reader opening the path finds the old text or the new, not a part.
 */
#include "adaptband/monitor/prometheus_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "stream/decimal_number.h"
#include "stream/write_all.h"

namespace adaptband {
namespace {

// The length of the UTF-8 sequence at text[at], or 0 when none starts there.
std::size_t utf8Length(std::string_view text, std::size_t at) {
  // Reads text[at] unchecked, so at must be below the size.
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 0;
  unsigned low = 0x80;
  unsigned high = 0xbf;  // the second byte's range, narrowed to refuse overlongs
  if (lead < 0x80) return 1;
  // 0xc0 and 0xc1 could start only overlong forms, and 0x80 to 0xbf only continue a sequence, so
  // these leads fall through to 0.
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    if (lead == 0xe0) low = 0xa0;
    if (lead == 0xed) high = 0x9f;  // no surrogates
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    if (lead == 0xf0) low = 0x90;
    // Above 0x8f the code point would pass U+10FFFF.
    if (lead == 0xf4) high = 0x8f;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text counts as none.
  if (at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto c = static_cast<unsigned char>(text[at + i]);
    // Only the second byte has the narrowed range: ed a0 80, a surrogate, fails at a0 because high
    // is 0x9f.
    if (c < (i == 1 ? low : 0x80) || c > (i == 1 ? high : 0xbf)) return 0;
  }
  return length;
}

void appendNumber(std::string& out, stream::Number value, int decimals) {
  char digits[stream::kDecimalCapacity];
  const unsigned places = decimals < 0 ? 0 : static_cast<unsigned>(decimals);
  const char* end = stream::formatDecimal(value, places, digits);
  out.append(digits, static_cast<std::size_t>(end - digits));
}

// The seconds of a time in nanoseconds, written exactly.
void appendSeconds(std::string& out, stream::Number nanoseconds) {
  // Nine places undo the scale: 1500000000 is 1.5 seconds.
  appendNumber(out, nanoseconds, 9);
}

struct Metric {
  const char* name;
  const char* type;
  const char* help;
};

// The order is tied to the case numbers in appendValue: a metric inserted or moved here needs its
// case changed there.
constexpr Metric kMetrics[] = {
    {"adaptband_reading", "gauge", "The last reading of the key."},
    {"adaptband_lower", "gauge", "The lower bound the last reading was checked against."},
    {"adaptband_upper", "gauge", "The upper bound the last reading was checked against."},
    {"adaptband_next_lower", "gauge", "The lower bound for the next reading."},
    {"adaptband_next_upper", "gauge", "The upper bound for the next reading."},
    {"adaptband_outs_total", "counter", "The readings outside their band in this run."},
    {"adaptband_last_seen_seconds", "gauge", "The time of the last reading, in Unix seconds."},
    {"adaptband_stale", "gauge", "1 once the key had no reading for --stale-after seconds."},
};

// The value of metric m for a key, or false when it has none (no band yet).
bool appendValue(std::string& out, std::size_t m, const WatchedKey& key, int decimals) {
  switch (m) {
    case 0:
      appendNumber(out, key.reading, decimals);
      return true;
    case 1:
    case 2:
      // Nothing has been appended yet, but the caller has already written the name and label and
      // must take them back.
      if (!key.checked) return false;
      appendNumber(out, m == 1 ? key.checked->lower : key.checked->upper, decimals);
      return true;
    case 3:
      appendNumber(out, key.next.lower, decimals);
      return true;
    case 4:
      appendNumber(out, key.next.upper, decimals);
      return true;
    case 5:
      out += std::to_string(key.outs);
      return true;
    case 6:
      appendSeconds(out, key.lastSeen);
      return true;
    // Index 7, the stale gauge; a metric added to the table without a case of its own would get
    // this value as well.
    default:
      out += key.quiet ? '1' : '0';
      return true;
  }
}

std::string systemFault(const std::string& what, const std::string& path, int error) {
  return "cannot " + what + " " + path + ": " + std::strerror(error);
}

// EINTR counts as closed: Linux has released the descriptor by then, and a second close could hit
// one opened since by another thread.
int closeOnce(int fd) { return ::close(fd) == 0 || errno == EINTR ? 0 : errno; }

}  // namespace

std::string labelValue(std::string_view key) {
  std::string out;
  for (std::size_t at = 0; at < key.size();) {
    const char c = key[at];
    const std::size_t length = utf8Length(key, at);
    if (c == '\\' || c == '"') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (length == 0 || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
      out += '?';
    } else {
      out.append(key.data() + at, length);
      at += length;
      continue;
    }
    ++at;
  }
  return out;
}

std::string prometheusText(const KeyWatch& keys, int decimals) {
  const std::vector<const WatchedKey*> sorted = keys.sorted();
  std::vector<std::string> labels;
  labels.reserve(sorted.size());
  // Built once because every metric repeats them; the blank at the end separates the label from
  // the value.
  for (const WatchedKey* key : sorted) labels.push_back("{key=\"" + labelValue(key->key) + "\"} ");
  std::string text;
  for (std::size_t m = 0; m < sizeof kMetrics / sizeof kMetrics[0]; ++m) {
    text += std::string("# HELP ") + kMetrics[m].name + " " + kMetrics[m].help + "\n";
    text += std::string("# TYPE ") + kMetrics[m].name + " " + kMetrics[m].type + "\n";
    // The samples of one metric stay together under its HELP and TYPE lines, as the format
    // requires, so the keys are the inner loop.
    for (std::size_t k = 0; k < sorted.size(); ++k) {
      const std::size_t size = text.size();
      text += kMetrics[m].name;
      text += labels[k];
      if (appendValue(text, m, *sorted[k], decimals)) {
        text += '\n';
      } else {
        // Drops the name and label just written for a key without this value, leaving no half
        // line.
        text.resize(size);
      }
    }
  }
  return text;
}

std::string replaceFile(const std::string& path, const std::string& text) {
  struct stat status {};
  // lstat looks at the path itself, so a symbolic link is refused rather than followed. A path
  // that does not exist yet is fine.
  if (::lstat(path.c_str(), &status) == 0) {
    if (S_ISLNK(status.st_mode)) return "cannot write " + path + ": it is a symbolic link";
    if (!S_ISREG(status.st_mode)) return "cannot write " + path + ": it is not a regular file";
  } else if (errno != ENOENT) {
    return systemFault("look at", path, errno);
  }
  constexpr int kTries = 16;
  static unsigned drawn = 0;
  std::string temporary;
  int fd = -1;
  for (int i = 0; i < kTries && fd < 0; ++i) {
    // The process id separates concurrent processes and the counter successive files of this one.
    // The name is in the target's directory because rename cannot cross file systems.
    temporary = path + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(drawn++);
    do {
      fd = ::open(temporary.c_str(),
                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    } while (fd < 0 && errno == EINTR);
    // Only a name already taken is worth another draw; O_EXCL reports it as EEXIST instead of
    // opening that file. After any other error, or 16 taken names, errno still holds the last
    // open's reason for the message below.
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return systemFault("create", temporary, errno);
  const int writeError = stream::writeAll(fd, text.data(), text.size());
  const int closeError = closeOnce(fd);
  std::string fault;
  // The first failure is the one told, and the rename is reached only after both the write and the
  // close succeeded, so a failed write leaves the old file in place.
  if (writeError != 0) {
    fault = systemFault("write", temporary, writeError);
  } else if (closeError != 0) {
    fault = systemFault("close", temporary, closeError);
  } else if (::rename(temporary.c_str(), path.c_str()) != 0) {
    fault = systemFault("rename " + temporary + " to", path, errno);
  }
  // After a successful rename the temporary name is gone, so there is something to remove only on
  // a fault.
  if (!fault.empty()) (void)::unlink(temporary.c_str());
  return fault;
}

}  // namespace adaptband
