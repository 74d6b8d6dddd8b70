// ValueRead: the one shape of a failure that is told to the user, for every
// reader of options and every loader: a value, or the one line that says
// why there is none (written after "PROGRAM: "). Header only.
#ifndef STREAM_VALUE_READ_H_
#define STREAM_VALUE_READ_H_

#include <optional>
#include <string>
#include <utility>

namespace stream {

template <typename T>
struct ValueRead {
  std::optional<T> value;
  std::string error;  // without a value: one line naming what is wrong
};

// No value, for this reason.
template <typename T>
ValueRead<T> refusal(std::string error) {
  ValueRead<T> read;
  read.error = std::move(error);
  return read;
}

}  // namespace stream

#endif  // STREAM_VALUE_READ_H_
