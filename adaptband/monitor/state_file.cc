/*
 * Saves series and the settings they ran under to a checksummed binary file, and loads them back.
 * A save goes through StateWriter: a header without its sum, the body, the header again with the
 * sum, then a rename over the target. A load checks the header in openHeader and openState, reads
 * the body, and ends in closeState, which tests the file's end and its sum. The file reader and
 * the memory reader offer the same calls, so that these templates serve both. What is read before
 * closeState has not yet been confirmed by the checksum.
 */
#include "adaptband/monitor/state_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include "adaptband/monitor/series_bytes.h"
#include "adaptband/monitor/sip_hash.h"
#include "stream/answer_line.h"
#include "stream/write_all.h"

namespace adaptband {
namespace {

constexpr char kMagic[8] = {'a', 'd', 'a', 'p', 't', 'b', 'n', 'd'};
// Stored in the machine's own order, so that a file from a machine of the opposite order reads
// back as 0x0807060504030201 and is refused.
constexpr std::uint64_t kByteOrder = 0x0102030405060708u;
constexpr std::size_t kBufferSize = std::size_t{1} << 20;
// The first bytes of every version's header: the magic, the version, the
// kind and the check of the byte order, read before the rest.
constexpr std::size_t kHeaderPrefix = 24;
constexpr std::size_t kSeasonCountAt = 56;
constexpr std::size_t kHarmonicsAt = 60;
constexpr std::size_t kPeriodsAt = 80;
constexpr std::size_t kChecksumAt = 120;
// Bytes 60 to 80 have room for five 4-byte harmonics and 80 to 120 for five 8-byte periods, so a
// kMostPeriods above 5 stops the build here. The checksum fills the last 8 bytes of 128.
static_assert(kHarmonicsAt + 4 * kMostPeriods <= kPeriodsAt &&
                  kPeriodsAt + 8 * kMostPeriods <= kChecksumAt &&
                  kChecksumAt + 8 == kStateHeaderSize,
              "the header's fields in their places");

// The settings as the header holds them: the center by its number, -1 for
// auto (a file may hold any number there).
struct HeaderSettings {
  double coverage = 0;
  int center = -1;
  int decimals = -1;
  SeasonList seasons;
};

HeaderSettings headerSettingsOf(const Settings& settings) {
  HeaderSettings held;
  held.coverage = settings.coverage;
  held.center = settings.center ? index(*settings.center) : -1;
  held.decimals = settings.decimals;
  held.seasons = settings.seasons;
  return held;
}

// The defaults are what this build writes, so headerFor sets only the version, kind, settings and
// count, while decode overwrites every field. The struct is never written as it lies in memory:
// encode places each field, and changing the order here leaves the file format alone.
struct Header {
  std::uint32_t version = kStateVersionWithoutCheckpoint;
  StateKind kind = StateKind::single;
  std::uint64_t byteOrder = kByteOrder;
  std::uint32_t seriesSize = sizeof(Series);
  std::uint32_t layout = kStateLayout;
  HeaderSettings settings;
  std::uint64_t count = 0;
  std::uint64_t checksum = 0;
};

// Exactly four bytes, copied with memcpy because a byte buffer promises no alignment for an int.
void putInt(unsigned char* out, int value) {
  const auto word = static_cast<std::int32_t>(value);
  std::memcpy(out, &word, 4);
}

int getInt(const unsigned char* in) {
  std::int32_t word = 0;
  std::memcpy(&word, in, 4);
  return word;
}

// The header's bytes, field after field at fixed offsets; the bytes between
// them are zeros.
void encode(const Header& header, unsigned char* out) {
  // Clearing first makes the bytes depend on the fields alone. openState relies on this when it
  // compares a whole encoded header with the one it read.
  std::memset(out, 0, kStateHeaderSize);
  std::memcpy(out, kMagic, 8);
  std::memcpy(out + 8, &header.version, 4);
  const auto kind = static_cast<std::uint32_t>(header.kind);
  std::memcpy(out + 12, &kind, 4);
  std::memcpy(out + 16, &header.byteOrder, 8);
  std::memcpy(out + 24, &header.seriesSize, 4);
  std::memcpy(out + 28, &header.layout, 4);
  std::memcpy(out + 32, &header.settings.coverage, 8);
  putInt(out + 40, header.settings.center);
  putInt(out + 44, header.settings.decimals);
  std::memcpy(out + 48, &header.count, 8);
  const SeasonList& seasons = header.settings.seasons;
  putInt(out + kSeasonCountAt, seasons.count);
  // All kMostPeriods slots are written, not just the first count of them, so the unused slots
  // enter the checksum too and must match on a load.
  for (int i = 0; i < kMostPeriods; ++i) {
    putInt(out + kHarmonicsAt + 4 * i, seasons.harmonics[i]);
    std::memcpy(out + kPeriodsAt + 8 * i, &seasons.periods[i], 8);
  }
  std::memcpy(out + kChecksumAt, &header.checksum, 8);
}

// Copies the fields out without judging them: the kind may match no enumerator, and the count of
// seasons may be negative or too large. openState tests both before it compares the settings.
Header decode(const unsigned char* in) {
  Header header;
  std::memcpy(&header.version, in + 8, 4);
  std::uint32_t kind = 0;
  std::memcpy(&kind, in + 12, 4);
  header.kind = static_cast<StateKind>(kind);
  std::memcpy(&header.byteOrder, in + 16, 8);
  std::memcpy(&header.seriesSize, in + 24, 4);
  std::memcpy(&header.layout, in + 28, 4);
  std::memcpy(&header.settings.coverage, in + 32, 8);
  header.settings.center = getInt(in + 40);
  header.settings.decimals = getInt(in + 44);
  std::memcpy(&header.count, in + 48, 8);
  SeasonList& seasons = header.settings.seasons;
  seasons.count = getInt(in + kSeasonCountAt);
  for (int i = 0; i < kMostPeriods; ++i) {
    seasons.harmonics[i] = getInt(in + kHarmonicsAt + 4 * i);
    std::memcpy(&seasons.periods[i], in + kPeriodsAt + 8 * i, 8);
  }
  std::memcpy(&header.checksum, in + kChecksumAt, 8);
  return header;
}

// FNV-1a over 8-byte words; a last partial word is padded with zeros, and
// the count of bytes closes the sum.
class Checksum {
 public:
  // Gives the same sum however the bytes are cut into calls. It first completes a word left
  // pending, then takes whole words straight from data, and keeps up to 7 bytes for the next call.
  // So 3 bytes and then 13 make the same two words as 16 at once: 5 of the 13 fill the first word,
  // and 8 are the second.
  void update(const unsigned char* data, std::size_t size) {
    bytes_ += size;
    while (size > 0 && pending_ > 0) {
      word_[pending_++] = *data++;
      --size;
      if (pending_ == 8) take();
    }
    while (size >= 8) {
      std::memcpy(word_, data, 8);
      take();
      data += 8;
      size -= 8;
    }
    while (size > 0) {
      word_[pending_++] = *data++;
      --size;
    }
  }
  // Works on a copy, so that the sum can be asked for and still be continued. Closing with the
  // count separates inputs that differ only in trailing zeros: one zero byte and two pad to the
  // same word, but close with 1 and 2.
  std::uint64_t value() const {
    Checksum last = *this;
    if (last.pending_ > 0) {
      std::memset(last.word_ + last.pending_, 0, 8 - last.pending_);
      last.take();
    }
    return last.mix(last.sum_, last.bytes_);
  }

