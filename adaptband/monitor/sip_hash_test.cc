#include "adaptband/monitor/sip_hash.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace adaptband {
namespace {

// The key 00 01 .. 0f and the messages 00 01 .. (n-1) of the paper's
// appendix and of the test vectors beside its reference code: the hash of
// n bytes, for each n from 0 to 15 (every length of the last word, one
// whole word and none).
TEST(SipHash, PublishedTestVectors) {
  const SipKey key{0x0706050403020100u, 0x0f0e0d0c0b0a0908u};
  const std::uint64_t expected[16] = {
      0x726fdb47dd0e0e31u, 0x74f839c593dc67fdu, 0x0d6c8009d9a94f5au, 0x85676696d7fb7e2du,
      0xcf2794e0277187b7u, 0x18765564cd99a68du, 0xcbc9466e58fee3ceu, 0xab0200f58b01d137u,
      0x93f5f5799a932462u, 0x9e0082df0ba9e4b0u, 0x7a5dbbc594ddb9f3u, 0xf4b32f46226bada7u,
      0x751e8fbc860ee5fbu, 0x14ea5627c0843d90u, 0xf723ca908e7af2eeu, 0xa129ca6149be45e5u};
  std::string message;
  for (int n = 0; n < 16; ++n) {
    EXPECT_EQ(sipHash(key, message), expected[n]) << n << " bytes";
    message += static_cast<char>(n);
  }
}

TEST(SipHash, DrawnSecretsDiffer) {
  std::set<std::pair<std::uint64_t, std::uint64_t>> drawn;
  for (int i = 0; i < 8; ++i) {
    const SipKey key = drawnSipKey();
    drawn.insert({key.k0, key.k1});
  }
  EXPECT_EQ(drawn.size(), 8u);
}

}  // namespace
}  // namespace adaptband
