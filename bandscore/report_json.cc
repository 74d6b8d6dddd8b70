/*
 * Writes rows as an indented json array of objects, each cell keeping its type: text, number or
 * null.
 */
#include <nlohmann/json.hpp>

#include "bandscore/report.h"

namespace bandscore {

namespace {

using Json = nlohmann::ordered_json;

Json jsonCell(const Cell& cell) {
  switch (cell.kind) {
    case Cell::Kind::null:
      return nullptr;
    case Cell::Kind::text:
      return cell.text;
    case Cell::Kind::count:
      return cell.count;
    case Cell::Kind::real:
      return cell.real;
  }
  return nullptr;
}

Json rowJson(const Row& row) {
  Json object = Json::object();
  for (const Column& column : columns()) {
    // ordered_json keeps keys in the order they were added, so every object lists them as
    // columns() does; the default json type would sort them by name.
    object[std::string(column.name)] = jsonCell(column.value(row));
  }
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
