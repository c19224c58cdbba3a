// The tab strip engine: items, selection, hit tests, hot tracking, keys, tooltips and the three
// mouse loops (click, reorder, navigate button). Each loop is a nested GetMessage loop that ends
// when the window loses the capture; WM_QUIT met inside one is posted again for the outer loop.
#include "toolkit/docking/XTPTabManager.h"

#include "toolkit/docking/XTPTabPaintManager.h"
#include "toolkit/foundation/XTPCmdTargetRef.h"
#include "toolkit/foundation/XTPDrawHelpers.h"
#include "toolkit/foundation/XTPImageManager.h"
#include "toolkit/foundation/XTPMarkupServices.h"
#include "toolkit/foundation/XTPResourceManager.h"
#include "toolkit/foundation/XTPToolTipContext.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CXTPTabManagerItem, CCmdTarget)

COLORREF GetColoredTabPaletteColor(COLORREF color)
{
    static const COLORREF palette[] = {RGB(138, 168, 228), RGB(255, 219, 117), RGB(189, 205, 159),
                                       RGB(240, 158, 159), RGB(186, 166, 225), RGB(154, 191, 180),
                                       RGB(247, 182, 131), RGB(216, 171, 192)};
    // Values from xtpTabColorPaletteFirst to 7 past it stand for the palette entries above (first
    // + 2 gives the third); any other value is already a colour and comes back unchanged.
    if (color < xtpTabColorPaletteFirst || color >= xtpTabColorPaletteFirst + 8)
        return color;
    return palette[color - xtpTabColorPaletteFirst];
}

namespace {

// Holds one reference on a tab for the length of a nested loop.
using ItemRef = CXTPCmdTargetRef<CXTPTabManagerItem>;

// Whether item is still a tab of manager (a dispatched message may have removed it).
bool StillInStrip(const CXTPTabManager* manager, const CXTPTabManagerItem* item)
{
    // Removal clears the tab's m_pTabManager (DeleteItem, DeleteAllItems, the strip's destructor),
    // so a removed tab no longer matches; callers keep the tab's memory with an ItemRef for this
    // check.
    return item && item->GetTabManager() == manager;
}

CPoint PointFromLParam(LPARAM lParam)
{
    // Signed casts keep points left of or above the window negative, as they come while the
    // capture is held.
    return CPoint(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
}

// GetMessage for the nested loops: false ends the loop (WM_QUIT is recorded for reposting).
bool NextLoopMessage(MSG& msg, XTPLoopQuit& quit)
{
    // GetMessage gives 0 for WM_QUIT and -1 on failure; both end the loop, but only the quit and
    // its exit code are kept for reposting.
    const BOOL result = ::GetMessageW(&msg, nullptr, 0, 0);
    if (result == 0) {
        quit.quit = true;
        quit.code = msg.wParam;
        return false;
    }
    return result != -1;
}

} // namespace

// ---- navigate buttons ----

CXTPTabManagerNavigateButton::CXTPTabManagerNavigateButton(CXTPTabManager* manager, UINT id, int displayMode)
    : m_nID(id), m_dwFlags(displayMode), m_pManager(manager)
{
}

CXTPTabManagerNavigateButton::~CXTPTabManagerNavigateButton()
{
    // A button ended while hot must not stay the strip's highlighted button.
    LeaveStrip();
}

void CXTPTabManagerNavigateButton::LeaveStrip()
{
    // Clearing m_pManager also marks the button as gone for a running TrackClick, whose stripGone
    // checks it.
    if (m_pManager && m_pManager->m_pHighlightedNavigateButton == this)
        m_pManager->m_pHighlightedNavigateButton = nullptr;
    m_pManager = nullptr;
}

void CXTPTabManagerNavigateButton::End(CXTPTabManagerNavigateButton* button)
{
    if (!button)
        return;
    // Detached before deletion, so the strip drops any highlight on it and a press loop on it
    // stops.
    button->LeaveStrip();
    AfxDeleteObject(button);
}

BOOL CXTPTabManagerNavigateButton::IsHot() const
{
    return m_pManager && m_pManager->m_pHighlightedNavigateButton == this;
}

BOOL CXTPTabManagerNavigateButton::IsVisible() const
{
    // A detached button is hidden.
    return m_pManager && m_pManager->IsNavigateButtonVisible(this);
}

CSize CXTPTabManagerNavigateButton::GetSize() const
{
    // Reads the paint manager through m_pManager, so it is for attached buttons only.
    return m_pManager->GetPaintManager()->m_szNavigateButton;
}

void CXTPTabManagerNavigateButton::AdjustLength(int& length)
{
    // Shortens the length left along the strip axis (width when horizontal, height otherwise) by
    // the button's size when it shows.
    if (m_pManager->IsNavigateButtonVisible(this)) {
        const CSize size = GetSize();
        length -= m_pManager->IsHorizontal() ? size.cx : size.cy;
    }
}

void CXTPTabManagerNavigateButton::Reposition(CRect& rcRemaining)
{
    // A hidden button gets an empty rectangle, which Draw and the hit tests then skip.
    if (!m_pManager->IsNavigateButtonVisible(this)) {
        m_rcButton.SetRectEmpty();
        return;
    }
    const CSize size = GetSize();
    // The button takes the far end of the remaining area, centred across it, and the area shrinks
    // by its size, so successive buttons stack inward. With rcRemaining (0, 0, 200, 24) and a 14
    // by 14 button: bottom = 12 + 7 = 19, the button is (186, 5, 200, 19) and the right edge
    // becomes 186.
    if (m_pManager->IsHorizontal()) {
        const int bottom = (rcRemaining.top + rcRemaining.bottom) / 2 + size.cy / 2;
        m_rcButton.SetRect(rcRemaining.right - size.cx, bottom - size.cy, rcRemaining.right, bottom);
        rcRemaining.right -= size.cx;
    } else {
        const int right = (rcRemaining.left + rcRemaining.right) / 2 + size.cx / 2;
        m_rcButton.SetRect(right - size.cx, rcRemaining.bottom - size.cy, right, rcRemaining.bottom);
        rcRemaining.bottom -= size.cy;
    }
}

void CXTPTabManagerNavigateButton::Draw(CDC* pDC)
{
    if (!m_rcButton.IsRectEmpty())
        m_pManager->GetPaintManager()->DrawNavigateButton(pDC, this, m_rcButton);
}

void CXTPTabManagerNavigateButton::PerformClick(BOOL bRepeat)
{
    // Ordinary buttons act once, on a release inside; the repeats while held do nothing for them.
    if (!bRepeat)
        m_pManager->OnNavigateButtonClick(this);
}

// How long the press loop waits between repeats, in milliseconds.
static constexpr DWORD kNavigateRepeatMs = 20;

void CXTPTabManagerNavigateButton::TrackClick(HWND hwnd, CPoint point)
{
    // Nothing is tracked while another window holds the capture or the button is disabled.
    if (::GetCapture() != nullptr || !m_bEnabled)
        return;
    CXTPTabManager* manager = m_pManager;
    // What the loop dispatches, and the click itself, may end the tab or the whole strip (the last
    // document of a tab group closed from its close button takes the group with it). Ending them
    // ends this button too, whose memory waits until the message that runs this loop is handled:
    // once the button or its tab left the strip, the strip is not touched again.
    CHandlingScope handling;
    // Keeps the owning tab's memory for the StillInStrip checks even if the tab is removed
    // meanwhile; null for strip buttons.
    ItemRef itemRef(m_pItem);
    // Gone once the button was detached (End clears m_pManager) or its tab left the strip; the
    // strip is reached through the local manager, not through the button.
    auto stripGone = [&] { return m_pManager == nullptr || (m_pItem && !StillInStrip(manager, m_pItem)); };

    ::SetCapture(hwnd);
    m_bPressed = TRUE;
    manager->RedrawControl(&m_rcButton, TRUE);

    XTPLoopQuit quit;
    BOOL releasedInside = FALSE;
    // Unsigned subtraction keeps the interval right across the tick counter's wrap: with
    // lastRepeat 0xFFFFFFF0 and now 0x10 the difference is 0x20, 32 ms.
    DWORD lastRepeat = ::GetTickCount();
    for (;;) {
        if (::GetCapture() != hwnd || stripGone())
            break;
        const DWORD now = ::GetTickCount();
        if (now - lastRepeat > kNavigateRepeatMs && m_bEnabled) {
            lastRepeat = now;
            PerformClick(TRUE);
            if (stripGone())
                break;
        }
        MSG msg;
        // Polled: a GetMessage with nothing queued would hold the repeats back until input came.
        if (!::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE))
            continue;
        if (!NextLoopMessage(msg, quit))
            break;
        // A message that arrives after the capture went elsewhere is dispatched as usual and ends
        // the loop.
        if (::GetCapture() != hwnd) {
            ::DispatchMessageW(&msg);
            break;
        }
        bool done = false;
        switch (msg.message) {
        case WM_MOUSEMOVE:
            point = PointFromLParam(msg.lParam);
            break;
        // WM_CANCELMODE, a right press or Escape ends the loop without a click.
        case WM_CANCELMODE:
        case WM_RBUTTONDOWN:
            done = true;
            break;
        case WM_KEYDOWN:
            if (msg.wParam == VK_ESCAPE)
                done = true;
            else
                ::DispatchMessageW(&msg);
            break;
        case WM_LBUTTONUP:
            point = PointFromLParam(msg.lParam);
            // Whether the click happens is decided by where the button went up, not where it went
            // down.
            releasedInside = m_rcButton.PtInRect(point);
            done = true;
            break;
        default:
            // Dispatched untranslated: no character message is made of a key pressed meanwhile.
            ::DispatchMessageW(&msg);
            break;
        }
        if (done || stripGone())
            break;
        // The pressed look follows the pointer: leaving the button draws it raised, coming back
        // draws it pressed again.
        const BOOL inside = m_rcButton.PtInRect(point);
        if (inside != m_bPressed) {
            m_bPressed = inside;
            manager->RedrawControl(&m_rcButton, TRUE);
        }
    }
    // The capture is released only if still ours; another window may have taken it.
    if (::GetCapture() == hwnd)
        ::ReleaseCapture();
    m_bPressed = FALSE;
    // Hot state is refreshed at the last point and the click made only while button and tab
    // remain; PerformClick runs after the capture is gone.
    if (!stripGone()) {
        manager->OnMouseMove(hwnd, point);
        manager->RedrawControl(nullptr, FALSE);
        if (releasedInside)
            PerformClick(FALSE);
    }
    // The quit is posted again last, so the outer loop ends after this one has put its state back.
    quit.Repost();
}

