#include <nlohmann/json.hpp>

#include "bandscore/report.h"

namespace bandscore {

namespace {

using Json = nlohmann::ordered_json;

Json optionalNumber(const std::optional<double>& x) {
  if (!x.has_value()) return nullptr;
  return *x;
}

Json rowJson(const Row& row) {
  Json object = Json::object();
  object["stream"] = row.stream;
  object["program"] = row.program;
  object["numbers"] = row.numbers;
  object["answers"] = row.answers;
  object["scored"] = row.score.scored;
  object["coverage"] = optionalNumber(row.score.coverage);
  object["mean_width"] = optionalNumber(row.score.meanWidth);
  object["median_width"] = optionalNumber(row.score.medianWidth);
  object["interval_score"] = optionalNumber(row.score.intervalScore);
  object["longest_miss_run"] = row.score.longestMissRun;
  object["latency_p50_us"] = optionalNumber(row.latency.p50Us);
  object["latency_p99_us"] = optionalNumber(row.latency.p99Us);
  object["problem"] = row.problem.has_value() ? Json(*row.problem) : Json(nullptr);
  return object;
}

}  // namespace

std::string jsonReport(const std::vector<Row>& rows) {
  Json array = Json::array();
  for (const Row& row : rows) array.push_back(rowJson(row));
  // Replace, not throw, on bytes that are not UTF-8 (a file name, say).
  return array.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace bandscore
