/*
 * Plants chosen bytes in a bool and in an optional's flag, then compares the answers of holdsBool
 * and holdsOptional with what those bytes allow, without ever reading the planted objects as
 * values, which could be undefined.
 */
#include "stream/loaded_bytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

namespace stream {
namespace {

enum class Kind { first, second, third };

unsigned char byteAt(const void* object, std::size_t at) {
  unsigned char byte = 0;
  std::memcpy(&byte, static_cast<const unsigned char*>(object) + at, 1);
  return byte;
}

TEST(LoadedBytes, ABoolHoldsZeroOrOneOnly) {
  for (int byte = 0; byte < 256; ++byte) {
    bool flag = false;
    const auto value = static_cast<unsigned char>(byte);
    // Copied rather than assigned: a conversion to bool would turn 2 into true, and the refused
    // bytes would never reach the check.
    std::memcpy(&flag, &value, 1);
    EXPECT_EQ(holdsBool(flag), byte <= 1) << byte;
  }
}

// The flag is where the check reads it, in the library this is built with:
// 1 with a value, 0 without, whatever the value.
TEST(LoadedBytes, AnOptionalKeepsItsFlagAfterItsValue) {
  // As ints these are 0 and 2, so a value byte mistaken for the flag could not pass for the
  // expected 1.
  for (const Kind kind : {Kind::first, Kind::third}) {
    std::optional<Kind> optional(kind);
    EXPECT_EQ(byteAt(&optional, kOptionalFlagAt<Kind>), 1);
    EXPECT_TRUE(holdsOptional(optional));
    optional.reset();
    EXPECT_EQ(byteAt(&optional, kOptionalFlagAt<Kind>), 0);
    EXPECT_TRUE(holdsOptional(optional));
  }
  std::optional<double> number(2.5);
  EXPECT_EQ(byteAt(&number, kOptionalFlagAt<double>), 1);
}

TEST(LoadedBytes, AnOptionalWithAnotherFlagHoldsNothing) {
  std::optional<Kind> optional(Kind::second);
  for (const int byte : {2, 0x80, 0xff}) {
    const auto flag = static_cast<unsigned char>(byte);
    // Only the flag changes; the value stays Kind::second, so the refusal comes from the flag
    // alone.
    std::memcpy(reinterpret_cast<unsigned char*>(&optional) + kOptionalFlagAt<Kind>, &flag, 1);
    EXPECT_FALSE(holdsOptional(optional)) << byte;
  }
}

}  // namespace
}  // namespace stream
