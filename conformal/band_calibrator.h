// BandCalibrator: widens or narrows any band, one number at a time, so that
// it holds the next number a chosen share of the time, whatever the numbers.
//
// Each side of the raw band has an offset tracked online in units of a
// scale (a running mean of the raw band's half-width plus how far the
// number fell outside it); a miss on a side pushes that side out, a hold
// pulls it in. The bound, for every sequence of raw bands and numbers and
// every length T, with alpha' the tracked miscoverage (alpha = 1 - coverage
// rounded to a multiple of 2^-39, so |alpha' - alpha| <= 2^-40):
//
//   misses among the first T answers <= alpha' T + kMissAllowance
//
// with kMissAllowance = 2 (kWidenLimit / kStep + 1) = 50. The proof is
// beside the update in band_calibrator.cc.
#ifndef CONFORMAL_BAND_CALIBRATOR_H_
#define CONFORMAL_BAND_CALIBRATOR_H_

#include <cstdint>
#include <optional>

#include "stream/band.h"
#include "stream/number.h"

namespace conformal {

// The tracker works in ticks: a miss adds kTicksPerMiss - holdTicks to a
// side's count, a hold subtracts holdTicks, so the sums are exact integers.
constexpr std::int64_t kTicksPerMiss = std::int64_t{1} << 40;
// The step: one miss moves a side's offset by (1 - alpha/2) kStep scales.
constexpr double kStep = 0.125;
// Offsets at or beyond kWidenLimit scales hold the side at its 64-bit limit;
// below -kNarrowLimit a side counts as missed whatever the number.
constexpr double kWidenLimit = 3;
constexpr double kNarrowLimit = 1;
constexpr std::int64_t kWidenTicks = 24 * kTicksPerMiss;  // kWidenLimit / kStep misses
constexpr std::int64_t kNarrowTicks = 8 * kTicksPerMiss;  // kNarrowLimit / kStep misses
// The offset of one tick, in scales: kStep / kTicksPerMiss.
constexpr double kTickOffset = 0x1p-43;
// The misses beyond alpha' T the bound allows: 2 (kWidenTicks / kTicksPerMiss + 1).
constexpr std::int64_t kMissAllowance = 50;

// How the scale follows the stream: an exponentially weighted mean with this
// weight on the newest value, each value capped at kScaleCap times the scale.
constexpr double kScaleWeight = 1.0 / 32;
constexpr double kScaleCap = 16;

struct SideTracker {
  std::int64_t ticks = 0;  // the offset is ticks * kTickOffset scales
};

struct BandCalibrator {
  std::int64_t holdTicks = 0;  // round(alpha/2 * kTicksPerMiss)
  SideTracker lower;
  SideTracker upper;
  double scale = 0;     // the running mean; the answer uses max(1, scale)
  bool scaled = false;  // whether a number has been observed
};

// A calibrator aiming at this coverage; nothing unless 0 < coverage < 1.
std::optional<BandCalibrator> makeBandCalibrator(double coverage);

// The miscoverage tracked, alpha' = 2 holdTicks / kTicksPerMiss.
double trackedMiscoverage(const BandCalibrator& calibrator);

// The band to answer for a raw band: each side moved out by its offset (in
// when negative, never past the raw band's other side), lower rounded down,
// upper up, held at the 64-bit limits; where the sides would cross, both
// are their midpoint rounded down. A raw band with lower above upper is
// taken with its bounds swapped.
stream::Band calibratedBand(const BandCalibrator& calibrator, stream::Band raw);

// Whether a side counts as missed by y, given the band that was answered.
bool lowerMissed(const BandCalibrator& calibrator, stream::Band answered, stream::Number y);
bool upperMissed(const BandCalibrator& calibrator, stream::Band answered, stream::Number y);

// Learns from the number y that followed the raw band: updates both offsets
// and the scale. The raw band is the same one calibratedBand was given.
void observe(BandCalibrator& calibrator, stream::Band raw, stream::Number y);

}  // namespace conformal

#endif  // CONFORMAL_BAND_CALIBRATOR_H_
