// The placeholders that expand into generated items at each layout, and the label, markup label,
// bitmap, hyperlink, check box, radio button and selector controls.

#include "toolkit/commandbars/XTPControlExt.h"
#include "toolkit/commandbars/XTPTabClientWnd.h"

#include "framework/ScopeGuard.h"
#include "framework/window/Dc.h"
#include "framework/window/FrameWnd.h"
#include "framework/window/MdiFrame.h"
#include "framework/window/Menu.h"
#include "framework/window/OleDocument.h"
#include "framework/window/View.h"
#include "framework/window/WinApp.h"
#include "toolkit/commandbars/XTPCommandBar.h"
#include "toolkit/commandbars/XTPCommandBars.h"
#include "toolkit/commandbars/XTPControls.h"
#include "toolkit/commandbars/XTPPopupBar.h"
#include "toolkit/commandbars/XTPToolBar.h"
#include "toolkit/foundation/XTPDrawHelpers.h"
#include "toolkit/foundation/XTPImageManager.h"
#include "toolkit/foundation/XTPPropExchange.h"
#include "toolkit/foundation/XTPResourceManager.h"
#include "toolkit/markup/XTPMarkupContext.h"
#include "toolkit/themes/XTPPaintManager.h"

#include <shellapi.h>

#include <algorithm>
#include <string>

IMPLEMENT_SERIAL(CXTPControlWindowList, CXTPControlButton, XTP_CONTROL_SCHEMA)
IMPLEMENT_SERIAL(CXTPControlToolbars, CXTPControlButton, XTP_CONTROL_SCHEMA)
// The toolbars list makes these items as temporary controls, never saved: made by class (Clone),
// not registered as serialisable.
IMPLEMENT_DYNCREATE(CXTPControlToolbar, CXTPControlButton)
IMPLEMENT_SERIAL(CXTPControlOleItems, CXTPControlButton, XTP_CONTROL_SCHEMA)
IMPLEMENT_SERIAL(CXTPControlRecentFileList, CXTPControlButton, XTP_CONTROL_SCHEMA)
IMPLEMENT_SERIAL(CXTPControlWorkspaceActions, CXTPControlButton, XTP_CONTROL_SCHEMA)
IMPLEMENT_SERIAL(CXTPControlLabel, CXTPControl, XTP_CONTROL_SCHEMA)
IMPLEMENT_SERIAL(CXTPControlMarkupLabel, CXTPControlLabel, XTP_CONTROL_SCHEMA)
IMPLEMENT_SERIAL(CXTPControlBitmap, CXTPControlLabel, XTP_CONTROL_SCHEMA)
IMPLEMENT_SERIAL(CXTPControlHyperlink, CXTPControl, XTP_CONTROL_SCHEMA)
IMPLEMENT_SERIAL(CXTPControlCheckBox, CXTPControlButton, XTP_CONTROL_SCHEMA)
IMPLEMENT_SERIAL(CXTPControlRadioButton, CXTPControlButton, XTP_CONTROL_SCHEMA)
IMPLEMENT_SERIAL(CXTPControlSelector, CXTPControl, XTP_CONTROL_SCHEMA)

namespace {

constexpr const wchar_t* kToolbarItemParameter = L"CXTPControlToolbar";
// A stored selector grid is cut back to this many cells a side and cells of at most this many
// pixels, so that measuring it cannot overflow and drawing it visits a bounded grid (64 cells
// of 256 pixels are several screens wide).
constexpr LONG kSelectorMaxCells = 64;
constexpr LONG kSelectorMaxCellSize = 256;

CSize ClampedSize(SIZE size, LONG maximum)
{
    return CSize(std::clamp<LONG>(size.cx, 0, maximum), std::clamp<LONG>(size.cy, 0, maximum));
}
constexpr const wchar_t* kOleMenuParameter = L"OLEMENUPOPUP";
// The image manager's size selector for the largest picture of an id (0 gives the smallest).
constexpr int kLargestIcon = 1;
constexpr int kMaxWindowListItems = 9;

// A copy of the control made through its own class, as every Clone of this file does.
template <typename T>
CXTPControl* CloneAs(T* self, BOOL recursive)
{
    T* copy = new T;
    copy->CopyFrom(self, recursive);
    return copy;
}

// Removes the controls right after the placeholder that the test recognises as its items.
template <typename Test>
void RemoveFollowing(CXTPControl* placeholder, Test isGenerated)
{
    CXTPControls* controls = placeholder->GetControls();
    if (!controls)
        return;
    const int next = placeholder->GetIndex() + 1;
    while (CXTPControl* control = controls->GetAt(next)) {
        if (!isGenerated(control))
            break;
        controls->Remove(control);
        // The collection may keep a control (a ribbon keeps its own buttons, whatever their id):
        // it stays where it was and ends the run, or the loop would meet it forever.
        if (controls->GetAt(next) == control)
            break;
    }
}

// The common end of an expansion: the first item takes the placeholder's new-column flag, every
// item keeps its state against the command-UI update.
void MarkGenerated(CXTPControl* placeholder, CXTPControl* item, BOOL first)
{
    DWORD flags = item->GetFlags() | xtpFlagManualUpdate;
    if (first && (placeholder->GetFlags() & xtpFlagWrapRow))
        flags |= xtpFlagWrapRow;
    item->SetFlags(flags);
}

BOOL PopupMenusOnly(CXTPCommandBar* bar, int& effect)
{
    if (bar && bar->GetType() == xtpBarTypePopup)
        return TRUE;
    effect = 0;   // DROPEFFECT_NONE
    return FALSE;
}

// The placeholder shows itself (customize mode, nothing to list) or hides to make room for its
// items.
void ShowPlaceholder(CXTPControl* placeholder, BOOL show)
{
    placeholder->SetHideFlags(show ? (placeholder->GetHideFlags() & ~xtpHideGeneric)
                                   : (placeholder->GetHideFlags() | xtpHideGeneric));
}

BOOL SiteHandlesCommand(CWnd* site, UINT id)
{
    if (!site || !site->GetSafeHwnd())
        return FALSE;
    AFX_CMDHANDLERINFO info = {};
    return site->OnCmdMsg(id, CN_COMMAND, nullptr, &info);
}

// The paint manager's regular font (the small-caption font, which the program may set): the
// hyperlink's and the markup label's, where the other captions take the command-bar font.
CFont* RegularFontOf(CXTPPaintManager* paintManager)
{
    return paintManager ? &paintManager->m_fontRegular : nullptr;
}

int OpenWithShell(const wchar_t* target)
{
    return static_cast<int>(reinterpret_cast<INT_PTR>(
        ::ShellExecuteW(nullptr, L"open", target, nullptr, nullptr, SW_SHOW)));
}

}  // namespace

