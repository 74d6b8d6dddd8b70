/*
 * Copies the generated array into a static vector on the first call and returns a reference to
 * that same vector from then on.
 */
#include "bandscore/default_programs.h"

#include <iterator>

#include "generated/program_list.h"

namespace bandscore {

const std::vector<std::string>& defaultProgramNames() {
  static const std::vector<std::string> names(std::begin(program_list::kPredictors),
                                              std::end(program_list::kPredictors));
  return names;
}

}  // namespace bandscore
