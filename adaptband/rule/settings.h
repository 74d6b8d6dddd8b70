// Settings: what a user chooses that the bands depend on: the coverage, the
// center, the periods of the seasons and the decimals of the numbers. One
// value, read by the command line, made into a predictor by the rule and
// kept in a state file's header, which resumes a state only under the same
// settings.
#ifndef ADAPTBAND_RULE_SETTINGS_H_
#define ADAPTBAND_RULE_SETTINGS_H_

#include <optional>

#include "adaptband/rule/center_table.h"
#include "adaptband/season/season_list.h"
#include "stream/scaled_number.h"

namespace adaptband {

struct Settings {
  double coverage = 0.9;                 // 0 < coverage < 1 (the command line's default)
  std::optional<Center> center;          // the one center to use; all, mixed, when empty
  SeasonList seasons;                    // the periods known; none: the seasonal center finds one
  int decimals = stream::kWholeNumbers;  // the numbers' decimals, or whole numbers
};

}  // namespace adaptband

#endif  // ADAPTBAND_RULE_SETTINGS_H_
