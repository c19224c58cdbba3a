// Theme 5 and its slider and progress painters. The colours are read from the store's style text
// on every refresh, after the Office 2003 refresh has set its derived values, so a key the style
// lacks ends as -1 ("no colour") rather than as an Office 2003 value.

#include "toolkit/themes/XTPResourceTheme.h"

#include "toolkit/commandbars/XTPCommandBar.h"
#include "toolkit/commandbars/XTPControlProgress.h"
#include "toolkit/commandbars/XTPMessageBar.h"
#include "toolkit/foundation/XTPShadowManager.h"
#include "toolkit/ribbon/XTPRibbonGalleryPaintManager.h"
#include "toolkit/ribbon/XTPRibbonPaintManager.h"
#include "toolkit/themes/XTPFramePaintManager.h"

#include <algorithm>

namespace {

constexpr COLORREF kResourceNoColor = static_cast<COLORREF>(-1);
constexpr UINT kResourceCloseCommand = 0xF060;    // SC_CLOSE
// The shadow options of this look: shadows always, clipped against the exclusion rectangle.
constexpr int kResourceShadowOptions = 3;
// The light popup face every skin shares.
constexpr COLORREF kResourcePopupFace = RGB(246, 246, 246);
// The progress chunk's last columns form the rounded end of the fill.
constexpr int kProgressEndColumns = 4;
// Ticks keep clear of the slider's buttons by this much at each end of the channel.
constexpr int kSliderTickInset = 6;

// Looks up a skin image by name in the shared resource image store and returns null when there is
// no store. Each drawing step below checks for null and skips its part, so a skin that lacks an
// image simply leaves that part undrawn.
CXTPResourceImage* ResourceSkinImage(const wchar_t* name)
{
    CXTPResourceImages* images = GetResourceImages();
    return images ? images->GetImage(name) : nullptr;
}

// The rectangle of size centred in area.
CRect ResourceCentredIn(const CRect& area, CSize size)
{
    // Integer halving puts any odd pixel on the right or bottom. For example, an area 0..11 wide
    // with a size of 4 gives left = 0 + 7/2 = 3, so the result spans 3..7. A size larger than the
    // area gives a negative offset, so the rectangle overhangs the area on both sides.
    const int left = area.left + (area.Width() - size.cx) / 2;
    const int top = area.top + (area.Height() - size.cy) / 2;
    return CRect(left, top, left + size.cx, top + size.cy);
}

}    // namespace

// ---- the slider ------------------------------------------------------------------------------------

CXTPSliderResourceTheme::CXTPSliderResourceTheme(CXTPPaintManagerLink* owner) : CXTPSliderPaintManager(owner)
{
    // The call is qualified, so it runs this class's version, which first runs the base refresh
    // and then overrides the button size and thumb width.
    CXTPSliderResourceTheme::RefreshMetrics();
}

void CXTPSliderResourceTheme::RefreshMetrics()
{
    CXTPSliderPaintManager::RefreshMetrics();
    // The up-button image holds the three button states that drawButton selects with
    // GetStateRect(state, 3). One state's height is therefore a third of the image's height, while
    // the width is the full image width.
    if (CXTPResourceImage* up = ResourceSkinImage(L"SLIDERUP")) {
        m_cyHScroll = up->GetExtent().cy / 3;
        m_cxHScroll = up->GetExtent().cx;
    }
    m_nThumbWidth = 11;
}

