// Fuzzes the loading of adaptband's state files: any bytes, as a file of a
// single series or of keyed series, are loaded or refused with one line,
// never anything worse (the sanitizers end the run on undefined behaviour),
// a state loaded saves back as the same bytes but for the padding (saved
// as zeros: saved once more, the very same), and every series loaded
// then takes numbers (the extremes among them) without undefined behaviour:
// what the check of soundness lets through is a state the rule can run
// from. Byte 0 picks: bit 0 keyed, bit 1 the checksum set right before
// loading (so that the fuzzer reaches what lies behind it), bit 2 the
// options of the run; the rest is the file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "adaptband/monitor/keyed_bands.h"
#include "adaptband/monitor/series.h"
#include "adaptband/monitor/state_file.h"
#include "stream/number.h"

namespace {

using adaptband::LoadResult;

// The options a run loads with: the defaults, and others of every kind.
adaptband::Settings settingsOf(bool other) {
  adaptband::Settings settings{0.9, std::nullopt, {}, -1};
  if (other) {
    settings = {0.95, adaptband::Center::seasonal, *adaptband::readSeasons("24,168:3").value, 2};
  }
  return settings;
}

std::string folder() {
  const char* tmp = std::getenv("TMPDIR");
  return access("/dev/shm", W_OK) == 0 ? "/dev/shm" : tmp != nullptr ? tmp : "/tmp";
}

void put(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out.flush()) std::abort();
}

std::string bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "state_file_fuzz: %s\n", what);
  std::abort();
}

// A few numbers, the 64-bit limits among them, and bands that hold them.
void takeNumbers(adaptband::Series& series) {
  constexpr stream::Number kNumbers[] = {0, 1, stream::kNumberMax, stream::kNumberMin, -7, 12};
  for (const stream::Number y : kNumbers) {
    const stream::Band band = adaptband::takeNumber(series, y).band;
    check(band.lower <= band.upper, "a band upside down");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool keyed = (data[0] & 1) != 0;
  const bool resum = (data[0] & 2) != 0;
  const adaptband::Settings settings = settingsOf((data[0] & 4) != 0);
  std::string file(reinterpret_cast<const char*>(data + 1), size - 1);
  if (resum && file.size() >= adaptband::kStateHeaderSize) {
    const std::uint64_t sum =
        adaptband::stateChecksum(reinterpret_cast<const unsigned char*>(file.data()), file.size());
    std::memcpy(&file[adaptband::kStateHeaderSize - 8], &sum, 8);
  }
  static const std::string path = folder() + "/state_file_fuzz." + std::to_string(getpid());
  static const std::string again = path + ".again";
  put(path, file);

  static const adaptband::Series fresh = [] {
    adaptband::Series series;
    series.predictor = *adaptband::makeAdaptiveBand(0.9, std::nullopt);
    return series;
  }();
  adaptband::Series single = fresh;
  adaptband::KeyedBands keys(fresh, SIZE_MAX);
  const LoadResult result = keyed ? adaptband::loadKeyed(path, settings, keys)
                                  : adaptband::loadSingle(path, settings, single);
  check(result.kind != LoadResult::Kind::absent, "a file that exists read as absent");
  check(bytesOf(path) == file, "the file changed by loading");
  if (result.kind == LoadResult::Kind::refused) {
    check(!result.fault.empty() && result.fault.find('\n') == std::string::npos,
          "a refusal not one line");
  } else {
    check(result.fault.empty(), "a fault with a load");
    const std::string fault = keyed ? adaptband::saveKeyed(again, settings, keys)
                                    : adaptband::saveSingle(again, settings, single);
    check(fault.empty(), "the state loaded could not be saved");
    // The same bytes but for the padding, saved as zeros: of the same
    // size, and loaded and saved once more, the very same bytes.
    const std::string saved = bytesOf(again);
    check(saved.size() == file.size(), "the state loaded saves as other bytes");
    if (saved != file) {
      adaptband::Series singleAgain = fresh;
      adaptband::KeyedBands keysAgain(fresh, SIZE_MAX);
      const LoadResult reloaded = keyed ? adaptband::loadKeyed(again, settings, keysAgain)
                                        : adaptband::loadSingle(again, settings, singleAgain);
      check(reloaded.kind == LoadResult::Kind::loaded, "a state saved is refused");
      const std::string fault2 = keyed ? adaptband::saveKeyed(again, settings, keysAgain)
                                       : adaptband::saveSingle(again, settings, singleAgain);
      check(fault2.empty() && bytesOf(again) == saved, "the state loaded saves as other bytes");
    }
    if (keyed) {
      std::vector<std::string> loaded;
      keys.visitOldestFirst(
          [&loaded](std::string_view key, const adaptband::Series&) { loaded.emplace_back(key); });
      for (const std::string& key : loaded) takeNumbers(keys.seriesOf(key));
    } else {
      takeNumbers(single);
    }
  }
  (void)unlink(path.c_str());
  (void)unlink(again.c_str());
  return 0;
}
