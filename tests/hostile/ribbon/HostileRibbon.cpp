#include "tests/hostile/ribbon/HostileRibbon.h"

#include "tests/hostile/HostileRecordingArchive.h"
#include "tests/hostile/commandbars/HostileCommandBars.h"

#include "toolkit/commandbars/XTPCommandBars.h"
#include "toolkit/commandbars/XTPControl.h"
#include "toolkit/commandbars/XTPControlComboBox.h"
#include "toolkit/commandbars/XTPControls.h"
#include "toolkit/commandbars/XTPFrameWnd.h"
#include "toolkit/foundation/XTPImageManager.h"
#include "toolkit/foundation/XTPPropExchangeXMLNode.h"
#include "toolkit/ribbon/XTPRibbonBar.h"
#include "toolkit/ribbon/XTPRibbonControls.h"
#include "toolkit/ribbon/XTPRibbonGroup.h"
#include "toolkit/ribbon/XTPRibbonTab.h"
#include "toolkit/themes/XTPPaintManager.h"

#include "framework/Archive.h"

#include <algorithm>
#include <memory>

namespace hostile {

namespace {

constexpr wchar_t kProfileName[] = L"CommandBars";
constexpr int kRibbonBarId = 1;
// The widths every tab is laid out at: wide, narrow enough to reduce groups, and a sliver.
constexpr int kLayoutWidths[] = {1200, 420, 60};

// The frame: command bars on the default theme with a customisable ribbon.
class CHostileRibbonFrame : public CXTPFrameWnd {
public:
    static CHostileRibbonFrame* Make()
    {
        ProfileApp();
        auto* frame = new CHostileRibbonFrame;
        if (!frame->Create(nullptr, L"Hostile ribbon", WS_OVERLAPPEDWINDOW, CRect(0, 0, 900, 600)))
            return nullptr;
        frame->ShowWindow(SW_SHOWNOACTIVATE);
        return frame;
    }
    CXTPRibbonBar* Ribbon() const
    {
        CXTPCommandBars* bars = GetCommandBars();
        for (int i = 0; bars && i < bars->GetCount(); ++i)
            if (auto* ribbon = dynamic_cast<CXTPRibbonBar*>(bars->GetAt(i)))
                return ribbon;
        return nullptr;
    }
    // A tab added, a group renamed, a command put on the quick-access toolbar: a changed ribbon,
    // which the command bars save.
    void Customize()
    {
        CXTPRibbonBar* ribbon = Ribbon();
        if (!ribbon)
            return;
        CXTPRibbonTab* tab = ribbon->AddTab(L"&Mine", 9);
        if (CXTPRibbonGroup* group = tab ? tab->GetGroups()->Add(L"Own", 90) : nullptr) {
            group->Add(xtpControlButton, kHostileRibbonFirstCommand + 90, L"Own button");
            group->Add(xtpControlComboBox, kHostileRibbonFirstCommand + 91, L"Own combo");
        }
        if (CXTPRibbonTab* first = ribbon->GetTab(0))
            if (CXTPRibbonGroup* group = first->GetGroups()->GetAt(0))
                group->SetCaption(L"Renamed");
    }

protected:
    int OnCreate(LPCREATESTRUCTW cs)
    {
        if (CXTPFrameWnd::OnCreate(cs) == -1 || !CreateCommandBars())
            return -1;
        CXTPCommandBars* bars = GetCommandBars();
        CXTPPaintManager* theme = CreatePaintTheme(xtpThemeDefault);
        bars->SetPaintManager(theme);
        theme->InternalRelease();
        // The image manager outlives the frame (the process shares one): its icons are put in by
        // the first frame only, so that each load is timed on the ribbon, not on icons made again.
        HICON icon = ::LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
        CXTPImageManager* images = bars->ResolveImageManager();
        for (int i = 0; i < 100; ++i) {
            const UINT id = static_cast<UINT>(kHostileRibbonFirstCommand + i);
            if (images->HasIcon(id, 16) && images->HasIcon(id, 32))
                continue;
            images->SetIcon(icon, id, 16, 16);
            images->SetIcon(icon, id, 32, 32);
        }
        auto* ribbon = new CXTPRibbonBar;
        ribbon->SetCommandBars(bars);
        if (!bars->AddToolBar(ribbon, L"Ribbon", xtpBarTop))
            return -1;
        ribbon->SetBarID(kRibbonBarId);
        ribbon->SetCustomizable(TRUE);
        Build(ribbon);
        ribbon->GetControls()->CreateOriginalControls();
        LoadCommandBars(kProfileName);
        return 0;
    }
    void OnClose()
    {
        SaveCommandBars(kProfileName);
        CXTPFrameWnd::OnClose();
    }
    void OnCustomize() {}
    DECLARE_MESSAGE_MAP()

private:
    static void Build(CXTPRibbonBar* ribbon)
    {
        ribbon->AddSystemButton(kHostileRibbonFirstCommand + 99);
        int id = kHostileRibbonFirstCommand;
        CXTPRibbonTab* home = ribbon->AddTab(L"&Home", 1);
        CXTPRibbonGroup* clipboard = home->GetGroups()->Add(L"Clipboard", 10);
        clipboard->Add(xtpControlButton, id++, L"Paste");
        clipboard->Add(xtpControlSplitButtonPopup, id++, L"Cut");
        clipboard->Add(xtpControlButtonPopup, id++, L"Copy");
        CXTPRibbonGroup* font = home->GetGroups()->Add(L"Font", 11);
        font->SetControlsGrouping(TRUE);
        for (int i = 0; i < 5; ++i)
            font->Add(xtpControlButton, id++, L"Style");
        CXTPRibbonGroup* find = home->GetGroups()->Add(L"Find", 12);
        if (auto* combo = dynamic_cast<CXTPControlComboBox*>(find->Add(xtpControlComboBox, id++, L"Look in:"))) {
            combo->AddString(L"Here");
            combo->AddString(L"There");
        }
        find->Add(xtpControlEdit, id++, L"Find:");
        find->Add(xtpControlCheckBox, id++, L"Match case");
        find->Add(xtpControlLabel, id++, L"Label");
        CXTPRibbonGroup* gallery = home->GetGroups()->Add(L"Gallery", 13);
        gallery->Add(xtpControlGallery, id++, L"Shapes");
        CXTPRibbonTab* view = ribbon->AddTab(L"&View", 2);
        CXTPRibbonGroup* show = view->GetGroups()->Add(L"Show", 20);
        for (int i = 0; i < 8; ++i)
            show->Add(xtpControlButton, id++, i % 2 ? L"Large view command" : L"Small");
        CXTPRibbonTab* tools = ribbon->AddTab(L"&Tools", 3);
        tools->SetContextColor(1);
        tools->SetContextCaption(L"Picture");
        tools->GetGroups()->Add(L"Arrange", 30)->Add(xtpControlPopup, id++, L"Align");
        if (CXTPControl* paste = clipboard->GetAt(0))
            ribbon->AddQuickAccessCopy(paste);
    }

