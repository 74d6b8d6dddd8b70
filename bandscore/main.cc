// bandscore: replays number streams into predictor programs, in lockstep as
// a partner would, and scores the bands they answer side by side.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "bandscore/error_tails.h"
#include "bandscore/generator.h"
#include "bandscore/plot_svg.h"
#include "bandscore/program_locator.h"
#include "bandscore/progress_bar.h"
#include "bandscore/replay.h"
#include "bandscore/report.h"
#include "bandscore/stream_source.h"
#include "process/signal_policy.h"

namespace {

using namespace bandscore;

constexpr int kUsageError = 2;
constexpr int kOutputError = 1;

struct Options {
  std::vector<std::string> streams;
  std::vector<std::string> programs;
  std::string format = "table";
  double alpha = 0.1;
  double timeout = 5.0;
  std::string plot;
  std::size_t plotPoints = 300;
  bool quiet = false;
};

struct LoadedStream {
  std::string name;
  std::vector<Number> nbrs;
};

void addOptions(CLI::App& app, Options& options) {
  app.add_option("STREAM", options.streams,
                 "A file of integers one per line, - for standard input, or a generator "
                 "NAME:LENGTH[:SEED] with NAME one of walk, trend, seasonal, shift, jumps, "
                 "constant")
      ->required();
  app.add_option("-p,--program", options.programs,
                 "A predictor to run, a path or a name on PATH (repeatable; default: "
                 "flatband-1000, flatband-100, pearsight, slopecast, adaptband)")
      ->allow_extra_args(false);
  app.add_option("--format", options.format, "Report format")
      ->check(CLI::IsMember({"table", "csv", "json"}))
      ->capture_default_str();
  app.add_option("--alpha", options.alpha, "Level of the interval score, in (0, 1)")
      ->capture_default_str();
  app.add_option("--timeout", options.timeout, "Seconds to wait for each answer")
      ->capture_default_str();
  app.add_option("--plot", options.plot, "Write an SVG picture of the first stream");
  app.add_option("--plot-points", options.plotPoints, "Numbers drawn in the picture, the last ones")
      ->check(CLI::Range(std::size_t{2}, kLongestGenerated))
      ->capture_default_str();
  app.add_flag("-q,--quiet", options.quiet, "No progress bar");
}

void complain(const std::string& text) { std::fprintf(stderr, "bandscore: %s\n", text.c_str()); }

// Checks the values CLI11 cannot: "" when they are fine.
std::string invalidValue(const Options& options) {
  if (!(options.alpha > 0.0 && options.alpha < 1.0)) return "--alpha must lie between 0 and 1";
  if (!(options.timeout > 0.0 && options.timeout <= 86400.0)) {
    return "--timeout must be above 0 and at most 86400 seconds";
  }
  return "";
}

// Every stream read before anything runs; the first that fails stops it all.
bool loadStreams(const Options& options, std::vector<LoadedStream>& streams) {
  for (const std::string& word : options.streams) {
    StreamRead read = loadStream(word);
    if (!read.ok()) {
      complain(read.error);
      return false;
    }
    streams.push_back({word, std::move(read.nbrs)});
  }
  return true;
}

std::vector<ProgramLocation> locatePrograms(const Options& options) {
  const char* pathVariable = std::getenv("PATH");
  const std::string searchPath = pathVariable != nullptr ? pathVariable : "/usr/bin:/bin";
  std::vector<ProgramLocation> programs;
  if (options.programs.empty()) {
    const std::string folder = ownFolder();
    for (const std::string& name : defaultProgramNames()) {
      programs.push_back(locateDefault(name, folder, searchPath));
    }
  } else {
    for (const std::string& word : options.programs) {
      programs.push_back(locateProgram(word, searchPath));
    }
  }
  return programs;
}

Row rowFrom(const LoadedStream& stream, const ProgramLocation& program, const Replay& replay,
            double alpha) {
  Row row;
  row.stream = stream.name;
  row.program = program.label;
  row.numbers = replay.numbersSent;
  row.answers = replay.bands.size();
  row.score = scoreBands(stream.nbrs, replay.bands, alpha);
  row.latency = summarizeLatencies(replay.latenciesNs);
  if (!replay.problem.empty()) row.problem = replay.problem;
  row.errorTail = replay.errorTail;
  return row;
}

bool writeFile(const std::string& path, const std::string& text) {
  std::FILE* file = std::fopen(path.c_str(), "we");
  if (file == nullptr) {
    complain(path + ": " + std::strerror(errno));
    return false;
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  const int writeErrno = errno;
  if (std::fclose(file) != 0 || !written) {
    complain(path + ": " + std::strerror(written ? errno : writeErrno));
    return false;
  }
  return true;
}

bool writeOutput(const std::string& text) {
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  if (std::fflush(stdout) != 0 || !written) {
    complain(std::string("standard output: ") + std::strerror(errno));
    return false;
  }
  return true;
}

std::string report(const Options& options, const std::vector<Row>& rows) {
  if (options.format == "csv") return csvReport(rows);
  if (options.format == "json") return jsonReport(rows);
  return tableReport(rows) + errorTails(tableOrder(rows));
}

int run(const Options& options) {
  std::vector<LoadedStream> streams;
  if (!loadStreams(options, streams)) return kUsageError;
  const std::vector<ProgramLocation> programs = locatePrograms(options);
  const auto timeout =
      std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(options.timeout));

  std::size_t total = 0;
  for (const LoadedStream& stream : streams) total += stream.nbrs.size() * programs.size();
  ProgressBar progress(total, !options.quiet && isatty(STDERR_FILENO) == 1);

  std::vector<Row> rows;
  PlotInput plot;
  plot.points = options.plotPoints;
  std::size_t done = 0;
  for (const LoadedStream& stream : streams) {
    for (const ProgramLocation& program : programs) {
      const std::string label = stream.name + "  " + program.label;
      Replay result;
      if (program.path.empty()) {
        result.problem = "program not found";
      } else {
        result = replay(program.path, stream.nbrs, timeout,
                        [&](std::size_t answers) { progress.update(done + answers, label); });
      }
      done += stream.nbrs.size();
      progress.update(done, label);
      rows.push_back(rowFrom(stream, program, result, options.alpha));
      if (&stream == &streams.front()) plot.series.push_back({program.label, result.bands});
    }
  }
  progress.finish();

  bool fine = writeOutput(report(options, rows));
  if (!options.plot.empty()) {
    plot.title = streams.front().name;
    plot.nbrs = streams.front().nbrs;
    fine = writeFile(options.plot, plotSvg(plot)) && fine;
  }
  return fine ? 0 : kOutputError;
}

}  // namespace

int main(int argc, char** argv) {
  // A predictor that closes its input early is an EPIPE, not the end of
  // bandscore; an interrupt, hang-up or termination stops the running
  // predictors' groups before it ends bandscore.
  process::SignalPolicy signalPolicy;
  if (const int error = signalPolicy.install(); error != 0) {
    complain(std::string("cannot set the signal handling: ") + std::strerror(error));
    return kOutputError;
  }
  CLI::App app{"Replays number streams into predictor programs and scores their bands.",
               "bandscore"};
  Options options;
  addOptions(app, options);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    return app.exit(error) == 0 ? 0 : kUsageError;
  }
  const std::string invalid = invalidValue(options);
  if (!invalid.empty()) {
    complain(invalid);
    return kUsageError;
  }
  try {
    return run(options);
  } catch (const std::exception& error) {
    // Out of memory, in practice: said plainly rather than by an abort.
    complain(error.what());
    return kOutputError;
  }
}