 private:
  static std::uint64_t mix(std::uint64_t sum, std::uint64_t word) {
    return (sum ^ word) * 0x100000001b3u;
  }
  void take() {
    std::uint64_t word = 0;
    // The word is read in the machine's own order, so the same bytes sum differently on another
    // machine. openHeader therefore tests the byte order before any sum is compared.
    std::memcpy(&word, word_, 8);
    sum_ = mix(sum_, word);
    pending_ = 0;
  }
  std::uint64_t sum_ = 0xcbf29ce484222325u;
  std::uint64_t bytes_ = 0;
  unsigned char word_[8] = {};
  std::size_t pending_ = 0;
};

std::string systemFault(const std::string& what, const std::string& path, int error) {
  return "cannot " + what + " " + path + ": " + std::strerror(error);
}

int closeOnce(int fd) {
  // After close fails with EINTR the descriptor is gone on Linux: no retry.
  return ::close(fd) == 0 || errno == EINTR ? 0 : errno;
}

// A rename outlasts a crash for certain only once the folder that holds the name is synced. The
// folder is the text before the last slash: "state" gives ".", "/state" gives "/", and "a/b/state"
// gives "a/b". Returns 0 or the first error, with the descriptor closed either way.
int syncFolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                                        : path.substr(0, slash);
  int fd = -1;
  do fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno;
  const int error = ::fsync(fd) == 0 ? 0 : errno;
  const int closeError = closeOnce(fd);
  return error != 0 ? error : closeError;
}

// What stands at FILE now: a state may replace nothing or a regular file,
// whose mode the new one keeps.
struct Target {
  std::string fault;  // "" when FILE may be replaced
  bool exists = false;
  mode_t mode = 0;
};
Target targetOf(const std::string& path) {
  Target target;
  struct stat status {};
  // lstat looks at a link itself, where stat would report the file it points to. A missing file is
  // no fault: exists stays false and the new file keeps the mode it was created with.
  if (::lstat(path.c_str(), &status) != 0) {
    if (errno != ENOENT) target.fault = systemFault("look at the state file", path, errno);
    return target;
  }
  if (S_ISLNK(status.st_mode)) {
    target.fault = "cannot save the state to " + path + ": it is a symbolic link";
  } else if (!S_ISREG(status.st_mode)) {
    target.fault = "cannot save the state to " + path + ": it is not a regular file";
  }
  target.exists = true;
  // The permission bits with setuid, setgid and sticky, without the bits that tell the file's
  // type.
  target.mode = status.st_mode & 07777;
  return target;
}

// Creates a temporary file of a name no other file has, FILE.tmp. and six
// random hex digits, beside FILE: made new (O_EXCL), so that no link or
// FIFO planted there is followed, and no other process shares it.
struct Temporary {
  int fd = -1;
  std::string name;
  std::string fault;
};
// Draws up to 16 names, and goes on to another only when the last was taken (EEXIST); a different
// error would meet the next name as well. On success the caller owns both the open descriptor and
// the file, and must close the one and rename or remove the other.
Temporary createTemporary(const std::string& path) {
  constexpr int kTries = 16;
  Temporary made;
  for (int i = 0; i < kTries; ++i) {
    // Twelve of the 16 bytes are used: five for ".tmp.", six for the digits and one for the
    // closing zero.
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".tmp.%06x",
                  static_cast<unsigned>(drawnSipKey().k0 & 0xffffffu));
    // The name extends path itself, so both lie in one folder: rename cannot move a file from one
    // file system to another.
    made.name = path + suffix;
    do {
      made.fd = ::open(made.name.c_str(),
                       O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    } while (made.fd < 0 && errno == EINTR);
    if (made.fd >= 0) return made;
    if (errno != EEXIST) break;
  }
  made.fault = systemFault("create", made.name, errno);
  return made;
}

// Writes a temporary file through a buffer, the header last, then puts it
// in place of FILE.
class StateWriter {
 public:
  // Opens the temporary file and puts a header with a zero checksum to hold its place. A failure
  // is kept in fault_ instead of being thrown: from then on put stores nothing and finish returns
  // the fault, so callers need not test between their calls.
  StateWriter(const std::string& path, const Header& header)
      : path_(path), header_(header), buffer_(new unsigned char[kBufferSize]) {
    unsigned char bytes[kStateHeaderSize];
    encode(header_, bytes);
    // Only the first 120 bytes are summed, as the sum cannot cover itself. finish changes nothing
    // in them later, so summing them now is final, and the put below passes false so as not to
    // count them twice.
    checksum_.update(bytes, kChecksumAt);
    const Target target = targetOf(path);
    if (!target.fault.empty()) {
      fault_ = target.fault;
      return;
    }
    Temporary made = createTemporary(path);
    if (made.fd < 0) {
      fault_ = made.fault;
      return;
    }
    fd_ = made.fd;
    temporary_ = made.name;
    // Done before any content reaches the file, so that what FILE kept private is not readable for
    // a while under the mode given at creation.
    if (target.exists && ::fchmod(fd_, target.mode) != 0) {
      fault_ = systemFault("set the mode of", temporary_, errno);
      return;
    }
    put(bytes, kStateHeaderSize, false);
  }
  // Version 3: the checkpoint, straight after the header.
  void putCheckpoint(const Checkpoint& checkpoint) {
    // Without a checkpoint not even a length is written, because the header then carries the
    // version that has none. One that is kept but empty writes a length of 0.
    if (!checkpoint.kept) return;
    const auto length = static_cast<std::uint32_t>(checkpoint.field.size());
    put(&length, sizeof length);
    put(checkpoint.field.data(), checkpoint.field.size());
  }
  ~StateWriter() {
    // The descriptor is still open only when finish was not called or stopped before its close;
    // the unfinished file is then removed and FILE stays as it was.
    if (fd_ >= 0) {
      (void)closeOnce(fd_);
      (void)::unlink(temporary_.c_str());
    }
  }