void CXTPTabManagerNavigateButtons::RemoveAll()
{
    // (a button's end can run a message that asks this array: it is emptied first)
    std::vector<CXTPTabManagerNavigateButton*> buttons;
    buttons.swap(m_buttons);
    for (CXTPTabManagerNavigateButton* button : buttons)
        CXTPTabManagerNavigateButton::End(button);
}

// ---- arrows and close buttons ----

void CXTPTabManager::CNavigateButtonArrow::AdjustLength(int& length)
{
    // Arrows reserve strip length up front only in Always mode; automatic arrows decide in
    // Reposition whether to take space.
    if (m_dwFlags == xtpTabNavigateButtonAlways)
        CXTPTabManagerNavigateButton::AdjustLength(length);
}

void CXTPTabManager::CNavigateButtonArrow::Reposition(CRect& rcRemaining)
{
    CXTPTabManager* manager = m_pManager;
    const BOOL horizontal = manager->IsHorizontal();
    // The tooltip follows direction and orientation: left or right on a horizontal strip, up or
    // down on a vertical one.
    const UINT textId = m_nID == xtpTabNavigateButtonLeft
                            ? (horizontal ? XTP_IDS_TABNAVIGATEBUTTON_LEFT : XTP_IDS_TABNAVIGATEBUTTON_UP)
                            : (horizontal ? XTP_IDS_TABNAVIGATEBUTTON_RIGHT : XTP_IDS_TABNAVIGATEBUTTON_DOWN);
    m_strToolTip = GetResourceManager()->LoadString(textId);

    const CRect margin = manager->GetAppearanceSet()->GetHeaderMargin();
    const int remaining = manager->GetLengthAlongStrip(rcRemaining);
    const int offset = manager->GetScrollOffset();
    const int itemsLength = manager->GetItemsLength();
    // The left arrow can act only when scrolled (offset below 0). The right one can while the tabs
    // reach past the visible length less margins and 28 pixels: with 300 pixels left, margins 5
    // and 5, tabs 400 long and offset -50, 262 < 350 enables it.
    if (m_nID == xtpTabNavigateButtonLeft)
        m_bEnabled = offset < 0;
    else
        m_bEnabled = remaining - margin.left - margin.right - 28 < itemsLength + offset;

    // Arrows never show in the multi-row layout; automatic ones also hide in size-to-fit, and
    // otherwise show only when the tabs overflow the remaining length or are scrolled.
    bool hidden = manager->GetLayout() == xtpTabLayoutMultiRow;
    if (!hidden && m_dwFlags == xtpTabNavigateButtonAutomatic) {
        if (manager->GetLayout() == xtpTabLayoutSizeToFit)
            hidden = true;
        else
            hidden = !(remaining - margin.right - margin.left < itemsLength + offset - margin.left - 1 || offset < 0);
    }
    if (hidden) {
        m_rcButton.SetRectEmpty();
        return;
    }
    CXTPTabManagerNavigateButton::Reposition(rcRemaining);
}