// ---- shared helpers ------------------------------------------------------------------------------

CString FormatNumberedCaption(const wchar_t* text, int number)
{
    CString escaped(text ? text : L"");
    escaped.Replace(L"&", L"&&");
    if (number <= 0)
        return escaped;
    CString caption;
    if (number < 10)
        caption.Format(L"&%i %s", number, static_cast<const wchar_t*>(escaped));
    else if (number == 10)
        caption.Format(L"1&0 %s", static_cast<const wchar_t*>(escaped));
    else
        caption.Format(L"%i %s", number, static_cast<const wchar_t*>(escaped));
    return caption;
}

int FillToolbarList(CXTPCommandBar* bar, int insertAt, int commandId, BOOL addCustomize, BOOL beginGroup)
{
    CXTPCommandBars* commandBars = bar ? bar->GetCommandBars() : nullptr;
    if (!commandBars && bar)
        commandBars = bar->FindCommandBars();
    if (!commandBars)
        return 0;
    CXTPControls* controls = bar->GetControls();
    int added = 0;
    for (int index = 0; index < commandBars->GetCount(); ++index) {
        CXTPToolBar* toolBar = commandBars->GetAt(index);
        if (!toolBar || !toolBar->IsContextMenuPresent() || !toolBar->IsCloseable())
            continue;
        auto* item = new CXTPControlToolbar;
        controls->AddPrepared(item, commandId, kToolbarItemParameter, insertAt < 0 ? -1 : insertAt + added, TRUE);
        item->SetTag(static_cast<DWORD_PTR>(index));
        item->SetBeginGroup(added == 0 && beginGroup);
        CString title = toolBar->GetTitle();
        title.Replace(L"&", L"&&");
        item->SetCaption(title);
        item->SetChecked(toolBar->IsVisible() ? 1 : 0);
        item->SetFlags(item->GetFlags() | xtpFlagManualUpdate);
        ++added;
    }
    if (addCustomize && SiteHandlesCommand(commandBars->GetSite(), XTP_ID_CUSTOMIZE)) {
        CXTPControl* customize = controls->Add(xtpControlButton, XTP_ID_CUSTOMIZE, L"",
                                               insertAt < 0 ? -1 : insertAt + added, TRUE);
        if (customize) {
            customize->SetBeginGroup(TRUE);
            ++added;
        }
    }
    return added;
}

// ---- pinnable recent files -----------------------------------------------------------------------

PinnableRecentFileList::PinnableRecentFileList(UINT start, const wchar_t* entryFormat, int size, int maxDisplayLength)
    : CRecentFileList(start, kSectionName, entryFormat, size, maxDisplayLength),
      m_items(static_cast<size_t>(std::max(size, 0)))
{
    // The placeholder that expands the list recognises it by this caption (and its class).
    m_strOriginal = kSectionName;
}

void PinnableRecentFileList::Add(const wchar_t* pathName)
{
    if (!pathName || !*pathName || m_nSize <= 0)
        return;
    // The base moves an entry already listed to the top: the records follow their names.
    const std::vector<CString> before = m_arrNames;
    CRecentFileList::Add(pathName);
    const CString& added = m_arrNames[0];
    size_t from = m_items.size() - 1;
    for (size_t i = 0; i < before.size(); ++i) {
        if (before[i].CompareNoCase(added) == 0) {
            from = i;
            break;
        }
    }
    Item moved = (before[from].CompareNoCase(added) == 0) ? m_items[from] : Item{};
    m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(from));
    m_items.insert(m_items.begin(), moved);
}

