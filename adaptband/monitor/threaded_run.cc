#include "adaptband/monitor/threaded_run.h"

#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "adaptband/monitor/answer_output.h"
#include "adaptband/monitor/answer_writer.h"
#include "adaptband/monitor/checkpoint.h"
#include "adaptband/monitor/hand_off.h"
#include "adaptband/monitor/input_watch.h"
#include "adaptband/monitor/key_split.h"
#include "adaptband/monitor/keyed_bands.h"
#include "adaptband/monitor/keyed_line.h"
#include "adaptband/monitor/keyed_reading.h"
#include "adaptband/monitor/reading_input.h"
#include "adaptband/monitor/series.h"
#include "adaptband/monitor/series_bytes.h"
#include "adaptband/monitor/shard.h"
#include "adaptband/monitor/state_file.h"
#include "adaptband/monitor/state_lock.h"
#include "stream/decimal_number.h"
#include "stream/scaled_number.h"
#include "stream/standard_error.h"
#include "stream/stream.h"

namespace adaptband {
namespace {

// The lines handed to one thread and not yet answered, at most.
constexpr std::size_t kLinesInFlight = 1024;
// The lines (or answers) made visible to the other side in one store.
constexpr std::uint64_t kPublishEvery = 32;

void say(const std::string& text) { stream::sayAs("adaptband", text); }

void sayAfter(AnswerOutput& output, const std::string& text) {
  (void)output.flush();
  say(text);
}

// The longest answer to a line of lineSize bytes (as for one thread).
constexpr std::size_t answerBound(std::size_t lineSize) {
  return lineSize + 2 * stream::kDecimalCapacity + 8;
}

// A line handed to a thread, or the word to stop.
struct Job {
  bool stop = false;
  std::uint64_t line = 0;  // its number in the input, from 1
  std::uint64_t seen = 0;  // its mark in the order of recency
  stream::Number nbr = 0;
  std::string key;
  std::string rest;
};

struct Answer {
  std::string text;
  std::uint64_t line = 0;
  bool firstForgotten = false;  // the thread forgot a key here, its first
};

// A thread's keys, and its hand-offs in and out.
struct Worker {
  Worker(const Series& fresh, std::size_t maxKeys, const MonitorOptions& options)
      : keys(fresh, maxKeys),
        writer(options.decimals, options.check),
        jobs(kLinesInFlight),
        answers(kLinesInFlight) {}

  KeyedBands keys;
  AnswerWriter writer;
  bool forgetting = false;
  HandOff<Job> jobs;
  HandOff<Answer> answers;
  std::thread thread;
};

// Takes a line in the worker's table (by the worker, or by the reading
// thread while the worker is idle).
void take(Worker& worker, const Job& job, Answer& answer) {
  const Step step = takeNumber(worker.keys.seriesOf(job.key, job.seen), job.nbr);
  answer.text.assign(worker.writer.format(job.key, step.band, job.rest, step.verdict));
  answer.line = job.line;
  answer.firstForgotten = !worker.forgetting && worker.keys.forgotten() > 0;
  if (answer.firstForgotten) worker.forgetting = true;
}

// The series of the lines after the one being taken, asked of memory ahead
// (as prefetchAhead does for one thread), for the lines already handed over.
void prefetchAhead(Worker& worker) {
  if (!worker.keys.worthPrefetching()) return;
  const Job* after = worker.jobs.ahead(2);
  if (after != nullptr && !after->stop) worker.keys.prefetchSlot(after->key);
  const Job* next = worker.jobs.ahead(1);
  if (next != nullptr && !next->stop) worker.keys.prefetch(next->key);
}

// A worker's thread: every line handed over, until the word to stop. The
// answers are published when no line waits, or kPublishEvery at a time.
void work(Worker& worker) {
  for (;;) {
    if (!worker.jobs.ready()) {
      worker.answers.publish();
      worker.jobs.wait();
    }
    const Job& job = worker.jobs.front();
    if (job.stop) return;
    prefetchAhead(worker);
    take(worker, job, worker.answers.next());
    worker.jobs.pop();
    worker.answers.push();
    if (worker.answers.unpublished() >= kPublishEvery) worker.answers.publish();
  }
}

// The reading thread's side: the lines handed over, in order, and their
// answers written in that order.
class Dispatch {
 public:
  Dispatch(std::vector<std::unique_ptr<Worker>>& workers, AnswerOutput& output,
           const OutputSettings& settings, const MonitorOptions& options, bool forgetting)
      : workers_(workers),
        output_(output),
        settings_(settings),
        options_(options),
        inFlight_(workers.size(), 0),
        forgetting_(forgetting) {
    std::size_t capacity = 1;
    while (capacity < workers.size() * kLinesInFlight + kMostWarnings) capacity *= 2;
    order_.resize(capacity);
  }

