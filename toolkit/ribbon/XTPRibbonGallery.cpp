// The gallery control: item layout, scrolling with its animation, hit testing, the selection and
// live-preview state machine, keys, drawing, accessibility, and the combo drop-down whose list is
// a gallery. See the header for ownership and the animation's timer.
//
// Coordinates: item rectangles are stored in bar client coordinates as laid out for scroll
// position 0; everything that meets the screen (drawing, hit testing, tooltips, accessibility)
// shifts them up by the scroll position first.

#include "toolkit/ribbon/XTPRibbonGallery.h"

#include "framework/window/Wnd.h"
#include "toolkit/commandbars/XTPCommandBar.h"
#include "toolkit/commandbars/XTPCommandBars.h"
#include "toolkit/commandbars/XTPControlAction.h"
#include "toolkit/commandbars/XTPControls.h"
#include "toolkit/commandbars/XTPPopupBar.h"
#include "toolkit/foundation/XTPDrawHelpers.h"
#include "toolkit/foundation/XTPPropExchange.h"
#include "toolkit/foundation/XTPToolTipContext.h"
#include "toolkit/ribbon/XTPRibbonGalleryPaintManager.h"
#include "toolkit/themes/XTPPaintManager.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Items and item lists get run-time type information only. The gallery and the combo's gallery
// drop-down are serializable under their schemas, so a load can recreate them by class.
IMPLEMENT_DYNAMIC(CXTPGalleryItem, CCmdTarget)
IMPLEMENT_DYNAMIC(CXTPGalleryItemList, CCmdTarget)
IMPLEMENT_SERIAL(CXTPControlGallery, CXTPControlPopup, XTP_CONTROL_SCHEMA)
IMPLEMENT_SERIAL(CXTPControlComboBoxGalleryPopupBar, CXTPControlComboBoxPopupBar, VERSIONABLE_SCHEMA | 38)

namespace {

// The gallery's size before anyone sets one, pixels.
constexpr int kGalleryDefaultWidth = 120;
constexpr int kGalleryDefaultHeight = 60;
// Flag 0x40: the gallery shows tooltips in popup menus too.
constexpr DWORD kGalleryFlags = xtpFlagShowPopupBarTip;
// One animation tick every 40 ms: 25 frames a second is smooth enough for a few rows.
constexpr UINT kGalleryAnimationMs = 40;
// An arrow that repeats slower than this scrolls in eighths, so a slow repeat still glides.
constexpr UINT kGallerySlowRepeatMs = 200;
// The hover that starts a live preview, ms.
constexpr UINT kGalleryHoverMs = 200;
// A press moved this far (in either direction) becomes a drag.
constexpr int kGalleryDragSlack = 4;
// The wheel scrolls three rows a notch.
constexpr int kGalleryWheelRows = 3;
// The smallest width and height a resized gallery offers, pixels.
constexpr int kGalleryMinResizeWidth = 16;
constexpr int kGalleryMinResizeHeight = 32;
// Accessibility states of an item: focusable and selectable.
constexpr long kGalleryItemState = STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_SELECTABLE;
// The schema from which the resize mode is saved.
constexpr int kGalleryResizableSchema = 23;

// The galleries whose animation runs, each with the bar window it subclassed; the subclass is
// what delivers ticks and notices the window's end, and it goes when the animation stops.
std::vector<CXTPControlGallery*>& AnimatingGalleries()
{
    // A function-local static built on first use. AnimateScroll and StopAnimation add and remove
    // entries in step with the window subclasses they install and remove. StopAnimation also reads
    // it to learn whether another gallery still needs a window's timer.
    static std::vector<CXTPControlGallery*> galleries;
    return galleries;
}

BSTR GalleryAllocBstr(const CString& text)
{
    // The text is copied into a newly allocated BSTR, which the caller of the accessibility method
    // then owns.
    return ::SysAllocString(static_cast<const wchar_t*>(text));
}

}    // namespace

// ---- items -------------------------------------------------------------------------------------------

CSize CXTPGalleryItem::GetSize()
{
    // A size below zero on either axis means "not set". An item then takes its list's item size
    // (20 by 20 without a list), and a label takes no width and 19 pixels of height. Example: an
    // item sized (-1, 30) in a list of 48 by 48 items measures 48 by 30.
    const CSize fallback = m_pList ? m_pList->m_szItem : CSize(20, 20);
    CSize size = m_szItem;
    if (size.cx < 0)
        size.cx = m_bLabel ? 0 : fallback.cx;
    if (size.cy < 0)
        size.cy = m_bLabel ? 19 : fallback.cy;
    return size;
}

