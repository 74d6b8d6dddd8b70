// The state file of adaptband: the state of one series or of every key,
// kept across runs. A 128-byte header (magic, format version, kind, a check
// of the byte order, the layout of a series, the options the bands depend
// on (coverage, center, decimals and the seasons of --season), the count of
// series and a checksum), then the body: a single series'
// bytes, or for each key, least recently seen first, its length (4 bytes),
// its bytes and its series' bytes. The checksum is a 64-bit FNV-1a over
// 8-byte words of the header (less the checksum) and the body.
//
// Saving writes FILE.tmp, syncs it, renames it over FILE and syncs the
// folder: whenever the process dies, FILE is the old state or the new one,
// whole. Loading reads it all before anything is answered; a file that is
// not whole, not adaptband's, older or newer, of the other kind, of another
// layout, saved with other options or with a key twice is refused with one
// line, and left as it is; so is a file whose checksum holds but one of
// whose series is not sound (isSound in series.h: no run with these
// options leaves it, and taking numbers from it would be undefined). A
// state loaded and saved again is the same bytes.
#ifndef ADAPTBAND_MONITOR_STATE_FILE_H_
#define ADAPTBAND_MONITOR_STATE_FILE_H_

#include <cstdint>
#include <string>

#include "adaptband/monitor/keyed_bands.h"
#include "adaptband/monitor/keyed_line.h"
#include "adaptband/monitor/series.h"
#include "adaptband/rule/settings.h"

namespace adaptband {

// 1: a 64-byte header without the seasons; 2: the seasons added.
constexpr std::uint32_t kStateVersion = 2;
// Bumped whenever the meaning of AdaptiveBand's bytes changes though their
// size does not (a rule's constants, the order of fields): a state saved by
// another rule is then refused instead of misread.
constexpr std::uint32_t kStateLayout = 10;
constexpr std::size_t kStateHeaderSize = 128;

enum class StateKind : std::uint32_t { single = 1, keyed = 2 };

struct LoadResult {
  enum class Kind { loaded, absent, refused };
  Kind kind = Kind::absent;
  std::string fault;  // for refused: one line, after "adaptband: ", as a ValueRead's error
};

// Save: "" once FILE holds the state, else one line naming what failed.
// A state is resumed only under the settings it was saved with.
std::string saveSingle(const std::string& path, const Settings& settings, const Series& series);
std::string saveKeyed(const std::string& path, const Settings& settings, const KeyedBands& keys);

// Load: absent when FILE does not exist (a first run), loaded into series
// or keys (keys must be empty), or refused.
LoadResult loadSingle(const std::string& path, const Settings& settings, Series& series);
LoadResult loadKeyed(const std::string& path, const Settings& settings, KeyedBands& keys);

// The checksum a state file of these bytes holds (the field of the
// checksum itself left out of it): for tools and tests that make files.
std::uint64_t stateChecksum(const unsigned char* file, std::size_t size);

}  // namespace adaptband

#endif  // ADAPTBAND_MONITOR_STATE_FILE_H_