  // Copies in pieces no larger than the room left and flushes as soon as the buffer is full, so
  // room is above 0 at the top of the loop and each turn moves on. The sum is taken here rather
  // than in flush, so it does not depend on where the buffer happens to be cut.
  void put(const void* data, std::size_t size, bool summed = true) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    if (summed) checksum_.update(bytes, size);
    while (size > 0 && fault_.empty()) {
      const std::size_t room = kBufferSize - used_;
      const std::size_t taken = size < room ? size : room;
      std::memcpy(buffer_.get() + used_, bytes, taken);
      used_ += taken;
      bytes += taken;
      size -= taken;
      if (used_ == kBufferSize) flush();
    }
  }

  // A series' bytes, its padding zeros (see series_bytes.h).
  void putSeries(const Series& series) {
    // Padding bytes have no set value. Written as they lie, equal series could give files with
    // different bytes and different sums.
    copyWithoutPadding(series, series_);
    put(series_, sizeof series_);
  }

  // "" once the file is in place, else the first fault.
  std::string finish() {
    // The order of the steps protects FILE: the body, the final header, fsync, close, and only
    // then the rename. A crash before the rename leaves the old state in place, and the fsync
    // ahead of it keeps FILE from naming contents that never reached the disk.
    if (!fault_.empty()) return fault_;
    flush();
    header_.checksum = checksum_.value();
    unsigned char bytes[kStateHeaderSize];
    encode(header_, bytes);
    // Back to the start, where this header replaces the first one; the two differ only in the
    // checksum.
    if (fault_.empty() && ::lseek(fd_, 0, SEEK_SET) != 0)
      fault_ = systemFault("seek in", temporary_, errno);
    if (fault_.empty()) {
      const int error =
          stream::writeAll(fd_, reinterpret_cast<const char*>(bytes), kStateHeaderSize);
      if (error != 0) fault_ = systemFault("write", temporary_, error);
    }
    if (fault_.empty() && ::fsync(fd_) != 0) fault_ = systemFault("sync", temporary_, errno);
    if (!fault_.empty()) return fault_;
    const int closeError = closeOnce(fd_);
    // Set before the returns below, so that the destructor neither closes the descriptor a second
    // time nor removes the name. From here on this method removes the temporary file itself if a
    // step fails.
    fd_ = -1;
    if (closeError != 0) {
      (void)::unlink(temporary_.c_str());
      return systemFault("close", temporary_, closeError);
    }
    if (::rename(temporary_.c_str(), path_.c_str()) != 0) {
      const std::string fault = systemFault("rename " + temporary_ + " to", path_, errno);
      (void)::unlink(temporary_.c_str());
      return fault;
    }
    // FILE already holds the new state here. A fault from this step means that the rename may not
    // outlast a crash, not that the old state is still there.
    const int syncError = syncFolderOf(path_);
    if (syncError != 0) return systemFault("sync the folder of", path_, syncError);
    return "";
  }