void CXTPSliderResourceTheme::DrawScrollBar(CDC* dc, CXTPScrollBase* bar)
{
    if (!dc || !bar)
        return;
    const SCROLLBARPOSINFO& g = bar->GetGeometry();
    const CRect channel(g.pxUpArrow, g.rc.top, g.pxDownArrow, g.rc.bottom);
    // Only horizontal sliders are drawn here. A vertical bar, or a channel without width, gets
    // nothing at all from this painter, not even its buttons.
    if (g.fVert || channel.Width() < 1)
        return;
    // Only one of pressed and hot is ever set, to the bar's current hit-test part. The other stays
    // 0, and 0 matches no part in the state choices below.
    int pressed = 0;
    int hot = 0;
    // A tracked press shows its part pressed until the button goes up, wherever the pointer is.
    if (bar->GetTrackInfo())
        pressed = g.ht;
    else
        hot = g.ht;
    const int centreY = channel.top + channel.Height() / 2;

    if (CXTPResourceImage* track = ResourceSkinImage(L"SLIDERTRACK")) {
        const int height = track->GetExtent().cy;
        // The track keeps its image height and is centred on the channel's middle row. For
        // example, with a channel top of 0 and height 20, centreY is 10; a track 5 pixels high
        // gives top 10 - 2 = 8 and bottom 13.
        const CRect rect(channel.left, centreY - height / 2, channel.right, centreY - height / 2 + height);
        track->DrawImage(dc, rect, track->GetStateRect(0, 1), CRect(0, 0, 0, 0));
    }

    if (CXTPResourceImage* tick = ResourceSkinImage(L"SLIDERTICK")) {
        const CSize size = tick->GetExtent();
        auto drawTick = [&](int x) {
            const CRect rect(x - size.cx / 2, centreY - size.cy / 2, x - size.cx / 2 + size.cx,
                             centreY - size.cy / 2 + size.cy);
            tick->DrawImageTransparent(dc, rect, tick->GetStateRect(0, 1), CRect(0, 0, 0, 0), XTP_SKIN_COLOR_KEY);
        };
        const TabRowIndex& ticks = bar->GetTicks();
        // With ticks and a non-empty range, each tick sits at its value's share of the channel
        // less the insets. For example, a channel starting at 10 and 112 wide gives left 16 and
        // width 100; with a range of 0..200, a tick at 50 gives p = 25 and x = 41. Otherwise a
        // single tick marks the channel's centre.
        if (ticks.count > 0 && g.posMin < g.posMax) {
            const int left = channel.left + kSliderTickInset;
            const int width = channel.Width() - 2 * kSliderTickInset;
            for (int i = 0; i < ticks.count; ++i) {
                // In floating point throughout: the range of a wide slider does not fit an int.
                const double range = static_cast<double>(g.posMax) - static_cast<double>(g.posMin);
                const double p = width * (ticks.items[i] - static_cast<double>(g.posMin)) / range;
                // Ticks whose value lies outside posMin..posMax give p below 0 or above width and
                // are skipped, so no tick lands on the buttons.
                if (p >= 0 && p <= width)
                    drawTick(left + static_cast<int>(p));
            }
        } else {
            drawTick(channel.left + channel.Width() / 2);
        }
    }

    auto drawButton = [&](const wchar_t* name, int left, int right, int part) {
        CXTPResourceImage* image = ResourceSkinImage(name);
        if (!image || right <= left)
            return;
        // The three states are 2 for pressed, 1 for hot and 0 for normal. Pressed wins, so a part
        // that is both tracked and under the pointer shows pressed.
        const int state = pressed == part ? 2 : hot == part ? 1 : 0;
        image->DrawImage(dc, CRect(left, g.rc.top, right, g.rc.bottom), image->GetStateRect(state, 3),
                         CRect(0, 0, 0, 0));
    };
    drawButton(L"SLIDERUP", g.pxTop, g.pxUpArrow, XTP_HTSCROLLUP);
    drawButton(L"SLIDERDOWN", g.pxDownArrow, g.pxBottom, XTP_HTSCROLLDOWN);

    // The subtraction is done in 64 bits so that extreme ranges and pages cannot overflow. The
    // thumb shows only while the range is wider than a page. For example, posMin 0, posMax 9 and
    // page 10 give 9 - 10 - 0 + 1 = 0, so no thumb is drawn.
    const BOOL enabled = static_cast<long long>(g.posMax) - g.page - g.posMin + 1 > 0 && bar->IsScrollBarEnabled();
    CXTPResourceImage* thumb = enabled ? ResourceSkinImage(L"SLIDERTHUMB") : nullptr;
    if (thumb) {
        const BOOL pageArea = pressed == XTP_HTSCROLLUPPAGE || pressed == XTP_HTSCROLLDOWNPAGE;
        const BOOL hotPart = hot == XTP_HTSCROLLTHUMB || hot == XTP_HTSCROLLUPPAGE || hot == XTP_HTSCROLLDOWNPAGE;
        // A press on the thumb shows state 2. A press on either page area, or hovering over the
        // thumb or a page area, lights the thumb as state 1.
        const int state = pressed == XTP_HTSCROLLTHUMB ? 2 : (pageArea || hotPart) ? 1 : 0;
        const CRect src = thumb->GetStateRect(state, 3);
        const CRect extent(g.pxThumbTop, channel.top, g.pxThumbBottom, channel.bottom);
        // The thumb is drawn at its image's own size, centred in the thumb's span across the
        // channel. It is not stretched to that span.
        thumb->DrawImage(dc, ResourceCentredIn(extent, src.Size()), src, CRect(0, 0, 0, 0));
    }
}

