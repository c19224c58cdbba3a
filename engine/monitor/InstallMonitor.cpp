// The monitor's frame: the run of the setup program inside a job, the journal creation and the
// copy of the captured files. The journal scan is in InstallMonitorJournal.cpp, the captured files
// in InstallMonitorFiles.cpp, the registry in InstallMonitorRegistry.cpp.

#include "engine/monitor/InstallMonitor.h"

#include "engine/files/Globals.h"
#include "engine/files/OutputSink.h"
#include "engine/files/PathHelpers.h"
#include "engine/files/WideBuffer.h"
#include "engine/replay/JobProcess.h"

#include <winioctl.h>

namespace {

// After the last process of the job has ended the monitor waits this long (ms) before it collects:
// files and keys written just before the end (and their notifications) settle meanwhile.
constexpr DWORD kSettleMs = 3500;
// While processes run, the job is listed again at this interval (ms); it is also how long a set
// stop event can go unnoticed.
constexpr DWORD kPollMs = 1000;

DWORD GetLastErrorOr(DWORD fallback)
{
    const DWORD error = GetLastError();
    return error != 0 ? error : fallback;
}

// The start time is the system time to the millisecond: truncated, it only widens the window.
ULONGLONG SystemTimeNow()
{
    SYSTEMTIME now = {};
    GetSystemTime(&now);
    FILETIME time = {};
    SystemTimeToFileTime(&now, &time);
    return FileTimeValue(time);
}

// Waits up to ms for the stop event (or simply sleeps without one); true when it was set.
bool WaitForStop(HANDLE stopEvent, DWORD ms)
{
    if (!stopEvent) {
        Sleep(ms);
        return false;
    }
    return WaitForSingleObject(stopEvent, ms) == WAIT_OBJECT_0;
}

// Waits for the process alone, still ending when the stop event is set.
void WaitForProcessOrStop(HANDLE process, HANDLE stopEvent)
{
    HANDLE waits[2] = {process, stopEvent};
    const DWORD count = stopEvent ? 2 : 1;
    WaitForMultipleObjects(count, waits, FALSE, INFINITE);
}

int AskWithMessageBox(const CString& text)
{
    return MessageBoxW(GetOutputWindow(), text, nullptr, MB_RETRYCANCEL);
}

} // namespace

bool IsStopRequested()
{
    return StopEventHandle && WaitForSingleObject(StopEventHandle.Get(), 0) == WAIT_OBJECT_0;
}

ULONGLONG CurrentFileTime()
{
    FILETIME now = {};
    GetSystemTimeAsFileTime(&now);
    return FileTimeValue(now);
}

bool MatchesFilterEntry(const CExludeList* filter, const CString& text, bool asKey)
{
    if (!filter)
        return false;
    CString lower = text;
    lower.MakeLower();
    for (POSITION position = filter->GetHeadPosition(); position;) {
        CString prefix = filter->GetNext(position);
        if (CString(prefix).Trim().IsEmpty())
            continue;
        prefix.MakeLower();
        if (asKey) {
            StripTrailingBackslashes(prefix);
            prefix += L"\\";
        }
        if (lower.Left(prefix.GetLength()) == prefix)
            return true;
    }
    return false;
}

CInstallMonitor::CInstallMonitor(CFeature& project, const MonitorOptions& options)
    : m_project(project), m_fileFilter(&Projects.m_fileFilter), m_registryFilter(&Projects.m_registryFilter),
      m_retryQuestion(AskWithMessageBox), m_output(options.output ? options.output : &GetOutputSink())
{
}

void CInstallMonitor::SetFilters(const CExludeList* fileFilter, const CExludeList* registryFilter)
{
    m_fileFilter = fileFilter;
    m_registryFilter = registryFilter;
}

CString GetSystemDrive()
{
    const CString windows = SystemFolderTable.GetPathOfCsidl(0x24); // CSIDL_WINDOWS
    const int colon = windows.Find(L":\\");
    return colon < 0 ? CString() : windows.Left(colon + 1);
}

CString GetSystemVolumeDeviceName()
{
    CString device = L"\\\\.\\" + GetSystemDrive();
    device.MakeLower();
    return device;
}

DWORD CreateSystemVolumeUsnJournal()
{
    std::unique_ptr<IVolumeDevice> volume;
    if (DWORD error = OpenVolume(GetSystemVolumeDeviceName(), volume))
        return error;
    // Maximum size and allocation delta 0: the file system's defaults; an existing journal stays.
    CREATE_USN_JOURNAL_DATA request = {};
    DWORD returned = 0;
    return volume->Control(FSCTL_CREATE_USN_JOURNAL, &request, sizeof(request), nullptr, 0, &returned);
}

void WaitForSetupToEnd(HANDLE job, HANDLE process, HANDLE stopEvent)
{
    std::vector<DWORD> ids;
    if (!job || QueryJobProcessIds(job, ids) != 0) {
        WaitForProcessOrStop(process, stopEvent);
        return;
    }
    for (;;) {
        if (ids.empty()) {
            (void)WaitForStop(stopEvent, kSettleMs);
            return;
        }
        if (WaitForStop(stopEvent, kPollMs))
            return;
        std::vector<DWORD> again;
        // A job that stops answering is followed no further: the setup process itself is then
        // the only thing left to wait for.
        if (QueryJobProcessIds(job, again) != 0) {
            WaitForProcessOrStop(process, stopEvent);
            return;
        }
        ids.swap(again);
    }
}

