/*
 * Drives runLockstep with partners held in memory instead of child processes: input text goes in
 * through a fake byte source, and the calibrated lines come out in a string or hit a write
 * function that fails. The scripted tests compare that string with an independent call of the
 * calibration helper and look at what the partner was sent and how it was ended. The bound tests
 * let a rule make up the bands, read the answers back and count how often the next number fell
 * outside, after each number. Nothing here sleeps, so a time-out is a result handed back at once.
 */
#include "bandwrap/lockstep.h"

#include <errno.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bandwrap/calibration.h"
#include "bandwrap/testing/calibrated_answers.h"

namespace bandwrap {
namespace {

using lockstep::Deadline;
using process::Ending;
using process::IoResult;
using process::LineResult;
using stream::Band;
using stream::Number;

// No partner waits for this; it matters because the expected problem texts spell it out as "within
// 5 s".
constexpr auto kTimeout = std::chrono::seconds(5);

// Input for the reader: text, then the end of input or a read failure.
struct TextSource {
  std::string text;
  int error = 0;  // after the text: 0 for the end of input, else a failure

  // Hands out at most capacity bytes and erases them, so the error shows only once the text is
  // used up: with "1\n2\n" and EIO, the first roomy read gives 4 bytes and the next gives -1.
  // Further calls repeat that ending.
  static ssize_t read(void* context, char* buffer, std::size_t capacity) {
    auto* source = static_cast<TextSource*>(context);
    if (source->text.empty()) {
      if (source->error == 0) return 0;
      errno = source->error;
      return -1;
    }
    const std::size_t count = std::min(capacity, source->text.size());
    std::memcpy(buffer, source->text.data(), count);
    source->text.erase(0, count);
    return static_cast<ssize_t>(count);
  }
  static int wait(void*) { return 0; }
  // The byte source carries a pointer to this object, so the TextSource must stay in place and
  // outlive the reader made from it.
  stream::ByteSource source() { return {read, wait, this}; }
};

// A partner that plays a script: the lines it gets are kept, each answer
// comes from replies in turn, and faults are injected where asked.
struct ScriptedPartner : Partner {
  // One reply for each number, picked by how many numbers were sent; the list may be shorter than
  // the input, which plays a partner that goes silent.
  std::vector<LineResult> replies;
  std::size_t moreOutputBefore = 0;  // hasMoreOutput is true before this send (1-based)
  std::size_t moreOutputAfter = 0;   // and behind the answer to this number (1-based)
  bool moreOutputAtEnd = false;      // and once the partner has finished
  // 0 here, as in the two positions above, means never: they are compared with counts that start
  // at 1.
  std::size_t failingSend = 0;       // this send (1-based) fails as sendFault
  IoResult::Kind sendFault = IoResult::Kind::done;
  Ending atFinish = exited(0);

  std::vector<std::string> sent;
  bool answered = false;  // an answer was read, and not yet looked behind
  int finished = 0;
  int stopped = 0;

  static Ending exited(int code) { return Ending{Ending::Kind::exited, code, false, {}}; }

