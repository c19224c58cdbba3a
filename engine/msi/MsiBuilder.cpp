// The build driver: validation, template copy into a new file beside the output, direct-mode
// open, the table steps in their fixed order, the commit, and the new file put in place.
//
// Threads: BuildPackage runs on a build worker thread. Its output lines go through the sink, which
// in the program sends them to the main window and waits until the window has taken them; the
// user-interface thread must therefore never wait for a build. Builds in one process are
// serialised by one mutex taken for the whole of BuildPackage: a second build waits, it is not
// refused, since each build thread works on its own package copy and its lines stay in one block.

#include "engine/msi/MsiTools.h"

#include "engine/files/FileReplacement.h"
#include "engine/files/Globals.h"
#include "engine/files/PathHelpers.h"
#include "engine/model/GuidText.h"

#include <algorithm>
#include <cstdarg>
#include <cwctype>
#include <mutex>
#include <new>

namespace {

std::mutex& BuildMutex()
{
    static std::mutex mutex;
    return mutex;
}


// Windows Installer keeps a product version in 8.8.16 bits (a fourth field is ignored but must
// still be a number); anything else makes msiexec refuse the package or compare versions wrongly.
bool IsValidProductVersion(const CString& version)
{
    static constexpr unsigned kFieldLimits[] = {255, 255, 65535, 65535};
    int field = 0;
    int digits = 0;
    unsigned value = 0;
    for (int i = 0; i <= version.GetLength(); ++i) {
        const wchar_t ch = i < version.GetLength() ? version[i] : L'.';
        if (ch == L'.') {
            if (digits == 0 || field >= 4 || value > kFieldLimits[field])
                return false;
            ++field;
            digits = 0;
            value = 0;
        } else if (ch >= L'0' && ch <= L'9') {
            if (++digits > 5)
                return false;
            value = value * 10 + static_cast<unsigned>(ch - L'0');
        } else {
            return false;
        }
    }
    return true;
}

// A product code is a GUID in braces: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}". Windows Installer
// wants its letters in upper case, so lower-case hex digits are accepted and raised in place.
bool NormalizeProductCode(CString& code)
{
    static constexpr int kLength = 38;
    if (code.GetLength() != kLength || code[0] != L'{' || code[kLength - 1] != L'}')
        return false;
    for (int i = 1; i < kLength - 1; ++i) {
        const bool dash = i == 9 || i == 14 || i == 19 || i == 24;
        if (dash ? code[i] != L'-' : !std::iswxdigit(code[i]))
            return false;
    }
    code.MakeUpper();
    return true;
}

} // namespace

CString PackageFolderInList(const CProjects& projects, int currentIndex, const CProjectSettings& package)
{
    CString code = package.m_productCode;
    code.Trim();
    const auto folderOf = [&](int index) -> CString {
        if (index < 0 || index >= projects.GetSize() || index >= projects.m_packagePaths.GetSize())
            return CString();
        CString listed = projects[index].m_productCode;
        listed.Trim();
        if (listed.IsEmpty() || listed.CompareNoCase(code) != 0)
            return CString();
        return GetFolderPart(projects.m_packagePaths[index]);
    };
    CString folder = folderOf(currentIndex);
    for (int index = 0; folder.IsEmpty() && index < projects.GetSize(); ++index)
        folder = folderOf(index);
    return folder;
}

CMsiTools::CMsiTools(CProjectSettings* package, MsiBuildOptions options)
    : m_package(package),
      m_output(options.output ? options.output : &GetOutputSink()),
      m_options(std::move(options))
{
    m_options.output = m_output;
    if (m_options.programFolder.IsEmpty())
        // The module's own path, not argument 0 of the command line, which may be relative or
        // name no folder at all.
        m_options.programFolder = GetModuleFolderWithSlash(nullptr);
    // Read once, here: the steps run on the build thread and must not read the package list
    // while the editor changes it.
    if (m_options.packageFolder.IsEmpty())
        m_options.packageFolder = PackageFolderInList(Projects, CurrentPackageIndex, *m_package);
    if (m_options.packageFolder.IsEmpty())
        m_options.packageFolder = m_package->m_outputFolder;
}

CMsiTools::~CMsiTools() = default;

CString CMsiTools::MakeFeatureKey(const CString& projectId)
{
    return L"_" + StripGuidPunctuation(projectId);
}

const CString& CMsiTools::SourceBaseFolder() const
{
    return m_options.packageFolder;
}

CString CMsiTools::DirectoryKey(const CFileEntry& folder)
{
    if (folder.m_kind == CFileEntry::kindRoot) {
        CString key = folder.m_path;
        key.Trim(L'\\');
        return key;
    }
    return L"D_" + folder.m_id;
}

bool CMsiTools::CheckRequired(CString& field, const wchar_t* failureLine)
{
    field.Trim();
    if (!field.IsEmpty())
        return true;
    AppendOutputString(failureLine);
    return false;
}

