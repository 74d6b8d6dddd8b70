// Built-in stream generators, written NAME:LENGTH[:SEED] on the command
// line. The same name, length and seed give the same numbers every time.
#ifndef BANDSCORE_GENERATOR_H_
#define BANDSCORE_GENERATOR_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "stream/number.h"

namespace bandscore {

using stream::Number;

enum class GeneratorKind { walk, trend, seasonal, shift, jumps, constant };

constexpr std::size_t kLongestGenerated = 10000000;
constexpr Number kDefaultSeed = 1;

struct GeneratorSettings {
  GeneratorKind kind = GeneratorKind::walk;
  std::size_t length = 0;
  Number seed = kDefaultSeed;
};

// What a command-line word is: not a generator at all (a file name), a
// generator, or a generator written wrongly (error holds why).
struct GeneratorParse {
  enum class Kind { notGenerator, generator, invalid };
  Kind kind = Kind::notGenerator;
  GeneratorSettings settings;
  std::string error;
};

// The names of the generators, in the order of GeneratorKind.
const std::vector<std::string>& generatorNames();

// A word is a generator when it starts with a generator's name and a colon.
GeneratorParse parseGeneratorWord(std::string_view word);

std::vector<Number> generate(const GeneratorSettings& settings);

}  // namespace bandscore

#endif  // BANDSCORE_GENERATOR_H_