// Default drawing, used when the list's DrawItem declines. A label goes to the gallery paint
// manager; any other item gets the bar's highlight rectangle and a centred caption.
void CXTPGalleryItem::Draw(CDC* dc, CXTPControlGallery* gallery, CRect rect, BOOL enabled, BOOL selected,
                           BOOL pressed, BOOL checked)
{
    CXTPControlGalleryPaintManager* painter = gallery ? gallery->GetGalleryPaintManager() : nullptr;
    if (m_bLabel) {
        if (painter)
            painter->DrawLabel(dc, this, rect);
        return;
    }
    // Without a paint manager (no gallery, or none resolved), a plain item draws nothing at all.
    CXTPPaintManager* paintManager = gallery ? gallery->ResolvePaintManager() : nullptr;
    if (!paintManager)
        return;
    // The gallery is non-null here, because a null gallery left paintManager null above. A gallery
    // without a parent bar draws as if on a normal bar at the top.
    CXTPCommandBar* bar = gallery->GetParent();
    const int barType = bar ? bar->GetType() : xtpBarTypeNormal;
    const int barPosition = bar ? bar->GetPosition() : xtpBarTop;
    // The highlight rectangle is painted only for a selected, pressed or checked item; a plain
    // item keeps the control's fill behind it.
    if (selected || pressed || checked)
        paintManager->DrawRectangle(dc, rect, selected, pressed, enabled, checked, FALSE, barType, barPosition);
    CXTPFontDC font(dc, paintManager->GetCommandBarRegularFont());
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(
        paintManager->GetRectangleTextColor(selected, pressed, enabled, checked, FALSE, barType, barPosition));
    // One line, centred both ways, cut with an ellipsis when too long, with "&" shown as a
    // character rather than as a mnemonic prefix.
    CRect text = rect;
    dc->DrawText(m_strCaption, &text, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
}

// The items are released here, so an item outlives its list only while something else holds a
// reference to it.
CXTPGalleryItemList::~CXTPGalleryItemList()
{
    RemoveAll();
}

// The hook for custom drawing. Returning FALSE, as here, makes the gallery fall back to
// CXTPGalleryItem::Draw for every item.
BOOL CXTPGalleryItemList::DrawItem(CDC*, CXTPControlGallery*, CXTPGalleryItem*, CRect, BOOL, BOOL, BOOL, BOOL)
{
    return FALSE;
}

// Any out-of-range index, -1 included, gives null. GetItemText, Execute and the accessibility
// methods rely on this instead of checking the range themselves.
CXTPGalleryItem* CXTPGalleryItemList::GetItem(int index) const
{
    if (index < 0 || index >= GetItemCount())
        return nullptr;
    return m_items[static_cast<size_t>(index)];
}

// The list takes over the caller's reference without adding one; Remove and RemoveAll release it.
// A null item adds nothing. Example: with three items, before = 1 puts the new item second, while
// before = 3 or -1 appends it. Reindex then renumbers every item.
CXTPGalleryItem* CXTPGalleryItemList::AddItem(CXTPGalleryItem* item, int before)
{
    if (!item)
        return nullptr;
    item->m_pList = this;
    if (before < 0 || before >= GetItemCount())
        m_items.push_back(item);
    else
        m_items.insert(m_items.begin() + before, item);
    Reindex();
    return item;
}

// The new item starts with the one reference that the list keeps from here on.
CXTPGalleryItem* CXTPGalleryItemList::AddItem(int id, const wchar_t* caption)
{
    auto* item = new CXTPGalleryItem;
    item->SetID(id);
    item->SetCaption(caption);
    return AddItem(item);
}

// Labels carry id -1 and break rows in the layout. Hit testing, keyboard moves and FindNextItem
// never land on them.
CXTPGalleryItem* CXTPGalleryItemList::AddLabel(const wchar_t* caption)
{
    auto* item = new CXTPGalleryItem;
    item->m_bLabel = TRUE;
    item->SetID(-1);
    item->SetCaption(caption);
    return AddItem(item);
}

// An invalid index does nothing. The item is detached (list and index cleared) before its release,
// so a reference held elsewhere no longer points back into this list.
void CXTPGalleryItemList::Remove(int index)
{
    CXTPGalleryItem* item = GetItem(index);
    if (!item)
        return;
    m_items.erase(m_items.begin() + index);
    item->m_pList = nullptr;
    item->m_nIndex = -1;
    item->InternalRelease();
    Reindex();
}

// The vector is emptied by the swap before any release. Code run by a release therefore sees an
// empty list rather than a half-cleared one.
void CXTPGalleryItemList::RemoveAll()
{
    std::vector<CXTPGalleryItem*> items;
    items.swap(m_items);
    for (CXTPGalleryItem* item : items) {
        item->m_pList = nullptr;
        item->m_nIndex = -1;
        item->InternalRelease();
    }
}

// Keeps each item's m_nIndex equal to its position in the vector after every insert or erase.
void CXTPGalleryItemList::Reindex()
{
    for (size_t i = 0; i < m_items.size(); ++i)
        m_items[i]->m_nIndex = static_cast<int>(i);
}

// ---- construction --------------------------------------------------------------------------------------

CXTPControlGallery::CXTPControlGallery()
{
    m_nWidth = kGalleryDefaultWidth;
    m_nHeight = kGalleryDefaultHeight;
    m_controlType = xtpControlGallery;
    m_dwFlags = kGalleryFlags;
}

// The animation is stopped first, which removes the window subclass holding this gallery's
// pointer. Then the position array drops its item references.
CXTPControlGallery::~CXTPControlGallery()
{
    StopAnimation(TRUE);
    ReleasePositions();
}

CXTPControl* CreateControlGallery()
{
    return new CXTPControlGallery;
}

// Cloning goes through CreateControlGallery and CopyFrom. The copy gets the popup's state plus the
// display switches, margin and resize mode; the selection, scroll position and layout are not
// copied.
CXTPControl* CXTPControlGallery::Clone(BOOL recursive)
{
    CXTPControl* clone = CreateControlGallery();
    clone->CopyFrom(this, recursive);
    return clone;
}

void CXTPControlGallery::CopyFrom(CXTPControl* other, BOOL recursive)
{
    CXTPControlPopup::CopyFrom(other, recursive);
    auto* gallery = dynamic_cast<CXTPControlGallery*>(other);
    // Only another gallery supplies the gallery fields. Copying from a plain popup, or from this
    // gallery itself, stops after the base copy.
    if (!gallery || gallery == this)
        return;
    m_bShowLabels = gallery->m_bShowLabels;
    m_bShowBorders = gallery->m_bShowBorders;
    m_bShowScrollBar = gallery->m_bShowScrollBar;
    m_rcMargin = gallery->m_rcMargin;
    m_nResizable = gallery->m_nResizable;
}

void CXTPControlGallery::ExchangeProperties(CXTPPropExchange* px)
{
    CXTPControlPopup::ExchangeProperties(px);
    if (!px)
        return;
    // The defaults in the store are TRUE for all three switches, whatever a new gallery starts
    // with: a state saved without "ShowBorders" therefore loads with borders on, and saved states
    // depend on that.
    ExchangeBoolProperty(px, L"ShowLabels", m_bShowLabels, TRUE);
    ExchangeBoolProperty(px, L"ShowBorders", m_bShowBorders, TRUE);
    ExchangeBoolProperty(px, L"ShowScrollBar", m_bShowScrollBar, TRUE);
    // The margin is exchanged through a RECT. A loaded value passes XTPBoundedStoredBorders before
    // use; a saved value is written back unchanged.
    RECT margin = m_rcMargin;
    ExchangeRectProperty(px, L"GalleryMargin", margin, RECT{0, 0, 0, 0});
    m_rcMargin = px->IsLoading() ? XTPBoundedStoredBorders(margin) : CRect(margin);
    // The resize mode is read or written only for a schema newer than kGalleryResizableSchema. An
    // older store leaves m_nResizable as it was.
    if (px->m_nSchema > kGalleryResizableSchema) {
        long resizable = m_nResizable;
        ExchangeLongPropertyDefault(px, L"Resizable", resizable, 0);
        m_nResizable = static_cast<int>(resizable);
    }
}

void CXTPControlGallery::SetAction(CXTPControlAction* action)
{
    // Whether the action changes is taken before the base call replaces m_pAction.
    const BOOL changed = action != m_pAction;
    CXTPControlPopup::SetAction(action);
    if (changed) {
        // The old list's items go with it; the new list is laid out from scratch.
        m_nSelectedItem = -1;
        UpdateItemsLayout();
    }
}

void CXTPControlGallery::SetParentBar(CXTPCommandBar* bar)
{
    // The animation's timer and subclass live on the old bar's window.
    if (bar != m_pParent)
        StopAnimation(TRUE);
    CXTPControlPopup::SetParentBar(bar);
}

void CXTPControlGallery::OnRemoved()
{
    StopAnimation(TRUE);
    // A bar whose window is gone (its frame closed, its command bars and site with it) lets go of
    // its controls as it dies: the preview's end is told to no one then.
    CXTPCommandBar* bar = GetParent();
    if (m_bPreview && bar && !bar->GetSafeHwnd())
        m_bPreview = FALSE;
    // Otherwise the site hears a cancelled preview before the control goes.
    if (m_bPreview)
        EndPreview(XTP_GN_PREVIEWCANCEL);
    CXTPControlPopup::OnRemoved();
}

// ---- items and their list ----------------------------------------------------------------------------

CXTPGalleryItemList* CXTPControlGallery::GetItems() const
{
    // The items are whatever item list the action targets. No action, or a target of another
    // class, leaves the gallery empty, and every caller here treats null as "no items".
    CXTPControlAction* action = GetAction();
    CCmdTarget* target = action ? action->GetTarget() : nullptr;
    if (!target || !target->IsKindOf(RUNTIME_CLASS(CXTPGalleryItemList)))
        return nullptr;
    return static_cast<CXTPGalleryItemList*>(target);
}

BOOL CXTPControlGallery::IsItemChecked(CXTPGalleryItem* item) const
{
    // Checking goes by id, not by index, so every item that carries the checked id draws and
    // reports as checked.
    return item && item->GetID() == m_nCheckedItem;
}

void CXTPControlGallery::OnSelectedItemChanged()
{
    NotifySite(XTP_GN_SELCHANGE);
}

void CXTPControlGallery::OnItemsChanged()
{
    // A new list invalidates the index-based selection and the position, so both reset. The
    // animation then stops without landing, keeping the position at 0. The layout is rebuilt
    // before a running preview is cancelled.
    m_nSelectedItem = -1;
    m_nScrollPos = 0;
    StopAnimation(FALSE);
    UpdateItemsLayout();
    if (m_bPreview)
        EndPreview(XTP_GN_PREVIEWCANCEL);
    InvalidateOnBar();
}

CString CXTPControlGallery::GetItemText(int index) const
{
    CXTPGalleryItemList* list = GetItems();
    CXTPGalleryItem* item = list ? list->GetItem(index) : nullptr;
    return item ? item->GetCaption() : CString();
}

int CXTPControlGallery::FindItem(int start, const wchar_t* text, BOOL exact) const
{
    CXTPGalleryItemList* list = GetItems();
    const int count = list ? list->GetItemCount() : 0;
    // Empty text, a null text or an empty list finds nothing.
    if (count == 0 || !text || !*text)
        return -1;
    const int length = static_cast<int>(wcslen(text));
    // (the start is the caller's: its range is checked before it is stepped past)
    int index = start >= -1 && start < count - 1 ? start + 1 : 0;
    // The search starts just after start and wraps, visiting each item once. Example: with 5
    // items, start 2 visits 3, 4, 0, 1, 2; start -1 or any out-of-range start begins at 0.
    for (int visited = 0; visited < count; ++visited, index = (index + 1) % count) {
        const CString& caption = list->GetItem(index)->GetCaption();
        if (exact) {
            // Exact means the whole caption, compared case-insensitively. Otherwise it is a prefix
            // match: the caption's first wcslen(text) characters are compared without case in the
            // system default locale, and a shorter caption never matches.
            if (caption.CompareNoCase(text) == 0)
                return index;
        } else if (caption.GetLength() >= length &&
                   ::CompareStringW(MAKELCID(LANG_SYSTEM_DEFAULT, SORT_DEFAULT), NORM_IGNORECASE, caption, length,
                                    text, length) == CSTR_EQUAL) {
            return index;
        }
    }
    return -1;
}

void CXTPControlGallery::SetCheckedItem(int id)
{
    // Setting the id that is already checked skips the redraw.
    if (m_nCheckedItem == id)
        return;
    m_nCheckedItem = id;
    InvalidateOnBar();
}

void CXTPControlGallery::ShowLabels(BOOL show)
{
    // Each display switch changes the items area or what is laid out, so it relayouts before the
    // redraw; the same holds for the margin below.
    m_bShowLabels = show;
    UpdateItemsLayout();
    InvalidateOnBar();
}

void CXTPControlGallery::ShowScrollBar(BOOL show)
{
    m_bShowScrollBar = show;
    UpdateItemsLayout();
    InvalidateOnBar();
}

void CXTPControlGallery::ShowBorders(BOOL show)
{
    m_bShowBorders = show;
    UpdateItemsLayout();
    InvalidateOnBar();
}

void CXTPControlGallery::SetControlsMargin(CRect margin)
{
    m_rcMargin = margin;
    UpdateItemsLayout();
    InvalidateOnBar();
}

// ---- geometry ------------------------------------------------------------------------------------------

BOOL CXTPControlGallery::IsShownAsButton() const
{
    // In these two modes the gallery is a plain popup button. Layout, drawing, mouse and keys
    // defer to CXTPControlPopup, and no items are laid out.
    return GetRibbonSizeLevel() == xtpButtonIconAndCaptionBelow || GetEffectiveStyle() == xtpButtonIcon;
}

BOOL CXTPControlGallery::HasControlBelowInPopup() const
{
    CXTPCommandBar* bar = m_pParent;
    // This applies only in a popup bar without borders. Then a following control that shows and
    // takes focus needs a 2-pixel gap under the items.
    if (!bar || bar->GetType() != xtpBarTypePopup || m_bShowBorders)
        return FALSE;
    // Scans the controls after this one by index; hidden controls and those flagged to skip focus
    // don't count.
    for (int i = m_nIndex + 1; i < bar->GetControlCount(); ++i) {
        CXTPControl* control = bar->GetControls()->GetAt(i);
        if (control && control->IsVisible(xtpHideScroll) && !(control->GetFlags() & xtpFlagSkipFocus))
            return TRUE;
    }
    return FALSE;
}

CXTPControlGalleryPaintManager* CXTPControlGallery::GetGalleryPaintManager() const
{
    CXTPPaintManager* paintManager = ResolvePaintManager();
    return paintManager ? paintManager->GetGalleryPaintManager() : nullptr;
}

CRect CXTPControlGallery::GetItemsMargins()
{
    // The margins add up from the borders (1 on each side), the scroll part on the right, the
    // popup gap at the bottom and m_rcMargin. Example: borders on, a 17-pixel scroll bar and
    // m_rcMargin of 2 all round give 3, 3, 20, 3.
    CRect margins(0, 0, 0, 0);
    if (m_bShowBorders)
        margins.SetRect(1, 1, 1, 1);
    // Without a parent bar, neither the scroll part nor the popup gap is reserved.
    if (m_pParent) {
        if (m_bShowScrollBar) {
            CXTPControlGalleryPaintManager* painter = GetGalleryPaintManager();
            // With m_pCommandBar set, the right side holds the popup scroll column (16 pixels
            // without a paint manager); otherwise it holds an ordinary vertical scroll bar.
            if (m_pCommandBar)
                margins.right += painter ? painter->m_cxPopup : 16;
            else
                margins.right += painter ? painter->m_cxVScroll : ::GetSystemMetrics(SM_CXVSCROLL);
        }
        if (HasControlBelowInPopup())
            margins.bottom = 2;
    }
    margins.left += m_rcMargin.left;
    margins.top += m_rcMargin.top;
    margins.right += m_rcMargin.right;
    margins.bottom += m_rcMargin.bottom;
    return margins;
}

// Layout, hit testing, scroll limits and drawing all use this rectangle, and it moves with
// m_rcControl.
CRect CXTPControlGallery::GetItemsRect()
{
    const CRect margins = GetItemsMargins();
    return CRect(m_rcControl.left + margins.left, m_rcControl.top + margins.top, m_rcControl.right - margins.right,
                 m_rcControl.bottom - margins.bottom);
}

CRect CXTPControlGallery::GetScrollBarRect()
{
    if (!m_bShowScrollBar)
        return CRect(0, 0, 0, 0);
    // The scroll bar takes the same width that GetItemsMargins reserves, at the control's right
    // edge. The borders and the popup gap shrink it the same way they shrink the items.
    CXTPControlGalleryPaintManager* painter = GetGalleryPaintManager();
    const int width = m_pCommandBar ? (painter ? painter->m_cxPopup : 16)
                                    : (painter ? painter->m_cxVScroll : ::GetSystemMetrics(SM_CXVSCROLL));
    CRect rect(m_rcControl.right - width, m_rcControl.top, m_rcControl.right, m_rcControl.bottom);
    if (m_bShowBorders)
        rect.DeflateRect(1, 1, 1, 1);
    if (HasControlBelowInPopup())
        rect.bottom -= 2;
    return rect;
}

void CXTPControlGallery::CalcScrollBarInfo(LPCRECT rect, SCROLLBARPOSINFO* geometry, SCROLLINFO* info)
{
    // Without m_pCommandBar, the ordinary scroll bar geometry of the base class applies.
    if (!m_pCommandBar) {
        CXTPScrollBase::CalcScrollBarInfo(rect, geometry, info);
        return;
    }
    // The scroll column: no thumb and no page parts, three buttons stacked.
    CXTPControlGalleryPaintManager* painter = GetGalleryPaintManager();
    const int up = painter ? painter->m_cyPopupUp : 19;
    const int down = painter ? painter->m_cyPopupDown : 19;
    // The up button sits at the top, the down button right under it and the popup button under
    // that. pxDownArrow equals pxUpArrow, so no track lies between them, and a zero-size thumb
    // leaves nothing to drag. Example: a top of 100 with up and down heights of 19 gives 119 for
    // both arrows and 138 for the popup edge.
    geometry->fVert = TRUE;
    geometry->rc = *rect;
    geometry->pxTop = rect->top;
    geometry->pxBottom = rect->bottom;
    geometry->pxLeft = rect->left;
    geometry->pxRight = rect->right;
    geometry->posMin = info->nMin;
    geometry->posMax = info->nMax;
    geometry->page = static_cast<int>(info->nPage);
    geometry->pos = info->nPos;
    geometry->pxUpArrow = rect->top + up;
    geometry->pxDownArrow = geometry->pxUpArrow;
    geometry->pxPopup = geometry->pxUpArrow + down;
    geometry->pxMin = geometry->pxUpArrow;
    geometry->cpx = 0;
    geometry->cpxThumb = 0;
    geometry->pxThumbTop = geometry->pxThumbBottom = geometry->pxUpArrow;
}

void CXTPControlGallery::GetScrollInfo(SCROLLINFO* info)
{
    const CRect items = GetItemsRect();
    info->nMin = 0;
    // The range is 0 to total height - 1, with the items area as the page. The largest position a
    // scroll bar allows is therefore total minus page, which matches MaxScrollPos. Example: 250
    // pixels of items in a 100-pixel area give nMax 249, page 100 and positions 0 to 150.
    info->nMax = std::max(m_nTotalHeight - 1, 0);
    info->nPage = static_cast<UINT>(std::max(items.Height(), 0));
    info->nPos = m_nScrollPos;
}

BOOL CXTPControlGallery::IsScrollBarEnabled() const
{
    return GetEnabled();
}

CWnd* CXTPControlGallery::GetParentWindow() const
{
    return m_pParent;
}

// All scroll bar repainting goes through the control's own invalidation on its bar.
void CXTPControlGallery::RedrawScrollBar()
{
    InvalidateOnBar();
}

CXTPScrollBarPaintManager* CXTPControlGallery::GetScrollBarPaintManager() const
{
    return GetGalleryPaintManager();
}

// Any scroll bar change rereads the whole control layout of the bar.
void CXTPControlGallery::RecalcScrollBar()
{
    RecalcLayout();
}

BOOL CXTPControlGallery::IsScrollButtonEnabled(int part) const
{
    if (!GetEnabled())
        return FALSE;
    // The ordinary scroll bar enables all its parts. In the popup column, the up and down buttons
    // follow the position and the popup button stays enabled.
    if (!m_pCommandBar)
        return TRUE;
    auto* self = const_cast<CXTPControlGallery*>(this);
    if (part == XTP_HTSCROLLUP)
        return m_nScrollPos > 0;
    // Enabled while more lies below, that is while the position is under the total height minus
    // the area's height.
    if (part == XTP_HTSCROLLDOWN)
        return m_nScrollPos < m_nTotalHeight - self->GetItemsRect().Height();
    return TRUE;
}

// ---- layout --------------------------------------------------------------------------------------------

void CXTPControlGallery::ReleasePositions()
{
    // Each stored position holds one item reference, taken in RecalcItemPositions; entries without
    // an item are skipped.
    for (GALLERYITEM_POSITION& position : m_arrItemsPosition) {
        if (position.pItem)
            position.pItem->InternalRelease();
    }
    m_arrItemsPosition.clear();
}

void CXTPControlGallery::RecalcItemPositions(BOOL stopWhenFull)
{
    // The new references are taken before the old ones go: an item in both lists must not die
    // in between.
    std::vector<GALLERYITEM_POSITION> positions;
    // positions gets a slot per item. When stopWhenFull ends the walk early, the later slots are
    // never given an item; the releasing, drawing and hit-testing loops skip such slots.
    CXTPGalleryItemList* list = GetItems();
    const CRect area = GetItemsRect();
    const int count = list ? list->GetItemCount() : 0;
    positions.resize(static_cast<size_t>(count));
    // Items flow left to right and wrap to a new row when the next one would pass area.right. Each
    // row is as tall as its tallest item.
    int x = area.left;
    int y = area.top;
    int rowHeight = 0;
    BOOL newRow = TRUE;
    for (int i = 0; i < count; ++i) {
        GALLERYITEM_POSITION& position = positions[static_cast<size_t>(i)];
        CXTPGalleryItem* item = list->GetItem(i);
        position.pItem = item;
        item->InternalAddRef();
        position.bBeginRow = FALSE;
        if (item->IsLabel()) {
            // A hidden label takes an empty rectangle and starts no row; the items around it flow
            // on as if it were absent.
            if (!m_bShowLabels) {
                position.rcItem.SetRectEmpty();
                continue;
            }
            // A label closes the current row, spans the whole width at its own height and leaves
            // one pixel under it, and the next item starts a fresh row. Example: after a 30-pixel
            // row at y 0, a 19-pixel label covers 30 to 49 and the next row starts at 50.
            y += rowHeight;
            position.rcItem.SetRect(area.left, y, area.right, y + item->GetSize().cy);
            position.bBeginRow = TRUE;
            y = position.rcItem.bottom + 1;
            x = area.left;
            rowHeight = 0;
            newRow = TRUE;
        } else {
            const CSize size = item->GetSize();
            // A width of 0 takes the whole width of the items area, so such an item fills a row on
            // its own.
            const int width = size.cx == 0 ? area.Width() : size.cx;
            // The first item at the start or after a label begins its row even when too wide; only
            // a later item wraps. Example: in an area from 0 to 100, 30-pixel items go at 0, 30
            // and 60, and the fourth, needing 90 to 120, wraps to the next row.
            if (newRow) {
                position.bBeginRow = TRUE;
            } else if (x + width > area.right) {
                y += rowHeight;
                x = area.left;
                rowHeight = 0;
                position.bBeginRow = TRUE;
            }
            position.rcItem.SetRect(x, y, x + width, y + size.cy);
            rowHeight = std::max(rowHeight, static_cast<int>(size.cy));
            x += width;
            newRow = FALSE;
        }
        // Stops once the laid-out height passes the area. UpdateItemsLayout uses this to learn
        // whether a scroll bar is needed without laying out every item.
        if (stopWhenFull && y + rowHeight - area.top > area.Height())
            break;
    }
    // The height includes the row still open; with no items it is 0.
    m_nTotalHeight = y + rowHeight - area.top;
    // The old references go only after the new ones were taken, as the comment above requires.
    ReleasePositions();
    m_arrItemsPosition.swap(positions);
}

int CXTPControlGallery::MaxScrollPos()
{
    // Never negative: items shorter than the area cannot scroll.
    return std::max(m_nTotalHeight - GetItemsRect().Height(), 0);
}

void CXTPControlGallery::UpdateItemsLayout()
{
    // Without a bar, or in button mode, the previous positions stay as they are.
    if (!m_pParent || IsShownAsButton())
        return;
    // With auto-hide, the first pass assumes no scroll bar and stops once full. Only when the
    // items overflow is the bar turned on and the full layout run again in the narrower area.
    // Example: a 100-pixel area with 120 pixels of items on the first pass shows the bar, and the
    // items wrap again.
    if (!m_bAutoHideScrollBar) {
        RecalcItemPositions(FALSE);
    } else {
        m_bShowScrollBar = FALSE;
        RecalcItemPositions(TRUE);
        if (m_nTotalHeight > GetItemsRect().Height()) {
            m_bShowScrollBar = TRUE;
            RecalcItemPositions(FALSE);
        }
    }
    // The position is pulled back into 0..MaxScrollPos, since the new layout may be shorter than
    // the old one.
    m_nScrollPos = std::min(m_nScrollPos, MaxScrollPos());
    m_nScrollPos = std::max(m_nScrollPos, 0);
    RecalcScrollBar();
}

void CXTPControlGallery::SetRect(int left, int top, int right, int bottom)
{
    // Only a rectangle that really changed triggers a new layout.
    const CRect before = m_rcControl;
    CXTPControlPopup::SetRect(left, top, right, bottom);
    if (m_rcControl != before)
        UpdateItemsLayout();
}

CSize CXTPControlGallery::Measure(CDC* dc)
{
    if (IsShownAsButton()) {
        // The popup control's size as a button, without the gallery's fixed size.
        const int width = m_nWidth;
        const int height = m_nHeight;
        m_nWidth = m_nHeight = 0;
        const CSize size = CXTPControlPopup::Measure(dc);
        m_nWidth = width;
        m_nHeight = height;
        return size;
    }
    // A resizable gallery with items is never narrower than its minimum resize width, whatever
    // m_nWidth says.
    int width = m_nWidth;
    CXTPGalleryItemList* list = GetItems();
    if (m_nResizable && list && list->GetItemCount() > 0)
        width = std::max(width, GetResizeMinWidth());
    return CSize(width, m_nHeight);
}

void CXTPControlGallery::OnBeforeLayout(DWORD)
{
    // The combo's drop-down keeps its selection over a relayout; any other bar starts with none.
    // The press and the hidden-selection flag are cleared in both cases.
    if (!m_pParent || !m_pParent->IsKindOf(RUNTIME_CLASS(CXTPControlComboBoxGalleryPopupBar)))
        m_nSelectedItem = -1;
    m_bPressed = FALSE;
    m_bHideSelection = FALSE;
}

int CXTPControlGallery::GetPopupResizeMode() const
{
    CXTPGalleryItemList* list = GetItems();
    // 0 means "not resizable": a button-mode or empty gallery offers no resizing even when
    // m_nResizable is set.
    if (IsShownAsButton() || !list || list->GetItemCount() == 0)
        return 0;
    return m_nResizable;
}

int CXTPControlGallery::GetResizeMinWidth() const
{
    CXTPGalleryItemList* list = GetItems();
    // 0 without a bar or items, so such a gallery sets no lower limit.
    if (!m_pParent || !list || list->GetItemCount() == 0)
        return 0;
    // In a popup opened by another gallery, never narrower than that gallery.
    if (auto* popup = dynamic_cast<CXTPPopupBar*>(m_pParent)) {
        if (auto* opener = dynamic_cast<CXTPControlGallery*>(popup->GetParentControl()); opener && opener != this)
            return opener->GetRect().Width();
    }
    const CRect margins = const_cast<CXTPControlGallery*>(this)->GetItemsMargins();
    // Otherwise the limit is one item width, at least 16, plus the side margins. Example: 48-pixel
    // items with margins of 1 and 18 give 67.
    return std::max(kGalleryMinResizeWidth, static_cast<int>(list->m_szItem.cx)) + margins.left + margins.right;
}

int CXTPControlGallery::GetResizeMinHeight() const
{
    CXTPGalleryItemList* list = GetItems();
    if (!m_pParent || !list || list->GetItemCount() == 0)
        return 0;
    const CRect margins = const_cast<CXTPControlGallery*>(this)->GetItemsMargins();
    // Unlike the width, the margins fall inside the max here. Example: 20-pixel items with 1-pixel
    // margins give 22, which is raised to 32.
    return std::max(kGalleryMinResizeHeight, static_cast<int>(list->m_szItem.cy + margins.top + margins.bottom));
}

void CXTPControlGallery::AdjustExcludeRect(CRect& rect, BOOL vertical)
{
    if (IsShownAsButton()) {
        CXTPControlPopup::AdjustExcludeRect(rect, vertical);
        return;
    }
    // An empty point at the top-left corner: the popup opens there and covers the gallery.
    rect.SetRect(rect.left - 1, rect.top, rect.left - 1, rect.top);
}

// ---- scrolling -----------------------------------------------------------------------------------------

namespace {

// Installed once per animating gallery, with the gallery as both the subclass id and the data.
// Several galleries on one bar thus each get the window's messages in turn.
LRESULT CALLBACK GalleryAnimationSubclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                          DWORD_PTR data)
{
    CHandlingScope handling;    // what ends meanwhile is freed once the callback is over
    auto* gallery = reinterpret_cast<CXTPControlGallery*>(data);
    if (message == WM_TIMER && wParam == XTP_TID_SCROLLANIMATION) {
        // Every gallery animating on this window takes the tick; the others see it below.
        gallery->OnAnimationTimer();
        return ::DefSubclassProc(window, message, wParam, lParam);
    }
    if (message == WM_NCDESTROY) {
        // Before the window's own handling, which may free the bar and with it this gallery.
        gallery->SetScrollPos(gallery->GetAnimationTarget());
        return ::DefSubclassProc(window, message, wParam, lParam);
    }
    return ::DefSubclassProc(window, message, wParam, lParam);
}

}    // namespace

