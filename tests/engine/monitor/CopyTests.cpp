// Copying the captured files into the project's folder while the test setup program holds one of
// them locked: the error line, Retry copying only what is missing, Cancel removing the copies and
// pointing every record back at its source.

#include "engine/files/OutputSink.h"
#include "engine/files/PathHelpers.h"
#include "engine/files/WideBuffer.h"
#include "engine/monitor/InstallMonitor.h"
#include "tests/engine/monitor/MonitorTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace monitortest;
using testsupport::FileExists;
using testsupport::ScratchFolder;

namespace {

class LineSink : public IOutputSink {
public:
    void Clear() override { lines.clear(); }
    LRESULT AppendLine(const wchar_t* line) override
    {
        lines.push_back(testsupport::Utf8(line ? line : L""));
        return 0;
    }
    std::vector<std::string> lines;
};

class CopyFiles : public MonitorTest {
protected:
    void SetUp() override
    {
        MonitorTest::SetUp();
        // The monitor is handed its own sink: nothing may reach the process-wide one.
        previousSink = SetOutputSink(&stray);
        for (const wchar_t* name : {L"a.txt", L"b.txt", L"locked.txt", L"shortcut-target.txt"})
            ASSERT_TRUE(testsupport::WriteAllBytes(source / name, {'x', 'y'}));
        Add(CFileEntry::kindRoot, L"ProgramFilesFolder\\", L"");
        Add(CFileEntry::kindFile, L"ProgramFilesFolder\\App\\a.txt", source / L"a.txt");
        Add(CFileEntry::kindFile, L"ProgramFilesFolder\\App\\locked.txt", source / L"locked.txt");
        Add(CFileEntry::kindFile, L"ProgramFilesFolder\\App\\Sub\\b.txt", source / L"b.txt");
        Add(CFileEntry::kindFile, L"ProgramFilesFolder\\App\\empty.txt", L"");   // never copied
        Add(CFileEntry::kindShortcut, L"ProgramMenuFolder\\App.lnk", source / L"shortcut-target.txt");
        StartLocker();
    }
    void TearDown() override
    {
        EndLocker();
        SetOutputSink(previousSink);
        EXPECT_TRUE(stray.lines.empty()) << "a line went to the process-wide sink: " << stray.lines.front();
        MonitorTest::TearDown();
    }

    void Add(int kind, const wchar_t* path, const CString& sourcePath)
    {
        CFileEntry entry;
        entry.m_kind = kind;
        entry.m_path = path;
        entry.m_sourcePath = sourcePath;
        project.m_files.Add(entry);
    }