  // Takes a line of the thread `index` (alone: no answer in flight can be
  // waited for by a partner, and no line follows in the buffer). False when
  // the output has ended before it could be taken.
  bool take(unsigned index, const Job& line, std::size_t bound, bool alone) {
    if (ended_) return false;
    if (settings_.waitBeforeTaking && !roomForLine(bound)) return false;
    Worker& worker = *workers_[index];
    if (alone && pending() == 0) {
      ::adaptband::take(worker, line, answerAlone_);
      collected(answerAlone_);
      return true;
    }
    while (inFlight_[index] == kLinesInFlight) collectFront(true);
    Job& job = worker.jobs.next();
    job.stop = false;
    job.line = line.line;
    job.seen = line.seen;
    job.nbr = line.nbr;
    job.key.assign(line.key);
    job.rest.assign(line.rest);
    worker.jobs.push();
    ++inFlight_[index];
    order_[tail_++ & (order_.size() - 1)] = index;
    if (worker.jobs.unpublished() >= kPublishEvery) worker.jobs.publish();
    while (pending() > 0 && collectFront(false)) {
    }
    return true;
  }

  // Words on standard error after the answers to the lines before.
  void warn(std::string text) {
    if (pending() == 0) {
      sayAfter(output_, text);
      return;
    }
    warnings_.push_back(std::move(text));
    order_[tail_++ & (order_.size() - 1)] = kWarning;
  }

  // Every answer in flight written (held): the threads are idle after it.
  void drain() {
    publishAll();
    while (pending() > 0) collectFront(true);
  }

  // Before a read: with flushBeforeRead, every answer written.
  void beforeRead() {
    if (!settings_.flushBeforeRead) {
      publishAll();
      return;
    }
    drain();
    if (!output_.flush()) ended_ = true;
    takenBound_ = 0;
  }

  void stop() {
    for (auto& worker : workers_) {
      if (!worker->thread.joinable()) continue;
      worker->jobs.next().stop = true;
      worker->jobs.push();
      worker->jobs.publish();
      worker->thread.join();
    }
  }

  bool ended() const { return ended_ || output_.ended(); }

 private:
  static constexpr std::uint32_t kWarning = UINT32_MAX;
  // Skipped lines of each kind told, and the word on forgetting.
  static constexpr std::size_t kMostWarnings = 64;

  std::uint64_t pending() const { return tail_ - head_; }

  void publishAll() {
    for (auto& worker : workers_) worker->jobs.publish();
  }

  // With a state kept and an output that can block: the lines handed over
  // between two writes have answers that fit in one write, and room for it
  // was waited for with nothing in flight (a periodic save may come then).
  bool roomForLine(std::size_t bound) {
    if (takenBound_ > 0 && takenBound_ + bound > settings_.holdLimit) {
      drain();
      if (!output_.flush()) ended_ = true;
      takenBound_ = 0;
    }
    if (!ended_ && takenBound_ == 0 && !output_.roomFor(bound)) ended_ = true;
    if (ended_) return false;
    takenBound_ += bound;
    return true;
  }

