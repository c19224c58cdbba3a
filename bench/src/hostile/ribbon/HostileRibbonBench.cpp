// bench_hostile_ribbon: the ribbon's saved state (its controls stream and its XML form) over
// 10,000 damaged states by default, each loaded by a new frame, under the harness's supervisor
// (tests/hostile/ribbon/HostileRibbon.h).

#include "tests/hostile/ribbon/HostileRibbon.h"

int wmain(int argc, wchar_t** argv)
{
    return hostile::BenchMain(argc, argv, {hostile::RibbonLoader()});
}