// ---- the progress bar --------------------------------------------------------------------------

CXTPProgressResourceTheme::CXTPProgressResourceTheme(CXTPPaintManager* owner) : CXTPProgressPaintManager(owner)
{
    // Bars without their own height get 12 pixels under this skin instead of the base's 16.
    m_cyProgress = 12;
}

void CXTPProgressResourceTheme::DrawProgress(CDC* dc, CXTPProgressBase* progress)
{
    if (!dc || !progress)
        return;
    int minimum = 0;
    int maximum = 0;
    progress->GetRange(minimum, maximum);
    DrawProgressBar(dc, progress->GetProgressRect(), progress->GetPos(), minimum, maximum);
}

void CXTPProgressResourceTheme::DrawProgressBar(CDC* dc, CRect rect, int position, int minimum, int maximum)
{
    CXTPResourceImage* track = ResourceSkinImage(L"PROGRESSTRACK");
    if (!dc || !track)
        return;
    // The margins of 2 keep the track's 2-pixel border unstretched while the middle of the image
    // scales to the rectangle.
    track->DrawImageTransparent(dc, rect, track->GetStateRect(0, 1), CRect(2, 2, 2, 2), XTP_SKIN_COLOR_KEY);

    CXTPResourceImage* chunk = ResourceSkinImage(L"PROGRESSCHUNK");
    // An empty or reversed range has nothing to show, not even the rounded end.
    if (!chunk || maximum <= minimum)
        return;
    CRect inner = rect;
    inner.DeflateRect(2, 2);
    if (inner.IsRectEmpty())
        return;
    // FilledWidth keeps the result within 0..inner width, so a position outside the range fills at
    // most the whole inner rectangle.
    const int filled = FilledWidth(inner.Width(), position, minimum, maximum);
    const CRect src = chunk->GetStateRect(0, 1);
    // The chunk image must be wider than its rounded end, or it has no body to draw the fill from.
    if (src.Width() <= kProgressEndColumns)
        return;
    if (filled > 0) {
        // The body is the chunk image without its end columns. When the fill is narrower than the
        // body, only the body's rightmost filled columns are used. For example, with src 0..40 the
        // body is 0..36; a fill of 10 uses columns 26..36 at their natural width. A wider fill
        // stretches the whole body.
        CRect body(src.left, src.top, src.right - kProgressEndColumns, src.bottom);
        if (body.Width() > filled)
            body.left = body.right - filled;
        chunk->DrawImageTransparent(dc, CRect(inner.left, inner.top, inner.left + filled, inner.bottom), body,
                                    CRect(2, 2, 2, 2), XTP_SKIN_COLOR_KEY);
    }
    const int endLeft = inner.left + filled;
    // The rounded end follows the fill only while at least two inner columns remain, so a full bar
    // shows no end. It takes at most the 4 end columns. For example, with inner.right 100 and
    // endLeft 97, it draws 3 columns at 97..100 from the first 3 end columns. At a position of 0,
    // the end alone is drawn at inner.left.
    if (endLeft < inner.right - 1) {
        const int columns = std::min(kProgressEndColumns, static_cast<int>(inner.right - endLeft));
        const CRect end(src.right - kProgressEndColumns, src.top, src.right - kProgressEndColumns + columns,
                        src.bottom);
        chunk->DrawImageTransparent(dc, CRect(endLeft, inner.top, endLeft + columns, inner.bottom), end,
                                    CRect(0, 2, 0, 2), XTP_SKIN_COLOR_KEY);
    }
}