 private:
  void flush() {
    if (!fault_.empty() || used_ == 0) return;
    const int error = stream::writeAll(fd_, reinterpret_cast<const char*>(buffer_.get()), used_);
    if (error != 0) fault_ = systemFault("write", temporary_, error);
    // Emptied after a failed write too: fault_ is set by then and keeps put from storing more.
    used_ = 0;
  }

  std::string path_;
  std::string temporary_;
  Header header_;
  Checksum checksum_;
  std::unique_ptr<unsigned char[]> buffer_;
  std::size_t used_ = 0;
  int fd_ = -1;
  std::string fault_;
  unsigned char series_[sizeof(Series)];
};

// Reads FILE through a buffer; every shortfall is a fault, worded once.
class StateReader {
 public:
  // A constructor cannot return a fault, so the errno of a failed open or fstat is kept for
  // openHeader to word. Ask openError and notRegular before the first get.
  explicit StateReader(const std::string& path)
      : path_(path), buffer_(new unsigned char[kBufferSize]) {
    // Neither through a symbolic link nor waiting for a FIFO's writer:
    // what is not a regular file is told, never read.
    do fd_ = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) {
      openError_ = errno;
      return;
    }
    struct stat status {};
    // Asked of the open descriptor and not of the path, so the answer is about the very file that
    // will be read, even if the name is moved meanwhile.
    if (::fstat(fd_, &status) != 0) {
      openError_ = errno;
    } else if (!S_ISREG(status.st_mode)) {
      notRegular_ = true;
    }
  }
  ~StateReader() {
    if (fd_ >= 0) (void)closeOnce(fd_);
  }
  int openError() const { return openError_; }
  bool notRegular() const { return notRegular_; }

  // Fills data with the next size bytes; false at the end of the file or a
  // failed read (fault() then tells).
  bool get(void* data, std::size_t size, bool summed = true) {
    // A piece may straddle two fills of the buffer. When this returns false, data may be partly
    // filled and those bytes already summed, so the caller has to give up on the file.
    auto* bytes = static_cast<unsigned char*>(data);
    while (size > 0) {
      if (begin_ == end_ && !refill()) return false;
      const std::size_t ready = end_ - begin_;
      const std::size_t taken = size < ready ? size : ready;
      std::memcpy(bytes, buffer_.get() + begin_, taken);
      if (summed) checksum_.update(bytes, taken);
      begin_ += taken;
      bytes += taken;
      size -= taken;
    }
    return true;
  }
  // May have to read, since the end is known only when a read gives 0 bytes. It is true after a
  // failed read as well, so fault() must be asked afterwards.
  bool atEnd() { return begin_ == end_ && !refill(); }
  // Takes the rest of the file into the checksum, unread.
  void sumToEnd() {
    // Begins with what the buffer still holds, then takes fill after fill, and stops at the end of
    // the file or at a fault.
    while (begin_ != end_ || refill()) {
      checksum_.update(buffer_.get() + begin_, end_ - begin_);
      begin_ = end_;
    }
  }
  const std::string& fault() const { return fault_; }
  std::uint64_t checksum() const { return checksum_.value(); }
  Checksum& sum() { return checksum_; }

 private:
  // Overwrites the buffer from its start, so it may be called only once begin_ has reached end_.
  // On false both stay as they were, and the buffer still counts as empty.
  bool refill() {
    if (!fault_.empty()) return false;
    for (;;) {
      const ssize_t count = ::read(fd_, buffer_.get(), kBufferSize);
      if (count > 0) {
        begin_ = 0;
        end_ = static_cast<std::size_t>(count);
        return true;
      }
      if (count == 0) return false;
      if (errno == EINTR) continue;
      fault_ = systemFault("read", path_, errno);
      return false;
    }
  }

  std::string path_;
  std::unique_ptr<unsigned char[]> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  int fd_ = -1;
  int openError_ = 0;
  bool notRegular_ = false;
  Checksum checksum_;
  std::string fault_;
};

// Reads a state held in memory as StateReader reads a file.
class MemoryReader {
 public:
  explicit MemoryReader(const std::string& bytes) : bytes_(bytes) {}
  int openError() const { return 0; }
  bool notRegular() const { return false; }
  bool get(void* data, std::size_t size, bool summed = true) {
    // at_ never passes the size, so the subtraction cannot wrap. Unlike the file reader, a request
    // that is too long takes nothing.
    if (bytes_.size() - at_ < size) return false;
    std::memcpy(data, bytes_.data() + at_, size);
    if (summed) checksum_.update(static_cast<const unsigned char*>(data), size);
    at_ += size;
    return true;
  }
  bool atEnd() const { return at_ == bytes_.size(); }
  const std::string& fault() const { return fault_; }
  std::uint64_t checksum() const { return checksum_.value(); }
  Checksum& sum() { return checksum_; }

 private:
  // A reference, not a copy: the string must outlive the reader and stay unchanged meanwhile.
  const std::string& bytes_;
  std::size_t at_ = 0;
  Checksum checksum_;
  std::string fault_;  // memory does not fail
};

