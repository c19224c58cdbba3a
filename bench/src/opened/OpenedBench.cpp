// The list of opened packages that the program reads at every start, at the largest size it
// accepts and made of the shortest distinct lines (the most paths such a file can hold): times its
// load, the median of five runs, and prints "opened list: <n> paths in <ms> ms".

#include "bench/src/support/BenchTiming.h"

#include "app/OpenedPackages.h"

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

using namespace bench;

namespace {

constexpr int kRuns = 5;

} // namespace

int wmain()
{
    wchar_t folder[MAX_PATH] = L"";
    ::GetTempPathW(MAX_PATH, folder);
    const CString listFile = CString(folder) + L"bench-opened.opened";

    const size_t characters = static_cast<size_t>(COpenedPackages::kMaxListFileBytes / 2);
    std::wstring text(1, wchar_t(0xFEFF));
    for (unsigned n = 0;; ++n) {
        wchar_t line[16];
        swprintf(line, 16, L"%x\n", n);
        if (text.size() + wcslen(line) > characters)
            break;
        text.append(line);
    }
    HANDLE file = ::CreateFileW(listFile, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    const bool ok = file != INVALID_HANDLE_VALUE &&
                    ::WriteFile(file, text.data(), static_cast<DWORD>(text.size() * 2), &written, nullptr);
    if (file != INVALID_HANDLE_VALUE)
        ::CloseHandle(file);
    if (!ok) {
        std::printf("cannot write %ls\n", listFile.GetString());
        return 1;
    }

    std::vector<double> loads;
    size_t paths = 0;
    for (int run = 0; run < kRuns; ++run) {
        COpenedPackages opened;
        loads.push_back(Time([&] { opened.Load(listFile); }));
        paths = opened.Paths().size();
    }
    ::DeleteFileW(listFile);
    std::printf("opened list: %zu paths in %.0f ms\n", paths, Median(loads));
    return 0;
}
