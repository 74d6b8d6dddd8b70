/*
 * Sends generator words, a malformed one, file paths and missing names through loadStream, and
 * tells from the numbers or the error text which way each word went.
 */
#include "bandscore/stream_source.h"

#include <gtest/gtest.h>

#include "bandscore/generator.h"
#include "bandscore/testing/test_support.h"

namespace bandscore {
namespace {

TEST(StreamSource, GeneratorWordsGenerate) {
  const StreamRead read = loadStream("trend:50:9");
  EXPECT_TRUE(read.ok());
  EXPECT_EQ(read.nbrs, generate({findGenerator("trend"), 50, 9}));
}

TEST(StreamSource, BadGeneratorWordsAreErrors) {
  const StreamRead read = loadStream("walk:x");
  EXPECT_FALSE(read.ok());
  // rfind from position 0 can match only at the very start, so this checks the prefix and leaves
  // the rest of the message free.
  EXPECT_EQ(read.error.rfind("walk:x: the length must be", 0), 0u) << read.error;
}

TEST(StreamSource, OtherWordsAreFiles) {
  const StreamRead read = loadStream(testdata("five.txt"));
  EXPECT_TRUE(read.ok()) << read.error;
  EXPECT_EQ(read.nbrs, (std::vector<Number>{1, 2, 3, 3, 10}));
  // Without a colon, even a generator's name is taken as a file name.
  EXPECT_EQ(loadStream("walk").error, "walk: No such file or directory");
}

struct MissingCase {
  const char* word;
  const char* error;
};

TEST(StreamSource, AMissingWordShapedLikeAGeneratorListsTheGenerators) {
  const std::string list = "; the generators are walk, trend, seasonal, shift, jumps, constant";
  // The last three rows fall outside the generator shape, by a dot and slash, a capital letter and
  // an empty name, so they get the system's plain error.
  const MissingCase cases[] = {
      {"random:10", "random:10: no such generator or file"},
      {"walks:10:3", "walks:10:3: no such generator or file"},
      {"./random:10", "./random:10: No such file or directory"},
      {"Walk:10", "Walk:10: No such file or directory"},
      {":10", ":10: No such file or directory"},
  };
  for (const MissingCase& c : cases) {
    const std::string error = loadStream(c.word).error;
    const bool listed = error.find(list) != std::string::npos;
    // An error without a semicolon is compared whole, since find then returns npos.
    EXPECT_EQ(error.substr(0, error.find(';')), c.error) << c.word;
    EXPECT_EQ(listed, std::string(c.error).find("generator") != std::string::npos) << error;
  }
}

}  // namespace
}  // namespace bandscore