// ---- the theme -----------------------------------------------------------------------------------

CXTPResourceTheme::CXTPResourceTheme() : m_pImages(GetResourceImages())
{
    // The slider painter is held by a unique pointer and is simply replaced. The progress and
    // gallery painters are raw pointers, so each old one is deleted before its replacement is
    // stored.
    m_pShadowManager->m_nOptions = kResourceShadowOptions;
    m_nColorScheme = 0;
    m_bUseStatusBarTheme = TRUE;
    m_bNarrowCaptionArrow = TRUE;

    m_pSliderPaintManager = std::make_unique<CXTPSliderResourceTheme>(this);
    delete m_pProgressPaintManager;
    m_pProgressPaintManager = new CXTPProgressResourceTheme(this);
    delete m_pGalleryPaintManager;
    m_pGalleryPaintManager = new CXTPControlGalleryResourceTheme(this);
}

CXTPResourceTheme::~CXTPResourceTheme()
{
    // Cached skin images are released when the theme goes away. The store itself is not deleted
    // here.
    if (m_pImages)
        m_pImages->ClearCache();
}

void CXTPResourceTheme::RefreshMetrics()
{
    CXTPOffice2003Theme::RefreshMetrics();

    CXTPResourceImages* images = m_pImages;
    // Every lookup defaults to kResourceNoColor. A missing store, section or key therefore yields
    // -1, which replaces whatever value the Office 2003 refresh set.
    auto color = [images](const wchar_t* section, const wchar_t* key) {
        return images ? images->GetColor(section, key, kResourceNoColor) : kResourceNoColor;
    };
    auto gradient = [&color](CXTPPaintManagerColorGradient& target, const wchar_t* section, const wchar_t* light,
                             const wchar_t* dark, float factor) {
        target.SetStandardValue(color(section, light), color(section, dark), factor);
    };
    // The entries write straight into the colour table by index. They run after the base refresh,
    // so these indices take the skin's values.
    auto entry = [this, &color](int index, const wchar_t* section, const wchar_t* key) {
        m_arrColor[index].SetStandardValue(color(section, key));
    };
    if (images)
        (void)images->IsValid();

    m_clrStatusTextColor = color(L"StatusBar", L"StatusBarText");
    m_clrGrayTextColor = color(L"StatusBar", L"StatusBarTextGray");
    m_clrStatusBarShadow = color(L"StatusBar", L"StatusBarShadow");
    gradient(m_grcStatusBarTop, L"StatusBar", L"StatusBarFaceTopLight", L"StatusBarFaceTopDark", 0.5f);
    gradient(m_grcStatusBarBottom, L"StatusBar", L"StatusBarFaceBottomLight", L"StatusBarFaceBottomDark", 0.5f);
    m_grcDockBar.SetStandardSolid(color(L"Toolbar", L"DockBarFace"));
    gradient(m_grcToolBar, L"Toolbar", L"ToolbarFaceLight", L"ToolbarFaceDark", 0.75f);
    m_clrToolbarShadow.SetStandardValue(color(L"Toolbar", L"ToolbarFaceShadow"));
    gradient(m_grcExpandButton, L"Toolbar", L"ControlToolbarExpandLight", L"ControlToolbarExpandDark", 0.75f);
    gradient(m_grcPopuped, L"Toolbar", L"ControlHighlightPopupedLight", L"ControlHighlightPopupedDark", 0.5f);
    gradient(m_grcIconColumn, L"Toolbar", L"MenuPopupGripperLight", L"MenuPopupGripperDark", 0.5f);
    gradient(m_grcExpandedColumn, L"Toolbar", L"MenuPopupExpandedGripperLight", L"MenuPopupExpandedGripperDark",
             0.5f);
    m_clrTearOffStrip.SetStandardValue(color(L"Toolbar", L"MenuPopupTearOffGripper"));
    m_clrMenuBarText = color(L"Toolbar", L"MenuBarText");
    entry(43, L"Toolbar", L"MenuPopupBorder");
    entry(38, L"Toolbar", L"ToolbarGripper");
    entry(54, L"Window", L"WindowFrame");
    m_clrFloatingCaption.SetStandardValue(color(L"Toolbar", L"FloatingBarGripper"));
    m_clrFloatingCaptionText.SetStandardValue(color(L"Toolbar", L"FloatingBarGripperText"));
    entry(61, L"Toolbar", L"FloatingBarBorder");
    entry(COLOR_APPWORKSPACE, L"Workspace", L"AppWorkspace");
    entry(51, L"Window", L"ButtonFace");
    entry(30, L"Toolbar", L"ToolbarFace");
    entry(39, L"Toolbar", L"ToolbarSeparator");
    entry(40, L"Toolbar", L"ControlDisabledIcon");
    m_clrWorkspaceClientTop = color(L"Workspace", L"WorkspaceClientTop");
    m_clrWorkspaceClientMiddle = color(L"Workspace", L"WorkspaceClientMiddle");
    m_clrWorkspaceClientBottom = color(L"Workspace", L"WorkspaceClientBottom");
    entry(31, L"Window", L"HighlightSelected");
    entry(32, L"Window", L"HighlightSelectedBorder");
    entry(33, L"Window", L"HighlightPressed");
    entry(50, L"Window", L"HighlightPressedBorder");
    entry(36, L"Window", L"HighlightChecked");
    entry(37, L"Window", L"HighlightCheckedBorder");
    gradient(m_grcHotHighlight, L"Window", L"HighlightSelectedLight", L"HighlightSelectedDark", 0.5f);
    gradient(m_grcCheckedHighlight, L"Window", L"HighlightCheckedLight", L"HighlightCheckedDark", 0.5f);
    gradient(m_grcPressedHighlight, L"Window", L"HighlightPressedLight", L"HighlightPressedDark", 0.5f);
    entry(56, L"Toolbar", L"ControlLabel");
    entry(53, L"Toolbar", L"ControlEditBorder");
    gradient(m_grcFace, L"Toolbar", L"ControlDisabledIconLight", L"ControlDisabledIconDark", 0.5f);
    gradient(m_grcMessageBar, L"MessageBar", L"MessageBarLight", L"MessageBarDark", 0.5f);
    m_clrMessageBarFrame = color(L"MessageBar", L"MessageBarFrame");
    m_clrInfoTextColor = color(L"MessageBar", L"MessageBarText");
    m_clrMessageBarFace = color(L"MessageBar", L"MessageBar");

    // The expand glyph takes the popuped face's tones, overrides included.
    m_grcGlyph = m_grcPopuped;
    m_pShadowManager->m_clrShadow = 0;
    // Index 41 is set after the table entries and always takes the shared popup face, whatever the
    // style text holds.
    m_arrColor[41].SetStandardValue(kResourcePopupFace);
    // The skin's highlight gradients replace the Office 2003 scheme: DrawRectangle uses them.
    m_bSchemeColorsApplied = TRUE;
    // The glyph image is created after m_grcGlyph has copied the popuped tones, so it is built
    // from this refresh's colours.
    CreateGlyphImage();

    // The gallery painter always exists, since the constructor creates it. The ribbon painter
    // exists only after GetRibbonPaintManager has first created it, hence the null check.
    m_pGalleryPaintManager->RefreshMetrics();
    if (m_pRibbonPaintManager)
        m_pRibbonPaintManager->RefreshMetrics();
}