Header headerFor(StateKind kind, const Settings& settings, std::uint64_t count,
                 bool checkpointKept = false) {
  Header header;
  // The version alone tells a reader whether a checkpoint follows the header, so this flag must
  // agree with what putCheckpoint writes.
  header.version = checkpointKept ? kStateVersion : kStateVersionWithoutCheckpoint;
  header.kind = kind;
  header.settings = headerSettingsOf(settings);
  header.count = count;
  return header;
}

LoadResult refused(const std::string& path, const std::string& why) {
  return {LoadResult::Kind::refused, "state file " + path + " " + why + "; left as it is"};
}

std::string kindWord(StateKind kind) {
  return kind == StateKind::keyed ? "keyed series (--keyed)" : "a single series (no --keyed)";
}

// The shortest of 15 and 17 digits that reads back as the same double.
std::string shortestText(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.15g", value);
  // 0.1 reads back from 15 digits and stays "0.1". The sum 0.1 + 0.2 prints as "0.3", which reads
  // back as another double, so it is printed again as "0.30000000000000004". Seventeen digits are
  // enough for every finite double.
  if (std::strtod(text, nullptr) != value) std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

// As --season reads them: "24:10,168:10", or "none".
std::string seasonsText(const SeasonList& seasons) {
  if (seasons.count <= 0) return "none";
  std::string text;
  for (int i = 0; i < seasons.count && i < kMostPeriods; ++i) {
    if (i > 0) text += ',';
    text += shortestText(seasons.periods[i]) + ':' + std::to_string(seasons.harmonics[i]);
  }
  return text;
}

std::string settingsText(const HeaderSettings& settings) {
  std::string text = "coverage " + shortestText(settings.coverage) + ", center ";
  // Numbers below 0 read "auto" and those from kCenters up "unknown", so centerName is given only
  // numbers that name a center.
  text += settings.center < 0 || settings.center >= kCenters
              ? std::string(settings.center < 0 ? "auto" : "unknown")
              : centerName(static_cast<Center>(settings.center));
  text += ", decimals ";
  text += settings.decimals < 0 ? std::string("none") : std::to_string(settings.decimals);
  return text + ", seasons " + seasonsText(settings.seasons);
}

bool sameSeasons(const SeasonList& a, const SeasonList& b) {
  if (a.count != b.count) return false;
  // Runs over all the slots, past count too, because encode writes them all and they are part of
  // the header's bytes.
  for (int i = 0; i < kMostPeriods; ++i) {
    if (a.harmonics[i] != b.harmonics[i]) return false;
    // Compares bits, not values, as the comparison of whole headers does: 0.0 and -0.0 differ,
    // while a NaN matches its own copy, which == would deny.
    if (std::memcmp(&a.periods[i], &b.periods[i], sizeof a.periods[i]) != 0) return false;
  }
  return true;
}

bool sameSettings(const HeaderSettings& a, const HeaderSettings& b) {
  return std::memcmp(&a.coverage, &b.coverage, sizeof a.coverage) == 0 && a.center == b.center &&
         a.decimals == b.decimals && sameSeasons(a.seasons, b.seasons);
}

// The header of FILE, read whole, of a version this adaptband reads, and
// the checkpoint of version 3 after it; not yet compared with the options.
struct Opened {
  LoadResult result;
  Header header;
  unsigned char bytes[kStateHeaderSize] = {};  // the header as it was read
  std::string checkpoint;
};
// Reads the header in two parts: the first 24 bytes decide whether the rest is of a form this code
// can read. On success the reader stands at the first byte of the body, after any checkpoint. For
// a file that does not exist the result is returned just as LoadResult starts out, so that callers
// can tell absent from refused.
template <typename Reader>
Opened openHeader(Reader& reader, const std::string& path) {
  Opened opened;
  if (reader.openError() == ENOENT) return opened;
  // Opening with O_NOFOLLOW fails with ELOOP when the path's last part is a symbolic link.
  if (reader.openError() == ELOOP) {
    opened.result = refused(path, "is a symbolic link (give the path of the file itself)");
    return opened;
  }
  if (reader.notRegular()) {
    opened.result = refused(path, "is not a regular file");
    return opened;
  }
  if (reader.openError() != 0) {
    opened.result = {LoadResult::Kind::refused,
                     systemFault("open the state file", path, reader.openError())};
    return opened;
  }
  unsigned char* bytes = opened.bytes;
  const auto notWhole = [&]() {
    return refused(path,
                   reader.fault().empty() ? "is truncated (no whole header)" : reader.fault());
  };
  // Read unsummed, like the rest of the header below, because the checksum field lies within it.
  if (!reader.get(bytes, kHeaderPrefix, false)) {
    opened.result = notWhole();
    return opened;
  }
  if (std::memcmp(bytes, kMagic, sizeof kMagic) != 0) {
    opened.result = refused(path, "is not a state file of adaptband");
    return opened;
  }
  std::uint32_t version = 0;
  std::uint64_t byteOrder = 0;
  std::memcpy(&version, bytes + 8, 4);
  std::memcpy(&byteOrder, bytes + 16, 8);
  std::string why;
  // Tested before the version, which is reversed too in such a file: 3 would read as 0x03000000
  // and be told as a newer version.
  if (byteOrder != kByteOrder) {
    why = "was saved on a machine of another byte order";
  } else if (version > kStateVersion) {
    why = "was saved by a newer adaptband (state version " + std::to_string(version) + ")";
  } else if (version >= 1 && version < kStateVersionWithoutCheckpoint) {
    why = "was saved by an older adaptband (state version " + std::to_string(version) +
          "), whose states this one does not read (versions " +
          std::to_string(kStateVersionWithoutCheckpoint) + " to " + std::to_string(kStateVersion) +
          ")";
  } else if (version < kStateVersionWithoutCheckpoint) {
    // Only version 0 comes this far, since the other low ones met the test above.
    why = "has an unknown state version (" + std::to_string(version) + ")";
  }
  if (!why.empty()) {
    opened.result = refused(path, why);
    return opened;
  }
  if (!reader.get(bytes + kHeaderPrefix, kStateHeaderSize - kHeaderPrefix, false)) {
    opened.result = notWhole();
    return opened;
  }
  // The same 120 bytes that the writer summed. This has to come before the checkpoint is read, as
  // the sum depends on the order of the bytes.
  reader.sum().update(bytes, kChecksumAt);
  opened.header = decode(bytes);
  if (version == kStateVersion) {
    std::uint32_t length = 0;
    if (!reader.get(&length, sizeof length)) {
      opened.result = refused(path, reader.fault().empty() ? "is truncated" : reader.fault());
      return opened;
    }
    // Tested before the resize: the checksum has not been compared yet, and a damaged length could
    // ask for close to 4 GiB.
    if (length > kLongestCheckpoint) {
      opened.result =
          refused(path, "is corrupt (a checkpoint of " + std::to_string(length) + " bytes)");
      return opened;
    }
    opened.checkpoint.resize(length);
    if (length > 0 && !reader.get(&opened.checkpoint[0], length)) {
      opened.result = refused(path, reader.fault().empty() ? "is truncated" : reader.fault());
      return opened;
    }
  }
  opened.result.kind = LoadResult::Kind::loaded;
  return opened;
}

// Opens FILE and checks its header against what this run would save.
template <typename Reader>
Opened openState(Reader& reader, const std::string& path, StateKind kind, const Settings& settings,
                 const Checkpoint* checkpoint) {
  Opened opened = openHeader(reader, path);
  if (opened.result.kind != LoadResult::Kind::loaded) return opened;
  // Refused from here on, until the tests below have all passed.
  opened.result.kind = LoadResult::Kind::refused;
  const unsigned char* bytes = opened.bytes;
  const Header header = opened.header;
  std::string why;
  // The other way round is allowed: a file without a checkpoint loads into a run that asks for
  // one, and gives it an empty text.
  if (header.version == kStateVersion && checkpoint == nullptr) {
    opened.result = refused(path,
                            "records a checkpoint (it was saved with --checkpoint-field): resume "
                            "it with --checkpoint-field, or the checkpoint would be lost");
    return opened;
  }
  // The header this run would write, but with the file's own count, version and checksum, which
  // may rightly differ. A difference anywhere else refuses the file; the tests before the last one
  // find the words for it.
  Header ours = headerFor(kind, settings, header.count, header.version == kStateVersion);
  ours.checksum = header.checksum;
  unsigned char ourBytes[kStateHeaderSize];
  encode(ours, ourBytes);
  if (header.kind != StateKind::single && header.kind != StateKind::keyed) {
    why = "is of an unknown kind";
  } else if (header.kind != kind) {
    why = "holds " + kindWord(header.kind) + ", not " + kindWord(kind);
  } else if (header.seriesSize != ours.seriesSize || header.layout != ours.layout) {
    // Has to come before the settings are compared and put into words, so that a damaged count is
    // told as such.
    why = "was saved by a build whose series have another layout";
  } else if (header.settings.seasons.count < 0 || header.settings.seasons.count > kMostPeriods) {
    why = "is corrupt (" + std::to_string(header.settings.seasons.count) + " seasons)";
  } else if (!sameSettings(header.settings, ours.settings)) {
    why =
        "was saved with " + settingsText(header.settings) + ", not " + settingsText(ours.settings);
  } else if (std::memcmp(bytes, ourBytes, kStateHeaderSize) != 0) {
    // Only the bytes between the fields are left: this adaptband writes zeros.
    why = "is corrupt (its header holds bytes where zeros belong)";
  }
  if (!why.empty()) {
    opened.result = refused(path, why);
    return opened;
  }
  opened.result.kind = LoadResult::Kind::loaded;
  return opened;
}

// After the body: the file must end there, and its checksum match.
template <typename Reader>
LoadResult closeState(Reader& reader, const std::string& path, const Header& header) {
  // Asked again after atEnd, because atEnd may read and takes a failed read for the end.
  if (!reader.fault().empty()) return refused(path, reader.fault());
  if (!reader.atEnd()) return refused(path, "has bytes after its last series");
  if (!reader.fault().empty()) return refused(path, reader.fault());
  // Compared last, so that a file with extra bytes or a failed read is told as that and not as
  // corrupt.
  if (reader.checksum() != header.checksum)
    return refused(path, "is corrupt (its checksum does not match)");
  return {LoadResult::Kind::loaded, ""};
}

template <typename Reader>
LoadResult truncated(Reader& reader, const std::string& path) {
  // get returns false both for an early end and for a failed read; only the latter leaves a fault.
  return refused(path, reader.fault().empty() ? "is truncated" : reader.fault());
}

// The predictor of a fresh series of a run with these settings: the one a
// loaded series is checked against. Nothing for settings no run has.
std::optional<AdaptiveBand> madeFor(const Settings& settings) { return makeAdaptiveBand(settings); }

bool soundUnder(const Series& series, const std::optional<AdaptiveBand>& made) {
  // When the settings give no predictor, no series counts as sound, and the file is refused
  // instead of being loaded unchecked.
  return made && isSound(series, *made);
}

// A file whose checksum holds, with a series no run of these options
// leaves (its bytes damaged before the sum was taken, or made by hand):
// taken, it would read a bool that is none or an index out of its array.
LoadResult unsound(const std::string& path, const std::string& key) {
  // An empty key means a single series: loadKeyed turns down keys of length 0, so it cannot be one
  // of theirs.
  return refused(path, "holds a series that this adaptband cannot have written" +
                           (key.empty() ? "" : " (key " + stream::quotedLine(key) + ")"));
}

}  // namespace

