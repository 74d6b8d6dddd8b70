/*
 * Pins both the names and their order, so a change to the generated list has to be made here too.
 */
#include "bandscore/default_programs.h"

#include <gtest/gtest.h>

namespace bandscore {
namespace {

TEST(ProgramLocator, DefaultProgramsAreTheFour) {
  EXPECT_EQ(defaultProgramNames(),
            (std::vector<std::string>{"flatband-1000", "flatband-100", "pearsight", "slopecast",
                                      "adaptband"}));
}

}  // namespace
}  // namespace bandscore