// landOnTarget jumps to the animation's target; FALSE leaves the position where the last tick put
// it.
void CXTPControlGallery::StopAnimation(BOOL landOnTarget)
{
    if (!m_bAnimation)
        return;
    m_bAnimation = FALSE;
    if (landOnTarget)
        m_nScrollPos = m_nScrollPosTarget;
    // Removed from the registry before the scan below, so this gallery doesn't count itself as
    // sharing the window.
    auto& animating = AnimatingGalleries();
    animating.erase(std::remove(animating.begin(), animating.end(), this), animating.end());
    const HWND window = m_hAnimationWnd;
    m_hAnimationWnd = nullptr;
    // A window already destroyed needs no subclass removed and no timer killed.
    if (!window || !::IsWindow(window))
        return;
    ::RemoveWindowSubclass(window, GalleryAnimationSubclass, reinterpret_cast<UINT_PTR>(this));
    // The timer id is per window, so it is killed only when no other gallery still animates on the
    // same window.
    const bool shared = std::any_of(animating.begin(), animating.end(),
                                    [window](CXTPControlGallery* other) { return other->m_hAnimationWnd == window; });
    if (!shared)
        ::KillTimer(window, XTP_TID_SCROLLANIMATION);
}

void CXTPControlGallery::SetScrollPos(int pos)
{
    // Any request is clamped to 0..MaxScrollPos first.
    pos = std::clamp(pos, 0, MaxScrollPos());
    // A running animation counts as a change even when the clamped position equals the current
    // one, so stopping it still relayouts and repaints.
    BOOL changed = m_bAnimation;
    StopAnimation(FALSE);
    if (pos != m_nScrollPos)
        changed = TRUE;
    if (!changed)
        return;
    m_nScrollPos = pos;
    UpdateItemsLayout();
    InvalidateOnBar();
}