std::string saveSingle(const std::string& path, const Settings& settings, const Series& series) {
  StateWriter writer(path, headerFor(StateKind::single, settings, 1));
  writer.putSeries(series);
  return writer.finish();
}

std::string saveKeyed(const std::string& path, const Settings& settings, const KeyedBands& keys,
                      const Checkpoint& checkpoint) {
  return saveKeyedFrom(
      path, settings, keys.size(), [&keys](const PutKey& put) { keys.visitOldestFirst(put); },
      checkpoint);
}

std::string saveKeyedFrom(const std::string& path, const Settings& settings, std::uint64_t count,
                          const std::function<void(const PutKey& put)>& visitOldestFirst,
                          const Checkpoint& checkpoint) {
  // The count goes into the header before the first key is visited, so the visitor must put
  // exactly that many. With fewer, a load runs out of bytes and tells the file as truncated; with
  // more, it finds bytes after the last series.
  StateWriter writer(path, headerFor(StateKind::keyed, settings, count, checkpoint.kept));
  writer.putCheckpoint(checkpoint);
  visitOldestFirst([&writer](std::string_view key, const Series& series) {
    // Each record is the key's length, its bytes and the series, with no gap: a key of 3 bytes
    // takes 4 + 3 + sizeof(Series). Keys must have 1 to kLongestKey bytes, or loadKeyed refuses
    // the file.
    const auto length = static_cast<std::uint32_t>(key.size());
    writer.put(&length, sizeof length);
    writer.put(key.data(), key.size());
    writer.putSeries(series);
  });
  return writer.finish();
}

