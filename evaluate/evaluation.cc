/*
 * Turns methods and streams into scored rows appended to an Evaluation. References compute their
 * bands in process, while programs are replayed over the stream under a timeout; both are then
 * scored by scoreBands at the alpha for the coverage. compareAll reads evaluation.coverage, so the
 * caller sets it first, whereas sweepCoverage takes its targets as an argument and leaves that
 * field alone.
 */
#include "evaluate/evaluation.h"

#include "scoring/replay.h"
#include "scoring/score.h"

namespace evaluate {

scoring::Row scoreReference(const ReferenceMethod& method, const EvaluationStream& stream,
                            double coverage) {
  scoring::Row row;
  row.stream = stream.name;
  row.program = method.name;
  const std::vector<stream::Band> bands = runReference(method, stream.nbrs, coverage);
  row.numbers = stream.nbrs.size();
  row.answers = bands.size();
  row.score = scoring::scoreBands(stream.nbrs, bands, alphaFor(coverage));
  return row;
}

scoring::Row scoreProgram(const ProgramCommand& command, const EvaluationStream& stream,
                          double coverage, process::Clock::duration timeout) {
  scoring::Row row;
  row.stream = stream.name;
  row.program = command.label;
  // A command without a path or arguments still yields a row, carrying the problem and no score,
  // so the comparison goes on.
  if (command.path.empty() || command.argv.empty()) {
    row.problem = "no program to run";
    return row;
  }
  scoring::Replay replay = scoring::replay(command.path, stream.nbrs, timeout, {}, command.argv);
  row.numbers = replay.numbersSent;
  row.answers = replay.bands.size();
  // Bands received are scored even when the replay reports a problem; numbers and answers show how
  // far it got.
  row.score = scoring::scoreBands(stream.nbrs, replay.bands, alphaFor(coverage));
  row.latency = scoring::summarizeLatencies(std::move(replay.latenciesNs));
  if (!replay.problem.empty()) row.problem = replay.problem;
  row.errorTail = std::move(replay.errorTail);
  return row;
}

void compareAll(const std::vector<EvaluationStream>& streams,
                const std::vector<ProgramCommand>& programs, process::Clock::duration timeout,
                const Progress& progress, Evaluation& evaluation) {
  for (const EvaluationStream& stream : streams) {
    // bestScore is copied as it stands, so the streams must have been built at the alpha that
    // matches evaluation.coverage for ratios to make sense.
    evaluation.streams.push_back(
        {stream.name, stream.nbrs.size(), stream.bestScore, stream.bestNote});
    if (progress) progress(stream.name);
    for (const ReferenceMethod& method : referenceMethods()) {
      evaluation.rows.push_back(scoreReference(method, stream, evaluation.coverage));
    }
    for (const ProgramCommand& command : programs) {
      evaluation.rows.push_back(scoreProgram(command, stream, evaluation.coverage, timeout));
    }
  }
}

void sweepCoverage(const std::vector<std::string>& templates, const std::vector<double>& targets,
                   const std::vector<SweepGroup>& groups, const ProgramSearch& search,
                   process::Clock::duration timeout, const Progress& progress,
                   Evaluation& evaluation) {
  for (const std::string& text : templates) {
    for (double target : targets) {
      // Resolved anew for each target, because P is written into the command text itself.
      const ProgramResolve resolve = resolveCommand(withCoverage(text, target), search);
      if (!resolve.error.empty()) {
        evaluation.notes.push_back("coverage check: " + resolve.error + ": left out");
        // Drops the template's remaining targets, so one failure leaves one note; rows already
        // added for earlier targets stay.
        break;
      }
      if (progress) progress(resolve.command.label);
      for (const SweepGroup& group : groups) {
        for (const EvaluationStream& stream : group.streams) {
          // Stores the template rather than the filled-in command, so rows at different targets
          // share the same program text.
          evaluation.sweep.push_back({text, target, group.name, group.tolerance,
                                      scoreProgram(resolve.command, stream, target, timeout)});
        }
      }
    }
  }
}

}  // namespace evaluate