  // The answer at the front of the order: false when it is not there yet
  // and block is false.
  bool collectFront(bool block) {
    const std::uint32_t who = order_[head_ & (order_.size() - 1)];
    if (who == kWarning) {
      ++head_;
      sayAfter(output_, warnings_.front());
      warnings_.pop_front();
      return true;
    }
    Worker& worker = *workers_[who];
    if (!worker.answers.ready()) {
      if (!block) return false;
      publishAll();
      worker.answers.wait();
    }
    collected(worker.answers.front());
    worker.answers.pop();
    --inFlight_[who];
    ++head_;
    return true;
  }

  void collected(const Answer& answer) {
    if (!ended_) {
      // With waitBeforeTaking the room was made before the line was taken.
      if (settings_.waitBeforeTaking || output_.roomFor(answer.text.size())) {
        output_.hold(answer.text);
      } else {
        ended_ = true;
      }
    }
    if (answer.firstForgotten && !forgetting_) {
      forgetting_ = true;
      sayAfter(output_, "line " + std::to_string(answer.line) + ": more than " +
                            std::to_string(options_.maxKeys) +
                            " keys; the least recently seen are forgotten from here on "
                            "(--max-keys N keeps more)");
    }
  }

  std::vector<std::unique_ptr<Worker>>& workers_;
  AnswerOutput& output_;
  OutputSettings settings_;
  const MonitorOptions& options_;
  std::vector<std::size_t> inFlight_;  // a thread's lines not yet answered
  std::vector<std::uint32_t> order_;   // the thread of each line in flight, or kWarning
  std::uint64_t head_ = 0;
  std::uint64_t tail_ = 0;
  std::deque<std::string> warnings_;
  Answer answerAlone_;
  std::size_t takenBound_ = 0;  // answers taken since the last write, at most
  bool forgetting_;
  bool ended_ = false;
};

// One word on standard error for the first skipped line of each kind.
class FirstSkips {
 public:
  FirstSkips(int decimals, Dispatch& dispatch) : decimals_(decimals), dispatch_(&dispatch) {}

  void number(stream::ScaledRead::Kind kind, std::uint64_t lineNumber, std::string_view line) {
    if (once(readWarned_[static_cast<int>(kind)])) {
      dispatch_->warn(stream::skippedLineText(kind, lineNumber, line, decimals_));
    }
  }
  void fields(KeyedLine::Kind kind, std::uint64_t lineNumber) {
    if (once(fieldsWarned_[static_cast<int>(kind)])) {
      dispatch_->warn(keyedLineFault(kind, lineNumber));
    }
  }
  void checkpoint(CheckpointField::Kind kind, int field, std::uint64_t lineNumber) {
    if (once(checkpointWarned_[static_cast<int>(kind)])) {
      dispatch_->warn(checkpointFieldFault(kind, field, lineNumber));
    }
  }

 private:
  static bool once(bool& warned) {
    if (warned) return false;
    warned = true;
    return true;
  }

  int decimals_;
  Dispatch* dispatch_;
  bool readWarned_[stream::kScaledReadKinds] = {};
  bool fieldsWarned_[3] = {};
  bool checkpointWarned_[3] = {};
};

// The keys of every table, least recently seen first: each table is in
// that order by its marks, and they are merged by them.
void visitAllOldestFirst(const std::vector<std::unique_ptr<Worker>>& workers, const PutKey& put) {
  struct Kept {
    std::uint64_t seen;
    std::string_view key;
    const Series* series;
  };
  std::vector<std::vector<Kept>> tables(workers.size());
  for (std::size_t i = 0; i < workers.size(); ++i) {
    tables[i].reserve(workers[i]->keys.size());
    workers[i]->keys.visitOldestFirstSeen(
        [&kept = tables[i]](std::string_view key, const Series& series, std::uint64_t seen) {
          kept.push_back({seen, key, &series});
        });
  }
  std::vector<std::size_t> at(workers.size(), 0);
  for (;;) {
    std::size_t least = workers.size();
    for (std::size_t i = 0; i < tables.size(); ++i) {
      if (at[i] == tables[i].size()) continue;
      if (least == workers.size() || tables[i][at[i]].seen < tables[least][at[least]].seen) {
        least = i;
      }
    }
    if (least == workers.size()) return;
    const Kept& kept = tables[least][at[least]++];
    put(kept.key, *kept.series);
  }
}

// The state of the run and where it is kept; saved only while the threads
// are idle (every answer in flight written).
struct Keeper {
  const MonitorOptions* options;
  Settings settings;
  const std::vector<std::unique_ptr<Worker>>* workers;
  std::uint64_t changes = 0;
  bool failing = false;
  Checkpoint checkpoint;