void CXTPControlGallery::AnimateScroll(int pos)
{
    // The request is compared with the running target, so asking again for the same place doesn't
    // restart the animation.
    pos = std::clamp(pos, 0, MaxScrollPos());
    if (pos == (m_bAnimation ? m_nScrollPosTarget : m_nScrollPos))
        return;
    CXTPCommandBar* bar = m_pParent;
    const HWND window = bar ? bar->GetSafeHwnd() : nullptr;
    if (!window) {
        // Nothing to tick on: the position is set at once.
        SetScrollPos(pos);
        return;
    }
    // An animation running on another window is finished there first, landing on its target, so
    // the subclass and the timer can move to the new window.
    if (m_bAnimation && m_hAnimationWnd != window)
        StopAnimation(TRUE);
    m_nScrollPosTarget = pos;
    // The step is a third of the way, or an eighth when the repeat is slower than 200 ms, and at
    // least one pixel either way. Example: going from 0 to 60 steps by 20 with a fast repeat, and
    // by 7.5 (applied as 7) with a slow one.
    const double divisor = m_nRepeatInterval > kGallerySlowRepeatMs ? 8.0 : 3.0;
    m_dAnimationStep = (m_nScrollPosTarget - m_nScrollPos) / divisor;
    if (m_dAnimationStep > -1 && m_dAnimationStep < 1)
        m_dAnimationStep = m_dAnimationStep < 0 ? -1 : 1;
    // The subclass is added only when an animation starts; a new target for a running one keeps
    // it.
    if (!m_bAnimation) {
        m_bAnimation = TRUE;
        m_hAnimationWnd = window;
        AnimatingGalleries().push_back(this);
        ::SetWindowSubclass(window, GalleryAnimationSubclass, reinterpret_cast<UINT_PTR>(this),
                            reinterpret_cast<DWORD_PTR>(this));
    }
    ::SetTimer(window, XTP_TID_SCROLLANIMATION, kGalleryAnimationMs, nullptr);
    // The first step is taken at once rather than one timer period later; the SetTimer above
    // restarts the window's period.
    OnAnimationTimer();
}

void CXTPControlGallery::OnAnimationTimer()
{
    if (!m_bAnimation)
        return;
    // The position moves by the step while the step is shorter than what remains; otherwise it
    // lands on the target and the animation stops. Example: 0 to 60 by 20 goes to 20, then 40,
    // then, with 20 left, lands on 60.
    const int remaining = m_nScrollPosTarget - m_nScrollPos;
    if (std::fabs(m_dAnimationStep) < std::abs(remaining))
        m_nScrollPos += static_cast<int>(m_dAnimationStep);
    else
        StopAnimation(TRUE);
    UpdateItemsLayout();
    InvalidateOnBar();
    // Painting now rather than waiting for WM_PAINT keeps each step visible.
    if (m_pParent && m_pParent->GetSafeHwnd())
        m_pParent->UpdateWindow();
}

void CXTPControlGallery::DoScroll(int command, int position)
{
    CXTPGalleryItemList* list = GetItems();
    const int itemHeight = list ? list->m_szItem.cy : 0;
    const int pageHeight = GetItemsRect().Height();
    // Starts from the running target, so several line clicks during an animation add up instead of
    // restarting from the shown position.
    int pos = m_bAnimation ? m_nScrollPosTarget : m_nScrollPos;
    switch (command) {
    case SB_LINEUP:
        pos -= itemHeight;
        break;
    case SB_LINEDOWN:
        pos += itemHeight;
        break;
    case SB_PAGEUP:
        pos -= pageHeight;
        break;
    case SB_PAGEDOWN:
        pos += pageHeight;
        break;
    case SB_THUMBTRACK:
        pos = position;
        break;
    case SB_TOP:
        pos = 0;
        break;
    // SB_BOTTOM asks for the total height, which SetScrollPos clamps to MaxScrollPos.
    case SB_BOTTOM:
        pos = m_nTotalHeight;
        break;
    default:
        break;
    }
    // Only the popup scroll column animates, and only for line steps and SB_ENDSCROLL.
    // SB_ENDSCROLL leaves pos as it was, so it asks for nothing new. Every other command jumps at
    // once.
    if (m_pCommandBar && (command == SB_LINEUP || command == SB_LINEDOWN || command == SB_ENDSCROLL))
        AnimateScroll(pos);
    else
        SetScrollPos(pos);
}

int CXTPControlGallery::OnMouseWheel(WPARAM wheelData)
{
    CXTPGalleryItemList* list = GetItems();
    if (IsShownAsButton() || !list || list->GetItemCount() == 0)
        return 0;
    // The wheel delta is the signed high word. A negative delta scrolls down three rows of the
    // list's item height, a positive one up. Example: with items 40 pixels high, each notch moves
    // 120 pixels.
    const short delta = static_cast<short>(HIWORD(wheelData));
    const int rows = delta < 0 ? kGalleryWheelRows : -kGalleryWheelRows;
    SetScrollPos(m_nScrollPos + rows * list->m_szItem.cy);
    // Returning 1 tells the caller the wheel was used; a button-mode or empty gallery returns 0.
    return 1;
}

