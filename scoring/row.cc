#include "scoring/row.h"

#include <algorithm>
#include <map>

namespace scoring {

std::vector<Row> tableOrder(std::vector<Row> rows) {
  std::map<std::string, std::size_t> streamRank;
  for (const Row& row : rows) streamRank.emplace(row.stream, streamRank.size());
  std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
    const std::size_t rankA = streamRank[a.stream];
    const std::size_t rankB = streamRank[b.stream];
    if (rankA != rankB) return rankA < rankB;
    // A run cut short by a problem ranks below every complete run: a few
    // lucky bands before a crash say little.
    if (a.problem.has_value() != b.problem.has_value()) return !a.problem.has_value();
    const std::optional<double>& scoreA = a.score.intervalScore;
    const std::optional<double>& scoreB = b.score.intervalScore;
    if (scoreA.has_value() != scoreB.has_value()) return scoreA.has_value();
    return scoreA.has_value() && *scoreA < *scoreB;
  });
  return rows;
}

}  // namespace scoring
