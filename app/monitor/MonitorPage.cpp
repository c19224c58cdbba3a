#include "app/monitor/MonitorPage.h"

#include "engine/files/Globals.h"

#include "framework/ScopeGuard.h"
#include "framework/window/WinApp.h"
#include "framework/window/WinThread.h"

#include "resources/app/AppResource.h"

#include <commctrl.h>

namespace {

// The marquee's step interval, in milliseconds.
constexpr UINT kMarqueeIntervalMs = 150;

std::atomic<int> RunningWorkers{0};

} // namespace

bool IsMonitorRunning()
{
    return RunningWorkers > 0;
}

IMPLEMENT_DYNAMIC(CMonitorPP, CPropertyPage)

BEGIN_MESSAGE_MAP(CMonitorPP, CPropertyPage)
    ON_COMMAND(IDC_MONITOR_START, OnStartStop)
END_MESSAGE_MAP()

CMonitorPP::CMonitorPP() : CPropertyPage(IDD_MONITOR_PAGE) {}

CMonitorPP::~CMonitorPP()
{
    if (m_worker) {
        m_cancelled = true;
        if (StopEventHandle)
            ::SetEvent(StopEventHandle.Get());
        // The worker sends its output lines to the main window and may be inside a send to this
        // thread now: the wait answers sent messages, or both threads would wait for ever.
        (void)AfxWaitForHandleDispatchingSent(m_worker.Get());
    }
}

BOOL CMonitorPP::OnInitDialog()
{
    return CPropertyPage::OnInitDialog();
}

BOOL CMonitorPP::OnSetActive()
{
    if (CWnd* sheet = GetParent())
        sheet->PostMessage(PSM_SETWIZBUTTONS, 0, PSWIZB_BACK);
    SetIcon(IDI_WARNING);
    ::SendDlgItemMessageW(m_hWnd, IDC_MONITOR_PROGRESS, PBM_SETMARQUEE, TRUE, kMarqueeIntervalMs);
    return CPropertyPage::OnSetActive();
}

void CMonitorPP::OnStartStop()
{
    if (m_snapshotFailed) {
        // The failed run's worker ends right after its report: joined, the page starts afresh.
        if (m_worker)
            (void)AfxWaitForHandleDispatchingSent(m_worker.Get());
        m_worker.Reset();
        m_snapshotFailed = false;
        m_started = false;
    } else if (m_running) {
        // Ends only the wait for the setup program: the sequence resets the event afterwards and
        // collects what changed so far. Once the setup program's wait is over a click means
        // nothing: it may have been queued before the button went.
        std::lock_guard<std::mutex> hold(m_stateLock);
        if (m_stopCounts && StopEventHandle)
            ::SetEvent(StopEventHandle.Get());
        return;
    }
    if (m_started || !m_data.project)
        return;
    m_started = true;
    // A repackaged project carries the captured files, not the setup program the start page added.
    m_filesBeforeStart = m_data.project->m_files;
    m_data.project->m_files.RemoveUnderPath(L"Temp\\");
    GetDlgItem(IDC_MONITOR_START)->ShowWindow(SW_HIDE);
    GetDlgItem(IDC_MONITOR_PROGRESS)->ShowWindow(SW_SHOW);
    GetDlgItem(IDC_MONITOR_STATUS)->ShowWindow(SW_SHOW);
    if (StopEventHandle)
        ::ResetEvent(StopEventHandle.Get());
    m_sheet = ::GetParent(m_hWnd);
    m_cancelled = false;
    m_incomplete = false;
    m_running = true;
    ++RunningWorkers;
    const bool started = (!m_data.workerStartHook || m_data.workerStartHook()) &&
                         AfxBeginThread(MonitorThreadProc, this, THREAD_PRIORITY_NORMAL, 0, 0, nullptr, &m_worker);
    if (!started) {
        --RunningWorkers;
        m_running = false;
        // Nothing ran: the page goes back to how Start found it, the setup program's entries
        // included, and says why, so the user can try again or go Back.
        m_data.project->m_files = m_filesBeforeStart;
        m_started = false;
        GetDlgItem(IDC_MONITOR_PROGRESS)->ShowWindow(SW_HIDE);
        GetDlgItem(IDC_MONITOR_STATUS)->ShowWindow(SW_HIDE);
        GetDlgItem(IDC_MONITOR_START)->ShowWindow(SW_SHOW);
        AfxMessageBox(kMonitorNotStartedText, MB_OK | MB_ICONERROR);
    }
}