void CXTPControlGallery::EnsureVisible(int index)
{
    CXTPGalleryItemList* list = GetItems();
    // This needs a bar window and an item that has a laid-out position; anything else leaves the
    // scroll as it is.
    if (!m_pParent || !m_pParent->GetSafeHwnd() || !list || index < 0 || index >= list->GetItemCount() ||
        index >= static_cast<int>(m_arrItemsPosition.size()))
        return;
    const CRect area = GetItemsRect();
    CRect shifted = m_arrItemsPosition[static_cast<size_t>(index)].rcItem;
    shifted.OffsetRect(0, -m_nScrollPos);
    // An item at or below the area's top scrolls only when its bottom is cut off, and then just
    // far enough to show that bottom.
    if (shifted.top >= area.top) {
        if (shifted.bottom > area.bottom)
            SetScrollPos(m_nScrollPos + shifted.bottom - area.bottom);
        return;
    }
    const CRect& item = m_arrItemsPosition[static_cast<size_t>(index)].rcItem;
    // An item above the area comes to the top. With labels shown, a label above it that still fits
    // in the same view is brought to the top instead.
    int target = item.top - area.top;
    if (m_bShowLabels) {
        // reach is how far above the item a label may start while the item still shows whole.
        // Example: a 100-pixel area and a 30-pixel item give 70, so a label 50 pixels above is
        // taken and one 80 pixels above is not.
        const int reach = area.Height() - item.Height();
        for (int i = index - 1; i >= 0; --i) {
            const GALLERYITEM_POSITION& position = m_arrItemsPosition[static_cast<size_t>(i)];
            if (position.rcItem.IsRectEmpty())
                continue;
            if (item.top - position.rcItem.top > reach)
                break;
            if (position.pItem && position.pItem->IsLabel()) {
                target = position.rcItem.top - area.top;
                break;
            }
        }
    }
    SetScrollPos(target);
}

int CXTPControlGallery::ScrollItemToTop(int index)
{
    // Returns -1 for an index that was not laid out and 0 otherwise. SetScrollPos still clamps the
    // position, so an item near the end may stay lower than the top.
    if (index < 0 || index >= static_cast<int>(m_arrItemsPosition.size()))
        return -1;
    SetScrollPos(m_arrItemsPosition[static_cast<size_t>(index)].rcItem.top - GetItemsRect().top);
    return 0;
}

CRect CXTPControlGallery::GetItemRect(int index)
{
    // Returns the item's rectangle as it shows: shifted by the scroll position and clipped to the
    // items area, so an item scrolled out of view yields an empty rectangle.
    if (index < 0 || index >= static_cast<int>(m_arrItemsPosition.size()))
        return CRect(0, 0, 0, 0);
    CRect rect = m_arrItemsPosition[static_cast<size_t>(index)].rcItem;
    rect.OffsetRect(0, -m_nScrollPos);
    CRect clipped;
    clipped.IntersectRect(&rect, GetItemsRect());
    return clipped;
}

// ---- hit testing ---------------------------------------------------------------------------------------

CXTPGalleryItem* CXTPControlGallery::HitTestItem(CPoint point, CRect* itemRect)
{
    // A disabled or button-mode gallery hits nothing.
    if (!GetEnabled() || IsShownAsButton())
        return nullptr;
    const CRect area = GetItemsRect();
    for (const GALLERYITEM_POSITION& position : m_arrItemsPosition) {
        CXTPGalleryItem* item = position.pItem;
        // Disabled items and empty slots are passed over; since laid-out items don't overlap, a
        // point on a disabled item finds nothing.
        if (!item || !item->GetEnabled())
            continue;
        CRect shifted = position.rcItem;
        shifted.OffsetRect(0, -m_nScrollPos);
        // Positions run in layout order, so once one starts below the area, no later one can be
        // visible.
        if (shifted.top >= area.bottom)
            break;
        if (shifted.PtInRect(point)) {
            // A label under the point ends the search with no item.
            if (item->IsLabel())
                return nullptr;
            if (itemRect)
                *itemRect = shifted;
            return item;
        }
    }
    return nullptr;
}

namespace {

// The position of an item in the laid-out array (the item's own index can be stale when its
// list changed since the layout).
int GalleryPositionOf(const std::vector<CXTPControlGallery::GALLERYITEM_POSITION>& positions,
                      const CXTPGalleryItem* item)
{
    for (size_t i = 0; i < positions.size(); ++i) {
        if (positions[i].pItem == item)
            return static_cast<int>(i);
    }
    return -1;
}

}    // namespace

INT_PTR CXTPControlGallery::OnToolHitTest(CPoint point, tagTOOLINFOW* toolInfo) const
{
    auto* self = const_cast<CXTPControlGallery*>(this);
    CXTPGalleryItemList* list = GetItems();
    // -1 leaves the tooltip to others (button mode or no items); 0 means there is no tip at this
    // point.
    if (IsShownAsButton() || !list || list->GetItemCount() == 0)
        return -1;
    CRect rect;
    CXTPGalleryItem* item = self->HitTestItem(point, &rect);
    if (!item)
        return 0;
    // The tip covers what shows of the item, not the part scrolled out of the item area.
    rect.IntersectRect(CRect(rect), self->GetItemsRect());
    // The item's tooltip id serves as both the tool id and the return value, so each item is a
    // tool of its own.
    const int id = item->GetToolTipID();
    CXTPToolTipContext::SetToolInfoEx(toolInfo, m_pParent ? m_pParent->GetSafeHwnd() : nullptr, id, rect,
                                      item->GetToolTip(), item->GetToolTip(), item->GetDescription(),
                                      list->m_nToolTipContext);
    return id;
}

// ---- selection and preview ----------------------------------------------------------------------------

namespace {

// The bar's window, read before a notice: a site that closed the frame in its answer took the
// window (a popup bar is owned by the frame) and the command bars the bar would ask next, though
// the bar object is still held. Nothing more is told or asked after that.
HWND GalleryBarWindow(const CXTPControlGallery* gallery)
{
    CXTPCommandBar* bar = gallery->GetParent();
    return bar ? bar->GetSafeHwnd() : nullptr;
}

bool GalleryBarWindowGone(HWND barWindow)
{
    // A bar that had no window when it was read never counts as gone.
    return barWindow && !::IsWindow(barWindow);
}

}    // namespace

void CXTPControlGallery::StartPreview()
{
    // (each notice reaches the site, whose answer may remove the gallery: held between them)
    CXTPReferenceHold<CXTPControl> hold(this);
    // The window is read before the first notice, so the check after it can see whether the site's
    // answer destroyed it.
    const HWND barWindow = GalleryBarWindow(this);
    // START is sent once per preview. Every call, the first included, then sends CHANGE for the
    // current selection.
    if (!m_bPreview) {
        m_bPreview = TRUE;
        NotifySite(XTP_GN_PREVIEWSTART);
        if (GalleryBarWindowGone(barWindow))
            return;
    }
    NotifySite(XTP_GN_PREVIEWCHANGE);
}

void CXTPControlGallery::EndPreview(UINT code)
{
    if (!m_bPreview)
        return;
    // The flag is cleared before the notice, so a nested call from the site's answer ends nothing
    // a second time.
    m_bPreview = FALSE;
    NotifySite(code);
}

void CXTPControlGallery::RedrawSelectionChange(int oldIndex, int newIndex)
{
    CXTPCommandBar* bar = m_pParent;
    if (!bar)
        return;
    CXTPGalleryItemList* list = GetItems();
    // A list that asks for it repaints only the old and new items' rectangles; otherwise the whole
    // control is repainted.
    if (list && list->m_bRedrawIndividually) {
        if (oldIndex != -1) {
            const CRect old = GetItemRect(oldIndex);
            bar->Redraw(&old, TRUE);
        }
        if (newIndex != -1) {
            const CRect fresh = GetItemRect(newIndex);
            bar->Redraw(&fresh, FALSE);
        }
        return;
    }
    bar->Redraw(&m_rcControl, TRUE);
}

void CXTPControlGallery::SetSelectedItem(int index)
{
    // The preview's notices and the selection's reach the site, whose answer may remove the
    // gallery: it is held to the end.
    CXTPReferenceHold<CXTPControl> hold(this);
    // The index is stored as given, without a range check; it counts positions in the layout.
    const int old = m_nSelectedItem;
    m_nSelectedItem = index;
    m_bHideSelection = FALSE;
    m_bPressed = FALSE;
    // Marks the selection as the keyboard's, which OnMouseMove keeps while the pointer crosses
    // empty space.
    m_bKeyboardSelected = TRUE;
    EnsureVisible(index);
    RedrawSelectionChange(old, index);
    // (a child id only for an item there is: the index is the caller's)
    CXTPGalleryItemList* items = GetItems();
    if (index >= 0 && items && index < items->GetItemCount() && m_pParent && m_pParent->GetSafeHwnd())
        RaiseWinEvent(EVENT_OBJECT_FOCUS, m_pParent->GetSafeHwnd(), GetID(), index + 1);
    const HWND barWindow = GalleryBarWindow(this);
    // Any selection starts or updates the preview. A cleared selection first tells the preview of
    // the change to no item, then cancels it.
    if (index != -1) {
        StartPreview();
    } else if (m_bPreview) {
        NotifySite(XTP_GN_PREVIEWCHANGE);
        if (GalleryBarWindowGone(barWindow))
            return;
        EndPreview(XTP_GN_PREVIEWCANCEL);
    }
    if (GalleryBarWindowGone(barWindow))
        return;
    // The site hears SELCHANGE last, after all the preview notices.
    OnSelectedItemChanged();
}

void CXTPControlGallery::Deselect()
{
    CXTPReferenceHold<CXTPControl> hold(this);    // the notices reach the site
    // The index stays in m_nSelectedItem; hiding it is what removes the highlight, and
    // SetSelectedItem or a mouse move over an item shows a selection again.
    m_bHideSelection = TRUE;
    m_bKeyboardSelected = FALSE;
    RedrawSelectionChange(m_nSelectedItem, -1);
    const HWND barWindow = GalleryBarWindow(this);
    if (m_bPreview) {
        // The site hears the change to no item only when one was selected; the cancel follows
        // either way.
        if (m_nSelectedItem != -1)
            NotifySite(XTP_GN_PREVIEWCHANGE);
        if (GalleryBarWindowGone(barWindow))
            return;
        EndPreview(XTP_GN_PREVIEWCANCEL);
        if (GalleryBarWindowGone(barWindow))
            return;
    }
    OnSelectedItemChanged();
}

