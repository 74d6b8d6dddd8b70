// The state file of adaptband: the state of one series or of every key,
// kept across runs. A 128-byte header (magic, format version, kind, a check
// of the byte order, the layout of a series, the options the bands depend
// on (coverage, center, decimals and the seasons of --season), the count of
// series and a checksum), then the body: a single series'
// bytes, or for each key, least recently seen first, its length (4 bytes),
// its bytes and its series' bytes. The checksum is a 64-bit FNV-1a over
// 8-byte words of the header (less the checksum) and the body. Version 3
// (a keyed run with --checkpoint-field) puts the checkpoint between them: its
// length (4 bytes) and its bytes, under the same checksum, so that the
// state and the line it ends at are saved in one rename.
//
// Saving writes a temporary file beside FILE (FILE.tmp. and six random hex
// digits, made new: no link or FIFO there is followed, no other process
// shares it), gives it FILE's mode, syncs it, renames it over FILE and
// syncs the folder: whenever the process dies, FILE is the old state or
// the new one, whole. A FILE that is a symbolic link or not a regular file
// is never saved over nor loaded (the link is not followed; a FIFO is not
// waited on). The padding of each series is saved as zeros
// (series_bytes.h): the same numbers save the same bytes.
//
// Loading reads it all before anything is answered; a file that is not
// whole, not adaptband's, older or newer, of the other kind, of another
// layout, saved with other options or with a key twice is refused with one
// line, and left as it is; so is a file whose checksum holds but one of
// whose series is not sound (isSound in series.h: no run with these options
// leaves it, and taking numbers from it would be undefined). A state loaded
// and saved again is the same bytes, but for padding an older build left
// unwritten, which is saved as zeros.
#ifndef ADAPTBAND_MONITOR_STATE_FILE_H_
#define ADAPTBAND_MONITOR_STATE_FILE_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "adaptband/monitor/keyed_bands.h"
#include "adaptband/monitor/keyed_line.h"
#include "adaptband/monitor/series.h"
#include "adaptband/rule/settings.h"

namespace adaptband {

// 1: a 64-byte header without the seasons; 2: the seasons added; 3: a
// checkpoint after the header. Versions 2 and 3 are read; 2 is written
// without a checkpoint, 3 with one.
constexpr std::uint32_t kStateVersion = 3;
constexpr std::uint32_t kStateVersionWithoutCheckpoint = 2;
constexpr std::size_t kLongestCheckpoint = 255;
// Bumped whenever the meaning of AdaptiveBand's bytes changes though their
// size does not (a rule's constants, the order of fields): a state saved by
// another rule is then refused instead of misread.
constexpr std::uint32_t kStateLayout = 10;
constexpr std::size_t kStateHeaderSize = 128;

enum class StateKind : std::uint32_t { single = 1, keyed = 2 };

// The checkpoint of a keyed state (checkpoint.h): kept by a run with
// --checkpoint-field, whose states are of version 3; field is empty until
// a line is taken.
struct Checkpoint {
  bool kept = false;
  std::string field;
};

struct LoadResult {
  enum class Kind { loaded, absent, refused };
  Kind kind = Kind::absent;
  std::string fault;  // for refused: one line, after "adaptband: ", as a ValueRead's error
};

// Save: "" once FILE holds the state, else one line naming what failed.
// A state is resumed only under the settings it was saved with.
std::string saveSingle(const std::string& path, const Settings& settings, const Series& series);
std::string saveKeyed(const std::string& path, const Settings& settings, const KeyedBands& keys,
                      const Checkpoint& checkpoint = {});
// The same from keys held elsewhere (the tables of a threaded run): count
// keys, which visitOldestFirst hands to put one by one, least recently
// seen first.
using PutKey = std::function<void(std::string_view key, const Series& series)>;
std::string saveKeyedFrom(const std::string& path, const Settings& settings, std::uint64_t count,
                          const std::function<void(const PutKey& put)>& visitOldestFirst,
                          const Checkpoint& checkpoint = {});

// Whether a state can be saved at path, asked before anything is read: ""
// once a temporary file was made beside it and removed, else one line (no
// such folder, a name too long, no leave to write, a link at FILE).
std::string checkSavable(const std::string& path);

// Load: absent when FILE does not exist (a first run), loaded into series
// or keys (keys must be empty), or refused.
LoadResult loadSingle(const std::string& path, const Settings& settings, Series& series);
// A state of version 3 is loaded only into a checkpoint (whose field it
// sets), and refused without one: a run without --checkpoint-field would
// save it without the line it ends at.
LoadResult loadKeyed(const std::string& path, const Settings& settings, KeyedBands& keys,
                     Checkpoint* checkpoint = nullptr);

// The checkpoint of a state file whatever its options, the whole file
// checked by its checksum: fault "" and the field (empty when none) and
// the count of series, or one line naming why not.
struct CheckpointRead {
  std::string fault;
  std::string field;
  std::uint64_t series = 0;
};
CheckpointRead readCheckpoint(const std::string& path);

// The same state file as bytes in memory, for a program that keeps the state
// itself (the Python package): the bytes saveSingle writes, and their load,
// checked as loadSingle checks a file (name stands for the path in a fault).
std::string singleStateBytes(const Settings& settings, const Series& series);
LoadResult loadSingleBytes(const std::string& bytes, const std::string& name,
                           const Settings& settings, Series& series);

// The options a state file's header holds, to load it under: nothing when
// the bytes do not start with a whole header of this version.
std::optional<Settings> settingsOfState(const std::string& bytes);

// The checksum a state file of these bytes holds (the field of the
// checksum itself left out of it): for tools and tests that make files.
std::uint64_t stateChecksum(const unsigned char* file, std::size_t size);

}  // namespace adaptband

#endif  // ADAPTBAND_MONITOR_STATE_FILE_H_
