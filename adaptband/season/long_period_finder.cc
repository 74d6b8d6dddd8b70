#include "adaptband/season/long_period_finder.h"

#include <cmath>

namespace adaptband {
namespace {

constexpr double kQuantum = 16;  // ring units a scale
constexpr double kLargestUnit = 127;
constexpr double kStepWeight = 1.0 / config::kLongStepSpan;
constexpr std::uint32_t kHeldBelow = 1u << 31;
constexpr std::uint32_t kHeldStep = 1u << 30;
// A peak shows twice in the ring, and is at least kLongShortestLag blocks out
// (a shorter one is found to a fraction of a block at a finer size).
constexpr int kLongestLag = kBlocksKept / 2;
constexpr int kLagsSummed = 40;  // at least kLongestLag + 2, a multiple of 8
static_assert(kLagsSummed >= kLongestLag + 2 && kLagsSummed % 8 == 0, "the lags summed");
constexpr int kLongestExactLag = kBlocksKept - config::kLongFewestPairs - kExactLags;
// A ring is first looked at half full.
constexpr std::uint32_t kFirstLook = kBlocksKept / 2;

// The ring's differences, oldest first.
// Returns how many: all kBlocksKept once the ring is full.
int unpack(const BlockRing& ring, double (&x)[kBlocksKept]) {
  if (ring.blocks < kBlocksKept) {
    for (std::uint32_t k = 0; k < ring.blocks; ++k) x[k] = ring.ring[k];
    return static_cast<int>(ring.blocks);
  }
  for (int k = 0; k < kBlocksKept; ++k) {
    x[k] = ring.ring[(ring.blocks + static_cast<std::uint32_t>(k)) % kBlocksKept];
  }
  return kBlocksKept;
}

// The rough period of one ring (its last n), in numbers, 0 for none that
// is long:
// among the autocorrelation's local peaks that rise above kLongSeasonStrength
// of the variance and kLongProminence of it above the lowest value at a shorter
// lag, the highest, or a shorter one within kLongNearBest of it at most 0.6 of
// its lag (a season shows at its multiples too); placed between lags by the
// parabola through the peak and its neighbours.
double roughOfRing(const BlockRing& ring, int n, int size) {
  // In whole ring units, the newest first and zeros past the oldest, so
  // that every lag's products are summed in one pass of a fixed length,
  // which the compiler vectorizes. In floats, exact: every sum is a whole
  // number below 64 x 127^2 < 2^24.
  float w[kBlocksKept + kLagsSummed] = {};
  int total = 0;
  for (int j = 0; j < n; ++j) {
    const int value = ring.ring[(ring.blocks - 1u - static_cast<std::uint32_t>(j)) % kBlocksKept];
    w[j] = static_cast<float>(value);
    total += value;
  }
  float products[kLagsSummed] = {};
  for (int j = 0; j < n; ++j) {
    const float newer = w[j];
    for (int lag = 0; lag < kLagsSummed; ++lag) products[lag] += newer * w[j + lag];
  }
  // The sum of (v_k - mean)(v_{k-lag} - mean) over the pairs: the sides are
  // the sums of the newest and of the oldest n - lag.
  const double mean = static_cast<double>(total) / n;
  const int longest = std::min(kLongestLag, n / 2);
  double r[kLongestLag + 2] = {};
  int newest = total;
  int oldest = total;
  for (int lag = 0; lag <= longest + 1; ++lag) {
    if (lag > 0) {
      newest -= static_cast<int>(w[n - lag]);  // drops the oldest
      oldest -= static_cast<int>(w[lag - 1]);  // drops the newest
    }
    const int pairs = n - lag;
    r[lag] = (products[lag] - mean * (newest + oldest) + pairs * mean * mean) / pairs;
  }
  if (!(r[0] > 0)) return 0;
  // Each peak's place between lags and its height there, by the parabola
  // through it and its neighbours: a period between two lags splits its
  // peak, which must not lose to its multiple.
  double offset[kLongestLag + 1] = {};
  double height[kLongestLag + 1] = {};
  bool qualifies[kLongestLag + 1] = {};
  double lowest = r[1];
  int best = 0;
  for (int lag = 2; lag <= longest; ++lag) {
    const bool peak = r[lag] >= r[lag - 1] && r[lag] > r[lag + 1];
    const double curve = r[lag - 1] - 2 * r[lag] + r[lag + 1];
    offset[lag] =
        curve < 0 ? std::max(-0.5, std::min(0.5, 0.5 * (r[lag - 1] - r[lag + 1]) / curve)) : 0;
    height[lag] = r[lag] - 0.25 * (r[lag - 1] - r[lag + 1]) * offset[lag];
    qualifies[lag] = peak && height[lag] > config::kLongSeasonStrength * r[0] &&
                     height[lag] - lowest > config::kLongProminence * r[0];
    if (qualifies[lag] && (best == 0 || height[lag] > height[best])) best = lag;
    lowest = std::min(lowest, r[lag]);
  }
  for (bool shorter = best != 0; shorter;) {
    shorter = false;
    for (int lag = 2; 10 * lag <= config::kShorterTenths * best; ++lag) {
      if (qualifies[lag] && height[lag] >= config::kLongNearBest * height[best]) {
        best = lag;
        shorter = true;
        break;
      }
    }
  }
  if (best < config::kLongShortestLag) return 0;
  const double rough = (best + offset[best]) * blockSize(size);
  return rough >= kShortestLongPeriod ? rough : 0;
}

// The mean square difference between block means lag blocks apart, in the
// ring's units: the sum of the lag differences between them (their running
// mean already taken out: a mean over the ring would tie the gaps at lag
// and at kBlocksKept - lag).
double squaredGap(const double (&x)[kBlocksKept], int n, int lag) {
  double gap = 0;
  for (int k = 0; k < lag; ++k) gap += x[k];
  double sum = gap * gap;
  for (int k = lag; k < n; ++k) {
    gap += x[k] - x[k - lag];
    sum += gap * gap;
  }
  return sum / (n - lag + 1);
}

// The exact period near rough at blocks of 4: the lowest point of the
// parabola through the least mean square gap and its neighbours. 0 while
// the gaps are too few or their least lies at the edge of the lags (they
// then move to it); -1 when they have moved more than kExactLags / 2 from
// rough, or no clear dip shows (the edges' mean less than kLongDip times the least):
// no period near rough.
int exactPeriod(LongPeriodFinder& finder, const double (&x)[kBlocksKept], int n, double rough,
                int size, bool& clear) {
  clear = false;
  const int block = blockSize(size);
  const int centre = static_cast<int>(std::lround(rough / block));
  const int first = centre - kExactLags / 2;
  if (first + kExactLags + kExactLags / 2 > n - config::kLongFewestPairs)
    return 0;  // too few pairs yet
  // Kept while the rough period stays within kLongAgreement (it wanders a little).
  const int slack = std::max(kExactLags / 2, static_cast<int>(config::kLongAgreement * centre));
  if (std::abs(first - finder.firstExact) > slack || finder.exactCount == 0 ||
      finder.exactSize != size) {
    finder.exactSize = static_cast<std::uint8_t>(size);
    finder.firstExact = first;
    finder.exactCount = 0;
  }
  if (finder.exactCount < 0xffffffffu) ++finder.exactCount;
  const double weight = std::max(config::kLongExactWeight, 1.0 / finder.exactCount);
  for (int j = 0; j < kExactLags; ++j) {
    const double g = squaredGap(x, n, finder.firstExact + j);
    finder.exactSquare[j] += weight * (g - finder.exactSquare[j]);
  }
  int least = 0;
  for (int j = 1; j < kExactLags; ++j) {
    if (finder.exactSquare[j] < finder.exactSquare[least]) least = j;
  }
  const double edge = (finder.exactSquare[0] + finder.exactSquare[kExactLags - 1]) / 2;
  clear = least > 0 && least < kExactLags - 1 &&
          edge >= config::kLongClearDip * finder.exactSquare[least];
  if (finder.exactCount < config::kLongExactWarmUp && !clear) return 0;
  // The lags move one on toward the least (the gaps they share are kept),
  // so that it lies in their middle; at an edge, it is looked at again.
  while (least != kExactLags / 2) {
    const int step = least < kExactLags / 2 ? -1 : 1;
    if (std::abs(finder.firstExact + step - first) > slack) return -1;
    finder.firstExact += step;
    double* e = finder.exactSquare;
    const int fresh = step < 0 ? 0 : kExactLags - 1;
    if (step < 0) {
      std::copy_backward(e, e + kExactLags - 1, e + kExactLags);
    } else {
      std::copy(e + 1, e + kExactLags, e);
    }
    e[fresh] = squaredGap(x, n, finder.firstExact + fresh);
    least -= step;
    if (least == 0 || least == kExactLags - 1) return 0;
  }
  const double edgeMean = (finder.exactSquare[0] + finder.exactSquare[kExactLags - 1]) / 2;
  const double lowEdge = std::min(finder.exactSquare[0], finder.exactSquare[kExactLags - 1]);
  if (edgeMean < config::kLongDip * finder.exactSquare[least] ||
      lowEdge < config::kLongLowDip * finder.exactSquare[least]) {
    return -1;
  }
  const double* v = finder.exactSquare + least;
  const double curve = v[-1] - 2 * v[0] + v[1];
  const double offset = curve > 0 ? std::max(-0.5, std::min(0.5, 0.5 * (v[-1] - v[1]) / curve)) : 0;
  return static_cast<int>(std::lround(block * (finder.firstExact + least + offset)));
}

// A period is taken when two looks in a row give it, within tolerance, or
// at once when its dip is clear; within tolerance of the period held, that
// one is kept.
void propose(LongPeriodFinder& finder, int period, int tolerance, bool clear) {
  if (period <= 0 || std::abs(period - finder.period) <= tolerance) {
    finder.proposed = 0;
    return;
  }
  if (clear || (finder.proposed != 0 && std::abs(period - finder.proposed) <= tolerance)) {
    finder.period = period;
    finder.proposed = 0;
  } else {
    finder.proposed = period;
  }
}

// Whether a rough period at this size may be an alias of the short season:
// block means of a season of period p repeat every lcm(p, block) numbers,
// so a short season shows at the multiples of that.
bool mayBeAlias(const LongPeriodFinder& finder, int period, int size) {
  const int p = finder.shortPeriod;
  if (p < 2 || size == 0) return false;
  const int block = blockSize(size);
  int a = p;
  int b = block;
  while (b != 0) {
    const int r = a % b;
    a = b;
    b = r;
  }
  const long lcm = static_cast<long>(p) / a * block;
  const long multiple = std::lround(static_cast<double>(period) / static_cast<double>(lcm));
  return multiple >= 1 && std::labs(period - multiple * lcm) <= block / 2;
}

// Whether a period that is a multiple of the short season's (every such
// multiple shows a dip) dips deeper than the multiple before it: a season
// of its own, not the short one's. Periods not such a multiple, and those
// whose multiple before lies beyond the ring, pass.
bool deeperThanShort(const LongPeriodFinder& finder, const double (&x)[kBlocksKept], int n,
                     int period, int block) {
  const int p = finder.shortPeriod;
  if (p < 2) return true;
  const int multiple = static_cast<int>(std::lround(static_cast<double>(period) / p));
  if (multiple < 2 || std::abs(period - multiple * p) > 1) return true;
  const long lag = std::lround(static_cast<double>(period) / block);
  const long before = std::lround(static_cast<double>(period - p) / block);
  if (before < 1 || before == lag || lag > n - config::kLongFewestPairs) return true;
  return squaredGap(x, n, static_cast<int>(lag)) * config::kLongDeeper <=
         squaredGap(x, n, static_cast<int>(before));
}

// The finest size whose ring holds enough pairs a period apart.
int exactSizeFor(double period) {
  int size = 0;
  while (size + 1 < kBlockSizes && period > blockSize(size) * kLongestExactLag) ++size;
  return size;
}

// After a look at one size: the size whose looks agreed longest gives the
// rough period. The finest ring that spans it makes it exact (to the
// number at blocks of 4, to a fraction of a block beyond) and confirms it
// by a dip in the gaps: a period found at a coarser size may be twice the
// true one (a period of 168 falls between lags of blocks of 16, its double
// does not), so half of it is tried first, then itself. One found at a
// coarser size than 4 is refused where it may be an alias of the short
// season.
void choosePeriod(LongPeriodFinder& finder, int looked, const double (&x)[kBlocksKept], int n) {
  // The size whose looks agreed longest, the finer on a tie, among those
  // not refused.
  int size = -1;
  for (int s = 0; s < kBlockSizes; ++s) {
    const double rough = finder.rings[s].rough;
    if (rough == 0 || finder.agreed[s] < config::kLongAgreeing) continue;
    const int whole = static_cast<int>(std::lround(rough));
    if (std::abs(finder.refused - whole) <= config::kLongAgreement * whole) continue;
    if (size < 0 || finder.agreed[s] > finder.agreed[size]) size = s;
  }
  if (size >= 0) {
    const double rough = finder.rings[size].rough;
    const int whole = static_cast<int>(std::lround(rough));
    const auto near = [&](int refused) {
      return std::abs(refused - whole) <= config::kLongAgreement * whole;
    };
    const bool tryHalf = size > 0 && rough / 2 >= kShortestLongPeriod && !near(finder.refusedHalf);
    const double target = tryHalf ? rough / 2 : rough;
    const int exactSize = exactSizeFor(target);
    if (looked != exactSize) return;
    bool clear = false;
    const int exact = exactPeriod(finder, x, n, target, exactSize, clear);
    if (exact == 0) return;  // not yet known
    const int block = blockSize(exactSize);
    if (exact > 0 && std::fabs(exact - target) <= config::kLongExactSlack * block &&
        !mayBeAlias(finder, exact, exactSize) && deeperThanShort(finder, x, n, exact, block)) {
      propose(finder, exact, exactSize == 0 ? 0 : block / 4, clear && finder.period == 0);
    } else {
      // The next look tries the period itself, or a coarser size.
      (tryHalf ? finder.refusedHalf : finder.refused) = whole;
      finder.sinceRefusal = 0;
      finder.exactCount = 0;
    }
    return;
  }
}

// Refusals are forgotten after kLongRefusalLooks looks at the size of the
// gaps: the stream may have changed.
void forgetRefusals(LongPeriodFinder& finder, int looked) {
  if (looked == finder.exactSize && ++finder.sinceRefusal >= config::kLongRefusalLooks) {
    finder.refused = 0;
    finder.refusedHalf = 0;
    finder.sinceRefusal = 0;
  }
}

void look(LongPeriodFinder& finder, int size) {
  BlockRing& ring = finder.rings[size];
  double x[kBlocksKept];
  const int n = unpack(ring, x);
  const double rough = roughOfRing(ring, n, size);
  const bool agrees = rough != 0 && ring.rough != 0 &&
                      std::fabs(rough - ring.rough) <= config::kLongAgreement * ring.rough;
  std::uint8_t& agreed = finder.agreed[size];
  agreed = agrees ? static_cast<std::uint8_t>(std::min(agreed + 1, 255)) : 0;
  forgetRefusals(finder, size);
  // Agreeing looks are averaged (the last kLongAgreementSpan of them).
  ring.rough = static_cast<float>(
      agrees ? ring.rough +
                   (rough - ring.rough) / std::min<int>(agreed + 1, config::kLongAgreementSpan)
             : rough);
  choosePeriod(finder, size, x, n);
}

// Whether some size's looks agree on a rough period.
bool roughFound(const LongPeriodFinder& finder) {
  for (int size = 1; size < kBlockSizes; ++size) {
    if (finder.agreed[size] >= config::kLongAgreeing && finder.rings[size].rough != 0) return true;
  }
  return false;
}

// A look at blocks of 4, for the exact period alone.
void lookExact(LongPeriodFinder& finder) {
  forgetRefusals(finder, 0);
  double x[kBlocksKept];
  const int n = unpack(finder.rings[0], x);
  choosePeriod(finder, 0, x, n);
}

// The block of this size that ended with the last number, its mean given.
void takeBlock(LongPeriodFinder& finder, int size, double mean) {
  BlockRing& ring = finder.rings[size];
  if (finder.seen == static_cast<std::uint64_t>(blockSize(size))) {
    ring.lastMean = mean;  // the first block: no difference yet
    return;
  }
  const double d = mean - ring.lastMean;
  ring.lastMean = mean;
  // Plain means of the first differences, then running ones.
  const double weight =
      ring.blocks >= config::kLongStepSpan ? kStepWeight : 1.0 / (ring.blocks + 1.0);
  ring.meanStep = static_cast<float>(ring.meanStep + weight * (d - ring.meanStep));
  const double e = d - ring.meanStep;
  ring.scale = static_cast<float>(ring.scale + weight * (std::fabs(e) - ring.scale));
  const double units = ring.scale > 0 ? e / ring.scale * kQuantum : 0;
  const double held = std::max(-kLargestUnit, std::min(kLargestUnit, units));
  ring.ring[ring.blocks % kBlocksKept] = static_cast<std::int8_t>(held + (held < 0 ? -0.5 : 0.5));
  ++ring.blocks;
  if (ring.blocks >= kHeldBelow) ring.blocks -= kHeldStep;
  if (ring.blocks < kFirstLook) return;
  if (size == 0) {
    // Blocks of 4 only make a rough period found at a coarser size exact:
    // their ring is looked at only while there is one.
    if (ring.blocks % config::kCheckEvery == 0 && roughFound(finder)) lookExact(finder);
    return;
  }
  // Once the stream has run a while, blocks of 16 are looked at half as
  // often: they come four times as often as the next size's.
  const std::uint32_t every = size == 1 && finder.seen > config::kLongSettled
                                  ? 2 * config::kCheckEvery
                                  : config::kCheckEvery;  // powers of 2
  if ((ring.blocks & (every - 1)) == 0) look(finder, size);
}

// The largest magnitude of the level and of a block mean (a sum of
// differences of at most kClippedDifference each: no stream reaches it).
// A block's sum is of 4 of them, a difference of two, and the running means
// of differences (floats) stay below 4 times it: far below a float's
// largest, 2^128.
constexpr double kLargestLevel = 0x1p96;

bool within(double x, double largest) { return x >= -largest && x <= largest; }

}  // namespace

bool isSound(const LongPeriodFinder& finder) {
  if (!within(finder.level, kLargestLevel)) return false;
  for (int size = 0; size < kBlockSizes; ++size) {
    const BlockRing& ring = finder.rings[size];
    if (!within(ring.sum, 4 * kLargestLevel) || !within(ring.lastMean, kLargestLevel) ||
        !within(ring.meanStep, 4 * kLargestLevel) || !within(ring.scale, 4 * kLargestLevel) ||
        !(ring.scale >= 0) || ring.blocks >= kHeldBelow) {
      return false;
    }
    // roughOfRing: a peak at kLongShortestLag to kLongestLag blocks, placed
    // within half a block, and at least kShortestLongPeriod.
    const double longestRough = (kLongestLag + 0.5) * blockSize(size);
    if (ring.rough != 0 && !(ring.rough >= kShortestLongPeriod && ring.rough <= longestRough)) {
      return false;
    }
  }
  // Rough periods refused are whole ones of a ring's; periods proposed or
  // found lie within a few blocks of lags within a ring.
  const int longestRough = static_cast<int>((kLongestLag + 0.5) * blockSize(kBlockSizes - 1));
  const int longestExact = (kBlocksKept + kExactLags) * blockSize(kBlockSizes - 1);
  const auto inRange = [](int value, int largest) { return value >= 0 && value <= largest; };
  if (!inRange(finder.refused, longestRough) || !inRange(finder.refusedHalf, longestRough) ||
      !inRange(finder.proposed, longestExact) || !inRange(finder.period, longestExact)) {
    return false;
  }
  if (finder.shortPeriod != 0 && !(finder.shortPeriod >= 2 && finder.shortPeriod <= kLongestPeriod))
    return false;
  return inRange(finder.firstExact, kBlocksKept) && finder.exactSize < kBlockSizes;
}

int sizeSpanning(const LongPeriodFinder& finder, int period) {
  for (int size = 0; size < kBlockSizes; ++size) {
    const std::uint32_t kept = std::min<std::uint32_t>(finder.rings[size].blocks, kBlocksKept);
    if (static_cast<double>(kept) * blockSize(size) >= period) return size;
  }
  return -1;
}

int blockMeans(const LongPeriodFinder& finder, int size, double (&out)[kBlocksKept]) {
  const BlockRing& ring = finder.rings[size];
  const int n = unpack(ring, out);
  double mean = 0;
  for (int k = 0; k < n; ++k) {
    mean += out[k] / kQuantum * ring.scale + ring.meanStep;
    out[k] = mean;
  }
  return n;
}

int sinceBlock(const LongPeriodFinder& finder, int size) {
  return static_cast<int>(finder.seen % static_cast<std::uint64_t>(blockSize(size)));
}

void endBlocks(LongPeriodFinder& finder) {
  // Each size's block mean is a mean of the next smaller size's.
  double mean = finder.rings[0].sum / 4;
  finder.rings[0].sum = 0;
  for (int size = 0;;) {
    takeBlock(finder, size, mean);
    if (++size == kBlockSizes) return;
    BlockRing& next = finder.rings[size];
    next.sum += mean;
    if ((finder.seen & (static_cast<std::uint64_t>(blockSize(size)) - 1)) != 0) return;
    mean = next.sum / 4;
    next.sum = 0;
  }
}

}  // namespace adaptband