BOOL CMsiTools::ValidateData()
{
    ClearOutput();
    AppendOutputString(L"> Validating data..");
    CProjectSettings& package = *m_package;
    if (!CheckRequired(package.m_productName, L"> !Invalid Package Name (field is required)"))
        return FALSE;
    if (!CheckRequired(package.m_productVersion, L"> !Invalid Package Version (field is required)"))
        return FALSE;
    if (!IsValidProductVersion(package.m_productVersion)) {
        AppendOutputFormat(L"> !Invalid Package Version '%s' (expected numbers such as 1.0.0: major "
                           L"and minor up to 255, build up to 65535)",
                           package.m_productVersion.GetString());
        return FALSE;
    }
    if (!CheckRequired(package.m_productCode, L"> !Invalid Package Code (field is required)"))
        return FALSE;
    if (!NormalizeProductCode(package.m_productCode)) {
        AppendOutputFormat(L"> !Invalid Package Code '%s' (expected a GUID in braces, such as "
                           L"{12345678-9ABC-DEF0-1234-56789ABCDEF0})",
                           package.m_productCode.GetString());
        return FALSE;
    }
    if (!CheckRequired(package.m_companyName, L"> !Invalid Company Name (field is required)"))
        return FALSE;
    AppendOutputString(L"> ok!");
    return TRUE;
}

int CMsiTools::BuildPackage()
{
    std::lock_guard<std::mutex> lock(BuildMutex());
    int result = ERROR_INTERNAL_ERROR;
    // Nothing may leave the build thread as an exception: a failure of the framework or of memory
    // ends the build like a failed step, its new file already gone with the unwinding.
    try {
        return BuildLocked();
    } catch (const CMemoryException&) {
        result = ERROR_NOT_ENOUGH_MEMORY;
    } catch (const std::bad_alloc&) {
        result = ERROR_NOT_ENOUGH_MEMORY;
    } catch (...) {
        result = ERROR_INTERNAL_ERROR;
    }
    try {
        AppendOutputFormat(L"> Build stopped by an internal error. Error:(%d)", result);
    } catch (...) {
    }
    return result;
}

int CMsiTools::BuildLocked()
{
    // What one build learns about the package starts afresh with each build.
    m_folders.RemoveAll();
    m_shortNames.Clear();
    m_looseFiles.clear();
    m_newFolders.clear();
    m_is64Bit = 0;

    if (!ValidateData())
        return kInvalidPackage;

    CString outputPath;
    outputPath.Format(L"%s\\%s", m_package->m_outputFolder.GetString(),
                      m_package->m_outputFileName.GetString());
    AppendOutputFormat(L"> Write package file: %s ...", outputPath.GetString());

    // The package is built in a new file beside the output and put in its place only when every
    // step has succeeded: a build that fails half-way must neither destroy the last good package
    // of that name nor leave behind one that installs "successfully" while it runs nothing.
    CFileReplacement package(outputPath);
    const CString templatePath = m_options.programFolder + L"schema.bin";
    if (package.Error() != 0 || !CopyFileW(templatePath, package.Path(), FALSE)) {
        const DWORD error = package.Error() != 0 ? package.Error() : GetLastError();
        AppendOutputFormat(L"> Copy file 'schema.bin' failed. Error:(%d)%s ...", static_cast<int>(error),
                           FormatSystemErrorText(error).GetString());
        return static_cast<int>(error);
    }
    // A read-only template would make a read-only package, which the direct-mode open refuses.
    SetFileAttributesW(package.Path(), FILE_ATTRIBUTE_NORMAL);

    // Declared after package, so that on every way out the database is closed before its file
    // is deleted (an open file cannot be); loose files not put in place are deleted with it, and
    // then the folders that this build made for them, unless the build stands.
    struct CloseOnExit {
        UniqueMsiHandle& database;
        std::vector<std::unique_ptr<CFileReplacement>>& looseFiles;
        std::vector<CString>& newFolders;
        bool placed = false;
        ~CloseOnExit()
        {
            database.Reset();
            looseFiles.clear();
            // Deepest first; a folder that is not empty (something else was put there meanwhile)
            // stays.
            for (auto it = newFolders.rbegin(); !placed && it != newFolders.rend(); ++it)
                RemoveDirectoryW(*it);
            newFolders.clear();
        }
    } closer{m_database, m_looseFiles, m_newFolders};

    m_database.Reset();
    UINT result = MsiOpenDatabaseW(package.Path(), MSIDBOPEN_DIRECT, m_database.Put());
    if (result != ERROR_SUCCESS) {
        AppendOutputFormat(L"> OpenDatabase failed. Error: %s", GetLastMsiErrorText().GetString());
        return static_cast<int>(result);
    }

    result = WriteTables();
    if (result != ERROR_SUCCESS)
        return static_cast<int>(result);
    result = AddCustomActionRec();
    if (result != ERROR_SUCCESS) {
        AppendOutputFormat(L"> AddCustomActionRec failed. Error:(%d)", static_cast<int>(result));
        return static_cast<int>(result);
    }
    result = MsiDatabaseCommit(m_database.Get());
    if (result != ERROR_SUCCESS) {
        AppendOutputFormat(L"> DatabaseCommit failed: %s", GetLastMsiErrorText().GetString());
        return static_cast<int>(result);
    }
    // msi.dll holds the file open while the handle lives, and an open file cannot be renamed.
    m_database.Reset();
    if (const DWORD error = PutBuildInPlace(package))
        return static_cast<int>(error);
    closer.placed = true;
    AppendOutputString(L"> The MSI Package file was created successfully!");
    return ERROR_SUCCESS;
}

