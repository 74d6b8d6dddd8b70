// bandscore: replays number streams into predictor programs, in lockstep as
// a partner would, and scores the bands they answer side by side.
#include <signal.h>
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

#include "bandscore/bands_file.h"
#include "bandscore/coverage_option.h"
#include "bandscore/default_programs.h"
#include "bandscore/interruption.h"
#include "bandscore/plot_file.h"
#include "bandscore/plot_svg.h"
#include "bandscore/progress_bar.h"
#include "bandscore/report.h"
#include "bandscore/run_pool.h"
#include "bandscore/stream_source.h"
#include "cli/cli11_option.h"
#include "generated/program_list.h"
#include "process/command_words.h"
#include "process/open_file_limit.h"
#include "process/orphans.h"
#include "process/program_locator.h"
#include "process/signal_policy.h"
#include "process/standard_streams.h"
#include "scoring/csv_columns.h"
#include "scoring/error_tails.h"
#include "scoring/generator.h"
#include "scoring/replay.h"
#include "scoring/same_file.h"
#include "scoring/table_input.h"
#include "stream/decimal_number.h"
#include "stream/exit_status.h"
#include "stream/run.h"
#include "stream/signal_end.h"
#include "stream/standard_error.h"

namespace {

using namespace bandscore;
using namespace scoring;
using process::locateCommand;
using process::ownFolder;

// Also the status when a stream cannot be read or a program cannot be started: run gives it for
// what is refused before the first predictor runs.
constexpr int kUsageError = stream::kExitUsage;
constexpr int kOutputError = stream::kExitFailure;

struct Options {
  std::vector<std::string> streams;
  std::vector<std::string> programs;
  std::string format = "table";
  double alpha = 0.1;
  std::string delimiter;
  std::string name;  // --name: what standard input is called
  double timeout = cli::kDefaultTimeoutSeconds;
  std::string plot;
  std::string bands;  // --bands FILE.csv
  std::size_t plotPoints = 300;
  std::size_t plotStream = 1;  // which STREAM the picture shows, from 1
  bool quiet = false;
  bool wide = false;
  std::string generate;
  ReadRules rules;
  std::size_t jobs = 1;
  // A table of many series: --column (each), --key and --time.
  std::vector<std::string> columns;
  std::string key;
  std::string time;
  std::size_t skip = 0;  // --skip N: numbers of each stream left out of the scores

