/*
 * Decides whether deleting a package recycles its whole folder or only its file, then carries that
 * out. PlanPackageDeletion names the folder only when the package was not opened, the folder is
 * not a volume root, the folder's name matches the file's stem, and the folder neither is nor
 * holds a protected folder. ProtectedFolders gathers those protected folders, skipping any the
 * shell cannot name.
 */
#include "app/PackageDeletion.h"

#include "app/AppPaths.h"
#include "app/ShellFiles.h"

#include "engine/files/Globals.h"
#include "engine/files/PathHelpers.h"

#include <shlobj.h>

namespace {

CString NormalFolder(const CString& path)
{
    CString folder = GetFullPath(path);
    TrimTrailingBackslashes(folder);
    return folder;
}

// "C:", "\\server\share" and the like: a folder with no parent folder of its own.
bool IsVolumeRoot(const CString& folder)
{
    if (folder.GetLength() <= 2)
        return true;    // "C:" or less
    if (folder.Left(2) == L"\\\\") {
        // \\server\share (or \\?\C:): at most three separators after the leading two
        int separators = 0;
        for (int i = 2; i < folder.GetLength(); ++i)
            if (folder[i] == L'\\')
                ++separators;
        // Example: "\\server\share" has one separator after the leading two and is a root;
        // "\\server\share\pkg" has two and is not.
        return separators <= 1 || (folder.Left(4) == L"\\\\?\\" && folder.GetLength() <= 6);
    }
    // A drive path with a backslash left after trimming, such as "D:\Work", has a parent folder.
    return folder.Find(L'\\') < 0;
}

// Whether folder is protected itself or holds a protected folder.
bool IsOrHolds(const CString& folder, const CString& protectedFolder)
{
    const CString guarded = NormalFolder(protectedFolder);
    if (guarded.IsEmpty())
        return false;
    if (SamePathNoCase(folder, guarded))
        return true;
    // The guarded path must go on with a backslash right where the folder ends, so "C:\Data" does
    // not count as holding "C:\Database".
    return guarded.GetLength() > folder.GetLength() && guarded[folder.GetLength()] == L'\\' &&
           SamePathNoCase(guarded.Left(folder.GetLength()), folder);
}

CString SpecialFolder(int csidl)
{
    wchar_t path[MAX_PATH] = {};
    if (FAILED(::SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path)))
        return CString();
    return CString(path);
}

} // namespace

std::vector<CString> ProtectedFolders()
{
    std::vector<CString> folders;
    for (const CString& folder : {DataFolder, SpecialFolder(CSIDL_PERSONAL), SpecialFolder(CSIDL_DESKTOPDIRECTORY),
                                  SpecialFolder(CSIDL_COMMON_DESKTOPDIRECTORY), SpecialFolder(CSIDL_COMMON_DOCUMENTS),
                                  GetProgramFolder()})
        if (!folder.IsEmpty())
            folders.push_back(folder);
    return folders;
}

PackageDeletionPlan PlanPackageDeletion(const CString& packagePath, bool openedPackage,
                                        const std::vector<CString>& protectedFolders)
{
    PackageDeletionPlan plan;
    const CString file = GetFullPath(packagePath);
    plan.file = file;
    if (openedPackage)
        return plan;
    const CString folder = GetFolderPart(file);
    if (folder.IsEmpty() || IsVolumeRoot(folder))
        return plan;
    // the folder package creation makes is named like its package file without ".tkpj"
    CString fileName = file.Mid(folder.GetLength() + 1);
    // Example: "D:\Work\Mill\Mill.tkpj" gives the stem "Mill", which equals the folder name, so
    // the folder is planned. A name of five characters or fewer has no stem to match.
    if (fileName.GetLength() <= 5 || fileName.Right(5).CompareNoCase(L".tkpj") != 0)
        return plan;
    const CString stem = fileName.Left(fileName.GetLength() - 5);
    const CString folderName = folder.Mid(folder.ReverseFind(L'\\') + 1);
    if (!SamePathNoCase(stem, folderName))
        return plan;
    for (const CString& guarded : protectedFolders)
        if (IsOrHolds(folder, guarded))
            return plan;
    plan.folder = folder;
    // Only one target is left set: RecyclePackageFiles takes the folder whenever it is not empty.
    plan.file.Empty();
    return plan;
}

bool RecyclePackageFiles(const PackageDeletionPlan& plan)
{
    const CString& target = plan.folder.IsEmpty() ? plan.file : plan.folder;
    if (target.IsEmpty())
        return true;
    // A target that is already gone counts as done, so deleting again reports success.
    if (::GetFileAttributesW(target) == INVALID_FILE_ATTRIBUTES)
        return true;    // nothing left to delete
    return DeleteFolderThroughShell(target, false);
}
