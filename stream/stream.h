// The number stream frame: the line protocol shared by every program.
#ifndef STREAM_STREAM_H_
#define STREAM_STREAM_H_

#include "stream/answer.h"
#include "stream/answer_loop.h"
#include "stream/byte_source.h"
#include "stream/exit_status.h"
#include "stream/failure_log.h"
#include "stream/line_reader.h"
#include "stream/number.h"
#include "stream/parse_number.h"
#include "stream/run.h"

#endif  // STREAM_STREAM_H_
