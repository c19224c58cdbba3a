// The image-based ribbon paint manager. Every piece is drawn from a named image of the process-wide
// resource-image store and skipped when the store has no such image; every colour comes from the
// store's style text and is used only when the style sets it. The choices of frames and text
// colours live in XTPRibbonPaintRules.cpp, so that this file only gathers states and draws.

#include "toolkit/ribbon/XTPRibbonPaintManager.h"

#include "toolkit/commandbars/XTPCommandBar.h"
#include "toolkit/commandbars/XTPControl.h"
#include "toolkit/commandbars/XTPControlPopup.h"
#include "toolkit/commandbars/XTPControls.h"
#include "toolkit/commandbars/XTPFrameSkinHook.h"
#include "toolkit/commandbars/XTPPopupBar.h"
#include "toolkit/foundation/XTPImageManager.h"
#include "toolkit/foundation/XTPOsVersion.h"
#include "toolkit/foundation/XTPResourceImage.h"
#include "toolkit/ribbon/XTPRibbonBar.h"
#include "toolkit/ribbon/XTPRibbonControls.h"
#include "toolkit/ribbon/XTPRibbonGroup.h"
#include "toolkit/ribbon/XTPRibbonPaintRules.h"
#include "toolkit/ribbon/XTPRibbonTab.h"
#include "toolkit/themes/XTPFramePaintManager.h"
#include "toolkit/themes/XTPResourceTheme.h"

#include <algorithm>
#include <vector>

namespace {

// Context tab images narrower than this are a single coloured column: only one pixel at each side
// keeps its shape.
constexpr int kRibbonNarrowContextClient = 5;
// Group popup backgrounds narrower than this keep two pixels at each side.
constexpr int kRibbonNarrowPopupBackground = 8;
// The round system button image for buttons of at least this size.
constexpr int kRibbonLargeSystemButton = 55;
// Collapsed-group icons narrower than this sit on the icon plate.
constexpr int kRibbonSmallGroupIcon = 20;
// The glow around caption text on glass, in pixels.
constexpr int kRibbonGlassGlowSize = 8;
// The flags used for every context-header caption and every caption drawn through
// DrawCaptionTextOnGlass: one vertically centred line, ampersands drawn as they are rather than as
// prefixes, and an ellipsis when the text does not fit.
constexpr int kRibbonDrawTextFlagsCaption = DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;
// The widest gap between groups a style may ask for, in pixels. Styles use a few; the group
// layout adds it once per group, so a style's value must not carry those sums past int.
constexpr int kRibbonMaxGroupSpacing = 64;

// How RibbonDrawImageFrame hands an image frame to the resource image: stretched as it is, drawn
// with XTP_SKIN_COLOR_KEY as the transparent key, or drawn by the alpha-key path, which alone also
// receives the glass flag.
enum RibbonImageMode { kRibbonStretch, kRibbonTransparent, kRibbonAlphaKey };

// Frame `frame` of an image of `frames` stacked frames, nine-grid over dst. Nothing without the
// image or with an empty destination.
void RibbonDrawImageFrame(CDC* dc, CXTPResourceImage* image, const CRect& dst, int frame, int frames,
                          const CRect& margins, RibbonImageMode mode = kRibbonStretch, BOOL glass = FALSE)
{
    // A zero or negative frame count is refused here; otherwise frames - 1 below would be negative
    // and the clamp would have no valid range.
    if (!dc || !image || dst.IsRectEmpty() || frames <= 0)
        return;
    // The frame index is clamped into 0 .. frames - 1, so a rule that asks too far draws the
    // nearest end frame instead of reading outside the image: frame 7 of a 6-frame image draws
    // frame 5, and frame -1 draws frame 0.
    const CRect src = image->GetStateRect(std::min(std::max(frame, 0), frames - 1), frames);
    switch (mode) {
    case kRibbonTransparent:
        image->DrawImageTransparent(dc, dst, src, margins, XTP_SKIN_COLOR_KEY);
        break;
    case kRibbonAlphaKey:
        // The glass flag reaches the image only as 1 or 0, and only in this mode; the other two
        // modes ignore it.
        image->DrawImageAlphaKey(dc, dst, src, margins, XTP_SKIN_COLOR_KEY, glass ? 1 : 0);
        break;
    default:
        image->DrawImage(dc, dst, src, margins);
        break;
    }
}

// "CONTEXTTAB<colour name><suffix>".
CString RibbonContextKey(int colour, const wchar_t* suffix)
{
    // The key is the fixed prefix, then whatever GetContextColorName returns for the colour, then
    // the suffix. An empty suffix gives the key of the context tab face itself, which
    // DrawRibbonTab looks up.
    CString key = L"CONTEXTTAB";
    key += GetContextColorName(colour);
    key += suffix;
    return key;
}

// Null when the shared store has no image under the key. Callers either test the result or pass it
// straight to RibbonDrawImageFrame, which draws nothing for null.
CXTPResourceImage* RibbonImage(const wchar_t* key)
{
    return GetSharedResourceImage(key);
}

// A fill only for a colour the style set.
void RibbonFill(CDC* dc, const CRect& rect, COLORREF color)
{
    // Nothing happens for a null DC, an empty rectangle, or a colour the style left unset, so a
    // style without a face colour leaves the area as it was.
    if (dc && IsRibbonColorSet(color) && !rect.IsRectEmpty())
        dc->FillSolidRect(rect, color);
}

// Null both for a null bar and for a command bar that is not a ribbon bar, which lets the glass
// and system-button helpers treat ordinary bars as never on glass.
CXTPRibbonBar* RibbonBarOf(CXTPCommandBar* bar)
{
    return dynamic_cast<CXTPRibbonBar*>(bar);
}

BOOL RibbonFrameOnGlass(const CXTPRibbonBar* bar)
{
    // Glass only when the ribbon has a frame hook and that hook reports desktop composition on; a
    // null bar or a bar without a hook is never on glass.
    return bar && bar->GetFrameHook() && bar->GetFrameHook()->IsDwmEnabled();
}

// Whether the frame that holds the bar is the active window (its caption and tab row take their
// active look).
BOOL RibbonFrameActive(CXTPRibbonBar* bar)
{
    // A bar without a window, or a null bar, counts as active, so painting before the window
    // exists takes the active look.
    if (!bar || !bar->GetSafeHwnd())
        return TRUE;
    // GA_ROOT gives the top-level window holding the bar; it is active only when it is the
    // thread's active window.
    HWND frame = ::GetAncestor(bar->GetSafeHwnd(), GA_ROOT);
    return frame && ::GetActiveWindow() == frame;
}

CWnd* RibbonFrameWindow(CXTPRibbonBar* bar)
{
    // The skinned window of the frame hook wins over the bar's site window; a null bar yields
    // null, which the icon and glass-text helpers accept.
    if (!bar)
        return nullptr;
    if (bar->GetFrameHook() && bar->GetFrameHook()->GetSkinnedWindow())
        return bar->GetFrameHook()->GetSkinnedWindow();
    return bar->GetSiteWindow();
}

XTPRibbonControlPaintState RibbonControlState(const CXTPControl* control)
{
    // A snapshot of the control's flags for the frame rules. The control is dereferenced without a
    // test, so every caller checks it for null first.
    XTPRibbonControlPaintState state;
    state.enabled = control->GetEnabled();
    // Any non-zero selection state counts as hot, while only states 2 and 3 also mark keyboard
    // selection, so a keyboard-selected control is always hot as well.
    state.hot = control->GetSelectionState() != 0;
    state.pressed = control->GetPressed() != 0;
    state.popupOpen = control->IsPopupOpen();
    state.checked = control->GetChecked() != 0;
    state.keyboardSelected = control->GetSelectionState() == 2 || control->GetSelectionState() == 3;
    return state;
}

// The rectangle of `size` centred in area.
CRect RibbonCentred(const CRect& area, CSize size)
{
    // Integer halving puts an odd leftover on the right and bottom: a 16-pixel item in a 21-pixel
    // area starts 2 pixels in. A size larger than the area starts before it: 16 in 10 starts at
    // -3.
    const int left = area.left + (area.Width() - size.cx) / 2;
    const int top = area.top + (area.Height() - size.cy) / 2;
    return CRect(left, top, left + size.cx, top + size.cy);
}

// Selects a font for the life of the scope (nothing for a font without handle).
class RibbonScopedFont {
public:
    // The previous font is remembered only when one was actually selected, so a null font or one
    // without a handle leaves the DC and the destructor untouched.
    RibbonScopedFont(CDC* dc, CFont* font) : m_dc(dc)
    {
        if (dc && font && font->GetSafeHandle())
            m_old = ::SelectObject(dc->GetSafeHdc(), font->GetSafeHandle());
    }
    ~RibbonScopedFont()
    {
        if (m_old)
            ::SelectObject(m_dc->GetSafeHdc(), m_old);
    }
    RibbonScopedFont(const RibbonScopedFont&) = delete;
    RibbonScopedFont& operator=(const RibbonScopedFont&) = delete;

private:
    // Kept for the destructor; the DC must outlive the scope object.
    CDC* m_dc;
    HGDIOBJ m_old = nullptr;
};

// Sets the text colour only for a colour the style set; the previous one comes back afterwards.
class RibbonScopedTextColor {
public:
    // Only a colour the style set changes the DC; an unset colour leaves the current text colour
    // in force and m_set stays FALSE so nothing is restored.
    RibbonScopedTextColor(CDC* dc, COLORREF color) : m_dc(dc)
    {
        if (dc && IsRibbonColorSet(color)) {
            m_old = ::SetTextColor(dc->GetSafeHdc(), color);
            m_set = TRUE;
        }
    }
    ~RibbonScopedTextColor()
    {
        if (m_set)
            ::SetTextColor(m_dc->GetSafeHdc(), m_old);
    }
    RibbonScopedTextColor(const RibbonScopedTextColor&) = delete;
    RibbonScopedTextColor& operator=(const RibbonScopedTextColor&) = delete;

private:
    CDC* m_dc;
    COLORREF m_old = 0;
    // Distinguishes "nothing was set" from a previous colour that happens to be 0.
    BOOL m_set = FALSE;
};

}    // namespace