void PinnableRecentFileList::Remove(int index)
{
    if (index < 0 || index >= m_nSize)
        return;
    CRecentFileList::Remove(index);
    m_items.erase(m_items.begin() + index);
    m_items.emplace_back();
}

void PinnableRecentFileList::ReadList()
{
    CRecentFileList::ReadList();
    CWinApp* app = AfxGetApp();
    if (!app)
        return;
    for (int i = 0; i < m_nSize; ++i) {
        Item& item = m_items[static_cast<size_t>(i)];
        CString key;
        key.Format(L"Caption%d", i + 1);
        item.caption = app->GetProfileString(m_strSectionName, key);
        key.Format(L"Pinned%d", i + 1);
        item.pinned = app->GetProfileInt(m_strSectionName, key, 0) != 0;
        key.Format(L"IconId%d", i + 1);
        item.iconId = static_cast<int>(app->GetProfileInt(m_strSectionName, key, 0));
    }
}

void PinnableRecentFileList::WriteList()
{
    CRecentFileList::WriteList();
    CWinApp* app = AfxGetApp();
    if (!app)
        return;
    for (int i = 0; i < m_nSize && !m_arrNames[static_cast<size_t>(i)].IsEmpty(); ++i) {
        const Item& item = m_items[static_cast<size_t>(i)];
        CString key;
        key.Format(L"Caption%d", i + 1);
        if (!item.caption.IsEmpty())
            app->WriteProfileString(m_strSectionName, key, item.caption);
        key.Format(L"Pinned%d", i + 1);
        if (item.pinned)
            app->WriteProfileInt(m_strSectionName, key, 1);
        key.Format(L"IconId%d", i + 1);
        if (item.iconId)
            app->WriteProfileInt(m_strSectionName, key, item.iconId);
    }
}

PinnableRecentFileList::Item* PinnableRecentFileList::GetItemAt(int index)
{
    if (index < 0 || index >= m_nSize || m_arrNames[static_cast<size_t>(index)].IsEmpty())
        return nullptr;
    return &m_items[static_cast<size_t>(index)];
}

// ---- MDI window list -----------------------------------------------------------------------------

BOOL CXTPControlWindowList::CanDropOnBar(CXTPCommandBar* bar, CPoint, int& effect)
{
    return PopupMenusOnly(bar, effect);
}

CXTPControl* CXTPControlWindowList::Clone(BOOL recursive) { return CloneAs(this, recursive); }

void CXTPControlWindowList::Expand(DWORD)
{
    CXTPCommandBars* commandBars = GetCommandBars();
    auto* frame = dynamic_cast<CMDIFrameWnd*>(commandBars ? commandBars->GetSite() : nullptr);
    HWND client = frame ? frame->m_hWndMDIClient : nullptr;

    // The first id follows the children's numbering: the framework's (0xFF00), or a program's own
    // from 0x8000 or from 1.
    int firstId = XTP_ID_WINDOW_FIRST;
    if (CMDIChildWnd* active = frame ? frame->MDIGetActive() : nullptr) {
        const int activeId = ::GetDlgCtrlID(active->GetSafeHwnd());
        if (activeId >= 0x8000 && activeId <= 0x802E)
            firstId = 0x8000;
        else if (activeId >= 1 && activeId <= 46)
            firstId = 1;
    }
    RemoveFollowing(this, [firstId](CXTPControl* control) { return control->GetID() >= firstId; });

    if (!client || IsParentInCustomizeMode()) {
        ShowPlaceholder(this, TRUE);
        return;
    }
    ShowPlaceholder(this, FALSE);

    CXTPControls* controls = GetControls();
    HWND active = reinterpret_cast<HWND>(::SendMessageW(client, WM_MDIGETACTIVE, 0, 0));
    CString prompt;
    const BOOL hasPrompt = GetResourceManager()->LoadStringTo(prompt, XTP_IDS_WINDOW_HELP) && !prompt.IsEmpty();
    int added = 0;
    for (int id = firstId; added < kMaxWindowListItems; ++id) {
        HWND child = ::GetDlgItem(client, id);
        if (!child)
            break;
        if (!::IsWindowVisible(child))
            continue;
        const int length = ::GetWindowTextLengthW(child);
        std::wstring text(static_cast<size_t>(length) + 1, L'\0');
        ::GetWindowTextW(child, text.data(), length + 1);
        text.resize(static_cast<size_t>(length));

        CXTPControl* item = controls->Add(xtpControlButton, id, L"", GetIndex() + 1 + added, TRUE);
        if (!item)
            break;
        item->SetCaption(FormatNumberedCaption(text.c_str(), added + 1));
        item->SetBeginGroup(added == 0);
        item->SetChecked(child == active ? 1 : 0);
        item->SetHelpId(XTP_IDS_WINDOW_HELP);
        if (hasPrompt)
            item->SetDescription(prompt);
        MarkGenerated(this, item, added == 0);
        ++added;
    }
}

