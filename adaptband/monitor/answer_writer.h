// AnswerWriter: the answer lines of adaptband beyond plain whole numbers:
// "[KEY ]LOWER UPPER[REST][ VERDICT]\n", the bounds with the run's decimals
// (a bound in units of 10^-D written with D digits after the point is
// exact: rounding the lower bound down and the upper up changes nothing),
// formatted for AnswerOutput to hold and write.
#ifndef ADAPTBAND_MONITOR_ANSWER_WRITER_H_
#define ADAPTBAND_MONITOR_ANSWER_WRITER_H_

#include <string>
#include <string_view>

#include "adaptband/monitor/series.h"
#include "stream/band.h"

namespace adaptband {

class AnswerWriter {
 public:
  // decimals: stream::kWholeNumbers or 0 to 18; check: end with the verdict.
  AnswerWriter(int decimals, bool check) : decimals_(decimals), check_(check) {}

  // The line, without writing it.
  // afterVerdict (such as " 2.35", a severity) follows the verdict.
  const std::string& format(std::string_view key, stream::Band band, std::string_view rest,
                            Verdict verdict, std::string_view afterVerdict = {});

 private:
  void appendBound(stream::Number bound);

  int decimals_;
  bool check_;
  std::string line_;
};

}  // namespace adaptband

#endif  // ADAPTBAND_MONITOR_ANSWER_WRITER_H_