void CXTPTabManager::CNavigateButtonArrow::PerformClick(BOOL bRepeat)
{
    // Arrows act while held, never on the release.
    if (bRepeat)
        m_pManager->ScrollTabs(m_nID == xtpTabNavigateButtonRight);
}

void CXTPTabManager::CNavigateButtonArrowLeft::DrawGlyph(CDC* pDC, CRect rc)
{
    // A triangle pointing left on a horizontal strip and up on a vertical one, about 4 by 8 pixels
    // around the centre.
    const CPoint c = rc.CenterPoint();
    if (m_pManager->IsHorizontal())
        DrawTriangle(pDC, CPoint(c.x + 2, c.y - 5), CPoint(c.x - 2, c.y - 1), CPoint(c.x + 2, c.y + 3));
    else
        DrawTriangle(pDC, CPoint(c.x - 5, c.y + 2), CPoint(c.x - 1, c.y - 2), CPoint(c.x + 3, c.y + 2));
}

void CXTPTabManager::CNavigateButtonArrowRight::DrawGlyph(CDC* pDC, CRect rc)
{
    // The mirror image: pointing right on a horizontal strip, down on a vertical one.
    const CPoint c = rc.CenterPoint();
    if (m_pManager->IsHorizontal())
        DrawTriangle(pDC, CPoint(c.x - 2, c.y - 5), CPoint(c.x + 2, c.y - 1), CPoint(c.x - 2, c.y + 3));
    else
        DrawTriangle(pDC, CPoint(c.x - 5, c.y - 2), CPoint(c.x - 1, c.y + 2), CPoint(c.x + 3, c.y - 2));
}

CXTPTabManager::CNavigateButtonClose::CNavigateButtonClose(CXTPTabManager* manager, int displayMode)
    : CXTPTabManagerNavigateButton(manager, xtpTabNavigateButtonClose, displayMode)
{
    m_strToolTip = GetResourceManager()->LoadString(XTP_IDS_TABNAVIGATEBUTTON_CLOSE);
}

void CXTPTabManager::CNavigateButtonClose::DrawGlyph(CDC* pDC, CRect rc)
{
    const CPoint c = rc.CenterPoint();
    // Two pairs of adjacent one-pixel diagonals draw an X two pixels thick and about 8 pixels
    // across, centred on the button.
    const POINT lines[4][2] = {{{c.x - 4, c.y - 3}, {c.x + 3, c.y + 4}},
                               {{c.x - 3, c.y - 3}, {c.x + 4, c.y + 4}},
                               {{c.x - 4, c.y + 3}, {c.x + 3, c.y - 4}},
                               {{c.x - 3, c.y + 3}, {c.x + 4, c.y - 4}}};
    for (const auto& line : lines) {
        pDC->MoveTo(line[0].x, line[0].y);
        pDC->LineTo(line[1].x, line[1].y);
    }
}

// ---- items ----

CXTPTabManagerItem::CXTPTabManagerItem() = default;

CXTPTabManagerItem::~CXTPTabManagerItem()
{
    // The parsed markup caption belongs to the tab and is released with it.
    XTPMarkup::ReleaseElement(&m_pMarkupUIElement);
}

void CXTPTabManagerItem::OnRemoved()
{
    // A button whose press loop is running (the click that removed this tab) sees its end there.
    m_arrNavigateButtons.RemoveAll();
}

CString CXTPTabManagerItem::GetCaption() const
{
    // A tab in a strip asks the strip, so a derived strip can supply captions; a detached tab
    // answers from its own field.
    return m_pTabManager ? m_pTabManager->GetItemCaption(this) : m_strCaption;
}

void CXTPTabManagerItem::SetCaption(const wchar_t* text)
{
    const CString newText(text);
    // Setting the same text does nothing; a new text is parsed again as markup when the strip has
    // a markup context, and the strip lays itself out again for it.
    if (newText.Compare(m_strCaption) == 0)
        return;
    m_strCaption = newText;
    XTPMarkup::ReleaseElement(&m_pMarkupUIElement);
    if (m_pTabManager && m_pTabManager->GetMarkupContext())
        m_pMarkupUIElement = XTPMarkup::Parse(m_pTabManager->GetMarkupContext(), m_strCaption);
    if (m_pTabManager)
        m_pTabManager->Reposition();
}

COLORREF CXTPTabManagerItem::GetColor() const
{
    // Palette values become RGB here as in GetItemColor.
    return m_pTabManager ? m_pTabManager->GetItemColor(this) : GetColoredTabPaletteColor(m_clrItem);
}

void CXTPTabManagerItem::SetColor(COLORREF color)
{
    // Only a changed colour repaints, and only this tab's rectangle.
    if (color == m_clrItem)
        return;
    m_clrItem = color;
    if (m_pTabManager)
        m_pTabManager->RedrawItem(this, FALSE);
}

void CXTPTabManagerItem::SetVisible(BOOL visible)
{
    // Visibility, like the enabled state below, changes the layout, so the strip repositions on a
    // change.
    if (visible == m_bVisible)
        return;
    m_bVisible = visible;
    if (m_pTabManager)
        m_pTabManager->Reposition();
}

void CXTPTabManagerItem::SetEnabled(BOOL enabled)
{
    if (enabled == m_bEnabled)
        return;
    m_bEnabled = enabled;
    if (m_pTabManager)
        m_pTabManager->Reposition();
}

BOOL CXTPTabManagerItem::IsSelected() const
{
    return m_pTabManager && m_pTabManager->GetSelectedItem() == this;
}

BOOL CXTPTabManagerItem::IsHighlighted() const
{
    return m_pTabManager && m_pTabManager->GetHighlightedItem() == this;
}

BOOL CXTPTabManagerItem::IsPressed() const
{
    return m_pTabManager && m_pTabManager->GetPressedItem() == this;
}

void CXTPTabManagerItem::SetRect(const CRect& rc)
{
    m_rcItem = rc;
    // The tab's own buttons lose their rectangles whenever the tab moves, so none can be hit at
    // its old place before it is placed again.
    for (int i = 0; i < m_arrNavigateButtons.GetSize(); ++i)
        m_arrNavigateButtons[i]->SetRect(CRect());
}

void CXTPTabManagerItem::Select()
{
    // Goes through OnItemClick, so derived strips see the same path as a mouse click.
    if (m_pTabManager)
        m_pTabManager->OnItemClick(this);
}

void CXTPTabManagerItem::Remove()
{
    // Deletes by the tab's index, which OnItemsChanged keeps matching its position.
    if (m_pTabManager)
        m_pTabManager->DeleteItem(m_nIndex);
}