// ---- toolbars list -------------------------------------------------------------------------------

void CXTPControlToolbar::Execute()
{
    // Ending the tracking closes the menus, which tells the site; its answer may close the frame
    // with its command bars, or make its command bars anew with the frame staying, and this item
    // may go with its menu: the toolbar is flipped only while the command bars it was listed
    // from are there.
    CXTPCommandBars* commandBars = GetCommandBars();
    if (!commandBars)
        return;
    CWnd* site = commandBars->GetSite();
    const HWND siteWindow = site ? site->GetSafeHwnd() : nullptr;
    const int index = static_cast<int>(GetTag());
    const CWndEndWatch barsEnd(commandBars->GetEndMark());
    CXTPCommandBars::EndAllTracking();
    if ((!siteWindow || ::IsWindow(siteWindow)) && !barsEnd.Ended())
        commandBars->ToggleVisible(index);
}

CXTPControl* CXTPControlToolbar::Clone(BOOL recursive) { return CloneAs(this, recursive); }

BOOL CXTPControlToolbars::CanDropOnBar(CXTPCommandBar* bar, CPoint, int& effect)
{
    return PopupMenusOnly(bar, effect);
}

CXTPControl* CXTPControlToolbars::Clone(BOOL recursive) { return CloneAs(this, recursive); }

void CXTPControlToolbars::Expand(DWORD)
{
    RemoveFollowing(this, [](CXTPControl* control) { return control->GetParameter() == kToolbarItemParameter; });
    if (IsParentInCustomizeMode() || !GetParent()) {
        ShowPlaceholder(this, TRUE);
        return;
    }
    ShowPlaceholder(this, FALSE);
    const int added = FillToolbarList(GetParent(), GetIndex() + 1, GetID(), FALSE, GetBeginGroup());
    if (added > 0)
        MarkGenerated(this, GetControls()->GetAt(GetIndex() + 1), TRUE);
}

// ---- OLE verbs -----------------------------------------------------------------------------------

BOOL CXTPControlOleItems::CanDropOnBar(CXTPCommandBar* bar, CPoint, int& effect)
{
    return PopupMenusOnly(bar, effect);
}

CXTPControl* CXTPControlOleItems::Clone(BOOL recursive) { return CloneAs(this, recursive); }

void CXTPControlOleItems::Expand(DWORD)
{
    RemoveFollowing(this, [](CXTPControl* control) { return control->GetParameter() == kOleMenuParameter; });
    if (IsParentInCustomizeMode()) {
        ShowPlaceholder(this, TRUE);
        return;
    }
    ShowPlaceholder(this, FALSE);
    // The verbs are those of the one item selected in the active view of an OLE document; an
    // object active in place has its own menus.
    CXTPCommandBars* commandBars = GetCommandBars();
    CXTPControls* controls = GetControls();
    auto* frame = dynamic_cast<CFrameWnd*>(commandBars ? commandBars->GetSite() : nullptr);
    CFrameWnd* activeFrame = frame ? frame->GetActiveFrame() : nullptr;
    CView* view = activeFrame ? activeFrame->GetActiveView() : nullptr;
    auto* document = dynamic_cast<COleDocument*>(view ? view->GetDocument() : nullptr);
    COleClientItem* item = document ? document->GetPrimarySelectedItem(view) : nullptr;
    if (!item || item->GetItemState() == COleClientItem::activeState || !controls)
        return;

    CMenu verbs;
    if (!verbs.CreatePopupMenu() || !verbs.AppendMenu(MF_STRING, ID_OLE_VERB_FIRST, L""))
        return;
    (void)AfxOleSetEditMenu(item, &verbs, 0, ID_OLE_VERB_FIRST, ID_OLE_VERB_LAST);
    // An object of one verb (or none) gets a plain item, which the menu shows through the
    // placeholder's own caption: only a submenu of verbs becomes a popup.
    CMenu* submenu = verbs.GetMenuItemCount() == 1 ? verbs.GetSubMenu(0) : nullptr;
    if (!submenu)
        return;
    CXTPPopupBar* popupBar = CXTPCommandBars::CreatePopupBar(commandBars);
    if (!popupBar)
        return;
    if (popupBar->BuildFromMenu(submenu)) {
        CString caption;
        verbs.GetMenuString(0, caption, MF_BYPOSITION);
        auto* popup = dynamic_cast<CXTPControlPopup*>(
            controls->Add(xtpControlPopup, 0, kOleMenuParameter, GetIndex() + 1, TRUE));
        if (popup) {
            popup->SetCommandBar(popupBar);
            popup->SetCaption(caption);
            MarkGenerated(this, popup, TRUE);
        }
    }
    // The popup control holds its own reference.
    popupBar->InternalRelease();
}

