// Loaded bytes: the checks of a plain object that was filled from bytes (a
// saved state) before any of its values is read. A bool whose byte is not 0
// or 1, or an optional whose flag is neither, is no value at all: reading it
// is undefined. These read the object's bytes (its object representation,
// as unsigned char), never the value, so that asking is always defined.
#ifndef STREAM_LOADED_BYTES_H_
#define STREAM_LOADED_BYTES_H_

#include <cstddef>
#include <cstring>
#include <optional>
#include <type_traits>

namespace stream {

static_assert(sizeof(bool) == 1, "a bool is one byte");

// Whether the bool's byte is one a bool holds: 0 (false) or 1 (true).
inline bool holdsBool(const bool& flag) {
  unsigned char byte = 0;
  std::memcpy(&byte, &flag, 1);
  return byte <= 1;
}

// Where an optional keeps whether it holds a value: the byte after the
// value's, in the standard libraries of g++, clang and MSVC alike
// (loaded_bytes_test.cc checks it for the library it is built with).
template <class T>
constexpr std::size_t kOptionalFlagAt = sizeof(T);

// Whether the optional's flag is one a bool holds; its value is then read
// as any value of T (an enumeration with a fixed type takes any of its
// type's values, which the caller compares with the ones it allows).
template <class T>
bool holdsOptional(const std::optional<T>& optional) {
  static_assert(std::is_trivially_copyable_v<std::optional<T>>, "an optional kept as bytes");
  static_assert(sizeof(std::optional<T>) > kOptionalFlagAt<T>, "the flag after the value");
  unsigned char byte = 0;
  std::memcpy(&byte, reinterpret_cast<const unsigned char*>(&optional) + kOptionalFlagAt<T>, 1);
  return byte <= 1;
}

}  // namespace stream

#endif  // STREAM_LOADED_BYTES_H_
