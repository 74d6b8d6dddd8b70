// flatband: answers the number just read, less and plus a fixed margin.
// Built twice, as flatband-1000 and flatband-100; the margin comes from the
// build as FLATBAND_MARGIN.
#include "stream/stream.h"

namespace {

constexpr stream::Number margin = FLATBAND_MARGIN;

}  // namespace

int main() {
  // A line that does not parse is answered with the parser's Number.
  return stream::answerEachLine<stream::UnparsedLine::answered>([](stream::Number text) {
    return stream::Band{stream::saturatingSub(text, margin), stream::saturatingAdd(text, margin)};
  });
}