  // Whether the files are tables of many series, read by table_input.h:
  // with a key, a time or more than one column.
  bool manySeries() const { return !key.empty() || !time.empty() || columns.size() > 1; }
};

struct LoadedStream {
  std::string name;
  std::vector<Number> nbrs;
  unsigned scale = 0;                  // the numbers are the stream's times 10^scale
  std::optional<std::string> key;      // of a table's stream, with --key
  std::optional<std::string> column;   // of a table's stream, with --column
  std::vector<double> times;           // with --time: seconds since the epoch of each number
  std::vector<std::string> timeTexts;  // the same, as the file writes them
};

// Why a column option's value names no column ("" when it may name one),
// in the words of columnProblem with the option's own name.
std::string columnOptionProblem(const std::string& option, const std::string& column) {
  const std::string problem = columnProblem(column);
  const std::string asColumn = "--column";
  if (problem.empty() || option == asColumn) return problem;
  return option + problem.substr(asColumn.size());
}

cli::ValueRead<std::string> readColumnWord(const std::string& option, std::string_view text) {
  cli::ValueRead<std::string> read;
  read.error = columnOptionProblem(option, std::string(text));
  if (read.error.empty()) read.value = std::string(text);
  return read;
}

// How files are read: --decimals and --skip-invalid.
void addReadOptions(CLI::App& app, Options& options) {
  cli::addValueOption(app, "--decimals", options.rules.decimals, cli::readDecimals,
                      "Read numbers with up to D digits after the point, exactly, as multiples "
                      "of 10^-D; report widths and scores in the data's units")
      ->type_name("D in [0 - " + std::to_string(stream::kMostDecimals) + "]")
      ->default_str("");
  app.add_flag("--skip-invalid", options.rules.skipInvalid,
               "Skip lines of a file that are not numbers, and count them on standard error");
  CLI::Option* column = app.add_option_function<std::vector<std::string>>(
                               "--column",
                               [&options](const std::vector<std::string>& words) {
                                 for (const std::string& word : words) {
                                   const cli::ValueRead<std::string> read =
                                       readColumnWord("--column", word);
                                   if (!read.value) throw CLI::ValidationError(read.error);
                                   options.columns.push_back(*read.value);
                                 }
                               },
                               "Read a column of a CSV or TSV file: its position from 1 (to " +
                                   std::to_string(kMostColumns) +
                                   "), or its name in the header line (repeatable: a stream each)")
                            ->type_name("N|NAME")
                            ->allow_extra_args(false);
  cli::addValueOption(
      app, "--key", options.key,
      [](std::string_view text) { return readColumnWord("--key", text); },
      "Score one stream per value of this column (rows grouped by it, in the order of the "
      "rows), each named FILE:KEY:COLUMN")
      ->type_name("N|NAME")
      ->default_str("")
      ->needs(column);
  cli::addValueOption(
      app, "--time", options.time,
      [](std::string_view text) { return readColumnWord("--time", text); },
      "The column of each row's time (ISO 8601, or seconds since 1970), for the picture's x "
      "axis and the bands file")
      ->type_name("N|NAME")
      ->default_str("")
      ->needs(column);
  cli::addCountOption(app, "--skip", options.skip, 0, kLongestGenerated,
                      "Leave the first N numbers of each stream out of the scores (the programs "
                      "still see them)")
      ->type_name("N");
  app.add_option("--delimiter", options.delimiter,
                 "The character between the fields of --column's file (default: a tab, comma or "
                 "semicolon, as the first line has); tab for a tab")
      ->type_name("C")
      ->needs(column);
  app.add_option("--name", options.name,
                 "What the report and the picture call standard input (-) instead of -")
      ->type_name("LABEL");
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
  app.add_option("-p,--program", options.programs,
                 std::string("A predictor to run: a path or a name, with arguments as a shell "
                             "would split them (repeatable; default: ") +
                     program_list::kPredictorPhrase + ")")
      ->allow_extra_args(false);
  app.add_option("--format", options.format, "Report format")
      ->check(CLI::IsMember({"table", "csv", "json"}))
      ->capture_default_str();
  CLI::Option* alpha = cli::addValueOption(
      app, "--alpha", options.alpha,
      [](std::string_view text) { return cli::readShare("--alpha", text); },
      "Level of the interval score, in (0, 1)");
  // -c P sets alpha to 1 - P, taken in decimal from P's digits when it has
  // no exponent.
  cli::addValueOption(
      app, "-c,--coverage", options.alpha,
      [](std::string_view text) {
        cli::ValueRead<double> read = cli::readCoverage(text);
        if (!read.value) return read;
        const std::optional<double> exact = alphaForCoverage(std::string(text));
        read.value = exact ? *exact : 1 - *read.value;
        return read;
      },
      "Score the bands as bands meant to hold this share of the numbers, in (0, 1): the "
      "interval score at alpha = 1 - P")
      ->type_name("P")
      ->default_str("")
      ->excludes(alpha);
  cli::addValueOption(app, "--timeout", options.timeout, cli::readTimeout,
                      "Seconds to wait for each answer");
  app.add_option("--plot", options.plot,
                 "Write an SVG picture of the first stream to FILE.svg, or - for standard "
                 "output (the report then goes to standard error)");
  app.add_option("--bands", options.bands,
                 "Write every band to FILE.csv, or - for standard output (the report then goes "
                 "to standard error): one row per number and program (stream, program, "
                 "position, number, lower, upper, held), in the data's units")
      ->type_name("FILE.csv");
  cli::addCountOption(app, "--plot-stream", options.plotStream, 1, 1000000,
                      "Which STREAM the picture shows, counted from 1 (run once per stream for a "
                      "picture of each)");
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

void complain(const std::string& text) { stream::sayAs("bandscore", text); }

// A usage error found after parsing, said the way the parser says its own.
int usageError(const std::string& text) { return cli::usageFailure("bandscore", text); }

// Checks the values that depend on others: "" when they are fine.
std::string invalidValue(const Options& options) {
  if (!options.delimiter.empty() && delimiterFrom(options.delimiter) == 0) {
    return "--delimiter must be one character, or tab: " + options.delimiter;
  }
  if (!options.plot.empty() && options.plotStream > options.streams.size() &&
      options.generate.empty() && !options.manySeries()) {
    return "--plot-stream " + std::to_string(options.plotStream) + ": there are only " +
           std::to_string(options.streams.size()) + " streams";
  }
  if (!options.name.empty() &&
      std::find(options.streams.begin(), options.streams.end(), "-") == options.streams.end()) {
    return "--name names standard input, and no STREAM is -";
  }
  return "";
}

// The streams of a file that is a table of many series, or its error.
bool loadTable(const Options& options, const std::string& word,
               std::vector<LoadedStream>& streams) {
  const FileRead file = readWholeFile(word);
  if (!file.error.empty()) {
    complain(file.error);
    return false;
  }
  TableRequest request{options.columns, options.key, options.time, options.rules.delimiter,
                       options.rules.skipInvalid};
  const std::string said = word == "-" ? "(standard input)" : word;
  TableRead read = readTable(file.text, said, request, options.rules);
  if (!read.ok()) {
    complain(read.error);
    return false;
  }
  for (const std::string& note : read.notes) complain(note);
  const std::string& base = word == "-" && !options.name.empty() ? options.name : word;
  for (TableStream& table : read.streams) {
    LoadedStream loaded;
    loaded.name = streamName(base, request, table.key, table.column);
    loaded.nbrs = std::move(table.nbrs);
    loaded.scale = read.scale;
    if (!options.key.empty()) loaded.key = table.key;
    loaded.column = table.column;
    loaded.times = std::move(table.times);
    loaded.timeTexts = std::move(table.timeTexts);
    streams.push_back(std::move(loaded));
  }
  return true;
}

// Every stream read before anything runs; the first that fails stops it all.
bool loadStreams(const Options& options, std::vector<LoadedStream>& streams) {
  for (const std::string& word : options.streams) {
    if (options.manySeries() &&
        parseGeneratorWord(word).kind == GeneratorParse::Kind::notGenerator) {
      if (!loadTable(options, word, streams)) return false;
      continue;
    }
    StreamRead read = loadStream(word, options.rules);
    if (!read.ok()) {
      complain(read.error);
      return false;
    }
    if (!read.note.empty()) complain(read.note);
    const std::string& name = word == "-" && !options.name.empty() ? options.name : word;
    LoadedStream loaded;
    loaded.name = name;
    loaded.nbrs = std::move(read.nbrs);
    loaded.scale = read.scale;
    if (!options.rules.column.empty() &&
        parseGeneratorWord(word).kind == GeneratorParse::Kind::notGenerator) {
      loaded.column = options.rules.column;
    }
    streams.push_back(std::move(loaded));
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
    programs.push_back(locateCommand(command, folder, searchPath));
    if (!programs.back().error.empty()) {
      complain(programs.back().error);
      fine = false;
      malformed = malformed || !process::splitCommand(command).ok();
    }
  }
  if (malformed) stream::writeStandardError("Run with --help for more information.\n");
  return fine;
}

// The problem of a stream with nothing to score: no number after the
// first, or none after the skipped ones; "" when it has one.
std::string tooShort(std::size_t count, std::size_t skip) {
  if (count > std::max<std::size_t>(skip, 1)) return "";
  return "too short to score: " + std::to_string(count) + (count == 1 ? " number" : " numbers") +
         (skip > 1 ? " with --skip " + std::to_string(skip) : "");
}

Row rowFrom(const LoadedStream& stream, const ProgramLocation& program, const Replay& replay,
            double alpha, std::size_t skip) {
  Row row;
  row.stream = stream.name;
  row.key = stream.key;
  row.column = stream.column;
  row.program = program.label;
  row.numbers = replay.numbersSent;
  row.answers = replay.bands.size();
  row.score = inStreamUnits(scoreBands(stream.nbrs, replay.bands, alpha, skip), stream.scale);
  row.latency = summarizeLatencies(replay.latenciesNs);
  if (!replay.problem.empty()) {
    row.problem = replay.problem;
  } else if (const std::string problem = tooShort(stream.nbrs.size(), skip); !problem.empty()) {
    row.problem = problem;
  }
  row.decimals = stream.scale;
  row.errorTail = replay.errorTail;
  row.alpha = alpha;
  return row;
}

// A reader of standard output that went away (| head): the end of a filter,
// by SIGPIPE as it would have come without the signal policy, which turns
// it into EPIPE while children run. Every child is reaped by now.
void endByBrokenPipe() {
  stream::endBySignal(SIGPIPE);
  std::_Exit(0);  // if the signal did not end it: still the quiet end of a filter
}

// Writes to standard output, or to standard error while standard output
// carries the picture.
bool writeOutput(const std::string& text, std::FILE* out = stdout) {
  const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  if (std::fflush(out) != 0 || !written) {
    if (errno == EPIPE && out == stdout) endByBrokenPipe();
    if (errno != EPIPE) {
      complain(std::string(out == stdout ? "standard output: " : "standard error: ") +
               std::strerror(errno));
    }
    return false;
  }
  return true;
}

// Appends text to the --bands file, or closes it when text is empty; false
// once writing failed (said once, and then the file is let be).
bool writeBands(BandsFile& file, const std::string& path, const std::string& text) {
  if (!file.isOpen()) return false;
  const int error = text.empty() ? file.close() : file.append(text);
  if (error == 0) return true;
  // A reader of the bands on standard output that went away, as one of the
  // picture there: nothing to say.
  if (error != EPIPE || !file.toStandardOutput()) {
    complain("--bands " + path + ": " + std::strerror(error));
  }
  (void)file.close();
  return false;
}

// The line that says how many runs could not be started (for want of
// descriptors or processes: bandscore's failure, not the programs'); ""
// when every run started.
std::string unstartedRuns(const std::vector<Replay>& results) {
  std::size_t unstarted = 0;
  int firstError = 0;
  for (const Replay& result : results) {
    if (result.startError == 0) continue;
    if (unstarted++ == 0) firstError = result.startError;
  }
  if (unstarted == 0) return "";
  return std::to_string(unstarted) + " of " + std::to_string(results.size()) +
         " runs could not be started: " + std::strerror(firstError);
}

// The line that marks the report of an interrupted run; "" when it was not.
std::string interruptionMark(std::size_t finished, std::size_t runs) {
  if (!interrupted()) return "";
  return "interrupted: the report holds the " + std::to_string(finished) + " of " +
         std::to_string(runs) + " runs that had finished";
}

// The name of the picture's time axis: the time column's, or "time" for
// one given by its position.
std::string timeAxisName(const std::string& column) {
  const bool position =
      std::all_of(column.begin(), column.end(), [](char c) { return c >= '0' && c <= '9'; });
  return position ? "time" : column;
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

// Whether --plot or --bands takes standard output, and the report goes to
// standard error instead.
bool reportToStandardError(const Options& options) {
  return options.plot == "-" || options.bands == "-";
}

// The files the command line reads and writes, the outputs in the order
// they are named when one is the same file as another.
std::vector<NamedFile> namedFiles(const Options& options) {
  std::vector<NamedFile> files;
  for (const std::string& word : options.streams) {
    if (parseGeneratorWord(word).kind != GeneratorParse::Kind::notGenerator) continue;
    files.push_back(
        inputFile("the STREAM " + word + (word == "-" ? " (standard input)" : ""), word));
  }
  if (!reportToStandardError(options)) {
    files.push_back(outputFile("standard output", "-", "the report"));
  }
  if (!options.plot.empty()) {
    files.push_back(outputFile("--plot " + options.plot, options.plot, "the picture"));
  }
  if (!options.bands.empty()) {
    files.push_back(outputFile("--bands " + options.bands, options.bands, "the bands"));
  }
  return files;
}

int run(const Options& options) {
  if (options.streams.empty()) return usageError("STREAM is required");
  if (const std::string clash = sameFileProblem(namedFiles(options)); !clash.empty()) {
    return usageError(clash);
  }
  std::vector<ProgramLocation> programs;
  if (!locatePrograms(options, programs)) return kUsageError;
  std::vector<LoadedStream> streams;
  if (!loadStreams(options, streams)) return kUsageError;
  if (!options.plot.empty() && options.plotStream > streams.size()) {
    return usageError("--plot-stream " + std::to_string(options.plotStream) + ": there are only " +
                      std::to_string(streams.size()) + " streams");
  }
  PlotFile plotFile;
  if (!options.plot.empty()) {
    const std::string unwritable = plotFile.open(options.plot);
    if (!unwritable.empty()) return usageError(unwritable);
  }
  BandsFile bandsFile;
  if (!options.bands.empty()) {
    const std::string unwritable = bandsFile.open(options.bands, options.manySeries());
    if (!unwritable.empty()) return usageError(unwritable);
  }
  const auto timeout =
      std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(options.timeout));

  // From here on an interrupt lets the report of what had finished out;
  // before, while streams are read, it ends bandscore at once.
  if (const int error = catchInterrupt(); error != 0) {
    complain(std::string("cannot set the signal handling: ") + std::strerror(error));
    return kOutputError;
  }
  std::size_t total = 0;
  for (const LoadedStream& stream : streams) total += stream.nbrs.size() * programs.size();
  ProgressBar progress(total, !options.quiet && isatty(STDERR_FILENO) == 1);
  const std::vector<PlannedRun> runs = runsOf(streams, programs);
  const std::vector<Replay> results = runAll(
      runs, threadsFor(options), timeout,
      [&](std::size_t done, const std::string& label) { progress.update(done, label); },
      &interrupted());
  process::endOrphans();
  progress.finish();

  bool fine = true;
  std::size_t finished = 0;
  std::vector<Row> rows;
  PlotInput plot;
  plot.points = options.plotPoints;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const LoadedStream& stream = streams[i / programs.size()];
    const ProgramLocation& program = programs[i % programs.size()];
    if (results[i].problem == kInterrupted) continue;  // only the runs that finished
    rows.push_back(rowFrom(stream, program, results[i], options.alpha, options.skip));
    if (bandsFile.isOpen()) {
      const SeriesFields series{stream.key.value_or(""), stream.column.value_or(""),
                                stream.timeTexts.empty() ? nullptr : &stream.timeTexts};
      fine = writeBands(bandsFile, options.bands,
                        bandRows(stream.name, program.label, stream.nbrs, results[i].bands,
                                 stream.scale, options.manySeries() ? &series : nullptr)) &&
             fine;
    }
    if (i / programs.size() + 1 == options.plotStream) {
      plot.series.push_back({program.label, results[i].bands});
    }
    ++finished;
  }

  if (!options.bands.empty()) fine = writeBands(bandsFile, options.bands, "") && fine;
  const std::string mark = interruptionMark(finished, runs.size());
  const bool markInTable = !mark.empty() && options.format == "table";
  fine = writeOutput(report(options, rows) + (markInTable ? mark + "\n" : ""),
                     reportToStandardError(options) ? stderr : stdout) &&
         fine;
  if (!options.plot.empty()) {
    const LoadedStream& shown = streams[options.plotStream - 1];
    plot.title = shown.name;
    plot.nbrs = shown.nbrs;
    plot.decimals = shown.scale;
    plot.times = shown.times;
    plot.timeName = timeAxisName(options.time);
    const int error = plotFile.write(plotSvg(plot));
    if (error != 0 && error != EPIPE) {
      complain("--plot " + options.plot + ": " + std::strerror(error));
    }
    fine = error == 0 && fine;
  }
  if (const std::string unstarted = unstartedRuns(results); !unstarted.empty()) {
    complain(unstarted);
    fine = false;
  }
  if (!mark.empty()) {
    if (!markInTable) complain(mark);
    endByInterrupt();
  }
  return fine ? 0 : kOutputError;
}

}  // namespace

