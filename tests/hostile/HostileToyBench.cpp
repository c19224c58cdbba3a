// The bench runner over the toy loader (see HostileToyLoader.h), run by the harness's test.

#include "tests/hostile/HostileToyLoader.h"

int wmain(int argc, wchar_t** argv)
{
    return hostile::BenchMain(argc, argv, {hostile::ToyLoader(false), hostile::AwkwardlyNamedToyLoader()});
}
