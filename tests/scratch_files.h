// Files of the end-to-end tests: a path of their own for each test (named
// after it, since ctest runs tests side by side) and a file's whole bytes.
#ifndef TESTS_SCRATCH_FILES_H_
#define TESTS_SCRATCH_FILES_H_

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace scratch_files {

// TempDir/PREFIX + the running test's name + its process id + SUFFIX: two
// builds' tests of one name, run at once, do not share a file.
inline std::string pathFor(const std::string& prefix, const std::string& suffix) {
  return ::testing::TempDir() + "/" + prefix +
         ::testing::UnitTest::GetInstance()->current_test_info()->name() + "." +
         std::to_string(::getpid()) + suffix;
}

// The file's bytes; empty when it cannot be read.
inline std::string slurp(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace scratch_files

#endif  // TESTS_SCRATCH_FILES_H_