  IoResult send(std::string_view bytes, Deadline) override {
    // A refused number is not kept, so sent holds just what the partner took: with failingSend 2,
    // the second call finds one entry, 1 + 1 matches, and the size stays 1.
    if (sent.size() + 1 == failingSend) return IoResult{sendFault, EIO};
    sent.emplace_back(bytes);
    answered = false;
    return IoResult{};
  }
  LineResult readLine(Deadline) override {
    // Needs a send first, since the index below is the count sent less one. With one reply and two
    // numbers sent, 2 > 1 gives the time-out.
    if (sent.size() > replies.size()) return LineResult{LineResult::Kind::timedOut, "", 0};
    answered = true;
    return replies[sent.size() - 1];
  }
  bool hasMoreOutput() override {
    // The answer depends on where in the exchange the look falls, so the order of these tests
    // matters. With moreOutputBefore 2, the look behind answer 1 clears the flag and says no; the
    // next look finds 1 + 1 == 2 and says yes.
    if (finished > 0) return moreOutputAtEnd;
    // The first look after an answer is the one behind it; the next one,
    // the look before the next send.
    if (answered) {
      answered = false;
      return sent.size() == moreOutputAfter;
    }
    return sent.size() + 1 == moreOutputBefore;
  }
  Ending finish(Deadline) override {
    // Counted before anything else looks, because from now on hasMoreOutput answers for the end of
    // the run and no longer for a number.
    ++finished;
    return atFinish;
  }
  Ending stop() override {
    ++stopped;
    return Ending{Ending::Kind::signaled, SIGKILL, true, {}};
  }
};

LineResult line(const std::string& text) { return LineResult{LineResult::Kind::line, text, 0}; }
LineResult fault(LineResult::Kind kind, int error = 0) { return LineResult{kind, "", error}; }

// The 0.9 must stay equal to the coverage in run, or each comparison fails. There may be fewer
// bands than numbers, as when a fault cuts the answers short.
std::string calibratedAnswers(const std::vector<Band>& raws, const std::vector<Number>& nbrs) {
  return testing_support::calibratedAnswers(0.9, raws, nbrs);
}

struct Wrapped {
  Outcome outcome;
  std::string answers;
};

// Reports success each time, so runs with this sink never take the paths for failed writes.
int appendToString(void* context, const char* data, std::size_t size) {
  static_cast<std::string*>(context)->append(data, size);
  return 0;
}

// Each run gets a calibrator that has learned nothing, as the expected answers assume. The partner
// is taken by reference so that the test can look at its counts afterwards.
Wrapped run(const std::string& input, ScriptedPartner& partner, int readError = 0) {
  TextSource text{input, readError};
  stream::LineReader reader(text.source());
  conformal::BandCalibrator calibrator = *makeCalibrator(0.9);
  Wrapped result;
  result.outcome = runLockstep(reader, partner, calibrator, kTimeout,
                               AnswerSink{appendToString, &result.answers});
  return result;
}

TEST(BandwrapLockstep, SendsEachNumberInPlainDecimalAndAnswersCalibrated) {
  ScriptedPartner partner;
  partner.replies = {line("9 11"), line("39 41"), line("-7 -3"), line("-9223372036854775808 0")};
  // Skipped are "abc", the empty line and " 7" with its leading blank. The sign, the leading zeros
  // and the carriage return of "+0040\r" are accepted but not passed on, and the last line counts
  // though no newline ends it.
  const Wrapped result = run("10\nabc\n+0040\r\n\n-05\n 7\n-9223372036854775808", partner);
  EXPECT_EQ(result.outcome.kind, Outcome::Kind::endOfInput) << result.outcome.problem;
  EXPECT_EQ(partner.sent,
            (std::vector<std::string>{"10\n", "40\n", "-5\n", "-9223372036854775808\n"}));
  EXPECT_EQ(result.answers,
            calibratedAnswers({{9, 11}, {39, 41}, {-7, -3}, {stream::kNumberMin, 0}},
                              {10, 40, -5, stream::kNumberMin}));
  EXPECT_EQ(partner.finished, 1);
  // A clean end goes through finish alone; stop is for a partner that misbehaved.
  EXPECT_EQ(partner.stopped, 0);
}

struct FaultCase {
  const char* name;
  ScriptedPartner partner;
  // Differs from sent by the step that failed: a bad answer to number 2 leaves 1 answered and 2
  // sent, while a refused number 2 leaves 1 and 1.
  std::size_t answered;  // answers written before the fault
  std::size_t sent;      // numbers the partner took
  const char* problem;
};

ScriptedPartner answering(std::vector<LineResult> replies) {
  ScriptedPartner partner;
  partner.replies = std::move(replies);
  return partner;
}

// The surplus is found just before number t goes out, so the blame falls on number t - 1, whose
// answer has already been written; with t = 1 there is no such number and the text says so.
ScriptedPartner withMoreOutputBefore(std::size_t t) {
  ScriptedPartner partner = answering({line("0 2"), line("1 3"), line("2 4")});
  partner.moreOutputBefore = t;
  return partner;
}

// Here the surplus is found right behind answer t, so number t is blamed and its band is withheld:
// t = 2 leaves one answer written.
ScriptedPartner withMoreOutputAfter(std::size_t t) {
  ScriptedPartner partner = answering({line("0 2"), line("1 3"), line("2 4")});
  partner.moreOutputAfter = t;
  return partner;
}

// Number 1 passes and number 2 is refused. The ending shows in the problem text for a closed input
// only; the other two kinds are told by the send itself.
ScriptedPartner failingSend(IoResult::Kind kind, Ending atFinish) {
  ScriptedPartner partner = answering({line("0 2"), line("1 3"), line("2 4")});
  partner.failingSend = 2;
  partner.sendFault = kind;
  partner.atFinish = atFinish;
  return partner;
}

// The end of output alone does not tell what happened, so the text expected at number 2 follows
// from the ending that finish reports.
ScriptedPartner endingOutputAt2(Ending atFinish) {
  ScriptedPartner partner = answering({line("0 2"), fault(LineResult::Kind::endOfOutput)});
  partner.atFinish = atFinish;
  return partner;
}

// All three numbers are answered, so what is left to go wrong is the exit status, a partner that
// had to be killed, or a line too many.
ScriptedPartner endingAfterInput(Ending atFinish, bool moreOutput = false) {
  ScriptedPartner partner = answering({line("0 2"), line("1 3"), line("2 4")});
  partner.atFinish = atFinish;
  partner.moreOutputAtEnd = moreOutput;
  return partner;
}

// Read by where it turns up: at number 2 it means the output was closed early, after the last
// number that the partner did not end in time.
const Ending kKilled{Ending::Kind::signaled, SIGKILL, true, {}};

// Input "1\n2\n3\n" each time; the fault comes with number 2 or at the end.
TEST(BandwrapLockstep, AMisbehavingPartnerIsNamedAndEnded) {
  // The hint about buffering is expected for the very first number only; once a line has come
  // through, the plain text is used. The "two blanks" case pins that a single blank separates the
  // bounds.
  const FaultCase cases[] = {
      {"no answer to the first", answering({}), 0, 1,
       "no answer within 5 s (is its output buffered? flush after each line) at number 1"},
      {"no answer", answering({line("0 2")}), 1, 2, "no answer within 5 s at number 2"},
      {"overlong", answering({line("0 2"), fault(LineResult::Kind::overlong)}), 1, 2,
       "malformed answer, longer than 256 bytes at number 2"},
      {"failed read", answering({line("0 2"), fault(LineResult::Kind::failed, EIO)}), 1, 2,
       "cannot read the answer: Input/output error at number 2"},
      {"garbage", answering({line("0 2"), line("about 2")}), 1, 2,
       "malformed answer \"about 2\" at number 2"},
      {"two blanks", answering({line("0 2"), line("1  3")}), 1, 2,
       "malformed answer \"1  3\" at number 2"},
      {"inverted", answering({line("0 2"), line("3 1")}), 1, 2,
       "lower above upper in the answer \"3 1\" at number 2"},
      {"exited", endingOutputAt2(ScriptedPartner::exited(3)), 1, 2,
       "ended early (exit status 3) at number 2"},
      {"signaled", endingOutputAt2({Ending::Kind::signaled, SIGSEGV, false, {}}), 1, 2,
       "ended early (signal SIGSEGV) at number 2"},
      {"closed output", endingOutputAt2(kKilled), 1, 2, "closed its output early at number 2"},
      {"closed input", failingSend(IoResult::Kind::closed, ScriptedPartner::exited(0)), 1, 1,
       "ended early (exit status 0) at number 2"},
      {"full input", failingSend(IoResult::Kind::timedOut, {}), 1, 1,
       "did not take the number within 5 s at number 2"},
      {"failed send", failingSend(IoResult::Kind::failed, {}), 1, 1,
       "cannot send the number: Input/output error at number 2"},
      {"early output", withMoreOutputBefore(1), 0, 0, "output before the first number"},
      {"two lines", withMoreOutputBefore(2), 1, 1, "more than one answer line at number 1"},
      {"a second line behind the answer", withMoreOutputAfter(2), 1, 2,
       "more than one answer line at number 2"},
      {"two lines at the end", endingAfterInput(ScriptedPartner::exited(0), true), 3, 3,
       "more than one answer line at number 3"},
      {"lingers", endingAfterInput(kKilled), 3, 3, "did not end within 5 s of the end of input"},
      {"fails at the end", endingAfterInput(ScriptedPartner::exited(4)), 3, 3,
       "ended with exit status 4 at the end of input"},
  };
  for (const FaultCase& c : cases) {
    // A copy, since the table is const and a run changes the partner's counts. Both counts may
    // rise in one case: finish supplies the exit status for the text, and runLockstep then calls
    // stop after any fault.
    ScriptedPartner partner = c.partner;
    const Wrapped result = run("1\n2\n3\n", partner);
    EXPECT_EQ(result.outcome.kind, Outcome::Kind::misbehaved) << c.name;
    EXPECT_EQ(result.outcome.problem, c.problem) << c.name;
    EXPECT_EQ(partner.sent.size(), c.sent) << c.name;
    // The good bands behind every case; the first c.answered of them must have been written,
    // calibrated as if no fault had followed.
    const std::vector<Band> raws = {{0, 2}, {1, 3}, {2, 4}};
    EXPECT_EQ(
        result.answers,
        calibratedAnswers({raws.begin(), raws.begin() + static_cast<std::ptrdiff_t>(c.answered)},
                          {1, 2, 3}))
        << c.name;
    // Ended, one way or the other.
    EXPECT_GE(partner.finished + partner.stopped, 1) << c.name;
  }
}

TEST(BandwrapLockstep, AReadFailureEndsThePartnerAfterTheLinesBeforeIt) {
  ScriptedPartner partner = answering({line("0 2"), line("1 3")});
  // The failure comes after both lines have been read, so their answers must be out already, and
  // the partner is given its chance to finish.
  const Wrapped result = run("1\n2\n", partner, EIO);
  EXPECT_EQ(result.outcome.kind, Outcome::Kind::readFailure);
  EXPECT_EQ(result.answers, calibratedAnswers({{0, 2}, {1, 3}}, {1, 2}));
  EXPECT_EQ(partner.finished, 1);
}

int closedPipe(void*, const char*, std::size_t) { return EPIPE; }
int fullDisk(void*, const char*, std::size_t) { return ENOSPC; }

TEST(BandwrapLockstep, AClosedOutputEndsTheRunAndOtherWriteFailuresDoNot) {
  for (const auto write : {closedPipe, fullDisk}) {
    ScriptedPartner partner = answering({line("0 2"), line("1 3")});
    TextSource text{"1\n2\n", 0};
    stream::LineReader reader(text.source());
    conformal::BandCalibrator calibrator = *makeCalibrator(0.9);
    const Outcome outcome = runLockstep(reader, partner, calibrator, kTimeout, {write, nullptr});
    // A closed pipe is met at the first answer, so number 2 is never sent. A full disk loses the
    // answers but the loop goes on, so both numbers are sent. Either way the partner is finished
    // once.
    const bool pipe = write == closedPipe;
    EXPECT_EQ(outcome.kind, pipe ? Outcome::Kind::outputClosed : Outcome::Kind::endOfInput);
    EXPECT_EQ(partner.sent.size(), pipe ? 1u : 2u);
    EXPECT_EQ(partner.finished, 1);
  }
}

// A partner whose answers follow a rule of the number sent and its
// position: the hostile children of the bound's property test.
struct RulePartner : Partner {
  // Must be set before the run: calling an empty std::function throws. Its second argument is the
  // count of numbers sent, so it starts at 1.
  std::function<Band(Number, std::size_t)> rule;
  std::size_t t = 0;
  Number last = 0;

