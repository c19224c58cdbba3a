// Damaged start pages and wizard headers, each shown by a markup label: every one loads or is
// refused within a second, without crashing or hanging.

#include "tests/hostile/markup/HostileMarkup.h"

#include <gtest/gtest.h>

using namespace hostile;

TEST(HostileMarkupTest, SeededDamagedDocumentsLoadOrFailCleanlyWithinASecond)
{
    const std::vector<Failure> failures = RunInProcess(MarkupLoader(), 0, 300);
    EXPECT_TRUE(failures.empty()) << Describe(failures);
}
