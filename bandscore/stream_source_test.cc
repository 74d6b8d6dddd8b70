#include "bandscore/stream_source.h"

#include <gtest/gtest.h>

#include "bandscore/generator.h"
#include "bandscore/testing/test_support.h"

namespace bandscore {
namespace {

TEST(StreamSource, GeneratorWordsGenerate) {
  const StreamRead read = loadStream("trend:50:9");
  EXPECT_TRUE(read.ok());
  EXPECT_EQ(read.nbrs, generate({GeneratorKind::trend, 50, 9}));
}

TEST(StreamSource, BadGeneratorWordsAreErrors) {
  const StreamRead read = loadStream("walk:x");
  EXPECT_FALSE(read.ok());
  EXPECT_EQ(read.error.rfind("walk:x: the length must be", 0), 0u) << read.error;
}

TEST(StreamSource, OtherWordsAreFiles) {
  const StreamRead read = loadStream(fake("five.txt"));
  EXPECT_TRUE(read.ok()) << read.error;
  EXPECT_EQ(read.nbrs, (std::vector<Number>{1, 2, 3, 3, 10}));
  EXPECT_EQ(loadStream("walk").error, "walk: No such file or directory");
}

}  // namespace
}  // namespace bandscore
