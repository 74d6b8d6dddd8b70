/*
 * Builds each answer line in a string that the writer owns and uses again, so the reference format
 * returns is good only until the next format call or the end of the writer.
 */
#include "adaptband/monitor/answer_writer.h"

#include "stream/decimal_number.h"

namespace adaptband {

void AnswerWriter::appendBound(stream::Number bound) {
  char text[stream::kDecimalCapacity];
  // A negative setting prints as 0 decimals does, without a point: -3 stays "-3".
  const unsigned decimals = decimals_ < 0 ? 0 : static_cast<unsigned>(decimals_);
  const char* end = stream::formatDecimal(bound, decimals, text);
  line_.append(text, static_cast<std::size_t>(end - text));
}

const std::string& AnswerWriter::format(std::string_view key, stream::Band band,
                                        std::string_view rest, Verdict verdict,
                                        std::string_view afterVerdict) {
  line_.clear();
  if (!key.empty()) {
    line_.append(key.data(), key.size());
    line_ += ' ';
  }
  appendBound(band.lower);
  line_ += ' ';
  appendBound(band.upper);
  line_.append(rest.data(), rest.size());
  if (check_) {
    line_ += verdict == Verdict::in ? " in" : verdict == Verdict::out ? " out" : " -";
    line_.append(afterVerdict.data(), afterVerdict.size());
  }
  line_ += '\n';
  return line_;
}

}  // namespace adaptband