namespace {

// A 32-bit bottom-up DIB section of size x size and its bits; empty when it cannot be made.
struct SquareDib {
    HBITMAP bitmap = nullptr;
    DWORD* bits = nullptr;
    SquareDib(HDC dc, int size)
    {
        void* raw = nullptr;
        bitmap = CreateAlphaDibSection(dc, size, size, &raw);
        bits = static_cast<DWORD*>(raw);
        // A section without bits is deleted, so bitmap and bits are either both set or both null.
        if (!bits && bitmap) {
            ::DeleteObject(bitmap);
            bitmap = nullptr;
        }
    }
    SquareDib(const SquareDib&) = delete;
    SquareDib& operator=(const SquareDib&) = delete;
    ~SquareDib()
    {
        if (bitmap)
            ::DeleteObject(bitmap);
    }
};

// Rows of a bottom-up section run upwards: row y of the picture is row (size - 1 - y) in memory.
DWORD& PixelAt(DWORD* bits, int size, int x, int y)
{
    // With size 16, picture row 0 lives in memory row 15 and row 15 in memory row 0.
    return bits[static_cast<size_t>(size - 1 - y) * static_cast<size_t>(size) + static_cast<size_t>(x)];
}

} // namespace

void CXTPTabManagerItem::DrawIcon(CDC* pDC, CRect rc, CXTPImageManagerIcon* icon)
{
    // Needs a strip, a DC and either an image-manager icon or a bare icon handle.
    if (!m_pTabManager || !pDC || (!icon && !m_hIcon))
        return;
    // The image for the tab's state: disabled, hot, selected (checked) or normal.
    CXTPIconImage* image = nullptr;
    if (icon) {
        // Disabled wins over hot, hot over selected; the normal picture is the fallback.
        if (!m_bEnabled)
            image = &icon->GetDisabledImage();
        else if (IsHighlighted())
            image = &icon->GetHotImage();
        else if (IsSelected())
            image = &icon->GetCheckedImage();
        else
            image = &icon->GetNormalImage();
    }
    // Draws the picture at (x, y) of dc in the rectangle's size.
    auto draw = [&](HDC dc, int x, int y) {
        if (icon)
            icon->Draw(dc, x, y, *image, rc.Width(), rc.Height());
        else
            ::DrawIconEx(dc, x, y, m_hIcon, rc.Width(), rc.Height(), 0, nullptr, DI_NORMAL);
    };
    CXTPTabPaintManager* paint = m_pTabManager->GetPaintManager();
    const int size = rc.Width();
    // Rotation applies only to a square, non-empty rectangle on a vertical strip whose paint
    // manager asks for turned images; anything else draws straight.
    if (size == rc.Height() && size > 0 && paint && paint->m_bRotateImageOnVerticalDraw &&
        !m_pTabManager->IsHorizontal()) {
        HDC screen = pDC->GetSafeHdc();
        SquareDib upright(screen, size);
        SquareDib turned(screen, size);
        HDC memory = ::CreateCompatibleDC(screen);
        // All three GDI objects are needed; if any failed the icon is drawn unrotated below.
        if (upright.bitmap && turned.bitmap && memory) {
            // What is under the icon, turned a quarter counter-clockwise, takes the icon upright;
            // turning the result back clockwise leaves the icon turned a quarter clockwise.
            HGDIOBJ old = ::SelectObject(memory, upright.bitmap);
            ::BitBlt(memory, 0, 0, size, size, screen, rc.left, rc.top, SRCCOPY);
            ::GdiFlush();
            // GdiFlush above lets the BitBlt finish before the section's bits are read directly.
            // Picture pixel (x, y) goes to (y, size - 1 - x) of the turned section.
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x)
                    PixelAt(turned.bits, size, y, size - 1 - x) = PixelAt(upright.bits, size, x, y);
            ::SelectObject(memory, turned.bitmap);
            // The icon is drawn upright onto the turned background, so its transparent parts land
            // over the right pixels.
            draw(memory, 0, 0);
            ::GdiFlush();
            // After flushing the icon drawing, pixel (x, y) of the turned picture returns to (size
            // - 1 - y, x) of the upright section.
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x)
                    PixelAt(upright.bits, size, size - 1 - y, x) = PixelAt(turned.bits, size, x, y);
            ::SelectObject(memory, old);
            ::DrawStateW(screen, nullptr, nullptr, reinterpret_cast<LPARAM>(upright.bitmap), 0, rc.left, rc.top, size,
                         size, DST_BITMAP);
            ::DeleteDC(memory);
            // The section was selected out of the memory DC before DrawState read it; both DIBs
            // are freed by their destructors.
            return;
        }
        if (memory)
            ::DeleteDC(memory);
    }
    // A managed icon draws the state picture chosen above.
    if (icon) {
        draw(pDC->GetSafeHdc(), rc.left, rc.top);
        return;
    }
    // A bare handle has no disabled picture of its own: the system greys it.
    ::DrawStateW(pDC->GetSafeHdc(), nullptr, nullptr, reinterpret_cast<LPARAM>(m_hIcon), 0, rc.left, rc.top,
                 rc.Width(), rc.Height(), DST_ICON | (m_bEnabled ? 0 : DSS_DISABLED));
}

// ---- the strip ----

CXTPTabManager::CXTPTabManager() : m_pRowIndexer(new TabRowIndex)
{
    // The strip owns three buttons: the two scroll arrows, shown automatically, and a close button
    // that starts hidden.
    m_arrNavigateButtons.Add(new CNavigateButtonArrowLeft(this, xtpTabNavigateButtonAutomatic));
    m_arrNavigateButtons.Add(new CNavigateButtonArrowRight(this, xtpTabNavigateButtonAutomatic));
    m_arrNavigateButtons.Add(new CNavigateButtonClose(this, xtpTabNavigateButtonNone));
    SetRowCount(1);
}

CXTPTabManager::~CXTPTabManager()
{
    // Each tab is detached and released as in DeleteItem, so a tab still referenced elsewhere sees
    // that it left.
    for (CXTPTabManagerItem* item : m_arrItems) {
        item->OnRemoved();
        item->m_pTabManager = nullptr;
        item->InternalRelease();
    }
    m_arrItems.clear();
    // A button whose press loop is running (the click that deletes this strip) sees its end there.
    m_arrNavigateButtons.RemoveAll();
    TabRowIndex::Free(*m_pRowIndexer);
    delete m_pRowIndexer;
    XTPMarkup::ReleaseContext(&m_pMarkupContext);
}

