// The predictors bandscore scores when no -p is given.
#ifndef BANDSCORE_DEFAULT_PROGRAMS_H_
#define BANDSCORE_DEFAULT_PROGRAMS_H_

#include <string>
#include <vector>

namespace bandscore {

const std::vector<std::string>& defaultProgramNames();

}  // namespace bandscore

#endif  // BANDSCORE_DEFAULT_PROGRAMS_H_
