/*
 * Checks which field of a keyed line becomes the checkpoint, and the words told when a line has
 * none that can be used. The cases go through splitKeyedLine first, so they also pin down where
 * the rest begins and that field numbers count from the key.
 */
#include "adaptband/monitor/checkpoint.h"

#include <gtest/gtest.h>

#include <string>

#include "adaptband/monitor/keyed_line.h"

namespace adaptband {
namespace {

// Field N of a whole keyed line, as the run takes it: the line split first.
CheckpointField fieldOfLine(const std::string& line, int field) {
  // The text returned is a view, so the line comes by reference from a case that outlives the
  // result.
  const KeyedLine split = splitKeyedLine(line);
  EXPECT_EQ(split.kind, KeyedLine::Kind::fields) << line;
  return checkpointField(split.rest, field);
}

TEST(CheckpointField, FieldsOfTheRest) {
  using Kind = CheckpointField::Kind;
  struct Case {
    std::string line;
    int field;
    Kind kind;
    std::string text;
  };
  // The longest field still accepted; the last case adds one digit to it and is too long.
  const std::string longest(kLongestCheckpoint, '7');
  const Case cases[] = {
      {"k 1 17", 3, Kind::field, "17"},
      {"k 1 17\r", 3, Kind::field, "17\r"},  // the reader took the line's ending already
      {"k 1 1700000000 17", 4, Kind::field, "17"},
      {"k 1 1700000000 17", 3, Kind::field, "1700000000"},
      {"k\t1\t\t17  \t", 3, Kind::field, "17"},
      {"  k 1   a b c", 5, Kind::field, "c"},
      {"k 1", 3, Kind::missing, ""},
      {"k 1 ", 3, Kind::missing, ""},
      {"k 1 17", 4, Kind::missing, ""},
      {"k 1 a  \t", 4, Kind::missing, ""},
      {"k 1 " + longest, 3, Kind::field, longest},
      {"k 1 " + longest + "7", 3, Kind::tooLong, ""},
  };
  for (const Case& c : cases) {
    const CheckpointField found = fieldOfLine(c.line, c.field);
    EXPECT_EQ(found.kind, c.kind) << c.line << " field " << c.field;
    // A field that is too long carries its text too, while its case lists none, so the text is
    // compared only for a field found.
    if (c.kind == Kind::field) {
      EXPECT_EQ(std::string(found.text), c.text) << c.line;
    }
  }
}

TEST(CheckpointField, FaultsNameTheLineAndTheField) {
  EXPECT_EQ(checkpointFieldFault(CheckpointField::Kind::missing, 4, 12),
            "line 12 skipped: no field 4 for the checkpoint (--checkpoint-field 4); the first "
            "such line told, the others skipped too");
  EXPECT_EQ(checkpointFieldFault(CheckpointField::Kind::tooLong, 3, 1),
            "line 1 skipped: a checkpoint field longer than 255 bytes (--checkpoint-field 3); "
            "the first such line told, the others skipped too");
}

}  // namespace
}  // namespace adaptband
