// The cabinet writer's own behaviour: temporary names, parameter checks and their codes and
// texts, the size limit, the thread rule, stored times and attributes, and failures that must
// never leave a cabinet that looks complete.

#include "engine/cabinet/Compress.h"
#include "tests/engine/cabinet/CabinetCheck.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <winioctl.h>

#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

using namespace testsupport;
using Cabinet::CCompress;

namespace {

// Returns the system's message for a Windows error code, with the trailing line breaks that
// FormatMessageW appends removed, so tests can build the exact text the writer is expected to
// report. If FormatMessageW fails it returns 0 and the result is an empty string.
CString SystemText(DWORD error)
{
    wchar_t text[2000] = {};
    DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                                  MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), text, 2000, nullptr);
    // Trims from the end only: "The system cannot find the file specified.\r\n" loses its last two
    // characters, and the loop stops at the first character that is neither CR nor LF.
    while (length > 0 && (text[length - 1] == L'\r' || text[length - 1] == L'\n'))
        text[--length] = L'\0';
    return text;
}

// Lists the file names in a folder that match the writer's temporary-name prefix, and returns an
// empty list when nothing matches or the folder is missing.
std::vector<CString> TempFilesIn(const CString& folder)
{
    std::vector<CString> names;
    WIN32_FIND_DATAW data;
    UniqueFindHandle find(FindFirstFileW(folder + L"\\CabTmp_*", &data));
    // The find handle is valid only when at least one name matched, and the do/while then keeps
    // that first result before asking for more.
    if (find) {
        do
            names.push_back(data.cFileName);
        while (FindNextFileW(find.Get(), &data));
    }
    return names;
}

// Checks for the four-byte cabinet signature at the start of the file. An unreadable file or one
// shorter than four bytes counts as having no header, so a failed write that leaves a truncated
// file also reads as no cabinet.
bool HasCabinetHeader(const CString& path)
{
    std::vector<uint8_t> bytes;
    return ReadAllBytes(path, bytes) && bytes.size() >= 4 && std::memcmp(bytes.data(), "MSCF", 4) == 0;
}

// A writer whose file operations record what they open and can fail on purpose, the way a full
// disk or a failing source would.
class ProbeCompress : public CCompress {
public:
    // Every path handed to FileOpen, in call order, including temporary files.
    std::vector<std::wstring> opened;
    std::wstring failWritesTo;     // writes to a file whose path ends so fail with a full disk
    std::wstring failReadsFrom;    // reads from such a file fail after the first chunk
    // Each name taken this way is created before the base open runs, so the writer meets it as
    // already in use.
    int takeTempNames = 0;         // this many temporary names are created by "another process"
                                   // between their hand-out and their open