void CXTPControlGallery::OnMouseMove(CPoint point)
{
    // The selection's and the preview's notices reach the site on the way: held to the end.
    CXTPReferenceHold<CXTPControl> hold(this);
    if (IsShownAsButton()) {
        CXTPControlPopup::OnMouseMove(point);
        return;
    }
    // The hit becomes a position index, which is what the selection counts in.
    CXTPGalleryItem* item = HitTestItem(point);
    const int hit = item ? GalleryPositionOf(m_arrItemsPosition, item) : -1;
    if (hit == -1 && m_bKeyboardSelected) {
        // A keyboard selection stays while the pointer crosses empty space.
    } else if (hit == -1 && point == CPoint(-1, -1)) {
        // The pointer left: a selection deselects, a hidden one too (the site hears it again).
        if (m_nSelectedItem != -1)
            Deselect();
    } else if (hit != m_nSelectedItem || m_bHideSelection || m_bKeyboardSelected) {
        // This covers a new item, a hidden selection shown again, or a keyboard selection taken
        // over by the mouse. The mouse selection replaces the old one, drops any press and
        // repaints both items.
        const int old = m_nSelectedItem;
        m_nSelectedItem = hit;
        m_bHideSelection = FALSE;
        m_bKeyboardSelected = FALSE;
        m_bPressed = FALSE;
        RedrawSelectionChange(old, hit);
        // Without a running preview, landing on an item arms the bar's hover timer for
        // kGalleryHoverMs.
        const HWND barWindow = GalleryBarWindow(this);
        // A live preview hears the change, to none too, before an ended selection ends it.
        if (m_bPreview)
            NotifySite(XTP_GN_PREVIEWCHANGE);
        else if (hit != -1 && m_pParent && m_pParent->GetSafeHwnd())
            m_pParent->SetTimer(XTP_TID_HOVER, kGalleryHoverMs, nullptr);
        if (GalleryBarWindowGone(barWindow))
            return;
        // Leaving every item cancels the preview after its CHANGE notice.
        if (hit == -1) {
            EndPreview(XTP_GN_PREVIEWCANCEL);
            if (GalleryBarWindowGone(barWindow))
                return;
        }
        OnSelectedItemChanged();
        if (GalleryBarWindowGone(barWindow))
            return;
    }
    if (m_bPressed && m_ptPressed != CPoint(0, 0) && m_nSelectedItem != -1 &&
        (std::abs(point.x - m_ptPressed.x) > kGalleryDragSlack || std::abs(point.y - m_ptPressed.y) > kGalleryDragSlack)) {
        m_ptPressed = CPoint(0, 0);
        const HWND barWindow = GalleryBarWindow(this);
        NotifySite(XTP_GN_STARTDRAG);
        if (GalleryBarWindowGone(barWindow))
            return;
    }
    // While the scroll bar is not being tracked, the part under the pointer is kept in m_spi.ht
    // and repainted when it changes; OnClick reads it.
    if (!m_pSBTrack) {
        const int part = m_bShowScrollBar ? HitTest(point) : XTP_HTSCROLLNONE;
        if (part != m_spi.ht) {
            m_spi.ht = part;
            InvalidateOnBar();
        }
    }
}

void CXTPControlGallery::OnHoverOpen()
{
    CXTPReferenceHold<CXTPControl> hold(this);    // the preview's start reaches the site
    // Starts a preview when an item is selected, none is running and the control itself is
    // selected on its bar.
    if (!IsShownAsButton() && IsItemSelected() && !m_bPreview && GetSelectionState() != xtpNotSelected)
        StartPreview();
    // The popup's own hover opening applies only while the bar is in tracking mode.
    if (m_pParent && m_pParent->IsTrackingMode())
        CXTPControlPopup::OnHoverOpen();
}

BOOL CXTPControlGallery::SetSelectionState(int state)
{
    // Deselecting and selecting tell the site, whose answer may remove the gallery: it is held to
    // the end of its own state change.
    CXTPReferenceHold<CXTPControl> hold(this);
    const HWND barWindow = GalleryBarWindow(this);
    if (!IsShownAsButton()) {
        // Losing the selection drops the press, the hot scroll part and the item selection.
        if (state == xtpNotSelected) {
            m_bPressed = FALSE;
            m_spi.ht = XTP_HTSCROLLNONE;
            Deselect();
        } else if ((state == xtpSelectedByKeyboardForward || state == xtpSelectedByKeyboardBackward) &&
                   !IsItemSelected() && !m_pCommandBar) {
            // Entering by Tab or arrows selects the first item when moving forward and the last
            // when moving back. This happens only when m_pCommandBar is not set and no item is
            // selected yet.
            const int first = FindNextItem(-1, state == xtpSelectedByKeyboardForward ? 1 : -1);
            if (first != -1)
                SetSelectedItem(first);
        }
        if (GalleryBarWindowGone(barWindow))
            return FALSE;
    }
    return CXTPControlPopup::SetSelectionState(state);
}

BOOL CXTPControlGallery::SetPopupOpen(BOOL open)
{
    CXTPReferenceHold<CXTPControl> hold(this);    // the preview's end reaches the site
    // A preview never outlasts opening or closing the popup.
    if (m_bPreview)
        EndPreview(XTP_GN_PREVIEWCANCEL);
    return CXTPControlPopup::SetPopupOpen(open);
}

BOOL CXTPControlGallery::IsFocused() const
{
    // Focused means selected on its bar. A button-mode gallery never is, so OnHookKeyDown leaves
    // its keys to the bar.
    return !IsShownAsButton() && GetSelectionState() != xtpNotSelected;
}

// ---- press, release, execute --------------------------------------------------------------------------

void CXTPControlGallery::OnClick(BOOL keyboard, CPoint point)
{
    if (IsShownAsButton()) {
        CXTPControlPopup::OnClick(keyboard, point);
        return;
    }
    CXTPCommandBar* bar = m_pParent;
    // In customize mode, a click closes any open popup, clears the bar's selection and starts
    // dragging the control itself.
    if (IsParentInCustomizeMode()) {
        if (bar) {
            bar->OpenControlPopup(-1);
            bar->ClearSelection();
        }
        CustomizeStartDrag(point);
        return;
    }
    // Keyboard clicks do nothing here; Return and Space reach the gallery through OnHookKeyDown
    // instead.
    if (!GetEnabled() || keyboard || !bar || !bar->GetSafeHwnd())
        return;
    // Closing the open popup, the selection and the move each reach the site, whose answer may
    // remove this control or its bar (and the scroll bar's loop and the popup may too): both are
    // held, and the click goes no further once the control has left the bar.
    CXTPReferenceHold<CXTPControl> hold(this);
    CXTPReferenceHold<CXTPCommandBar> holdBar(bar);
    const auto onBar = [this, bar] {
        // True while the control is still on the same bar, at the same index, and the bar's window
        // is alive.
        return m_pParent == bar && bar->GetSafeHwnd() && bar->GetControl(m_nIndex) == this;
    };
    bar->OpenControlPopup(-1);
    if (!onBar())
        return;
    // The control is selected on the bar first; the pointer's position then decides what the press
    // hits.
    bar->SelectControl(m_nIndex, FALSE);
    if (!onBar())
        return;
    OnMouseMove(point);
    if (!onBar())
        return;
    // m_spi.ht was set by the OnMouseMove above. The popup button opens the gallery's popup,
    // another scroll part starts tracking (with the Shift state passed along), and an item
    // selected by the mouse becomes pressed.
    const int part = m_spi.ht;
    if (part == XTP_HTSCROLLPOPUP) {
        bar->OpenControlPopup(m_nIndex, FALSE);
    } else if (part != XTP_HTSCROLLNONE) {
        TrackMouse(point, bar->GetSafeHwnd(), &m_spi, ::GetKeyState(VK_SHIFT) < 0);
    } else if (m_nSelectedItem != -1 && !m_bKeyboardSelected) {
        // The press point is kept for the drag test in OnMouseMove.
        m_bPressed = TRUE;
        m_ptPressed = point;
        InvalidateOnBar();
    }
}

void CXTPControlGallery::OnLButtonUp(CPoint point)
{
    if (IsShownAsButton()) {
        CXTPControlPopup::OnLButtonUp(point);
        return;
    }
    // The release carries the pointer's last place, and the system need not send a move before
    // it: the item is the one the button went up over, as if a move had come first (one that
    // left the pressed item has let go of the press). The move tells the site of the new item,
    // whose answer may remove this control: it is held, and a control that left its bar runs
    // nothing.
    CXTPReferenceHold<CXTPControl> hold(this);
    OnMouseMove(point);
    CXTPCommandBar* bar = m_pParent;
    if (!bar)
        return;
    // Runs the item when it was pressed, or, on a bar whose position is xtpBarPopup, whenever an
    // item is selected even without a press.
    if (m_bPressed || (bar && bar->GetPosition() == xtpBarPopup && IsItemSelected())) {
        m_bPressed = FALSE;
        InvalidateOnBar();
        Execute();
    }
}

void CXTPControlGallery::Execute()
{
    CXTPReferenceHold<CXTPControl> hold(this);
    const HWND barWindow = GalleryBarWindow(this);
    // The preview ends with APPLY rather than CANCEL, before the item runs.
    if (m_bPreview)
        EndPreview(XTP_GN_PREVIEWAPPLY);
    if (GalleryBarWindowGone(barWindow))
        return;
    CXTPGalleryItemList* list = GetItems();
    CXTPGalleryItem* item = list ? list->GetItem(m_nSelectedItem) : nullptr;
    // An item whose OnClick returns TRUE has handled the click itself; otherwise the control's own
    // Execute runs.
    if (item && item->OnClick())
        return;
    CXTPControlPopup::Execute();
}

// ---- keys ----------------------------------------------------------------------------------------------

int CXTPControlGallery::FindNextItem(int from, int step) const
{
    CXTPGalleryItemList* list = GetItems();
    const int count = list ? list->GetItemCount() : 0;
    if (count == 0)
        return -1;
    // The start is the caller's (a selection stored as given): the step is taken in 64 bits and
    // a result past an end counts as just past it, so an index at the end of int wraps as any
    // step past that end does.
    int index = count - 1;
    // From -1 going back, the search starts at the last item. Otherwise it starts one step from
    // the start, held within -1..count. Example: with 4 items, from 3 with step 1 gives 4, which
    // then wraps to 0.
    if (from != -1 || step >= 0) {
        const long long next = static_cast<long long>(from) + step;
        index = next < -1 ? -1 : next > count ? count : static_cast<int>(next);
    }
    BOOL wrapped = FALSE;
    // Labels are stepped over. Leaving the list wraps once to the other end, but a search from -1
    // never wraps, and the guard caps the loop at 2 * count + 2 turns.
    for (int guard = 0; guard <= 2 * count + 1; ++guard) {
        if (index >= count || index < 0) {
            if (from == -1 || wrapped)
                return -1;
            wrapped = TRUE;
            index = index >= count ? 0 : count - 1;
        }
        CXTPGalleryItem* item = list->GetItem(index);
        if (item && !item->IsLabel())
            return index;
        index += step;
    }
    return -1;
}

// Last goes backward from -1, which starts at the last item; first goes forward from -1, which
// starts at item 0.
int CXTPControlGallery::FirstOrLast(BOOL last) const
{
    return FindNextItem(-1, last ? -1 : 1);
}