void CXTPTabManager::SetRowCount(int count)
{
    // At least one row is kept. Each row takes two doubles, its first and last item index; the
    // buffer is made again, zeroed, only when the row count changes or none exists.
    if (count < 1)
        count = 1;
    if (count != m_pRowIndexer->count || !m_pRowIndexer->items) {
        TabRowIndex::Free(*m_pRowIndexer);
        m_pRowIndexer->items = new double[static_cast<size_t>(count) * 2];
        std::fill(m_pRowIndexer->items, m_pRowIndexer->items + static_cast<size_t>(count) * 2, 0.0);
        m_pRowIndexer->count = count;
    }
    // Row 0 then spans all items: five tabs give 0 to 4, an empty strip 0 to -1.
    SetRowRange(0, 0, GetItemCount() - 1);
}

int CXTPTabManager::GetRowFirst(int row) const
{
    // Stored as doubles, read back truncated to int.
    return static_cast<int>(m_pRowIndexer->items[static_cast<size_t>(row) * 2]);
}

int CXTPTabManager::GetRowLast(int row) const
{
    return static_cast<int>(m_pRowIndexer->items[static_cast<size_t>(row) * 2 + 1]);
}

void CXTPTabManager::SetRowRange(int row, int first, int last)
{
    m_pRowIndexer->items[static_cast<size_t>(row) * 2] = first;
    m_pRowIndexer->items[static_cast<size_t>(row) * 2 + 1] = last;
}

// These defaults read the tab's own fields; a derived strip can override them to supply captions,
// icons, colours and tooltips from elsewhere.
CString CXTPTabManager::GetItemCaption(const CXTPTabManagerItem* item) const
{
    return item->m_strCaption;
}

HICON CXTPTabManager::GetItemIcon(const CXTPTabManagerItem* item) const
{
    return item->m_hIcon;
}

COLORREF CXTPTabManager::GetItemColor(const CXTPTabManagerItem* item) const
{
    return GetColoredTabPaletteColor(item->m_clrItem);
}

CString CXTPTabManager::GetItemTooltip(const CXTPTabManagerItem* item) const
{
    return item->m_strToolTip;
}

void CXTPTabManager::OnItemsChanged()
{
    // Renumbers every tab after an insert, delete or swap so that m_nIndex equals its position,
    // then lays out again.
    for (size_t i = 0; i < m_arrItems.size(); ++i)
        m_arrItems[i]->m_nIndex = static_cast<int>(i);
    Reposition();
}

void CXTPTabManager::SetSelectedItem(CXTPTabManagerItem* item)
{
    if (m_pSelected == item)
        return;
    m_pSelected = item;
    Reposition();
    EnsureItemVisible(item);
}

void CXTPTabManager::ClickItem(CXTPTabManagerItem* item)
{
    // OnBeforeItemClick is asked first, even for null, and can veto; a null tab is then not
    // clicked.
    if (OnBeforeItemClick(item) && item)
        OnItemClick(item);
}

void CXTPTabManager::GetItemMetrics(CSize* normal, CSize* minimum, CSize* maximum) const
{
    const CXTPTabPaintManager* paint = GetPaintManager();
    // Only widths come from the paint manager; the heights are left 0.
    if (normal)
        *normal = CSize(paint->m_nFixedTabWidth, 0);
    if (minimum)
        *minimum = CSize(paint->m_nMinTabWidth, 0);
    if (maximum)
        *maximum = CSize(paint->m_nMaxTabWidth, 0);
}

int CXTPTabManager::GetItemsLength() const
{
    // In the rotated layout every tab is one tab height long, so 6 tabs of height 22 give 132;
    // otherwise the lengths stored in m_nLength are summed.
    if (GetLayout() == xtpTabLayoutRotated)
        return GetItemCount() * GetAppearanceSet()->GetTabHeight(this);
    int total = 0;
    for (const CXTPTabManagerItem* item : m_arrItems)
        total += item->m_nLength;
    return total;
}

BOOL CXTPTabManager::IsDrawStaticFrame() const
{
    return GetPaintManager()->m_bStaticFrame;
}

int CXTPTabManager::GetPosition() const
{
    return GetPaintManager()->GetPosition();
}

int CXTPTabManager::GetLayout() const
{
    return GetPaintManager()->GetLayout();
}

CXTPTabPaintManagerAppearanceSet* CXTPTabManager::GetAppearanceSet() const
{
    return GetPaintManager()->GetAppearanceSet();
}

BOOL CXTPTabManager::IsHorizontal() const
{
    const int position = GetPosition();
    return position == xtpTabPositionTop || position == xtpTabPositionBottom;
}

void CXTPTabManager::ScrollTabs(BOOL bForward)
{
    // The offset is 0 or negative: with a step of 20, forward from 0 gives -20 and back from -20
    // gives 0.
    SetScrollOffset(bForward ? m_nScrollDelta - m_nScrollStep : m_nScrollDelta + m_nScrollStep);
}

void CXTPTabManager::SetScrollOffset(int offset)
{
    // Positive offsets are clamped to 0, with no lower bound here; only a real change repositions.
    if (offset > 0)
        offset = 0;
    if (offset == m_nScrollDelta)
        return;
    m_nScrollDelta = offset;
    Reposition();
}

void CXTPTabManager::EnsureItemVisible(CXTPTabManagerItem* item)
{
    if (item)
        GetPaintManager()->EnsureItemVisible(this, item);
}

void CXTPTabManager::SetActive(BOOL active)
{
    if (m_bActive == active)
        return;
    m_bActive = active;
    Reposition();
}

CXTPTabManagerItem* CXTPTabManager::GetItem(int index) const
{
    // Out-of-range indexes give null.
    if (index < 0 || index >= GetItemCount())
        return nullptr;
    return m_arrItems[static_cast<size_t>(index)];
}

CXTPTabManagerItem* CXTPTabManager::InsertItem(int index, CXTPTabManagerItem* item)
{
    // A null argument makes a new default tab; the strip's reference on it is dropped in
    // DeleteItem, DeleteAllItems or the destructor.
    if (!item)
        item = new CXTPTabManagerItem;
    item->m_pTabManager = this;
    // An index out of range, negative included, appends.
    if (index < 0 || index > GetItemCount())
        index = GetItemCount();
    m_arrItems.insert(m_arrItems.begin() + index, item);

    // The counter is the paint manager's: strips sharing one cycle through the palette together.
    CXTPTabPaintManager* paint = GetPaintManager();
    // The colour is a palette value, not RGB; with the shared counter at 10 the tab gets palette
    // entry 10 % 8 = 2.
    item->m_clrItem = xtpTabColorPaletteFirst + static_cast<COLORREF>(paint->m_nItemColor % 8);
    paint->m_nItemColor++;

    if (m_nCloseButtonMode != xtpTabNavigateButtonNone)
        item->m_arrNavigateButtons.Add(new CNavigateButtonTabClose(this, item, m_nCloseButtonMode));
    OnItemsChanged();
    return item;
}

