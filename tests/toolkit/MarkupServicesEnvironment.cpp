// Linked into every test program whose windows show markup through foundation's seam: the
// foundation controls' markup captions and tips, and the tip windows of a markup context. The
// engine's services are installed before the first test runs, as the program installs them at
// start-up, so no test depends on which of them happens to run first.

#include "toolkit/markup/XTPMarkupContext.h"

#include <gtest/gtest.h>

namespace {

class MarkupServicesEnvironment : public ::testing::Environment {
public:
    void SetUp() override { XTPMarkupInstallServices(); }
};

// Registered by this object file's own initialiser: it is one of the test program's objects, which
// the linker always keeps, unlike an object that only a library holds.
[[maybe_unused]] ::testing::Environment* const kMarkupServices = ::testing::AddGlobalTestEnvironment(new MarkupServicesEnvironment);

} // namespace
