// The fixture files of bandscore/testdata, by the folder the build hands in
// (BANDSCORE_TESTDATA), and among them the one fake predictor: a shell
// script whose first argument names the mode it behaves or misbehaves in
// (its table of modes heads the script). Used by bandscore's own tests and
// by the end-to-end tests of tests/.
#ifndef BANDSCORE_TESTING_FIXTURES_H_
#define BANDSCORE_TESTING_FIXTURES_H_

#include <string>

namespace bandscore {

inline std::string testdata(const std::string& name) {
  return std::string(BANDSCORE_TESTDATA) + "/" + name;
}

inline std::string fakePredictorPath() { return testdata("fake-predictor"); }

// The command line that runs the fake predictor in a mode, with the mode's
// arguments if any ("hang", "offset 3"): one word for a -p option.
inline std::string fakePredictor(const std::string& mode) {
  return fakePredictorPath() + " " + mode;
}

}  // namespace bandscore

#endif  // BANDSCORE_TESTING_FIXTURES_H_
