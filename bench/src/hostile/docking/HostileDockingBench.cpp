// bench_hostile_docking: the docking layout's loader over 10,000 damaged layouts and more, under
// the harness's supervisor (see tests/hostile/HostileHarness.h).

#include "tests/hostile/docking/HostileDockingLoader.h"

int wmain(int argc, wchar_t** argv)
{
    return hostile::BenchMain(argc, argv, {hostile::DockingLoader()});
}
