/*
 * Implements the window-free rules behind the script panel: which script a mode names, what a
 * step's row shows, the header markup, and finding a project by id or by tree selection.
 * CScriptTestRun carries a test from thread to thread. Its constructor takes a private copy of the
 * steps. Play replays that copy on the worker and queues each step's result under the lock. The
 * user-interface thread drains the queue with TakeReports and passes it to ApplyTestReports, which
 * finds the project again by id and writes into its real steps.
 */
#include "app/scripts/ScriptRules.h"

#include "app/NodeData.h"
#include "app/wizard/WizardRules.h"

#include "engine/model/MsgAction.h"
#include "engine/replay/ScriptActions.h"

namespace {

// Tabs as in the header documents the wizard shows.
constexpr wchar_t kChooseFileMarkup[] =
    L"<Border >\t\t\t<StackPanel Orientation='Horizontal'>\t\t\t<Image Source='12'/>\t\t\t<TextBlock  "
    L"Padding='5, 3, 1, 1' >Please, select the installer file.</TextBlock>\t\t\t </StackPanel>\t\t\t </Border>";

} // namespace

CMsgActions* ScriptOfMode(CFeature* project, int mode)
{
    if (!project)
        return nullptr;
    if (mode == kInstallScriptMode)
        return &project->m_installScript;
    if (mode == kUninstallScriptMode)
        return &project->m_uninstallScript;
    return nullptr;
}

// The cast only lets this overload share the other's body; the pointer it returns is const again.
const CMsgActions* ScriptOfMode(const CFeature* project, int mode)
{
    return ScriptOfMode(const_cast<CFeature*>(project), mode);
}

CString StepRowText(const CMsgAction& step)
{
    CString text;
    text.Format(L"%s %s '%s'", MsgActionKindName(step.m_kind).GetString(),
                MsgControlTypeName(step.m_controlType).GetString(), step.m_controlText.GetString());
    return text;
}

// Any kind other than click, select, unselect and set text gets -1.
int StepRowImage(int kind)
{
    switch (kind) {
    case CMsgAction::kindClick:
        return 0;
    case CMsgAction::kindSelect:
    case CMsgAction::kindUnSelect:
        return 1;
    case CMsgAction::kindSetText:
        return 2;
    default:
        return -1;
    }
}

CString MakeScriptHeaderMarkup(bool setupFileExists, const CString& makerName, const CString& webAddress)
{
    // A missing setup file wins over a known maker: the choose-file request shows even when a name
    // was detected.
    if (!setupFileExists)
        return kChooseFileMarkup;
    if (makerName.IsEmpty())
        return CString();
    // the name may be text from the setup program's own manifest: pasted escaped, it cannot add
    // a hyperlink of its own
    return MakeWizardHeaderMarkup(makerName, webAddress);
}

CFeature* FindProjectById(CProjects& projects, const CString& id, int* packageIndex)
{
    // An empty id matches nothing and returns before any scan.
    if (id.IsEmpty())
        return nullptr;
    // The first match in package order, then project order, wins; packageIndex is written only on
    // a match, so a null result leaves the caller's value as it was.
    for (int package = 0; package < projects.GetSize(); ++package) {
        CFeatures& list = projects[package].m_projects;
        for (int project = 0; project < list.GetSize(); ++project) {
            if (list[project].m_id.CompareNoCase(id) == 0) {
                if (packageIndex)
                    *packageIndex = package;
                return &list[project];
            }
        }
    }
    return nullptr;
}

bool SelectionHoldsProject(const CProjects& projects, const TreeSelection& selection, const CString& projectId)
{
    if (!selection.hasNode || projectId.IsEmpty())
        return false;
    const int package = NodePackageOf(selection.data);
    // A package index past the list's end, as from a selection made before packages were removed,
    // holds nothing.
    if (package >= projects.GetSize())
        return false;
    const CFeatures& list = projects[package].m_projects;
    // A package node holds the project when any of its projects has the id.
    if (NodeKindOf(selection.data) == NodeKind::package) {
        for (int project = 0; project < list.GetSize(); ++project)
            if (list[project].m_id.CompareNoCase(projectId) == 0)
                return true;
        return false;
    }
    // Any other node belongs to one project, and only that project's id is compared; an index past
    // its package's end gives false.
    const int project = NodeProjectOf(selection.data);
    return project < list.GetSize() && list[project].m_id.CompareNoCase(projectId) == 0;
}

CScriptTestRun::CScriptTestRun(const CString& projectId, int mode, const CMsgActions& steps)
    : m_projectId(projectId), m_mode(mode)
{
    // Results are emptied so that any result in the run comes from this replay alone.
    m_steps.Copy(steps);
    for (CMsgAction& step : m_steps)
        step.m_result.Empty();
}

void CScriptTestRun::Report(int index, const CString& result)
{
    // Report runs on the replaying thread while TakeReports runs on the user-interface thread;
    // both go through this lock.
    std::lock_guard<std::mutex> hold(m_lock);
    m_reports.emplace_back(index, result);
}

std::vector<std::pair<int, CString>> CScriptTestRun::TakeReports()
{
    std::lock_guard<std::mutex> hold(m_lock);
    // The exchange leaves the queue empty, so each report is taken once, in arrival order.
    return std::exchange(m_reports, {});
}

int CScriptTestRun::Play(bool highlight, const std::function<void()>& notify)
{
    CScriptActions engine;
    // With the stop event, Cancel can end a delay or pause the engine is waiting in.
    engine.SetStopEvent(m_stop.Get());
    return engine.PlayActions(m_steps, highlight, [&](int index, const CMsgAction& step) {
        Report(index, step.m_result);
        if (notify)
            notify();
        // Returning false after Cancel keeps the engine from starting another step.
        return !m_cancelled.load();
    });
}

std::vector<int> ApplyTestReports(CProjects& projects, const CString& projectId, int mode,
                                  const std::vector<std::pair<int, CString>>& reports)
{
    std::vector<int> written;
    // The project is looked up by id on each call; once it has gone the script is null and nothing
    // is written.
    CMsgActions* script = ScriptOfMode(FindProjectById(projects, projectId), mode);
    if (!script)
        return written;
    for (const auto& [index, text] : reports) {
        // Out-of-range indexes are skipped: with a 3-step script a report for index 5 is dropped
        // and left out of the returned list.
        if (index < 0 || index >= script->GetSize())
            continue;
        (*script)[index].m_result = text;
        written.push_back(index);
    }
    return written;
}
