// The failure log: one dated line on standard error.
#ifndef STREAM_FAILURE_LOG_H_
#define STREAM_FAILURE_LOG_H_

#include <ctime>
#include <string>
#include <string_view>

namespace stream {

// "YYYY/MM/DD hh:mm:ss TEXT\n" for the local time of when.
std::string failureLine(std::time_t when, std::string_view text);

// Writes failureLine(now, text) to standard error in one write.
void logFailure(std::string_view text);

}  // namespace stream

#endif  // STREAM_FAILURE_LOG_H_
