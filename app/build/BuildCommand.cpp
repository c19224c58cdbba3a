// The packages tree's build command and the build thread.
//
// Threads: the user-interface thread saves, runs the build dialog and takes a copy of the package
// (with the folder of its package file) before it starts the worker, so nothing the user does
// next (removing or reordering packages, moving the selection) changes what is built. The worker
// builds only that copy, reports through the output sink's sent messages and its own result box,
// then clears the tree's busy flag; the main window refuses to close while the flag is set, so
// the tree outlives the thread.

#include "app/ProjectsTree.h"

#include "app/NodeData.h"
#include "app/build/BuildDialog.h"

#include "engine/files/PathHelpers.h"
#include "engine/msi/MsiTools.h"

#include "framework/Exception.h"
#include "framework/ScopeGuard.h"
#include "framework/window/WinApp.h"
#include "framework/window/WinThread.h"

#include <functional>
#include <memory>
#include <new>

namespace {

struct BuildJob {
    CProjectSettings package;
    MsiBuildOptions options;
    std::function<int(CProjectSettings&, const MsiBuildOptions&)> build;   // empty: CMsiTools
    std::atomic<bool>* busy;   // not owned: the tree's flag
};

// The build's result; an exception from the build, or from taking down its builder, is a failed
// build like any other: none may leave the thread entry.
int RunBuild(BuildJob& job)
{
    try {
        if (job.build)
            return job.build(job.package, job.options);
        CMsiTools builder(&job.package, job.options);
        return builder.BuildPackage();
    } catch (const CMemoryException&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    } catch (...) {
        return ERROR_INTERNAL_ERROR;
    }
}

UINT BuildThreadProc(LPVOID param)
{
    std::unique_ptr<BuildJob> job(static_cast<BuildJob*>(param));
    // Cleared on every way out, the report's failure included: a flag left set would keep Build
    // disabled and the main window from closing for the rest of the run.
    ScopeGuard clearBusy([busy = job->busy] { busy->store(false); });
    const int result = RunBuild(*job);
    try {
        AfxMessageBox(BuildResultText(result), MB_OK | MB_ICONINFORMATION);
    } catch (...) {
        // the report could not be shown (no memory for its text): the output pane has the build's lines
    }
    return 0;
}

} // namespace

BOOL CProjectsTree::BuildSelectedPackage()
{
    if (!CanBuild())
        return FALSE;
    // a failed save is put to the user when the window closes; the build takes the list in memory
    (void)SaveProjects();
    HTREEITEM node = SelectedNode();
    if (!node)
        return FALSE;
    const int index = NodePackageOf(GetItemData(node));
    if (index >= m_projects->GetSize())
        return FALSE;

    CBuildDialog dialog(AfxGetMainWnd());
    dialog.m_package = &(*m_projects)[index];
    if (dialog.DoModal() != IDOK)
        return FALSE;
    // the dialog's choices reach the package file with the next save

    auto job = std::make_unique<BuildJob>();
    job->package = (*m_projects)[index];
    if (index < m_projects->m_packagePaths.GetSize())
        job->options.packageFolder = GetFolderPart(m_projects->m_packagePaths[index]);
    job->build = m_args.build;
    job->busy = &m_buildBusy;
    m_buildBusy = true;
    // Until the thread owns the job (and clears the flag itself), every way out clears it here.
    ScopeGuard clearBusy([this] { m_buildBusy = false; });
    if (!AfxBeginThread(BuildThreadProc, job.get())) {
        m_buildBusy = false;
        AfxMessageBox(L"The build could not be started.", MB_OK | MB_ICONERROR);
        return FALSE;
    }
    clearBusy.Dismiss();
    job.release();   // the thread owns it now
    return TRUE;
}
