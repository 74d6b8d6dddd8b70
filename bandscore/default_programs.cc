#include "bandscore/default_programs.h"

namespace bandscore {

const std::vector<std::string>& defaultProgramNames() {
  static const std::vector<std::string> names = {"flatband-1000", "flatband-100", "pearsight",
                                                 "slopecast", "adaptband"};
  return names;
}

}  // namespace bandscore