// ---- glass ------------------------------------------------------------------------------------------

BOOL IsRectOnGlass(CXTPCommandBar* bar, CRect rect)
{
    // Ordinary command bars, frames without a hook and frames without composition are never on
    // glass, whatever the rectangle.
    CXTPRibbonBar* ribbon = RibbonBarOf(bar);
    if (!RibbonFrameOnGlass(ribbon))
        return FALSE;
    CRect caption = ribbon->GetCaptionRect();
    CXTPRibbonPaintManager* painter = ribbon->GetOwnerPaintManager();
    // With a flat frame the tab row is part of the glass area too, so the caption is stretched
    // downward by the tab-row height before the test.
    if (painter && painter->IsFlatFrame())
        caption.bottom += painter->GetTabsHeight();
    CRect common;
    // IntersectRect reports only a non-empty overlap, so a rectangle that merely touches the
    // caption edge is not on glass.
    return common.IntersectRect(caption, rect);
}

BOOL IsControlOnGlass(CXTPControl* control)
{
    // The control's rectangle is tested in its parent bar's coordinates; a control without a
    // parent is never on glass.
    return control && control->GetParent() && IsRectOnGlass(control->GetParent(), control->GetRect());
}

// ---- the appearance and colour sets ----------------------------------------------------------------

CXTPRibbonPaintManager::CRibbonAppearanceSet::CRibbonAppearanceSet(CXTPRibbonPaintManager* ribbonPaintManager)
    : m_pRibbonPaintManager(ribbonPaintManager)
{
    // Tab headers start one pixel below the top of the strip.
    m_rcHeaderMargin = CRect(0, 1, 0, 0);
}

int CXTPRibbonPaintManager::CRibbonAppearanceSet::GetTabHeight(const CXTPTabManager*) const
{
    // One pixel taller than the ribbon's tab-row height; both are taken from the same
    // GetTabsHeight value refreshed in RefreshMetrics.
    return m_pRibbonPaintManager->GetTabsHeight() + 1;
}

void CXTPRibbonPaintManager::CRibbonAppearanceSet::DrawTabControl(CXTPTabManager* manager, CDC* pDC, CRect rc)
{
    // Context-tab backgrounds go down first, so the default tab-control painting that follows
    // draws the tabs over them.
    auto* strip = dynamic_cast<CXTPRibbonControlTab*>(manager);
    if (strip && strip->GetRibbonBar())
        m_pRibbonPaintManager->FillTabContextBackgrounds(pDC, strip->GetRibbonBar());
    m_pPaintManager->DrawTabControlDefault(manager, pDC, rc);
}

void CXTPRibbonPaintManager::CRibbonAppearanceSet::DrawSingleTab(CDC* pDC, CXTPTabManagerItem* item)
{
    // A ribbon tab gets its image face from DrawRibbonTab before the shared content drawing puts
    // its text and icon on top; any other item gets only the content.
    if (auto* tab = dynamic_cast<CXTPRibbonTab*>(item))
        m_pRibbonPaintManager->DrawRibbonTab(pDC, tab);
    m_pPaintManager->DrawTabContent(pDC, item, item->GetRect(), TRUE);
}

void CXTPRibbonPaintManager::CRibbonAppearanceSet::DrawText(CDC* pDC, CXTPTabManager* manager, const CString& text,
                                                             LPRECT rc, UINT format)
{
    // The measuring pass uses plain GDI, so tab sizes never depend on whether the strip happens to
    // be on glass.
    if (format & DT_CALCRECT) {
        ::DrawTextW(pDC->GetSafeHdc(), text, text.GetLength(), rc, format);
        return;
    }
    auto* strip = dynamic_cast<CXTPRibbonControlTab*>(manager);
    CXTPRibbonBar* bar = strip ? strip->GetRibbonBar() : nullptr;
    CXTPPaintManager* owner = m_pRibbonPaintManager->GetOwner();
    // Without an owner paint manager there is no glass text path, so the text falls back to plain
    // GDI.
    if (!owner) {
        ::DrawTextW(pDC->GetSafeHdc(), text, text.GetLength(), rc, format);
        return;
    }
    // Glass is decided per text rectangle: text overlapping the caption (and, with a flat frame,
    // the tab row) takes the glass path, and a strip without a ribbon bar never does.
    owner->DrawTextOnGlass(pDC, text, CRect(*rc), format, IsRectOnGlass(bar, CRect(*rc)));
}

CXTPRibbonPaintManager::CRibbonColorSet::CRibbonColorSet(CXTPRibbonPaintManager* ribbonPaintManager)
    : m_pRibbonPaintManager(ribbonPaintManager)
{
}

COLORREF CXTPRibbonPaintManager::CRibbonColorSet::GetTextColor(XTPRibbonTabTextKind kind) const
{
    // The set's own override wins; otherwise the ribbon style's colour (the disabled text has no
    // ribbon key and keeps the set's standard value).
    switch (kind) {
    // Disabled text has no ribbon style key, so it always uses the set's own effective value.
    case xtpRibbonTabTextDisabled:
        return m_clrDisabledText.GetEffective();
    case xtpRibbonTabTextSelected:
        // An application override on the set beats the style; otherwise the style's colour is
        // returned, which may itself be the "no colour" value and then sets nothing.
        return m_clrSelectedText.IsCustomValue() ? m_clrSelectedText.GetEffective()
                                                 : m_pRibbonPaintManager->m_clrTabSelectedText;
    case xtpRibbonTabTextHot:
        return m_clrHighlightText.IsCustomValue() ? m_clrHighlightText.GetEffective()
                                                  : m_pRibbonPaintManager->m_clrTabHighlightText;
    default:
        return m_clrNormalText.IsCustomValue() ? m_clrNormalText.GetEffective()
                                               : m_pRibbonPaintManager->m_clrTabNormalText;
    }
}

XTPRibbonTabTextKind CXTPRibbonPaintManager::CRibbonColorSet::GetTextKind(CXTPTabManagerItem* item) const
{
    // Hot, selected and enabled come from the item; focus counts only for a selected item on a
    // focused ribbon strip.
    XTPRibbonTabPaintState state;
    state.enabled = item->IsEnabled();
    state.selected = item->IsSelected();
    state.hot = item->IsHighlighted();
    XTPRibbonTabTextContext context;
    auto* strip = dynamic_cast<CXTPRibbonControlTab*>(item->GetTabManager());
    // Items that are not on a ribbon strip keep the default context, as if the ribbon were neither
    // minimized nor showing its backstage view or popup.
    if (strip) {
        state.focused = state.selected && strip->IsFocused();
        context.popupShown = strip->IsPopupOpen();
        if (CXTPRibbonBar* bar = strip->GetRibbonBar()) {
            context.minimized = bar->IsMinimized();
            context.backstageOpen = bar->IsBackstageViewVisible();
        }
    }
    // The choice of text kind is left to the shared rules, so tab text and tab faces are decided
    // in one place.
    return XTPRibbonTabTextColorKind(state, context);
}

void CXTPRibbonPaintManager::CRibbonColorSet::SetTabTextColor(CDC* pDC, CXTPTabManagerItem* item)
{
    // An unset colour leaves the DC's current text colour, so a style without tab text colours
    // keeps whatever the tab painter set before.
    if (!pDC || !item)
        return;
    const COLORREF color = GetTextColor(GetTextKind(item));
    if (IsRibbonColorSet(color))
        pDC->SetTextColor(color);
}

// ---- construction and metrics ----------------------------------------------------------------------

CXTPRibbonPaintManager::CXTPRibbonPaintManager(CXTPPaintManager* owner) : m_pPaintManager(owner)
{
    // The tab painter is created once and owned here; CreateTabPaintManager already reads the
    // owner paint manager, which the initializer list has set.
    m_pTabPaintManager = CreateTabPaintManager();
}

CXTPRibbonPaintManager::~CXTPRibbonPaintManager()
{
    // The appearance and colour sets handed to the tab painter point back at this object, so the
    // tab painter goes away together with it.
    delete m_pTabPaintManager;
}

int CXTPRibbonPaintManager::GetControlHeight() const
{
    // Controls are never shorter than 22 pixels: an owner height of 20 becomes 22, and with no
    // owner the height is 22.
    return std::max(22, m_pPaintManager ? m_pPaintManager->m_nControlHeight : 0);
}

int CXTPRibbonPaintManager::GetFontHeight() const
{
    // Zero without an owner paint manager; RefreshMetrics passes this to the text-height rule
    // together with the menu font height.
    return m_pPaintManager ? m_pPaintManager->m_nFontHeight : 0;
}

void CXTPRibbonPaintManager::SetRibbonFont(const LOGFONTW* logFont)
{
    // A null font clears the custom flag, so the RefreshMetrics call that follows puts the
    // standard font back.
    m_bCustomRibbonFont = logFont != nullptr;
    m_fontRibbon.SetCustomFont(logFont);
    RefreshMetrics();
}

