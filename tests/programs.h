// Paths of the built programs, handed in by the build.
#ifndef TESTS_PROGRAMS_H_
#define TESTS_PROGRAMS_H_

#include <ostream>
#include <string>
#include <vector>

namespace programs {

struct Program {
  std::string name;
  std::string path;
  bool answersEveryLine;  // answers lines that do not parse
  long distance;          // the first answer is the first number less and plus this
};

inline const Program flatband1000{"flatband-1000", FLATBAND_1000_PATH, true, 1000};
inline const Program flatband100{"flatband-100", FLATBAND_100_PATH, true, 100};
inline const Program pearsight{"pearsight", PEARSIGHT_PATH, false, 10};
inline const Program slopecast{"slopecast", SLOPECAST_PATH, false, 6};
inline const Program adaptband{"adaptband", ADAPTBAND_PATH, false, 1};

// Test names and messages show a program by its name.
inline void PrintTo(const Program& program, std::ostream* out) { *out << program.name; }

// The answer to a first number n: n less and plus the program's distance.
inline std::string firstAnswer(const Program& program, long n) {
  return std::to_string(n - program.distance) + " " + std::to_string(n + program.distance) + "\n";
}

// A test name for a program: its name with '_' for '-'.
template <typename ParamInfo>
std::string testName(const ParamInfo& info) {
  std::string name;
  for (char c : info.param.name) name += c == '-' ? '_' : c;
  return name;
}

inline std::vector<Program> all() {
  return {flatband1000, flatband100, pearsight, slopecast, adaptband};
}

}  // namespace programs

#endif  // TESTS_PROGRAMS_H_