COLORREF CXTPResourceTheme::GetRectangleTextColor(BOOL selected, BOOL pressed, BOOL enabled, BOOL checked,
                                                  BOOL popuped, int barType, int barPosition)
{
    // Only an enabled menu-bar item in its plain state uses the skin's menu-bar text colour. Every
    // other state or bar type uses the Office 2003 choice.
    if (barType == xtpBarTypeMenuBar && enabled && !selected && !pressed && !checked && !popuped)
        return m_clrMenuBarText;
    return CXTPOffice2003Theme::GetRectangleTextColor(selected, pressed, enabled, checked, popuped, barType,
                                                      barPosition);
}

CXTPFramePaintManager* CXTPResourceTheme::GetFramePaintManager()
{
    // The frame painter is created on first request and refreshed at once, so its first use
    // already has metrics. Later calls return the same object.
    if (!m_pFramePaintManager) {
        m_pFramePaintManager = new CXTPFramePaintManager(this);
        m_pFramePaintManager->RefreshMetrics();
    }
    return m_pFramePaintManager;
}

CXTPRibbonPaintManager* CXTPResourceTheme::GetRibbonPaintManager()
{
    // The ribbon painter is created lazily in the same way. After that, RefreshMetrics refreshes
    // it on each theme refresh.
    if (!m_pRibbonPaintManager) {
        m_pRibbonPaintManager = new CXTPRibbonPaintManager(this);
        m_pRibbonPaintManager->RefreshMetrics();
    }
    return m_pRibbonPaintManager;
}