// ---- recent files --------------------------------------------------------------------------------

BOOL CXTPControlRecentFileList::CanDropOnBar(CXTPCommandBar* bar, CPoint, int& effect)
{
    return PopupMenusOnly(bar, effect);
}

CXTPControl* CXTPControlRecentFileList::Clone(BOOL recursive) { return CloneAs(this, recursive); }

CRecentFileList* CXTPControlRecentFileList::GetRecentFileList()
{
    CWinApp* app = AfxGetApp();
    return app ? app->m_pRecentFileList : nullptr;
}

void CXTPControlRecentFileList::Expand(DWORD)
{
    CRecentFileList* list = GetRecentFileList();
    if (!list)
        return;
    const int firstId = GetFirstCommandId();
    const int size = list->GetSize();
    RemoveFollowing(this, [firstId, size](CXTPControl* control) {
        return control->GetID() >= firstId && control->GetID() <= firstId + size;
    });
    if (IsParentInCustomizeMode()) {
        ShowPlaceholder(this, TRUE);
        SetEnabled(TRUE);
        return;
    }
    if (size <= 0 || (*list)[0].IsEmpty()) {
        ShowPlaceholder(this, TRUE);
        SetEnabled(FALSE);
        return;
    }
    ShowPlaceholder(this, FALSE);

    // A caption alone does not make a list pinnable: a plain list whose first menu caption
    // happened to read the same would be taken for pin records it does not have.
    auto* pinnable = dynamic_cast<PinnableRecentFileList*>(list);
    if (pinnable && pinnable->m_strOriginal != PinnableRecentFileList::kSectionName)
        pinnable = nullptr;

    wchar_t current[MAX_PATH + 1] = {};
    DWORD currentLength = ::GetCurrentDirectoryW(MAX_PATH, current);
    if (currentLength == 0 || currentLength >= MAX_PATH)
        currentLength = 0;
    else if (current[currentLength - 1] != L'\\')
        current[currentLength++] = L'\\';

    CXTPControls* controls = GetControls();
    const BOOL firstOnBar = GetIndex() == 0;
    for (int index = 0; index < size; ++index) {
        CString name;
        if (!list->GetDisplayName(name, index, current, static_cast<int>(currentLength), TRUE))
            break;
        PinnableRecentFileList::Item* item = pinnable ? pinnable->GetItemAt(index) : nullptr;
        if (item && !item->caption.IsEmpty())
            name = item->caption;
        CXTPControl* button = controls->Add(xtpControlButton, firstId + index, L"", GetIndex() + 1 + index, TRUE);
        if (!button)
            break;
        button->SetCaption(FormatNumberedCaption(name, index + 1));
        button->SetBeginGroup(index == 0 && !firstOnBar);
        button->SetParameter((*list)[index]);
        if (item && button->GetIconId() != item->iconId) {
            button->SetIconId(item->iconId);
            button->InvalidateOnBar();
        }
        MarkGenerated(this, button, index == 0);
    }
}

// ---- tab-workspace actions -----------------------------------------------------------------------

CXTPControl* CXTPControlWorkspaceActions::Clone(BOOL recursive) { return CloneAs(this, recursive); }

void CXTPControlWorkspaceActions::Expand(DWORD)
{
    if (!GetParent())
        return;
    RemoveFollowing(this, [](CXTPControl* control) {
        return control->GetID() >= XTP_ID_WORKSPACE_MOVEPREVIOUS && control->GetID() <= XTP_ID_WORKSPACE_NEWVERTICAL;
    });
    // The actions need the tab workspace as the MDI client; with the plain MDI client there is
    // nothing to offer and the placeholder stays as it is.
    CXTPCommandBars* commandBars = GetCommandBars();
    auto* frame = dynamic_cast<CMDIFrameWnd*>(commandBars ? commandBars->GetSite() : nullptr);
    auto* client = dynamic_cast<CXTPTabClientWnd*>(
        frame && frame->m_hWndMDIClient ? CWnd::FromHandlePermanent(frame->m_hWndMDIClient) : nullptr);
    if (!client)
        return;
    // Customizing shows the placeholder itself, so that it can be moved or removed; the actions
    // come back at the first layout after customizing.
    if (IsParentInCustomizeMode()) {
        ShowPlaceholder(this, TRUE);
        return;
    }
    ShowPlaceholder(this, FALSE);
    static const int actions[] = {XTP_ID_WORKSPACE_NEWHORIZONTAL, XTP_ID_WORKSPACE_NEWVERTICAL,
                                  XTP_ID_WORKSPACE_MOVEPREVIOUS, XTP_ID_WORKSPACE_MOVENEXT};
    CXTPControls* controls = GetControls();
    int added = 0;
    for (int id : actions) {
        if (!client->IsActionAvailable(id))
            continue;
        CXTPControl* item = controls->Add(xtpControlButton, id, L"", GetIndex() + 1 + added, TRUE);
        if (!item)
            break;
        if (added == 0)
            item->SetBeginGroup(GetBeginGroup());
        MarkGenerated(this, item, added == 0);
        ++added;
    }
}

