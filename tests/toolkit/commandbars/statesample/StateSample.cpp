// The saved-state sample: a frame with a menu bar and four toolbars that offers customisation
// (it handles the customize command), loads the command bars' state "CommandBars" when it is
// made and saves it when it closes. The state tests run it twice in one prefix.
//
// Switches (any combination, in this order of effect):
//   /arrange      docks "Second" left, floats "Third" at (320, 240), hides "Fourth" and moves
//                 the first button of "Standard" to the end of "Second"
//   /many         adds 60 hidden toolbars of the user's own, with 35 buttons of made-up captions
//                 each (a controls stream far over what the profile keeps)
//   /unsaveable   adds to "Second" a control whose class name is too long for a stream, so
//                 that writing the controls stream fails
//   /report PATH  writes what the frame shows to PATH (UTF-8 lines, see WriteReport)
//   /close        closes the frame (saving its state) once the above is done

#include "../barsample/BarSampleResource.h"

#include "toolkit/commandbars/XTPControl.h"
#include "toolkit/commandbars/XTPControlButton.h"
#include "toolkit/commandbars/XTPControls.h"
#include "toolkit/commandbars/XTPDockBar.h"
#include "toolkit/commandbars/XTPFrameWnd.h"
#include "toolkit/commandbars/XTPMenuBar.h"
#include "toolkit/commandbars/XTPToolBar.h"

#include "framework/window/WinApp.h"

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

constexpr int kSecondBarId = 201;
constexpr int kThirdBarId = 202;
constexpr int kFourthBarId = 203;
constexpr int kFirstOwnBarId = 1000;
constexpr int kOwnBars = 60;
constexpr int kOwnBarButtons = 35;
constexpr UINT kStateSampleWork = WM_APP + 71;

} // namespace

// A control that no stream can hold: an archive refuses class names over 64 characters.
class CStateSampleControlWhoseClassNameIsLongerThanAnyArchiveKeepsForIt : public CXTPControlButton {
    DECLARE_SERIAL(CStateSampleControlWhoseClassNameIsLongerThanAnyArchiveKeepsForIt)
};
IMPLEMENT_SERIAL(CStateSampleControlWhoseClassNameIsLongerThanAnyArchiveKeepsForIt, CXTPControlButton,
                 XTP_CONTROL_SCHEMA)

namespace {

std::string StateSampleUtf8(const wchar_t* text)
{
    std::string out;
    for (const wchar_t* c = text; c && *c; ++c)
        out += (*c >= 32 && *c < 127) ? static_cast<char>(*c) : '?';
    return out;
}

class CStateSampleFrame : public CXTPFrameWnd {
public:
    CString m_strCommandLine;

protected:
    int OnCreate(LPCREATESTRUCTW cs)
    {
        if (CXTPFrameWnd::OnCreate(cs) == -1 || !CreateCommandBars())
            return -1;
        CXTPCommandBars* bars = GetCommandBars();
        if (!bars->CreateMenuBar(L"Menu Bar", IDR_MAINFRAME))
            return -1;
        CXTPToolBar* standard = bars->CreateToolBar(L"Standard", xtpBarTop);
        if (!standard || !standard->LoadToolBarResource(IDR_MAINFRAME))
            return -1;
        static const UINT kIds[] = {ID_SAMPLE_ORPHAN, ID_SAMPLE_ALT};
        const struct {
            const wchar_t* title;
            int id;
        } others[] = {{L"Second", kSecondBarId}, {L"Third", kThirdBarId}, {L"Fourth", kFourthBarId}};
        for (const auto& other : others) {
            CXTPToolBar* bar = bars->CreateToolBar(other.title, xtpBarTop);
            if (!bar)
                return -1;
            bar->SetBarID(other.id);
            bar->BuildFromCommandIds(kIds, 2);
            bar->GetControls()->CreateOriginalControls();
        }
        LoadCommandBars(L"CommandBars");
        return 0;
    }

    void OnClose()
    {
        SaveCommandBars(L"CommandBars");
        CXTPFrameWnd::OnClose();
    }

    // Offering customisation is what makes the command bars keep the controls stream.
    void OnCustomize() {}

    LRESULT OnWork(WPARAM, LPARAM)
    {
        if (m_strCommandLine.Find(L"/arrange") >= 0)
            Arrange();
        if (m_strCommandLine.Find(L"/many") >= 0)
            AddOwnBars();
        if (m_strCommandLine.Find(L"/unsaveable") >= 0) {
            if (CXTPToolBar* second = GetCommandBars()->GetToolBarById(kSecondBarId))
                second->GetControls()->InsertAt(new CStateSampleControlWhoseClassNameIsLongerThanAnyArchiveKeepsForIt);
        }
        RecalcLayout();
        const int report = m_strCommandLine.Find(L"/report ");
        if (report >= 0) {
            CString path = m_strCommandLine.Mid(report + 8);
            const int end = path.Find(L' ');
            if (end >= 0)
                path = path.Left(end);
            WriteReport(path);
        }
        if (m_strCommandLine.Find(L"/close") >= 0)
            PostMessage(WM_CLOSE);
        return 0;
    }

