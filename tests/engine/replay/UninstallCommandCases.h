#pragma once
// One table for the two roads that start a kept uninstall command with the arguments typed for
// its uninstall script: the program's Play and Record, and the package's removal in velt.bin.
// Both must start the same command line, or a script tested in the program is not what the
// package's removal runs.

#include "framework/String.h"

#include <vector>

namespace replaytest {

struct UninstallCommandCase {
    const char* name;
    CString command;       // as kept: an Uninstall entry's UninstallString
    CString typed;         // the arguments typed for the uninstall script
    CString commandLine;   // what is started
    CString workingFolder; // with its final backslash
};

// Commands that need not exist: only the command line and working folder are compared.
inline std::vector<UninstallCommandCase> UninstallCommandTexts()
{
    return {
        {"quoted path with its own switch, nothing typed: runs as written",
         L"  \"C:\\Program Files\\App\\unins000.exe\" /SILENT ", L"",
         L"\"C:\\Program Files\\App\\unins000.exe\" /SILENT", L"C:\\Program Files\\App\\"},
        {"typed arguments replace the command's own", L"\"C:\\Program Files\\App\\unins000.exe\" /SILENT",
         L"/VERYSILENT", L"\"C:\\Program Files\\App\\unins000.exe\" /VERYSILENT", L"C:\\Program Files\\App\\"},
        {"an own switch with a quoted value goes too",
         L"\"C:\\Program Files\\App\\unins000.exe\" /uninstall:\"C:\\Program Files\\App\"", L" /s ",
         L"\"C:\\Program Files\\App\\unins000.exe\" /s", L"C:\\Program Files\\App\\"},
        {"bare path with a space, typed argument: quoted", L"C:\\Program Files\\Setup.exe", L"/S",
         L"\"C:\\Program Files\\Setup.exe\" /S", L"C:\\Program Files\\"},
        {"bare path with a space, nothing typed: unchanged, no quotes added", L"C:\\Program Files\\Setup.exe", L"  ",
         L"C:\\Program Files\\Setup.exe", L"C:\\Program Files\\"},
        {"installer command: the typed switch replaces /X", L"MsiExec.exe /X{12345678-1234-1234-1234-123456789012}",
         L"/qn", L"MsiExec.exe /qn", L""},
        {"\".EXE\" in capitals", L"C:\\App\\remove.EXE /quiet", L"/q", L"C:\\App\\remove.EXE /q", L"C:\\App\\"},
        {"no \".exe\": the first word is the program", L"C:\\App\\remove /x", L"/y", L"C:\\App\\remove /y",
         L"C:\\App\\"},
        {"no \".exe\": the quoted first word is the program", L"\"C:\\Program Files\\App\\remove\" /x", L"/y",
         L"\"C:\\Program Files\\App\\remove\" /y", L"C:\\Program Files\\App\\"},
        {"no \".exe\", nothing typed: runs as written", L"C:\\App\\remove /x", L"", L"C:\\App\\remove /x",
         L"C:\\App\\"},
    };
}

// Commands that start the test setup program, placed as folder\unins000.exe (the folder holds a
// space), with /silent: it ends at once, writes its command line and working folder into result
// and exits with exitCode. The command's own switches give exit code 5, the typed ones 0.
struct RunnableUninstallCase {
    const char* name;
    CString command;
    CString typed;
    CString commandLine;
    DWORD exitCode;
};

inline std::vector<RunnableUninstallCase> RunnableUninstallCommands(const CString& folder, const CString& result)
{
    const CString program = L"\"" + folder + L"\\unins000.exe\"";
    const CString withoutExe = L"\"" + folder + L"\\unins000\"";
    const CString own = L" /silent /exitcode:5 /result:\"" + result + L"\"";
    const CString typed = L"/silent /result:\"" + result + L"\"";
    return {
        {"own switches stay when nothing is typed", program + own, L"", program + own, 5},
        {"typed arguments replace the own switches", program + own, typed, program + L" " + typed, 0},
        {"no \".exe\": the quoted first word starts", withoutExe + own, typed, withoutExe + L" " + typed, 0},
    };
}

} // namespace replaytest