// ---- label family --------------------------------------------------------------------------------

CXTPControlLabel::CXTPControlLabel()
{
    m_controlType = xtpControlLabel;
    m_dwFlags = xtpFlagSkipFocus | xtpFlagManualUpdate | xtpFlagNoMovable;
}

void CXTPControlLabel::OnClick(BOOL keyboard, CPoint point)
{
    if (IsParentInCustomizeMode() && !keyboard && CanBeCustomized())
        CustomizeStartDrag(point);
}

CXTPControl* CXTPControlLabel::Clone(BOOL recursive) { return CloneAs(this, recursive); }

CXTPControlMarkupLabel::~CXTPControlMarkupLabel() { ReleaseElement(); }

void CXTPControlMarkupLabel::ReleaseElement()
{
    if (m_pMarkupElement)
        ReleaseMarkupElement(&m_pMarkupElement);
    if (m_pMarkupContext)
        ReleaseMarkupContext(&m_pMarkupContext);
}

void CXTPControlMarkupLabel::OnCaptionChanged()
{
    ReleaseElement();
    // The caption shown: the user's, the own one, or the action's.
    const CString caption = GetCaption();
    if (caption.IsEmpty())
        return;
    m_pMarkupContext = CreateMarkupContext(nullptr);
    if (!m_pMarkupContext)
        return;
    m_pMarkupElement = ParseMarkupText(m_pMarkupContext, caption);
    if (!m_pMarkupElement)
        ReleaseMarkupContext(&m_pMarkupContext);
}

namespace {
// The markup context takes the paint manager's regular font (the stock GUI font without one).
void ApplyMarkupFont(CXTPMarkupContext* context, CXTPPaintManager* paintManager)
{
    LOGFONTW font = {};
    CFont* regular = RegularFontOf(paintManager);
    HFONT handle = regular && regular->GetSafeHandle() ? static_cast<HFONT>(regular->GetSafeHandle())
                                                        : static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    ::GetObjectW(handle, sizeof(font), &font);
    context->SetDefaultLogFont(font);
}
}  // namespace

CSize CXTPControlMarkupLabel::Measure(CDC* dc)
{
    if (!m_pMarkupElement)
        return CXTPControlLabel::Measure(dc);
    ApplyMarkupFont(m_pMarkupContext, ResolvePaintManager());
    m_pMarkupContext->SetDefaultForeground(::GetSysColor(COLOR_BTNTEXT));
    const SIZE size = MeasureMarkupElement(m_pMarkupElement, INT_MAX, INT_MAX);
    return CSize(size.cx, size.cy);
}

void CXTPControlMarkupLabel::Draw(CDC* dc)
{
    if (!m_pMarkupElement) {
        CXTPControlLabel::Draw(dc);
        return;
    }
    CXTPPaintManager* paintManager = ResolvePaintManager();
    ApplyMarkupFont(m_pMarkupContext, paintManager);
    CXTPCommandBar* bar = GetParent();
    if (paintManager)
        m_pMarkupContext->SetDefaultForeground(paintManager->GetRectangleTextColor(
            FALSE, FALSE, GetEnabled(), FALSE, FALSE, bar ? bar->GetType() : 0, bar ? bar->GetPosition() : 0));
    const RECT rect = GetRect();
    RenderMarkupElement(m_pMarkupElement, dc->GetSafeHdc(), &rect);
}

CXTPControl* CXTPControlMarkupLabel::Clone(BOOL recursive) { return CloneAs(this, recursive); }

CXTPImageManagerIcon* CXTPControlBitmap::GetPicture()
{
    // The largest picture of the id: a bitmap shows its picture as it was made, and a smaller
    // copy (a toolbar's 16-pixel icon of the same command) is not the picture.
    CXTPImageManager* images = ResolveImageManager();
    return images ? images->LookupIcon(static_cast<UINT>(GetID()), kLargestIcon) : nullptr;
}

CSize CXTPControlBitmap::Measure(CDC*)
{
    CXTPImageManagerIcon* icon = GetPicture();
    return icon ? CSize(icon->GetWidth(), icon->GetHeight()) : CSize(0, 0);
}

void CXTPControlBitmap::Draw(CDC* dc)
{
    CXTPImageManagerIcon* icon = GetPicture();
    if (icon)
        icon->DrawNormal(dc->GetSafeHdc(), GetRect().left, GetRect().top);
}

CXTPControl* CXTPControlBitmap::Clone(BOOL recursive) { return CloneAs(this, recursive); }

// ---- hyperlink -----------------------------------------------------------------------------------

int (*CXTPControlHyperlink::s_openTarget)(const wchar_t* target) = OpenWithShell;

CXTPControlHyperlink::CXTPControlHyperlink()
{
    m_controlType = xtpControlButton;
    m_hCursor = ::LoadCursorW(nullptr, IDC_HAND);
}