UINT CMonitorPP::MonitorThreadProc(LPVOID page)
{
    // No exception may leave a thread entry (RunWorker has let go of the running state by then).
    try {
        static_cast<CMonitorPP*>(page)->RunWorker();
    } catch (...) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    return 0;
}

void CMonitorPP::RunWorker()
{
    // However the run ends: a worker that still counted would keep the main window from closing,
    // and the page's Cancel waiting.
    ScopeGuard ended([this] {
        m_running = false;
        --RunningWorkers;
    });
    SetSheetButtons(0);
    SetIcon(IDI_WARNING);
    SetItemText(IDC_MONITOR_TEXT, kMonitorRunningAdviceText);
    // Started with no arguments; quoted, since the path may hold spaces.
    const CString commandLine = L"\"" + m_data.installerPath + L"\"";
    m_result = MonitorProject(*m_data.project, commandLine, m_data.packageFolder, this, m_data.options);
    m_installing = false;
    // After a failed snapshot the page offers the start again (ReportSnapshotFailure showed why).
    if (!m_snapshotFailed && !Cancelled() && m_result != ERROR_CANCELLED && !IsStopRequested()) {
        // A cancelled run ends here: the wizard is closing and its windows are not the worker's to touch.
        ShowItem(IDC_MONITOR_START, false);
        ShowItem(IDC_MONITOR_PROGRESS, false);
        ShowItem(IDC_MONITOR_STATUS, false);
        // A run that lost changes is no success: the project may lack what the setup program did.
        SetItemText(IDC_MONITOR_TEXT, m_incomplete ? kMonitorIncompleteText : kMonitorDoneText);
        SetIcon(m_incomplete ? IDI_WARNING : IDI_INFORMATION);
        SetSheetButtons(PSWIZB_FINISH);
        Repaint();
    }
}

void CMonitorPP::SetStatusText(const wchar_t* text)
{
    if (Cancelled())
        return;
    const CString status = text ? text : L"";
    if (status == kSnapshotText) {
        SetItemText(IDC_MONITOR_STATUS, kSnapshotText);
        if (m_data.snapshotHook)
            m_data.snapshotHook();
    } else if (status == kInstallingText) {
        m_installing = true;
        ShowItem(IDC_MONITOR_PROGRESS, false);
        SetItemText(IDC_MONITOR_START, kStopMonitoringText);
        ShowItem(IDC_MONITOR_START, true);
        ShowItem(IDC_MONITOR_STATUS, false);
        SetIcon(IDI_INFORMATION);
        SetItemText(IDC_MONITOR_TEXT, kInstallingText);
        EnableSheetCancel(false);
        Repaint();
    } else if (status == kCollectingText) {
        m_installing = false;
        EnableSheetCancel(true);
        ShowItem(IDC_MONITOR_START, false);
        ShowItem(IDC_MONITOR_PROGRESS, true);
        SetIcon(IDI_WARNING);
        SetItemText(IDC_MONITOR_TEXT, kMonitorRunningAdviceText);
        SetItemText(IDC_MONITOR_STATUS, kCollectingText);
        ShowItem(IDC_MONITOR_STATUS, true);
        Repaint();
    } else {
        SetItemText(IDC_MONITOR_STATUS, status);
        Repaint();
    }
}

void CMonitorPP::ReportCopyFailure(DWORD error)
{
    if (Cancelled())
        return;
    CString status;
    status.Format(kCopyFailedFormat, FormatSystemErrorText(error).GetString());
    SetItemText(IDC_MONITOR_STATUS, status);
    // Shown for a while before the done state replaces it; a cancel cuts the wait short.
    if (StopEventHandle)
        ::WaitForSingleObject(StopEventHandle.Get(), kCopyFailureShowMs);
    else
        ::Sleep(kCopyFailureShowMs);
}

