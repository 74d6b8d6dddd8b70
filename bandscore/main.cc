// bandscore: replays number streams into predictor programs, in lockstep as
// a partner would, and scores the bands they answer side by side.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "bandscore/command_words.h"
#include "bandscore/decimal_number.h"
#include "bandscore/error_tails.h"
#include "bandscore/generator.h"
#include "bandscore/plot_file.h"
#include "bandscore/plot_svg.h"
#include "bandscore/program_locator.h"
#include "bandscore/progress_bar.h"
#include "bandscore/replay.h"
#include "bandscore/report.h"
#include "bandscore/run_pool.h"
#include "bandscore/stream_source.h"
#include "cli/cli11_option.h"
#include "generated/program_list.h"
#include "process/signal_policy.h"
#include "stream/exit_status.h"

namespace {

using namespace bandscore;

// Also the status when a stream cannot be read or a program cannot be started: run gives it for
// what is refused before the first predictor runs.
constexpr int kUsageError = stream::kExitUsage;
constexpr int kOutputError = stream::kExitFailure;

// The parser writes into these fields through references taken while the options are added, so the
// object must stay where it is until app.parse has returned. What a field holds before that is its
// default: an empty plot means no picture, an empty generate means an ordinary replay, and jobs of
// 0 means one thread for each CPU.
struct Options {
  std::vector<std::string> streams;
  std::vector<std::string> programs;
  std::string format = "table";
  double alpha = 0.1;
  double timeout = cli::kDefaultTimeoutSeconds;
  std::string plot;
  std::size_t plotPoints = 300;
  bool quiet = false;
  bool wide = false;
  std::string generate;
  ReadRules rules;
  std::size_t jobs = 1;
};

// One STREAM word and its numbers. With scale 2, the 1.25 of a file is held as 125; scores are
// first reckoned on such whole numbers, and rowFrom turns them back into the file's units.
struct LoadedStream {
  std::string name;
  std::vector<Number> nbrs;
  unsigned scale = 0;  // the numbers are the stream's times 10^scale
};

// How files are read: --decimals and --skip-invalid.
void addReadOptions(CLI::App& app, Options& options) {
  cli::addCountOption(app, "--decimals", options.rules.decimals, 0, kMostDecimals,
                      "Read numbers with up to D digits after the point, exactly, as multiples "
                      "of 10^-D; report widths and scores in the data's units")
      ->type_name("D in [0 - " + std::to_string(kMostDecimals) + "]")
      ->default_str("");
  app.add_flag("--skip-invalid", options.rules.skipInvalid,
               "Skip lines of a file that are not numbers, and count them on standard error");
}

void addJobsOption(CLI::App& app, Options& options) {
  cli::addCountOption(app, "-j,--jobs", options.jobs, 0, kMostJobs,
                      "Runs of (stream, program) side by side, each still in lockstep; 0 for "
                      "the number of CPUs");
}

void addOptions(CLI::App& app, Options& options) {
  app.add_option("STREAM", options.streams,
                 "A file of integers one per line, - for standard input, or a generator "
                 "NAME:LENGTH[:SEED] with NAME one of " +
                     generatorNameList());
  // Each -p takes exactly one value. Without allow_extra_args(false) an option stored in a vector
  // goes on taking words, and in "-p ./mine.py walk:5" the stream would become a second program.
  app.add_option("-p,--program", options.programs,
                 std::string("A predictor to run: a path or a name, with arguments as a shell "
                             "would split them (repeatable; default: ") +
                     program_list::kPredictorPhrase + ")")
      ->allow_extra_args(false);
  app.add_option("--format", options.format, "Report format")
      ->check(CLI::IsMember({"table", "csv", "json"}))
      ->capture_default_str();
  cli::addValueOption(
      app, "--alpha", options.alpha,
      [](std::string_view text) { return cli::readShare("--alpha", text); },
      "Level of the interval score, in (0, 1)");
  cli::addValueOption(app, "--timeout", options.timeout, cli::readTimeout,
                      "Seconds to wait for each answer");
  app.add_option("--plot", options.plot,
                 "Write an SVG picture of the first stream to FILE.svg, or - for standard "
                 "output (the report then goes to standard error)");
  cli::addCountOption(app, "--plot-points", options.plotPoints, 2, kLongestGenerated,
                      "Numbers drawn in the picture, the last ones");
  app.add_flag("-q,--quiet", options.quiet, "No progress bar");
  addReadOptions(app, options);
  addJobsOption(app, options);
}

// The table's width, the generators as data, the version, and the parser's
// own messages in bandscore's voice.
void addPresentationOptions(CLI::App& app, Options& options) {
  app.add_flag("--wide", options.wide,
               "Every column in the table (the default table leaves out numbers, answers, "
               "median_width and the latencies)");
  app.add_option("--generate", options.generate,
                 "Print the numbers of a generator NAME:LENGTH[:SEED], one per line, and exit");
  app.set_version_flag("--version", std::string("bandscore ") + NUMBERSTREAM_VERSION);
  std::string footer = "Generators (NAME:LENGTH[:SEED], seed 1 unless given):";
  for (const Generator& generator : generators()) {
    // Descriptions line up in a column: a name of 4 letters gets 10 - 4 = 6 blanks. Counting a
    // name as at most 9 letters leaves one blank after a longer one and keeps the unsigned
    // subtraction from wrapping.
    footer += "\n  " + std::string(generator.name) +
              std::string(10 - std::min<std::size_t>(generator.name.size(), 9), ' ') +
              std::string(generator.description);
  }
  app.footer(footer);
  cli::useOurFailureMessage(app, "bandscore");
}

void complain(const std::string& text) { std::fprintf(stderr, "bandscore: %s\n", text.c_str()); }

// A usage error found after parsing, said the way the parser says its own.
int usageError(const std::string& text) { return cli::usageFailure("bandscore", text); }

// Every stream read before anything runs; the first that fails stops it all.
bool loadStreams(const Options& options, std::vector<LoadedStream>& streams) {
  // Streams are kept in the order of the command line; run takes the first for the picture and
  // finds a result's stream by its place. A note belongs to a stream that was read all the same,
  // so it is told and the loading goes on.
  for (const std::string& word : options.streams) {
    StreamRead read = loadStream(word, options.rules);
    if (!read.ok()) {
      complain(read.error);
      return false;
    }
    if (!read.note.empty()) complain(read.note);
    streams.push_back({word, std::move(read.nbrs), read.scale});
  }
  return true;
}

// Every program found and checked before anything runs; each one that
// cannot be started is told, and then nothing runs.
bool locatePrograms(const Options& options, std::vector<ProgramLocation>& programs) {
  const char* pathVariable = std::getenv("PATH");
  const std::string searchPath = pathVariable != nullptr ? pathVariable : "/usr/bin:/bin";
  const std::string folder = ownFolder();
  const std::vector<std::string>& commands =
      options.programs.empty() ? defaultProgramNames() : options.programs;
  bool fine = true;
  bool malformed = false;  // a -p value that does not split into words
  for (const std::string& command : commands) {
    // A location is added for a failed command too, since its error is read from back(); the
    // caller must not use the list when this returns false.
    programs.push_back(locateCommand(command, folder, searchPath));
    if (!programs.back().error.empty()) {
      complain(programs.back().error);
      fine = false;
      // Splitting once more tells a value that does not split, such as "it's/x", from one whose
      // program was not found. Only the first kind earns the pointer to --help, printed once after
      // all the complaints.
      malformed = malformed || !splitCommand(command).ok();
    }
  }
  if (malformed) std::fputs("Run with --help for more information.\n", stderr);
  return fine;
}

Row rowFrom(const LoadedStream& stream, const ProgramLocation& program, const Replay& replay,
            double alpha) {
  Row row;
  row.stream = stream.name;
  row.program = program.label;
  row.numbers = replay.numbersSent;
  row.answers = replay.bands.size();
  // Scored on the scaled numbers, the ones the predictor was sent, and only then turned back into
  // the stream's units; the other order would compare bands with numbers of another size.
  row.score = inStreamUnits(scoreBands(stream.nbrs, replay.bands, alpha), stream.scale);
  row.latency = summarizeLatencies(replay.latenciesNs);
  if (!replay.problem.empty()) row.problem = replay.problem;
  row.decimals = stream.scale;
  row.errorTail = replay.errorTail;
  return row;
}

// Writes to standard output, or to standard error while standard output
// carries the picture.
bool writeOutput(const std::string& text, std::FILE* out = stdout) {
  // fwrite may only fill the buffer, so a full disk can first show in fflush; both results count.
  // The flush is tried even after a short write.
  const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  if (std::fflush(out) != 0 || !written) {
    // A reader that went away (| head) is no error worth a message.
    if (errno != EPIPE) {
      complain(std::string(out == stdout ? "standard output: " : "standard error: ") +
               std::strerror(errno));
    }
    return false;
  }
  return true;
}

std::string report(const Options& options, const std::vector<Row>& rows) {
  if (options.format == "csv") return csvReport(rows);
  if (options.format == "json") return jsonReport(rows);
  // Only the table is followed by what failing predictors said; tableOrder puts these sections in
  // the order of the rows above them.
  return tableReport(rows, TableSettings{options.wide, options.alpha}) +
         errorTails(tableOrder(rows));
}

// --generate NAME:LENGTH[:SEED]: the numbers, one per line, in pieces.
int printGenerated(const Options& options) {
  if (!options.streams.empty()) return usageError("--generate takes no STREAM");
  const GeneratorParse parse = parseGeneratorWord(options.generate);
  if (parse.kind == GeneratorParse::Kind::invalid) return usageError(parse.error);
  if (parse.kind == GeneratorParse::Kind::notGenerator) {
    return usageError("--generate " + options.generate +
                      ": not a generator NAME:LENGTH[:SEED]; the generators are " +
                      generatorNameList());
  }
  // The numbers are all made first; only their text goes out in pieces of about 64 KiB. The last
  // number sends whatever is left, and a failed write ends the loop, so "| head" does not have to
  // wait for a long stream to be printed.
  const std::vector<Number> nbrs = generate(parse.settings);
  std::string text;
  for (std::size_t t = 0; t < nbrs.size(); ++t) {
    text += std::to_string(nbrs[t]);
    text += '\n';
    if (text.size() >= 65536 || t + 1 == nbrs.size()) {
      if (!writeOutput(text)) return kOutputError;
      text.clear();
    }
  }
  return 0;
}

// Every stream with every program, in that order.
std::vector<PlannedRun> runsOf(const std::vector<LoadedStream>& streams,
                               const std::vector<ProgramLocation>& programs) {
  std::vector<PlannedRun> runs;
  for (const LoadedStream& stream : streams) {
    for (const ProgramLocation& program : programs) {
      // A run points into both vectors, so neither may grow or go away before runAll is done with
      // the runs.
      runs.push_back({&stream.nbrs, &program, stream.name + "  " + program.label});
    }
  }
  return runs;
}

// --jobs as a count of threads: 0 is every CPU this process may use.
std::size_t threadsFor(const Options& options) {
  if (options.jobs != 0) return options.jobs;
  return std::min(availableCpus(), kMostJobs);
}

// Everything that can be refused is checked before the first predictor starts: programs, then
// streams, then the picture's file. The file comes last so that a bad stream does not leave an
// empty picture behind. After the replays the report is written before the picture, and a failure
// of either makes the status kOutputError.
int run(const Options& options) {
  // Asked here and not of the parser, since --generate is used without a STREAM.
  if (options.streams.empty()) return usageError("STREAM is required");
  std::vector<ProgramLocation> programs;
  if (!locatePrograms(options, programs)) return kUsageError;
  std::vector<LoadedStream> streams;
  if (!loadStreams(options, streams)) return kUsageError;
  PlotFile plotFile;
  if (!options.plot.empty()) {
    const std::string unwritable = plotFile.open(options.plot);
    if (!unwritable.empty()) return usageError(unwritable);
  }
  const auto timeout =
      std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(options.timeout));