LoadResult loadSingle(const std::string& path, const Settings& settings, Series& series) {
  StateReader reader(path);
  const Opened opened = openState(reader, path, StateKind::single, settings, nullptr);
  if (opened.result.kind != LoadResult::Kind::loaded) return opened.result;
  if (opened.header.count != 1)
    return refused(path, "is corrupt (a single series' count is not 1)");
  // Read into a local and copied out only after the end, the checksum and the soundness have been
  // tested, so a refused file leaves the caller's series untouched.
  Series loaded;
  if (!reader.get(&loaded, sizeof loaded)) return truncated(reader, path);
  const LoadResult result = closeState(reader, path, opened.header);
  if (result.kind != LoadResult::Kind::loaded) return result;
  if (!soundUnder(loaded, madeFor(settings))) return unsound(path, "");
  // Copied whole, padding too, so that a state saved again is the same bytes.
  std::memcpy(static_cast<void*>(&series), &loaded, sizeof loaded);
  return result;
}

// Series are restored one by one as they are read, before the checksum can be compared. When the
// result is refused, keys may therefore already hold part of the file, and the caller must not go
// on with it as a loaded state.
LoadResult loadKeyed(const std::string& path, const Settings& settings, KeyedBands& keys,
                     Checkpoint* checkpoint) {
  StateReader reader(path);
  const Opened opened = openState(reader, path, StateKind::keyed, settings, checkpoint);
  if (opened.result.kind != LoadResult::Kind::loaded) return opened.result;
  const std::optional<AdaptiveBand> made = madeFor(settings);
  std::string key;
  std::optional<std::string> firstUnsound;  // told once the checksum holds
  std::unique_ptr<Series> loaded(new Series);
  for (std::uint64_t i = 0; i < opened.header.count; ++i) {
    std::uint32_t length = 0;
    if (!reader.get(&length, sizeof length)) return truncated(reader, path);
    // Tested before the resize, as the length is not yet confirmed by the checksum.
    if (length == 0 || length > kLongestKey) {
      return refused(path, "is corrupt (a key of " + std::to_string(length) + " bytes)");
    }
    key.resize(length);
    if (!reader.get(&key[0], length) || !reader.get(loaded.get(), sizeof(Series))) {
      return truncated(reader, path);
    }
    if (!soundUnder(*loaded, made)) {
      // Never copied as a series: the file is refused at its end.
      if (!firstUnsound) firstUnsound = key;
      // Reading goes on to the end, so that the sum covers the whole body. If it does not match,
      // the file is told as corrupt, which explains the odd series better than naming its key.
      continue;
    }
    if (!keys.restore(key, *loaded)) {
      return refused(path, "is corrupt (the key " + stream::quotedLine(key) + " twice)");
    }
  }
  const LoadResult result = closeState(reader, path, opened.header);
  if (result.kind == LoadResult::Kind::loaded && firstUnsound) return unsound(path, *firstUnsound);
  if (result.kind == LoadResult::Kind::loaded && checkpoint != nullptr) {
    // Only the field is set, and only for a file that loaded; kept stays as the caller had it.
    checkpoint->field = opened.checkpoint;
  }
  return result;
}