  std::string save() {
    const int unsynced = checkpoint.kept ? syncAnswers() : 0;
    if (unsynced != 0) {
      return std::string("cannot sync the answers on standard output before saving the state: ") +
             std::strerror(unsynced);
    }
    std::uint64_t count = 0;
    for (const auto& worker : *workers) count += worker->keys.size();
    const std::string fault = saveKeyedFrom(
        options->statePath, settings, count,
        [this](const PutKey& put) { visitAllOldestFirst(*workers, put); }, checkpoint);
    if (fault.empty()) changes = 0;
    return fault;
  }
  void saveNow() {
    const std::string fault = save();
    if (!fault.empty() && !failing) {
      say(fault + " (the run goes on; the next saves try again, told once they work)");
    } else if (fault.empty() && failing) {
      say("the state is saved to " + options->statePath + " again");
    }
    failing = !fault.empty();
  }
};

void tick(void* context) {
  auto* keeper = static_cast<Keeper*>(context);
  if (keeper->changes == 0) return;
  keeper->saveNow();
}

bool cutShort(const stream::LineReader& reader, const InputWatch* watch) {
  return watch != nullptr && watch->cutShort() &&
         reader.readEnd().kind != stream::ReadEnd::Kind::reading;
}

// Standard input (or the watched one), with the dispatch told before each
// read.
struct ReadSource {
  stream::ByteSource inner;
  Dispatch* dispatch;