    void Arrange()
    {
        CXTPCommandBars* bars = GetCommandBars();
        CXTPToolBar* second = bars->GetToolBarById(kSecondBarId);
        CXTPToolBar* third = bars->GetToolBarById(kThirdBarId);
        CXTPToolBar* fourth = bars->GetToolBarById(kFourthBarId);
        CXTPToolBar* standard = bars->GetToolBarById(IDR_MAINFRAME);
        if (!second || !third || !fourth || !standard)
            return;
        bars->DockCommandBarAt(second, xtpBarLeft);
        if (bars->FloatCommandBar(third) && third->CreateBarWindow(this, TRUE)) {
            third->RecalcLayout();
            third->SetWindowPos(nullptr, 320, 240, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        fourth->SetVisible(FALSE);
        if (CXTPControl* moved = standard->GetControls()->GetFirst()) {
            second->GetControls()->AddCopyOf(moved);
            standard->GetControls()->Remove(moved);
        }
        second->RecalcLayout();
        standard->RecalcLayout();
    }

    void AddOwnBars()
    {
        CXTPCommandBars* bars = GetCommandBars();
        unsigned seed = 12345;
        for (int i = 0; i < kOwnBars; ++i) {
            CString title;
            title.Format(L"Own %d", i);
            CXTPToolBar* bar = bars->CreateToolBar(title, xtpBarTop);
            if (!bar)
                return;
            bar->SetBarID(kFirstOwnBarId + i);
            bar->SetBuiltIn(FALSE);
            // Hidden first: a shown bar lays itself out again for every button added.
            bar->SetVisible(FALSE);
            for (int j = 0; j < kOwnBarButtons; ++j) {
                CXTPControl* control = bar->GetControls()->Add(xtpControlButton, 40000 + j);
                if (!control)
                    continue;
                // Letters that do not repeat, so that the stream does not compress away.
                wchar_t caption[25] = {};
                for (int k = 0; k < 24; ++k) {
                    seed = seed * 1103515245u + 12345u;
                    caption[k] = static_cast<wchar_t>(L'a' + (seed >> 16) % 26);
                }
                control->SetCaption(caption);
            }
        }
    }

    // One line per toolbar: "bar <id> <title> pos=<0..4> visible=<0|1> window=<0|1>
    // controls=<id,...> captions=<hash>" and, for a floating one, " rect=<l>,<t>,<r>,<b>"; then
    // one line per dock bar: "dock <side> <entries>" with the bar ids and 0 for row ends.
    void WriteReport(const CString& path)
    {
        FILE* file = _wfopen(path, L"wb");
        if (!file)
            return;
        CXTPCommandBars* bars = GetCommandBars();
        for (int i = 0; i < bars->GetCount(); ++i) {
            CXTPToolBar* bar = bars->GetAt(i);
            std::string ids;
            unsigned hash = 2166136261u;
            for (int j = 0; j < bar->GetControls()->GetCount(); ++j) {
                CXTPControl* control = bar->GetControls()->GetAt(j);
                if (control->IsTemporary())
                    continue;
                ids += (ids.empty() ? "" : ",") + std::to_string(control->GetID());
                for (char c : StateSampleUtf8(control->GetCaption()))
                    hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
            }
            std::fprintf(file, "bar %d %s pos=%d visible=%d window=%d controls=%s captions=%08x", bar->GetBarID(),
                         StateSampleUtf8(bar->GetTitle()).c_str(), bar->GetPosition(), bar->IsVisible() ? 1 : 0,
                         bar->GetSafeHwnd() ? 1 : 0, ids.c_str(), hash);
            if (bar->IsFloating() && bar->GetSafeHwnd()) {
                CRect rect;
                bar->GetWindowRect(&rect);
                std::fprintf(file, " rect=%ld,%ld,%ld,%ld", rect.left, rect.top, rect.right, rect.bottom);
            }
            std::fprintf(file, "\n");
        }
        for (int side = 0; side < 4; ++side) {
            CXTPDockBar* dock = bars->GetDockBar(side);
            std::string entries;
            for (int i = 0; dock && i < dock->GetEntryCount(); ++i) {
                CXTPToolBar* entry = dock->GetEntry(i);
                entries += (i ? "," : "") + std::to_string(entry ? entry->GetBarID() : 0);
            }
            std::fprintf(file, "dock %d %s\n", side, entries.c_str());
        }
        std::fclose(file);
    }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CStateSampleFrame, CXTPFrameWnd)
    ON_WM_CREATE()
    ON_WM_CLOSE()
    ON_COMMAND(XTP_ID_CUSTOMIZE, OnCustomize)
    ON_MESSAGE(kStateSampleWork, OnWork)
END_MESSAGE_MAP()

class CStateSampleApp : public CWinApp {
public:
    CStateSampleApp() : CWinApp(L"StateSample") {}
    BOOL InitInstance() override
    {
        SetRegistryKey(BARSAMPLE_REGISTRY_KEY);
        auto* frame = new CStateSampleFrame;
        frame->m_strCommandLine = m_lpCmdLine ? m_lpCmdLine : L"";
        if (!frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW))
            return FALSE;
        m_pMainWnd = frame;
        frame->SetWindowText(L"State Sample");
        frame->SetWindowPos(nullptr, 0, 0, 800, 600, SWP_NOZORDER | SWP_NOACTIVATE);
        frame->ShowWindow(SW_SHOW);
        frame->UpdateWindow();
        frame->PostMessage(kStateSampleWork);
        return TRUE;
    }
};

CStateSampleApp theApp;

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int show)
{
    return AfxWinMain(instance, previous, commandLine, show);
}