CXTPTabPaintManager* CXTPRibbonPaintManager::CreateTabPaintManager()
{
    // The tab painter gets the ribbon's own appearance and colour sets, both pointing back at this
    // paint manager, so tab faces, text and colours are all decided by the ribbon code.
    auto* tabs = new CXTPTabPaintManager();
    tabs->SetAppearanceSet(new CRibbonAppearanceSet(this));
    tabs->SetLayout(xtpTabLayoutSizeToFit);
    tabs->SetColorSet(new CRibbonColorSet(this));
    tabs->m_bHotTracking = TRUE;
    tabs->m_bFillBackground = FALSE;
    tabs->m_clientFrame = 1;
    tabs->m_bDrawTextNoPrefix = FALSE;
    tabs->m_bDrawTextEndEllipsis = FALSE;
    tabs->m_bDrawFocusRect = FALSE;
    tabs->m_bClipHeader = FALSE;
    tabs->m_rcButtonMargin = CRect(0, 2, 0, 2);
    tabs->m_rcButtonTextPadding = CRect(4, 0, 4, 0);
    tabs->m_nItemExtraLength = 21;
    tabs->m_toolBehaviour = 2;
    // Tab text quality follows the owner's ClearType setting, and is off without an owner.
    tabs->m_bClearTypeTextQuality = m_pPaintManager ? m_pPaintManager->m_bClearTypeFonts : FALSE;
    return tabs;
}

void CXTPRibbonPaintManager::RefreshMetrics()
{
    // cbSize must be filled in before SystemParametersInfoW, which reads it to know the size of
    // the structure.
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
    // The base text height feeds only the group caption height computed below.
    const int textHeight = XTPRibbonBaseTextHeight(metrics.lfMenuFont.lfHeight, GetFontHeight());

    // The ribbon font follows the command-bar font unless the application chose its own (and that
    // font still exists).
    LOGFONTW logFont{};
    // The command-bar regular font is the model; without an owner, without a handle, or when its
    // description cannot be read, the stock GUI font is used instead.
    CFont* regular = m_pPaintManager ? &m_pPaintManager->m_fontRegular : nullptr;
    if (!regular || !regular->GetSafeHandle() ||
        !::GetObjectW(regular->GetSafeHandle(), sizeof(logFont), &logFont))
        ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(logFont), &logFont);
    // A custom font survives only while it still has a handle; otherwise the standard font built
    // from the model replaces it.
    if (!(m_bCustomRibbonFont && m_fontRibbon.GetSafeHandle()))
        m_fontRibbon.SetStandardFont(&logFont);

    // The tab row and group caption heights are derived from control and text heights, so both
    // change with the system fonts.
    m_nTabsHeight = XTPRibbonTabRowHeight(GetControlHeight());
    m_nGroupCaptionHeight = XTPRibbonGroupCaptionHeight(textHeight);

    // Without a resource store every colour below becomes "no colour" and every number takes its
    // fallback, so nothing is filled or written in colour.
    CXTPResourceImages* images = GetResourceImages();
    auto colour = [images](const wchar_t* section, const wchar_t* key) {
        return images ? images->GetColor(section, key, XTP_RIBBON_NO_COLOR) : XTP_RIBBON_NO_COLOR;
    };
    auto integer = [images](const wchar_t* section, const wchar_t* key, int fallback) {
        return images ? images->GetInt(section, key, fallback) : fallback;
    };
    // The tab text colours read here are the ones CRibbonColorSet falls back to when the
    // application has set none of its own.
    m_clrRibbonFace = colour(L"Ribbon", L"RibbonFace");
    m_clrRibbonInactiveFace = colour(L"Ribbon", L"RibbonInactiveFace");
    m_clrTabNormalText = colour(L"Ribbon", L"TabNormalText");
    m_clrTabHighlightText = colour(L"Ribbon", L"TabHighlightText");
    m_clrTabSelectedText = colour(L"Ribbon", L"TabSelectedText");

    // The tab painter is refreshed first and then receives the ribbon font, so tab text uses the
    // same font as group captions.
    if (m_pTabPaintManager) {
        m_pTabPaintManager->RefreshMetrics();
        LOGFONTW ribbonFont{};
        if (m_fontRibbon.GetSafeHandle() && ::GetObjectW(m_fontRibbon.GetSafeHandle(), sizeof(ribbonFont), &ribbonFont))
            m_pTabPaintManager->SetFontIndirect(&ribbonFont, TRUE);
    }

    m_clrGroupCaptionText = colour(L"Ribbon", L"GroupCaptionText");
    m_clrMinimizedFrameEdgeHighLight = colour(L"Ribbon", L"MinimizedFrameEdgeHighLight");
    m_clrMinimizedFrameEdgeShadow = colour(L"Ribbon", L"MinimizedFrameEdgeShadow");
    m_clrRecentFileListEdgeShadow = colour(L"Ribbon", L"RecentFileListEdgeShadow");
    m_clrRecentFileListEdgeHighLight = colour(L"Ribbon", L"RecentFileListEdgeHighLight");
    // The style's gap is clamped to 0..64: 200 becomes 64 and -3 becomes 0.
    m_nGroupSpacing = std::clamp(integer(L"Ribbon", L"GroupSpacing", 2), 0, kRibbonMaxGroupSpacing);
    // Any non-zero FlatFrame value makes a flat frame, which glazes or shades the tab row and
    // draws the one-pixel caption edges.
    m_bFlatFrame = integer(L"Window", L"FlatFrame", 0);
    m_clrFileButtonText = colour(L"Ribbon", L"FileButtonText");
    // Zero margins without a store, like an unset key.
    m_rcFileButtonMargin = images ? images->GetRect(L"Ribbon", L"FileButtonMargin", CRect(0, 0, 0, 0)) : CRect(0, 0, 0, 0);
    // The file button image is taken as three stacked frames unless the style says otherwise; the
    // count goes to XTPRibbonFileButtonFrame.
    m_nFileButtonImageCount = integer(L"Ribbon", L"FileButtonImageCount", 3);

    // One pixel taller than the system caption, but never under 18: a 23-pixel system caption
    // gives 24, and 15 gives 18.
    m_nFrameCaptionHeight = std::max(::GetSystemMetrics(SM_CYCAPTION) + 1, 18);
}

// ---- the bar ---------------------------------------------------------------------------------------

void CXTPRibbonPaintManager::FillRibbonGroupsArea(CDC* dc, CRect rect, int contextColor)
{
    CXTPResourceImage* image = nullptr;
    CRect margins(8, 8, 8, 8);
    // Context tabs use their colour's client image; ordinary tabs use the shared groups image.
    if (contextColor != 0) {
        image = RibbonImage(RibbonContextKey(contextColor, L"CLIENT"));
        // A context client image narrower than five pixels cannot hold two 8-pixel margins, so
        // only one pixel at each side keeps its shape: a 3-pixel column stretches its middle pixel
        // across the area.
        if (image && image->GetExtent().cx < kRibbonNarrowContextClient)
            margins.left = margins.right = 1;
    } else {
        image = RibbonImage(L"RIBBONGROUPS");
    }
    // One frame, nine-grid stretched over the rectangle; a missing image leaves the area as it is.
    RibbonDrawImageFrame(dc, image, rect, 0, 1, margins);
}

CRect CXTPRibbonPaintManager::GetTabRowRect(CXTPRibbonBar* bar) const
{
    CRect client;
    bar->GetClientRect(&client);
    const CRect caption = bar->GetCaptionRect();
    // The tab row starts at the bottom of the caption, or at the client top when the bar shows no
    // caption: client top 0 and caption bottom 30 give a row from 30 to 30 plus the tab height.
    const int top = caption.IsRectEmpty() ? client.top : std::max(client.top, caption.bottom);
    return CRect(client.left, top, client.right, top + bar->GetTabsHeight());
}

void CXTPRibbonPaintManager::FillRibbonBar(CDC* dc, CXTPRibbonBar* bar)
{
    if (!dc || !bar)
        return;
    CRect client;
    bar->GetClientRect(&client);
    const CRect tabRow = GetTabRowRect(bar);
    // The face covers the tab row and everything below it, leaving the caption area to the caption
    // painters.
    RibbonFill(dc, CRect(client.left, tabRow.top, client.right, client.bottom), m_clrRibbonFace);

    // Only a flat frame gives the tab row a look of its own.
    if (m_bFlatFrame) {
        if (RibbonFrameOnGlass(bar)) {
            // Black under desktop composition lets the glass show through; the tab background
            // image then sits at the bottom of the row, never taller than it: a 40-pixel image in
            // a 25-pixel row is drawn 25 pixels tall.
            dc->FillSolidRect(tabRow, RGB(0, 0, 0));
            if (CXTPResourceImage* image = RibbonImage(L"RIBBONTABBACKGROUNDDWM")) {
                const int height = std::min(static_cast<int>(image->GetExtent().cy), tabRow.Height());
                RibbonDrawImageFrame(dc, image, CRect(tabRow.left, tabRow.bottom - height, tabRow.right, tabRow.bottom),
                                     0, 1, CRect(10, 0, 10, 0));
            }
        } else if (!RibbonFrameActive(bar)) {
            // An inactive window's flat tab row takes the inactive face, and nothing when that
            // colour is unset.
            RibbonFill(dc, tabRow, m_clrRibbonInactiveFace);
        }
    }

    // A quick-access toolbar below the ribbon gets its own frame around its rectangle.
    if (bar->IsQuickAccessBelowRibbon())
        RibbonDrawImageFrame(dc, RibbonImage(L"RIBBONQUICKACCESSFRAME"), bar->GetQuickAccessRect(), 0, 1,
                             CRect(3, 3, 3, 3));

    // Shown only when the groups are hidden and no quick-access row sits below: two one-pixel
    // lines, shadow above highlight, each drawn only when its colour is set.
    if (!bar->IsGroupsVisible() && !bar->IsQuickAccessBelowRibbon()) {
        // The closing edge of a ribbon that shows only its tab row.
        if (IsRibbonColorSet(m_clrMinimizedFrameEdgeShadow))
            dc->FillSolidRect(CRect(client.left, client.bottom - 2, client.right, client.bottom - 1),
                              m_clrMinimizedFrameEdgeShadow);
        if (IsRibbonColorSet(m_clrMinimizedFrameEdgeHighLight))
            dc->FillSolidRect(CRect(client.left, client.bottom - 1, client.right, client.bottom),
                              m_clrMinimizedFrameEdgeHighLight);
    }
}

