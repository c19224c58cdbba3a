// bench_hostile_docking: the docking layout's loaders (the layout as a stream and as the registry
// keeps it) over 10,000 damaged layouts each, under the harness's supervisor (see
// tests/hostile/HostileHarness.h).

#include "tests/hostile/docking/HostileDockingLoader.h"

int wmain(int argc, wchar_t** argv)
{
    return hostile::BenchMain(argc, argv, {hostile::DockingLoader(), hostile::DockingRegistryLoader()});
}
