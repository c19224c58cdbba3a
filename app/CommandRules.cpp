/*
 * Decides when the main window's commands are enabled and when it may close, as plain predicates
 * over the tree's selection, the package list and the running work. Delete and Build look at the
 * selected node's kind or its package index, and Open in Explorer also checks the disk.
 */
#include "app/CommandRules.h"

#include "app/NodeData.h"

#include "resources/app/AppResource.h"

bool CanDelete(const TreeSelection& selection)
{
    if (!selection.hasNode)
        return false;
    const NodeKind kind = NodeKindOf(selection.data);
    return kind == NodeKind::package || kind == NodeKind::project;
}

bool CanBuild(const CProjects& projects, const TreeSelection& selection, bool buildBusy)
{
    if (buildBusy || !selection.hasNode)
        return false;
    const int package = NodePackageOf(selection.data);
    // Build needs the selected node's package index to fall inside the list and that package to
    // hold at least one project.
    return package < projects.GetSize() && projects[package].m_projects.GetSize() > 0;
}

bool CanCloseNow(const RunningWork& work, CString* message)
{
    // The first running job in the order build, monitor, replay names the message; with building
    // and replaying both set, the message speaks of the build.
    const wchar_t* what = work.building     ? L"A package is being built"
                          : work.monitoring ? L"An installation is being monitored"
                          : work.replaying  ? L"An install script is being played"
                                            : nullptr;
    if (!what)
        return true;
    if (message)
        message->Format(L"%s.\nWait until it has finished before closing Tarnwick.", what);
    return false;
}

OutputFolderChoice ChooseOutputFolder(const CProjects& projects, const TreeSelection& selection)
{
    OutputFolderChoice choice;
    if (!selection.hasNode)
        return choice;
    const int package = NodePackageOf(selection.data);
    if (package >= projects.GetSize())
        return choice;
    const CString& folder = projects[package].m_outputFolder;
    if (folder.IsEmpty()) {
        choice.message = L"The package has no output folder.";
        return choice;
    }
    const DWORD attributes = ::GetFileAttributesW(folder);
    // A path that does not exist or names a file leaves choice.folder empty and sets only the
    // message.
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        choice.message.Format(L"The output folder\n%s\nis not a folder that exists.", folder.GetString());
        return choice;
    }
    choice.folder = folder;
    return choice;
}