  static ssize_t read(void* context, char* buffer, std::size_t capacity) {
    auto* source = static_cast<ReadSource*>(context);
    source->dispatch->beforeRead();
    return source->inner.read(source->inner.context, buffer, capacity);
  }
  static int wait(void* context) {
    auto* source = static_cast<ReadSource*>(context);
    return source->inner.wait(source->inner.context);
  }
  stream::ByteSource source() { return {read, wait, this}; }
};

// The loop over the lines; the marks of recency go on from base.
void takeLines(stream::LineReader& reader, const InputWatch* watch, Dispatch& dispatch,
               const MonitorOptions& options, Keeper& keeper, std::uint64_t base,
               ReadingCounts& counts) {
  FirstSkips warnings(options.decimals, dispatch);
  std::uint64_t lineNumber = 0;
  Job line;
  while (const auto text = reader.nextLine()) {
    if (cutShort(reader, watch)) break;
    ++lineNumber;
    const std::optional<KeyedReading> taken =
        readKeyedLine(*text, lineNumber, options, counts, warnings);
    if (!taken) continue;
    const KeyedLine& split = taken->split;
    const CheckpointField& mark = taken->mark;
    line.line = lineNumber;
    line.seen = base + lineNumber;
    line.nbr = taken->nbr;
    line.key.assign(split.key);
    line.rest.assign(split.rest);
    const bool alone = !reader.bufferedLine(0);
    if (!dispatch.take(threadOf(split.key, options.threads), line, answerBound(text->size()),
                       alone)) {
      break;
    }
    ++keeper.changes;
    if (options.checkpointField > 0) keeper.checkpoint.field.assign(mark.text);
    if (dispatch.ended()) break;
  }
  dispatch.drain();
}

// The keys of a loaded state dealt to their threads, oldest first, marked
// 1, 2, ...: the count of them.
std::uint64_t deal(const KeyedBands& loaded, std::vector<std::unique_ptr<Worker>>& workers) {
  std::uint64_t mark = 0;
  const auto count = static_cast<unsigned>(workers.size());
  loaded.visitOldestFirst([&](std::string_view key, const Series& series) {
    (void)workers[threadOf(key, count)]->keys.restore(key, series, ++mark);
  });
  return mark;
}

std::uint64_t forgottenIn(const std::vector<std::unique_ptr<Worker>>& workers) {
  std::uint64_t forgotten = 0;
  for (const auto& worker : workers) forgotten += worker->keys.forgotten();
  return forgotten;
}

}  // namespace

int runThreaded(const Command& command, const AdaptiveBand& fresh) {
  const MonitorOptions& options = command.monitor;
  const bool keeping = !options.statePath.empty();
  Series initial;
  initial.predictor = fresh;
  clearPadding(initial);
  std::vector<std::unique_ptr<Worker>> workers;
  for (unsigned i = 0; i < options.threads; ++i) {
    const std::size_t share =
        options.maxKeys / options.threads + (i < options.maxKeys % options.threads ? 1 : 0);
    workers.push_back(std::make_unique<Worker>(initial, share, options));
  }
  Keeper keeper{&options, command.settings, &workers, 0, false, {}};
  keeper.checkpoint.kept = options.checkpointField > 0;
  StateLock lock;
  std::uint64_t base = 0;
  std::uint64_t forgottenLoading = 0;  // by the one table a state is loaded into
  if (keeping) {
    const std::string held = lock.take(options.statePath);
    if (!held.empty()) {
      say(held);
      return 2;
    }
    auto loaded = std::make_unique<KeyedBands>(initial, options.maxKeys);
    const LoadResult result = loadKeyed(options.statePath, keeper.settings, *loaded,
                                        keeper.checkpoint.kept ? &keeper.checkpoint : nullptr);
    if (result.kind == LoadResult::Kind::refused) {
      say(result.fault);
      return 2;
    }
    base = deal(*loaded, workers);
    forgottenLoading = loaded->forgotten();
  }
  const std::uint64_t forgottenAtLoad = forgottenLoading + forgottenIn(workers);
  for (auto& worker : workers) worker->forgetting = worker->keys.forgotten() > 0;

  stream::startUp();
  InputWatch watch;
  if (keeping) {
    const int error = watch.install();
    if (error != 0) {
      say(std::string("cannot set the signal actions: ") + std::strerror(error));
      return 1;
    }
    if (options.saveEverySeconds > 0) watch.every(options.saveEverySeconds, tick, &keeper);
  }
  const OutputSettings settings = settingsForStandardStreams(keeping);
  AnswerOutput output(keeping ? watch.sink() : standardOutput(), settings);
  Dispatch dispatch(workers, output, settings, options, forgottenAtLoad > 0);
  for (auto& worker : workers) {
    try {
      worker->thread = std::thread(work, std::ref(*worker));
    } catch (const std::system_error& error) {
      dispatch.stop();
      say(std::string("cannot start a thread: ") + error.what());
      return 1;
    }
  }
  ReadSource source{keeping ? watch.source() : stream::standardInput(), &dispatch};
  stream::LineReader reader(source.source());
  ReadingCounts counts;
  takeLines(reader, keeping ? &watch : nullptr, dispatch, options, keeper, base, counts);
  dispatch.stop();
  (void)output.flush();
  const std::string counted = readingCountsText(counts, options.decimals);
  if (!counted.empty()) say(counted);

  const std::uint64_t forgotten = forgottenLoading + forgottenIn(workers);
  if (forgotten > 0) {
    const std::string atLoad =
        forgottenAtLoad == 0 ? "" : ", " + std::to_string(forgottenAtLoad) + " of them at loading";
    say(std::to_string(forgotten) + " keys forgotten in all" + atLoad +
        ", each the least recently seen (--max-keys " + std::to_string(options.maxKeys) + ")");
  }
  if (keeping) {
    const std::string fault = keeper.save();
    if (!fault.empty()) {
      say(fault);
    } else if (keeper.failing) {
      say("the state is saved to " + options.statePath + " again");
    }
    if (watch.stopped()) watch.endBySignal();
    if (!fault.empty()) return 1;
  }
  return stream::finishRun(reader);
}

}  // namespace adaptband