int CXTPControlGallery::RowMove(int key) const
{
    CXTPGalleryItemList* list = GetItems();
    auto* self = const_cast<CXTPControlGallery*>(this);
    const int step = key == VK_LEFT ? -1 : 1;
    const int count = static_cast<int>(m_arrItemsPosition.size());
    const int selected = m_nSelectedItem;
    // A single-column layout (area narrower than two item widths), no item width, or no valid
    // selection falls back to plain stepping through the list.
    if (!list || list->m_szItem.cx == 0 || self->GetItemsRect().Width() < 2 * list->m_szItem.cx || selected < 0 ||
        selected >= count)
        return FindNextItem(selected, step);
    auto empty = [this](int i) { return m_arrItemsPosition[static_cast<size_t>(i)].rcItem.IsRectEmpty(); };
    auto beginsRow = [this](int i) { return m_arrItemsPosition[static_cast<size_t>(i)].bBeginRow; };
    // The row's first and last laid-out items.
    int first = selected;
    // first goes back to where the row begins, then forward past hidden labels; last becomes the
    // row's final laid-out item.
    while (first > 0 && !beginsRow(first))
        --first;
    while (first < selected && empty(first))
        ++first;
    int last = selected;
    for (int i = selected + 1; i < count && !beginsRow(i); ++i) {
        if (!empty(i))
            last = i;
    }
    // Moving wraps within the row. Example: in a row of items 4 to 7 with 7 selected, Right gives
    // 4 and Left gives 6.
    if (key == VK_LEFT) {
        if (selected == first)
            return last;
        int i = selected - 1;
        while (i > first && empty(i))
            --i;
        return i;
    }
    if (selected == last)
        return first;
    int i = selected + 1;
    while (i < last && empty(i))
        ++i;
    return i;
}

int CXTPControlGallery::ColumnMove(BOOL down) const
{
    CXTPGalleryItemList* list = GetItems();
    const int count = std::min(static_cast<int>(m_arrItemsPosition.size()), list ? list->GetItemCount() : 0);
    const int selected = m_nSelectedItem;
    // With no valid selection, Down picks the first item and Up the last.
    if (selected < 0 || selected >= count)
        return FirstOrLast(!down);
    // Up and Down look for the next non-label item in the same column, meaning one with the same
    // left edge; the result is -1 when there is none.
    const int left = m_arrItemsPosition[static_cast<size_t>(selected)].rcItem.left;
    const int step = down ? 1 : -1;
    for (int i = selected + step; i >= 0 && i < count; i += step) {
        const GALLERYITEM_POSITION& position = m_arrItemsPosition[static_cast<size_t>(i)];
        if (position.pItem && !position.pItem->IsLabel() && position.rcItem.left == left)
            return i;
    }
    return -1;
}

int CXTPControlGallery::PageMove(BOOL down)
{
    const int count = static_cast<int>(m_arrItemsPosition.size());
    int start = m_nSelectedItem;
    if (start < 0 || start >= count)
        start = FirstOrLast(!down);
    if (start < 0 || start >= count)
        return -1;
    // Goes as far as it can within one items-area height, skipping labels. Distance is measured
    // bottom to bottom going down and top to top going up. Example: with a 100-pixel area and
    // 30-pixel rows, starting from the row ending at 30, the rows ending at 60, 90 and 120 qualify
    // but the one ending at 150 does not. The result is the last item of the row ending at 120.
    const int height = GetItemsRect().Height();
    const CRect& origin = m_arrItemsPosition[static_cast<size_t>(start)].rcItem;
    int result = start;
    const int step = down ? 1 : -1;
    for (int i = start + step; i >= 0 && i < count; i += step) {
        const GALLERYITEM_POSITION& position = m_arrItemsPosition[static_cast<size_t>(i)];
        const int distance = down ? position.rcItem.bottom - origin.bottom : origin.top - position.rcItem.top;
        if (distance >= height)
            break;
        if (position.pItem && !position.pItem->IsLabel())
            result = i;
    }
    return result;
}

int CXTPControlGallery::OnHookKeyDown(UINT key, LPARAM)
{
    CXTPCommandBar* bar = m_pParent;
    // Returning 1 means the gallery used the key; 0 leaves it to the bar.
    if (!IsFocused() || !bar)
        return 0;
    // With m_pCommandBar set and no item selected, Return and Space open the popup and every other
    // key goes to the bar.
    if (m_nSelectedItem == -1 && m_pCommandBar) {
        if (key == VK_RETURN || key == VK_SPACE) {
            bar->OpenControlPopup(m_nIndex, TRUE);
            return 1;
        }
        return 0;
    }
    MirrorArrowKeyForRtl(bar, key);
    int target = -1;
    switch (key) {
    case VK_TAB: {
        const BOOL back = ::GetKeyState(VK_SHIFT) < 0;
        target = FindNextItem(m_nSelectedItem, back ? -1 : 1);
        // Tab moves among items until it would wrap, then returns 0 so the bar moves focus onward.
        if (target == -1 || (back ? target >= m_nSelectedItem : target <= m_nSelectedItem))
            return 0;
        break;
    }
    case VK_RETURN:
    case VK_SPACE:
        // A combo's drop-down executes the combo instead, in its own key handling.
        if (bar->IsKindOf(RUNTIME_CLASS(CXTPControlComboBoxGalleryPopupBar)))
            return 0;
        // Left to the bar after: the bar's own Return clicks the gallery by keyboard, which
        // runs nothing more.
        Execute();
        return 0;
    case VK_PRIOR:
    case VK_NEXT:
        target = PageMove(key == VK_NEXT);
        break;
    case VK_HOME:
    case VK_END:
        target = FirstOrLast(key == VK_END);
        break;
    case VK_LEFT:
    case VK_RIGHT:
        target = RowMove(key);
        break;
    case VK_UP:
    case VK_DOWN: {
        const BOOL down = key == VK_DOWN;
        target = ColumnMove(down);
        // With no item above or below in the column, the key goes to the bar when another control
        // can take focus. Otherwise the selection wraps to the first item (Down) or the last (Up).
        if (target == -1) {
            const int other = bar->GetControls()->FindNextNavigable(m_nIndex, down ? 1 : -1);
            if (other != -1 && other != m_nIndex)
                return 0;
            target = FirstOrLast(!down);
        }
        break;
    }
    default:
        return 0;
    }
    // Keys that found no target still count as handled.
    if (target != -1)
        SetSelectedItem(target);
    return 1;
}

// ---- drawing -------------------------------------------------------------------------------------------

void CXTPControlGallery::FillControl(CDC* dc, CRect rect)
{
    if (CXTPControlGalleryPaintManager* painter = GetGalleryPaintManager())
        painter->FillControl(dc, this, rect);
}

void CXTPControlGallery::Draw(CDC* dc)
{
    if (IsShownAsButton()) {
        CXTPControlPopup::Draw(dc);
        return;
    }
    // The whole control is filled first; the items and the scroll bar draw over that fill.
    FillControl(dc, m_rcControl);
    CXTPGalleryItemList* list = GetItems();
    const CRect area = GetItemsRect();
    if (list && !area.IsRectEmpty()) {
        // The clip region is in device coordinates: the bar may draw through a shifted origin.
        CPoint origin(0, 0);
        ::GetViewportOrgEx(dc->GetSafeHdc(), &origin);
        HRGN clip = ::CreateRectRgn(area.left + origin.x, area.top + origin.y, area.right + origin.x,
                                    area.bottom + origin.y);
        ::ExtSelectClipRgn(dc->GetSafeHdc(), clip, RGN_AND);
        ::DeleteObject(clip);
        // A hidden selection draws no highlight. The index compared against is a position index,
        // as in the loop.
        const int drawnSelection = m_bHideSelection ? -1 : m_nSelectedItem;
        const BOOL controlEnabled = GetEnabled();
        for (size_t i = 0; i < m_arrItemsPosition.size(); ++i) {
            const GALLERYITEM_POSITION& position = m_arrItemsPosition[i];
            CRect rect = position.rcItem;
            rect.OffsetRect(0, -m_nScrollPos);
            // Items scrolled wholly above the area are skipped, as are hidden labels and empty
            // slots.
            if (rect.bottom < area.top || position.rcItem.IsRectEmpty() || !position.pItem)
                continue;
            CXTPGalleryItem* item = position.pItem;
            const BOOL enabled = item->GetEnabled() && controlEnabled;
            const BOOL selected = static_cast<int>(i) == drawnSelection;
            const BOOL pressed = selected && m_bPressed;
            const BOOL checked = IsItemChecked(item);
            // The list may draw an item itself; otherwise the item's own Draw runs.
            if (!list->DrawItem(dc, this, item, rect, enabled, selected, pressed, checked))
                item->Draw(dc, this, rect, enabled, selected, pressed, checked);
            // Drawing stops after the first item that starts below the area; the clip region hides
            // that one.
            if (rect.top > area.bottom)
                break;
        }
        ::SelectClipRgn(dc->GetSafeHdc(), nullptr);
    }
    // Draws the popup column when m_pCommandBar is set, and the ordinary scroll bar otherwise.
    if (m_bShowScrollBar) {
        if (CXTPControlGalleryPaintManager* painter = GetGalleryPaintManager()) {
            if (m_pCommandBar)
                painter->DrawPopupScrollBar(dc, this);
            else
                painter->DrawScrollBar(dc, this);
        }
    }
}

// ---- accessibility -------------------------------------------------------------------------------------

namespace {

HRESULT GalleryAnswerText(BSTR* out, const CString& text)
{
    if (!out)
        return E_POINTER;
    *out = GalleryAllocBstr(text);
    return S_OK;
}

// The item index of a child id (child n is item n - 1), or -1 for an id that names no item: a
// client may send any number, LONG_MIN included, where n - 1 would overflow.
int GalleryItemIndexOfChild(long id)
{
    return id > 0 ? static_cast<int>(id - 1) : -1;
}

HRESULT GalleryAnswerNumber(VARIANT* out, long value)
{
    if (!out)
        return E_POINTER;
    ::VariantInit(out);
    out->vt = VT_I4;
    out->lVal = value;
    return S_OK;
}

}    // namespace

HRESULT CXTPControlGallery::get_accChildCount(long* count)
{
    if (!count)
        return E_POINTER;
    // Every item counts, labels included, so child ids run from 1 to the item count. Example: id 1
    // is item 0 and id 3 is item 2.
    CXTPGalleryItemList* list = GetItems();
    *count = list ? list->GetItemCount() : 0;
    return S_OK;
}

HRESULT CXTPControlGallery::get_accChild(VARIANT childId, IDispatch** child)
{
    if (!child)
        return E_POINTER;
    *child = nullptr;
    const long id = ChildIdFromVariant(&childId);
    if (id == CHILDID_SELF)
        return CXTPControlPopup::get_accChild(childId, child);
    CXTPGalleryItemList* list = GetItems();
    if (!list || !list->GetItem(GalleryItemIndexOfChild(id)))
        return E_INVALIDARG;
    // Items are simple children without an object of their own, hence S_FALSE for a valid id.
    return S_FALSE;
}

