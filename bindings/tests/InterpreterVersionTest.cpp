/*
 * Checks which runtime version strings count as the compiled Python release, and the exact text of
 * the message for one that does not.
 */
#include <gtest/gtest.h>

#include "InterpreterVersion.hpp"

namespace {

struct VersionCase {
  const char* runtime;
  bool matches;
};

class InterpreterVersion : public testing::TestWithParam<VersionCase> {};

TEST_P(InterpreterVersion, MatchesOnlyTheCompiledRelease) {
  EXPECT_EQ(pykeldrix::interpreterVersionMatches("3.10", GetParam().runtime), GetParam().matches);
}

// In the accepted strings `3.10` is followed by nothing, a dot, a space or a plus sign. `3.100`
// and `3.101.2` also begin with `3.10`, so a bare prefix comparison would take them; `3.1` and the
// empty string are shorter than the compiled version.
INSTANTIATE_TEST_SUITE_P(VersionStrings, InterpreterVersion,
                         testing::Values(VersionCase{"3.10", true}, VersionCase{"3.10.0", true},
                                         VersionCase{"3.10.12 (main, Jun 11 2023, 05:26:28) [GCC 11.4.0]", true},
                                         VersionCase{"3.10+ (heads/3.10:0123abc)", true}, VersionCase{"3.11.4", false},
                                         VersionCase{"3.9.18", false}, VersionCase{"3.100", false},
                                         VersionCase{"3.101.2", false}, VersionCase{"3.1", false},
                                         VersionCase{"", false}, VersionCase{"2.10.0", false}));

TEST(InterpreterVersion, MismatchMessageEndsWithTheWholeVersionString) {
  EXPECT_EQ(pykeldrix::versionMismatchMessage("3.10", "3.11.4 (main, Jan 1 2024) [GCC 12.2.0]"),
            "Python version mismatch: module was compiled for Python 3.10, but the interpreter version is "
            "incompatible: 3.11.4 (main, Jan 1 2024) [GCC 12.2.0].");
}

}  // namespace