BOOL CXTPTabManager::DeleteItem(int index)
{
    if (index < 0 || index >= GetItemCount())
        return FALSE;
    CXTPTabManagerItem* item = m_arrItems[static_cast<size_t>(index)];
    // Every strip pointer to the tab is cleared before it leaves, so no hot, pressed or button
    // state outlives it.
    const bool wasSelected = m_pSelected == item;
    if (m_pHighlighted == item)
        m_pHighlighted = nullptr;
    // A click loop may be running on it: the loop holds its own reference and sees it gone.
    if (m_pPressed == item)
        m_pPressed = nullptr;
    if (m_pHighlightedNavigateButton && m_pHighlightedNavigateButton->m_pItem == item)
        m_pHighlightedNavigateButton = nullptr;
    m_arrItems.erase(m_arrItems.begin() + index);
    // Detached before release, so its own buttons end and StillInStrip turns false for loops
    // holding it.
    item->OnRemoved();
    item->m_pTabManager = nullptr;
    // The selection moves to the tab now at the same index, the one after the deleted tab, or the
    // new last one: deleting selected index 3 of 4 selects index 2.
    if (wasSelected) {
        m_pSelected = nullptr;
        SetSelectedIndex(index);
    }
    // The strip's reference goes last; the tab may be freed here unless a loop holds an ItemRef.
    item->InternalRelease();
    OnItemsChanged();
    return TRUE;
}

void CXTPTabManager::DeleteAllItems()
{
    std::vector<CXTPTabManagerItem*> items;
    // The list is emptied before any tab is told, so callbacks from OnRemoved see an empty strip.
    items.swap(m_arrItems);
    m_pSelected = nullptr;
    m_pHighlighted = nullptr;
    m_pPressed = nullptr;
    // Only a per-tab button loses its highlight; a highlighted strip button keeps it.
    if (m_pHighlightedNavigateButton && m_pHighlightedNavigateButton->m_pItem)
        m_pHighlightedNavigateButton = nullptr;
    for (CXTPTabManagerItem* item : items) {
        item->OnRemoved();
        item->m_pTabManager = nullptr;
        item->InternalRelease();
    }
    OnItemsChanged();
}

void CXTPTabManager::SetSelectedIndex(int index)
{
    if (m_arrItems.empty()) {
        SetSelectedItem(nullptr);
        return;
    }
    // Out of range is clamped: -1 gives the first tab, an index past the end the last.
    index = std::clamp(index, 0, GetItemCount() - 1);
    SetSelectedItem(m_arrItems[static_cast<size_t>(index)]);
}

int CXTPTabManager::GetSelectedIndex() const
{
    return m_pSelected ? m_pSelected->m_nIndex : -1;
}

CXTPTabManagerItem* CXTPTabManager::FindNextSelectableItem(int index, int step) const
{
    // The search starts after index, not at it, and skips hidden or disabled tabs: (-1, +1) finds
    // the first selectable tab, (count, -1) the last; null when none.
    for (int i = index + step; i >= 0 && i < GetItemCount(); i += step) {
        CXTPTabManagerItem* item = m_arrItems[static_cast<size_t>(i)];
        if (item->m_bVisible && item->m_bEnabled)
            return item;
    }
    return nullptr;
}

CXTPTabManagerItem* CXTPTabManager::HitTest(CPoint point) const
{
    // A non-empty header rectangle further limits hits to the header band.
    if (!m_rcControl.PtInRect(point))
        return nullptr;
    if (!m_rcHeaderRect.IsRectEmpty() && !m_rcHeaderRect.PtInRect(point))
        return nullptr;
    for (CXTPTabManagerItem* item : m_arrItems) {
        if (item->m_bVisible && item->m_bEnabled && item->m_rcItem.PtInRect(point))
            return item;
    }
    return nullptr;
}

CXTPTabManagerNavigateButton* CXTPTabManager::HitTestNavigateButton(CPoint point, BOOL bStripOnly, int* pIndex) const
{
    auto search = [&](const CXTPTabManagerNavigateButtons& buttons) -> CXTPTabManagerNavigateButton* {
        for (int i = 0; i < buttons.GetSize(); ++i) {
            CXTPTabManagerNavigateButton* button = buttons[i];
            // The first button under the point decides: a disabled one blocks the hit instead of
            // letting one behind it answer.
            if (button->m_rcButton.PtInRect(point)) {
                if (!button->m_bEnabled)
                    return nullptr;
                if (pIndex)
                    *pIndex = i;
                return button;
            }
        }
        return nullptr;
    };
    // Strip buttons are tested before tab buttons, and a point on any strip button searches only
    // the strip's array; pIndex, when given, receives the position in the array searched.
    for (int i = 0; i < m_arrNavigateButtons.GetSize(); ++i) {
        if (m_arrNavigateButtons[i]->m_rcButton.PtInRect(point))
            return search(m_arrNavigateButtons);
    }
    if (bStripOnly)
        return nullptr;
    CXTPTabManagerItem* item = HitTest(point);
    return item ? search(item->m_arrNavigateButtons) : nullptr;
}

CXTPTabManagerNavigateButton* CXTPTabManager::FindNavigateButton(UINT id) const
{
    for (int i = 0; i < m_arrNavigateButtons.GetSize(); ++i) {
        if (m_arrNavigateButtons[i]->m_nID == id)
            return m_arrNavigateButtons[i];
    }
    return nullptr;
}

BOOL CXTPTabManager::IsNavigateButtonAutoVisible(const CXTPTabManagerNavigateButton* button) const
{
    // Only close buttons depend on a tab: a strip close button follows the selected tab, and a
    // tab's own one shows only while its tab is selected; either needs that tab closable.
    if (button->m_nID != xtpTabNavigateButtonClose)
        return TRUE;
    const CXTPTabManagerItem* item = button->m_pItem ? button->m_pItem : m_pSelected;
    if (item && item == m_pSelected)
        return item->m_bClosable;
    return FALSE;
}

BOOL CXTPTabManager::IsNavigateButtonVisible(const CXTPTabManagerNavigateButton* button) const
{
    // Automatic buttons follow IsNavigateButtonAutoVisible; Always shows strip buttons, and a
    // tab's close button when the tab is closable; any other mode hides the button.
    switch (button->m_dwFlags) {
    case xtpTabNavigateButtonAutomatic:
        return IsNavigateButtonAutoVisible(button);
    case xtpTabNavigateButtonAlways:
        return button->m_pItem ? button->m_pItem->m_bClosable : TRUE;
    default:
        return FALSE;
    }
}

void CXTPTabManager::OnItemClick(CXTPTabManagerItem* item)
{
    SetSelectedItem(item);
}