HRESULT CXTPControlGallery::get_accName(VARIANT childId, BSTR* name)
{
    const long id = ChildIdFromVariant(&childId);
    if (id == CHILDID_SELF)
        return CXTPControlPopup::get_accName(childId, name);
    CXTPGalleryItemList* list = GetItems();
    CXTPGalleryItem* item = list ? list->GetItem(GalleryItemIndexOfChild(id)) : nullptr;
    if (!item)
        return E_INVALIDARG;
    // The caption without any "&" (a doubled one too), as the ribbon's tab names are.
    CString text = item->GetCaption();
    text.Remove(L'&');
    // With no caption left, the tooltip names the item.
    if (text.IsEmpty())
        text = item->GetToolTip();
    return GalleryAnswerText(name, text);
}

HRESULT CXTPControlGallery::get_accRole(VARIANT childId, VARIANT* role)
{
    const long id = ChildIdFromVariant(&childId);
    // The gallery reports itself as a list and its items as list items.
    if (id == CHILDID_SELF)
        return GalleryAnswerNumber(role, ROLE_SYSTEM_LIST);
    CXTPGalleryItemList* list = GetItems();
    if (!list || !list->GetItem(GalleryItemIndexOfChild(id)))
        return E_INVALIDARG;
    return GalleryAnswerNumber(role, ROLE_SYSTEM_LISTITEM);
}

HRESULT CXTPControlGallery::get_accState(VARIANT childId, VARIANT* state)
{
    const long id = ChildIdFromVariant(&childId);
    if (id == CHILDID_SELF)
        return CXTPControlPopup::get_accState(childId, state);
    CXTPGalleryItemList* list = GetItems();
    CXTPGalleryItem* item = list ? list->GetItem(GalleryItemIndexOfChild(id)) : nullptr;
    if (!item)
        return E_INVALIDARG;
    long value = kGalleryItemState;
    // Focused follows the selected index; selected follows the checked id.
    if (GalleryItemIndexOfChild(id) == m_nSelectedItem)
        value |= STATE_SYSTEM_FOCUSED;
    if (IsItemChecked(item))
        value |= STATE_SYSTEM_SELECTED;
    return GalleryAnswerNumber(state, value);
}

HRESULT CXTPControlGallery::get_accDefaultAction(VARIANT childId, BSTR* action)
{
    const long id = ChildIdFromVariant(&childId);
    if (id == CHILDID_SELF)
        return CXTPControlPopup::get_accDefaultAction(childId, action);
    CXTPGalleryItemList* list = GetItems();
    if (!list || !list->GetItem(GalleryItemIndexOfChild(id)))
        return E_INVALIDARG;
    return GalleryAnswerText(action, L"Click");
}

HRESULT CXTPControlGallery::accDoDefaultAction(VARIANT childId)
{
    const long id = ChildIdFromVariant(&childId);
    if (id == CHILDID_SELF)
        return CXTPControlPopup::accDoDefaultAction(childId);
    CXTPGalleryItemList* list = GetItems();
    if (!list || !list->GetItem(GalleryItemIndexOfChild(id)))
        return E_INVALIDARG;
    // The default action selects the item, which starts its preview and tells the site; it doesn't
    // execute the item.
    SetSelectedItem(GalleryItemIndexOfChild(id));
    return S_OK;
}

HRESULT CXTPControlGallery::accSelect(long flags, VARIANT childId)
{
    const long id = ChildIdFromVariant(&childId);
    if (id == CHILDID_SELF)
        return CXTPControlPopup::accSelect(flags, childId);
    CXTPGalleryItemList* list = GetItems();
    if (!list || !list->GetItem(GalleryItemIndexOfChild(id)))
        return E_INVALIDARG;
    SetSelectedItem(GalleryItemIndexOfChild(id));
    return S_OK;
}

HRESULT CXTPControlGallery::accLocation(long* left, long* top, long* width, long* height, VARIANT childId)
{
    const long id = ChildIdFromVariant(&childId);
    if (id == CHILDID_SELF)
        return CXTPControlPopup::accLocation(left, top, width, height, childId);
    if (!left || !top || !width || !height)
        return E_POINTER;
    *left = *top = *width = *height = 0;
    CXTPGalleryItemList* list = GetItems();
    if (!list || !list->GetItem(GalleryItemIndexOfChild(id)))
        return E_INVALIDARG;
    // Returns S_FALSE with zeros for a gallery that has no window or is not visible.
    if (!m_pParent || !m_pParent->GetSafeHwnd() || !IsVisible())
        return S_FALSE;
    // Uses the scrolled and clipped rectangle, so an item scrolled out of view reports an empty
    // location.
    CRect rect = GetItemRect(GalleryItemIndexOfChild(id));
    m_pParent->ClientToScreen(&rect);
    *left = rect.left;
    *top = rect.top;
    *width = rect.Width();
    *height = rect.Height();
    return S_OK;
}

HRESULT CXTPControlGallery::accHitTest(long left, long top, VARIANT* child)
{
    if (!child)
        return E_POINTER;
    ::VariantInit(child);
    if (!m_pParent || !m_pParent->GetSafeHwnd())
        return S_FALSE;
    CPoint point(left, top);
    m_pParent->ScreenToClient(&point);
    // A point outside the control gives S_FALSE with an empty variant.
    if (!m_rcControl.PtInRect(point))
        return S_FALSE;
    child->vt = VT_I4;
    CXTPGalleryItem* item = HitTestItem(point);
    const int index = item ? GalleryPositionOf(m_arrItemsPosition, item) : -1;
    // A point on the control but on no item names the gallery itself.
    child->lVal = index == -1 ? CHILDID_SELF : index + 1;
    return S_OK;
}

// ---- the combo box's gallery drop-down -----------------------------------------------------------------

BEGIN_MESSAGE_MAP(CXTPControlComboBoxGalleryPopupBar, CXTPControlComboBoxPopupBar)
    ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CXTPControlGallery* CXTPControlComboBoxGalleryPopupBar::GetGalleryControl() const
{
    // The drop-down holds its gallery as its first control. Without one, every list call below
    // answers -1, an empty text or nothing.
    return GetControlCount() > 0 ? dynamic_cast<CXTPControlGallery*>(GetControl(0)) : nullptr;
}

int CXTPControlComboBoxGalleryPopupBar::GetCurSel() const
{
    CXTPControlGallery* gallery = GetGalleryControl();
    return gallery ? gallery->GetSelectedItemIndex() : -1;
}

int CXTPControlComboBoxGalleryPopupBar::FindString(int start, const wchar_t* text) const
{
    CXTPControlGallery* gallery = GetGalleryControl();
    return gallery ? gallery->FindItem(start, text, FALSE) : -1;
}

int CXTPControlComboBoxGalleryPopupBar::FindStringExact(int start, const wchar_t* text) const
{
    CXTPControlGallery* gallery = GetGalleryControl();
    return gallery ? gallery->FindItem(start, text, TRUE) : -1;
}

int CXTPControlComboBoxGalleryPopupBar::SetTopIndex(int index)
{
    CXTPControlGallery* gallery = GetGalleryControl();
    return gallery ? gallery->ScrollItemToTop(index) : -1;
}

void CXTPControlComboBoxGalleryPopupBar::SetCurSel(int index)
{
    if (CXTPControlGallery* gallery = GetGalleryControl())
        gallery->SetSelectedItem(index);
}

void CXTPControlComboBoxGalleryPopupBar::GetText(int index, CString& text) const
{
    CXTPControlGallery* gallery = GetGalleryControl();
    text = gallery ? gallery->GetItemText(index) : CString();
}

BOOL CXTPControlComboBoxGalleryPopupBar::SetTrackingState(int mode, BOOL selectFirst, BOOL keyboard)
{
    CXTPControlComboBox* combo = GetCombo();
    const BOOL wasTracking = IsTrackingMode();
    // wasTracking is read before the base call changes the mode, so the notices fire only on a
    // real change.
    if (!CXTPControlComboBoxPopupBar::SetTrackingState(mode, selectFirst, keyboard))
        return FALSE;
    if (!combo)
        return TRUE;
    if (mode && !wasTracking) {
        // Opening selects the gallery, matches its selection to the combo and tells the combo's
        // site it dropped down; closing tells the site it closed up.
        SelectControl(0, FALSE);
        combo->SyncListSelection();
        combo->NotifySite(CBN_DROPDOWN);
    } else if (!mode && wasTracking) {
        combo->NotifySite(CBN_CLOSEUP);
    }
    return TRUE;
}

void CXTPControlComboBoxGalleryPopupBar::OnLButtonUp(UINT flags, CPoint point)
{
    CXTPControlComboBox* combo = GetCombo();
    CXTPControlGallery* gallery = GetGalleryControl();
    // A release outside the gallery, in customize mode or without a combo takes the base handling.
    if (!combo || !gallery || !gallery->GetRect().PtInRect(point) || InCustomizeMode()) {
        CXTPControlComboBoxPopupBar::OnLButtonUp(flags, point);
        return;
    }
    CXTPReferenceHold<CXTPControl> hold(combo);
    // The item taken is the one the button went up over: the system need not send a move before
    // the release.
    gallery->OnMouseMove(point);
    // The combo takes the item as its selection first, then executes.
    combo->OnSelChanged();
    combo->Execute();
}

BOOL CXTPControlComboBoxGalleryPopupBar::HandleTrackingKey(UINT key, LPARAM keyData)
{
    CXTPControlComboBox* combo = GetCombo();
    if (!combo)
        return CXTPControlComboBoxPopupBar::HandleTrackingKey(key, keyData);
    // The combo's answer stands: 2 (its text box composing with the IME) leaves the key to the
    // box, which 'eaten' would keep from it.
    if (CXTPControlComboBoxEditCtrl* edit = combo->GetEditCtrl(); edit && edit->IsImeComposing())
        return combo->OnHookKeyDown(key, keyData);
    // Escape goes back to a focused combo; without focus, the popup bar's own Escape handling
    // applies.
    if (key == VK_ESCAPE && combo->IsFocused())
        return FALSE;
    if (key == VK_ESCAPE)
        return CXTPPopupBar::HandleTrackingKey(key, keyData);
    // Tab is not taken here.
    if (key == VK_TAB)
        return FALSE;
    if (key == VK_RETURN && GetSelected() == GetGalleryControl() && GetGalleryControl()) {
        // The combo takes the chosen entry's text as on a click: the keys moved only the gallery.
        CXTPReferenceHold<CXTPControl> hold(combo);
        combo->OnSelChanged();
        combo->Execute();
        return TRUE;
    }
    // A focused combo passes list keys back through ProcessListKey, which gives them to this
    // bar's tracking (and so to the gallery); an unfocused one takes none, so this bar does.
    if (combo->IsFocused()) {
        if (const int answer = combo->OnHookKeyDown(key, keyData))
            return answer;
    }
    // Every remaining key goes through ProcessListKey.
    return ProcessListKey(combo, key, keyData);
}
