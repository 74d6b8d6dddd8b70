// Fuzzes adaptband's rule and the shared calibrator on runs of arbitrary
// Numbers: no undefined behaviour (the sanitizers end the run on any), every
// answer ordered, and the calibrator's bound on misses after every number.
// Byte 0 picks the coverage, byte 1 the center (auto or one of them); then
// each Number is one byte giving its width (1, 2, 4 or 8 bytes, low bits)
// and whether the calibrator's raw band around it is a point, the whole
// range, or the next Number (high bits), followed by the Number itself,
// sign-extended, little-endian.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "adaptband/rule/adaptive_band.h"
#include "conformal/band_calibrator.h"
#include "stream/number.h"

namespace {

using stream::Band;
using stream::Number;

constexpr double kCoverages[] = {0.5, 0.9, 0.99, 0.01, 0.999999, 0.8, 0.95, 1e-9};
constexpr std::size_t kLongestRun = 256;

struct Reader {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;

  std::optional<std::uint8_t> byte() {
    if (at >= size) return std::nullopt;
    return data[at++];
  }

  // A Number of 1, 2, 4 or 8 bytes, sign-extended from its top byte.
  std::optional<Number> number(unsigned widthCode) {
    const std::size_t width = std::size_t{1} << (widthCode % 4);
    if (at + width > size) return std::nullopt;
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < width; ++i) bits |= std::uint64_t{data[at + i]} << (8 * i);
    at += width;
    const unsigned unused = static_cast<unsigned>(64 - 8 * width);
    const std::uint64_t sign = std::uint64_t{1} << (63 - unused);
    if (unused != 0) bits = ((bits & ((sign << 1) - 1)) ^ sign) - sign;
    return static_cast<Number>(bits);
  }
};

[[noreturn]] void fail(const char* what, std::size_t position, Band band) {
  std::fprintf(stderr, "%s at number %zu: %lld %lld\n", what, position,
               static_cast<long long>(band.lower), static_cast<long long>(band.upper));
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader reader{data, size};
  const std::optional<std::uint8_t> coverageByte = reader.byte();
  const std::optional<std::uint8_t> centerByte = reader.byte();
  if (!coverageByte || !centerByte) return 0;
  const double coverage = kCoverages[*coverageByte % 8];
  const int centerCode = *centerByte % (adaptband::kCenters + 1);
  const std::optional<adaptband::Center> center =
      centerCode == adaptband::kCenters
          ? std::nullopt
          : std::optional<adaptband::Center>(static_cast<adaptband::Center>(centerCode));
  // The center byte's top bits choose the seasons told (none below 32).
  const char* const kSeasons[] = {"", "12", "24,168", "2,3:1,1440:3,10080"};
  adaptband::Settings options;
  options.coverage = coverage;
  options.center = center;
  const char* const seasons = kSeasons[(*centerByte >> 5) & 3];
  if (*seasons != '\0')
    options.seasons = adaptband::readSeasons(seasons).value.value_or(adaptband::SeasonList{});
  adaptband::AdaptiveBand predictor = adaptband::makeAdaptiveBand(options).value();
  conformal::BandCalibrator calibrator = conformal::makeBandCalibrator(coverage).value();

  Band answer;
  __int128 misses = 0;
  for (std::size_t position = 0; position < kLongestRun; ++position) {
    const std::optional<std::uint8_t> code = reader.byte();
    if (!code) break;
    const std::optional<Number> y = reader.number(*code);
    if (!y) break;

    // The calibrator alone, around raw bands of every kind.
    Band raw{*y, *y};
    if ((*code >> 2) % 3 == 1) raw = {stream::kNumberMin, stream::kNumberMax};
    if ((*code >> 2) % 3 == 2) {
      const std::optional<Number> other = reader.number(*code >> 4);
      if (!other) break;
      raw = {*other, *y};
    }
    const Band calibrated = calibrator.calibratedBand(raw);
    if (calibrated.lower > calibrated.upper)
      fail("calibrator: lower above upper", position, calibrated);
    const std::optional<std::uint8_t> next = reader.byte();
    const Number outcome = next ? stream::saturatingAdd(*y, static_cast<std::int8_t>(*next)) : *y;
    misses += stream::holds(calibrated, outcome) ? 0 : 1;
    calibrator.observe(raw, outcome);
    const __int128 t = static_cast<__int128>(position) + 1;
    if (conformal::kTicksPerMiss * misses >
        2 * calibrator.holdTicks() * t + calibrator.missAllowance() * conformal::kTicksPerMiss) {
      fail("calibrator: misses beyond the bound", position, calibrated);
    }

    // The predictor.
    answer = adaptband::nextBand(predictor, *y);
    if (answer.lower > answer.upper) fail("adaptband: lower above upper", position, answer);
    if (position == 0 && answer != adaptband::firstBand(*y))
      fail("adaptband: first answer", 0, answer);
  }
  return 0;
}