int main(int argc, char** argv) {
  if (process::openClosedStandardStreams() != 0) return kOutputError;
  // A predictor that closes its input early is an EPIPE, not the end of
  // bandscore; a signal that ends bandscore (SIGTERM always, whatever was
  // set at start) stops the running predictors' groups and what they left
  // behind before it ends bandscore.
  stream::startUp();
  process::SignalPolicy signalPolicy;
  if (const int error = signalPolicy.install(); error != 0) {
    complain(std::string("cannot set the signal handling: ") + std::strerror(error));
    return kOutputError;
  }
  // Room for many runs side by side (see --jobs), and the orphans of the
  // predictors' descendants brought back here to be ended.
  (void)process::raiseOpenFileLimit();
  (void)process::adoptOrphans();
  CLI::App app{"Replays number streams into predictor programs and scores their bands.",
               "bandscore"};
  Options options;
  addOptions(app, options);
  addPresentationOptions(app, options);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    return app.exit(error) == 0 ? 0 : kUsageError;
  }
  const std::string invalid = invalidValue(options);
  if (!invalid.empty()) return usageError(invalid);
  if (options.columns.size() == 1) options.rules.column = options.columns.front();
  options.rules.delimiter = delimiterFrom(options.delimiter);
  try {
    if (!options.generate.empty()) return printGenerated(options);
    return run(options);
  } catch (const std::exception& error) {
    // Out of memory, in practice: said plainly rather than by an abort.
    complain(error.what());
    return kOutputError;
  }
}