void CMonitorPP::ReportSnapshotFailure(DWORD error)
{
    // Nothing was captured yet: the list is as Start found it. Put back before Back is offered,
    // so that the user thread never sees it half restored.
    if (m_data.project)
        m_data.project->m_files = m_filesBeforeStart;
    if (Cancelled())
        return;
    m_snapshotFailed = true;
    CString text;
    text.Format(kSnapshotFailedFormat, FormatSystemErrorText(error).GetString());
    ShowItem(IDC_MONITOR_PROGRESS, false);
    ShowItem(IDC_MONITOR_STATUS, false);
    SetIcon(IDI_ERROR);
    SetItemText(IDC_MONITOR_TEXT, text);
    SetItemText(IDC_MONITOR_START, kStartMonitoringText);
    ShowItem(IDC_MONITOR_START, true);
    SetSheetButtons(PSWIZB_BACK);
    Repaint();
}

void CMonitorPP::ReportIncompleteChanges(DWORD)
{
    m_incomplete = true;
}

bool CMonitorPP::BeginInstallation()
{
    if (m_data.installationHook)
        m_data.installationHook();
    std::lock_guard<std::mutex> hold(m_stateLock);
    if (m_cancelled)
        return false;
    m_installing = true;
    m_stopCounts = true;
    return true;
}

void CMonitorPP::EndInstallation()
{
    {
        std::lock_guard<std::mutex> hold(m_stateLock);
        m_stopCounts = false;
    }
    ShowItem(IDC_MONITOR_START, false);
}

BOOL CMonitorPP::OnQueryCancel()
{
    if (!m_running)
        return CPropertyPage::OnQueryCancel();
    {
        // Decided together with BeginInstallation: either the setup program has not started and
        // never will, or it runs and the cancel is refused.
        std::lock_guard<std::mutex> hold(m_stateLock);
        // The setup program is running: its changes would be half recorded and the wizard gone.
        if (m_installing || m_cancelled)
            return FALSE;
        m_cancelled = true;
    }
    StopAndWaitForWorker();
    return TRUE;
}

void CMonitorPP::OnCancel()
{
    if (StopEventHandle)
        ::SetEvent(StopEventHandle.Get());
    CPropertyPage::OnCancel();
}

void CMonitorPP::StopAndWaitForWorker()
{
    m_cancelled = true;
    if (StopEventHandle)
        ::SetEvent(StopEventHandle.Get());
    if (!m_worker)
        return;
    HANDLE worker = m_worker.Get();
    for (;;) {
        const DWORD wait = ::MsgWaitForMultipleObjects(1, &worker, FALSE, INFINITE, QS_ALLINPUT);
        if (wait != WAIT_OBJECT_0 + 1)
            break;
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                // Handed on to the loop that owns it, once the worker is gone. Only what other
                // threads send is answered meanwhile (the worker's output lines among them);
                // nothing posted is dispatched once the program is leaving.
                (void)AfxWaitForHandleDispatchingSent(worker);
                ::PostQuitMessage(static_cast<int>(msg.wParam));
                m_worker.Reset();
                return;
            }
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
    m_worker.Reset();
}

LRESULT CMonitorPP::OnWizardBack()
{
    return m_data.back ? m_data.back() : CPropertyPage::OnWizardBack();
}

BOOL CMonitorPP::OnWizardFinish()
{
    // A repackaged project wraps no setup program.
    if (m_data.project)
        m_data.project->m_installerPath.Empty();
    return CPropertyPage::OnWizardFinish();
}

void CMonitorPP::ShowItem(int id, bool show)
{
    if (!Cancelled())
        ::ShowWindow(::GetDlgItem(m_hWnd, id), show ? SW_SHOW : SW_HIDE);
}

void CMonitorPP::SetItemText(int id, const wchar_t* text)
{
    if (!Cancelled())
        ::SetWindowTextW(::GetDlgItem(m_hWnd, id), text);
}

void CMonitorPP::SetIcon(const wchar_t* systemIcon)
{
    if (!Cancelled())
        ::SendDlgItemMessageW(m_hWnd, IDC_MONITOR_ICON, STM_SETICON,
                              reinterpret_cast<WPARAM>(::LoadIconW(nullptr, systemIcon)), 0);
}

void CMonitorPP::SetSheetButtons(DWORD flags)
{
    if (!Cancelled() && m_sheet)
        ::PostMessageW(m_sheet, PSM_SETWIZBUTTONS, 0, flags);
}

void CMonitorPP::EnableSheetCancel(bool enable)
{
    if (!Cancelled() && m_sheet)
        ::EnableWindow(::GetDlgItem(m_sheet, IDCANCEL), enable);
}

void CMonitorPP::Repaint()
{
    if (!Cancelled())
        ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}