// ---- status bar and message bar ----------------------------------------------------------------

void CXTPResourceTheme::FillStatusBarBackground(CDC* dc, CWnd* statusBar)
{
    // A bar without a window has no client rectangle to fill.
    if (!dc || !statusBar || !statusBar->GetSafeHwnd())
        return;
    CRect client;
    ::GetClientRect(statusBar->GetSafeHwnd(), &client);
    FillStatusBar(dc, client);
}

void CXTPResourceTheme::FillStatusBar(CDC* dc, CRect client)
{
    if (!dc)
        return;
    XTPFillSkinColor(dc, CRect(client.left, client.top, client.right, client.top + 1), m_clrStatusBarShadow);
    // Row top holds a one-pixel shadow line. The upper gradient fills the next 8 rows and the
    // lower gradient fills the rest. For example, top 0 and bottom 22 give a gradient over 1..9
    // and another over 9..22. Bottom 5 clamps split to 5, leaving the lower gradient empty.
    const int split = std::min(static_cast<int>(client.bottom), static_cast<int>(client.top) + 9);
    GradientFillRgb(dc, CRect(client.left, client.top + 1, client.right, split), m_grcStatusBarTop.clrLight,
                    m_grcStatusBarTop.clrDark, FALSE);
    GradientFillRgb(dc, CRect(client.left, split, client.right, client.bottom), m_grcStatusBarBottom.clrLight,
                    m_grcStatusBarBottom.clrDark, FALSE);
}

void CXTPResourceTheme::DrawStatusPaneBorder(CDC* dc, CRect rect, CXTPStatusBarPane*, BOOL lastPane)
{
    // The last pane gets no separator, and panes of 2 pixels or less get none either.
    if (lastPane || !dc)
        return;
    const int height = rect.Height() - 2;
    if (height <= 0)
        return;
    // Each separator is a one-pixel dark column at right - 1 with a white column just right of it,
    // 2 pixels shorter than the pane.
    XTPFillSkinColor(dc, rect.right - 1, rect.top, 1, height, GetColor(39));
    XTPFillSkinColor(dc, rect.right, rect.top, 1, height, RGB(255, 255, 255));
}

void CXTPResourceTheme::DrawStatusBarSizeGrip(CDC* dc, CRect clientRect)
{
    if (!dc)
        return;
    // Rows of 3, 2 and 1 dots, counted from the bottom-right corner.
    for (int row = 0; row < 3; ++row) {
        // Row 0 sits 3 pixels above the bottom and each row is 4 pixels higher. For example, row 0
        // has dots at right - 3, right - 7 and right - 11, and row 2 has one dot at right - 3.
        const int y = clientRect.bottom - 3 - 4 * row;
        for (int column = 0; column < 3 - row; ++column) {
            const int x = clientRect.right - 3 - 4 * column;
            // The white square is offset by one pixel down and right, then the dark square is
            // drawn over it, leaving a highlight edge below and to the right.
            XTPFillSkinColor(dc, x + 1, y + 1, 2, 2, RGB(255, 255, 255));
            XTPFillSkinColor(dc, x, y, 2, 2, GetColor(39));
        }
    }
}

