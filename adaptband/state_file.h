// The state file of adaptband: the state of one series or of every key,
// kept across runs. A 64-byte header (magic, format version, kind, a check
// of the byte order, the layout of a series, the options the bands depend
// on, the count of series and a checksum), then the body: a single series'
// bytes, or for each key, least recently seen first, its length (4 bytes),
// its bytes and its series' bytes. The checksum is a 64-bit FNV-1a over
// 8-byte words of the header (less the checksum) and the body.
//
// Saving writes FILE.tmp, syncs it, renames it over FILE and syncs the
// folder: whenever the process dies, FILE is the old state or the new one,
// whole. Loading reads it all before anything is answered; a file that is
// not whole, not adaptband's, newer, of the other kind, of another layout
// or saved with other options is refused with one line, and left as it is.
#ifndef ADAPTBAND_STATE_FILE_H_
#define ADAPTBAND_STATE_FILE_H_

#include <cstdint>
#include <string>

#include "adaptband/keyed_bands.h"
#include "adaptband/keyed_line.h"
#include "adaptband/series.h"

namespace adaptband {

constexpr std::uint32_t kStateVersion = 1;
// Bumped whenever the meaning of AdaptiveBand's bytes changes though their
// size does not (a rule's constants, the order of fields): a state saved by
// another rule is then refused instead of misread.
constexpr std::uint32_t kStateLayout = 2;
constexpr std::size_t kStateHeaderSize = 64;

enum class StateKind : std::uint32_t { single = 1, keyed = 2 };

// The options the saved bands depend on: a state is resumed only with the
// same ones.
struct StateSettings {
  double coverage = 0;
  int center = -1;  // a Center's number, -1 for auto
  int decimals = -1;
};

struct LoadResult {
  enum class Kind { loaded, absent, refused };
  Kind kind = Kind::absent;
  std::string fault;  // for refused: one line, after "adaptband: "
};

// Save: "" once FILE holds the state, else one line naming what failed.
std::string saveSingle(const std::string& path, const StateSettings& settings,
                       const Series& series);
std::string saveKeyed(const std::string& path, const StateSettings& settings,
                      const KeyedBands& keys);

// Load: absent when FILE does not exist (a first run), loaded into series
// or keys (keys must be empty), or refused.
LoadResult loadSingle(const std::string& path, const StateSettings& settings, Series& series);
LoadResult loadKeyed(const std::string& path, const StateSettings& settings, KeyedBands& keys);

}  // namespace adaptband

#endif  // ADAPTBAND_STATE_FILE_H_
