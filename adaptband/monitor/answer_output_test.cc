#include "adaptband/monitor/answer_output.h"

#include <errno.h>
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "stream/line_reader.h"

namespace adaptband {
namespace {

// A sink that records each write, and fails or cuts writes as told.
struct Recorder {
  std::vector<std::string> writes;
  std::deque<int> faults;        // errno values for the next writes, 0: none
  std::size_t mostPerWrite = 0;  // 0: every write whole
  std::vector<bool> waits;       // holding, for each wait
  int waitResult = 0;

  std::string all() const {
    std::string text;
    for (const std::string& w : writes) text += w;
    return text;
  }
};

ssize_t recordWrite(void* context, const char* data, std::size_t size) {
  auto* recorder = static_cast<Recorder*>(context);
  if (!recorder->faults.empty()) {
    const int fault = recorder->faults.front();
    recorder->faults.pop_front();
    if (fault != 0) {
      errno = fault;
      return -1;
    }
  }
  if (recorder->mostPerWrite != 0 && size > recorder->mostPerWrite) size = recorder->mostPerWrite;
  recorder->writes.emplace_back(data, size);
  return static_cast<ssize_t>(size);
}

int recordWait(void* context, bool holding) {
  auto* recorder = static_cast<Recorder*>(context);
  recorder->waits.push_back(holding);
  return recorder->waitResult;
}

OutputSink sinkOf(Recorder& recorder) { return {recordWrite, recordWait, &recorder}; }

// An input given in chunks, one a read; each read notes what the sink had
// been given by then.
struct Chunks {
  std::deque<std::string> chunks;
  const Recorder* recorder = nullptr;
  std::vector<std::string> writtenAtRead;
};

ssize_t readChunk(void* context, char* buffer, std::size_t capacity) {
  auto* input = static_cast<Chunks*>(context);
  input->writtenAtRead.push_back(input->recorder->all());
  if (input->chunks.empty()) return 0;
  std::string& chunk = input->chunks.front();
  const std::size_t size = std::min(capacity, chunk.size());
  std::memcpy(buffer, chunk.data(), size);
  chunk.erase(0, size);
  if (chunk.empty()) input->chunks.pop_front();
  return static_cast<ssize_t>(size);
}

int noWait(void*) { return 0; }

// The loop of a run: each line answered with "=LINE\n".
void answerAll(AnswerOutput& output, Chunks& input) {
  stream::LineReader reader(output.flushingSource({readChunk, noWait, &input}));
  while (const auto line = reader.nextLine()) {
    if (!output.roomFor(line->size() + 2)) break;
    output.hold("=" + std::string(*line) + "\n");
  }
  (void)output.flush();
}

TEST(AnswerOutput, WritesWhatItHoldsBeforeEachReadAndOnceForManyLines) {
  Recorder recorder;
  Chunks input;
  input.recorder = &recorder;
  input.chunks = {"1\n", "2\n3\n4\n", "5\n6"};
  AnswerOutput output(sinkOf(recorder), {4096, true, false});
  answerAll(output, input);
  // Each read comes after every answer to the lines read before it.
  const std::vector<std::string> atRead = {"", "=1\n", "=1\n=2\n=3\n=4\n", "=1\n=2\n=3\n=4\n=5\n"};
  EXPECT_EQ(input.writtenAtRead, atRead);
  // The three lines of one read went out in one write.
  const std::vector<std::string> writes = {"=1\n", "=2\n=3\n=4\n", "=5\n", "=6\n"};
  EXPECT_EQ(recorder.writes, writes);
  EXPECT_TRUE(recorder.waits.empty());
}

TEST(AnswerOutput, FromAFileItWritesAtTheHoldLimitInWholeLines) {
  Recorder recorder;
  Chunks input;
  input.recorder = &recorder;
  std::string text;
  for (int i = 0; i < 100; ++i) text += std::to_string(1000 + i) + "\n";
  input.chunks = {text};
  AnswerOutput output(sinkOf(recorder), {20, false, false});
  answerAll(output, input);
  // The read of the end came with the last answers held: a file never blocks.
  ASSERT_EQ(input.writtenAtRead.size(), 2u);
  EXPECT_EQ(input.writtenAtRead[1].size(), 594u);
  ASSERT_EQ(recorder.writes.size(), 34u);  // three lines a write, the last one alone
  for (const std::string& w : recorder.writes) {
    EXPECT_LE(w.size(), 20u);
    EXPECT_EQ(w.back(), '\n');
  }
  EXPECT_EQ(recorder.all().size(), 600u);
}

TEST(AnswerOutput, WaitsForRoomWithNothingHeldBeforeALineIsTaken) {
  Recorder recorder;
  AnswerOutput output(sinkOf(recorder), {10, true, true});
  ASSERT_TRUE(output.roomFor(4));
  output.hold("=ab\n");
  ASSERT_TRUE(output.roomFor(4));  // room in the hold: no wait
  output.hold("=cd\n");
  EXPECT_EQ(recorder.waits, std::vector<bool>{false});
  ASSERT_TRUE(output.roomFor(4));  // beyond the limit: written, then a wait
  EXPECT_EQ(recorder.writes, std::vector<std::string>{"=ab\n=cd\n"});
  EXPECT_EQ(recorder.waits, (std::vector<bool>{false, false}));
  output.hold("=ef\n");
  // The reader is gone: the line is not taken, nothing more is written.
  recorder.waitResult = EPIPE;
  EXPECT_FALSE(output.roomFor(20));
  EXPECT_TRUE(output.ended());
  EXPECT_FALSE(output.roomFor(1));
  EXPECT_FALSE(output.flush());
  EXPECT_EQ(recorder.all(), "=ab\n=cd\n=ef\n");
}

TEST(AnswerOutput, WritesContinueAfterInterruptsAndPartsAndEndOrDropOnFaults) {
  const struct {
    std::deque<int> faults;
    std::size_t mostPerWrite;
    int waitResult;
    std::string written;
    bool ended;
    std::size_t waits;
  } cases[] = {
      {{}, 3, 0, "=ab\n=cd\n", false, 0},   {{EINTR, EAGAIN}, 0, 0, "=ab\n=cd\n", false, 2},
      {{EINTR}, 0, ECANCELED, "", true, 1},  // the drain time is over
      {{EPIPE}, 0, 0, "", true, 0},         {{ECANCELED}, 0, 0, "", true, 0},
      {{EIO}, 0, 0, "", false, 0},  // dropped; the run goes on
  };
  for (const auto& c : cases) {
    Recorder recorder;
    recorder.faults = c.faults;
    recorder.mostPerWrite = c.mostPerWrite;
    recorder.waitResult = c.waitResult;
    AnswerOutput output(sinkOf(recorder), {4096, true, false});
    output.hold("=ab\n=cd\n");
    EXPECT_EQ(output.flush(), !c.ended);
    EXPECT_EQ(recorder.all(), c.written);
    EXPECT_EQ(output.ended(), c.ended);
    EXPECT_EQ(output.heldBytes(), 0u);
    EXPECT_EQ(recorder.waits, std::vector<bool>(c.waits, true));  // waits while holding
  }
}

}  // namespace
}  // namespace adaptband