void CXTPTabManager::OnNavigateButtonClick(CXTPTabManagerNavigateButton* button)
{
    OnNavigateButtonCommand(button->m_nID);
}

void CXTPTabManager::RedrawItem(const CXTPTabManagerItem* item, BOOL bAnimate)
{
    // Only the tab's drawing rectangle, as the appearance set computes it, is repainted.
    const CRect rc = GetAppearanceSet()->GetTabDrawRect(item);
    RedrawControl(&rc, bAnimate);
}

void CXTPTabManager::RequestMouseLeave(HWND hwnd) const
{
    // Asks the system for a WM_MOUSELEAVE on hwnd, so the window learns when the pointer leaves
    // and hot state can be cleared.
    TRACKMOUSEEVENT track = {};
    track.cbSize = sizeof(track);
    track.dwFlags = TME_LEAVE;
    track.hwndTrack = hwnd;
    track.dwHoverTime = 0;
    ::TrackMouseEvent(&track);
}

// ---- mouse ----

void CXTPTabManager::OnMouseMove(HWND hwnd, CPoint point)
{
    // While the top-level window is inactive or the mouse is locked, only a hot tab is cleared; a
    // hot button is left as it is.
    if (!IsTopLevelWindowActive(hwnd) || IsMouseLocked()) {
        if (m_pHighlighted) {
            const CXTPTabManagerItem* old = m_pHighlighted;
            m_pHighlighted = nullptr;
            RedrawItem(old, TRUE);
        }
        return;
    }
    // Without hot tracking no tab becomes hot, but the buttons below still highlight.
    if (GetPaintManager()->m_bHotTracking) {
        CXTPTabManagerItem* hot = HitTest(point);
        if (hot != m_pHighlighted) {
            // The tab losing hot state repaints with animation, the new one at once.
            if (m_pHighlighted)
                RedrawItem(m_pHighlighted, TRUE);
            m_pHighlighted = hot;
            if (hot)
                RedrawItem(hot, FALSE);
            RequestMouseLeave(hwnd);
        }
    }
    CXTPTabManagerNavigateButton* button = HitTestNavigateButton(point, FALSE);
    if (button != m_pHighlightedNavigateButton) {
        if (m_pHighlightedNavigateButton)
            RedrawControl(&m_pHighlightedNavigateButton->m_rcButton, TRUE);
        m_pHighlightedNavigateButton = button;
        if (button) {
            RedrawControl(&button->m_rcButton, FALSE);
            RequestMouseLeave(hwnd);
        }
    }
}

BOOL CXTPTabManager::OnLButtonDown(HWND hwnd, CPoint point, BOOL bButtonsOnly)
{
    // Buttons take the press first, a tab's own close button included, and the press loop runs
    // before this returns.
    if (CXTPTabManagerNavigateButton* button = HitTestNavigateButton(point, FALSE)) {
        button->TrackClick(hwnd, point);
        return TRUE;
    }
    // With bButtonsOnly a press off the buttons is left to the caller.
    if (bButtonsOnly)
        return FALSE;
    CXTPTabManagerItem* item = HitTest(point);
    if (!item || !OnBeforeItemClick(item))
        return FALSE;
    // Reorder drag when allowed; otherwise selection on the press itself, or a click loop that
    // selects on release.
    if (IsReorderAllowed())
        TrackReorder(hwnd, point, item);
    else if (GetPaintManager()->m_bSelectOnButtonDown)
        OnItemClick(item);
    else
        TrackClick(hwnd, point, item);
    return TRUE;
}

void CXTPTabManager::TrackClick(HWND hwnd, CPoint point, CXTPTabManagerItem* item)
{
    CHandlingScope handling;    // a loop: what its messages end is freed once it is over
    ItemRef held(item);
    const BOOL hotTracking = GetPaintManager()->m_bHotTracking;
    if (hotTracking)
        m_pHighlighted = item;
    m_pPressed = item;
    Reposition();
    ::SetCapture(hwnd);

    XTPLoopQuit quit;
    // Tracks whether the pointer is over the tab, so hot state is redrawn only on a change.
    BOOL inside = item->m_rcItem.PtInRect(point);
    BOOL released = FALSE;
    MSG msg;
    while (::GetCapture() == hwnd) {
        if (!NextLoopMessage(msg, quit))
            break;
        bool done = false;
        switch (msg.message) {
        case WM_CANCELMODE:
        case WM_RBUTTONDOWN:
            done = true;
            break;
        case WM_KEYDOWN:
            if (msg.wParam == VK_ESCAPE)
                done = true;
            else
                ::DispatchMessageW(&msg);
            break;
        case WM_MOUSEMOVE: {
            point = PointFromLParam(msg.lParam);
            // A tab removed meanwhile counts as not under the pointer.
            const BOOL now = StillInStrip(this, item) && item->m_rcItem.PtInRect(point);
            if (now != inside) {
                inside = now;
                if (hotTracking && StillInStrip(this, item)) {
                    m_pHighlighted = inside ? item : nullptr;
                    RedrawItem(item, FALSE);
                }
            }
            break;
        }
        case WM_LBUTTONUP:
            point = PointFromLParam(msg.lParam);
            // The click needs the release over the tab and the tab still present.
            inside = StillInStrip(this, item) && item->m_rcItem.PtInRect(point);
            released = TRUE;
            done = true;
            break;
        default:
            // Dispatched untranslated: no character message is made of a key pressed meanwhile.
            ::DispatchMessageW(&msg);
            break;
        }
        if (done)
            break;
    }
    if (::GetCapture() == hwnd)
        ::ReleaseCapture();
    m_pPressed = nullptr;
    // Hot state is recomputed at the last point once the press is over.
    OnMouseMove(hwnd, point);
    RedrawControl(nullptr, FALSE);
    if (released && inside && StillInStrip(this, item))
        OnItemClick(item);
    quit.Repost();
}

