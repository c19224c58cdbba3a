// Saves and loads a package with one project of 20,000 file entries and 20,000 registry entries
// through the enciphered package-file layer, and reports the package file's MB/s and entries per
// second each way. The last line, "package load MB/s: <x> = <r> x the file layer", is the figure to
// watch: the ratio of the whole load to the file layer alone, both measured in this run (the goal
// is in bench/formats). Two more lines split the load in its halves: the file layer alone (reading
// and deciphering every unit) and the records alone (parsing the plain stream from memory). The
// last two before it show how much of the load is the first touch of the memory the records fill,
// which no parsing can avoid and which varies from machine to machine far more than the parsing.
// The loaded texts live in slabs that the strings keep for reuse once freed (see CStringArena), so
// the best round reuses the memory of the round before for them; the first load of the run has
// none to reuse and is shown apart.
#include "engine/storage/Aes.h"
#include "engine/storage/FileEx.h"
#include "engine/storage/PackageFile.h"

#include "framework/Archive.h"

#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Sizes of the measured package and the number of timed rounds (the best round counts, so that
// a cold file cache or a busy machine does not decide the figure).
constexpr int kFileEntries = 20000;
constexpr int kRegistryEntries = 20000;
constexpr int kRounds = 5;

CProjectSettings MakePackage()
{
    CProjectSettings package;
    package.m_productName = L"Benchmark";
    CFeature project;
    project.m_name = L"Large project";
    for (int i = 0; i < kFileEntries; ++i) {
        CFileEntry file;
        file.m_kind = CFileEntry::kindFile;
        file.m_path.Format(L"ProgramFilesFolder\\Vendor\\Product\\folder%03d\\file%05d.dll", i % 500, i);
        file.m_sourcePath.Format(L"C:\\build\\output\\folder%03d\\file%05d.dll", i % 500, i);
        file.m_fileSize = 1000 + i;
        project.m_files.Add(file);
    }
    for (int i = 0; i < kRegistryEntries; ++i) {
        CRegistryEntry value;
        value.m_kind = CRegistryEntry::kindValue;
        value.m_keyPath.Format(L"HKEY_LOCAL_MACHINE\\Software\\Vendor\\Product\\Key%04d", i % 1000);
        value.m_valueName.Format(L"Value%05d", i);
        value.m_value.Format(L"Data of value %d", i);
        project.m_registry.Add(value);
    }
    package.m_projects.Add(project);
    return package;
}

double Seconds(const LARGE_INTEGER& start, const LARGE_INTEGER& end)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
}

CString TempPackagePath()
{
    wchar_t folder[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    CString path(folder, static_cast<int>(length));
    return path + L"tarnwick-bench-formats.tkpj";
}

// Seconds to read and decipher the whole file through CFileEx, as the loading archive asks for it.
double DecipherSeconds(const CString& path)
{
    AesContext context;
    if (AesInitContext(&context, kAesDecipher) != 0)
        return 0;
    CFileEx file;
    file.m_readFilter = DecryptReadBuffer;
    file.m_readContext = &context;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite))
        return 0;
    std::vector<BYTE> buffer(kFileExUnitBytes);
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    while (file.Read(buffer.data(), kFileExUnitBytes) > 0) {
    }
    QueryPerformanceCounter(&end);
    return Seconds(start, end);
}

// Seconds to parse the package's plain stream from memory.
double ParseSeconds(CProjectSettings& package)
{
    CMemFile stored;
    {
        CArchive ar(&stored, CArchive::store, kStoringBufferBytes);
        (void)package.Serialize(ar);
        ar.Close();
    }
    CMemFile plain(stored.Data().data(), static_cast<UINT>(stored.Data().size()));
    CProjectSettings loaded;
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    CArchive ar(&plain, CArchive::load, kLoadingBufferBytes);
    (void)loaded.Serialize(ar);
    QueryPerformanceCounter(&end);
    return Seconds(start, end);
}

// Bytes of private memory the process has committed. (PagefileUsage, not PrivateUsage: Wine
// leaves the latter at 0.)
SIZE_T CommittedBytes()
{
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters)))
        return 0;
    return counters.PagefileUsage;
}

