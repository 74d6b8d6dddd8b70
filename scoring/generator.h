// Built-in stream generators, written NAME:LENGTH[:SEED] on the command
// line. The same name, length and seed give the same numbers every time.
#ifndef SCORING_GENERATOR_H_
#define SCORING_GENERATOR_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "stream/number.h"

namespace scoring {

using stream::Number;

class RandomSource;

// One built-in generator: its name on the command line, what it draws, and
// the function that draws `length` numbers from the random source.
struct Generator {
  std::string_view name;
  std::string_view description;
  std::vector<Number> (*function)(std::size_t length, RandomSource& random);
  // Mixed into the seed, so that two generators with one seed do not share
  // their noise; fixed for each generator, so that its numbers never change.
  std::uint64_t noiseKey;
};

// Every generator, in the order the help and the messages list them.
const std::vector<Generator>& generators();

// The generator of that name, or nullptr.
const Generator* findGenerator(std::string_view name);

// "walk, trend, ...": the names for a message.
std::string generatorNameList();

constexpr std::size_t kLongestGenerated = 10000000;
constexpr Number kDefaultSeed = 1;

struct GeneratorSettings {
  const Generator* generator = nullptr;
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

// A word is a generator when it starts with a generator's name and a colon.
GeneratorParse parseGeneratorWord(std::string_view word);

std::vector<Number> generate(const GeneratorSettings& settings);

}  // namespace scoring

#endif  // SCORING_GENERATOR_H_