void CXTPTabManager::TrackReorder(HWND hwnd, CPoint point, CXTPTabManagerItem* item)
{
    CHandlingScope handling;    // a loop: what its messages end is freed once it is over
    ItemRef held(item);
    // Holds the selection from before the drag, while the dragged tab shows as selected during it.
    ItemRef remembered(m_pSelected);
    const int oldIndex = item->m_nIndex;
    m_pSelected = item;
    if (GetPaintManager()->m_bHotTracking)
        m_pHighlighted = item;
    Reposition();

    // Rectangles as they are at the start: hovering one of them moves the tab there.
    std::vector<CRect> recorded;
    // Swaps call OnItemsChanged, which lays the strip out again; targets are found against these
    // recorded rectangles, not the live ones.
    recorded.reserve(m_arrItems.size());
    for (const CXTPTabManagerItem* each : m_arrItems)
        recorded.push_back(each->m_rcItem);

    // Hovering the place one of the recorded tabs had moves the dragged tab there, a neighbour at a time.
    const auto follow = [&](CPoint at) {
        if (!StillInStrip(this, item))
            return;
        // Tabs removed during the drag shorten the strip, so only places that still have a tab are
        // tested.
        const int count = std::min(static_cast<int>(recorded.size()), GetItemCount());
        int target = -1;
        for (int j = 0; j < count; ++j) {
            if (j != item->m_nIndex && recorded[static_cast<size_t>(j)].PtInRect(at)) {
                target = j;
                break;
            }
        }
        // The tab moves one place per swap, each renumbered and reported to OnSwapItems: from
        // index 1 to target 4 it swaps with the tabs at 2, 3 and 4, three calls.
        while (target >= 0 && item->m_nIndex != target) {
            const int from = item->m_nIndex;
            const int to = from + (target > from ? 1 : -1);
            CXTPTabManagerItem* neighbour = m_arrItems[static_cast<size_t>(to)];
            std::swap(m_arrItems[static_cast<size_t>(from)], m_arrItems[static_cast<size_t>(to)]);
            OnItemsChanged();
            OnSwapItems(item, neighbour);
            // A swap handler may remove the tab; the moving stops then.
            if (!StillInStrip(this, item))
                return;
        }
    };

    ::SetCapture(hwnd);
    XTPLoopQuit quit;
    MSG msg;
    while (::GetCapture() == hwnd) {
        if (!NextLoopMessage(msg, quit))
            break;
        bool done = false;
        switch (msg.message) {
        case WM_LBUTTONUP:
            // The release carries the pointer's last place, and the system need not send a move
            // before it (a move merged away, or none made): the tab ends where the button went up.
            point = PointFromLParam(msg.lParam);
            follow(point);
            done = true;
            break;
        case WM_CANCELMODE:
        case WM_RBUTTONDOWN:
            // (WM_CANCELMODE carries no point: the hot tab follows the last one the drag saw)
            done = true;
            break;
        case WM_KEYDOWN:
            if (msg.wParam == VK_ESCAPE)
                done = true;
            else
                ::DispatchMessageW(&msg);
            break;
        case WM_MOUSEMOVE:
            point = PointFromLParam(msg.lParam);
            follow(point);
            break;
        default:
            // Dispatched untranslated: no character message is made of a key pressed meanwhile.
            ::DispatchMessageW(&msg);
            break;
        }
        if (done)
            break;
    }
    if (::GetCapture() == hwnd)
        ::ReleaseCapture();
    // Hot state follows the last point: the release's, or the last move's for a cancel.
    OnMouseMove(hwnd, point);
    // The remembered selection comes back only if it is still a tab here; the click below then
    // selects the dragged tab the ordinary way, so that hosts see a normal selection change.
    m_pSelected = StillInStrip(this, remembered.Get()) ? remembered.Get() : nullptr;
    if (StillInStrip(this, item)) {
        OnItemClick(item);
        // OnItemMoved is reported once for the whole drag, and only when the tab ended at another
        // index; a cancel keeps moves already made.
        if (StillInStrip(this, item) && item->m_nIndex != oldIndex)
            OnItemMoved(item, oldIndex, item->m_nIndex);
    }
    quit.Repost();
}

// ---- keys and tooltips ----

BOOL CXTPTabManager::PerformKeyDown(HWND hwnd, UINT vk)
{
    // Without tabs the key is left unhandled.
    if (m_arrItems.empty())
        return FALSE;
    // In a mirrored window Left and Right are swapped, so they move the way the arrow points on
    // screen.
    if (hwnd && (::GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_LAYOUTRTL)) {
        if (vk == VK_LEFT)
            vk = VK_RIGHT;
        else if (vk == VK_RIGHT)
            vk = VK_LEFT;
    }
    const int count = GetItemCount();
    const int selected = GetSelectedIndex();
    const BOOL horizontal = IsHorizontal();
    switch (vk) {
    case VK_HOME:
        // Home and End select the first and last selectable tab; ClickItem lets OnBeforeItemClick
        // veto.
        ClickItem(FindNextSelectableItem(-1, +1));
        return TRUE;
    case VK_END:
        ClickItem(FindNextSelectableItem(count, -1));
        return TRUE;
    case VK_LEFT:
    case VK_UP:
        // Only the arrow matching the strip's axis moves, Left or Right on a horizontal strip, Up
        // or Down on a vertical one; the other is still reported handled. With nothing selected
        // (-1) Left or Up does nothing, while Right or Down selects the first selectable tab.
        if ((vk == VK_LEFT) == static_cast<bool>(horizontal) && selected > 0)
            ClickItem(FindNextSelectableItem(selected, -1));
        return TRUE;
    case VK_RIGHT:
    case VK_DOWN:
        if ((vk == VK_RIGHT) == static_cast<bool>(horizontal) && selected < count - 1)
            ClickItem(FindNextSelectableItem(selected, +1));
        return TRUE;
    default:
        return FALSE;
    }
}

INT_PTR CXTPTabManager::OnToolHitTest(CWnd* wnd, CPoint point, TOOLINFOW* ti) const
{
    if (IsMouseLocked())
        return -1;
    HWND hwnd = wnd ? wnd->GetSafeHwnd() : nullptr;
    int index = 0;
    // A button's tooltip uses its position in its array as the tool id.
    if (CXTPTabManagerNavigateButton* button = HitTestNavigateButton(point, FALSE, &index)) {
        if (button->m_strToolTip.IsEmpty())
            return -1;
        if (ti)
            CXTPToolTipContext::SetToolInfo(ti, hwnd, static_cast<UINT_PTR>(index), button->m_rcButton,
                                            button->m_strToolTip);
        return index;
    }
    const CXTPTabPaintManager* paint = GetPaintManager();
    // Tab tooltips depend on the paint manager's behaviour: 0 shows none, 2 shows them only for
    // tabs drawn shorter than their content.
    if (paint->m_toolBehaviour == 0)
        return -1;
    CXTPTabManagerItem* item = HitTest(point);
    if (!item)
        return -1;
    if (paint->m_toolBehaviour == 2 && item->m_nLength >= item->m_nContentLength)
        return -1;
    const CString text = GetItemTooltip(item);
    if (text.IsEmpty())
        return -1;
    if (ti) {
        const CString caption = GetItemCaption(item);
        // The tab's index is the tool id, and its caption goes along with the text.
        CXTPToolTipContext::SetToolInfoEx(ti, hwnd, static_cast<UINT_PTR>(item->m_nIndex), item->m_rcItem, text,
                                          caption, nullptr, 0);
    }
    return item->m_nIndex;
}