void CXTPRibbonPaintManager::FillTabContextBackgrounds(CDC* dc, CXTPRibbonBar* bar)
{
    if (!dc || !bar)
        return;
    // Each header's background spans horizontally from its first tab's left to its last tab's
    // right and vertically over the whole strip.
    const CRect strip = bar->GetTabControlRect();
    CXTPRibbonTabContextHeaders* headers = bar->GetContextHeaders();
    // The header collection is used without a null test, so every ribbon bar is expected to hold
    // one.
    for (int i = 0; i < headers->GetCount(); ++i) {
        CXTPRibbonTabContextHeader* header = headers->GetAt(i);
        // Headers whose tab range is not yet known are skipped rather than drawn from a null tab.
        if (!header->m_pFirstTab || !header->m_pLastTab)
            continue;
        const CRect rect(header->m_pFirstTab->GetRect().left, strip.top, header->m_pLastTab->GetRect().right,
                         strip.bottom);
        RibbonDrawImageFrame(dc, RibbonImage(RibbonContextKey(header->m_nColor, L"BACKGROUND")), rect, 0, 1,
                             CRect(2, 2, 2, 2));
    }
}

XTPRibbonTabPaintState CXTPRibbonPaintManager::GetTabState(CXTPRibbonTab* tab)
{
    // Tabs outside a ribbon strip keep the default state, neither selected, hot nor pressed.
    auto* strip = dynamic_cast<CXTPRibbonControlTab*>(tab->GetTabManager());
    CXTPRibbonBar* bar = tab->GetRibbonBar();
    XTPRibbonTabPaintState state;
    if (strip) {
        state.selected = strip->GetSelectedItem() == tab;
        state.focused = state.selected && strip->IsFocused();
        state.hot = strip->GetHighlightedItem() == tab;
        state.pressed = strip->GetPressedItem() == tab;
    }
    // The raw state is adjusted by the rules for a minimized ribbon and an open tab popup before
    // any frame is chosen.
    return XTPRibbonAdjustTabState(state, bar && bar->IsMinimized(), strip && strip->IsPopupOpen());
}

void CXTPRibbonPaintManager::DrawRibbonTab(CDC* dc, CXTPRibbonTab* tab)
{
    if (!dc || !tab)
        return;
    const XTPRibbonTabPaintState state = GetTabState(tab);
    const CRect rc = tab->GetRect();

    // The rules decide whether a tab has a face at all; a tab without one shows only its text and
    // separators.
    if (XTPRibbonTabHasFace(state)) {
        const int colour = tab->GetContextColor();
        if (colour == 0) {
            // Ordinary tabs draw one of six stacked frames chosen by the rules, with the colour
            // key treated as transparent.
            RibbonDrawImageFrame(dc, RibbonImage(L"RIBBONTAB"), rc, XTPRibbonPlainTabFrame(state), 6, CRect(5, 5, 5, 5),
                                 kRibbonTransparent);
        } else if (CXTPResourceImage* image = RibbonImage(RibbonContextKey(colour, L""))) {
            // The rules see the context image's height, so they can work out its frame count and
            // may send the tab to the plain tab image instead.
            const XTPRibbonImageChoice choice = XTPRibbonContextTabImage(state, image->GetExtent().cy);
            if (choice.plainTabImage)
                RibbonDrawImageFrame(dc, RibbonImage(L"RIBBONTAB"), rc, choice.frame, choice.frames, CRect(5, 5, 5, 5),
                                     kRibbonTransparent);
            else
                RibbonDrawImageFrame(dc, image, rc, choice.frame, choice.frames, CRect(5, 5, 5, 5));
        }
    }

    // A tab squeezed below its natural length is set off from the next by a separator.
    if (rc.Width() < tab->GetContentLength()) {
        // The separator sits at the tab's right edge at its natural width and stops one pixel
        // short of the bottom.
        if (CXTPResourceImage* separator = RibbonImage(L"RIBBONTABSEPARATOR")) {
            const int width = separator->GetExtent().cx;
            RibbonDrawImageFrame(dc, separator, CRect(rc.right - width, rc.top, rc.right, rc.bottom - 1), 0, 1,
                                 CRect(0, 0, 0, 0));
        }
    }
    // One-pixel separators mark the outer edges of a context group: at the left of its first tab
    // and the right of its last, and both on a tab that is first and last at once.
    if (CXTPRibbonTabContextHeader* header = tab->GetContextHeader()) {
        CXTPResourceImage* separator = RibbonImage(L"CONTEXTTABSEPARATOR");
        if (header->m_pFirstTab == tab)
            RibbonDrawImageFrame(dc, separator, CRect(rc.left, rc.top, rc.left + 1, rc.bottom), 0, 1, CRect(0, 0, 0, 0));
        if (header->m_pLastTab == tab)
            RibbonDrawImageFrame(dc, separator, CRect(rc.right - 1, rc.top, rc.right, rc.bottom), 0, 1,
                                 CRect(0, 0, 0, 0));
    }
}

// ---- groups ----------------------------------------------------------------------------------------