    // The test setup program holds locked.txt open without sharing until it ends.
    void StartLocker()
    {
        CString line;
        line.Format(L"\"%s\" /lock:\"%s\" /result:\"%s\"", SetupProgramPath().GetString(),
                    (source / L"locked.txt").GetString(), (scratch / L"result.txt").GetString());
        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION info = {};
        ASSERT_TRUE(testsupport::CreateProcessForTest(nullptr, line.GetBuffer(), FALSE, 0, nullptr, &startup, &info));
        locker.Reset(info.hProcess);
        CloseHandle(info.hThread);
        // The program takes the lock right after it writes its first result (trying again while a
        // probe has the file open). Generous: under a loaded parallel run a program's start can
        // take many seconds.
        const ULONGLONG limit = GetTickCount64() + 60000;
        while (ResultText().find("state=running") == std::string::npos) {
            ASSERT_LT(GetTickCount64(), limit) << "the setup program did not start";
            Sleep(50);
        }
        const CString locked = source / L"locked.txt";
        for (;;) {
            Sleep(100);
            HANDLE probe = CreateFileW(locked, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
            const DWORD error = probe == INVALID_HANDLE_VALUE ? GetLastError() : 0;
            if (probe != INVALID_HANDLE_VALUE)
                CloseHandle(probe);
            if (error == ERROR_SHARING_VIOLATION)
                return;
            ASSERT_LT(GetTickCount64(), limit) << "the setup program did not lock the file: open gave " << error;
        }
    }
    std::string ResultText() const
    {
        std::vector<uint8_t> bytes;
        testsupport::ReadAllBytes(scratch / L"result.txt", bytes);
        return std::string(bytes.begin(), bytes.end());
    }
    void EndLocker()
    {
        if (locker) {
            TerminateProcess(locker.Get(), 0);
            WaitForSingleObject(locker.Get(), 5000);
            locker.Reset();
        }
    }

    CString Target(const wchar_t* path) const { return project_folder.Path() + L"\\" + path; }
    std::string Source(int record) const { return testsupport::Utf8(project.m_files[record].m_sourcePath.View()); }

    ScratchFolder scratch;
    ScratchFolder& source = scratch;
    ScratchFolder project_folder;
    LineSink sink;
    LineSink stray;
    IOutputSink* previousSink = nullptr;
    UniqueKernelHandle locker;
    CFeature project;
    CInstallMonitor monitor{project, MonitorOptions{&sink, {}}};
};

} // namespace

TEST_F(CopyFiles, RetryCopiesOnlyWhatIsStillMissing)
{
    int questions = 0;
    monitor.SetRetryQuestion([&](const CString& text) {
        ++questions;
        EXPECT_EQ("Some files cannot be copied to the project's directory. Try to close installed application and retry.",
                  testsupport::Utf8(text.View()));
        // The first pass copied everything but the locked file and reported that one.
        EXPECT_TRUE(FileExists(Target(L"ProgramFilesFolder\\App\\a.txt")));
        EXPECT_TRUE(FileExists(Target(L"ProgramFilesFolder\\App\\Sub\\b.txt")));
        EXPECT_FALSE(FileExists(Target(L"ProgramFilesFolder\\App\\locked.txt")));
        EXPECT_EQ("", Source(1));
        EXPECT_EQ(testsupport::Utf8((source / L"locked.txt").View()), Source(2));
        // The user closes the installed application, then retries; a copied file that changes
        // meanwhile must not be copied again.
        DeleteFileW(source / L"a.txt");
        EndLocker();
        return questions == 1 ? IDRETRY : IDCANCEL;
    });
    EXPECT_EQ(DWORD(ERROR_SHARING_VIOLATION), monitor.CopyChangedFiles(project_folder.Path()))
        << "the last copy error of any pass";
    EXPECT_EQ(1, questions);
    const std::vector<std::string> expected = {"!Error Copying File: (32). " +
                                               testsupport::Utf8((source / L"locked.txt").View())};
    EXPECT_EQ(expected, sink.lines);
    EXPECT_TRUE(FileExists(Target(L"ProgramFilesFolder\\App\\locked.txt")));
    EXPECT_EQ("", Source(2));
    EXPECT_FALSE(FileExists(Target(L"ProgramFilesFolder\\App\\empty.txt")));
    EXPECT_FALSE(FileExists(Target(L"ProgramMenuFolder\\App.lnk"))) << "shortcut records are not copied";
    EXPECT_EQ(testsupport::Utf8((source / L"shortcut-target.txt").View()), Source(5));
}

TEST_F(CopyFiles, CancelDeletesTheCopiesAndKeepsEveryFileReachable)
{
    monitor.SetRetryQuestion([](const CString&) { return IDCANCEL; });
    EXPECT_EQ(DWORD(ERROR_SHARING_VIOLATION), monitor.CopyChangedFiles(project_folder.Path()));
    EXPECT_FALSE(FileExists(Target(L"ProgramFilesFolder\\App\\a.txt")));
    EXPECT_FALSE(FileExists(Target(L"ProgramFilesFolder\\App\\Sub\\b.txt")));
    // The records point at their sources again, so the project still finds every file.
    EXPECT_EQ(testsupport::Utf8((source / L"a.txt").View()), Source(1));
    EXPECT_EQ(testsupport::Utf8((source / L"locked.txt").View()), Source(2));
    EXPECT_EQ(testsupport::Utf8((source / L"b.txt").View()), Source(3));
}

// A copy that the cancel cannot delete (the installed application opened it meanwhile) stays, and
// a line names it: the user chose to discard the copies and must learn which one is still there.
TEST_F(CopyFiles, Bug_ACopyTheCancelCannotDeleteIsNamed)
{
    const CString copy = Target(L"ProgramFilesFolder\\App\\a.txt");
    UniqueKernelHandle held;
    monitor.SetRetryQuestion([&](const CString&) {
        held.Reset(CreateFileW(copy, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
        EXPECT_TRUE(held);
        return IDCANCEL;
    });
    EXPECT_EQ(DWORD(ERROR_SHARING_VIOLATION), monitor.CopyChangedFiles(project_folder.Path()));
    held.Reset();
    EXPECT_FALSE(FileExists(Target(L"ProgramFilesFolder\\App\\Sub\\b.txt")));
    const std::string line = "!Error Deleting File: (32). " + testsupport::Utf8(copy.View());
    EXPECT_NE(sink.lines.end(), std::find(sink.lines.begin(), sink.lines.end(), line))
        << ::testing::PrintToString(sink.lines);
    EXPECT_TRUE(FileExists(copy));
    EXPECT_EQ(testsupport::Utf8((source / L"a.txt").View()), Source(1));
}

// A package folder can already hold a file at a captured path (another project of the package
// captured it): a cancelled copy puts that file back as it was rather than deleting it, and no
// file of the copy is left beside it.
TEST_F(CopyFiles, Bug_CancelPutsBackAFileTheCopyReplaced)
{
    const CString earlier = Target(L"ProgramFilesFolder\\App\\a.txt");
    ASSERT_EQ(0u, CreateDirectoryTree(project_folder.Path() + L"\\ProgramFilesFolder\\App"));
    ASSERT_TRUE(testsupport::WriteAllBytes(earlier, {'e', 'a', 'r', 'l', 'i', 'e', 'r'}));
    monitor.SetRetryQuestion([&](const CString&) {
        std::vector<uint8_t> copied;
        EXPECT_TRUE(testsupport::ReadAllBytes(earlier, copied));
        EXPECT_EQ((std::vector<uint8_t>{'x', 'y'}), copied) << "the capture replaces the file until a cancel";
        return IDCANCEL;
    });
    EXPECT_EQ(DWORD(ERROR_SHARING_VIOLATION), monitor.CopyChangedFiles(project_folder.Path()));
    std::vector<uint8_t> kept;
    EXPECT_TRUE(testsupport::ReadAllBytes(earlier, kept)) << "the cancel deleted the file that was there before";
    EXPECT_EQ((std::vector<uint8_t>{'e', 'a', 'r', 'l', 'i', 'e', 'r'}), kept);
    std::vector<std::string> names;
    WIN32_FIND_DATAW data;
    const HANDLE find = FindFirstFileW(project_folder.Path() + L"\\ProgramFilesFolder\\App\\*", &data);
    ASSERT_NE(INVALID_HANDLE_VALUE, find);
    do {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names.push_back(testsupport::Utf8(data.cFileName));
    } while (FindNextFileW(find, &data));
    FindClose(find);
    EXPECT_EQ(std::vector<std::string>{"a.txt"}, names);
    EXPECT_EQ(testsupport::Utf8((source / L"a.txt").View()), Source(1));
}

// A cancel that cannot put back the file a copy replaced (another program holds the place open)
// loses neither: the copy stays in the place, the earlier file stays beside it under the name
// that the line gives, and the record points at its source again.
TEST_F(CopyFiles, Bug_ACancelThatCannotPutBackKeepsTheEarlierFile)
{
    const std::vector<uint8_t> earlierBytes = {'e', 'a', 'r', 'l', 'i', 'e', 'r'};
    const CString place = Target(L"ProgramFilesFolder\\App\\a.txt");
    const struct {
        const char* name;
        DWORD share;
    } holders[] = {{"held without sharing", 0},
                   {"held with every sharing", FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE}};
    for (const auto& holder : holders) {
        SCOPED_TRACE(holder.name);
        testsupport::RemoveTree(project_folder.Path() + L"\\ProgramFilesFolder");
        ASSERT_EQ(0u, CreateDirectoryTree(project_folder.Path() + L"\\ProgramFilesFolder\\App"));
        ASSERT_TRUE(testsupport::WriteAllBytes(place, earlierBytes));
        for (int record : {1, 2, 3})
            project.m_files[record].m_sourcePath = source / GetNamePart(project.m_files[record].m_path);
        sink.lines.clear();
        UniqueKernelHandle held;
        monitor.SetRetryQuestion([&](const CString&) {
            held.Reset(CreateFileW(place, GENERIC_READ, holder.share, nullptr, OPEN_EXISTING, 0, nullptr));
            EXPECT_TRUE(held);
            return IDCANCEL;
        });
        EXPECT_EQ(DWORD(ERROR_SHARING_VIOLATION), monitor.CopyChangedFiles(project_folder.Path()));
        held.Reset();

        // Every file of the folder with its bytes: the earlier one must be among them.
        std::vector<std::string> names;
        bool earlierFound = false;
        WIN32_FIND_DATAW data;
        const HANDLE find = FindFirstFileW(project_folder.Path() + L"\\ProgramFilesFolder\\App\\*", &data);
        ASSERT_NE(INVALID_HANDLE_VALUE, find);
        do {
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                continue;
            names.push_back(testsupport::Utf8(data.cFileName));
            std::vector<uint8_t> bytes;
            const CString path = project_folder.Path() + L"\\ProgramFilesFolder\\App\\" + data.cFileName;
            if (testsupport::ReadAllBytes(path, bytes) && bytes == earlierBytes) {
                earlierFound = true;
                const std::string line = "!Error Restoring File: (";
                const std::string kept = " is kept as " + testsupport::Utf8(path.View());
                EXPECT_TRUE(std::any_of(sink.lines.begin(), sink.lines.end(), [&](const std::string& text) {
                    return text.rfind(line, 0) == 0 && text.size() > kept.size() &&
                           text.compare(text.size() - kept.size(), kept.size(), kept) == 0;
                })) << "no line names where the earlier file is kept:\n" << testsupport::Utf8(path.View());
            }
        } while (FindNextFileW(find, &data));
        FindClose(find);
        EXPECT_TRUE(earlierFound) << "the earlier file is lost; the folder holds: " << ::testing::PrintToString(names);
        EXPECT_EQ(testsupport::Utf8((source / L"a.txt").View()), Source(1));
    }
}

TEST_F(CopyFiles, TheStopEventEndsTheCopyWithoutAQuestion)
{
    monitor.SetRetryQuestion([](const CString&) {
        ADD_FAILURE() << "no question after a stop";
        return IDCANCEL;
    });
    SetEvent(StopEventHandle.Get());
    EXPECT_EQ(0u, monitor.CopyChangedFiles(project_folder.Path()));
    EXPECT_EQ(testsupport::Utf8((source / L"a.txt").View()), Source(1)) << "nothing copied";
}
