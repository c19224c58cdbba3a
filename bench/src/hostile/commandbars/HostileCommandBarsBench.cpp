// The command bars' saved state under bench/hostile: 10,000 damaged states by default, each loaded
// by a new frame (tests/hostile/commandbars/HostileCommandBars.h).

#include "tests/hostile/commandbars/HostileCommandBars.h"

int wmain(int argc, wchar_t** argv)
{
    return hostile::BenchMain(argc, argv, {hostile::CommandBarsLoader()});
}