CheckpointRead readCheckpoint(const std::string& path) {
  CheckpointRead read;
  StateReader reader(path);
  // openHeader and not openState: no settings are compared, so a checkpoint can be read without
  // knowing the options of the run that saved it.
  const Opened opened = openHeader(reader, path);
  if (opened.result.kind == LoadResult::Kind::absent) {
    // A missing file is a fault here, while the loads hand it on as absent for their caller to
    // judge.
    read.fault = systemFault("open the state file", path, ENOENT);
    return read;
  }
  if (opened.result.kind == LoadResult::Kind::refused) {
    read.fault = opened.result.fault;
    return read;
  }
  // The rest read only for its checksum: a checkpoint is told of a whole file.
  reader.sumToEnd();
  const LoadResult closed = closeState(reader, path, opened.header);
  if (closed.kind != LoadResult::Kind::loaded) {
    read.fault = closed.fault;
    return read;
  }
  // Empty also for a version without a checkpoint, as openHeader then reads none.
  read.field = opened.checkpoint;
  read.series = opened.header.count;
  return read;
}

std::string checkSavable(const std::string& path) {
  const Target target = targetOf(path);
  if (!target.fault.empty()) return target.fault;
  // Carries out the first step of a save, which shows whether the folder takes a new file. FILE
  // itself is neither opened nor changed.
  const Temporary made = createTemporary(path);
  if (made.fd < 0) return made.fault;
  const int closeError = closeOnce(made.fd);
  // A failed removal is told ahead of a failed close, because it leaves a file behind.
  if (::unlink(made.name.c_str()) != 0) return systemFault("remove", made.name, errno);
  return closeError == 0 ? "" : systemFault("close", made.name, closeError);
}

std::string singleStateBytes(const Settings& settings, const Series& series) {
  Header header = headerFor(StateKind::single, settings, 1);
  std::string bytes(kStateHeaderSize + sizeof series, '\0');
  auto* out = reinterpret_cast<unsigned char*>(&bytes[0]);
  copyWithoutPadding(series, out + kStateHeaderSize);
  // Encoded twice: stateChecksum needs the other header fields in place and skips the checksum's
  // own bytes, so the second encode changes nothing that was summed. The result is byte for byte
  // what saveSingle writes.
  encode(header, out);
  header.checksum = stateChecksum(out, bytes.size());
  encode(header, out);
  return bytes;
}

LoadResult loadSingleBytes(const std::string& bytes, const std::string& name,
                           const Settings& settings, Series& series) {
  // Makes the same tests in the same order as loadSingle; name takes the place of the path in the
  // faults.
  MemoryReader reader(bytes);
  const Opened opened = openState(reader, name, StateKind::single, settings, nullptr);
  if (opened.result.kind != LoadResult::Kind::loaded) return opened.result;
  if (opened.header.count != 1)
    return refused(name, "is corrupt (a single series' count is not 1)");
  Series loaded;
  if (!reader.get(&loaded, sizeof loaded)) return truncated(reader, name);
  const LoadResult result = closeState(reader, name, opened.header);
  if (result.kind != LoadResult::Kind::loaded) return result;
  if (!soundUnder(loaded, madeFor(settings))) return unsound(name, "");
  std::memcpy(static_cast<void*>(&series), &loaded, sizeof loaded);
  return result;
}

std::optional<Settings> settingsOfState(const std::string& bytes) {
  // decode reads a full header, so anything shorter has to stop here. The checksum is not
  // compared: the settings are what the bytes say, and a load still makes its own tests.
  if (bytes.size() < kStateHeaderSize) return std::nullopt;
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  if (std::memcmp(in, kMagic, sizeof kMagic) != 0) return std::nullopt;
  const Header header = decode(in);
  if (header.version < kStateVersionWithoutCheckpoint || header.version > kStateVersion ||
      header.byteOrder != kByteOrder)
    return std::nullopt;
  const HeaderSettings& held = header.settings;
  // -1 means auto and leaves the center as Settings starts out. Other numbers are tested before
  // the cast, so that it gives only centers that exist.
  if (held.center < -1 || held.center >= kCenters) return std::nullopt;
  Settings settings;
  settings.coverage = held.coverage;
  if (held.center >= 0) settings.center = static_cast<Center>(held.center);
  settings.decimals = held.decimals;
  settings.seasons = held.seasons;
  return settings;
}

std::uint64_t stateChecksum(const unsigned char* file, std::size_t size) {
  Checksum checksum;
  // Covers bytes 0 to 119 and then 128 onward, leaving out the eight of the checksum: a file of
  // 200 bytes sums 120 + 72 = 192. A shorter one is summed only as far as it goes.
  checksum.update(file, size < kChecksumAt ? size : kChecksumAt);
  if (size > kStateHeaderSize) checksum.update(file + kStateHeaderSize, size - kStateHeaderSize);
  return checksum.value();
}

}  // namespace adaptband
