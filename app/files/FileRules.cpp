/*
 * Helpers behind the file pickers and entry editing: sizes shown in KB, folder listings built from
 * a project's entries, destination paths mapped onto the machine's system folders, and checks and
 * updates for renaming, removing and moving entries. Paths are compared without regard to case,
 * and a folder path ends in a backslash, which the prefix tests rely on.
 */
#include "app/files/FileRules.h"

#include "app/TreeItems.h"

#include "engine/files/PathHelpers.h"
#include "engine/storage/Projects.h"

#include <shlwapi.h>

#include <algorithm>
#include <string>
#include <unordered_set>

CString FormatFileSize(DWORD bytes)
{
    // Sizes below 1 KB are counted as 1 KB, so an empty file shows "1 KB"; 1536 bytes gives (1536
    // + 512) / 1024 = 2.
    const DWORD counted = bytes < 1024 ? 1024 : bytes;
    // rounded like "%.0f" of the size in KB: half a KB and more goes up
    const unsigned long long kilobytes = (static_cast<unsigned long long>(counted) + 512) / 1024;
    std::wstring text = std::to_wstring(kilobytes) + L" KB";
    // one comma, before the sixth character from the end: the thousands of a size below a
    // million KB (every size a 32-bit count gives above that keeps its millions unseparated)
    if (text.size() > 6)
        text.insert(text.size() - 6, 1, L',');
    return CString(text.c_str());
}

CString PackageFileFolder(const CProjects& projects, int index)
{
    // An index outside the package list gives an empty folder.
    if (index < 0 || index >= projects.m_packagePaths.GetSize())
        return CString();
    return GetFolderPart(projects.m_packagePaths[index]);
}

bool PathStartsWith(const CString& path, const CString& prefix)
{
    return treeitems::StartsWithNoCase(path, prefix);
}


std::vector<FolderRow> ListFolderRows(const CFileEntries& entries, const FolderRowsArgs& args)
{
    // Each source file is asked about on its own: the file system answers for every name a path
    // may use (long or short, any case), which a comparison with a folder's listing cannot.
    const auto exists = [&](const CString& path) {
        // When args.fileExists is set, it answers in place of the file system.
        return args.fileExists ? args.fileExists(path) : ::PathFileExistsW(path) != FALSE;
    };
    CString filter = args.filter;
    // The filter is matched without regard to case as a suffix of each entry's whole path, so
    // ".dll" keeps "App\x.DLL".
    filter.MakeLower();
    std::vector<FolderRow> rows;
    std::unordered_set<std::wstring> listed;            // folded row texts
    std::unordered_set<std::wstring> paths;             // folded entry paths, made on first need
    bool pathsMade = false;
    for (INT_PTR i = 0; i < entries.GetSize(); ++i) {
        const CFileEntry& entry = entries[i];
        if (entry.m_kind == CFileEntry::kindRoot || !PathStartsWith(entry.m_path, args.folder))
            continue;
        if (!filter.IsEmpty()) {
            CString lowered = entry.m_path;
            lowered.MakeLower();
            if (lowered.GetLength() < filter.GetLength() || lowered.Right(filter.GetLength()) != filter)
                continue;
        }
        // rest is the path below the folder, and its first component names the row. With folder
        // "App\", the entry "App\Bin\x.dll" gives a Folder row "Bin", while "App\readme.txt" gives
        // a direct row "readme.txt".
        CString rest = entry.m_path.Mid(args.folder.GetLength());
        const int slash = rest.Find(L'\\');
        const bool direct = slash < 0;
        if (!direct)
            rest = rest.Left(slash);
        // An empty rest (the folder's own entry) gives no row, and neither does a name already
        // listed in any case, so the first entry under a name keeps its index in row.entry.
        if (rest.IsEmpty() || !listed.insert(treeitems::FoldName(rest)).second)
            continue;
        FolderRow row{rest, L"Folder", imageFolder, static_cast<int>(i)};
        if (direct) {
            if (entry.m_kind == CFileEntry::kindFile) {
                row.type = L"File";
                row.image = exists(entry.GetSourcePath(args.baseFolder)) ? imageFile : imageMissing;
            } else if (args.filesOnly) {
                // The name is released so that a later entry of the same name may still be listed;
                // in files-only mode, direct entries that are not files are dropped.
                listed.erase(treeitems::FoldName(rest));
                continue;
            } else if (entry.m_kind == CFileEntry::kindShortcut) {
                // The set of all entry paths is built only when the first shortcut needs it. A
                // shortcut whose source path matches no entry gets the missing image.
                if (!pathsMade) {
                    for (INT_PTR j = 0; j < entries.GetSize(); ++j)
                        paths.insert(treeitems::FoldName(entries[j].m_path));
                    pathsMade = true;
                }
                row.type = L"Shortcut";
                row.image = paths.count(treeitems::FoldName(entry.m_sourcePath)) ? imageShortcut : imageMissing;
            }
        }
        rows.push_back(row);
    }
    // Rows carrying the folder image come first, including direct entries of kinds other than file
    // or shortcut. The rest are ordered by the path of the entry each refers to, and a stable sort
    // keeps entry order among equal paths.
    std::stable_sort(rows.begin(), rows.end(), [&](const FolderRow& a, const FolderRow& b) {
        const bool aFolder = a.image == imageFolder, bFolder = b.image == imageFolder;
        if (aFolder != bFolder)
            return aFolder;
        return ComparePathsNoCase(entries[a.entry].m_path, entries[b.entry].m_path) < 0;
    });
    return rows;
}

