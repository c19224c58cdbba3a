// Times the short names of the files of a folder whose long names all begin alike, as a
// repackaged program's generated files often do ("report 00001.html", "report 00002.html", ...):
// each needs a counted name "REPORT~1.HTM", "REPORT~2.HTM", .... Each figure is the median of
// five rounds, for two folder sizes, so that the growth shows:
//     short names: <n> files of one stem: <ms> ms; <4n> files: <ms> ms

#include "bench/src/support/BenchTiming.h"

#include "engine/msi/MsiNames.h"

#include <cstdio>
#include <vector>

using namespace bench;

namespace {

constexpr int kSmall = 1000;
constexpr int kRounds = 5;

double NameFiles(int files)
{
    std::vector<double> rounds;
    for (int round = 0; round < kRounds; ++round) {
        CShortNames names;
        rounds.push_back(Time([&] {
            for (int i = 0; i < files; ++i) {
                CString path;
                path.Format(L"ProgramFilesFolder\\App\\Reports\\report %05d.html", i);
                (void)names.MakeShortLongName(path);
            }
        }));
    }
    return Median(rounds);
}

} // namespace

int main()
{
    const double small = NameFiles(kSmall);
    const double large = NameFiles(4 * kSmall);
    std::printf("short names: %d files of one stem: %.0f ms; %d files: %.0f ms\n", kSmall, small, 4 * kSmall, large);
    return 0;
}