void CXTPControlHyperlink::Execute()
{
    // The shell opens the current folder for an empty file: a link without target opens nothing.
    const CString target = GetOwnTooltip();
    if (target.IsEmpty())
        return;
    s_openTarget(target);
}

CSize CXTPControlHyperlink::Measure(CDC* dc)
{
    CFont* font = RegularFontOf(ResolvePaintManager());
    HGDIOBJ old = ::SelectObject(dc->GetSafeHdc(), font && font->GetSafeHandle() ? font->GetSafeHandle()
                                                                                 : ::GetStockObject(DEFAULT_GUI_FONT));
    const CString caption = GetCaption();
    RECT rect = {0, 0, 0, 0};
    ::DrawTextW(dc->GetSafeHdc(), caption, caption.GetLength(), &rect, DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
    ::SelectObject(dc->GetSafeHdc(), old);
    return CSize(rect.right - rect.left, rect.bottom - rect.top);
}

void CXTPControlHyperlink::Draw(CDC* dc)
{
    CFont* font = RegularFontOf(ResolvePaintManager());
    HDC hdc = dc->GetSafeHdc();
    HGDIOBJ old = ::SelectObject(hdc, font && font->GetSafeHandle() ? font->GetSafeHandle()
                                                                   : ::GetStockObject(DEFAULT_GUI_FONT));
    COLORREF colour = RGB(0, 0, 255);
    if (!GetEnabled())
        colour = ::GetSysColor(COLOR_GRAYTEXT);
    else if (GetSelectionState() != xtpNotSelected)
        colour = RGB(255, 0, 0);
    const COLORREF oldColour = ::SetTextColor(hdc, colour);
    const int oldMode = ::SetBkMode(hdc, TRANSPARENT);
    const CString caption = GetCaption();
    // Through the paint manager: on a glass frame plain text drawing leaves the link see-through.
    if (CXTPPaintManager* paintManager = ResolvePaintManager()) {
        paintManager->DrawTextOnGlass(dc, caption, GetRect(), DT_SINGLELINE | DT_NOPREFIX, IsOnGlass());
    } else {
        RECT rect = GetRect();
        ::DrawTextW(hdc, caption, caption.GetLength(), &rect, DT_SINGLELINE | DT_NOPREFIX);
    }
    ::SetBkMode(hdc, oldMode);
    ::SetTextColor(hdc, oldColour);
    ::SelectObject(hdc, old);
}

void CXTPControlHyperlink::OnClick(BOOL keyboard, CPoint point)
{
    // In customize mode a mouse click on a link that can be customized drags it; anything else
    // follows the link.
    if (IsParentInCustomizeMode() && !keyboard && CanBeCustomized()) {
        CustomizeStartDrag(point);
        return;
    }
    if (GetEnabled())
        Execute();
}

void CXTPControlHyperlink::OnMouseMove(CPoint)
{
    if (m_hCursor)
        ::SetCursor(m_hCursor);
}

CXTPControl* CXTPControlHyperlink::Clone(BOOL recursive) { return CloneAs(this, recursive); }

// ---- check box and radio button ------------------------------------------------------------------

int CXTPControlCheckBox::OnHookKeyDown(UINT key, LPARAM)
{
    if (key != VK_SPACE)
        return 0;
    OnClick(TRUE);
    return 1;
}

CXTPControl* CXTPControlCheckBox::Clone(BOOL recursive) { return CloneAs(this, recursive); }

int CXTPControlRadioButton::OnHookKeyDown(UINT key, LPARAM)
{
    if (key != VK_SPACE)
        return 0;
    OnClick(TRUE);
    return 1;
}

CXTPControl* CXTPControlRadioButton::Clone(BOOL recursive) { return CloneAs(this, recursive); }

// ---- selector ------------------------------------------------------------------------------------

CXTPControlSelector::CXTPControlSelector()
{
    m_controlType = xtpControlButton;
}

CSize CXTPControlSelector::Measure(CDC*)
{
    return CSize(m_szShown.cx * m_szItem.cx, m_szShown.cy * m_szItem.cy);
}

void CXTPControlSelector::Draw(CDC* dc)
{
    CXTPPaintManager* paintManager = ResolvePaintManager();
    const COLORREF frame = paintManager ? paintManager->GetColor(43) : ::GetSysColor(COLOR_BTNSHADOW);
    const COLORREF plainText = paintManager ? paintManager->GetColor(46) : ::GetSysColor(COLOR_BTNTEXT);
    const CRect rect = GetRect();
    for (int column = 0; column < m_szShown.cx; ++column) {
        for (int row = 0; row < m_szShown.cy; ++row) {
            CRect cell(rect.left + column * m_szItem.cx, rect.top + row * m_szItem.cy,
                       rect.left + (column + 1) * m_szItem.cx, rect.top + (row + 1) * m_szItem.cy);
            cell.DeflateRect(1, 1);
            const BOOL selected = column < m_szSelected.cx && row < m_szSelected.cy;
            dc->FillSolidRect(&cell, ::GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
            dc->Draw3dRect(&cell, frame, frame);
            DrawItem(dc, cell.left, cell.top, cell.right, cell.bottom,
                     selected ? ::GetSysColor(COLOR_HIGHLIGHTTEXT) : plainText);
        }
    }
}

void CXTPControlSelector::OnBeforeLayout(DWORD)
{
    if (m_bResizing)
        return;
    m_szSelected = CSize(0, 0);
    m_szShown = m_szItemsCount;
    SetSelection(CSize(0, 0), TRUE);
}

void CXTPControlSelector::SetSelection(CSize selection, BOOL force)
{
    if (selection == m_szSelected && !force)
        return;
    m_szSelected = selection;
    InvalidateOnBar(TRUE);
    NotifySite(XTP_SLN_SELCHANGE);
}

void CXTPControlSelector::ExchangeProperties(CXTPPropExchange* px)
{
    CXTPControl::ExchangeProperties(px);
    const SIZE none = {0, 0};
    SIZE value = m_szItemsCount;
    ExchangeSizeProperty(px, L"ItemsCount", value, none);
    m_szItemsCount = ClampedSize(value, kSelectorMaxCells);
    value = m_szItemsMax;
    ExchangeSizeProperty(px, L"ItemsMax", value, none);
    m_szItemsMax = ClampedSize(value, kSelectorMaxCells);
    value = m_szItem;
    ExchangeSizeProperty(px, L"ItemSize", value, none);
    m_szItem = ClampedSize(value, kSelectorMaxCellSize);
}

void CXTPControlSelector::CopyFrom(CXTPControl* other, BOOL recursive)
{
    if (auto* selector = dynamic_cast<CXTPControlSelector*>(other)) {
        m_szItemsCount = selector->m_szItemsCount;
        m_szItemsMax = selector->m_szItemsMax;
        m_szItem = selector->m_szItem;
    }
    CXTPControl::CopyFrom(other, recursive);
}

void CXTPControlSelector::OnLButtonUp(CPoint point)
{
    // The release carries the pointer's last place, and the system need not send a move before
    // it: the grid taken is the one up to where the button went up. That move tells the site of
    // the new selection, and its answer may take this selector off its bar or close the frame: a
    // selector that left its bar runs no command.
    CXTPReferenceHold<CXTPControl> hold(this);
    CXTPCommandBar* bar = GetParent();
    const HWND window = bar ? bar->GetSafeHwnd() : nullptr;
    OnMouseMove(point);
    if (!bar || GetParent() != bar || (window && !::IsWindow(window)))
        return;
    if (m_szSelected.cx <= 0 || m_szSelected.cy <= 0)
        return;
    m_szResult = m_szSelected;
    Execute();
}

void CXTPControlSelector::OnMouseMove(CPoint point)
{
    const CRect rect = GetRect();
    // Cells of no width (or height) all start at the grid's edge: each one lies left of (or above)
    // a pointer inside the grid.
    int columns = 0;
    int rows = 0;
    while (columns < m_szShown.cx && rect.left + columns * m_szItem.cx < point.x)
        ++columns;
    while (rows < m_szShown.cy && rect.top + rows * m_szItem.cy < point.y)
        ++rows;
    SetSelection(CSize(columns, rows));
}

BOOL CXTPControlSelector::SetSelectionState(int state)
{
    // The selection's notice reaches the site, whose answer may remove the selector.
    CXTPReferenceHold<CXTPControl> hold(this);
    const BOOL result = CXTPControl::SetSelectionState(state);
    CXTPCommandBar* bar = GetParent();
    if (state != xtpNotSelected || !bar || !bar->GetSafeHwnd() || !IsPrimaryMouseButtonDown())
        return result;
    // Leaving the grid with the button held grows it towards the pointer, up to the maximum.
    CPoint point;
    ::GetCursorPos(&point);
    bar->ScreenToClient(&point);
    const CRect rect = GetRect();
    CSize grown = m_szShown;
    if (point.x >= rect.right && m_szItem.cx > 0)
        grown.cx = std::min<LONG>(m_szItemsMax.cx, (point.x - rect.left) / m_szItem.cx + 1);
    if (point.y >= rect.bottom && m_szItem.cy > 0)
        grown.cy = std::min<LONG>(m_szItemsMax.cy, (point.y - rect.top) / m_szItem.cy + 1);
    grown.cx = std::max(grown.cx, m_szShown.cx);
    grown.cy = std::max(grown.cy, m_szShown.cy);
    if (grown == m_szShown) {
        SetSelection(CSize(0, 0));
        return result;
    }
    m_szShown = grown;
    SetSelection(m_szSelected, TRUE);
    {
        ScopedValue resizing(m_bResizing, TRUE);
        bar->RecalcLayout();
    }
    OnMouseMove(point);
    return result;
}

CXTPControl* CXTPControlSelector::Clone(BOOL recursive) { return CloneAs(this, recursive); }
