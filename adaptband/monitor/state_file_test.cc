#include "adaptband/monitor/state_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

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

bool sameBytes(const Series& a, const Series& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The file with its checksum made right again.
std::string resummed(std::string file) {
  const std::uint64_t sum =
      stateChecksum(reinterpret_cast<const unsigned char*>(file.data()), file.size());
  std::memcpy(&file[kStateHeaderSize - 8], &sum, 8);
  return file;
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
  for (int i = 0; i < 30; ++i) takeNumber(right, i % 24);
  ASSERT_EQ(saveSingle(path_, seasonal, right), "");
  EXPECT_EQ(loadSingle(path_, seasonal, into).kind, LoadResult::Kind::loaded);
  EXPECT_TRUE(sameBytes(into, right));
}

TEST_F(StateFile, AFailedSaveLeavesTheOldState) {
  ASSERT_EQ(saveSingle(path_, settings_, seriesAfter(10)), "");
  const std::string before = bytes();
  // The temporary file cannot be made: a folder stands in its way.
  ASSERT_EQ(mkdir((path_ + ".tmp").c_str(), 0700), 0);
  EXPECT_NE(saveSingle(path_, settings_, seriesAfter(20)).find("cannot create"), std::string::npos);
  EXPECT_EQ(bytes(), before);
  ASSERT_EQ(rmdir((path_ + ".tmp").c_str()), 0);
}

}  // namespace
}  // namespace adaptband