    CXTPRibbonBar* m_pRibbon = nullptr;
};

BEGIN_MESSAGE_MAP(CHostileRibbonFrame, CXTPFrameWnd)
    ON_WM_CREATE()
    ON_WM_CLOSE()
    ON_COMMAND(XTP_ID_CUSTOMIZE, OnCustomize)
END_MESSAGE_MAP()

void Pump()
{
    MSG message;
    for (int i = 0; i < 10000 && ::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE); ++i) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

void Close(CHostileRibbonFrame* frame)
{
    const HWND window = frame->GetSafeHwnd();
    if (::IsWindow(window))
        ::SendMessageW(window, WM_CLOSE, 0, 0);
    Pump();
    if (::IsWindow(window))
        ::DestroyWindow(window);
}

std::vector<uint8_t> Bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// The frame laid out and painted, each tab of its ribbon selected and laid out at a few widths and
// painted. The first thing wrong, or empty.
std::string CheckFrame(CHostileRibbonFrame* frame)
{
    CXTPRibbonBar* ribbon = frame->Ribbon();
    if (!ribbon || !ribbon->GetSafeHwnd())
        return "the ribbon is gone";
    frame->RecalcLayout();
    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 64, 64);
    ::ReleaseDC(nullptr, screen);
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    for (int t = 0; t < ribbon->GetTabCount() && t < 64; ++t) {
        ribbon->SetSelectedTab(ribbon->GetTab(t));
        for (int width : kLayoutWidths) {
            const CSize size = ribbon->CalcDockedSize(width, xtpLayoutCommit | xtpLayoutHorz);
            if (size.cx < 0 || size.cy < 0 || size.cy > 32767)
                return "the ribbon lays out " + std::to_string(size.cx) + " x " + std::to_string(size.cy);
            ::SendMessageW(ribbon->GetSafeHwnd(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT);
        }
    }
    ::SelectObject(memory, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    frame->RecalcLayout();
    ::RedrawWindow(frame->GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    return std::string();
}

// The ribbon as text: what changed when a state loaded.
std::string Signature(CHostileRibbonFrame* frame)
{
    std::string text;
    CXTPRibbonBar* ribbon = frame->Ribbon();
    for (int t = 0; ribbon && t < ribbon->GetTabCount(); ++t) {
        CXTPRibbonTab* tab = ribbon->GetTab(t);
        text += "tab " + Utf8(tab->GetCaption().GetString()) + ":";
        for (int g = 0; g < tab->GetGroups()->GetCount(); ++g)
            text += " " + Utf8(tab->GetGroups()->GetAt(g)->GetCaption().GetString()) + "/" +
                    std::to_string(tab->GetGroups()->GetAt(g)->GetCount());
        text += "\n";
    }
    return text;
}

// Everything the load left that the user sees, as text (for comparing two builds' loads): the
// ribbon's tabs, groups and their controls, its quick-access commands, and the frame's toolbars.
std::string LoadedState(CHostileRibbonFrame* frame)
{
    std::string text;
    const auto describe = [](CXTPControl* control) {
        return " [" + std::to_string(control->GetType()) + " " + std::to_string(control->GetID()) + " '" +
               Utf8(control->GetCaption().GetString()) + "' " + std::to_string(control->GetFlags()) + " " +
               std::to_string(control->GetHideFlags()) + " " + std::to_string(control->GetBeginGroup()) + "]";
    };
    if (CXTPCommandBars* bars = frame->GetCommandBars()) {
        for (int i = 0; i < bars->GetCount(); ++i) {
            CXTPToolBar* bar = bars->GetAt(i);
            CRect rect;
            if (bar->GetSafeHwnd())
                bar->GetWindowRect(&rect);
            text += "toolbar " + std::to_string(bar->GetBarID()) + " " + bar->GetRuntimeClass()->m_lpszClassName +
                    " visible " + std::to_string(bar->IsVisible()) + " position " + std::to_string(bar->GetPosition()) +
                    " window " + std::to_string(rect.left) + "," + std::to_string(rect.top) + "," +
                    std::to_string(rect.right) + "," + std::to_string(rect.bottom) + "\n";
        }
    }
    CXTPRibbonBar* ribbon = frame->Ribbon();
    if (!ribbon)
        return text + "no ribbon\n";
    text += "minimised " + std::to_string(ribbon->IsMinimized()) + "\n";
    for (int t = 0; t < ribbon->GetTabCount(); ++t) {
        CXTPRibbonTab* tab = ribbon->GetTab(t);
        text += "tab " + std::to_string(tab->GetID()) + " '" + Utf8(tab->GetCaption().GetString()) + "' visible " +
                std::to_string(tab->IsVisible()) + "\n";
        for (int g = 0; g < tab->GetGroups()->GetCount(); ++g) {
            CXTPRibbonGroup* group = tab->GetGroups()->GetAt(g);
            text += " group " + std::to_string(group->GetID()) + " '" + Utf8(group->GetCaption().GetString()) + "':";
            for (int c = 0; c < group->GetCount(); ++c)
                text += describe(group->GetAt(c));
            text += "\n";
        }
    }
    if (CXTPControls* quick = ribbon->GetQuickAccessControls()) {
        text += "quick access:";
        for (int i = 0; i < quick->GetCount(); ++i)
            text += describe(quick->GetAt(i));
        text += "\n";
    }
    return text;
}

// Creates a frame over the profile in the registry now (the XML state, when given, then goes into
// its ribbon), checks it and closes it.
Result LoadAndCheck(const std::vector<uint8_t>* xml, const RibbonCheck& check = {})
{
    static const std::string fresh = [] {
        ::RegDeleteTreeW(HKEY_CURRENT_USER, ProfileKey().c_str());
        CHostileRibbonFrame* frame = CHostileRibbonFrame::Make();
        const std::string text = frame ? Signature(frame) : std::string();
        if (frame)
            frame->DestroyWindow();
        Pump();
        return text;
    }();
    const std::string before = ExportCommandBarsProfile();
    AnswerQuestions answers;
    // The load is the frame's creation (which loads the profile), the state read into its ribbon,
    // and the first layout and paint, as the command bars' loader takes it. The checks of every
    // tab at several widths that follow are the harness's own work: untimed.
    const double started = Milliseconds();
    CHostileRibbonFrame* frame = CHostileRibbonFrame::Make();
    if (!frame)
        return Result::Fault("the frame could not be made");
    if (xml) {
        CXTPRibbonBar* ribbon = frame->Ribbon();
        const std::string text(xml->begin(), xml->end());
        try {
            auto* store = new CXTPPropExchangeXMLNode(TRUE, nullptr, L"Ribbon");
            CXTPPropExchangeSection px(store);
            if (ribbon && store->LoadFromString(text.c_str()))
                ribbon->ExchangeProperties(px.Get());
        } catch (const CException&) {
            // a state that does not read back: the ribbon keeps what it read
        }
        if (ribbon)
            ribbon->SetCustomizable(TRUE);
    }
    frame->RecalcLayout();
    ::RedrawWindow(frame->GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    const double ms = Milliseconds() - started;
    std::string fault = CheckFrame(frame);
    if (fault.empty() && check)
        fault = check(frame->Ribbon());
    if (ExportCommandBarsProfile() != before)
        fault = "the load wrote to the registry";
    const bool changed = Signature(frame) != fresh;
    const std::string loaded = LoadedState(frame);
    Close(frame);
    if (!fault.empty())
        return Result::Fault(fault).Took(ms).Left(loaded);
    return (changed ? Result::Loaded() : Result::Refused()).Took(ms).Left(loaded);
}

// The XML state with a chain of control tabs in its first group's controls, each holding a tab whose
// one group holds the next: the nesting a group's stored control allows, which the state must
// bound. Deep enough to pass any sane bound, shallow enough for the XML parser's own.
std::string WithNestedControlTabs(const std::string& xml, int levels, bool numbered = true)
{
    const size_t group = xml.find("<Group ");
    const size_t controls = group == std::string::npos ? group : xml.find("<Controls", group);
    const size_t end = controls == std::string::npos ? controls : xml.find('>', controls);
    if (end == std::string::npos)
        return std::string();
    std::string open;
    std::string close;
    for (int i = 0; i < levels; ++i) {
        open += "<Control Class=\"CXTPRibbonControlTab\"><Tab Class=\"CXTPRibbonTab\" Caption=\"Nested" +
                (numbered ? " " + std::to_string(i) : std::string()) +
                "\"><Groups><Group Class=\"CXTPRibbonGroup\"><Controls>";
        close = "</Controls></Group></Groups></Tab></Control>" + close;
    }
    std::string text = xml;
    if (xml[end - 1] == '/')
        text.replace(end - 1, 2, ">" + open + close + "</Controls>");
    else
        text.insert(end + 1, open + close);
    return text;
}

} // namespace

RibbonState MakeRibbonState()
{
    RibbonState state;
    ::RegDeleteTreeW(HKEY_CURRENT_USER, ProfileKey().c_str());
    CHostileRibbonFrame* frame = CHostileRibbonFrame::Make();
    if (!frame)
        return state;
    frame->Customize();
    frame->RecalcLayout();
    Pump();
    state.stream = RecordControlsStream(frame->GetCommandBars(), state.map);
    if (CXTPRibbonBar* ribbon = frame->Ribbon()) {
        auto* xml = new CXTPPropExchangeXMLNode(FALSE, nullptr, L"Ribbon");
        CXTPPropExchangeSection px(xml);
        ribbon->ExchangeProperties(px.Get());
        state.xml = Utf8(xml->GetXML(TRUE).GetString());
    }
    Close(frame);
    state.profile = ExportCommandBarsProfile();
    return state;
}

int NestedControlTabLevels(CXTPRibbonBar* ribbon, const std::function<void(CXTPRibbonControlTab*)>& each)
{
    int levels = 0;
    CXTPRibbonGroup* group = ribbon && ribbon->GetTabCount() > 0 && ribbon->GetTab(0)->GetGroups()->GetCount() > 0
                                 ? ribbon->GetTab(0)->GetGroups()->GetAt(0)
                                 : nullptr;
    while (group && group->GetCount() > 0) {
        auto* controlTab = dynamic_cast<CXTPRibbonControlTab*>(group->GetAt(0));
        if (!controlTab)
            break;
        if (each)
            each(controlTab);
        ++levels;
        CXTPRibbonGroups* groups = controlTab->GetItemCount() > 0 ? controlTab->GetTab(0)->GetGroups() : nullptr;
        group = groups && groups->GetCount() > 0 ? groups->GetAt(0) : nullptr;
    }
    return levels;
}

std::vector<uint8_t> RecordNestedControlTabsStream(const RibbonState& state, int levels)
{
    // (every level alike, so that each adds the same bytes to the stream)
    const std::string nested = WithNestedControlTabs(state.xml, levels, false);
    if (nested.empty())
        return {};
    ::RegDeleteTreeW(HKEY_CURRENT_USER, ProfileKey().c_str());
    CHostileRibbonFrame* frame = CHostileRibbonFrame::Make();
    if (!frame)
        return {};
    std::vector<uint8_t> stream;
    CXTPRibbonBar* ribbon = frame->Ribbon();
    auto* store = new CXTPPropExchangeXMLNode(TRUE, nullptr, L"Ribbon");
    CXTPPropExchangeSection px(store);
    bool loaded = false;
    try {
        if (ribbon && store->LoadFromString(nested.c_str())) {
            ribbon->ExchangeProperties(px.Get());
            loaded = true;
        }
    } catch (const CException&) {
        loaded = false;
    }
    if (loaded) {
        // A control tab is the ribbon's own part, which a group's save leaves out: marked as a
        // control of the group's own, each one of the chain is written as the group writes its
        // controls, as a damaged or forged state may hold it.
        const int marked = NestedControlTabLevels(ribbon, [](CXTPRibbonControlTab* controlTab) {
            controlTab->SetTemporary(FALSE);
        });
        loaded = marked == levels;
    }
    if (loaded) {
        ribbon->SetCustomizable(TRUE);
        frame->Customize();
        frame->RecalcLayout();
        Pump();
        BinaryMap map;
        stream = RecordControlsStream(frame->GetCommandBars(), map);
    }
    Close(frame);
    ::RegDeleteTreeW(HKEY_CURRENT_USER, ProfileKey().c_str());
    return stream;
}

NestedStreamPattern FindNestedStreamPattern(const std::vector<uint8_t>& one, const std::vector<uint8_t>& two,
                                            const std::vector<uint8_t>& three)
{
    if (two.size() <= one.size())
        return {};
    const size_t grown = two.size() - one.size();
    size_t prefix = 0;
    while (prefix < one.size() && one[prefix] == two[prefix])
        ++prefix;
    // The second level's bytes go in where the two first differ, or up to a level earlier when
    // the bytes after that place repeat the level's start; after them the streams are alike but
    // for references renumbered.
    for (size_t open = prefix > grown ? prefix - grown : 0; open <= prefix; ++open) {
        std::vector<size_t> renumbered;
        int delta = 0;
        bool same = true;
        for (size_t i = open; same && i < one.size();) {
            const size_t j = i + grown;
            if (one[i] == two[j]) {
                ++i;
                continue;
            }
            // A reference by number to an object stored after the chain: a word that counts the
            // objects stored before it, each level's alike.
            if (i + 1 >= one.size()) {
                same = false;
                break;
            }
            const int before = one[i] | (one[i + 1] << 8);
            const int after = two[j] | (two[j + 1] << 8);
            if (after <= before || (delta != 0 && after - before != delta)) {
                same = false;
                break;
            }
            delta = after - before;
            renumbered.push_back(i);
            i += 2;
        }
        if (!same)
            continue;
        // The bytes put in are the start of a level and the end of one, the third level's going
        // between them: the split that gives the third stream.
        for (size_t split = 0; split <= grown; ++split) {
            NestedStreamPattern found;
            found.base = one;
            found.open = open;
            found.opening.assign(two.begin() + static_cast<ptrdiff_t>(open),
                                 two.begin() + static_cast<ptrdiff_t>(open + split));
            found.closing.assign(two.begin() + static_cast<ptrdiff_t>(open + split),
                                 two.begin() + static_cast<ptrdiff_t>(open + grown));
            found.renumbered = renumbered;
            found.delta = delta;
            if (found.WithMoreLevels(2) == three)
                return found;
        }
    }
    return {};
}

std::vector<uint8_t> NestedStreamPattern::WithMoreLevels(size_t more) const
{
    std::vector<uint8_t> stream;
    stream.reserve(base.size() + more * (opening.size() + closing.size()));
    stream.insert(stream.end(), base.begin(), base.begin() + static_cast<ptrdiff_t>(open));
    for (size_t i = 0; i < more; ++i)
        stream.insert(stream.end(), opening.begin(), opening.end());
    for (size_t i = 0; i < more; ++i)
        stream.insert(stream.end(), closing.begin(), closing.end());
    const size_t shift = stream.size() - open;
    stream.insert(stream.end(), base.begin() + static_cast<ptrdiff_t>(open), base.end());
    for (size_t at : renumbered) {
        uint8_t* word = stream.data() + at + shift;
        const uint64_t value = (word[0] | (word[1] << 8)) + static_cast<uint64_t>(delta) * more;
        // (a reference's top bit marks it as one: a number that reaches it has no such form)
        if ((value & 0x8000) != ((static_cast<uint64_t>(word[1]) << 8) & 0x8000) || value > 0xFFFF)
            return {};
        word[0] = static_cast<uint8_t>(value);
        word[1] = static_cast<uint8_t>(value >> 8);
    }
    return stream;
}

Result LoadRibbonStream(const std::string& profile, const std::vector<uint8_t>& stream)
{
    PutCommandBarsProfile(Bytes(WithStoredControls(profile, CompressControls(stream))));
    return LoadAndCheck(nullptr);
}

Result LoadRibbonStream(const std::string& profile, const std::vector<uint8_t>& stream, const RibbonCheck& check)
{
    PutCommandBarsProfile(Bytes(WithStoredControls(profile, CompressControls(stream))));
    return LoadAndCheck(nullptr, check);
}

Result LoadRibbonXml(const std::vector<uint8_t>& xml)
{
    ::RegDeleteTreeW(HKEY_CURRENT_USER, ProfileKey().c_str());
    return LoadAndCheck(&xml);
}

Loader RibbonLoader()
{
    auto state = std::make_shared<RibbonState>();
    Loader loader;
    loader.name = "ribbon";
    loader.makeSeeds = [state] {
        *state = MakeRibbonState();
        std::vector<Seed> seeds;
        if (state->stream.empty() || state->xml.empty())
            return seeds;
        Seed stream;
        stream.name = "ribbon stream";
        stream.form = Form::Binary;
        stream.bytes = state->stream;
        stream.map = state->map;
        Seed xml;
        xml.name = "ribbon xml";
        xml.form = Form::Text;
        xml.bytes = Bytes(state->xml);
        seeds = {stream, xml};
        const std::string nested = WithNestedControlTabs(state->xml, 40);
        if (!nested.empty()) {
            Seed deep;
            deep.name = "ribbon xml with nested control tabs";
            deep.form = Form::Text;
            deep.bytes = Bytes(nested);
            seeds.push_back(deep);
        }
        return seeds;
    };
    loader.load = [state](const Seed& seed, const std::vector<uint8_t>& bytes) {
        if (seed.form == Form::Binary)
            return LoadRibbonStream(state->profile, bytes);
        return LoadRibbonXml(bytes);
    };
    return loader;
}

} // namespace hostile
