/*
 * The install custom action: it refuses a caller without administrator rights, loads the package
 * settings embedded in the library, maps the export's number to a wrapped project, runs that
 * project's setup program from the Windows folder's Temp tree, and then records the first
 * uninstall command the run registered. The uninstall action later reads that record back. The
 * administrator test is reached through a replaceable function pointer so tests can stub it.
 */
#include "customaction/InstallAction.h"

#include "customaction/EmbeddedSettings.h"
#include "customaction/InstallerLog.h"
#include "customaction/SetupRunner.h"
#include "customaction/UninstallAction.h"

#include <shlobj.h>
#include <shlwapi.h>

#include <iterator>

namespace {

bool SystemAdminCheck()
{
    return IsUserAnAdmin() != FALSE;
}

// Starts as the real system check; SetAdminCheckForTests swaps it.
bool (*g_isAdmin)() = SystemAdminCheck;

// Both folders must be readable before anything runs: the setup program lies under the Windows
// folder's Temp folder.
bool ReadSystemFolders(CString& windowsFolder)
{
    wchar_t temp[MAX_PATH] = {};
    const DWORD tempLength = GetTempPathW(MAX_PATH, temp);
    wchar_t windows[MAX_PATH] = {};
    const UINT windowsLength = GetSystemWindowsDirectoryW(windows, MAX_PATH);
    // A length above MAX_PATH is the size the buffer would have needed, so no text was written.
    // The temp path is only checked, never returned.
    if (tempLength == 0 || tempLength > MAX_PATH || windowsLength == 0 || windowsLength > MAX_PATH)
        return false;
    windowsFolder = windows;
    return true;
}

FILETIME CurrentFileTime()
{
    SYSTEMTIME now = {};
    GetSystemTime(&now);
    FILETIME time = {};
    // UTC, to match the registry key write times that ScanUninstallKeys compares against.
    SystemTimeToFileTime(&now, &time);
    return time;
}

// Keeps the first uninstall command registered during the run, or warns that there is none.
void KeepUninstallCommand(MSIHANDLE install, const CFeature& project, const FILETIME& start)
{
    CUninstallStrings found;
    found.m_startTime = start;
    CollectUninstallStrings(found);
    if (found.m_commands.IsEmpty()) {
        LogInstallerFormat(install,
                           L"Warning: Uninstall String for '%s' was not detected. The uninstall process will failed.",
                           project.m_installerPath.GetString());
        return;
    }
    // The scan order is HKLM, then its 64-bit view, then HKCU, so a machine-wide entry is kept
    // over a per-user one.
    if (LONG error = StoreUninstallString(project.m_id, found.m_commands[0]))
        LogInstallerFormat(install, L"Warning: Uninstall String for '%s' could not be kept: Error %d",
                           project.m_installerPath.GetString(), static_cast<int>(error));
}

} // namespace

CString InstalledSetupProgram(const CString& windowsFolder, const CFeature& project)
{
    static constexpr wchar_t kTempRoot[] = L"Temp\\";
    // Five characters, without the terminator.
    constexpr int kTempRootLength = static_cast<int>(std::size(kTempRoot)) - 1;
    CString installer = project.m_installerPath;
    installer.Trim();
    // The builder installs the project's whole "Temp\" tree there, sub-folders included: a setup
    // program in "Temp\Sub\" lies in "Sub\" of that folder, not beside it.
    CString relative = PathFindFileNameW(installer);
    // With "C:\Windows" and id "P1", the path "Temp\Sub\setup.exe" gives
    // "C:\Windows\Temp\P1\Sub\setup.exe", while "Other\setup.exe" gives
    // "C:\Windows\Temp\P1\setup.exe".
    if (installer.GetLength() > kTempRootLength && installer.Left(kTempRootLength).CompareNoCase(kTempRoot) == 0)
        relative = installer.Mid(kTempRootLength);
    CString program;
    program.Format(L"%s\\Temp\\%s\\%s", windowsFolder.GetString(), project.m_id.GetString(), relative.GetString());
    return program;
}

void SetAdminCheckForTests(bool (*isAdmin)())
{
    // Passing null restores the system check.
    g_isAdmin = isAdmin ? isAdmin : SystemAdminCheck;
}

bool UserIsAdmin()
{
    return g_isAdmin();
}

UINT RunInstallAction(MSIHANDLE install, int number)
{
    if (!UserIsAdmin()) {
        LogInstallerMessage(install, L"Error. The administrator privileges are required to run the script.");
        MessageBoxW(nullptr, L"The administrator privileges are required to install this package.", nullptr, MB_OK);
        return kActionFailed;
    }
    CProjectSettings& package = GlobalPackage();
    LogInstallerFormat(install, L"Init install process '%s'.", package.m_productName.GetString());
    if (DWORD error = LoadEmbeddedSettings()) {
        LogInstallerFormat(install, L"Loading settings failed: Error %d Install script is aborted.",
                           static_cast<int>(error));
        return kActionFailed;
    }
    const int wrapped = CountWrappedProjects(package.m_projects);
    CString windowsFolder;
    if (!ReadSystemFolders(windowsFolder)) {
        LogInstallerFormat(install, L"Loading settings failed: Error %d Install script is aborted.", 0);
        return kActionFailed;
    }
    // With no wrapped projects there is nothing to run, so this is a success and the completion
    // message is not logged.
    if (wrapped == 0)
        return 0;

    const CString customActionData = GetCustomActionData(install);
    // A number that matches no wrapped project skips the run but still reports success.
    const int index = FindWrappedProject(package.m_projects, number);
    if (index >= 0) {
        const CFeature& project = package.m_projects[index];
        // Taken before the run, so only keys written during or after it are counted.
        const FILETIME start = CurrentFileTime();
        LogInstallerFormat(install, L"Install script '%s' is started.", project.m_installerPath.GetString());
        const CString program = InstalledSetupProgram(windowsFolder, project);
        // CustomActionData, when set, replaces the project's own arguments.
        const CString& arguments = customActionData.IsEmpty() ? project.m_installerArguments : customActionData;
        if (DWORD error = RunSetupProcess(index, install, program, arguments, runInstall)) {
            LogInstallerFormat(install, L"Error %d Install script failed", static_cast<int>(error));
            return kActionFailed;
        }
        // A missing or unstored uninstall command only produces a warning, and the install still
        // succeeds.
        KeepUninstallCommand(install, project, start);
        LogInstallerFormat(install, L"Install script '%s' is completed successfully.",
                           project.m_installerPath.GetString());
    }
    LogInstallerFormat(install, L"Install process '%s' is completed successfully.", package.m_productName.GetString());
    return 0;
}
