/*
 * Runs the pool on fake predictors at several thread counts and checks that results[i] belongs to
 * runs[i], that progress never goes backwards and that two runs truly overlap. The streams and
 * program locations live in locals that outlast each call of runAll, since a PlannedRun holds only
 * pointers to them.
 */
#include "bandscore/run_pool.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "bandscore/testing/test_support.h"

namespace bandscore {
namespace {

ProgramLocation command(const std::string& text) {
  return locateCommand(text, "", "/usr/bin:/bin");
}

TEST(RunPool, ResultsComeInTheOrderOfTheRuns) {
  const std::vector<Number> shortStream = {1, 2, 3};
  const std::vector<Number> longStream = {10, 20, 30, 40, 50, 60};
  std::vector<ProgramLocation> programs;
  for (int k : {1, 2, 3}) programs.push_back(command(fakePredictor("offset " + std::to_string(k))));
  std::vector<PlannedRun> runs;
  // Pointers into programs are taken only once it is full: a later push_back could move its
  // elements and leave them dangling. The long stream goes first, so with several threads a later,
  // short run can end before an earlier one.
  for (const auto* nbrs : {&longStream, &shortStream}) {
    for (const ProgramLocation& program : programs) runs.push_back({nbrs, &program, program.label});
  }
  // 20 threads are more than the six runs, so the pool must also cope with threads that find no
  // work.
  for (std::size_t threads : {1u, 2u, 4u, 20u}) {
    std::size_t lastDone = 0;
    bool monotonic = true;
    const std::vector<Replay> results =
        runAll(runs, threads, kLongTimeout, [&](std::size_t done, const std::string&) {
          // These plain locals need no lock, because the progress calls come one at a time. Equal
          // counts pass; only a drop fails.
          monotonic = monotonic && done >= lastDone;
          lastDone = done;
        });
    ASSERT_EQ(results.size(), runs.size());
    for (std::size_t i = 0; i < runs.size(); ++i) {
      // The program varies fastest, so i % 3 picks the offset: run 4 is the short stream with
      // offset 2, and its answer to number 3 must be the band from 1 to 5.
      const Number k = static_cast<Number>(i % 3 + 1);
      const std::vector<Number>& nbrs = *runs[i].nbrs;
      EXPECT_EQ(results[i].problem, "") << threads << " threads, run " << i;
      ASSERT_EQ(results[i].bands.size(), nbrs.size()) << threads << " threads, run " << i;
      for (std::size_t t = 0; t < nbrs.size(); ++t) {
        EXPECT_EQ(results[i].bands[t].lower, nbrs[t] - k);
        EXPECT_EQ(results[i].bands[t].upper, nbrs[t] + k);
      }
    }
    EXPECT_TRUE(monotonic) << threads;
    EXPECT_EQ(lastDone, 3 * (shortStream.size() + longStream.size())) << threads;
  }
  EXPECT_TRUE(noChildLeft());
}

TEST(RunPool, RunsSideBySide) {
  // Each meeting fake answers only once the other one has started: with one
  // thread the first waits in vain and meets the timeout.
  const std::string folder = ::testing::TempDir() + "/bandscore_pool_meet";
  const std::vector<Number> nbrs = {1, 2, 3};
  for (std::size_t threads : {1u, 2u}) {
    const std::string meeting = folder + std::to_string(threads);
    mkdir(meeting.c_str(), 0755);
    // The folder may be there from an earlier test run, in which case mkdir fails harmlessly;
    // removing both files lets each round begin without them.
    std::remove((meeting + "/a").c_str());
    std::remove((meeting + "/b").c_str());
    const ProgramLocation a = command(fakePredictor("meet " + meeting + " a b"));
    const ProgramLocation b = command(fakePredictor("meet " + meeting + " b a"));
    const std::vector<PlannedRun> runs = {{&nbrs, &a, "a"}, {&nbrs, &b, "b"}};
    const auto timeout = threads == 1 ? kShortTimeout : kLongTimeout;
    const std::vector<Replay> results = runAll(runs, threads, timeout, {});
    if (threads == 1) {
      // The 0.2 s in this text is kShortTimeout, so the two must change together.
      EXPECT_EQ(results[0].problem,
                "no answer to number 1 within 0.2 s (is its output buffered? flush after each "
                "line)");
    } else {
      EXPECT_EQ(results[0].problem, "");
      EXPECT_EQ(results[1].problem, "");
      EXPECT_EQ(results[0].bands.size(), 3u);
      EXPECT_EQ(results[1].bands.size(), 3u);
    }
  }
  EXPECT_TRUE(noChildLeft());
}

TEST(RunPool, AvailableCpusIsAtLeastOne) { EXPECT_GE(availableCpus(), 1u); }

}  // namespace
}  // namespace bandscore
