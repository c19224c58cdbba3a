// Custom actions: the package carries the custom-action library "velt.bin" in its Binary table,
// and the library carries the package in its settings resource. Each wrapped project (one whose
// setup program the library runs) gets an action calling INSTALLAction<k>, k counting wrapped
// projects from 0 in project order, as the library counts them; the package gets one calling
// UNINSTALLAction. A package without wrapped projects gets a single action calling
// INSTALLAction0.
//
// The resource goes into a temporary copy of the library, never into the library beside the
// program: two builds at once would otherwise store each other's settings, and the program's
// folder need not be writable.

#include "engine/msi/MsiTools.h"

#include "engine/files/PathHelpers.h"
#include "engine/model/GuidText.h"
#include "engine/msi/SettingsResource.h"
#include "engine/msi/TempFile.h"
#include "engine/storage/PackageFile.h"

#include <set>

namespace {

// Deferred (0x400), not impersonated (0x800), a function of a DLL in the Binary table (1).
constexpr int kDeferredDllAction = 3073;
constexpr int kFirstInstallSequence = 5990; // after StartServices, before RegisterUser
constexpr int kUninstallSequence = 1699;    // after InstallInitialize, before the removal

DWORD LastErrorOr(DWORD fallback)
{
    const DWORD error = GetLastError();
    return error != 0 ? error : fallback;
}

// Whether the installer runs an action under this key. An empty key is refused as a row; and the
// installer finds an action by a query that holds its name in quotes, so a name with an
// apostrophe or a closing bracket is never called, while the installation reports success
// (measured with msiexec: "JOHN'S SETUP", "A]B" and "[X]" never ran; blanks, digits first,
// quotes, "%", "[", "{", "\\" and 80 characters ran).
bool IsRunnableActionKey(const CString& key)
{
    return !key.IsEmpty() && key.Find(L'\'') < 0 && key.Find(L']') < 0;
}

CString NewActionKey()
{
    return L"CA_" + NewGuidStringBare();
}

} // namespace

UINT CMsiTools::MakeLibraryCopy(CString& libraryCopy)
{
    libraryCopy = MakeTempFileName();
    if (libraryCopy.IsEmpty())
        return LastErrorOr(ERROR_PATH_NOT_FOUND);
    const CString library = m_options.programFolder + L"velt.bin";
    if (!CopyFileW(library, libraryCopy, FALSE))
        return LastErrorOr(ERROR_FILE_NOT_FOUND);
    // The copy takes the attributes of a read-only library, which would refuse the resource
    // update and the deletion of the copy.
    if (!SetFileAttributesW(libraryCopy, FILE_ATTRIBUTE_NORMAL))
        return LastErrorOr(ERROR_ACCESS_DENIED);

    const CTempFile settings = CTempFile::Make();
    if (settings.Path().IsEmpty())
        return LastErrorOr(ERROR_PATH_NOT_FOUND);
    if (!SavePackageFile(settings.Path(), *m_package))
        return LastErrorOr(ERROR_WRITE_FAULT);
    return EmbedFileAsResource(settings.Path(), libraryCopy);
}

UINT CMsiTools::AddCustomActionRec()
{
    CFeatures& projects = m_package->m_projects;
    // The library sees the path trimmed, as the wrapped-project test does.
    for (CFeature& project : projects)
        if (project.m_conversionMode != CFeature::modeRepackage)
            project.m_installerPath.Trim();
    const int wrapped = CountWrappedProjects(projects);
    if (wrapped > kMaxWrappedProjects) {
        AppendOutputFormat(L"> !Error: The package wraps %d setup programs; at most %d are possible.", wrapped,
                           kMaxWrappedProjects);
        return ERROR_INVALID_DATA;
    }

    CString libraryPath;
    UINT result = MakeLibraryCopy(libraryPath);
    const CTempFile library(libraryPath);
    if (result != ERROR_SUCCESS)
        return result;

    UniqueMsiHandle view;
    const CString binaryKey = L"B_" + NewGuidStringBare();
    result = InsertRow(view, L"INSERT INTO `Binary` (`Name`, `Data`) VALUES (?, ?)",
                       {binaryKey, MsiValue::Stream(library.Path())});
    if (result != ERROR_SUCCESS)
        return result;

    const wchar_t* const action =
        L"INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`) VALUES (?, ?, ?, ?)";
    const wchar_t* const sequence =
        L"INSERT INTO `InstallExecuteSequence` (`Action`, `Condition`, `Sequence`) VALUES (?, ?, ?)";
    if (wrapped == 0) {
        const CString key = NewActionKey();
        result = InsertRow(view, action, {key, kDeferredDllAction, binaryKey, L"INSTALLAction0"});
        if (result != ERROR_SUCCESS)
            return result;
        return InsertRow(view, sequence, {key, L"NOT REMOVE", kFirstInstallSequence});
    }

    std::set<std::wstring> usedKeys;
    int number = 0;
    for (int p = 0; p < projects.GetSize(); ++p) {
        const CFeature& project = projects[p];
        if (!IsWrappedProject(project))
            continue;
        // A folder record of that path is no setup program either: its "component" would never
        // be installed, and the action would silently never run.
        const CFileEntry* setup = project.m_files.FindByPath(project.m_installerPath);
        if (!setup || setup->m_kind != CFileEntry::kindFile) {
            AppendOutputFormat(L"> !Error: Installer file '%s' is not found in files list.",
                               project.m_installerPath.GetString());
            return ERROR_INVALID_DATA;
        }
        // The library starts the setup program from the project's folder under the Windows
        // folder's Temp folder, where only the "Temp\" tree is installed: a setup program
        // anywhere else would fail every installation, and the build would pass.
        if (!IsUnderTempRoot(setup->m_path)) {
            AppendOutputFormat(kSetupOutsideTempLine, project.m_installerPath.GetString());
            return ERROR_INVALID_DATA;
        }
        // The project's name, upper-cased, is the key; one the installer would not run, or one
        // that another project's action has (its row would be refused), gets a key of its own.
        CString key = project.m_name;
        key.MakeUpper();
        if (!IsRunnableActionKey(key) || usedKeys.count(key.GetString()) != 0)
            key = NewActionKey();
        usedKeys.insert(key.GetString());

        CString target;
        target.Format(L"INSTALLAction%d", number);
        result = InsertRow(view, action, {key, kDeferredDllAction, binaryKey, target});
        if (result != ERROR_SUCCESS)
            return result;
        // Runs while the setup program's component is being installed (local 3, from source 4).
        result = InsertRow(view, sequence, {key, L"$C_" + setup->m_id + L">2", kFirstInstallSequence + number});
        if (result != ERROR_SUCCESS)
            return result;
        ++number;
    }

    const CString uninstallKey = NewActionKey();
    result = InsertRow(view, action, {uninstallKey, kDeferredDllAction, binaryKey, L"UNINSTALLAction"});
    if (result != ERROR_SUCCESS)
        return result;
    return InsertRow(view, sequence,
                     {uninstallKey, L"REMOVE~=\"ALL\" AND ProductState <> 1", kUninstallSequence});
}
