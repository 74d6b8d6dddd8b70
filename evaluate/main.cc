// evaluate: every predictor and the published calibration methods, side by
// side, over seeded streams and real series, scored as bandscore scores.
#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cli/cli11_option.h"
#include "evaluate/evaluation.h"
#include "evaluate/report.h"
#include "process/command_words.h"
#include "process/program_locator.h"
#include "process/signal_policy.h"
#include "scoring/same_file.h"
#include "scoring/stream_input.h"
#include "stream/exit_status.h"
#include "stream/standard_error.h"

namespace {

using namespace evaluate;

// Two failure statuses: this one answers a request that cannot be met, such as an unknown
// generator, program or stream; kOutputError answers a failed write or a failed setup of PATH or
// the signals.
constexpr int kUsageError = stream::kExitUsage;
constexpr int kOutputError = stream::kExitFailure;

// An empty vector or string here means the option was not given, and run() then picks the default
// or skips the step.
struct Options {
  double coverage = cli::kDefaultCoverage;
  std::size_t length = 10000;
  std::size_t shortLength = 300;
  stream::Number seed = 1;
  std::string format = "markdown";
  std::vector<std::string> programs;
  std::vector<std::string> sweep;
  bool noSweep = false;
  std::vector<std::string> streams;
  std::string data = EVALUATE_EXAMPLES;
  std::string output;
  double timeout = cli::kDefaultTimeoutSeconds;
  bool quiet = false;
  std::string generate;
};

// The help text of --sweep spells these targets out, so the two must change together.
const std::vector<double> kSweepTargets = {0.5, 0.8, 0.9, 0.95, 0.99};
// The tolerance goes with the group, not with the actual length: streams drawn at --length 300
// still get 0.015, and real series get kShortTolerance however long they are.
constexpr double kLongTolerance = 0.015;
constexpr double kShortTolerance = 0.05;
constexpr std::size_t kLongestStream = 10000000;

// The options are bound by reference, so the Options object must outlive the parse.
// allow_extra_args(false) makes each -p, --sweep or -s take a single word; a vector option would
// otherwise go on to take the words after it.
void addOptions(CLI::App& app, Options& options) {
  cli::addValueOption(app, "-c,--coverage", options.coverage, cli::readCoverage,
                      "P: the share of bands that should hold the next number, in (0, 1)");
  cli::addCountOption(app, "--length", options.length, 2, kLongestStream,
                      "Numbers of each generated stream");
  cli::addCountOption(app, "--short-length", options.shortLength, 2, kLongestStream,
                      "Numbers of the short streams of the coverage check");
  cli::addValueOption(app, "--seed", options.seed, cli::readSeed, "Seed of the generated streams");
  app.add_option("--format", options.format, "Report format")
      ->check(CLI::IsMember({"markdown", "csv"}))
      ->capture_default_str();
  app.add_option("-p,--program", options.programs,
                 "A program with its arguments, such as 'adaptband -c 0.9' (repeatable; default: "
                 "the four predictors, adaptband and bandwrap around each, when found)")
      ->allow_extra_args(false);
  app.add_option("--sweep", options.sweep,
                 "A program whose coverage is checked at P = 0.5, 0.8, 0.9, 0.95, 0.99, written "
                 "with {P} for P (repeatable; default: 'adaptband -c {P}' and "
                 "'bandwrap -c {P} -- slopecast', when found)")
      ->allow_extra_args(false);
  app.add_flag("--no-sweep", options.noSweep, "No coverage check at several P");
  app.add_option("-s,--stream", options.streams,
                 "A generator, a real series of the data folder, or a file of integers "
                 "(repeatable; default: every generator and every real series)")
      ->allow_extra_args(false);
  app.add_option("--data", options.data, "The folder of the real series")->capture_default_str();
  app.add_option("-o,--output", options.output, "Also write the report to this file");
  cli::addValueOption(app, "--timeout", options.timeout, cli::readTimeout,
                      "Seconds to wait for each answer");
  app.add_flag("-q,--quiet", options.quiet, "No progress lines on standard error");
  app.add_option("--generate", options.generate,
                 "Write the named generator's numbers (at --length and --seed) to standard "
                 "output, one a line, and run nothing");
  app.set_version_flag("--version", std::string("evaluate ") + NUMBERSTREAM_VERSION);
  cli::useOurFailureMessage(app, "evaluate");
}

void complain(const std::string& text) { stream::sayAs("evaluate", text); }

// A true result is what lets the callers dereference generatedStream's optional without a check.
bool isGenerator(const std::string& word) {
  for (const std::string& name : generatorNames()) {
    if (name == word) return true;
  }
  return false;
}

// The pointer goes into the list that realSeries() owns, so the caller must not free it; null
// means the word names no series.
const RealSeries* findRealSeries(const std::string& word) {
  for (const RealSeries& series : realSeries()) {
    if (word == series.name) return &series;
  }
  return nullptr;
}

// The streams of one run: generated ones at length, and the real series or
// files. An error for a stream named on the command line that cannot be read.
struct StreamChoice {
  std::vector<EvaluationStream> generated;
  std::vector<EvaluationStream> real;
  // Runs parallel to generated, so that run() can draw the same generators again at the short
  // length.
  std::vector<std::string> generatorWords;
  std::string error;
};

// A word is tried as a generator, then as a real series, then as a file. A file called hourly is
// therefore hidden by the generator of that name, and has to be written ./hourly. A word given
// twice gives its stream twice.
StreamChoice chooseStreams(const Options& options, double alpha, std::vector<std::string>& notes) {
  StreamChoice choice;
  std::vector<std::string> words = options.streams;
  // Decides what an unreadable real series means: in the default set it is left out with a note,
  // but one asked for by name ends the run.
  const bool everything = words.empty();
  if (everything) {
    words = generatorNames();
    for (const RealSeries& series : realSeries()) words.push_back(series.name);
  }
  for (const std::string& word : words) {
    if (isGenerator(word)) {
      choice.generated.push_back(*generatedStream(word, options.length, options.seed, alpha));
      choice.generatorWords.push_back(word);
      continue;
    }
    if (const RealSeries* series = findRealSeries(word)) {
      const RealLoad load = loadRealSeries(*series, options.data);
      if (load.error.empty()) {
        choice.real.push_back(load.stream);
      } else if (everything) {
        notes.push_back(load.error + ": left out");
      } else {
        choice.error = load.error;
        return choice;
      }
      continue;
    }
    const scoring::StreamRead read = scoring::readStreamFile(word);
    if (!read.ok()) {
      choice.error = read.error;
      return choice;
    }
    // The law behind a file's numbers is unknown, so it has no best score.
    choice.real.push_back({word, read.nbrs, std::nullopt, ""});
  }
  return choice;
}

// The files the command line reads and writes: the streams that are files
// (the real series among them) and the report's two outputs.
std::vector<scoring::NamedFile> namedFiles(const Options& options) {
  // The words must be resolved in the same order as in chooseStreams, or the clash check would
  // look at other files than those read.
  std::vector<std::string> words = options.streams;
  if (words.empty()) {
    for (const RealSeries& series : realSeries()) words.push_back(series.name);
  }
  std::vector<scoring::NamedFile> files;
  for (const std::string& word : words) {
    if (isGenerator(word)) continue;
    if (const RealSeries* series = findRealSeries(word)) {
      const std::string path = realSeriesPath(*series, options.data);
      files.push_back(scoring::inputFile("the real series " + path, path));
    } else {
      files.push_back(scoring::inputFile(
          "the stream " + word + (word == "-" ? " (standard input)" : ""), word));
    }
  }
  files.push_back(scoring::outputFile("standard output", "-", "the report"));
  if (!options.output.empty()) {
    files.push_back(scoring::outputFile("-o " + options.output, options.output, "the report"));
  }
  return files;
}

// The children find the programs beside evaluate first (bandwrap's child
// slopecast, say), as evaluate does.
bool searchOwnFolderFirst(const std::string& ownFolder) {
  if (ownFolder.empty()) return true;
  const char* path = std::getenv("PATH");
  // With PATH unset the folder stands alone, without a colon: an empty entry in PATH means the
  // current folder. The early return for an empty ownFolder avoids a leading colon for the same
  // reason.
  const std::string joined = path == nullptr ? ownFolder : ownFolder + ":" + path;
  return setenv("PATH", joined.c_str(), 1) == 0;
}

// The flush is part of the test because fwrite may only fill the buffer, and a full disk then
// shows up at the flush.
bool writeText(const std::string& text, std::FILE* file) {
  return std::fwrite(text.data(), 1, text.size(), file) == text.size() && std::fflush(file) == 0;
}

bool writeFile(const std::string& text, const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (file == nullptr) return false;
  const bool written = writeText(text, file);
  // fclose stands first so that the file is closed even after a failed write; the other order
  // would skip it and leak the handle.
  return std::fclose(file) == 0 && written;
}

// The numbers of one generator, one a line.
int writeGenerated(const Options& options) {
  // The level 0.1 serves only the best score, which is not written here.
  const std::optional<EvaluationStream> generated =
      generatedStream(options.generate, options.length, options.seed, 0.1);
  if (!generated) {
    complain("no generator named '" + options.generate + "'");
    return kUsageError;
  }
  std::string text;
  for (const stream::Number y : generated->nbrs) text += std::to_string(y) + "\n";
  if (!writeText(text, stdout)) {
    complain(std::string("cannot write the numbers: ") + std::strerror(errno));
    return kOutputError;
  }
  return 0;
}

int run(const Options& options) {
  if (!options.generate.empty()) return writeGenerated(options);
  // This has to come before any stream is read or report written, since opening the -o file
  // empties it, even if it is also an input.
  if (const std::string clash = scoring::sameFileProblem(namedFiles(options)); !clash.empty()) {
    return cli::usageFailure("evaluate", clash);
  }
  const double alpha = alphaFor(options.coverage);
  const process::Clock::duration timeout = std::chrono::duration_cast<process::Clock::duration>(
      std::chrono::duration<double>(options.timeout));
  Evaluation evaluation;
  evaluation.coverage = options.coverage;
  evaluation.length = options.length;
  evaluation.seed = options.seed;

  // PATH is copied here, before searchOwnFolderFirst changes it, so the search holds the user's
  // own PATH and the tool's folder separately.
  const ProgramSearch search{process::ownFolder(), std::getenv("PATH") ? std::getenv("PATH") : ""};
  std::vector<ProgramCommand> programs;
  // Programs named with -p replace the default set rather than add to it. A missing default costs
  // a note, a missing named one ends the run.
  if (options.programs.empty()) {
    ProgramSet set = defaultPrograms(search, options.coverage);
    programs = set.commands;
    evaluation.notes = set.notes;
  }
  for (const std::string& text : options.programs) {
    const ProgramResolve resolve = resolveCommand(text, search);
    if (!resolve.error.empty()) {
      // A command that does not split into words is a fault of the command line.
      if (!process::splitCommand(text).ok()) return cli::usageFailure("evaluate", resolve.error);
      complain(resolve.error);
      return kUsageError;
    }
    programs.push_back(resolve.command);
  }
  std::vector<std::string> sweep = options.sweep;
  if (sweep.empty() && !options.noSweep) {
    for (const std::string& text : defaultSweepCommands()) {
      // The 0.5 only makes the command complete enough to look up: 'adaptband -c {P}' is resolved
      // as 'adaptband -c 0.5', but the text kept still has {P} for the sweep to fill in. A default
      // that is not found drops out without a note.
      const ProgramResolve resolve = resolveCommand(withCoverage(text, 0.5), search);
      if (resolve.error.empty()) sweep.push_back(text);
    }
  }
  // --no-sweep wins even when --sweep is given too.
  if (options.noSweep) sweep.clear();

  const StreamChoice choice = chooseStreams(options, alpha, evaluation.notes);
  if (!choice.error.empty()) {
    complain(choice.error);
    return kUsageError;
  }
  // Must come before compareAll, because the programs take their PATH from this process when they
  // start.
  if (!searchOwnFolderFirst(search.ownFolder)) {
    complain(std::string("cannot set PATH: ") + std::strerror(errno));
    return kOutputError;
  }
  const Progress progress = [&options](const std::string& what) {
    if (!options.quiet) stream::sayAs("evaluate", what);
  };

  // Generated streams come before real ones, whatever their order on the command line.
  std::vector<EvaluationStream> streams = choice.generated;
  streams.insert(streams.end(), choice.real.begin(), choice.real.end());
  compareAll(streams, programs, timeout, progress, evaluation);

  if (!sweep.empty()) {
    std::vector<SweepGroup> groups;
    if (!choice.generated.empty()) {
      groups.push_back(
          {std::to_string(options.length) + " numbers", kLongTolerance, choice.generated});
      SweepGroup shortGroup{std::to_string(options.shortLength) + " numbers", kShortTolerance, {}};
      for (const std::string& word : choice.generatorWords) {
        // Drawn afresh rather than cut from the long stream, since a generator may place events by
        // length: shiftstorm shifts its level at 2/5, which is position 120 of 300 but 4000 of
        // 10000, so a cut would never reach it.
        shortGroup.streams.push_back(
            *generatedStream(word, options.shortLength, options.seed, alpha));
      }
      // With equal lengths the second group would repeat the first, so only the one with the
      // stricter tolerance stays.
      if (options.shortLength != options.length) groups.push_back(shortGroup);
    }
    if (!choice.real.empty()) groups.push_back({"real series", kShortTolerance, choice.real});
    sweepCoverage(sweep, kSweepTargets, groups, search, timeout, progress, evaluation);
  }

  // The parser admits only markdown and csv, so whatever is not csv is markdown.
  const std::string report =
      options.format == "csv" ? csvReport(evaluation) : markdownReport(evaluation);
  // Standard output is written first; if that fails, the -o file is left untouched.
  if (!writeText(report, stdout)) {
    complain(std::string("cannot write the report: ") + std::strerror(errno));
    return kOutputError;
  }
  if (!options.output.empty() && !writeFile(report, options.output)) {
    complain(options.output + ": " + std::strerror(errno));
    return kOutputError;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{
      "Compares the predictors and the published calibration methods over seeded "
      "streams and real series"};
  Options options;
  addOptions(app, options);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // CLI11 also throws for --help and --version, where exit() prints the text and returns 0; its
    // various error codes all become kUsageError.
    const int status = app.exit(error);
    return status == 0 ? 0 : kUsageError;
  }
  // A closed pipe is an error, not the end of evaluate; an interrupt, hang-up
  // or termination stops the running program's group before evaluate ends.
  process::SignalPolicy signalPolicy;
  // Installed before run(), which starts the programs, so that no child runs without the handling
  // in place. The result is an error number, hence strerror(error) and not errno.
  if (const int error = signalPolicy.install(); error != 0) {
    complain(std::string("cannot set the signal handling: ") + std::strerror(error));
    return kOutputError;
  }
  return run(options);
}
