#include "tests/hostile/docking/HostileDockingLoader.h"

#include "tests/hostile/HostileRecordingArchive.h"

#include "toolkit/docking/XTPDockingPane.h"
#include "toolkit/docking/XTPDockingPaneAutoHidePanel.h"
#include "toolkit/docking/XTPDockingPaneLayout.h"
#include "toolkit/docking/XTPDockingPaneManager.h"
#include "toolkit/foundation/XTPPropExchangeArchive.h"
#include "toolkit/foundation/XTPPropExchangeXMLNode.h"

#include "framework/Archive.h"
#include "framework/File.h"
#include "framework/window/Wnd.h"

#include <objbase.h>

#include <memory>
#include <string>
#include <vector>

namespace hostile {

namespace {

const wchar_t kLayoutName[] = L"HostileDocking";
const CRect kFrame(0, 0, 640, 480);

// A frame of its own for each load: a popup window with a manager installed and the arrangement
// the seeds were saved from.
struct Frame {
    CWnd site;
    std::unique_ptr<CXTPDockingPaneManager> manager;

    ~Frame()
    {
        // The panes' windows and the floating frames go with the manager, before its site.
        manager.reset();
        if (site.GetSafeHwnd())
            site.DestroyWindow();
    }
};

// Docked panes at three sides, a group of two tabs, a floating pane, an auto-hidden one and one in
// a side panel.
bool MakeFrame(Frame& frame)
{
    static const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    (void)com;
    ProfileApp();
    if (!frame.site.CreateEx(0, L"STATIC", L"hostile docking", WS_POPUP | WS_CLIPCHILDREN, kFrame, nullptr, 0))
        return false;
    frame.manager = std::make_unique<CXTPDockingPaneManager>();
    CXTPDockingPaneManager& manager = *frame.manager;
    if (!manager.InstallInFrame(&frame.site))
        return false;
    CXTPDockingPane* left = manager.CreatePane(21, CRect(0, 0, 180, 120), xtpPaneDockLeft);
    CXTPDockingPane* tab = manager.CreatePane(22, CRect(0, 0, 180, 120), xtpPaneDockLeft);
    CXTPDockingPane* bottom = manager.CreatePane(23, CRect(0, 0, 200, 110), xtpPaneDockBottom);
    CXTPDockingPane* right = manager.CreatePane(24, CRect(0, 0, 150, 120), xtpPaneDockRight);
    CXTPDockingPane* beside = manager.CreatePane(25, CRect(0, 0, 150, 100), xtpPaneDockBottom, right);
    CXTPDockingPane* floating = manager.CreatePane(26, CRect(0, 0, 160, 120), xtpPaneDockTop);
    CXTPDockingPane* hidden = manager.CreatePane(27, CRect(0, 0, 140, 120), xtpPaneDockRight);
    CXTPDockingPane* side = manager.CreatePane(28, CRect(0, 0, 140, 120), xtpPaneDockTop);
    if (!left || !tab || !bottom || !right || !beside || !floating || !hidden || !side)
        return false;
    manager.AttachPane(tab, left);
    if (!manager.FloatPane(floating, CRect(300, 200, 460, 330)))
        return false;
    manager.HidePane(hidden);
    if (!manager.CreateSidePanel(side, xtpPaneDockRight, CRect(0, 0, 140, 200)))
        return false;
    return true;
}

// Lays the site's client area out as a frame does, every window moved in one batch; answers the
// view's rectangle.
CRect LayOut(Frame& frame)
{
    AFX_SIZEPARENTPARAMS params;
    ::GetClientRect(frame.site.GetSafeHwnd(), &params.rect);
    params.hDWP = ::BeginDeferWindowPos(8);
    frame.manager->GetLayout()->RecalcLayout(&frame.site, CRect(params.rect), &params);
    ::EndDeferWindowPos(params.hDWP);
    return params.rect;
}

bool IsWithin(const CRect& rect, const CRect& bounds)
{
    return rect.left >= bounds.left && rect.top >= bounds.top && rect.right <= bounds.right &&
           rect.bottom <= bounds.bottom && rect.left <= rect.right && rect.top <= rect.bottom;
}

std::string RectText(const CRect& rect)
{
    return "(" + std::to_string(rect.left) + ", " + std::to_string(rect.top) + ", " + std::to_string(rect.right) +
           ", " + std::to_string(rect.bottom) + ")";
}

// Slides out every pane of the layout's auto-hide panels, one at a time, and answers where a
// window came out beyond the frame; empty when none did. The windows are closed again (a closed
// one ends with its last message, pumped here).
std::string SlidOutProblems(Frame& frame, CXTPDockingPaneLayout* layout)
{
    std::string problem;
    for (int side = 0; side < 4; ++side) {
        CXTPDockingPaneAutoHidePanel* panel = layout->m_wndPanels[side];
        if (!panel)
            continue;
        // The panes first: sliding one out or in may change the panel's tab groups.
        std::vector<int> ids;
        const auto& groups = panel->GetTabGroups();
        for (int i = 0; i < groups.GetSize(); ++i) {
            for (int j = 0; j < groups.GetAt(i)->GetItemCount(); ++j) {
                if (auto* pane = reinterpret_cast<CXTPDockingPane*>(groups.GetAt(i)->GetItem(j)->GetData()))
                    ids.push_back(pane->GetID());
            }
        }
        for (int id : ids) {
            // (looked up again each time: what a slide does to the frame's layout may end the panel)
            panel = layout->m_wndPanels[side];
            CXTPDockingPane* pane = frame.manager->FindPaneById(id);
            if (!panel || !pane)
                continue;
            panel->ShowSlideOut(pane, FALSE);
            if (CXTPDockingPaneAutoHideWnd* out = panel->GetActiveWnd()) {
                const CRect full = out->GetFullRect();
                if (problem.empty() && !IsWithin(full, kFrame))
                    problem = "pane " + std::to_string(id) + " slid out to " + RectText(full);
            }
            panel->CloseSlideOut(FALSE);
        }
    }
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return problem;
}

// What is wrong with the frame once a loaded layout is applied and laid out; empty when nothing.
std::string LaidOutProblems(Frame& frame, CXTPDockingPaneLayout* layout)
{
    std::vector<XTP_DOCKINGPANE_ROOM> rooms;
    const CRect measured = layout->MeasureRoom(&frame.site, kFrame, &rooms);
    if (!IsWithin(measured, kFrame))
        return "the measured view is at " + RectText(measured);
    for (const XTP_DOCKINGPANE_ROOM& room : rooms) {
        if (room.szRoom.cx < 0 || room.szRoom.cy < 0 || room.szRoom.cx > XTP_DOCKINGPANE_MAX_EXTENT ||
            room.szRoom.cy > XTP_DOCKINGPANE_MAX_EXTENT)
            return "a pane's room is " + std::to_string(room.szRoom.cx) + " x " + std::to_string(room.szRoom.cy);
    }
    frame.manager->ApplyLayout(layout);
    if (!frame.manager->GetLayout() || !frame.manager->GetLayout()->IsValid())
        return "the applied layout is not valid";
    const CRect view = LayOut(frame);
    if (!IsWithin(view, kFrame))
        return "the view is at " + RectText(view);
    HWND site = frame.site.GetSafeHwnd();
    for (HWND child = ::GetWindow(site, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        CRect rect;
        ::GetWindowRect(child, &rect);
        ::MapWindowPoints(HWND_DESKTOP, site, reinterpret_cast<LPPOINT>(&rect), 2);
        if (!IsWithin(rect, kFrame)) {
            wchar_t name[64] = {};
            ::GetClassNameW(child, name, 64);
            return "a " + Utf8(name) + " window is at " + RectText(rect);
        }
    }
    CXTPDockingPaneLayout* applied = frame.manager->GetLayout();
    // Each auto-hidden pane slid out in turn: its window takes its size from the pane's stored
    // size and limits, and must stay inside the frame as the docked ones do.
    const std::string slid = SlidOutProblems(frame, applied);
    if (!slid.empty())
        return slid;
    for (CXTPDockingPaneBase* node : applied->GetObjects()) {
        const int type = node->GetType();
        if ((type == xtpPaneTypeTabbedContainer || type == xtpPaneTypeSplitterContainer) &&
            applied->m_pTopContainer->ContainsPane(node) && !IsWithin(node->GetPaneWindowRect(), kFrame))
            return "a docked node is at " + RectText(node->GetPaneWindowRect());
    }
    // Saving what was applied walks the whole tree again, as the program does when it closes.
    auto* store = new CXTPPropExchangeXMLNode(FALSE, nullptr, L"Layout");
    CXTPPropExchangeSection px(store);
    auto* copy = new CXTPDockingPaneLayout(frame.manager.get());
    frame.manager->CopyLayoutTo(copy);
    const BOOL saved = copy->DoPropExchange(px.Get());
    copy->InternalRelease();
    if (!saved)
        return "the applied layout cannot be saved";
    return {};
}

// The frame's arrangement in words: each pane's id and where it is, for telling whether a failed
// load left it alone.
std::string Arrangement(CXTPDockingPaneManager& manager)
{
    std::string text;
    for (const XTP_DOCKINGPANE_INFO& info : manager.GetLayout()->GetPaneList()) {
        CXTPDockingPaneBase* holder = info.pPane ? info.pPane->GetContainer() : nullptr;
        text += std::to_string(info.pPane ? info.pPane->GetID() : -1) + ":" +
                std::to_string(holder ? holder->GetType() : -1) + " ";
    }
    return text;
}

// The layout a frame's manager has now, as saved text: equal texts are equal arrangements.
std::string LayoutText(CXTPDockingPaneManager& manager)
{
    auto* store = new CXTPPropExchangeXMLNode(FALSE, nullptr, L"Layout");
    CXTPPropExchangeSection px(store);
    auto* copy = new CXTPDockingPaneLayout(&manager);
    manager.CopyLayoutTo(copy);
    const BOOL saved = copy->DoPropExchange(px.Get());
    copy->InternalRelease();
    return saved ? Utf8(store->GetXML(FALSE).GetString()) : std::string();
}

// The frame the loads go into, made once (its windows cost most of a load's time): each load is
// still a fresh layout read into a live frame, which a refused load leaves as it was; after one
// that was applied, or any fault, the frame's own first layout is applied again, and a frame
// that does not come back to it exactly is made anew.
class LiveFrame {
public:
    Frame* Ready()
    {
        if (m_frame && m_touched) {
            m_touched = false;
            m_frame->manager->ApplyLayout(m_first);
            if (LayoutText(*m_frame->manager) != m_firstText)
                Drop();
        }
        if (!m_frame) {
            auto frame = std::make_unique<Frame>();
            if (!MakeFrame(*frame))
                return nullptr;
            m_first = new CXTPDockingPaneLayout(frame->manager.get());
            frame->manager->CopyLayoutTo(m_first);
            m_firstText = LayoutText(*frame->manager);
            m_frame = std::move(frame);
        }
        return m_frame.get();
    }
    // The last load changed the frame (or may have).
    void Touched() { m_touched = true; }

private:
    void Drop()
    {
        if (m_first)
            m_first->InternalRelease();
        m_first = nullptr;
        m_frame.reset();
    }

    std::unique_ptr<Frame> m_frame;
    CXTPDockingPaneLayout* m_first = nullptr; // one reference
    std::string m_firstText;
    bool m_touched = false;
};

// Kept to the end of the process: its windows go with the process.
LiveFrame& TheLiveFrame()
{
    static LiveFrame* live = new LiveFrame;
    return *live;
}

enum class Store { Xml, Registry, Archive };

// The seeds of the registry store alone, or of all three stores.
std::vector<Seed> MakeSeeds(bool registryOnly)
{
    Frame frame;
    if (!MakeFrame(frame))
        return {};
    // (a layout starts with one reference, given back by InternalRelease)
    std::unique_ptr<CXTPDockingPaneLayout, void (*)(CXTPDockingPaneLayout*)> layout(
        new CXTPDockingPaneLayout(frame.manager.get()), [](CXTPDockingPaneLayout* l) { l->InternalRelease(); });
    frame.manager->CopyLayoutTo(layout.get());
    std::vector<Seed> seeds;


    Seed xml;
    xml.name = "docking layout as XML";
    xml.form = Form::Text;
    {
        auto* store = new CXTPPropExchangeXMLNode(FALSE, nullptr, L"Layout");
        CXTPPropExchangeSection px(store);
        if (!layout->DoPropExchange(px.Get()))
            return {};
        const std::string text = Utf8(store->GetXML(FALSE).GetString());
        xml.bytes.assign(text.begin(), text.end());
    }
    seeds.push_back(std::move(xml));

    Seed stream;
    stream.name = "docking layout as an archive stream";
    stream.form = Form::Binary;
    {
        CMemFile file;
        CArchive archive(&file, CArchive::store);
        {
            CRecordingArchive px(archive, stream.map);
            if (!layout->DoPropExchange(&px))
                return {};
        }
        archive.Close();
        stream.bytes = file.Data();
    }
    seeds.push_back(std::move(stream));

    Seed registry;
    registry.name = "docking layout in the registry";
    registry.form = Form::Text;
    layout->SaveToProfile(kLayoutName);
    const std::wstring key = ProfileKey() + L"\\DockingPaneLayouts\\" + kLayoutName;
    const std::string exported = ExportRegistryXml(HKEY_CURRENT_USER, key.c_str());
    if (exported.empty())
        return {};
    registry.bytes.assign(exported.begin(), exported.end());
    if (registryOnly)
        return {registry};
    seeds.push_back(std::move(registry));
    return seeds;
}

Result LoadInto(Frame& frame, const Seed& seed, const std::vector<uint8_t>& bytes);

Result Load(const Seed& seed, const std::vector<uint8_t>& bytes)
{
    Frame* frame = TheLiveFrame().Ready();
    if (!frame)
        return Result::Fault("the frame could not be made");
    const Result result = LoadInto(*frame, seed, bytes);
    if (result.kind != Result::kRefused)
        TheLiveFrame().Touched();
    return result;
}

Result LoadInto(Frame& frame, const Seed& seed, const std::vector<uint8_t>& bytes)
{
    const Store store = seed.form == Form::Binary                    ? Store::Archive
                        : seed.name.find("registry") != std::string::npos ? Store::Registry
                                                                          : Store::Xml;
    const std::string before = Arrangement(*frame.manager);
    const long nodesBefore = CXTPDockingPaneBase::GetLiveNodeCount();
    const std::wstring key = ProfileKey() + L"\\DockingPaneLayouts\\" + kLayoutName;
    std::string registryBefore;
    if (store == Store::Registry) {
        ImportRegistryXml(HKEY_CURRENT_USER, key.c_str(), bytes);
        registryBefore = ExportRegistryXml(HKEY_CURRENT_USER, ProfileKey().c_str());
    }

    auto* layout = new CXTPDockingPaneLayout(frame.manager.get());
    BOOL loaded = FALSE;
    double ms = 0;
    if (store == Store::Xml) {
        auto* xml = new CXTPPropExchangeXMLNode(TRUE, nullptr, L"Layout");
        CXTPPropExchangeSection px(xml);
        const std::string text(bytes.begin(), bytes.end());
        const double start = Milliseconds();
        loaded = xml->LoadFromString(text.c_str()) && layout->DoPropExchange(px.Get());
        ms = Milliseconds() - start;
    } else if (store == Store::Registry) {
        const double start = Milliseconds();
        loaded = layout->LoadFromProfile(kLayoutName);
        ms = Milliseconds() - start;
    } else {
        std::vector<uint8_t> data = bytes;
        CMemFile file(data.data(), static_cast<UINT>(data.size()));
        CArchive archive(&file, CArchive::load);
        const double start = Milliseconds();
        layout->Serialize(archive);
        loaded = layout->IsValid();
        ms = Milliseconds() - start;
    }

    if (store == Store::Registry && ExportRegistryXml(HKEY_CURRENT_USER, ProfileKey().c_str()) != registryBefore) {
        layout->InternalRelease();
        return Result::Fault("the load wrote to the registry");
    }
    if (!loaded || !layout->IsValid()) {
        layout->InternalRelease();
        if (CXTPDockingPaneBase::GetLiveNodeCount() != nodesBefore)
            return Result::Fault("a failed load left " +
                                 std::to_string(CXTPDockingPaneBase::GetLiveNodeCount() - nodesBefore) + " nodes");
        if (Arrangement(*frame.manager) != before)
            return Result::Fault("a failed load changed the frame's panes");
        return Result::Refused().Took(ms);
    }
    const std::string problems = LaidOutProblems(frame, layout);
    layout->InternalRelease();
    if (!problems.empty())
        return Result::Fault(problems);
    return Result::Loaded().Took(ms);
}

} // namespace

Loader DockingLoader()
{
    Loader loader;
    loader.name = "docking";
    loader.makeSeeds = [] { return MakeSeeds(false); };
    loader.load = Load;
    return loader;
}

Loader DockingRegistryLoader()
{
    Loader loader;
    loader.name = "docking registry";
    loader.makeSeeds = [] { return MakeSeeds(true); };
    loader.load = Load;
    return loader;
}

} // namespace hostile