DWORD StartProcessInJob(const CString& commandLine, const wchar_t* jobName)
{
    HANDLE stopEvent = StopEventHandle.Get();
    CJobProcess run;
    if (run.Start(commandLine, nullptr, nullptr, jobName) == 0) {
        WaitForSetupToEnd(run.Job(), run.Process(), stopEvent);
        return 0;
    }
    // Without a job (it cannot be made, or the process cannot join it: the helper has then ended
    // the suspended process before it ran) the setup program still runs, alone, and the wait
    // follows the process itself. A program that cannot start fails here with the same error.
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    CString line = commandLine; // CreateProcessW may write into its command line
    if (!CreateProcessW(nullptr, line.GetBuffer(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
        return GetLastError();
    UniqueKernelHandle process(info.hProcess);
    UniqueKernelHandle thread(info.hThread);
    WaitForSetupToEnd(nullptr, process.Get(), stopEvent);
    return 0;
}

DWORD CInstallMonitor::RunInstaller(const CString& commandLine)
{
    m_startTime = SystemTimeNow();
    return StartProcessInJob(commandLine, kSetupJobName);
}

DWORD CInstallMonitor::CopyIntoPlace(const CString& source, const CString& target,
                                     std::unique_ptr<CFileReplacement>& previous)
{
    // A copy written straight over the target would leave it half-written when it fails (a full
    // disk, a source that goes away); it is made beside the target and renamed over it whole.
    const DWORD attributes = GetFileAttributesW(target);
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        previous = std::make_unique<CFileReplacement>(target);
        if (previous->Error() != 0)
            return previous->Error();
        if (!CopyFileW(target, previous->Path(), FALSE))
            return GetLastErrorOr(ERROR_WRITE_FAULT);
    }
    CFileReplacement copy(target);
    if (copy.Error() != 0)
        return copy.Error();
    if (!CopyFileW(source, copy.Path(), FALSE))
        return GetLastErrorOr(ERROR_WRITE_FAULT);
    return copy.Commit();
}

bool CInstallMonitor::CopyPass(const CString& projectFolder, std::vector<CopiedFile>& copied, bool& failed,
                               DWORD& lastError)
{
    CFileEntries& files = m_project.m_files;
    for (int i = 0; i < files.GetSize(); ++i) {
        CFileEntry& entry = files[i];
        if (entry.m_kind != CFileEntry::kindFile || entry.m_sourcePath.IsEmpty())
            continue;
        if (IsStopRequested())
            return false;
        CString folder;
        folder.Format(L"%s\\%s", projectFolder.GetString(), GetFolderPart(entry.m_path).GetString());
        if (DWORD error = CreateDirectoryTree(folder)) {
            lastError = error;
            return false;
        }
        CString target;
        target.Format(L"%s\\%s", projectFolder.GetString(), entry.m_path.GetString());
        std::unique_ptr<CFileReplacement> previous;
        const DWORD error = CopyIntoPlace(entry.m_sourcePath, target, previous);
        if (error == 0) {
            copied.push_back(CopiedFile{i, entry.m_sourcePath, target, std::move(previous)});
            entry.m_sourcePath.Empty();
            continue;
        }
        lastError = error;
        CString line;
        line.Format(L"!Error Copying File: (%d). %s", static_cast<int>(lastError), entry.m_sourcePath.GetString());
        m_output->AppendLine(line);
        failed = true;
    }
    return true;
}

DWORD CInstallMonitor::CopyChangedFiles(const CString& projectFolder)
{
    std::vector<CopiedFile> copied; // over every pass, for a cancel
    DWORD lastError = 0;
    for (;;) {
        bool failed = false;
        if (!CopyPass(projectFolder, copied, failed, lastError) || !failed)
            return lastError;
        if (m_retryQuestion(kRetryCopyText) == IDRETRY)
            continue;
        // Discarding the copies must not lose the files: each record whose copy goes points at its
        // source again, as if it had never been copied, and a file that the copy replaced (one
        // that another project of the package may use) is put back, the last copy first.
        for (auto it = copied.rbegin(); it != copied.rend(); ++it) {
            CopiedFile& copy = *it;
            if (!copy.previous) {
                // A copy that cannot go (the installed application opened it meanwhile) stays: the
                // line says which, since the user chose to discard the copies.
                if (!DeleteFileW(copy.target)) {
                    const DWORD error = GetLastError();
                    CString line;
                    line.Format(L"!Error Deleting File: (%d). %s", static_cast<int>(error), copy.target.GetString());
                    m_output->AppendLine(line);
                }
            } else if (const DWORD error = copy.previous->Commit()) {
                // The target is held open: the copy stays there, and the file it replaced stays
                // beside it under the name the line gives, never deleted, so that neither is lost.
                const CString kept = copy.previous->Release();
                CString line;
                line.Format(L"!Error Restoring File: (%d). %s is kept as %s", static_cast<int>(error),
                            copy.target.GetString(), kept.GetString());
                m_output->AppendLine(line);
            }
            if (copy.record < m_project.m_files.GetSize())
                m_project.m_files[copy.record].m_sourcePath = copy.sourcePath;
        }
        return lastError;
    }
}