CString MapToMachinePath(const CString& destinationPath, const CSystemFolderTable& table)
{
    // Only the first path component is looked up. A table row that has a folder and a path, and
    // whose property equals that component, replaces it: "X\App\a.exe" with a row for X at
    // "C:\Dir" gives "C:\Dir\App\a.exe". With no match, the path comes back unchanged.
    const int slash = destinationPath.Find(L'\\');
    const CString first = slash < 0 ? destinationPath : destinationPath.Left(slash);
    for (int i = 0; i < CSystemFolderTable::kRowCount; ++i) {
        const SystemFolderRow& row = table.Row(i);
        if (row.csidl == CSystemFolderTable::kNoFolder || row.path.IsEmpty())
            continue;
        if (SamePathNoCase(first, row.property))
            return row.path + (slash < 0 ? CString() : destinationPath.Mid(slash));
    }
    return destinationPath;
}

CString CleanEntryName(const CString& typed)
{
    CString name = treeitems::RemoveForbiddenChars(typed);
    name.Trim();
    return name;
}

bool IsInstallableName(const CString& name)
{
    // the file system drops a trailing dot, and a device name is no file or folder at all
    return !name.IsEmpty() && name[name.GetLength() - 1] != L'.' && !IsDeviceName(name);
}

bool HoldsFolderNamed(const CFileEntries& entries, const CString& folder, const CString& name)
{
    const CString asFolder = folder + name + L"\\";
    for (INT_PTR i = 0; i < entries.GetSize(); ++i) {
        if (PathStartsWith(entries[i].m_path, asFolder))
            return true;
    }
    return false;
}

int RemoveEntriesAtPath(CFileEntries& entries, const CString& path)
{
    int removed = 0;
    // The loop walks backwards so that RemoveAt shifts only entries that have already been
    // checked.
    for (INT_PTR i = entries.GetSize(); i-- > 0;) {
        if (SamePathNoCase(entries[i].m_path, path)) {
            entries.RemoveAt(i);
            ++removed;
        }
    }
    return removed;
}

CString RenamedPath(const CFileEntries& entries, const CString& entryPath, const CString& startPath,
                    const CString& typedName, bool refuseNonShortcuts)
{
    // An empty string is returned whenever the rename is refused; otherwise the result is the new
    // path.
    const CString name = CleanEntryName(typedName);
    if (!IsInstallableName(name))
        return CString();
    const CString folder = GetFolderPartWithSlash(entryPath);
    const CString newPath = folder + name;
    // a folder of that name (its own entry, or entries below it) is no file a rename may become
    if (HoldsFolderNamed(entries, folder, name))
        return CString();
    // An entry already at the new path is accepted only when that path is the one the rename
    // started from, as with a change of case. With refuseNonShortcuts set, that entry must also be
    // a shortcut.
    if (const CFileEntry* existing = entries.FindByPath(newPath)) {
        if (refuseNonShortcuts && existing->m_kind != CFileEntry::kindShortcut)
            return CString();
        if (!SamePathNoCase(newPath, startPath))
            return CString();
    }
    return newPath;
}


void FollowMovedPath(CFileEntries& entries, CFeature* project, const CString& oldPath, const CString& newPath)
{
    if (oldPath.IsEmpty() || oldPath == newPath)
        return;
    // A trailing backslash marks a folder, and every path under it has its prefix replaced, so
    // "A\" moved to "B\" turns "A\x.exe" into "B\x.exe". A file path changes only on an exact
    // match in any case.
    const bool folder = oldPath[oldPath.GetLength() - 1] == L'\\';
    const auto follow = [&](CString& path) {
        if (folder ? PathStartsWith(path, oldPath) : SamePathNoCase(path, oldPath))
            path = newPath + path.Mid(oldPath.GetLength());
    };
    // Only the shortcuts' source and working-directory paths and the project's installer path
    // follow the move.
    for (INT_PTR i = 0; i < entries.GetSize(); ++i) {
        CFileEntry& entry = entries[i];
        if (entry.m_kind != CFileEntry::kindShortcut)
            continue;
        follow(entry.m_sourcePath);
        follow(entry.m_workingDirectory);
    }
    if (project && !project->m_installerPath.IsEmpty())
        follow(project->m_installerPath);
}