  IoResult send(std::string_view bytes, Deadline) override {
    // The bytes end in a newline, at which stoll stops; the lowest 64-bit value is still in its
    // range.
    last = std::stoll(std::string(bytes));
    ++t;
    return IoResult{};
  }
  LineResult readLine(Deadline) override {
    const Band band = rule(last, t);
    return line(std::to_string(band.lower) + " " + std::to_string(band.upper));
  }
  bool hasMoreOutput() override { return false; }
  Ending finish(Deadline) override { return ScriptedPartner::exited(0); }
  Ending stop() override { return Ending{Ending::Kind::signaled, SIGKILL, true, {}}; }
};

struct HostileChild {
  const char* name;
  std::function<Band(Number, std::size_t)> rule;
};

struct Stream {
  const char* name;
  // Here t starts at 0, unlike the position given to a child's rule, and last is 0 before the
  // first number.
  std::function<Number(std::mt19937_64&, Number last, std::size_t t)> next;
};

// The bands read back from the answer text.
std::vector<Band> bandsOf(const std::string& text) {
  // Reading stops silently at the first text that is not a pair of 64-bit numbers, so callers
  // compare the count of bands with what they expect.
  std::vector<Band> bands;
  std::istringstream lines(text);
  Band band;
  while (lines >> band.lower >> band.upper) bands.push_back(band);
  return bands;
}

// For every hostile child, stream and coverage, after every number: the
// bands bandwrap answered missed at most alpha' T + the allowance of the
// numbers that followed them.
TEST(BandwrapBound, HoldsForHostileChildrenOnEveryStream) {
  constexpr Number kSwing = 1000000000000000000;
  const HostileChild children[] = {
      {"always [0, 0]",
       [](Number, std::size_t) {
         return Band{0, 0};
       }},
      {"the whole range",
       [](Number, std::size_t) {
         return Band{stream::kNumberMin, stream::kNumberMax};
       }},
      {"center swinging by 1e18",
       [](Number, std::size_t t) {
         // At t = 1 the band is -1e18 - 5 to -1e18 + 5 and at t = 2 it lies around 1e18: narrow,
         // and 2e18 away from the one before.
         const Number center = t % 2 == 0 ? kSwing : -kSwing;
         return Band{center - 5, center + 5};
       }},
      {"the number itself",
       [](Number nbr, std::size_t) {
         return Band{nbr, nbr};
       }},
  };
  // The walk moves by -150 to 150 at a time, so 3000 steps stay far from overflow. "Any width"
  // shifts a random 64-bit value right by 0 to 63, which mixes numbers of every size and both
  // signs.
  const Stream streams[] = {
      {"walk", [](std::mt19937_64& r, Number last,
                  std::size_t) { return last + static_cast<Number>(r() % 301) - 150; }},
      {"jumps of 1e18",
       [](std::mt19937_64& r, Number, std::size_t) { return r() % 2 == 0 ? kSwing : -kSwing; }},
      {"the limits",
       [](std::mt19937_64& r, Number, std::size_t) {
         // The two lie 2^64 - 1 apart, more than a Number can hold, so a plain signed difference
         // between neighbours would overflow.
         return r() % 2 == 0 ? stream::kNumberMin : stream::kNumberMax;
       }},
      {"constant", [](std::mt19937_64&, Number, std::size_t) { return Number{7}; }},
      {"any width", [](std::mt19937_64& r, Number,
                       std::size_t) { return static_cast<Number>(r()) >> (r() % 64); }},
  };
  for (const double coverage : {0.5, 0.8, 0.9, 0.95, 0.99}) {
    const conformal::BandCalibrator fresh = *makeCalibrator(coverage);
    // Taken from the calibrator, not worked out as 1 - coverage, since the bound is stated in the
    // share it really tracks. This calibrator is asked for its constants only and never learns.
    const double alpha = fresh.trackedMiscoverage();
    for (const HostileChild& child : children) {
      for (const Stream& numbers : streams) {
        // The fixed seed is set anew for each combination, so a stream is the same for every child
        // and a failure can be repeated.
        std::mt19937_64 random(11);
        std::vector<Number> nbrs;
        std::string input;
        Number last = 0;
        for (std::size_t t = 0; t < 3000; ++t) {
          last = numbers.next(random, last, t);
          nbrs.push_back(last);
          input += std::to_string(last) + "\n";
        }
        RulePartner partner;
        partner.rule = child.rule;
        TextSource text{input, 0};
        stream::LineReader reader(text.source());
        // A new one each time, because a run leaves its learning in the calibrator it is given.
        conformal::BandCalibrator calibrator = *makeCalibrator(coverage);
        std::string answers;
        const Outcome outcome = runLockstep(reader, partner, calibrator, kTimeout,
                                            AnswerSink{appendToString, &answers});
        const std::string shown =
            std::string(child.name) + " on " + numbers.name + " at " + std::to_string(coverage);
        ASSERT_EQ(outcome.kind, Outcome::Kind::endOfInput) << shown << outcome.problem;
        const std::vector<Band> bands = bandsOf(answers);
        // Must stop the test on a mismatch: the loop below indexes bands by the positions of the
        // numbers.
        ASSERT_EQ(bands.size(), nbrs.size()) << shown;
        std::int64_t misses = 0;
        // The band answered to one number is judged by the next, so t bands are judged at step t
        // and the last one never is. Checking at each step also catches an early burst that later
        // hits would hide: with a share of 0.1 and an allowance of 66, 73 misses in a row from the
        // start pass (73 <= 73.3) and the 74th fails (74 > 73.4).
        for (std::size_t t = 1; t < nbrs.size(); ++t) {
          if (!stream::holds(bands[t - 1], nbrs[t])) ++misses;
          const double allowed =
              alpha * static_cast<double>(t) + static_cast<double>(fresh.missAllowance());
          ASSERT_LE(static_cast<double>(misses), allowed) << shown << ", after " << t << " bands";
        }
      }
    }
  }
}

// A child that answers lower above upper once is stopped at that number;
// the bands before it kept the bound.
TEST(BandwrapBound, AChildAnsweringLowerAboveUpperOnceIsStoppedThere) {
  RulePartner partner;
  partner.rule = [](Number nbr, std::size_t t) {
    // The band is upside down at the 700th number only; the others reach 3 to each side of the
    // number just sent.
    return t == 700 ? Band{nbr + 1, nbr - 1} : Band{nbr - 3, nbr + 3};
  };
  std::string input;
  for (int t = 0; t < 1000; ++t) input += std::to_string(t * 37 % 1000) + "\n";
  TextSource text{input, 0};
  stream::LineReader reader(text.source());
  conformal::BandCalibrator calibrator = *makeCalibrator(0.9);
  std::string answers;
  const Outcome outcome =
      runLockstep(reader, partner, calibrator, kTimeout, AnswerSink{appendToString, &answers});
  EXPECT_EQ(outcome.kind, Outcome::Kind::misbehaved);
  // 699 * 37 % 1000 = 863: the band 864 862.
  EXPECT_EQ(outcome.problem, "lower above upper in the answer \"864 862\" at number 700");
  // The faulty band itself is not written, so the answers end one short of number 700.
  EXPECT_EQ(bandsOf(answers).size(), 699u);
}

}  // namespace
}  // namespace bandwrap

namespace bandwrap {
namespace {

// The allowance the manual page and the README state.
TEST(BandwrapBound, AllowsSixtySixMissesBeyondTheAskedShare) {
  // The allowance follows from the constants in calibration.h and not from the coverage, so a
  // change there can move it and the texts that quote it.
  for (const double coverage : {0.5, 0.8, 0.9, 0.95}) {
    EXPECT_EQ(makeCalibrator(coverage)->missAllowance(), 66) << coverage;
  }
  // The coverage must lie strictly below 1; the limit itself gives no calibrator.
  EXPECT_FALSE(makeCalibrator(1.0).has_value());
}

}  // namespace
}  // namespace bandwrap