  std::size_t total = 0;
  // One step for each number sent to each program: streams of 5 and 4 numbers with 5 programs make
  // 45.
  for (const LoadedStream& stream : streams) total += stream.nbrs.size() * programs.size();
  ProgressBar progress(total, !options.quiet && isatty(STDERR_FILENO) == 1);
  const std::vector<PlannedRun> runs = runsOf(streams, programs);
  const std::vector<Replay> results =
      runAll(runs, threadsFor(options), timeout,
             [&](std::size_t done, const std::string& label) { progress.update(done, label); });
  progress.finish();

  std::vector<Row> rows;
  PlotInput plot;
  plot.points = options.plotPoints;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    // The results stand in the order of runsOf, the programs changing fastest. With 5 programs,
    // result 7 belongs to streams[1] and programs[2]. Without programs there are no runs, so the
    // division is never by zero.
    const LoadedStream& stream = streams[i / programs.size()];
    const ProgramLocation& program = programs[i % programs.size()];
    rows.push_back(rowFrom(stream, program, results[i], options.alpha));
    if (i < programs.size()) plot.series.push_back({program.label, results[i].bands});
  }

  const bool plotToStdout = !options.plot.empty() && plotFile.toStandardOutput();
  bool fine = writeOutput(report(options, rows), plotToStdout ? stderr : stdout);
  if (!options.plot.empty()) {
    plot.title = streams.front().name;
    plot.nbrs = streams.front().nbrs;
    const int error = plotFile.write(plotSvg(plot));
    // A reader that closed the pipe gets no message, as in writeOutput, but the status still tells
    // of it.
    if (error != 0 && error != EPIPE) {
      complain("--plot " + options.plot + ": " + std::strerror(error));
    }
    fine = error == 0 && fine;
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
  addPresentationOptions(app, options);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // CLI11 reports --help and --version as a ParseError too, with exit code 0. Its other codes,
    // for the different kinds of mistake, become the single usage status.
    return app.exit(error) == 0 ? 0 : kUsageError;
  }
  try {
    if (!options.generate.empty()) return printGenerated(options);
    return run(options);
  } catch (const std::exception& error) {
    // Out of memory, in practice: said plainly rather than by an abort.
    complain(error.what());
    return kOutputError;
  }
}
