// StreamSource: a STREAM word of the command line made into its numbers: a
// built-in generator NAME:LENGTH[:SEED], "-" for standard input, or a file.
#ifndef BANDSCORE_STREAM_SOURCE_H_
#define BANDSCORE_STREAM_SOURCE_H_

#include <string>

#include "scoring/stream_input.h"

namespace bandscore {

using scoring::ReadRules;
using scoring::StreamRead;

// Generators ignore the rules: their numbers are whole already.
StreamRead loadStream(const std::string& word, const ReadRules& rules = {});

}  // namespace bandscore

#endif  // BANDSCORE_STREAM_SOURCE_H_
