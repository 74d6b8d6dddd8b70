#include "adaptband/monitor/state_file.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "adaptband/monitor/series_bytes.h"

namespace adaptband {
namespace {

class StateFile : public testing::Test {
 protected:
  void SetUp() override {
    // In memory where there is such a folder: thousands of damaged files
    // are written, and a disk that discards freed blocks makes that slow.
    std::string pattern =
        std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + "/state_file_XXXXXX";
    char* folder = &pattern[0];
    ASSERT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
    path_ = folder_ + "/state";
    fresh_.predictor = *makeAdaptiveBand(0.9, std::nullopt);
    // As a run makes it: a series saved from it is then its bytes, as they are.
    clearPadding(fresh_);
    settings_ = {0.9, std::nullopt, {}, 2};
  }
  void TearDown() override {
    (void)unlink(path_.c_str());
    (void)unlink((path_ + ".tmp").c_str());
    (void)rmdir(folder_.c_str());
  }
  std::string bytes() const {
    std::ifstream in(path_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void put(const std::string& text) const {
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    out << text;
  }
  Series seriesAfter(int count) const {
    Series series = fresh_;
    for (int i = 0; i < count; ++i) takeNumber(series, (i * 37) % 101);
    return series;
  }

  std::string folder_;
  std::string path_;
  Series fresh_;
  Settings settings_;
};

// The same state: the same bytes but for the padding, which a save writes
// as zeros and memory holds as it was.
bool sameBytes(const Series& a, const Series& b) {
  std::vector<unsigned char> left(sizeof(Series));
  std::vector<unsigned char> right(sizeof(Series));
  copyWithoutPadding(a, left.data());
  copyWithoutPadding(b, right.data());
  return left == right;
}

// The file with its checksum made right again.
std::string resummed(std::string file) {
  const std::uint64_t sum =
      stateChecksum(reinterpret_cast<const unsigned char*>(file.data()), file.size());
  std::memcpy(&file[kStateHeaderSize - 8], &sum, 8);
  return file;
}

// The bytes in memory are the file's bytes, both ways, and are checked as a
// file is: truncated, damaged or saved with other options, they are refused.
TEST_F(StateFile, BytesInMemoryAreTheFilesBytes) {
  const Series saved = seriesAfter(500);
  ASSERT_EQ(saveSingle(path_, settings_, saved), "");
  const std::string file = bytes();
  EXPECT_EQ(singleStateBytes(settings_, saved), file);
  Series loaded = fresh_;
  ASSERT_EQ(loadSingleBytes(file, "given", settings_, loaded).kind, LoadResult::Kind::loaded);
  EXPECT_TRUE(sameBytes(loaded, saved));
  const std::optional<Settings> read = settingsOfState(file);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->coverage, 0.9);
  EXPECT_FALSE(read->center.has_value());
  EXPECT_EQ(read->decimals, 2);
  EXPECT_FALSE(settingsOfState(file.substr(0, kStateHeaderSize - 1)));

  std::string flipped = file;
  flipped[kStateHeaderSize + 40] = static_cast<char>(flipped[kStateHeaderSize + 40] ^ 1);
  Settings other = settings_;
  other.coverage = 0.8;
  const struct {
    std::string bytes;
    Settings settings;
    std::string fault;
  } cases[] = {
      {"", settings_, "state file given is truncated (no whole header); left as it is"},
      {file.substr(0, file.size() - 1), settings_, "state file given is truncated; left as it is"},
      {file + "x", settings_, "state file given has bytes after its last series; left as it is"},
      {flipped, settings_,
       "state file given is corrupt (its checksum does not match); left as it is"},
      {file, other,
       "state file given was saved with coverage 0.9, center auto, decimals 2, seasons none, "
       "not coverage 0.8, center auto, decimals 2, seasons none; left as it is"},
  };
  for (const auto& c : cases) {
    Series untouched = fresh_;
    const LoadResult result = loadSingleBytes(c.bytes, "given", c.settings, untouched);
    EXPECT_EQ(result.kind, LoadResult::Kind::refused) << c.fault;
    EXPECT_EQ(result.fault, c.fault);
    EXPECT_TRUE(sameBytes(untouched, fresh_)) << c.fault;
  }
}

TEST_F(StateFile, AbsentFileIsAFirstRun) {
  Series series = fresh_;
  EXPECT_EQ(loadSingle(path_, settings_, series).kind, LoadResult::Kind::absent);
  KeyedBands keys(fresh_, 10);
  EXPECT_EQ(loadKeyed(path_, settings_, keys).kind, LoadResult::Kind::absent);
}

TEST_F(StateFile, SingleSeriesComesBackByteForByte) {
  const Series saved = seriesAfter(500);
  ASSERT_EQ(saveSingle(path_, settings_, saved), "");
  EXPECT_EQ(access((path_ + ".tmp").c_str(), F_OK), -1);
  EXPECT_EQ(bytes().size(), kStateHeaderSize + sizeof(Series));
  Series loaded = fresh_;
  ASSERT_EQ(loadSingle(path_, settings_, loaded).kind, LoadResult::Kind::loaded);
  EXPECT_TRUE(sameBytes(loaded, saved));
}

TEST_F(StateFile, KeyedSeriesComeBackInTheirOrder) {
  KeyedBands keys(fresh_, 10);
  for (int i = 0; i < 300; ++i) takeNumber(keys.seriesOf("key" + std::to_string(i % 7)), i % 13);
  takeNumber(keys.seriesOf("key3"), 4);
  ASSERT_EQ(saveKeyed(path_, settings_, keys), "");
  KeyedBands loaded(fresh_, 10);
  ASSERT_EQ(loadKeyed(path_, settings_, loaded).kind, LoadResult::Kind::loaded);
  std::string savedOrder;
  std::string loadedOrder;
  keys.visitOldestFirst([&](std::string_view key, const Series&) { savedOrder += key; });
  loaded.visitOldestFirst([&](std::string_view key, const Series& series) {
    loadedOrder += key;
    Series* original = nullptr;
    keys.visitOldestFirst([&](std::string_view k, const Series& s) {
      if (k == key) original = const_cast<Series*>(&s);
    });
    ASSERT_NE(original, nullptr);
    EXPECT_TRUE(sameBytes(series, *original)) << key;
  });
  EXPECT_EQ(loadedOrder, savedOrder);
}

// Every cut, and flipped bytes throughout: refused with one line, the file as it was.
TEST_F(StateFile, DamagedFilesAreRefusedAndLeftAlone) {
  KeyedBands keys(fresh_, 10);
  for (int i = 0; i < 40; ++i) takeNumber(keys.seriesOf(i % 2 == 0 ? "a" : "bb"), i);
  for (const bool keyed : {false, true}) {
    const std::string saved = keyed ? (saveKeyed(path_, settings_, keys), bytes())
                                    : (saveSingle(path_, settings_, seriesAfter(40)), bytes());
    ASSERT_GT(saved.size(), kStateHeaderSize);
    const auto load = [&]() {
      if (keyed) {
        KeyedBands into(fresh_, 10);
        return loadKeyed(path_, settings_, into);
      }
      Series into = fresh_;
      return loadSingle(path_, settings_, into);
    };
    for (std::size_t cut = 0; cut < saved.size(); ++cut) {
      put(saved.substr(0, cut));
      const LoadResult result = load();
      ASSERT_EQ(result.kind, LoadResult::Kind::refused) << "cut at " << cut;
      ASSERT_EQ(result.fault.find('\n'), std::string::npos);
      ASSERT_EQ(bytes(), saved.substr(0, cut));
    }
    put(saved + "x");
    EXPECT_EQ(load().kind, LoadResult::Kind::refused);
    // Each byte of the header, then every 61st of the body.
    for (std::size_t at = 0; at < saved.size(); at += at < kStateHeaderSize ? 1 : 61) {
      std::string flipped = saved;
      flipped[at] = static_cast<char>(flipped[at] ^ 0x10);
      put(flipped);
      ASSERT_EQ(load().kind, LoadResult::Kind::refused) << "flipped at " << at;
    }
    put(saved);
    EXPECT_EQ(load().kind, LoadResult::Kind::loaded);
  }
}

// The center is kept in the header by its number: saved with one, a state
// loads with it alone.
TEST_F(StateFile, TheCenterIsASettingOfTheState) {
  Settings fixed = settings_;
  fixed.center = Center::ar;
  Series series = fresh_;
  series.predictor = *makeAdaptiveBand(fixed);
  for (int i = 0; i < 10; ++i) takeNumber(series, (i * 37) % 101);
  clearPadding(series);  // as a save writes it
  ASSERT_EQ(saveSingle(path_, fixed, series), "");
  EXPECT_EQ(static_cast<unsigned char>(bytes()[40]), index(Center::ar));
  Series loaded = fresh_;
  EXPECT_EQ(loadSingle(path_, fixed, loaded).kind, LoadResult::Kind::loaded);
  EXPECT_TRUE(sameBytes(loaded, series));
  const LoadResult other = loadSingle(path_, settings_, loaded);
  EXPECT_EQ(other.kind, LoadResult::Kind::refused);
  EXPECT_NE(other.fault.find("was saved with coverage 0.9, center ar, decimals 2"),
            std::string::npos)
      << other.fault;
}

TEST_F(StateFile, ForeignNewerOtherKindAndOtherOptionsAreNamed) {
  ASSERT_EQ(saveSingle(path_, settings_, seriesAfter(10)), "");
  const std::string saved = bytes();
  Series series = fresh_;
  KeyedBands keys(fresh_, 10);

  EXPECT_NE(loadKeyed(path_, settings_, keys).fault.find("holds a single series (no --keyed)"),
            std::string::npos);
  EXPECT_NE(loadSingle(path_, {0.95, std::nullopt, {}, 2}, series)
                .fault.find("was saved with coverage 0.9"),
            std::string::npos);
  EXPECT_NE(loadSingle(path_, {0.9, std::nullopt, {}, 3}, series)
                .fault.find("decimals 2, seasons none, not"),
            std::string::npos);

  Settings seasonal = settings_;
  seasonal.seasons = *readSeasons("24,365.25:3").value;
  EXPECT_NE(loadSingle(path_, seasonal, series)
                .fault.find("seasons none, not coverage 0.9, center auto, decimals 2, seasons "
                            "24:12,365.25:3"),
            std::string::npos);

  std::string newer = saved;
  newer[8] = static_cast<char>(kStateVersion + 1);  // the version
  put(newer);
  EXPECT_NE(loadSingle(path_, settings_, series)
                .fault.find("newer adaptband (state version " + std::to_string(kStateVersion + 1)),
            std::string::npos);
  put("#!/bin/sh\necho this is no state\n" + std::string(100, ' '));
  EXPECT_EQ(loadSingle(path_, settings_, series).fault,
            "state file " + path_ + " is not a state file of adaptband; left as it is");
}

// Files whose checksum holds but whose bytes this adaptband never writes:
// a key twice (the second would overwrite the first, and a state saved again
// would lose one), bytes between the header's fields.
TEST_F(StateFile, WhatNoSaveWritesIsRefusedThoughItsChecksumHolds) {
  KeyedBands keys(fresh_, 10);
  takeNumber(keys.seriesOf("ab"), 1);
  takeNumber(keys.seriesOf("cd"), 2);
  ASSERT_EQ(saveKeyed(path_, settings_, keys), "");
  const std::string saved = bytes();
  put(resummed(saved));
  KeyedBands same(fresh_, 10);
  ASSERT_EQ(loadKeyed(path_, settings_, same).kind, LoadResult::Kind::loaded)
      << "the checksum recomputed is the one saved";

  std::string twice = saved;
  // The second key, after the first key's length, bytes and series and its own length.
  const std::size_t second = kStateHeaderSize + 4 + 2 + sizeof(Series) + 4;
  ASSERT_EQ(twice.substr(second, 2), "cd");
  twice.replace(second, 2, "ab");
  put(resummed(twice));
  KeyedBands into(fresh_, 10);
  EXPECT_EQ(loadKeyed(path_, settings_, into).fault,
            "state file " + path_ + " is corrupt (the key \"ab\" twice); left as it is");

  for (const std::size_t between : {76u, 115u}) {
    std::string stray = saved;
    stray[between] = 1;
    put(resummed(stray));
    KeyedBands other(fresh_, 10);
    EXPECT_EQ(loadKeyed(path_, settings_, other).fault,
              "state file " + path_ +
                  " is corrupt (its header holds bytes where zeros belong); left as it is")
        << between;
  }
}

// Where a field of a series lies within its bytes.
std::size_t placeIn(const Series& series, const void* field) {
  return static_cast<std::size_t>(static_cast<const char*>(field) -
                                  reinterpret_cast<const char*>(&series));
}

// A series damaged before its checksum was taken: refused with one line
// naming it (and its key), the file as it was and the series loaded into
// untouched; a file whose checksum fails as well is told by its checksum.
TEST_F(StateFile, AnUnsoundSeriesIsRefusedThoughItsChecksumHolds) {
  const Series used = seriesAfter(40);
  const std::size_t flagAt = placeIn(used, &used.answeredOnce);
  const std::size_t countAt = placeIn(used, &used.predictor.ar.sinceSolve);
  ASSERT_EQ(saveSingle(path_, settings_, used), "");
  const std::string saved = bytes();
  const std::string unsound =
      "state file " + path_ + " holds a series that this adaptband cannot have written";
  for (const std::size_t at : {flagAt, countAt}) {
    std::string damaged = saved;
    damaged[kStateHeaderSize + at] = 9;
    put(resummed(damaged));
    Series into = fresh_;
    EXPECT_EQ(loadSingle(path_, settings_, into).fault, unsound + "; left as it is") << at;
    EXPECT_TRUE(sameBytes(into, fresh_));
    EXPECT_EQ(bytes(), resummed(damaged));
    put(damaged);
    EXPECT_EQ(loadSingle(path_, settings_, into).fault,
              "state file " + path_ + " is corrupt (its checksum does not match); left as it is");
  }

  KeyedBands keys(fresh_, 10);
  for (int i = 0; i < 60; ++i) takeNumber(keys.seriesOf(i % 3 == 0 ? "ab" : "cd"), i * 7);
  ASSERT_EQ(saveKeyed(path_, settings_, keys), "");
  // The second key's series, after the first's length, key and series and its own length and key.
  std::string damaged = bytes();
  const std::size_t second = kStateHeaderSize + 4 + 2 + sizeof(Series) + 4;
  ASSERT_EQ(damaged.substr(second, 2), "cd");
  damaged[second + 2 + countAt] = 9;
  put(resummed(damaged));
  KeyedBands into(fresh_, 10);
  EXPECT_EQ(loadKeyed(path_, settings_, into).fault, unsound + " (key \"cd\"); left as it is");
  EXPECT_EQ(bytes(), resummed(damaged));
}

// Bytes a tool put together from a series of other options, under a
// header of these: the header agrees, the series does not.
TEST_F(StateFile, ASeriesOfOtherOptionsIsRefused) {
  Settings seasonal = settings_;
  seasonal.seasons = *readSeasons("24").value;
  ASSERT_EQ(saveSingle(path_, seasonal, seriesAfter(30)), "");
  Series into = fresh_;
  EXPECT_EQ(loadSingle(path_, seasonal, into).fault,
            "state file " + path_ +
                " holds a series that this adaptband cannot have written; left as it is");
  Series right;
  right.predictor = *makeAdaptiveBand({0.9, std::nullopt, seasonal.seasons});
  clearPadding(right);
  for (int i = 0; i < 30; ++i) takeNumber(right, i % 24);
  ASSERT_EQ(saveSingle(path_, seasonal, right), "");
  EXPECT_EQ(loadSingle(path_, seasonal, into).kind, LoadResult::Kind::loaded);
  EXPECT_TRUE(sameBytes(into, right));
}

// The names in the folder, but for . and ..
std::vector<std::string> namesIn(const std::string& folder) {
  std::vector<std::string> names;
  DIR* listing = opendir(folder.c_str());
  if (listing == nullptr) return names;
  while (const dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  (void)closedir(listing);
  std::sort(names.begin(), names.end());
  return names;
}

// A write that fails part way (a file size limit stands for a full disk):
// the old state stays, whole, and no temporary file is left.
TEST_F(StateFile, AFailedSaveLeavesTheOldState) {
  ASSERT_EQ(saveSingle(path_, settings_, seriesAfter(10)), "");
  const std::string before = bytes();
  KeyedBands keys(fresh_, 100);
  for (int i = 0; i < 300; ++i) takeNumber(keys.seriesOf("key" + std::to_string(i % 50)), i);
  struct rlimit old {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  const auto xfsz = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  small.rlim_cur = 3 * sizeof(Series);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const std::string fault = saveKeyed(path_, settings_, keys);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);
  (void)signal(SIGXFSZ, xfsz);
  EXPECT_EQ(fault.rfind("cannot write " + path_ + ".tmp.", 0), 0u) << fault;
  EXPECT_NE(fault.find(std::strerror(EFBIG)), std::string::npos) << fault;
  EXPECT_EQ(bytes(), before);
  EXPECT_EQ(namesIn(folder_), std::vector<std::string>{"state"});
}

// The temporary file is made new under a name of its own: a link, a FIFO
// or a file at FILE.tmp (where an older adaptband wrote, or someone set a
// trap) is neither followed, nor waited on, nor touched.
TEST_F(StateFile, ASaveTouchesNothingButTheStateFile) {
  const std::string victim = folder_ + "/victim";
  std::ofstream(victim) << "keep\n";
  ASSERT_EQ(symlink("victim", (path_ + ".tmp").c_str()), 0);
  ASSERT_EQ(saveSingle(path_, settings_, seriesAfter(10)), "");
  ASSERT_EQ(unlink((path_ + ".tmp").c_str()), 0);
  ASSERT_EQ(mkfifo((path_ + ".tmp").c_str(), 0600), 0);
  ASSERT_EQ(saveSingle(path_, settings_, seriesAfter(20)), "");
  Series loaded = fresh_;
  ASSERT_EQ(loadSingle(path_, settings_, loaded).kind, LoadResult::Kind::loaded);
  EXPECT_TRUE(sameBytes(loaded, seriesAfter(20)));
  std::ifstream in(victim);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep\n");
  struct stat status {};
  ASSERT_EQ(lstat(path_.c_str(), &status), 0);
  EXPECT_TRUE(S_ISREG(status.st_mode));
  EXPECT_EQ(namesIn(folder_), (std::vector<std::string>{"state", "state.tmp", "victim"}));
  (void)unlink((path_ + ".tmp").c_str());
  (void)unlink(victim.c_str());
}

// A save keeps the mode the state file was given; a new one takes the
// umask's.
TEST_F(StateFile, ASaveKeepsTheFilesMode) {
  ASSERT_EQ(saveSingle(path_, settings_, seriesAfter(10)), "");
  for (const mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{0444}}) {
    ASSERT_EQ(chmod(path_.c_str(), mode), 0);
    ASSERT_EQ(saveSingle(path_, settings_, seriesAfter(20)), "");
    struct stat status {};
    ASSERT_EQ(stat(path_.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, mode);
  }
}

// A FILE that is a link or not a regular file is refused at loading with
// one line, without waiting on it, and never saved over.
TEST_F(StateFile, ALinkOrAFifoAsTheStateIsRefused) {
  const std::string target = folder_ + "/target";
  ASSERT_EQ(saveSingle(target, settings_, seriesAfter(10)), "");
  std::ifstream in(target, std::ios::binary);
  const std::string saved(std::istreambuf_iterator<char>(in), {});
  ASSERT_EQ(symlink("target", path_.c_str()), 0);
  Series into = fresh_;
  EXPECT_EQ(loadSingle(path_, settings_, into).fault,
            "state file " + path_ +
                " is a symbolic link (give the path of the file itself); left as it is");
  EXPECT_EQ(saveSingle(path_, settings_, seriesAfter(20)),
            "cannot save the state to " + path_ + ": it is a symbolic link");
  ASSERT_EQ(unlink(path_.c_str()), 0);
  ASSERT_EQ(mkfifo(path_.c_str(), 0600), 0);
  KeyedBands keys(fresh_, 10);
  EXPECT_EQ(loadKeyed(path_, settings_, keys).fault,
            "state file " + path_ + " is not a regular file; left as it is");
  EXPECT_EQ(saveKeyed(path_, settings_, keys),
            "cannot save the state to " + path_ + ": it is not a regular file");
  std::ifstream again(target, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(again), {}), saved);
  (void)unlink(target.c_str());
}

// The checksum of the states of a fixed run, single and keyed, under each
// layout number: the bytes of a state change only with the layout.
struct LayoutDigests {
  std::uint32_t layout;
  std::uint64_t single;
  std::uint64_t keyed;
};
constexpr LayoutDigests kLayoutDigests[] = {
    // The empty center's value saved as zeros (series_bytes.cc): before,
    // what the memory held there, which varied with the build.
    {10, 10716561241347579311u, 14132335334460818929u},
};

TEST_F(StateFile, TheBytesOfAStateChangeOnlyWithTheLayoutNumber) {
  ASSERT_EQ(saveSingle(path_, settings_, seriesAfter(700)), "");
  const std::string single = bytes();
  if (const char* dump = getenv("DUMP_STATE")) std::ofstream(dump, std::ios::binary) << single;
  KeyedBands keys(fresh_, 10);
  for (int i = 0; i < 900; ++i) {
    takeNumber(keys.seriesOf("key" + std::to_string(i % 7)), (i * 53) % 211 + (i % 24) * 9);
  }
  ASSERT_EQ(saveKeyed(path_, settings_, keys), "");
  const std::string keyed = bytes();
  const auto digest = [](const std::string& file) {
    return stateChecksum(reinterpret_cast<const unsigned char*>(file.data()), file.size());
  };
  const LayoutDigests now{kStateLayout, digest(single), digest(keyed)};
  const LayoutDigests* known = nullptr;
  for (const LayoutDigests& row : kLayoutDigests) {
    if (row.layout == kStateLayout) known = &row;
  }
  ASSERT_NE(known, nullptr) << "layout " << kStateLayout << " has no row in kLayoutDigests: add {"
                            << now.layout << ", " << now.single << "u, " << now.keyed
                            << "u} and stored states of it in tests/answers/states/";
  EXPECT_TRUE(known->single == now.single && known->keyed == now.keyed)
      << "the bytes of a state changed under layout " << kStateLayout
      << ": bump kStateLayout in state_file.h, add its row {" << kStateLayout + 1 << ", "
      << now.single << "u, " << now.keyed
      << "u} to kLayoutDigests and stored states of it in tests/answers/states/ (answer_cases.py "
         "--save)";
}

// Version 3: the checkpoint after the header, under the checksum; back
// with the keys, and told by readCheckpoint whatever the options.
TEST_F(StateFile, CheckpointComesBackWithTheKeys) {
  KeyedBands keys(fresh_, 10);
  for (int i = 0; i < 50; ++i) takeNumber(keys.seriesOf(i % 3 == 0 ? "a" : "bb"), i % 11);
  ASSERT_EQ(saveKeyed(path_, settings_, keys, {true, "4711"}), "");
  const std::string saved = bytes();
  EXPECT_EQ(saved[8], '\x03');
  EXPECT_EQ(saved.substr(kStateHeaderSize, 8), std::string("\x04\0\0\0"
                                                           "4711",
                                                           8));
  Checkpoint checkpoint{true, "stale"};
  KeyedBands loaded(fresh_, 10);
  ASSERT_EQ(loadKeyed(path_, settings_, loaded, &checkpoint).kind, LoadResult::Kind::loaded);
  EXPECT_EQ(checkpoint.field, "4711");
  EXPECT_EQ(loaded.size(), 2u);
  ASSERT_EQ(saveKeyed(path_, settings_, loaded, checkpoint), "");
  EXPECT_EQ(bytes(), saved) << "loaded and saved again, the same bytes";

  const CheckpointRead read = readCheckpoint(path_);
  EXPECT_EQ(read.fault, "");
  EXPECT_EQ(read.field, "4711");
  EXPECT_EQ(read.series, 2u);
  // Other options: the checkpoint is told all the same.
  Settings other = settings_;
  other.coverage = 0.5;
  KeyedBands refusedInto(fresh_, 10);
  EXPECT_EQ(loadKeyed(path_, other, refusedInto, &checkpoint).kind, LoadResult::Kind::refused);
  EXPECT_EQ(readCheckpoint(path_).field, "4711");

  // Kept but none yet (no line taken): a length of 0.
  KeyedBands empty(fresh_, 10);
  ASSERT_EQ(saveKeyed(path_, settings_, empty, {true, ""}), "");
  EXPECT_EQ(bytes().size(), kStateHeaderSize + 4);
  const CheckpointRead none = readCheckpoint(path_);
  EXPECT_EQ(none.fault, "");
  EXPECT_EQ(none.field, "");
  EXPECT_EQ(none.series, 0u);
}

// A state saved without a checkpoint is of version 2, as before, and loads
// into a run with a checkpoint or without; one of version 3 only into a
// run that keeps the checkpoint.
TEST_F(StateFile, VersionTwoStillLoadsAndVersionThreeNeedsTheCheckpoint) {
  KeyedBands keys(fresh_, 10);
  takeNumber(keys.seriesOf("ab"), 1);
  ASSERT_EQ(saveKeyed(path_, settings_, keys), "");
  EXPECT_EQ(bytes()[8], '\x02');
  EXPECT_EQ(bytes().size(), kStateHeaderSize + 4 + 2 + sizeof(Series));
  KeyedBands plain(fresh_, 10);
  EXPECT_EQ(loadKeyed(path_, settings_, plain).kind, LoadResult::Kind::loaded);
  Checkpoint checkpoint{true, ""};
  KeyedBands kept(fresh_, 10);
  EXPECT_EQ(loadKeyed(path_, settings_, kept, &checkpoint).kind, LoadResult::Kind::loaded);
  EXPECT_EQ(checkpoint.field, "");
  const CheckpointRead read = readCheckpoint(path_);
  EXPECT_EQ(read.fault, "");
  EXPECT_EQ(read.field, "");
  EXPECT_EQ(read.series, 1u);

  ASSERT_EQ(saveKeyed(path_, settings_, keys, {true, "9"}), "");
  KeyedBands without(fresh_, 10);
  EXPECT_EQ(loadKeyed(path_, settings_, without).fault,
            "state file " + path_ +
                " records a checkpoint (it was saved with --checkpoint-field): resume it with "
                "--checkpoint-field, or the checkpoint would be lost; left as it is");
  EXPECT_EQ(without.size(), 0u);
}

// Every cut of a state with a checkpoint, a checkpoint too long for any
// save, a flipped byte in the checkpoint: refused by the load and by
// readCheckpoint alike.
TEST_F(StateFile, DamagedCheckpointsAreRefused) {
  KeyedBands keys(fresh_, 10);
  takeNumber(keys.seriesOf("ab"), 1);
  ASSERT_EQ(saveKeyed(path_, settings_, keys, {true, "123"}), "");
  const std::string saved = bytes();
  for (std::size_t cut = 0; cut < saved.size(); cut += cut < kStateHeaderSize + 16 ? 1 : 97) {
    put(saved.substr(0, cut));
    Checkpoint checkpoint{true, ""};
    KeyedBands into(fresh_, 10);
    EXPECT_EQ(loadKeyed(path_, settings_, into, &checkpoint).kind, LoadResult::Kind::refused)
        << cut;
    EXPECT_NE(readCheckpoint(path_).fault, "") << cut;
    EXPECT_EQ(checkpoint.field, "") << cut;
  }
  std::string flipped = saved;
  flipped[kStateHeaderSize + 5] = '7';
  put(flipped);
  EXPECT_EQ(readCheckpoint(path_).fault,
            "state file " + path_ + " is corrupt (its checksum does not match); left as it is");
  std::string tooLong = saved;
  tooLong[kStateHeaderSize] = '\0';
  tooLong[kStateHeaderSize + 1] = '\x01';  // 256 bytes
  put(resummed(tooLong));
  EXPECT_EQ(readCheckpoint(path_).fault,
            "state file " + path_ + " is corrupt (a checkpoint of 256 bytes); left as it is");
  (void)unlink(path_.c_str());
  EXPECT_EQ(readCheckpoint(path_).fault,
            "cannot open the state file " + path_ + ": No such file or directory");
}

}  // namespace
}  // namespace adaptband