void CXTPRibbonPaintManager::DrawGroup(CDC* dc, CXTPRibbonGroup* group)
{
    // A reduced group draws nothing here.
    if (!dc || !group || group->IsReduced())
        return;
    const CRect rc = group->GetRect();
    CXTPRibbonTab* tab = group->GetRibbonTab();
    const int colour = tab ? tab->GetContextColor() : 0;
    // Each group image holds two frames: 0 for normal, 1 while the group is hot.
    const int frame = group->IsHot() ? 1 : 0;
    // The caption band is the bottom m_nGroupCaptionHeight pixels of the group.
    const CRect caption(rc.left, rc.bottom - m_nGroupCaptionHeight, rc.right, rc.bottom);

    CXTPResourceImage* client = nullptr;
    CXTPResourceImage* captionImage = nullptr;
    BOOL clientAlone = FALSE;
    // A context colour with its own group client image draws that image alone over the whole
    // group; without it the shared context client and caption images are used.
    if (colour != 0) {
        client = RibbonImage(RibbonContextKey(colour, L"GROUPCLIENT"));
        clientAlone = client != nullptr;
        if (!client) {
            client = RibbonImage(L"CONTEXTTABGROUPCLIENT");
            captionImage = RibbonImage(L"CONTEXTTABGROUPCAPTION");
        }
    } else {
        client = RibbonImage(L"RIBBONGROUPCLIENT");
        captionImage = RibbonImage(L"RIBBONGROUPCAPTION");
    }
    // One image over the whole group when it stands alone or no caption image exists; otherwise
    // the client above the caption band and the caption image within it.
    if (clientAlone || !captionImage) {
        RibbonDrawImageFrame(dc, client, rc, frame, 2, CRect(5, 5, 5, 5));
    } else {
        RibbonDrawImageFrame(dc, client, CRect(rc.left, rc.top, rc.right, caption.top), frame, 2, CRect(5, 5, 5, 5));
        RibbonDrawImageFrame(dc, captionImage, caption, frame, 2, CRect(5, 5, 5, 5));
    }
    // The separator is three pixels wide, from one pixel inside the right edge to two beyond it,
    // and runs from 2 pixels below the top to 5 above the bottom.
    RibbonDrawImageFrame(dc, RibbonImage(L"RIBBONGROUPSEPARATOR"), CRect(rc.right - 1, rc.top + 2, rc.right + 2, rc.bottom - 5),
                         0, 1, CRect(0, 0, 0, 0));

    // A style without a caption colour draws no caption: an unset colour is not a colour to draw in.
    if (!IsRibbonColorSet(m_clrGroupCaptionText))
        return;
    // Ampersands are stripped so the caption reads as plain text, drawn one pixel higher and two
    // pixels in on every side.
    CString text = group->GetCaption();
    CXTPPaintManager::StripCaptionAmpersands(text);
    CRect textRect = caption;
    textRect.OffsetRect(0, -1);
    textRect.DeflateRect(2, 2);
    // An option button takes a square of caption height plus one pixel at the right: a 20-pixel
    // caption reserves 21 pixels.
    if (group->HasOptionButton())
        textRect.right -= m_nGroupCaptionHeight + 1;
    // Font and colour come back when the scope ends; the background mode is restored explicitly
    // after drawing.
    RibbonScopedFont font(dc, &m_fontRibbon);
    RibbonScopedTextColor textColor(dc, m_clrGroupCaptionText);
    const int oldMode = ::SetBkMode(dc->GetSafeHdc(), TRANSPARENT);
    ::DrawTextW(dc->GetSafeHdc(), text, text.GetLength(), &textRect,
                DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    ::SetBkMode(dc->GetSafeHdc(), oldMode);
}

CSize CXTPRibbonPaintManager::DrawGroupPopupButton(CDC* dc, CXTPControl* control, CXTPRibbonGroup* group, BOOL draw)
{
    // The size comes from the rules on text and control heights and is returned whether or not
    // anything is drawn, so layout can call with draw FALSE.
    const SIZE size = XTPRibbonGroupPopupButtonSize(m_pPaintManager ? m_pPaintManager->GetTextHeight() : 0,
                                                    GetControlHeight());
    if (!draw || !dc || !control)
        return CSize(size.cx, size.cy);

    const CRect rc = control->GetRect();
    const XTPRibbonControlPaintState state = RibbonControlState(control);
    const int frame = XTPRibbonGroupButtonFrame(state);
    // Without a group the ribbon is found from the control's parent bar, which is how a button
    // placed on the quick-access toolbar is recognised.
    CXTPRibbonBar* ribbon = group ? group->GetRibbonBar() : RibbonBarOf(control->GetParent());
    // The button is on the quick-access toolbar exactly when its controls collection is the
    // ribbon's quick-access collection.
    const BOOL onQuickAccess = ribbon && ribbon->GetQuickAccessControls() &&
                               control->GetControls() == static_cast<CXTPControls*>(ribbon->GetQuickAccessControls());
    if (onQuickAccess) {
        // On the quick-access toolbar the button takes the quick-access image, three frames
        // through the alpha-key path, with glass when it lies over the caption.
        RibbonDrawImageFrame(dc, RibbonImage(L"RIBBONGROUPQUICKACCESS"), rc, frame, 3, CRect(2, 2, 2, 2),
                             kRibbonAlphaKey, IsControlOnGlass(control));
    } else {
        CXTPRibbonTab* tab = group ? group->GetRibbonTab() : nullptr;
        const int colour = tab ? tab->GetContextColor() : 0;
        // A context colour's own group button image wins; otherwise, and for ordinary tabs, the
        // shared group button image is used.
        CXTPResourceImage* image = colour ? RibbonImage(RibbonContextKey(colour, L"GROUPBUTTON")) : nullptr;
        if (!image)
            image = RibbonImage(L"RIBBONGROUPBUTTON");
        RibbonDrawImageFrame(dc, image, rc, frame, 3, CRect(5, 5, 5, 5));
    }

    // The group's own icon near the top (on the quick-access toolbar too: only the background
    // differs there) (the button's command id names no picture of the group);
    // a small one sits on its plate.
    CXTPImageManager* images = control->ResolveImageManager();
    // Only a positive group icon id is looked up, at size 32; without one the button shows only
    // its caption.
    const int iconId = group ? group->GetIconId() : 0;
    CXTPImageManagerIcon* icon = images && iconId > 0 ? images->LookupIcon(static_cast<UINT>(iconId), 32) : nullptr;
    if (icon) {
        const CSize iconSize(icon->GetWidth(), icon->GetHeight());
        int top = rc.top + 4;
        // A narrow icon sits on the plate, which is a third of the plate image's height and starts
        // 9 pixels below the top; the icon is centred on it: a 31-pixel plate and a 16-pixel icon
        // put the icon 7 pixels into the plate.
        if (iconSize.cx < kRibbonSmallGroupIcon) {
            if (CXTPResourceImage* plate = RibbonImage(L"RIBBONGROUPBUTTONICON")) {
                const CSize plateSize(plate->GetExtent().cx, plate->GetExtent().cy / 3);
                const CRect plateRect(rc.CenterPoint().x - plateSize.cx / 2, rc.top + 9,
                                      rc.CenterPoint().x - plateSize.cx / 2 + plateSize.cx, rc.top + 9 + plateSize.cy);
                RibbonDrawImageFrame(dc, plate, plateRect, frame, 3, CRect(0, 0, 0, 0));
                top = plateRect.top + (plateSize.cy - iconSize.cy) / 2;
            } else {
                // Without a plate image the small icon still starts 9 pixels down, where the plate
                // would be.
                top = rc.top + 9;
            }
        }
        // Icons of 20 pixels or wider start 4 pixels below the top; every icon is centred
        // horizontally.
        icon->Draw(dc->GetSafeHdc(), rc.CenterPoint().x - iconSize.cx / 2, top, icon->GetNormalImage(), iconSize.cx, iconSize.cy);
    }
    // The caption starts 38 pixels below the top, 2 pixels in at each side, and is written only
    // with an owner paint manager to lay out its two lines.
    if (m_pPaintManager) {
        RibbonScopedFont font(dc, m_pPaintManager->GetControlFont(control));
        RibbonScopedTextColor textColor(dc, m_pPaintManager->GetControlTextColor(control));
        const int oldMode = ::SetBkMode(dc->GetSafeHdc(), TRANSPARENT);
        CRect text(rc.left + 2, rc.top + 38, rc.right - 2, rc.bottom);
        m_pPaintManager->DrawTwoLineCaption(dc, control, text, TRUE, FALSE, TRUE);
        ::SetBkMode(dc->GetSafeHdc(), oldMode);
    }
    return CSize(size.cx, size.cy);
}

// The option button is always 15 by 14 pixels; drawing uses four frames chosen by the rules, with
// the colour key treated as transparent.
CSize CXTPRibbonPaintManager::DrawGroupOptionButton(CDC* dc, CXTPControl* control, BOOL draw)
{
    if (draw && dc && control)
        RibbonDrawImageFrame(dc, RibbonImage(L"RIBBONOPTIONBUTTON"), control->GetRect(),
                             XTPRibbonOptionButtonFrame(RibbonControlState(control)), 4, CRect(3, 2, 2, 2),
                             kRibbonTransparent);
    return CSize(15, 14);
}

void CXTPRibbonPaintManager::FillGroupPopupToolBar(CDC* dc, int contextColor, CXTPCommandBar* popupBar)
{
    if (!dc || !popupBar)
        return;
    CRect client;
    popupBar->GetClientRect(&client);
    // The face is filled first so that a missing or partly transparent image still leaves a
    // coloured background.
    RibbonFill(dc, client, m_clrRibbonFace);

    CXTPResourceImage* image = nullptr;
    BOOL fallback = FALSE;
    // The popup background image of the context colour or the plain ribbon is preferred; the
    // groups-area image is the fallback, and it is remembered for the inflation below.
    if (contextColor != 0) {
        image = RibbonImage(RibbonContextKey(contextColor, L"GROUPPOPUPBACKGROUND"));
        if (!image) {
            image = RibbonImage(RibbonContextKey(contextColor, L"CLIENT"));
            fallback = TRUE;
        }
    } else {
        image = RibbonImage(L"RIBBONGROUPPOPUPBACKGROUND");
        if (!image) {
            image = RibbonImage(L"RIBBONGROUPS");
            fallback = TRUE;
        }
    }
    // With neither image only the face fill remains.
    if (!image)
        return;
    CRect margins(8, 8, 8, 8);
    // Images narrower than eight pixels keep two pixels at each side instead of eight.
    if (image->GetExtent().cx < kRibbonNarrowPopupBackground)
        margins.left = margins.right = 2;
    // The fallbacks are the groups-area images, whose own border would show around the popup.
    if (fallback)
        client.InflateRect(3, 3);
    // A single frame stretched over the client area, or over the area grown by three pixels on
    // each side for a fallback image.
    RibbonDrawImageFrame(dc, image, client, 0, 1, margins);
}

void CXTPRibbonPaintManager::FillTabPopupToolBar(CDC* dc, CXTPCommandBar* popupBar)
{
    if (!dc || !popupBar)
        return;
    // Tab popups get only the face colour; with an unset face nothing is drawn.
    CRect client;
    popupBar->GetClientRect(&client);
    RibbonFill(dc, client, m_clrRibbonFace);
}

void CXTPRibbonPaintManager::DrawGroupsScrollButton(CDC* dc, CXTPControl* control, BOOL left)
{
    if (!dc || !control)
        return;
    // The button image and its glyph share the same frame of three, chosen from the control's
    // state by the rules.
    const int frame = XTPRibbonScrollButtonFrame(RibbonControlState(control));
    const CRect rc = control->GetRect();
    RibbonDrawImageFrame(dc, RibbonImage(left ? L"RIBBONGROUPSSCROLLLEFT" : L"RIBBONGROUPSSCROLLRIGHT"), rc, frame, 3,
                         CRect(4, 6, 3, 6), kRibbonTransparent);
    // The glyph is one third of its image's height, centred in the button at its natural size.
    if (CXTPResourceImage* glyph = RibbonImage(left ? L"RIBBONGROUPSSCROLLLEFTGLYPH" : L"RIBBONGROUPSSCROLLRIGHTGLYPH")) {
        const CSize size(glyph->GetExtent().cx, glyph->GetExtent().cy / 3);
        RibbonDrawImageFrame(dc, glyph, RibbonCentred(rc, size), frame, 3, CRect(0, 0, 0, 0), kRibbonTransparent);
    }
}

CXTPControl* XTPRibbonNextInGroupedRun(CXTPControl* control)
{
    // No run continues from a control outside a collection or without an index.
    CXTPControls* controls = control ? control->GetControls() : nullptr;
    if (!controls || control->GetIndex() < 0)
        return nullptr;
    // Only a navigable control after this one continues the run; a result at or before the current
    // index ends it.
    const int next = controls->FindNextNavigable(control->GetIndex(), 1);
    CXTPControl* following = next > control->GetIndex() ? controls->GetAt(next) : nullptr;
    // The run also ends at a control of another group, at the group's option button and at its
    // popup button.
    if (!following || following->GetRibbonGroup() != control->GetRibbonGroup() ||
        dynamic_cast<CXTPRibbonGroupOption*>(following) || dynamic_cast<CXTPRibbonGroupControlPopup*>(following))
        return nullptr;
    return following;
}

BOOL CXTPRibbonPaintManager::GetControlGroupingPiece(CXTPControl* control, XTPRibbonGroupingPiece* piece)
{
    // No grouping piece for controls outside a group, for groups that do not group their controls,
    // or for split-button popups.
    CXTPRibbonGroup* group = control ? control->GetRibbonGroup() : nullptr;
    if (!group || !group->IsControlsGrouping() || control->GetType() == xtpControlSplitButtonPopup)
        return FALSE;
    CXTPControl* next = XTPRibbonNextInGroupedRun(control);
    // A control begins a run when it starts a new group or wraps to a new line; the run ends after
    // this control when nothing follows or the follower begins a run itself, and the rules turn
    // those two facts into a piece.
    auto begins = [](const CXTPControl* c) { return c->GetBeginGroup() || c->GetWrap(); };
    *piece = XTPRibbonGroupingPieceOf(begins(control), !next || begins(next));
    return TRUE;
}

BOOL CXTPRibbonPaintManager::DrawControlGroupingBackground(CDC* dc, CXTPControl* control)
{
    XTPRibbonGroupingPiece piece = xtpRibbonGroupingSingle;
    // FALSE means nothing was drawn: no piece, or, below, no image for it, so the control's
    // background is left to others.
    if (!dc || !GetControlGroupingPiece(control, &piece))
        return FALSE;
    CXTPResourceImage* image = RibbonImage(XTPRibbonGroupingImageKey(piece));
    if (!image)
        return FALSE;
    // Each grouping piece image holds five frames, chosen from the control's state by the rules.
    RibbonDrawImageFrame(dc, image, control->GetRect(), XTPRibbonGroupingFrame(RibbonControlState(control)), 5,
                         CRect(2, 2, 2, 2), kRibbonTransparent);
    return TRUE;
}

// ---- quick access, system button and popups --------------------------------------------------------

void CXTPRibbonPaintManager::DrawQuickAccessCustomizeButton(CDC* dc, CXTPControl* control)
{
    if (!dc || !control)
        return;
    // Five frames through the alpha-key path, with glass when the button lies over the caption.
    RibbonDrawImageFrame(dc, RibbonImage(L"RIBBONQUICKACCESSBUTTON"), control->GetRect(),
                         XTPRibbonQuickAccessCustomizeFrame(RibbonControlState(control)), 5, CRect(2, 2, 2, 2),
                         kRibbonAlphaKey, IsControlOnGlass(control));
}

void CXTPRibbonPaintManager::DrawQuickAccessMoreButton(CDC* dc, CXTPControl* control)
{
    if (!dc || !control)
        return;
    // The more button uses four frames, otherwise drawn like the customize button.
    RibbonDrawImageFrame(dc, RibbonImage(L"RIBBONQUICKACCESSMORE"), control->GetRect(),
                         XTPRibbonQuickAccessMoreFrame(RibbonControlState(control)), 4, CRect(2, 2, 2, 2),
                         kRibbonAlphaKey, IsControlOnGlass(control));
}

void CXTPRibbonPaintManager::FillMorePopupToolBarFrame(CDC* dc, CXTPCommandBar* popupBar)
{
    if (!dc || !popupBar)
        return;
    CRect client;
    popupBar->GetClientRect(&client);
    // The dedicated more-popup frame is preferred; the general popup frame is the fallback, and
    // with neither nothing is drawn.
    CXTPResourceImage* image = RibbonImage(L"MOREPOPUPBARFRAME");
    if (!image)
        image = RibbonImage(L"POPUPBARFRAME");
    RibbonDrawImageFrame(dc, image, client, 0, 1, CRect(4, 4, 4, 4));
}

void CXTPRibbonPaintManager::DrawSystemPopupBarButton(CDC* dc, CXTPControl* control)
{
    if (!dc || !control)
        return;
    // Two frames, chosen by the rules from the control's state.
    RibbonDrawImageFrame(dc, RibbonImage(L"RIBBONSYSTEMMENUBUTTON"), control->GetRect(),
                         XTPRibbonSystemMenuButtonFrame(RibbonControlState(control)), 2, CRect(2, 2, 2, 2),
                         kRibbonTransparent);
    // The button itself draws nothing more, so its icon and caption come here, over the image:
    // without them (and with no style loaded, without the image too) the button would be blank.
    CXTPPaintManager* paintManager = control->ResolvePaintManager();
    // The control's own paint manager is preferred for the text colour; the owner is the fallback.
    if (!paintManager)
        paintManager = m_pPaintManager;
    CRect rect = control->GetRect();
    rect.DeflateRect(3, 0);
    // An icon is looked up only for a control with a positive icon id or command id, and drawn 16
    // by 16 at the left, vertically centred, disabled image for a disabled control: a rectangle
    // from 0 to 22 puts it at y 3.
    if (CXTPImageManagerIcon* icon = control->GetIconId() > 0 || control->GetID() > 0 ? control->GetIcon(16) : nullptr) {
        const int y = (rect.top + rect.bottom - 16) / 2;
        icon->Draw(dc->GetSafeHdc(), rect.left, y,
                   control->GetEnabled() ? icon->GetNormalImage() : icon->GetDisabledImage(), 16, 16);
        rect.left += 16 + 3;
    }
    // Background mode and text colour are left changed on the DC after the call.
    dc->SetBkMode(TRANSPARENT);
    if (paintManager)
        dc->SetTextColor(paintManager->GetControlTextColor(control));
    CString caption = control->GetCaption();
    // Without DT_NOPREFIX an ampersand in the caption underlines the next character.
    dc->DrawText(caption, &rect, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
}

void CXTPRibbonPaintManager::FillSystemPopupBar(CDC* dc, CXTPPopupBar* popupBar)
{
    if (!dc || !popupBar)
        return;
    CRect client;
    popupBar->GetClientRect(&client);
    // The popup bar's own borders serve as the nine-grid margins of the system menu image.
    RibbonDrawImageFrame(dc, RibbonImage(L"RIBBONSYSTEMMENU"), client, 0, 1, popupBar->GetBorders());

    // The system button overlaps the popup's top (on any ribbon with a caption, skinned frame or
    // not): drawn again there, so that the popup does not cut it in half.
    CXTPControl* parent = popupBar->GetParentControl();
    CXTPRibbonBar* ribbon = parent ? RibbonBarOf(parent->GetParent()) : nullptr;
    // The button rectangle is mapped from ribbon to popup coordinates (two points, one rectangle)
    // and redrawn only where it overlaps the popup's client area.
    if (ribbon && ribbon->GetSystemButton() == parent && ribbon->GetSafeHwnd() && popupBar->GetSafeHwnd()) {
        CRect button = parent->GetRect();
        ::MapWindowPoints(ribbon->GetSafeHwnd(), popupBar->GetSafeHwnd(), reinterpret_cast<POINT*>(&button), 2);
        CRect common;
        if (common.IntersectRect(button, client))
            DrawSystemButton(dc, parent, button);
    }

    // The recent-file list background is read from the style on each paint, not cached with the
    // other colours.
    CXTPResourceImages* images = GetResourceImages();
    const COLORREF background =
        images ? images->GetColor(L"Ribbon", L"RecentFileListBackground", XTP_RIBBON_NO_COLOR) : XTP_RIBBON_NO_COLOR;
    if (!IsRibbonColorSet(background))
        return;
    CXTPControls* controls = popupBar->GetControls();
    // Only the first control that begins a group gets the recent-file list background; the loop
    // stops there.
    for (int i = 0; controls && i < controls->GetCount(); ++i) {
        CXTPControl* control = controls->GetAt(i);
        if (control && control->GetBeginGroup()) {
            RibbonFill(dc, control->GetRect(), background);
            break;
        }
    }
}

void CXTPRibbonPaintManager::DrawSystemButton(CDC* dc, CXTPControl* control, CRect rect)
{
    if (!dc || !control)
        return;
    CXTPRibbonBar* bar = RibbonBarOf(control->GetParent());
    const XTPRibbonControlPaintState state = RibbonControlState(control);
    // One state value, from the rules, chooses the frame of the round button image.
    const int buttonState = XTPRibbonSystemButtonState(state);
    // (round by the button's effective style, as the layout places it: a custom style makes it plain)
    const BOOL round = bar && (bar->GetFrameHook() || bar->IsCaptionVisible()) && bar->IsTabsVisible() &&
                       control->GetEffectiveStyle() == xtpButtonAutomatic;

    if (round) {
        CXTPImageManagerIcon* icon = control->GetIcon(32);
        // A round button whose 32-pixel slot holds a larger icon draws that icon centred at its
        // own size in place of the image and the standard icon.
        if (icon && icon->GetWidth() > 32) {
            const CRect iconRect = RibbonCentred(rect, CSize(icon->GetWidth(), icon->GetHeight()));
            icon->Draw(dc->GetSafeHdc(), iconRect.left, iconRect.top, icon->GetNormalImage(), iconRect.Width(), iconRect.Height());
            return;
        }
        CXTPResourceImage* image = nullptr;
        // The larger image is tried only when both sides reach 55 pixels; otherwise, or when it is
        // missing, the standard image is used.
        if (rect.Width() >= kRibbonLargeSystemButton && rect.Height() >= kRibbonLargeSystemButton)
            image = RibbonImage(L"FRAMESYSTEMBUTTON52");
        if (!image)
            image = RibbonImage(L"FRAMESYSTEMBUTTON");
        // A button that starts above its bar (over the frame's caption) is drawn lower, as far as
        // it is cut. Its own place on the bar decides: drawn again in its menu, the rectangle
        // given starts above the menu, where the button is not cut at all.
        if (control->GetRect().top < 0)
            rect.OffsetRect(0, -control->GetRect().top);
        // The image is one third of its height, centred at its natural size, not stretched.
        if (image) {
            const CSize natural(image->GetExtent().cx, image->GetExtent().cy / 3);
            RibbonDrawImageFrame(dc, image, RibbonCentred(rect, natural), XTPRibbonSystemButtonFrame(buttonState), 3,
                                 CRect(0, 0, 0, 0));
        }
        // A 32-pixel icon centred by these offsets: a rectangle from 0 to 55 gives x 11 and y 12.
        const int x = (rect.left + rect.right - 33) / 2;
        const int y = (rect.top + rect.bottom - 31) / 2;
        // Without a control icon the frame window's large icon is drawn instead, when it has one.
        if (icon) {
            icon->Draw(dc->GetSafeHdc(), x, y, icon->GetNormalImage(), 32, 32);
        } else if (HICON frameIcon = CXTPFramePaintManager::GetFrameLargeIcon(RibbonFrameWindow(bar))) {
            ::DrawIconEx(dc->GetSafeHdc(), x, y, frameIcon, 32, 32, 0, nullptr, DI_NORMAL);
        }
        return;
    }

    // Without the file button image the owner draws the button as an ordinary bar control.
    CXTPResourceImage* image = RibbonImage(L"FILEBUTTON");
    if (!image) {
        if (m_pPaintManager)
            m_pPaintManager->DrawControlOnBar(dc, control, TRUE);
        return;
    }
    // The rules pick the frame from the style's image count; with seven frames the face is one
    // pixel taller while the popup is open and one shorter otherwise: bottom 24 becomes 25 or 23.
    const XTPRibbonImageChoice choice = XTPRibbonFileButtonFrame(state, m_nFileButtonImageCount);
    CRect face = rect;
    if (choice.frames == 7)
        face.bottom += state.popupOpen ? 1 : -1;
    RibbonDrawImageFrame(dc, image, face, choice.frame, choice.frames, CRect(3, 3, 3, 3));

    // A button styled as icon-only shows a centred 16-pixel icon and no caption.
    if (control->GetStyle() == xtpButtonIcon) {
        if (CXTPImageManagerIcon* icon = control->GetIcon(16)) {
            const CRect iconRect = RibbonCentred(rect, CSize(16, 16));
            icon->Draw(dc->GetSafeHdc(), iconRect.left, iconRect.top, icon->GetNormalImage(), 16, 16);
        }
        return;
    }
    // The caption needs both a style colour and an owner paint manager for its glass-aware
    // drawing.
    if (!IsRibbonColorSet(m_clrFileButtonText) || !m_pPaintManager)
        return;
    CString caption = control->GetCaption();
    CXTPPaintManager::StripCaptionAmpersands(caption);
    RibbonScopedTextColor textColor(dc, m_clrFileButtonText);
    const int oldMode = ::SetBkMode(dc->GetSafeHdc(), TRANSPARENT);
    // Glass is decided from the button's rectangle, so a file button over the caption gets glass
    // text.
    m_pPaintManager->DrawTextOnGlass(dc, caption, rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX,
                                     IsRectOnGlass(bar, rect));
    ::SetBkMode(dc->GetSafeHdc(), oldMode);
}

// ---- caption and frame -----------------------------------------------------------------------------

void CXTPRibbonPaintManager::DrawContextHeaders(CDC* dc, CXTPRibbonBar* bar, CXTPRibbonTabContextHeaders* headers)
{
    if (!dc || !bar || !headers)
        return;
    // The tab painter's font is used so headers match the tab text.
    RibbonScopedFont font(dc, m_pTabPaintManager ? m_pTabPaintManager->GetFont(FALSE) : nullptr);
    const int oldMode = ::SetBkMode(dc->GetSafeHdc(), TRANSPARENT);
    // The colour set's normal text colour, with any application override, is preferred; the style
    // colour is the fallback when the tab painter has no ribbon colour set.
    COLORREF textColor = m_clrTabNormalText;
    if (m_pTabPaintManager) {
        if (auto* colors = dynamic_cast<CRibbonColorSet*>(m_pTabPaintManager->GetColorSet()))
            textColor = colors->GetTextColor(xtpRibbonTabTextNormal);
    }
    RibbonScopedTextColor scopedColor(dc, textColor);
    // Text is lowered by the frame border minus two: a border of 8 puts it 6 pixels down; without
    // a hook it is raised 2.
    const int border = bar->GetFrameHook() ? bar->GetFrameHook()->GetFrameBorder() : 0;
    const BOOL glass = RibbonFrameOnGlass(bar);

    for (int i = 0; i < headers->GetCount(); ++i) {
        CXTPRibbonTabContextHeader* header = headers->GetAt(i);
        CXTPResourceImage* image = RibbonImage(RibbonContextKey(header->m_nColor, L"HEADER"));
        // The loop stops at the first header without an image, so headers after it are not drawn
        // either.
        if (!image)
            break;
        // Each header image is one frame, with a 4-pixel top margin and 2 pixels on the other
        // sides; the text starts 6 pixels in.
        RibbonDrawImageFrame(dc, image, header->m_rcRect, 0, 1, CRect(2, 4, 2, 2));
        CRect text = header->m_rcRect;
        text.left += 6;
        text.top += border - 2;
        // On glass the header caption is themed text; otherwise plain text, and only in a colour
        // the style set.
        if (glass)
            DrawCaptionTextOnGlass(dc, text, header->m_strCaption, RibbonFrameWindow(bar), RibbonFrameActive(bar));
        else if (IsRibbonColorSet(textColor))
            ::DrawTextW(dc->GetSafeHdc(), header->m_strCaption, header->m_strCaption.GetLength(), &text,
                        kRibbonDrawTextFlagsCaption);
    }
    ::SetBkMode(dc->GetSafeHdc(), oldMode);
}

void CXTPRibbonPaintManager::DrawCaptionTextOnGlass(CDC* dc, CRect rect, const CString& text, CWnd* window, BOOL active)
{
    // Empty text draws nothing, not even the buffered background copy.
    if (!dc || text.IsEmpty())
        return;
    HDC target = dc->GetSafeHdc();
    const BOOL maximized = window && window->GetSafeHwnd() && ::IsZoomed(window->GetSafeHwnd());
    // Maximized windows before Windows 7 get plain white text; every other case goes on to the
    // themed path.
    const BOOL windows7 = GetOsVersionCache().IsWin7OrLater();
    auto plain = [&](COLORREF color) {
        const COLORREF old = ::SetTextColor(target, color);
        const int oldMode = ::SetBkMode(target, TRANSPARENT);
        ::DrawTextW(target, text, text.GetLength(), &rect, kRibbonDrawTextFlagsCaption);
        ::SetBkMode(target, oldMode);
        ::SetTextColor(target, old);
    };
    if (maximized && !windows7) {
        plain(RGB(255, 255, 255));
        return;
    }
    CXTPWinThemeWrapper theme;
    HWND hwnd = window ? window->GetSafeHwnd() : nullptr;
    // Without window theme data, or without theming, the caption is plain black text.
    if (!theme.OpenThemeData(hwnd, L"WINDOW") || !theme.IsAppThemed()) {
        plain(RGB(0, 0, 0));
        return;
    }
    CFont* captionFont = nullptr;
    if (m_pPaintManager && m_pPaintManager->GetFramePaintManager())
        captionFont = m_pPaintManager->GetFramePaintManager()->GetCaptionFont();

    // The glow needs room on both sides, and composited text needs a 32-bit buffer that starts as
    // a copy of what is already there.
    CRect buffer = rect;
    // Five pixels on each side leave room for the glow.
    buffer.InflateRect(5, 0);
    BP_PAINTPARAMS params{};
    params.cbSize = sizeof(params);
    params.dwFlags = BPPF_NOCLIP;
    HDC paint = nullptr;
    // If buffered painting cannot start, the caption falls back to plain black text.
    HPAINTBUFFER paintBuffer = theme.BeginBufferedPaint(target, &buffer, BPBF_TOPDOWNDIB, &params, &paint);
    if (!paintBuffer || !paint) {
        plain(RGB(0, 0, 0));
        return;
    }
    ::BitBlt(paint, buffer.left, buffer.top, buffer.Width(), buffer.Height(), target, buffer.left, buffer.top, SRCCOPY);
    // The frame painter's caption font is selected into the buffer DC, not the target, and only
    // when it has a handle.
    HGDIOBJ oldFont = captionFont && captionFont->GetSafeHandle() ? ::SelectObject(paint, captionFont->GetSafeHandle())
                                                                   : nullptr;
    DTTOPTS options{};
    options.dwSize = sizeof(options);
    // Composited text with an 8-pixel glow.
    options.dwFlags = DTT_COMPOSITED | DTT_GLOWSIZE;
    options.iGlowSize = kRibbonGlassGlowSize;
    CRect textRect = rect;
    // The theme part depends on maximized and the state on active; the text goes into the buffer
    // DC.
    theme.DrawThemeTextEx(paint, maximized ? 5 : 1, active ? 1 : 2, text, text.GetLength(), kRibbonDrawTextFlagsCaption,
                          &textRect, &options);
    if (oldFont)
        ::SelectObject(paint, oldFont);
    // TRUE copies the buffer, background copy plus glowing text, back onto the target.
    theme.EndBufferedPaint(paintBuffer, TRUE);
}

void CXTPRibbonPaintManager::DrawIcon(CDC* dc, CXTPCommandBar* bar, CRect rect, HICON icon)
{
    if (!dc || !icon)
        return;
    // A one-entry cache: the pixel scan runs only when a different icon handle arrives.
    if (icon != m_hIconLast) {
        m_hIconLast = icon;
        m_bIconLastAlpha = RibbonIconHasAlpha(icon);
    }
    // Alpha-blended drawing is tried only for icons with alpha that lie on glass; when it is not
    // used or fails, the icon is drawn normally.
    if (m_bIconLastAlpha && IsRectOnGlass(bar, rect) &&
        DrawIconAlphaBlended(dc->GetSafeHdc(), rect.left, rect.top, rect.Width(), rect.Height(), icon))
        return;
    ::DrawIconEx(dc->GetSafeHdc(), rect.left, rect.top, icon, rect.Width(), rect.Height(), 0, nullptr, DI_NORMAL);
}

BOOL CXTPRibbonPaintManager::RibbonIconHasAlpha(HICON icon)
{
    ICONINFO info{};
    // GetIconInfo hands back bitmaps that the caller must delete, which is done below for both.
    if (!::GetIconInfo(icon, &info))
        return FALSE;
    BOOL alpha = FALSE;
    if (info.hbmColor) {
        BITMAP bitmap{};
        // Only 32-bit colour bitmaps of positive size are scanned; monochrome icons have no colour
        // bitmap and report no alpha.
        if (::GetObjectW(info.hbmColor, sizeof(bitmap), &bitmap) && bitmap.bmBitsPixel == 32 && bitmap.bmWidth > 0 &&
            bitmap.bmHeight > 0) {
            BITMAPINFO bmi{};
            bmi.bmiHeader.biSize = sizeof(bmi.bmiHeader);
            bmi.bmiHeader.biWidth = bitmap.bmWidth;
            // A negative height asks for rows from the top down.
            bmi.bmiHeader.biHeight = -bitmap.bmHeight;
            bmi.bmiHeader.biPlanes = 1;
            bmi.bmiHeader.biBitCount = 32;
            bmi.bmiHeader.biCompression = BI_RGB;
            // The pixel count is computed in size_t: a 48 by 48 icon needs 2304 values.
            std::vector<DWORD> pixels(static_cast<size_t>(bitmap.bmWidth) * static_cast<size_t>(bitmap.bmHeight));
            HDC screen = ::GetDC(nullptr);
            // Any pixel with a non-zero top byte counts as alpha.
            if (::GetDIBits(screen, info.hbmColor, 0, static_cast<UINT>(bitmap.bmHeight), pixels.data(), &bmi,
                            DIB_RGB_COLORS))
                alpha = std::any_of(pixels.begin(), pixels.end(), [](DWORD p) { return (p >> 24) != 0; });
            ::ReleaseDC(nullptr, screen);
        }
        ::DeleteObject(info.hbmColor);
    }
    if (info.hbmMask)
        ::DeleteObject(info.hbmMask);
    return alpha;
}

void CXTPRibbonPaintManager::DrawRibbonQuickAccessArea(CDC* dc, CXTPRibbonBar* bar, BOOL glass)
{
    // Only above the ribbon, with commands to show, next to the round system button.
    CXTPControl* systemButton = bar->GetSystemButton();
    // The area is drawn only for a visible quick-access toolbar above the ribbon beside an
    // automatic-style system button.
    if (!bar->IsQuickAccessVisible() || bar->IsQuickAccessBelowRibbon() || !systemButton ||
        systemButton->GetEffectiveStyle() != xtpButtonAutomatic)
        return;
    CXTPControls* commands = bar->GetQuickAccessControls();
    BOOL anyVisible = FALSE;
    // The scan stops at the first visible command; without one no area is drawn.
    for (int i = 0; commands && i < commands->GetCount() && !anyVisible; ++i)
        anyVisible = commands->GetAt(i) && commands->GetAt(i)->IsVisible();
    if (!anyVisible)
        return;
    const CRect quick = bar->GetQuickAccessRect();
    const CRect caption = bar->GetCaptionRect();
    // The area reaches 15 pixels left of the toolbar and starts 2 pixels below the caption top,
    // one quick-access height tall, with 16-pixel side margins.
    const CRect area(quick.left - 15, caption.top + 2, quick.right, caption.top + 2 + bar->GetQuickAccessHeight());
    RibbonDrawImageFrame(dc, RibbonImage(glass ? L"RIBBONQUICKACCESSAREADWM" : L"RIBBONQUICKACCESSAREA"), area, 0, 1,
                         CRect(16, 3, 16, 3));
}

void CXTPRibbonPaintManager::DrawRibbonFrameCaption(CDC* dc, CXTPRibbonBar* bar, BOOL active)
{
    if (!dc || !bar)
        return;
    const CRect caption = bar->GetCaptionRect();
    CXTPFrameSkinHook* hook = bar->GetFrameHook();
    const BOOL glass = RibbonFrameOnGlass(bar);
    // On glass the caption is black so glass shows through; a flat frame adds the tab background
    // image at the caption's bottom, no taller than the caption.
    if (glass) {
        dc->FillSolidRect(caption, RGB(0, 0, 0));
        if (m_bFlatFrame) {
            if (CXTPResourceImage* image = RibbonImage(L"RIBBONTABBACKGROUNDDWM")) {
                const int height = std::min(static_cast<int>(image->GetExtent().cy), caption.Height());
                RibbonDrawImageFrame(dc, image, CRect(caption.left, caption.bottom - height, caption.right, caption.bottom),
                                     0, 1, CRect(10, 0, 10, 0));
            }
        }
    } else {
        // Each caption image holds two frames: 0 active, 1 inactive.
        const int frame = active ? 0 : 1;
        CXTPResourceImage* left = RibbonImage(L"FRAMETOPLEFT");
        CXTPResourceImage* right = RibbonImage(L"FRAMETOPRIGHT");
        // A missing side image takes no width, so the centre image fills its place.
        const int leftWidth = left ? left->GetExtent().cx : 0;
        const int rightWidth = right ? right->GetExtent().cx : 0;
        RibbonDrawImageFrame(dc, left, CRect(caption.left, caption.top, caption.left + leftWidth, caption.bottom), frame,
                             2, CRect(0, 5, 0, 3), kRibbonTransparent);
        RibbonDrawImageFrame(dc, right, CRect(caption.right - rightWidth, caption.top, caption.right, caption.bottom),
                             frame, 2, CRect(0, 5, 0, 3));
        RibbonDrawImageFrame(dc, RibbonImage(L"FRAMETOPCENTER"),
                             CRect(caption.left + leftWidth, caption.top, caption.right - rightWidth, caption.bottom),
                             frame, 2, CRect(0, 5, 0, 3));
    }
    DrawRibbonQuickAccessArea(dc, bar, glass);

    CXTPControl* systemButton = bar->GetSystemButton();
    CWnd* frameWindow = RibbonFrameWindow(bar);
    // The small frame icon is drawn only for a hooked frame whose system button is missing or not
    // round, since the round button shows its own icon.
    if (hook && (!systemButton || systemButton->GetEffectiveStyle() != xtpButtonAutomatic)) {
        const int border = hook->GetFrameBorder();
        const int glassBorder = glass ? border : 0;
        const int cx = ::GetSystemMetrics(SM_CXSMICON);
        const int cy = ::GetSystemMetrics(SM_CYSMICON);
        const int x = caption.left + border + 1;
        // The icon is centred in the caption height and then lowered by half the glass border
        // minus one: caption bottom 30, icon 16 and border 8 give y 10.
        const int y = (caption.bottom - cy) / 2 + glassBorder / 2 - 1;
        if (HICON icon = CXTPFramePaintManager::GetFrameSmallIcon(frameWindow))
            DrawIcon(dc, bar, CRect(x, y, x + cx, y + cy), icon);
        if (bar->IsQuickAccessVisible()) {
            if (CXTPResourceImage* separator = RibbonImage(L"SYSTEMICONSEPARATOR")) {
                const CSize size(separator->GetExtent().cx, separator->GetExtent().cy);
                // The separator starts six pixels beyond a square icon cell of the small icon
                // height and is centred on it vertically.
                const int sx = x + cy + 6;
                const int sy = y + (cy - size.cy) / 2;
                RibbonDrawImageFrame(dc, separator, CRect(sx, sy, sx + size.cx, sy + size.cy), 0, 1, CRect(0, 0, 0, 0));
            }
        }
    }

    // Context headers are drawn before the title, so the title goes on top.
    DrawContextHeaders(dc, bar, bar->GetContextHeaders());

    CXTPFramePaintManager* framePainter = m_pPaintManager ? m_pPaintManager->GetFramePaintManager() : nullptr;
    const CString& title = bar->GetLayoutTitle();
    if (!framePainter || title.IsEmpty())
        return;
    // The frame painter's caption colours come from the style as well: without one the title is
    // not drawn rather than drawn in "no colour".
    const COLORREF titleColor = active ? framePainter->m_clrCaptionTextActive : framePainter->m_clrCaptionTextInactive;
    // On glass the title goes through DrawCaptionTextOnGlass, which picks its own colours, so an
    // unset colour stops only plain drawing.
    if (!glass && !IsRibbonColorSet(titleColor))
        return;
    RibbonScopedFont font(dc, framePainter->GetCaptionFont());
    CRect text = bar->GetCaptionTextRect();
    SIZE extent{};
    ::GetTextExtentPoint32W(dc->GetSafeHdc(), title, title.GetLength(), &extent);
    // A title that fits is centred in the text rectangle: width 300 and extent 100 move it 100
    // pixels right; a longer title starts at the left edge.
    if (extent.cx < text.Width())
        text.left += (text.Width() - extent.cx) / 2;
    // A maximized frame lowers the title by half its border.
    if (hook && frameWindow && frameWindow->GetSafeHwnd() && ::IsZoomed(frameWindow->GetSafeHwnd()))
        text.top += hook->GetFrameBorder() / 2;
    if (glass)
        DrawCaptionTextOnGlass(dc, text, title, frameWindow, active);
    else
        framePainter->DrawFrameCaptionText(dc, text, frameWindow, active);
}

void CXTPRibbonPaintManager::DrawRibbonCaptionArea(CDC* dc, CXTPRibbonBar* bar)
{
    if (!dc || !bar)
        return;
    // Without a frame hook the caption gets only the centre image, always in its active frame,
    // then the quick-access area without glass and the context headers.
    RibbonDrawImageFrame(dc, RibbonImage(L"FRAMETOPCENTER"), bar->GetCaptionRect(), 0, 2, CRect(0, 5, 0, 3));
    DrawRibbonQuickAccessArea(dc, bar, FALSE);
    DrawContextHeaders(dc, bar, bar->GetContextHeaders());
}

void CXTPRibbonPaintManager::DrawRibbonFrameEdges(CDC* dc, CXTPRibbonBar* bar)
{
    // Edges are drawn only for a hooked flat frame with an owner and a frame painter.
    if (!dc || !bar || !bar->GetFrameHook() || !m_bFlatFrame || !m_pPaintManager)
        return;
    CXTPFramePaintManager* framePainter = m_pPaintManager->GetFramePaintManager();
    if (!framePainter)
        return;
    // The border colour follows the window's active state; an unset colour draws nothing.
    const COLORREF color = framePainter->GetBorderColor(0, RibbonFrameActive(bar));
    if (!IsRibbonColorSet(color))
        return;
    const CRect caption = bar->GetCaptionRect();
    // One-pixel lines at the caption's left and right edges.
    dc->FillSolidRect(CRect(caption.left, caption.top, caption.left + 1, caption.bottom), color);
    dc->FillSolidRect(CRect(caption.right - 1, caption.top, caption.right, caption.bottom), color);
}
