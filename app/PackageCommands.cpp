#include "app/PackageCommands.h"

#include "app/AppBases.h"
#include "app/NodeData.h"

#include "engine/files/Globals.h"
#include "engine/files/PathHelpers.h"

#include <iterator>

namespace {

bool IsListed(const CProjects& projects, const CString& path)
{
    const CString full = GetFullPath(path);
    for (const CString& listed : projects.m_packagePaths)
        if (SamePathNoCase(GetFullPath(listed), full))
            return true;
    return false;
}

OpenResult Failed(CString* message, const CString& text)
{
    if (message)
        *message = text;
    return OpenResult::failed;
}

} // namespace

OpenResult OpenPackageAt(const CString& path, CProjects& projects, CString* message)
{
    CString text;
    if (!HasRoomForPackage(projects, &text))
        return Failed(message, text);
    if (IsListed(projects, path))
        return OpenResult::listed;
    if (!OpenPackageFile(path, projects)) {
        text.Format(L"The package file\n%s\ncould not be opened: it is missing, unreadable or not a package file.",
                    path.GetString());
        return Failed(message, text);
    }
    return OpenResult::opened;
}

OpenResult OpenPackageFromUser(HWND owner, CProjects& projects, CString* message)
{
    // the room is checked first: choosing a file only to be told the list is full wastes a step
    if (!HasRoomForPackage(projects, message))
        return OpenResult::failed;
    // The framework's dialog, offering the package files by the name "*.tkpj". It does not check
    // that the chosen file exists: a name that names none closes it, and the open says so.
    AppFileDialog dialog(TRUE, L"tkpj", L"*.tkpj", OFN_HIDEREADONLY,
                         L"Tarnwick Project|*.tkpj|All Files (*.*)|*.*||", owner ? CWnd::FromHandle(owner) : nullptr);
    dialog.m_ofn.lpstrInitialDir = DataFolder.GetString();
    if (dialog.DoModal() != IDOK) {
        const DWORD error = dialog.GetExtendedError();
        if (error == 0)
            return OpenResult::cancelled;
        if (message)
            message->Format(L"The file dialog could not be shown (error 0x%lX).", static_cast<unsigned long>(error));
        return OpenResult::failed;
    }
    return OpenPackageAt(dialog.GetPathName(), projects, message);
}

bool RemovePackageAt(CProjects& projects, int index)
{
    if (index < 0 || index >= projects.GetSize())
        return false;
    projects.RemoveAt(index);
    if (index < projects.m_packagePaths.GetSize())
        projects.m_packagePaths.RemoveAt(index);
    return true;
}

bool RemoveProjectAt(CProjects& projects, int packageIndex, int index)
{
    if (packageIndex < 0 || packageIndex >= projects.GetSize())
        return false;
    CFeatures& features = projects[packageIndex].m_projects;
    if (index < 0 || index >= features.GetSize())
        return false;
    features.RemoveAt(index);
    return true;
}
