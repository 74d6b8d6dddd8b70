// The evaluation: every method over every stream, scored as bandscore
// scores, and the chosen programs' coverage at several P.
#ifndef EVALUATE_EVALUATION_H_
#define EVALUATE_EVALUATION_H_

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "evaluate/evaluation_stream.h"
#include "evaluate/level.h"
#include "evaluate/program_set.h"
#include "evaluate/reference_method.h"
#include "scoring/replay.h"
#include "scoring/row.h"

namespace evaluate {

struct StreamSummary {
  std::string name;
  std::size_t length = 0;
  std::optional<double> bestScore;
  std::string bestNote;  // what the best score means here, when it needs saying
};

// One program at one P over one stream of a group of the coverage sweep.
struct SweepRow {
  std::string program;     // the command as written, with {P}
  double target = 0.0;     // P
  std::string group;       // the streams' group: "10000 numbers", "real series"
  double tolerance = 0.0;  // the allowed distance of the coverage from P
  scoring::Row row;
};

struct Evaluation {
  double coverage = 0.9;  // P of the main comparison
  std::size_t length = 0;
  stream::Number seed = 0;
  std::vector<StreamSummary> streams;
  std::vector<scoring::Row> rows;  // in stream order, then method order
  std::vector<SweepRow> sweep;
  std::vector<std::string> notes;
};

// A reference method's bands over the stream, scored at alpha = 1 - P.
scoring::Row scoreReference(const ReferenceMethod& method, const EvaluationStream& stream,
                            double coverage);

// A program run in lockstep over the stream, scored at alpha = 1 - P.
scoring::Row scoreProgram(const ProgramCommand& command, const EvaluationStream& stream,
                          double coverage, process::Clock::duration timeout);

using Progress = std::function<void(const std::string&)>;

// Every reference and every program over every stream.
void compareAll(const std::vector<EvaluationStream>& streams,
                const std::vector<ProgramCommand>& programs, process::Clock::duration timeout,
                const Progress& progress, Evaluation& evaluation);

struct SweepGroup {
  std::string name;
  double tolerance = 0.0;
  std::vector<EvaluationStream> streams;
};

// Each command template (with {P}) at each target P over each group.
void sweepCoverage(const std::vector<std::string>& templates, const std::vector<double>& targets,
                   const std::vector<SweepGroup>& groups, const ProgramSearch& search,
                   process::Clock::duration timeout, const Progress& progress,
                   Evaluation& evaluation);

}  // namespace evaluate

#endif  // EVALUATE_EVALUATION_H_
