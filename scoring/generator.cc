/*
 * Turns a word such as "walk:10:42" into settings, and settings into numbers. The parser looks the
 * name up in one table; generate() then seeds a fresh RandomSource and passes it to the function
 * in that table row, so nothing carries over between calls. The order and count of random draws in
 * each function are part of its result: one draw more, or two swapped, changes the numbers that
 * follow.
 */
#include "scoring/generator.h"

#include <cmath>
#include <cstdint>

#include "exact/pi.h"
#include "exact/real_to_number.h"
#include "scoring/random_source.h"
#include "stream/parse_number.h"

namespace scoring {

namespace {

using exact::kPi;
using exact::roundToNumber;

// Each generator draws from its own source, seeded by the seed and the
// generator's noise key.
RandomSource sourceFor(const GeneratorSettings& settings) {
  // The cast takes negative seeds modulo 2^64, so -1 becomes 64 set bits and is a seed like the
  // rest.
  const std::uint64_t seedBits = static_cast<std::uint64_t>(settings.seed);
  // The product wraps modulo 2^64, and as the multiplier is odd, different keys give different
  // products. Two generators with one seed therefore start from different states. The generator
  // must not be null here; generate() checks that first.
  return RandomSource(seedBits ^ (settings.generator->noiseKey * 0xd1b54a32d192ed03u));
}

// A random walk: steps with deviation 150.
std::vector<Number> walk(std::size_t length, RandomSource& random) {
  std::vector<Number> nbrs;
  nbrs.reserve(length);
  Number level = 0;
  for (std::size_t t = 0; t < length; ++t) {
    // The step is rounded before it is added, so the level is an exact sum of whole steps, and
    // saturatingAdd holds it at the end of the range instead of overflowing. The first number is
    // already one step away from 0.
    level = stream::saturatingAdd(level, roundToNumber(150.0 * random.normal()));
    nbrs.push_back(level);
  }
  return nbrs;
}

// A line rising by 12 a step, with noise of deviation 40.
std::vector<Number> trend(std::size_t length, RandomSource& random) {
  std::vector<Number> nbrs;
  nbrs.reserve(length);
  for (std::size_t t = 0; t < length; ++t) {
    const double line = 12.0 * static_cast<double>(t);
    // The noise is added to the line and not carried on: number 100 is 1200 plus its own noise,
    // whatever came before.
    nbrs.push_back(roundToNumber(line + 40.0 * random.normal()));
  }
  return nbrs;
}

// A sine of amplitude 3000 and period 48 around 5000, noise of deviation 60.
std::vector<Number> seasonal(std::size_t length, RandomSource& random) {
  std::vector<Number> nbrs;
  nbrs.reserve(length);
  for (std::size_t t = 0; t < length; ++t) {
    // Taking t modulo 48 first repeats exactly the same sines in each period and keeps the phase
    // small for long streams. At t = 12 the phase is pi/2 and the wave is at its top, 8000.
    const double phase = 2.0 * kPi * static_cast<double>(t % 48) / 48.0;
    const double wave = 5000.0 + 3000.0 * std::sin(phase);
    nbrs.push_back(roundToNumber(wave + 60.0 * random.normal()));
  }
  return nbrs;
}

// A level that moves, one step in 200, by a jump of deviation 2000; noise of
// deviation 25 around it.
std::vector<Number> shift(std::size_t length, RandomSource& random) {
  std::vector<Number> nbrs;
  nbrs.reserve(length);
  double level = 0.0;
  for (std::size_t t = 0; t < length; ++t) {
    // The uniform draw is made at each step, the normal draw for a jump just when it falls below
    // 0.005. The level stays an unrounded double; only the output is rounded.
    if (random.uniform() < 1.0 / 200.0) level += 2000.0 * random.normal();
    nbrs.push_back(roundToNumber(level + 25.0 * random.normal()));
  }
  return nbrs;
}

// A walk with Cauchy steps of scale 20: mostly small, now and then huge
// (each step held within a million).
std::vector<Number> jumps(std::size_t length, RandomSource& random) {
  std::vector<Number> nbrs;
  nbrs.reserve(length);
  Number level = 0;
  for (std::size_t t = 0; t < length; ++t) {
    // The clamp comes before rounding, so a step of 1.6 million counts as 1 million. It bounds the
    // step, not the level, which still needs saturatingAdd.
    const double step = std::fmax(-1e6, std::fmin(1e6, 20.0 * random.cauchy()));
    level = stream::saturatingAdd(level, roundToNumber(step));
    nbrs.push_back(level);
  }
  return nbrs;
}

// One number, drawn from -1000 to 1000 by the seed, repeated.
std::vector<Number> constant(std::size_t length, RandomSource& random) {
  // The remainder runs from 0 to 2000, giving -1000 to 1000. It is unsigned, so the cast must come
  // before the subtraction, or values under 1000 would wrap.
  const Number value = static_cast<Number>(random.nextBits() % 2001) - 1000;
  return std::vector<Number>(length, value);
}

}  // namespace

const std::vector<Generator>& generators() {
  // Built on the first call and kept until the program ends, so pointers from findGenerator stay
  // valid. The last value in each row is its noise key: a new row needs one of its own, and
  // changing an existing key changes that generator's streams.
  static const std::vector<Generator> all = {
      {"walk", "a random walk from 0, steps of deviation 150", walk, 1},
      {"trend", "the line 12 t, noise of deviation 40", trend, 2},
      {"seasonal", "5000 + 3000 sin(2 pi t / 48), noise of deviation 60", seasonal, 3},
      {"shift", "a level that jumps about once in 200 numbers, noise of deviation 25", shift, 4},
      {"jumps", "a walk with heavy-tailed (Cauchy) steps", jumps, 5},
      {"constant", "one number from -1000 to 1000, picked by the seed, repeated", constant, 6},
  };
  return all;
}

const Generator* findGenerator(std::string_view name) {
  for (const Generator& generator : generators()) {
    if (generator.name == name) return &generator;
  }
  return nullptr;
}

std::string generatorNameList() {
  std::string list;
  for (const Generator& generator : generators()) {
    if (!list.empty()) list += ", ";
    list += generator.name;
  }
  return list;
}

GeneratorParse parseGeneratorWord(std::string_view word) {
  GeneratorParse parse;
  const std::size_t colon = word.find(':');
  if (colon == std::string_view::npos) return parse;
  const std::string_view name = word.substr(0, colon);
  const Generator* generator = findGenerator(name);
  // Until a known name is matched the kind stays notGenerator, so a file called "data:1" is still
  // taken as a file.
  if (generator == nullptr) return parse;

  // From here the word can only be a generator, so it counts as invalid until both parts are read;
  // each early return then needs to set just the error.
  parse.kind = GeneratorParse::Kind::invalid;
  parse.settings.generator = generator;
  std::string_view rest = word.substr(colon + 1);
  const std::size_t secondColon = rest.find(':');
  // Without a second colon, secondColon is npos and substr takes all the rest.
  const std::string_view lengthText = rest.substr(0, secondColon);
  const stream::ParseResult length = stream::parseNumber(lengthText);
  // The range is checked while the length is still signed; cast first, -5 would become a huge
  // size.
  if (!length.ok || length.nbr < 1 || length.nbr > static_cast<Number>(kLongestGenerated)) {
    parse.error = std::string(word) + ": the length must be a whole number from 1 to " +
                  std::to_string(kLongestGenerated);
    return parse;
  }
  parse.settings.length = static_cast<std::size_t>(length.nbr);
  if (secondColon != std::string_view::npos) {
    // All text after the second colon is the seed, so "walk:10:1:2" tries to read "1:2" and fails,
    // and "walk:10:" fails on an empty seed instead of using the default.
    const stream::ParseResult seed = stream::parseNumber(rest.substr(secondColon + 1));
    if (!seed.ok) {
      parse.error = std::string(word) + ": the seed must be a 64-bit whole number";
      return parse;
    }
    parse.settings.seed = seed.nbr;
  }
  parse.kind = GeneratorParse::Kind::generator;
  return parse;
}

std::vector<Number> generate(const GeneratorSettings& settings) {
  if (settings.generator == nullptr) return {};
  RandomSource random = sourceFor(settings);
  return settings.generator->function(settings.length, random);
}

}  // namespace scoring
