#include "adaptband/rule/center_table.h"

namespace adaptband {
namespace {

// The names of the centers that pass the test, joined by commas, the last
// two by the word.
template <typename Test>
std::string joined(Test test, const char* lastJoin) {
  std::string text;
  int left = 0;
  for (const CenterRow& row : kCenterTable) left += test(row) ? 1 : 0;
  for (const CenterRow& row : kCenterTable) {
    if (!test(row)) continue;
    text += row.name;
    --left;
    if (left > 1) text += ", ";
    if (left == 1) text += lastJoin;
  }
  return text;
}

}  // namespace

std::optional<Center> centerByName(std::string_view name) {
  for (const CenterRow& row : kCenterTable) {
    if (name == row.name) return row.center;
  }
  return std::nullopt;
}

const char* centerName(Center center) { return rowOf(center).name; }

std::string centerNames() {
  return joined([](const CenterRow&) { return true; }, " or ");
}

std::string mixedCenterNames() {
  return joined([](const CenterRow& row) { return row.bandCount > 0; }, " and ");
}

}  // namespace adaptband