    INT_PTR FileOpen(const wchar_t* path, int openFlags, int mode, int* error) override
    {
        // Records the path before anything else, so paths whose open then fails still appear in
        // the list.
        opened.push_back(path);
        if (takeTempNames > 0 && std::wstring(path).find(L"CabTmp_") != std::wstring::npos) {
            --takeTempNames;
            // CREATE_NEW makes the file under the very name the writer is about to open. The
            // temporary handle closes it at once, so only the existing name remains in its way.
            UniqueKernelHandle(CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
        }
        // The real open decides the handle. The probe only remembers which handle belongs to the
        // file chosen to fail.
        const INT_PTR file = CCompress::FileOpen(path, openFlags, mode, error);
        // When the open failed, file is -1 and is stored as such. The -1 checks in FileWrite and
        // FileRead then keep that value from matching.
        if (EndsWith(path, failWritesTo))
            m_failWrite = file;
        if (EndsWith(path, failReadsFrom))
            m_failRead = file;
        return file;
    }
    UINT FileWrite(INT_PTR file, const void* buffer, UINT count, int* error) override
    {
        // Only writes to the one remembered handle fail, and each of them fails with
        // ERROR_DISK_FULL. Writes to the temporary files and other files go through.
        if (file == m_failWrite && file != -1) {
            *error = ERROR_DISK_FULL;
            return static_cast<UINT>(-1);
        }
        return CCompress::FileWrite(file, buffer, count, error);
    }
    UINT FileRead(INT_PTR file, void* buffer, UINT count, int* error) override
    {
        // The post-increment lets the first read of the chosen file pass and fails every later
        // one. With m_readsDone at 0, the first read sees 0 > 0 as false; the second sees 1 > 0
        // and fails with ERROR_READ_FAULT.
        if (file == m_failRead && file != -1 && m_readsDone++ > 0) {
            *error = ERROR_READ_FAULT;
            return static_cast<UINT>(-1);
        }
        return CCompress::FileRead(file, buffer, count, error);
    }

private:
    // An empty end never matches, so a probe with its default empty strings intercepts nothing.
    static bool EndsWith(const std::wstring& text, const std::wstring& end)
    {
        return !end.empty() && text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
    }
    // -2 matches neither a failed open (-1) nor, in these tests, a handle the base returns, so
    // nothing fails until a matching path is opened.
    INT_PTR m_failWrite = -2;
    INT_PTR m_failRead = -2;
    int m_readsDone = 0;
};

// Fills a file with the 20-character phrase repeated, so the content is easy to compress and the
// same on every run. At size 25, for example, it holds the phrase followed by its first five
// characters.
void WriteText(const CString& path, size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>("cabinet writer test "[i % 20]);
    ASSERT_TRUE(WriteAllBytes(path, bytes));
}

// A file of the given size that takes no disk space.
bool MakeSparseFile(const CString& path, uint64_t size)
{
    // The file is created with no sharing and is replaced if it already exists.
    UniqueKernelHandle file(CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    if (!file)
        return false;
    DWORD returned = 0;
    // Marks the file sparse so that extending it below allocates no data. The result of this call
    // is not checked; SetEndOfFile alone still gives the file its size.
    DeviceIoControl(file.Get(), FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(size);
    // Moving the pointer to size and calling SetEndOfFile sets the length without writing any
    // bytes.
    return SetFilePointerEx(file.Get(), end, nullptr, FILE_BEGIN) && SetEndOfFile(file.Get());
}

} // namespace

TEST(CabinetWriter, TemporaryNamesCarryInstanceAndCounterAndSkipNamesInUse)
{
    ScratchFolder scratch;
    ProbeCompress first;
    CCompress second;
    // Writers built one after another take consecutive instance numbers, which the temporary names
    // below depend on.
    EXPECT_EQ(first.GetInstance() + 1, second.GetInstance()) << "each writer takes the next instance number";
    // The temp subfolder does not exist yet; SetTempFolder has to create it.
    ASSERT_TRUE(first.SetTempFolder(scratch / L"temp"));   // created on the way

    CString taken;
    // Takes in advance the first name the first writer would use, which is its instance number in
    // two hex digits followed by counter 01.
    taken.Format(L"%s\\temp\\CabTmp_%02X_01", scratch.Path().GetString(), first.GetInstance());
    ASSERT_TRUE(WriteAllBytes(taken, {}));

    WriteText(scratch / L"a.txt", 1000);
    ASSERT_TRUE(first.CreateCabinet(scratch / L"out\\made.cab"));
    ASSERT_TRUE(first.AddFile(scratch / L"a.txt", L"a.txt"));
    ASSERT_TRUE(first.FlushAndClose()) << Utf8(first.GetErrorText());

    CString expected2, expected3;
    expected2.Format(L"%s\\temp\\CabTmp_%02X_02", scratch.Path().GetString(), first.GetInstance());
    expected3.Format(L"%s\\temp\\CabTmp_%02X_03", scratch.Path().GetString(), first.GetInstance());
    // The first two opens are the writer's temporary files. Because _01 is in use, they must be
    // _02 and _03, in that order.
    ASSERT_GE(first.opened.size(), 2u);
    EXPECT_EQ(std::wstring(expected2.GetString()), first.opened[0]);
    EXPECT_EQ(std::wstring(expected3.GetString()), first.opened[1]);

    const std::vector<CString> left = TempFilesIn(scratch / L"temp");
    // The writer removes its own _02 and _03 on close, so only the name taken in advance stays
    // behind.
    ASSERT_EQ(1u, left.size()) << "only the name that was already in use stays";
    EXPECT_TRUE(HasCabinetHeader(scratch / L"out\\made.cab"));
}

TEST(CabinetWriter, TemporaryNameTakenBeforeItsOpenIsReplacedByTheNext)
{
    // Writers in other processes use the same names in a shared temporary folder.
    ScratchFolder scratch;
    ProbeCompress writer;
    // Three names are taken in turn as the writer reaches them, so it must move past each one and
    // still finish the cabinet.
    writer.takeTempNames = 3;
    ASSERT_TRUE(writer.SetTempFolder(scratch / L"temp"));
    WriteText(scratch / L"a.txt", 5000);
    ASSERT_TRUE(writer.CreateCabinet(scratch / L"made.cab")) << Utf8(writer.GetErrorText());
    ASSERT_TRUE(writer.AddFile(scratch / L"a.txt", L"a.txt"));
    ASSERT_TRUE(writer.FlushAndClose()) << Utf8(writer.GetErrorText());
    EXPECT_TRUE(HasCabinetHeader(scratch / L"made.cab"));
    // The three files the probe created belong to the simulated other process and stay. All of the
    // writer's own temporary files are gone.
    EXPECT_EQ(3u, TempFilesIn(scratch / L"temp").size()) << "only the other process's files stay";
}

// Run alone by the case below in a process of its own: writes the instance number of the
// process's first writer into the file the case names.
TEST(CabinetWriterProbe, DISABLED_FirstWriterOfTheProcess)
{
    wchar_t path[MAX_PATH] = {};
    // The child gets its answer path only through this environment variable. The parent sets it
    // just before starting the child and clears it afterwards.
    ASSERT_NE(0u, ::GetEnvironmentVariableW(L"TARNWICK_FIRST_WRITER_FILE", path, MAX_PATH));
    CCompress writer;
    // Records the instance number of the first writer made in a process that has made no writer
    // before.
    const std::string number = std::to_string(writer.GetInstance());
    ASSERT_TRUE(WriteAllBytes(path, std::vector<uint8_t>(number.begin(), number.end())));
}

TEST(CabinetWriter, FirstWriterOfTheProcessIsInstanceOne)
{
    // The cases before this one made writers of their own in this process: the first writer of a
    // new process is asked for in the probe above, started as a program of its own.
    ScratchFolder scratch;
    const CString answer = scratch / L"instance.txt";
    wchar_t self[MAX_PATH] = {};
    ASSERT_NE(0u, ::GetModuleFileNameW(nullptr, self, MAX_PATH));
    // Starts this same test program again, limited to the disabled probe, so that it runs in a
    // fresh process whose instance counter is untouched.
    const std::wstring line = L"\"" + std::wstring(self) +
                              L"\" --gtest_also_run_disabled_tests --gtest_filter=CabinetWriterProbe.DISABLED_FirstWriterOfTheProcess";
    ::SetEnvironmentVariableW(L"TARNWICK_FIRST_WRITER_FILE", answer);
    // Waits up to 120000 ms for the child. Started, timed out and exit code are each checked
    // before the answer file is read.
    const ChildResult probe = RunChild(line.c_str(), 120000);
    ::SetEnvironmentVariableW(L"TARNWICK_FIRST_WRITER_FILE", nullptr);
    ASSERT_TRUE(probe.started) << "error " << probe.error;
    ASSERT_FALSE(probe.timedOut);
    ASSERT_EQ(0u, probe.exitCode) << "the probe failed";
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadAllBytes(answer, bytes)) << "the probe wrote no answer";
    // The answer is the number's decimal text, so "1" means the probe's writer was the first of
    // its process.
    EXPECT_EQ("1", std::string(bytes.begin(), bytes.end()));
}

const wchar_t* const kInvalidParameters = L"Invalid parameters passed to compression function. Read the documentation!";
const wchar_t* const kPathTooLong =
    L"The path is too long. (Max 250 Ansii characters or approx 100 Unicode characters).";
const wchar_t* const kNameAboveAscii = L"The name of the CAB file must never contain characters above ASCII 127.";
const wchar_t* const kFolderNotCreated = L"Could not create the directory where to save the CAB file.";

// One refused cabinet path: a title for messages, a builder of the path under a scratch folder,
// and the own-error code and text prefix it must produce.
struct BadCabinetPath {
    const char* title;
    std::wstring (*path)(const ScratchFolder&);
    DWORD code;
    const wchar_t* text;   // what the error text begins with
};

// Codes go with texts as follows: 1001 for invalid parameters, 1007 for a name above ASCII, 1003
// for a path that is too long, and 1002 for a folder that cannot be created.
const BadCabinetPath kBadCabinetPaths[] = {
    {"no folder part", [](const ScratchFolder&) { return std::wstring(L"plain.cab"); }, 1001, kInvalidParameters},
    {"no name", [](const ScratchFolder& s) { return std::wstring((s / L"dir\\").GetString()); }, 1001, kInvalidParameters},
    {"name under three characters", [](const ScratchFolder& s) { return std::wstring((s / L"ab").GetString()); }, 1001, kInvalidParameters},
    // the name is a printf pattern of the one cabinet number: nothing else may be formatted
    {"pattern reading a text", [](const ScratchFolder& s) { return std::wstring((s / L"disk%s.cab").GetString()); }, 1001, kInvalidParameters},
    {"pattern writing a count", [](const ScratchFolder& s) { return std::wstring((s / L"disk%n.cab").GetString()); }, 1001, kInvalidParameters},
    {"pattern of two numbers", [](const ScratchFolder& s) { return std::wstring((s / L"d%d-%d.cab").GetString()); }, 1001, kInvalidParameters},
    {"pattern of a huge width", [](const ScratchFolder& s) { return std::wstring((s / L"d%9999d.cab").GetString()); }, 1001, kInvalidParameters},
    {"pattern ending in a lone %", [](const ScratchFolder& s) { return std::wstring((s / L"disk.cab%").GetString()); }, 1001, kInvalidParameters},
    {"name above ASCII", [](const ScratchFolder& s) { return std::wstring((s / L"caf\u00e9.cab").GetString()); }, 1007, kNameAboveAscii},
    {"folder beyond FCI's 256 bytes", [](const ScratchFolder& s) { return std::wstring((s / (std::wstring(60, L'\u00e9') + L"\\" + std::wstring(60, L'\u00e8') + L"\\x.cab").c_str()).GetString()); }, 1003, kPathTooLong},
    {"folder under a file", [](const ScratchFolder& s) { return std::wstring((s / L"file\\x.cab").GetString()); }, 1002, kFolderNotCreated},
};

TEST(CabinetWriter, BadCabinetPathsAreRefusedWithTheirCodeAndText)
{
    // Each row gets a fresh scratch folder holding a 10-byte file named "file". The "folder under
    // a file" row needs that file so that its folder cannot be created.
    for (const BadCabinetPath& row : kBadCabinetPaths) {
        ScratchFolder scratch;
        WriteText(scratch / L"file", 10);
        CCompress writer;
        EXPECT_FALSE(writer.CreateCabinet(row.path(scratch).c_str())) << row.title;
        EXPECT_EQ(row.code, writer.GetOwnError()) << row.title << ": " << Utf8(writer.GetErrorText());
        // Find returning 0 means the error text begins with the expected text. Any system detail
        // that follows it is allowed.
        EXPECT_EQ(0, CString(writer.GetErrorText()).Find(row.text)) << row.title << ": " << Utf8(writer.GetErrorText());
        // After a refused CreateCabinet no cabinet is open, and closing then succeeds without
        // writing anything.
        EXPECT_TRUE(writer.FlushAndClose()) << row.title << ": nothing is open";
    }
}

TEST(CabinetWriter, SecondCabinetWhileOneIsOpenIsRefused)
{
    ScratchFolder scratch;
    CCompress writer;
    ASSERT_TRUE(writer.CreateCabinet(scratch / L"one.cab"));
    EXPECT_FALSE(writer.CreateCabinet(scratch / L"two.cab"));
    // A second CreateCabinet is reported as invalid parameters (1001), and the cabinet already
    // open stays usable.
    EXPECT_EQ(1001u, writer.GetOwnError());
    EXPECT_TRUE(writer.FlushAndClose());
    // A closed writer can make another cabinet.
    EXPECT_TRUE(writer.CreateCabinet(scratch / L"two.cab"));
}

TEST(CabinetWriter, MissingSourceGivesCodeOneWithTheSystemText)
{
    ScratchFolder scratch;
    CCompress writer;
    ASSERT_TRUE(writer.CreateCabinet(scratch / L"out.cab"));
    EXPECT_FALSE(writer.AddFile(scratch / L"absent.txt", L"absent.txt"));
    // Own code 1 stands for the failure to open a source. The Windows error 2 behind it is kept
    // separately.
    EXPECT_EQ(1u, writer.GetOwnError());
    EXPECT_EQ(2u, writer.GetWindowsError());
    // The text is the writer's fixed sentence, a line break, "Error 2: " and the system's trimmed
    // message for that code.
    const CString expected = CString(L"Failure opening file to be stored in cabinet\nError 2: ") + SystemText(2);
    EXPECT_STREQ(expected.GetString(), writer.GetErrorText());
    // Rules out an empty system message, which would let the comparison above pass while checking
    // less.
    EXPECT_NE(0, SystemText(2).GetLength()) << "the system has a text for error 2";
}

TEST(CabinetWriter, BadSourcesAndNamesAreRefused)
{
    ScratchFolder scratch;
    WriteText(scratch / L"a.txt", 100);
    CreateDirectoryW(scratch / L"folder", nullptr);
    CCompress writer;
    ASSERT_TRUE(writer.CreateCabinet(scratch / L"out.cab"));

    // A folder path is refused with the same own code 1 as a source that cannot be opened.
    EXPECT_FALSE(writer.AddFile(scratch / L"folder", L"folder"));
    EXPECT_EQ(1u, writer.GetOwnError()) << "a folder is not a file";

    {
        // Another program holds the file without sharing it.
        UniqueKernelHandle locked(CreateFileW(scratch / L"a.txt", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        // The handle allows no sharing, so the writer's own open of a.txt fails while it is held.
        ASSERT_TRUE(locked.IsValid());
        EXPECT_FALSE(writer.AddFile(scratch / L"a.txt", L"a.txt"));
        EXPECT_EQ(1u, writer.GetOwnError()) << "unreadable source";
        EXPECT_EQ(static_cast<DWORD>(ERROR_SHARING_VIOLATION), writer.GetWindowsError());
    }

    // An empty name in the cabinet is invalid parameters (1001), not an open failure.
    EXPECT_FALSE(writer.AddFile(scratch / L"a.txt", L""));
    EXPECT_EQ(1001u, writer.GetOwnError()) << "empty name";

    // A 256-character name gives 1003, the same code as a path that is too long.
    EXPECT_FALSE(writer.AddFile(scratch / L"a.txt", std::wstring(256, L'n').c_str()));
    EXPECT_EQ(1003u, writer.GetOwnError()) << "name longer than a cabinet keeps";

    // A null source path also gives own code 1.
    EXPECT_FALSE(writer.AddFile(nullptr, L"x"));
    EXPECT_EQ(1u, writer.GetOwnError()) << "no source path";

    // The writer still works after refusals.
    ASSERT_TRUE(writer.AddFile(scratch / L"a.txt", L"a.txt"));
    // After five refusals, one successful add still yields a valid cabinet with that single file
    // under its given name.
    ASSERT_TRUE(writer.FlushAndClose());
    const cabinettest::Layout layout = cabinettest::ReadLayout(scratch / L"out.cab");
    ASSERT_TRUE(layout.valid) << layout.problem;
    ASSERT_EQ(1u, layout.files.size());
    EXPECT_EQ("a.txt", layout.files[0].name);
}

TEST(CabinetWriter, SizeLimitIsExactAndTheLargestFileRoundTrips)
{
    // the largest file a cabinet folder takes: 0x7FFF0000 bytes
    constexpr uint64_t kLargestFile = 2'147'418'112;
    ScratchFolder scratch;
    // One byte over the limit must be refused with code 1006, while exactly the limit must be
    // accepted.
    ASSERT_TRUE(MakeSparseFile(scratch / L"over.bin", kLargestFile + 1));
    ASSERT_TRUE(MakeSparseFile(scratch / L"limit.bin", kLargestFile));

    CCompress writer;
    ASSERT_TRUE(writer.CreateCabinet(scratch / L"big.cab"));
    EXPECT_FALSE(writer.AddFile(scratch / L"over.bin", L"over.bin"));
    EXPECT_EQ(1006u, writer.GetOwnError());
    EXPECT_STREQ(L"Cabinet.dll does not support compressing files bigger than 2 GB.", writer.GetErrorText());

    ASSERT_TRUE(writer.AddFile(scratch / L"limit.bin", L"limit.bin")) << Utf8(writer.GetErrorText());
    ASSERT_TRUE(writer.FlushAndClose()) << Utf8(writer.GetErrorText());

    const cabinettest::Layout layout = cabinettest::ReadLayout(scratch / L"big.cab");
    ASSERT_TRUE(layout.valid) << layout.problem;
    ASSERT_EQ(1u, layout.files.size());
    EXPECT_EQ(kLargestFile, layout.files[0].size);
    // Each data block holds 32768 uncompressed bytes, so the largest file fills 0x7FFF0000 /
    // 0x8000 = 65534 blocks exactly.
    EXPECT_EQ(kLargestFile / 32768, layout.blocks.size());
    // The external cabextract test runs only where that tool is present; otherwise the layout
    // checks above are the whole check.
    if (cabinettest::HaveCabextract()) {
        EXPECT_EQ(0, cabinettest::RunCabextract(L"-q -t", scratch / L"big.cab", scratch.Path()))
            << "cabextract -t of the largest file";
    }
}

TEST(CabinetWriter, OtherThreadsAreRefusedAndLeaveTheCabinetAlone)
{
    ScratchFolder scratch;
    WriteText(scratch / L"a.txt", 5000);
    CCompress writer;
    ASSERT_TRUE(writer.CreateCabinet(scratch / L"out.cab"));
    ASSERT_TRUE(writer.AddFile(scratch / L"a.txt", L"a.txt"));

    // Results start at TRUE so that a call the thread never reached would also show as a failure.
    BOOL results[4] = {TRUE, TRUE, TRUE, TRUE};
    DWORD codes[4] = {};
    // All four calls come from a thread other than the one that created and filled the writer.
    // Each must fail with 1005 and change nothing.
    std::thread other([&] {
        results[0] = writer.SetTempFolder(scratch / L"t");
        codes[0] = writer.GetOwnError();
        results[1] = writer.CreateCabinet(scratch / L"other.cab");
        codes[1] = writer.GetOwnError();
        results[2] = writer.AddFile(scratch / L"a.txt", L"b.txt");
        codes[2] = writer.GetOwnError();
        results[3] = writer.FlushAndClose();
        codes[3] = writer.GetOwnError();
    });
    other.join();
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(results[i]) << "call " << i;
        EXPECT_EQ(1005u, codes[i]) << "call " << i;
    }
    EXPECT_STREQ(L"Cabinet.dll does not support calling the same CAB context from two different threads.",
                 writer.GetErrorText());
    // The cabinet file appears only when the owning thread flushes, so its absence shows the
    // refused flush wrote nothing.
    EXPECT_FALSE(FileExists(scratch / L"out.cab")) << "the refused flush wrote nothing";
    EXPECT_FALSE(FileExists(scratch / L"t"));

    // The owning thread's flush then writes the cabinet with only its own a.txt.
    ASSERT_TRUE(writer.FlushAndClose());
    const cabinettest::Layout layout = cabinettest::ReadLayout(scratch / L"out.cab");
    ASSERT_TRUE(layout.valid) << layout.problem;
    ASSERT_EQ(1u, layout.files.size()) << "the other thread's file was not added";
}

// The writer's virtual operations are its six file operations alone: its destructor is not one
// of them, so a derived writer is destroyed as itself, never through the base.
static_assert(!std::has_virtual_destructor_v<CCompress>);

TEST(CabinetWriter, DestroyedOnAnotherThreadItLeavesNoTemporaryFiles)
{
    ScratchFolder scratch;
    WriteText(scratch / L"a.txt", 5000);
    // std::optional lets the test end the writer's life at a chosen point, on another thread, with
    // reset().
    std::optional<CCompress> writer(std::in_place);
    ASSERT_TRUE(writer->SetTempFolder(scratch / L"temp"));
    ASSERT_TRUE(writer->CreateCabinet(scratch / L"out.cab"));
    ASSERT_TRUE(writer->AddFile(scratch / L"a.txt", L"a.txt"));
    // Creating the cabinet and adding a file leave two temporary files in the temp folder.
    EXPECT_EQ(2u, TempFilesIn(scratch / L"temp").size());
    std::thread other([&] { writer.reset(); });
    other.join();
    EXPECT_TRUE(TempFilesIn(scratch / L"temp").empty());
    // Destroying an unfinished writer removes its temporary files and writes no cabinet.
    EXPECT_FALSE(FileExists(scratch / L"out.cab"));
}

TEST(CabinetWriter, StoresUtcTimeAndTheKeptAttributes)
{
    ScratchFolder scratch;
    const CString path = scratch / L"dated.txt";
    WriteText(path, 100);
    // The fields are year, month, day of week, day, hour, minute, second and milliseconds, so this
    // is 15 June 2021, 13:45:30 UTC.
    SYSTEMTIME utc{2021, 6, 2, 15, 13, 45, 30, 0};
    FILETIME when;
    ASSERT_TRUE(SystemTimeToFileTime(&utc, &when));
    {
        UniqueKernelHandle file(CreateFileW(path, FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        // Only the last-write time is set; the creation and access times stay as they were.
        ASSERT_TRUE(SetFileTime(file.Get(), nullptr, nullptr, &when));
    }
    ASSERT_TRUE(SetFileAttributesW(path, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));

    CCompress writer;
    ASSERT_TRUE(writer.CreateCabinet(scratch / L"out.cab"));
    ASSERT_TRUE(writer.AddFile(path, L"dated.txt"));
    ASSERT_TRUE(writer.FlushAndClose());
    // Clears the read-only and hidden attributes once the writer has read them.
    SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL);

    const cabinettest::Layout layout = cabinettest::ReadLayout(scratch / L"out.cab");
    ASSERT_TRUE(layout.valid) << layout.problem;
    ASSERT_EQ(1u, layout.files.size());
    // In DOS date format, years count from 1980 in bits 9 and up, then the month in bits 5 and up,
    // then the day: 41<<9 | 6<<5 | 15 = 21199.
    EXPECT_EQ(((2021 - 1980) << 9) | (6 << 5) | 15, layout.files[0].date);
    // In DOS time format, hours are in bits 11 and up, minutes in bits 5 and up, and seconds in
    // two-second units: 13<<11 | 45<<5 | 15 = 28079.
    EXPECT_EQ((13 << 11) | (45 << 5) | (30 / 2), layout.files[0].time);
    EXPECT_EQ(0x100 | 0x01 | 0x02 | 0x20, layout.files[0].attributes);
    // The total counts the source bytes of every added file, here the single 100-byte file.
    EXPECT_EQ(100u, writer.GetUncompressedTotal());
}

TEST(CabinetWriter, FullTargetDiskGivesCodeSixAndNoCabinetHeader)
{
    ScratchFolder scratch;
    WriteText(scratch / L"a.txt", 200000);
    ProbeCompress writer;
    // Only writes to the final cabinet fail; the temporary files fill normally, so the failure
    // comes at the flush.
    writer.failWritesTo = L"\\out.cab";
    ASSERT_TRUE(writer.SetTempFolder(scratch / L"temp"));
    ASSERT_TRUE(writer.CreateCabinet(scratch / L"out.cab"));
    ASSERT_TRUE(writer.AddFile(scratch / L"a.txt", L"a.txt"));
    EXPECT_FALSE(writer.FlushAndClose());
    // 112 is the value of ERROR_DISK_FULL, which the probe reports on each write to out.cab.
    const CString expected = CString(L"Could not create cabinet file\nError 112: ") + SystemText(ERROR_DISK_FULL);
    EXPECT_STREQ(expected.GetString(), writer.GetErrorText());
    // A failed flush leaves no file starting with the cabinet signature, and its temporary files
    // are removed as well.
    EXPECT_FALSE(HasCabinetHeader(scratch / L"out.cab"));
    EXPECT_TRUE(TempFilesIn(scratch / L"temp").empty());
}

// A source that fails half way is the cabinet layer's code 2 and keeps the folder from being
// written. A refusal before it leaves a code of the writer's own, which each later AddFile must
// replace by its own outcome: no old text after a success, no old code beside the new error.
TEST(CabinetWriter, SourceFailingMidwayGivesCodeTwoAndNoCabinet)
{
    ScratchFolder scratch;
    WriteText(scratch / L"first.txt", 1000);
    WriteText(scratch / L"broken.txt", 300000);
    ProbeCompress writer;
    // The first read of broken.txt succeeds and the next fails, so the source breaks after data
    // has already gone into the folder.
    writer.failReadsFrom = L"\\broken.txt";
    ASSERT_TRUE(writer.CreateCabinet(scratch / L"out.cab"));
    // This refusal leaves own code 1001, which the next successful add must clear.
    EXPECT_FALSE(writer.AddFile(scratch / L"first.txt", L""));
    EXPECT_EQ(1001u, writer.GetOwnError()) << "empty name";
    ASSERT_TRUE(writer.AddFile(scratch / L"first.txt", L"first.txt"));
    // After a successful add, the error text is the one the writer also reports before any call.
    EXPECT_STREQ(L"Success", writer.GetErrorText()) << "after a file was added";
    EXPECT_FALSE(writer.AddFile(scratch / L"broken.txt", L"broken.txt"));
    EXPECT_EQ(0u, writer.GetOwnError()) << "the failure is the cabinet layer's";
    // The failure is reported by the cabinet layer with operation code 2, and its own code stays
    // 0.
    EXPECT_EQ(2, writer.GetFciError().erfOper);
    EXPECT_TRUE(CString(writer.GetErrorText()).Find(L"Failure reading file to be stored in cabinet\nError 30: ") == 0)
        << Utf8(writer.GetErrorText());
    // The folder holding first.txt also lost part of broken.txt, so the flush refuses it and no
    // cabinet header is written.
    EXPECT_FALSE(writer.FlushAndClose()) << "a folder that lost data is not written";
    EXPECT_FALSE(HasCabinetHeader(scratch / L"out.cab"));
}

TEST(CabinetWriter, TheCabinetNameIsAPrintfPatternOfTheCabinetNumber)
{
    ScratchFolder scratch;
    WriteText(scratch / L"a.txt", 10);
    const struct {
        const wchar_t* pattern;
        const wchar_t* made;
    } cases[] = {
        {L"plain.cab", L"plain.cab"},
        {L"disk%d.cab", L"disk1.cab"},
        {L"disk%03x.cab", L"disk001.cab"},
        {L"100%%-%u.cab", L"100%-1.cab"},
        {L"d%-+3.2i.cab", L"d+01.cab"},
    };
    // Each pattern is formatted with cabinet number 1. For example, in d%-+3.2i the precision 2
    // gives "01", the + sign gives "+01", and the width of 3 is already met.
    for (const auto& c : cases) {
        CCompress writer;
        ASSERT_TRUE(writer.CreateCabinet(scratch / c.pattern)) << Utf8(c.pattern);
        ASSERT_TRUE(writer.AddFile(scratch / L"a.txt", L"a.txt"));
        ASSERT_TRUE(writer.FlushAndClose()) << Utf8(writer.GetErrorText());
        EXPECT_TRUE(HasCabinetHeader(scratch / c.made)) << Utf8(c.pattern) << " should make " << Utf8(c.made);
    }
}

TEST(CabinetWriter, ErrorTextsOfTheCabinetLayer)
{
    CCompress writer;
    EXPECT_STREQ(L"Success", writer.GetErrorText());
    // A cabinet cannot be created in a folder that cannot be made.
    EXPECT_FALSE(writer.CreateCabinet(L"Q:\\no-such-drive\\x\\out.cab"));
    EXPECT_EQ(1002u, writer.GetOwnError());
    EXPECT_TRUE(CString(writer.GetErrorText()).Find(L"Could not create the directory where to save the CAB file.\nError ") == 0)
        << Utf8(writer.GetErrorText());
}