// Seconds to touch that many bytes of memory fresh from the system, page by page. A load must
// fill that much new memory with its records, and on some machines (virtual ones above all) each
// first touch of a page costs several microseconds: this shows what part of the load that is.
double FreshMemorySeconds(SIZE_T bytes)
{
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    void* block = VirtualAlloc(nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (!block)
        return 0;
    for (SIZE_T at = 0; at < bytes; at += 4096)
        static_cast<volatile BYTE*>(block)[at] = 1;
    QueryPerformanceCounter(&end);
    VirtualFree(block, 0, MEM_RELEASE);
    return Seconds(start, end);
}

} // namespace

int main()
{
    CProjectSettings package = MakePackage();
    const CString path = TempPackagePath();
    const double entries = kFileEntries + kRegistryEntries;

    double bestSave = 1e9, bestLoad = 1e9, bestDecipher = 1e9, bestParse = 1e9, firstLoad = 0;
    for (int round = 0; round < kRounds; ++round) {
        LARGE_INTEGER start, end;
        QueryPerformanceCounter(&start);
        if (SavePackageFile(path, package) != 1) {
            std::printf("cannot save %ls\n", path.GetString());
            return 1;
        }
        QueryPerformanceCounter(&end);
        bestSave = std::min(bestSave, Seconds(start, end));

        CProjectSettings loaded;
        QueryPerformanceCounter(&start);
        if (LoadPackageFile(path, loaded) != 1) {
            std::printf("cannot load %ls\n", path.GetString());
            return 1;
        }
        QueryPerformanceCounter(&end);
        bestLoad = std::min(bestLoad, Seconds(start, end));
        if (round == 0)
            firstLoad = Seconds(start, end);
        bestDecipher = std::min(bestDecipher, DecipherSeconds(path));
        bestParse = std::min(bestParse, ParseSeconds(package));
        if (loaded.m_projects.GetSize() != 1 || loaded.m_projects[0].m_files.GetSize() != kFileEntries) {
            std::printf("the package did not load whole\n");
            return 1;
        }
    }

    SIZE_T recordBytes = 0;
    {
        const SIZE_T before = CommittedBytes();
        CProjectSettings loaded;
        if (LoadPackageFile(path, loaded) == 1 && CommittedBytes() > before)
            recordBytes = CommittedBytes() - before;
    }
    double bestFresh = 1e9;
    for (int round = 0; round < kRounds; ++round)
        bestFresh = std::min(bestFresh, FreshMemorySeconds(recordBytes));
    WIN32_FILE_ATTRIBUTE_DATA data{};
    GetFileAttributesExW(path, GetFileExInfoStandard, &data);
    DeleteFileW(path);
    const double megabytes = static_cast<double>(data.nFileSizeLow) / 1e6;

    std::printf("package file: %.2f MB, %d file entries, %d registry entries (best of %d rounds)\n", megabytes,
                kFileEntries, kRegistryEntries, kRounds);
    std::printf("package save: %.1f ms, %.1f MB/s, %.0f entries/s\n", bestSave * 1e3, megabytes / bestSave,
                entries / bestSave);
    std::printf("package load: %.1f ms, %.1f MB/s, %.0f entries/s\n", bestLoad * 1e3, megabytes / bestLoad,
                entries / bestLoad);
    std::printf("  of which file layer alone: %.1f ms, %.1f MB/s\n", bestDecipher * 1e3, megabytes / bestDecipher);
    std::printf("  of which records from memory: %.1f ms, %.1f MB/s\n", bestParse * 1e3, megabytes / bestParse);
    std::printf("  first load of the run, all of its memory fresh: %.1f ms\n", firstLoad * 1e3);
    std::printf("  fresh memory a later load takes: %.1f MB; touching as much fresh memory alone: %.1f ms\n",
                static_cast<double>(recordBytes) / 1e6, bestFresh * 1e3);
    std::printf("  the load less that: %.1f ms = %.2f x the file layer\n", (bestLoad - bestFresh) * 1e3,
                bestDecipher / std::max(bestLoad - bestFresh, bestDecipher));
    std::printf("package load MB/s: %.1f = %.2f x the file layer\n", megabytes / bestLoad, bestDecipher / bestLoad);
    return 0;
}
