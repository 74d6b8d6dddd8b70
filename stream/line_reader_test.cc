#include "stream/line_reader.h"

#include <errno.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <random>
#include <string>
#include <vector>

namespace stream {
namespace {

// A byte source that plays a script: chunks of data, each handed out at most
// max_read bytes at a time, and injected errors in between.
struct Step {
  std::string data;  // handed out when error is 0
  int error = 0;     // EINTR, EAGAIN or a failure
};

struct Script {
  std::deque<Step> steps;
  std::size_t max_read = SIZE_MAX;
  int waits = 0;
  int waitError = 0;                    // what each wait returns
  std::vector<std::size_t> capacities;  // what each read asked for
  std::vector<std::size_t> handed;      // bytes handed out before each read
  std::size_t total = 0;                // bytes handed out so far

  static ssize_t read(void* context, char* buffer, std::size_t capacity) {
    auto* script = static_cast<Script*>(context);
    script->capacities.push_back(capacity);
    script->handed.push_back(script->total);
    if (script->steps.empty()) return 0;
    Step& step = script->steps.front();
    if (step.error != 0) {
      errno = step.error;
      script->steps.pop_front();
      return -1;
    }
    const std::size_t count = std::min({capacity, script->max_read, step.data.size()});
    std::memcpy(buffer, step.data.data(), count);
    step.data.erase(0, count);
    script->total += count;
    if (step.data.empty()) script->steps.pop_front();
    return static_cast<ssize_t>(count);
  }
  static int wait(void* context) {
    auto* script = static_cast<Script*>(context);
    ++script->waits;
    return script->waitError;
  }
  ByteSource source() { return {read, wait, this}; }
};

struct Outcome {
  std::vector<std::string> lines;
  ReadEnd end;
};

Outcome readAll(Script& script) {
  LineReader reader(script.source());
  Outcome outcome;
  while (const auto line = reader.nextLine()) outcome.lines.emplace_back(*line);
  outcome.end = reader.readEnd();
  EXPECT_FALSE(reader.nextLine().has_value()) << "a stopped reader yields no more";
  EXPECT_EQ(reader.readEnd().kind, outcome.end.kind) << "a stopped reader keeps its reason";
  return outcome;
}

Outcome readAll(const std::string& input, std::size_t max_read = SIZE_MAX) {
  Script script;
  script.steps.push_back({input});
  script.max_read = max_read;
  return readAll(script);
}

// The lines of input split plainly: the reference the reader must match.
std::vector<std::string> plainSplit(const std::string& input) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < input.size()) {
    std::size_t feed = input.find('\n', start);
    const bool terminated = feed != std::string::npos;
    if (!terminated) feed = input.size();
    std::string line = input.substr(start, feed - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = feed + 1;
  }
  return lines;
}

using Lines = std::vector<std::string>;
using Kind = ReadEnd::Kind;

TEST(LineReader, SplitsLines) {
  struct Case {
    std::string input;
    Lines lines;
  };
  const Case cases[] = {
      {"", {}},
      {"\n", {""}},
      {"\n\n", {"", ""}},
      {"5", {"5"}},
      {"5\n", {"5"}},
      {"1\n2\n3", {"1", "2", "3"}},
      {"5\r\n", {"5"}},
      {"5\r\r\n", {"5\r"}},
      {"\r\n", {""}},
      {"\r", {""}},
      {"5\r", {"5"}},
      {"\r5\n", {"\r5"}},
      {"a\rb\n", {"a\rb"}},
      {std::string("\0\n\0", 3), {std::string(1, '\0'), std::string(1, '\0')}},
      {"\xff\xfe\n\x80", {"\xff\xfe", "\x80"}},
  };
  for (const Case& c : cases) {
    for (std::size_t max_read : {std::size_t{1}, std::size_t{2}, SIZE_MAX}) {
      const Outcome outcome = readAll(c.input, max_read);
      EXPECT_EQ(outcome.lines, c.lines) << "input \"" << c.input << "\" in reads of " << max_read;
      EXPECT_EQ(outcome.end.kind, Kind::endOfInput);
    }
  }
}

TEST(LineReader, LineLimit) {
  const std::string longest(kLineLimit, '7');
  const std::string tooLong(kLineLimit + 1, '7');
  struct Case {
    std::string input;
    Lines lines;
    Kind kind;
  };
  const Case cases[] = {
      {longest + "\n", {longest}, Kind::endOfInput},
      {longest, {longest}, Kind::endOfInput},
      {"1\n" + longest + "\n2\n", {"1", longest, "2"}, Kind::endOfInput},
      {std::string(kLineLimit - 1, '7') + "\r\n",
       {std::string(kLineLimit - 1, '7')},
       Kind::endOfInput},
      // The carriage return counts towards the limit.
      {longest + "\r\n", {}, Kind::overlongLine},
      {tooLong + "\n", {}, Kind::overlongLine},
      {tooLong, {}, Kind::overlongLine},
      {"1\n2\n" + tooLong + "\n3\n", {"1", "2"}, Kind::overlongLine},
      {"1\n" + std::string(10 * kLineLimit, '7') + "\n3\n", {"1"}, Kind::overlongLine},
  };
  for (const Case& c : cases) {
    for (std::size_t max_read : {std::size_t{1000}, SIZE_MAX}) {
      const Outcome outcome = readAll(c.input, max_read);
      EXPECT_EQ(outcome.lines.size(), c.lines.size()) << c.input.size() << " bytes";
      EXPECT_TRUE(outcome.lines == c.lines) << c.input.size() << " bytes";
      EXPECT_EQ(outcome.end.kind, c.kind) << c.input.size() << " bytes";
    }
  }
}

TEST(LineReader, OneByteReadsAcrossEveryBufferSize) {
  // Lines just below, at and above each buffer size, fed one byte at a time.
  std::string input;
  for (std::size_t size : {4095u, 4096u, 4097u, 8191u, 8192u, 16384u, 32769u, 65535u}) {
    input += std::string(size, 'x') + "\n";
  }
  const Outcome outcome = readAll(input, 1);
  EXPECT_TRUE(outcome.lines == plainSplit(input));
  EXPECT_EQ(outcome.end.kind, Kind::endOfInput);
}

TEST(LineReader, BufferStartsSmallAndGrowsOnlyForLongLines) {
  Script script;
  script.steps.push_back({std::string(100000, '\n')});
  LineReader reader(script.source());
  int count = 0;
  while (reader.nextLine()) ++count;
  EXPECT_EQ(count, 100000);
  EXPECT_EQ(reader.bufferSize(), kFirstBufferSize);
  ASSERT_FALSE(script.capacities.empty());
  EXPECT_EQ(script.capacities.front(), kFirstBufferSize);

  Script grow;
  grow.steps.push_back({std::string(5000, 'x') + "\n" + std::string(100, '\n')});
  LineReader grown(grow.source());
  while (grown.nextLine()) {
  }
  EXPECT_EQ(grown.bufferSize(), 2 * kFirstBufferSize);
}

// One line of length bytes and its line feed, in reads of at most max_read
// bytes: the buffer doubles from 4096 until the line fits, and every read
// asks for exactly the free part of the buffer. While the line is read, the
// buffer holds every byte handed out; once it is taken, the buffer is empty.
TEST(LineReader, BufferGrowsUntilTheLineFitsAndReadsFillTheFreePart) {
  struct Case {
    std::size_t length;
    std::size_t bufferSize;
  };
  const Case cases[] = {
      {100, 4096},    {4095, 4096},   {4096, 8192},   {8191, 8192},   {8192, 16384},
      {12000, 16384}, {16383, 16384}, {16384, 32768}, {40000, 65536}, {65535, 65536},
  };
  for (const Case& c : cases) {
    for (std::size_t max_read : {std::size_t{1000}, std::size_t{4096}, SIZE_MAX}) {
      Script script;
      script.steps.push_back({std::string(c.length, 'x') + "\n"});
      script.max_read = max_read;
      LineReader reader(script.source());
      const auto line = reader.nextLine();
      ASSERT_TRUE(line.has_value()) << c.length;
      EXPECT_EQ(line->size(), c.length);
      EXPECT_FALSE(reader.nextLine().has_value());
      EXPECT_EQ(reader.readEnd().kind, Kind::endOfInput);
      EXPECT_EQ(reader.bufferSize(), c.bufferSize) << c.length << " bytes in reads of " << max_read;

      ASSERT_EQ(script.capacities.size(), script.handed.size());
      ASSERT_GE(script.capacities.size(), 2u);
      std::size_t size = kFirstBufferSize;
      for (std::size_t read = 0; read + 1 < script.capacities.size(); ++read) {
        const std::size_t held = script.handed[read];
        while (held >= size) size *= 2;
        EXPECT_EQ(script.capacities[read], size - held)
            << "read " << read << " of a line of " << c.length << " in reads of " << max_read;
      }
      EXPECT_EQ(script.capacities.back(), c.bufferSize) << "the read after the line";
    }
  }
}

TEST(LineReader, RandomChunksMatchAPlainSplit) {
  std::mt19937_64 random(20261214);
  const std::string alphabet = "0123456789-+\r\n\n\nx ";
  for (int round = 0; round < 300; ++round) {
    std::string input;
    const std::size_t length = random() % 20000;
    const bool longLines = round % 3 == 0;
    for (std::size_t i = 0; i < length; ++i) {
      input += longLines && random() % 50 != 0 ? '9' : alphabet[random() % alphabet.size()];
    }
    Script script;
    std::size_t at = 0;
    while (at < input.size()) {
      const std::size_t chunk = 1 + random() % 9000;
      script.steps.push_back({input.substr(at, chunk)});
      if (random() % 4 == 0) script.steps.push_back({"", random() % 2 ? EAGAIN : EINTR});
      at += chunk;
    }
    script.max_read = 1 + random() % 5000;
    const Outcome outcome = readAll(script);
    ASSERT_TRUE(outcome.lines == plainSplit(input)) << "round " << round;
    EXPECT_EQ(outcome.end.kind, Kind::endOfInput);
  }
}

TEST(LineReader, WaitsOutWouldBlockAndRetriesInterrupts) {
  Script script;
  script.steps = {{"1\n2"}, {"", EAGAIN}, {"", EINTR}, {"\n3"}, {"", EAGAIN}, {"\n"}};
  const Outcome outcome = readAll(script);
  EXPECT_EQ(outcome.lines, (Lines{"1", "2", "3"}));
  EXPECT_EQ(outcome.end.kind, Kind::endOfInput);
  EXPECT_EQ(script.waits, 2);
}

TEST(LineReader, ErrorAfterDataYieldsTheDataFirst) {
  Script script;
  script.steps = {{"1\n2\n3"}, {"", ECONNRESET}, {"4\n"}};
  const Outcome outcome = readAll(script);
  EXPECT_EQ(outcome.lines, (Lines{"1", "2", "3"}));
  EXPECT_EQ(outcome.end.kind, Kind::readFailure);
  EXPECT_EQ(outcome.end.error, ECONNRESET);
  EXPECT_EQ(script.steps.size(), 1u) << "nothing is read after a failure";
}

// A wait that fails after EAGAIN ends the input as a failed read does: the
// data before it comes out, the failure is the wait's, nothing more is read.
TEST(LineReader, FailedWaitIsAReadFailure) {
  Script script;
  script.steps = {{"1\n2"}, {"", EAGAIN}, {"3\n"}};
  script.waitError = ENOMEM;
  const Outcome outcome = readAll(script);
  EXPECT_EQ(outcome.lines, (Lines{"1", "2"}));
  EXPECT_EQ(outcome.end.kind, Kind::readFailure);
  EXPECT_EQ(outcome.end.error, ENOMEM);
  EXPECT_EQ(script.waits, 1);
  EXPECT_EQ(script.steps.size(), 1u) << "nothing is read after a failed wait";
}

TEST(LineReader, ErrorAtOnce) {
  Script script;
  script.steps = {{"", EISDIR}};
  const Outcome outcome = readAll(script);
  EXPECT_TRUE(outcome.lines.empty());
  EXPECT_EQ(outcome.end.kind, Kind::readFailure);
  EXPECT_EQ(outcome.end.error, EISDIR);
}

TEST(LineReader, CompleteLinesComeBeforeAnyFurtherRead) {
  // Each line must be yielded as soon as its line feed has arrived: the
  // partner waits for the answer before it sends more.
  Script script;
  script.steps = {{"1\n2\n"}, {"3\n"}};
  LineReader reader(script.source());
  ASSERT_EQ(reader.nextLine().value_or("?"), "1");
  ASSERT_EQ(reader.nextLine().value_or("?"), "2");
  EXPECT_EQ(script.capacities.size(), 1u);
  ASSERT_EQ(reader.nextLine().value_or("?"), "3");
  EXPECT_EQ(script.capacities.size(), 2u);
}

// The look-ahead gives the lines already whole in the buffer, never reads,
// and leaves nextLine's line and its own course as they were.
TEST(LineReader, BufferedLinesAreTheNextOnesWithoutARead) {
  Script script;
  script.steps = {{"a\nb\r\nc\nd"}, {"\ne\n"}};
  LineReader reader(script.source());
  EXPECT_FALSE(reader.bufferedLine(0).has_value()) << "nothing buffered before the first read";
  const auto first = reader.nextLine();
  ASSERT_EQ(first.value_or("?"), "a");
  const std::size_t reads = script.capacities.size();
  EXPECT_EQ(reader.bufferedLine(0).value_or("?"), "b");
  EXPECT_EQ(reader.bufferedLine(1).value_or("?"), "c");
  EXPECT_FALSE(reader.bufferedLine(2).has_value()) << "d has no line feed yet";
  EXPECT_FALSE(reader.bufferedLine(3).has_value());
  EXPECT_EQ(script.capacities.size(), reads) << "a look-ahead never reads";
  EXPECT_EQ(*first, "a") << "the line nextLine gave stays valid";
  Lines rest;
  while (const auto line = reader.nextLine()) rest.emplace_back(*line);
  EXPECT_EQ(rest, (Lines{"b", "c", "d", "e"}));
  EXPECT_FALSE(reader.bufferedLine(0).has_value()) << "a stopped reader looks ahead at nothing";
}

}  // namespace
}  // namespace stream
