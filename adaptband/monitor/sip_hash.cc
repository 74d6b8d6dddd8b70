/*
 * Hashes a string under a two-word secret, and draws such secrets. sipHash feeds SipState eight
 * bytes at a time, then a last word with the leftover bytes and the length, then runs the closing
 * rounds. drawnSipKey splits sixteen bytes from kernelRandom into the two words, and when that
 * fails hashes the clock, an address and the process id with sipHash itself. Nothing is kept
 * between calls.
 */
#include "adaptband/monitor/sip_hash.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <ctime>

namespace adaptband {
namespace {

constexpr int kCompressionRounds = 2;
constexpr int kFinalizationRounds = 4;

// b must lie in 1 to 63: a b of 0 would shift right by 64, which is undefined.
std::uint64_t rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

struct SipState {
  std::uint64_t v0, v1, v2, v3;

  void round() {
    v0 += v1;
    v1 = rotl(v1, 13);
    v1 ^= v0;
    v0 = rotl(v0, 32);
    v2 += v3;
    v3 = rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = rotl(v1, 17);
    v1 ^= v2;
    v2 = rotl(v2, 32);
  }
  void compress(std::uint64_t m) {
    v3 ^= m;
    for (int i = 0; i < kCompressionRounds; ++i) round();
    v0 ^= m;
  }
};

// Bytes read as a little-endian word, whatever the machine's order.
std::uint64_t littleEndian(const unsigned char* bytes, std::size_t count) {
  // Built from the last byte down, so that bytes[0] ends lowest: 01 02 gives 0x0201. A count of 0
  // gives 0 and reads nothing.
  std::uint64_t word = 0;
  for (std::size_t i = count; i > 0; --i) word = (word << 8) | bytes[i - 1];
  return word;
}

// Fills size bytes from the kernel; false when it gave fewer.
bool kernelRandom(unsigned char* out, std::size_t size) {
  std::size_t got = 0;
  while (got < size) {
    const ssize_t count = ::getrandom(out + got, size - got, GRND_NONBLOCK);
    if (count > 0) {
      got += static_cast<std::size_t>(count);
    } else if (count < 0 && errno == EINTR) {
      continue;
    } else {
      break;  // ENOSYS on an old kernel, EAGAIN before the pool is ready
    }
  }
  if (got == size) return true;
  int fd = -1;
  do fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  // Starts over, so that what getrandom gave before it stopped is overwritten.
  got = 0;
  while (got < size) {
    const ssize_t count = ::read(fd, out + got, size - got);
    if (count > 0) {
      got += static_cast<std::size_t>(count);
    } else if (!(count < 0 && errno == EINTR)) {
      break;
    }
  }
  (void)::close(fd);
  return got == size;
}

}  // namespace

std::uint64_t sipHash(const SipKey& key, std::string_view message) {
  SipState s{key.k0 ^ 0x736f6d6570736575u, key.k1 ^ 0x646f72616e646f6du,
             key.k0 ^ 0x6c7967656e657261u, key.k1 ^ 0x7465646279746573u};
  const auto* bytes = reinterpret_cast<const unsigned char*>(message.data());
  const std::size_t size = message.size();
  // For 13 bytes whole is 8: one full word, then a last word of 5 bytes with 13 in its top byte.
  const std::size_t whole = size - size % 8;
  for (std::size_t at = 0; at < whole; at += 8) s.compress(littleEndian(bytes + at, 8));
  // The last word: the bytes left, and the length's low byte on top.
  s.compress(littleEndian(bytes + whole, size - whole) | (static_cast<std::uint64_t>(size) << 56));
  s.v2 ^= 0xff;
  for (int i = 0; i < kFinalizationRounds; ++i) s.round();
  return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

SipKey drawnSipKey() {
  unsigned char bytes[16];
  SipKey key;
  if (kernelRandom(bytes, sizeof bytes)) {
    key.k0 = littleEndian(bytes, 8);
    key.k1 = littleEndian(bytes + 8, 8);
    return key;
  }
  timespec now{};
  (void)::clock_gettime(CLOCK_REALTIME, &now);
  const SipKey mixer{static_cast<std::uint64_t>(now.tv_nsec),
                     static_cast<std::uint64_t>(now.tv_sec)};
  std::uint64_t where = 0;
  const void* address = &where;
  // Puts the address of where into where itself. The smaller size bounds the copy, and a shorter
  // pointer leaves the zeros set above.
  std::memcpy(&where, &address, sizeof address < sizeof where ? sizeof address : sizeof where);
  const std::uint64_t pid = static_cast<std::uint64_t>(::getpid());
  key.k0 = sipHash(mixer, std::string_view(reinterpret_cast<const char*>(&where), sizeof where));
  key.k1 =
      sipHash({key.k0, pid}, std::string_view(reinterpret_cast<const char*>(&now), sizeof now));
  return key;
}

}  // namespace adaptband