DWORD CMsiTools::PutBuildInPlace(CFileReplacement& package)
{
    // The package goes last, in one rename that needs no undoing: a package held open by another
    // program (an installer, a viewer) is the likeliest refusal, and it must not leave the earlier
    // package beside the new build's files.
    DWORD error = 0;
    size_t placed = 0;
    for (; placed < m_looseFiles.size(); ++placed) {
        error = m_looseFiles[placed]->CommitKeepingPrevious();
        if (error != 0) {
            AppendOutputFormat(L"! CopyFile failed. Error:(%d)%s ...", static_cast<int>(error),
                               FormatSystemErrorText(error).GetString());
            break;
        }
    }
    if (error == 0) {
        error = package.Commit();
        if (error == 0) {
            // The build stands. An earlier file that cannot go (a program runs from it) stays
            // beside the package under its temporary name: the line says which.
            for (const std::unique_ptr<CFileReplacement>& file : m_looseFiles) {
                if (const DWORD dropError = file->DropPrevious())
                    AppendOutputFormat(L"! The earlier file '%s' could not be deleted and is kept as '%s'. Error:(%d)%s ...",
                                       file->Target().GetString(), file->KeptPath().GetString(),
                                       static_cast<int>(dropError), FormatSystemErrorText(dropError).GetString());
            }
            return 0;
        }
        AppendOutputFormat(L"> Replace package file failed. Error:(%d)%s ...", static_cast<int>(error),
                           FormatSystemErrorText(error).GetString());
    }
    // The refused file itself may have kept its earlier file aside when that could not go back.
    const size_t reverted = std::min(placed + 1, m_looseFiles.size());
    for (size_t i = reverted; i-- > 0;) {
        CFileReplacement& file = *m_looseFiles[i];
        DWORD revertError = file.Revert();
        if (revertError == 0 && file.KeptPath().IsEmpty())
            continue;
        if (revertError == 0)
            revertError = error; // the refused file's own earlier file, which its rename left aside
        // Never deleted: the earlier file is still there to be recovered by hand.
        AppendOutputFormat(L"! The earlier file '%s' could not be put back and is kept as '%s'. Error:(%d)%s ...",
                           file.Target().GetString(), file.KeptPath().GetString(), static_cast<int>(revertError),
                           FormatSystemErrorText(revertError).GetString());
    }
    return error;
}

UINT CMsiTools::WriteTables()
{
    struct Step {
        UINT (CMsiTools::*run)();
        const wchar_t* failureLine;
    };
    // The order carries dependencies: the directory step fills the folder list that the file and
    // shortcut steps read; the file step decides the 64-bit flag that the summary information
    // reads; the service step marks the registry values that the registry step then skips.
    static constexpr Step kSteps[] = {
        {&CMsiTools::WriteFeatureTable, L"> WriteFeatureTable failed. Error:(%s)..."},
        {&CMsiTools::WriteDirectoryTable, L"> WriteDirectoryTable failed: %s"},
        {&CMsiTools::WriteFilesTable, L"> WriteFilesTable failed: %s"},
        {&CMsiTools::WriteShortcutTable, L"> WriteShortcutTable failed: %s"},
        {&CMsiTools::WriteServicesTable, L"> WriteServicesTable failed. Error:(%s)..."},
        {&CMsiTools::WriteRegistryTable, L"> WriteRegistryTable failed: %s"},
        {&CMsiTools::PackFiles, L"> PackFiles failed: %s"},
        {&CMsiTools::WriteSequenceTable, L"> WriteSequenceTable failed: %s"},
    };
    for (const Step& step : kSteps) {
        const UINT result = (this->*step.run)();
        if (result != ERROR_SUCCESS) {
            AppendOutputFormat(step.failureLine, GetLastMsiErrorText().GetString());
            return result;
        }
    }
    return ERROR_SUCCESS;
}

void CMsiTools::ClearOutput()
{
    m_output->Clear();
}

LRESULT CMsiTools::AppendOutputString(const CString& line)
{
    return m_output->AppendLine(line);
}

LRESULT CMsiTools::AppendOutputFormat(const wchar_t* format, ...)
{
    CString line;
    va_list args;
    va_start(args, format);
    line.FormatV(format, args);
    va_end(args);
    return AppendOutputString(line);
}

CString BuildResultText(int result)
{
    if (result == 0)
        return L"MSI package was created successfully!";
    if (result == CMsiTools::kInvalidPackage)
        return L"Data Validation error. See log window ";
    CString text;
    text.Format(L"Windows Installer (MSI) Error: %d", result);
    return text;
}