void CXTPResourceTheme::FillMessageBarBackground(CDC* dc, CXTPMessageBar* messageBar)
{
    if (!dc || !messageBar)
        return;
    const CRect client = messageBar->GetClientRect();
    // The whole client area takes the face colour first. A message rectangle then gets a one-pixel
    // frame with the gradient inside it, and an empty rectangle stops after the face.
    XTPFillSkinColor(dc, client, m_clrMessageBarFace);
    CRect message = messageBar->GetMessageRect();
    if (message.IsRectEmpty())
        return;
    FillRectAndFrameRgb(dc, message, m_clrMessageBarFrame, kResourceNoColor);
    message.DeflateRect(1, 1);
    if (!message.IsRectEmpty())
        GradientFillRgb(dc, message, m_grcMessageBar.clrLight, m_grcMessageBar.clrDark, FALSE);
}

void CXTPResourceTheme::DrawMessageBarButton(CDC* dc, CXTPMessageBarButton* button)
{
    if (!dc || !button)
        return;
    const CRect rect = button->m_rcButton;
    const BOOL hot = button->m_bHot;
    const BOOL pressed = button->m_bPressed;
    // The close button fills only when pressed or hot, with different table indices for each, and
    // always draws state 0 of the five-state caption close glyph centred in it. Other buttons
    // always get a frame, white-filled when idle.
    if (button->m_nID == kResourceCloseCommand) {
        if (pressed)
            FillRectAndFrame(dc, rect, 50, 33);
        else if (hot)
            FillRectAndFrame(dc, rect, 32, 31);
        if (CXTPResourceImage* glyph = GetImage(L"FRAMECAPTIONCLOSE17")) {
            const CRect src = glyph->GetStateRect(0, 5);
            glyph->DrawImageTransparent(dc, ResourceCentredIn(rect, src.Size()), src, CRect(0, 0, 0, 0),
                                        XTP_SKIN_COLOR_KEY);
        }
        return;
    }
    if (hot || pressed)
        FillRectAndFrame(dc, rect, 32, 31);
    else
        FillRectAndFrameRgb(dc, rect, m_clrMessageBarFrame, RGB(255, 255, 255));
}

// ---- the workspace -------------------------------------------------------------------------------

void CXTPResourceTheme::FillWorkspace(CDC* dc, CRect rect)
{
    // An empty exclusion rectangle means nothing is excluded from the fill.
    FillWorkspace(dc, rect, CRect(0, 0, 0, 0));
}

void CXTPResourceTheme::FillWorkspace(CDC* dc, CRect rect, CRect exclude)
{
    CXTPResourceImage* image = GetImage(L"WORKSPACETOPLEFT");
    if (!dc || !image || rect.IsRectEmpty())
        return;
    // The caller's own clipping (a paint's update region, a printed part) must survive: restoring
    // the saved state gives it back, where removing all clipping would let later drawing spill.
    CXTPSavedDC saved(dc);
    // All drawing is clipped to rect, minus exclude when that is not empty.
    dc->IntersectClipRect(&rect);
    if (!exclude.IsRectEmpty())
        dc->ExcludeClipRect(&exclude);

    const CSize size = image->GetExtent();
    // The top band is at least as wide as the image, so its fixed part is never squeezed, and the
    // clip trims any overhang. For example, a rect 100 wide with an image 300 wide draws a
    // 300-wide band that shows 100.
    const CRect top(rect.left, rect.top, rect.left + std::max(rect.Width(), static_cast<int>(size.cx)),
                    rect.top + size.cy);
    // Only the image's last column stretches.
    image->DrawImage(dc, top, image->GetStateRect(0, 1), CRect(size.cx - 1, 0, 0, 0));

    const int below = top.bottom;
    // A rect no taller than the image ends with the image band.
    if (below >= rect.bottom)
        return;
    // The space below the image gets two gradients: top to middle over two thirds and middle to
    // bottom over the rest. For example, below = 50 and bottom = 350 give split = 250.
    const int split = below + (rect.bottom - below) * 2 / 3;
    GradientFillRgb(dc, CRect(rect.left, below, rect.right, split), m_clrWorkspaceClientTop,
                    m_clrWorkspaceClientMiddle, FALSE);
    GradientFillRgb(dc, CRect(rect.left, split, rect.right, rect.bottom), m_clrWorkspaceClientMiddle,
                    m_clrWorkspaceClientBottom, FALSE);
}
