// Theme 6. Every image is looked up by name in the process-wide resource-image store on each draw
// (the store caches them), so a style loaded later is picked up without a refresh. The frame
// choices that need no window (split buttons, the status bar's split) are plain functions at the
// top, so that their tables can be checked case by case.

#include "toolkit/ribbon/XTPRibbonTheme.h"

#include "toolkit/commandbars/XTPCommandBar.h"
#include "toolkit/commandbars/XTPCommandBars.h"
#include "toolkit/commandbars/XTPControl.h"
#include "toolkit/commandbars/XTPControlComboBox.h"
#include "toolkit/commandbars/XTPControlEdit.h"
#include "toolkit/commandbars/XTPControls.h"
#include "toolkit/commandbars/XTPFrameSkinHook.h"
#include "toolkit/commandbars/XTPKeyboardTip.h"
#include "toolkit/commandbars/XTPPopupBar.h"
#include "toolkit/commandbars/XTPStatusBar.h"
#include "toolkit/foundation/XTPDrawHelpers.h"
#include "toolkit/foundation/XTPImageManager.h"
#include "toolkit/ribbon/XTPRibbonBar.h"
#include "toolkit/ribbon/XTPRibbonControls.h"
#include "toolkit/ribbon/XTPRibbonGroup.h"
#include "toolkit/ribbon/XTPRibbonPaintManager.h"
#include "toolkit/themes/XTPFramePaintManager.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

namespace {

// The "no colour" marker, the all-ones COLORREF. Style lookups fall back to it when a key is
// missing, and callers compare against it so that this value never reaches GDI as a real colour.
constexpr COLORREF kRibbonThemeNoColor = static_cast<COLORREF>(-1);
// Buttons at least this tall take the 50-pixel images (toolbar buttons, menu highlights).
constexpr int kRibbonThemeTallButton = 33;
// The split button's text colours, enabled and disabled.
constexpr COLORREF kRibbonThemeSplitText = 0x8B4215;
constexpr COLORREF kRibbonThemeSplitGrayText = 0x8D8D8D;
// The base colours the refresh fixes.
constexpr COLORREF kRibbonThemeStatusText = 0x8D8D8D;
constexpr COLORREF kRibbonThemeStatusGrayText = 0xA7A7A7;
constexpr COLORREF kRibbonThemeInfoText = 0x868686;
constexpr COLORREF kRibbonThemeFloatingCaptionText = 0xFAFAFA;
constexpr COLORREF kRibbonThemeDisabledIconTone = 0xEEEEE9;
// The light line beside popup separators and the icon column.
constexpr COLORREF kRibbonThemeLightLine = 0xF5F5F5;
// Drawn by FillLabelBackground as a one-pixel line along the label's bottom row.
constexpr COLORREF kRibbonThemeLabelLine = 0xC5C5C5;
// The expand button takes the last pixels of a toolbar.
constexpr int kRibbonThemeExpandExtent = 12;
// Spin buttons: the column at the right of an edit field, and the height below which the glyphs
// come from the smaller gallery arrows.
constexpr int kRibbonThemeSpinWidth = 18;
// DrawControlEdit checks both the width and the height of each spin half against this value; if
// either is smaller, the smaller glyph strip is used.
constexpr int kRibbonThemeSmallSpin = 13;
// Check and radio boxes are always this size.
constexpr int kRibbonThemeMarkSide = 13;
// Status-bar switches: the outer ones are a pixel wider for the rounded ends.
constexpr int kRibbonThemeOuterSwitch = 19;
// DrawStatusBarSwitchPane's measuring pass gives the first and last switch the outer width and the
// rest this one: three switches take 19 + 18 + 19 = 56 pixels, and a single switch takes 19.
constexpr int kRibbonThemeInnerSwitch = 18;

// TRUE only for the two keyboard selection states; zero and a mouse selection give FALSE. The
// drawing code uses it to give disabled controls reached by the keyboard a visible frame.
BOOL RibbonThemeKeyboardSelected(int selection)
{
    return selection == xtpSelectedByKeyboardForward || selection == xtpSelectedByKeyboardBackward;
}

// The offsets are truncated by integer division: a 13-pixel box in a 20-pixel area starts 3 pixels
// in (7 / 2). When the size is larger than the area, the offset is negative and the box overhangs
// both sides.
CRect RibbonThemeCentred(const CRect& area, CSize size)
{
    const int left = area.left + (area.Width() - size.cx) / 2;
    const int top = area.top + (area.Height() - size.cy) / 2;
    return CRect(left, top, left + size.cx, top + size.cy);
}

// The size of one frame of `frames` stacked frames.
CSize RibbonThemeFrameSize(CXTPResourceImage* image, int frames)
{
    // The frames are stacked vertically, so only the height is divided: a 9 x 80 image of 2 frames
    // gives 9 x 40. A frame count of zero or less gives back the whole image, so there is no
    // division by zero.
    const CSize extent = image->GetExtent();
    return CSize(extent.cx, frames > 0 ? extent.cy / frames : extent.cy);
}

// Whether the system is Windows 7 or later (the caption's glass text rules changed there).
BOOL RibbonThemeWindows7OrLater()
{
    // The structure is zeroed and its size field is set before the call, because the API reads
    // dwOSVersionInfoSize to decide how much it fills.
    OSVERSIONINFOW info = {};
    info.dwOSVersionInfoSize = sizeof(info);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    // When the version query fails, the system is treated as Windows 7 or later, so glass caption
    // text stays black.
    if (!::GetVersionExW(&info))
        return TRUE;
#pragma GCC diagnostic pop
    // Version 6.1 is Windows 7. For example, 6.0 gives FALSE, while 6.1 and 10.0 give TRUE.
    return info.dwMajorVersion > 6 || (info.dwMajorVersion == 6 && info.dwMinorVersion >= 1);
}

// The ribbon bar a control sits on directly (not through a group), or null. A collapsed group's
// button belongs to its group but stands on the bar in the group's place, and is drawn as the
// bar's own controls are.
CXTPRibbonBar* RibbonThemeDirectRibbon(CXTPControl* control)
{
    // A null control, or a control inside a group, gets null. The one exception is the collapsed
    // group's own popup button, which goes on to the parent check.
    if (!control || (control->GetRibbonGroup() && !dynamic_cast<CXTPRibbonGroupControlPopup*>(control)))
        return nullptr;
    // This is also null when the parent is not a ribbon bar, such as a popup or a plain toolbar.
    return dynamic_cast<CXTPRibbonBar*>(control->GetParent());
}

BOOL RibbonThemeIsQuickAccessControl(CXTPRibbonBar* ribbon, CXTPControl* control)
{
    // Null on either side is never a quick-access control.
    if (!ribbon || !control)
        return FALSE;
    // These are the quick-access button itself and its "more" button, which are compared by
    // identity.
    if (control == ribbon->GetControlQuickAccess() || control == ribbon->GetControlQuickAccessMore())
        return TRUE;
    CXTPControls* quickAccess = ribbon->GetQuickAccessControls();
    // Anything else counts only when its controls collection is the ribbon's quick-access
    // collection.
    return quickAccess && control->GetControls() == quickAccess;
}

// Whether a control begins a run of grouped controls: it begins a group or starts a new row.
BOOL RibbonThemeBeginsRun(const CXTPControl* control)
{
    // Any one of the three makes the control start a run: a group break, a wrap, or the wrap-row
    // flag.
    return control->GetBeginGroup() || control->GetWrap() || (control->GetFlags() & xtpFlagWrapRow) != 0;
}

}    // namespace

// ---- the window-free rules -------------------------------------------------------------------------

int XTPRibbonSplitCommandFrame(const XTPRibbonSplitStates& s)
{
    // Gives the frame of the six-frame command image, or -1 for no image. The order of the tests
    // decides which state wins. For example, enabled, unchecked, not pressed, with a selection
    // other than 0 or 4, falls through every test and reaches the last line, giving 5.
    const BOOL keyboard = RibbonThemeKeyboardSelected(s.selection);
    // A disabled button shows a frame only when the keyboard selected it.
    if (s.enabled == 0)
        return keyboard ? 5 : -1;
    // The own-enabled value 5 (DrawSplitButtonFrame passes 4 and 5 through unchanged) shows frame
    // 4 as soon as anything is active.
    if (s.enabled == 5 && (s.selection || s.pressed || s.popupOpen))
        return 4;
    // An open popup wins over the checked and pressed states. Its frame depends on whether the
    // style sets zero group spacing.
    if (s.popupOpen)
        return s.zeroGroupSpacing ? 1 : 5;
    // Checked and not pressed gives 2 when idle and 3 when selected.
    if (s.checked && !s.pressed)
        return s.selection == 0 ? 2 : 3;
    // Pressed values 2 and 3 give frame 1 whatever the checked state and selection are.
    if (s.pressed == 2 || s.pressed == 3)
        return 1;
    // For example, checked, pressed 1 and selection 0 lands here and gives 2.
    if (s.checked && s.pressed)
        return s.selection == 0 ? 2 : 1;
    if (!s.checked && s.pressed)
        return s.selection == 0 ? 5 : 1;
    // Neither checked nor pressed.
    if (s.selection == 0)
        return -1;
    return s.selection == 4 ? 0 : 5;
}

int XTPRibbonSplitDropDownFrame(const XTPRibbonSplitStates& s)
{
    // The drop-down part's frame, out of five frames, or -1 for none. Own-enabled 4 plays the part
    // that 5 plays for the command half. For example, enabled 1, unchecked, selected, pressed 1,
    // with zero group spacing, reaches the pressed test below and gives 4.
    const BOOL keyboard = RibbonThemeKeyboardSelected(s.selection);
    if (s.enabled == 0)
        return keyboard ? 4 : -1;
    if (s.enabled == 4 && (s.selection || s.pressed || s.popupOpen))
        return 3;
    if (s.popupOpen)
        return 2;
    // With no selection and no press, only a checked button shows a frame.
    if (!s.selection && !s.pressed)
        return s.checked ? 2 : -1;
    // An active press, or a press while selected, gives 0 when checked. When unchecked, it gives 4
    // with zero group spacing and 0 without.
    if (s.pressed == 2 || s.pressed == 3 || (s.selection && s.pressed))
        return s.checked ? 0 : (s.zeroGroupSpacing ? 4 : 0);
    if (s.selection == 5)
        return 0;
    return s.checked ? (s.zeroGroupSpacing ? 2 : 4) : 4;
}

// Gives the x where the status bar's light part gives way to the dark part. It uses the first
// shown pane after the divider, where INT_MIN marks a hidden pane. For example, lefts {0, 120,
// INT_MIN, 300} with divider 1 starts at index 2, skips it, and returns 300 - 3 = 297.
int XTPRibbonStatusSplit(const int* paneLefts, int paneCount, int dividerIndex, int clientLeft, int clientWidth)
{
    // Without panes the first index would be -1: the width rule is the only split there is.
    if (paneLefts && paneCount > 0) {
        // The start index is clamped into the pane range. A divider at or beyond the last pane
        // scans only the last pane, and a divider of -1 or less starts at pane 0.
        const int first = std::max(0, std::min(paneCount - 1, dividerIndex + 1));
        for (int i = first; i < paneCount; ++i) {
            if (paneLefts[i] != INT_MIN)
                return paneLefts[i] - 3;
        }
    }
    // Used when no pane is given or no pane at or after the start is shown. The split is then the
    // client's right edge less two borders and one vertical scroll bar width.
    return clientLeft + clientWidth - 2 * ::GetSystemMetrics(SM_CXBORDER) - ::GetSystemMetrics(SM_CXVSCROLL);
}

// ---- the theme -----------------------------------------------------------------------------------

CXTPRibbonTheme::CXTPRibbonTheme()
{
    // Set up in this order: the frame painter gets its metrics, then is told to skin the status
    // bar.
    m_pFramePaintManager = new CXTPFramePaintManager(this);
    m_pFramePaintManager->RefreshMetrics();
    m_pFramePaintManager->m_bSkinStatusBar = TRUE;
    m_bClearTypeFonts = TRUE;
    // These split widths are the starting values. UpdateFonts recomputes the bar width from the
    // text height; the popup width stays at 26.
    m_nSplitWidthOnBars = 12;
    m_nSplitWidthOnPopups = 26;
    m_strFaceName = L"Segoe UI";
    // Remembers whether the face exists now. UpdateFonts also checks that it still exists before
    // using it.
    m_bFaceMatchesSystem = FontExists(m_strFaceName);
    // The base settings this look changes: a taller default option value, no embossed disabled
    // text, a one-pixel bottom rectangle, and disabled icons drawn from their own images.
    m_nOptionValue = 22;
    m_bEmbossedDisabledText = FALSE;
    m_rcRectangle = CRect(0, 0, 0, 1);
    m_iconOptions.bUseDisabledIcons = TRUE;
}

CXTPRibbonTheme::~CXTPRibbonTheme() = default;

BOOL CXTPRibbonTheme::DrawThemeImage(CDC* dc, const wchar_t* name, const CRect& dst, int frame, int frames,
                                     const CRect& margins, ImageMode mode, BOOL glass)
{
    // Returns FALSE only when the style has no image of that name, so callers can fall back to the
    // base drawing. A null DC, an empty target or a non-positive frame count returns TRUE without
    // drawing anything.
    CXTPResourceImage* image = GetImage(name);
    if (!image)
        return FALSE;
    if (!dc || dst.IsRectEmpty() || frames <= 0)
        return TRUE;
    // Out-of-range frames are clamped rather than rejected: frame 7 of 5 draws frame 4, and -1
    // draws frame 0.
    const CRect src = image->GetStateRect(std::min(std::max(frame, 0), frames - 1), frames);
    // Keyed drawing treats the skin colour key as transparent. Alpha-key drawing does the same and
    // also passes the glass flag as 1 or 0. Every other mode stretches the image plainly.
    switch (mode) {
    case kImageKeyed:
        image->DrawImageTransparent(dc, dst, src, margins, XTP_SKIN_COLOR_KEY);
        break;
    case kImageAlphaKey:
        image->DrawImageAlphaKey(dc, dst, src, margins, XTP_SKIN_COLOR_KEY, glass ? 1 : 0);
        break;
    default:
        image->DrawImage(dc, dst, src, margins);
        break;
    }
    return TRUE;
}

BOOL CXTPRibbonTheme::IsPopupBarRectOnGlass(CXTPCommandBar* bar, CRect rect)
{
    // A null bar is never on glass.
    if (!bar)
        return FALSE;
    // The top bar of a skinned frame counts as on glass as a whole, whatever the rectangle, as
    // long as the frame hook reports desktop composition as enabled.
    if (bar->IsTopBarOfSkinnedFrame()) {
        CXTPCommandBars* commandBars = bar->FindCommandBars();
        CXTPFrameSkinHook* hook = commandBars ? commandBars->GetFrameHook() : nullptr;
        if (hook && hook->IsDwmEnabled())
            return TRUE;
    }
    // A ribbon's caption on glass: the caption rectangle itself (the flat frame's tab row, which
    // the ribbon painter adds to it, is no part of this theme's rule).
    auto* ribbon = dynamic_cast<CXTPRibbonBar*>(bar);
    // For a ribbon, only rectangles that overlap its caption count. Any other kind of bar gets a
    // null hook here and so gives FALSE.
    CXTPFrameSkinHook* hook = ribbon ? ribbon->GetFrameHook() : nullptr;
    CRect common;
    return hook && hook->IsDwmEnabled() && common.IntersectRect(ribbon->GetCaptionRect(), rect);
}

// ---- fonts and metrics ---------------------------------------------------------------------------

int CXTPRibbonTheme::TextHeightForFont(int h)
{
    // Scales by 1.5 and adds 6, but never goes below 22: h = 11 gives 16 + 6 = 22, h = 10 gives
    // 15, which is not over 15, so 22, and h = 12 gives 18 + 6 = 24.
    const int scaled = h * 144 / 96;
    return scaled > 15 ? scaled + 6 : 22;
}

int CXTPRibbonTheme::ControlSizeForFont(int h)
{
    // Roughly 2.03 times the font height, at least 22: h = 11 gives 2145 / 96 = 22, and h = 14
    // gives 2730 / 96 = 28.
    return std::max(h * 195 / 96, 22);
}

void CXTPRibbonTheme::UpdateFonts()
{
    // The other fonts (small caption, icon title, status) as the base makes them; the command-bar
    // fonts are made again below from the theme's own height.
    const BOOL standard = m_bUseSystemMenuFont;
    // The flag is cleared only for the base call and restored right after, so the base builds its
    // other fonts but not the command-bar font that this method builds itself.
    m_bUseSystemMenuFont = FALSE;
    CXTPPaintManager::UpdateFonts();
    m_bUseSystemMenuFont = standard;

    NONCLIENTMETRICSW metrics = {};
    // The menu font from the system's non-client metrics supplies the weight, italic, charset and
    // fallback face.
    ReadNonClientMetrics(&metrics);
    const LOGFONTW& menu = metrics.lfMenuFont;
    // The theme's own height wins from 12 up. Below that the system menu height is used, taken as
    // a magnitude because a negative lfHeight means character height.
    int h = m_nFontHeight;
    if (h < 12)
        h = std::abs(static_cast<int>(menu.lfHeight));
    // Any height of 12 or less becomes 11. For example, no theme height and a menu lfHeight of -12
    // gives 12, and then 11.
    if (h <= 12)
        h = 11;

    // Only when the command bars follow the system menu font does the theme build its own.
    // Otherwise the font set elsewhere is left alone, and only the metrics below change.
    if (standard) {
        LOGFONTW logFont = {};
        // A negative height asks GDI for character height: h = 11 gives -13, and h = 14 gives -17.
        logFont.lfHeight = -(h * 120 / 96);
        // A zero weight in the menu font means "default", which is spelled out as FW_NORMAL.
        logFont.lfWeight = menu.lfWeight ? menu.lfWeight : FW_NORMAL;
        logFont.lfItalic = menu.lfItalic;
        logFont.lfCharSet = menu.lfCharSet;
        // The theme's face is used only if it existed at construction and still exists; otherwise
        // the system menu's face is used. lstrcpynW below truncates it to LF_FACESIZE, terminator
        // included.
        const wchar_t* face = m_bFaceMatchesSystem && FontExists(m_strFaceName) ? m_strFaceName.GetString()
                                                                                  : menu.lfFaceName;
        ::lstrcpynW(logFont.lfFaceName, face, LF_FACESIZE);
        ApplyClearType(logFont);
        SetCommandBarsFont(&logFont, TRUE);
    }
    // The text height, control height and bar split width all follow from the same h. For h = 11
    // the text height is 22, half of that is 11, and the split width is raised to its floor of 12.
    // For h = 14 the text height is 27 and the split width is 13.
    m_nTextHeight = TextHeightForFont(h);
    m_nControlHeight = ControlSizeForFont(h);
    m_nSplitWidthOnBars = std::max(m_nTextHeight / 2, 12);
}

void CXTPRibbonTheme::RefreshMetrics()
{
    // The base runs first, so every value set below overrides what the base chose.
    CXTPResourceTheme::RefreshMetrics();

    CXTPResourceImages* images = GetImages();
    // Without an image store, every colour is its fallback. Several fallbacks are the no-colour
    // marker, which the drawing code checks before use.
    auto color = [images](const wchar_t* section, const wchar_t* key, COLORREF fallback) {
        return images ? images->GetColor(section, key, fallback) : fallback;
    };
    // Zero spacing is set only when the style explicitly stores 0. A missing key reads as -1 and
    // leaves it off.
    m_bZeroGroupSpacing = images && images->GetInt(L"Ribbon", L"GroupSpacing", -1) == 0;
    // Zero group spacing also switches the frame painter to its flat frame.
    if (m_bZeroGroupSpacing && m_pFramePaintManager)
        m_pFramePaintManager->m_nFlatFrame = 1;
    m_clrGroupClientText = color(L"Ribbon", L"GroupClientText", kRibbonThemeNoColor);
    m_clrEditBack = color(L"Ribbon", L"ControlEditNormal", kRibbonThemeNoColor);
    m_clrEditBackSelected = color(L"Ribbon", L"ControlEditSelected", RGB(255, 255, 255));
    m_clrMenuPopupText = color(L"Ribbon", L"MenuPopupText", kRibbonThemeNoColor);
    m_grcPopupGripper.SetStandardSolid(color(L"Ribbon", L"MenuPopupGripper", kRibbonThemeNoColor));
    m_grcPopupExpandedGripper.SetStandardValue(color(L"Ribbon", L"MenuPopupExpandedGripperLight", kRibbonThemeNoColor),
                                               color(L"Ribbon", L"MenuPopupExpandedGripperDark", kRibbonThemeNoColor),
                                               0.5f);
    m_clrControlHighlightText = color(L"Ribbon", L"ControlHighlightText", kRibbonThemeNoColor);
    m_clrPopupSeparator = color(L"Ribbon", L"MenuPopupSeparator", RGB(197, 197, 197));
    m_clrRibbonText = color(L"Ribbon", L"RibbonText", kRibbonThemeNoColor);
    m_clrRibbonGrayText = color(L"Ribbon", L"RibbonGrayText", RGB(141, 141, 141));
    m_clrPopupGripperShadow = color(L"Ribbon", L"MenuPopupGripperShadow", RGB(197, 197, 197));
    // The fallback here comes from the paint manager's colour table rather than from a fixed RGB
    // value.
    m_clrEditDisabledBorder = color(L"Toolbar", L"ControlEditDisabledBorder", GetColor(53));
    // Base colours this look fixes whatever the style says: the status bar's texts (normal, grey
    // and the message bar's), the floating caption's text, and the tones of generated disabled
    // icons.
    m_clrStatusTextColor = kRibbonThemeStatusText;
    m_clrGrayTextColor = kRibbonThemeStatusGrayText;
    m_clrInfoTextColor = kRibbonThemeInfoText;
    m_clrFloatingCaptionText.SetStandardValue(kRibbonThemeFloatingCaptionText);
    m_grcFace.SetStandardValue(kRibbonThemeDisabledIconTone, kRibbonThemeDisabledIconTone, 0.5f);
    CreateGlyphImage();
}

// Maps the spin button's five frames (0 to 4) onto the glyph strip's four states. Frames 1 and 2
// share the hot state, and any value outside 1 to 4 gives the normal state 0.
int XTPRibbonSpinArrowState(int buttonFrame)
{
    switch (buttonFrame) {
    case 1:    // selected
    case 2:    // the mouse over this half
        return 1;
    case 3:    // pressed on this half
        return 2;
    case 4:    // disabled
        return 3;
    default:
        return 0;
    }
}

// ---- split buttons -------------------------------------------------------------------------------

void CXTPRibbonTheme::DrawSplitButtonFrame(CDC* dc, CXTPControl* control, CRect rect)
{
    // Picks an image pair by layout, works out both halves' frames with the window-free rules, and
    // then draws the drop-down arrow on horizontal buttons.
    if (!dc || !control)
        return;
    CXTPRibbonGroup* group = control->GetRibbonGroup();
    // In a grouping group the control's style is ignored and the grouped images are always used.
    const BOOL grouped = group && group->IsControlsGrouping();
    // Icon above caption, outside a grouped run, takes the 50-pixel images with the drop-down part
    // below the command part.
    const BOOL stacked = !grouped && control->GetEffectiveStyle() == xtpButtonIconAndCaptionBelow;
    const wchar_t* commandName = nullptr;
    const wchar_t* dropDownName = nullptr;
    if (grouped) {
        // The command half is the run's left end when the control begins a run, and a middle piece
        // otherwise.
        commandName = RibbonThemeBeginsRun(control) ? L"TOOLBARBUTTONSSPECIALSPLITLEFT"
                                                    : L"TOOLBARBUTTONSSPECIALSPLITCENTER";
        CXTPControl* following = XTPRibbonNextInGroupedRun(control);
        // The drop-down half is the run's right end when no control follows in the run or the next
        // one starts a new run.
        const BOOL endsRun = !following || RibbonThemeBeginsRun(following);
        dropDownName = endsRun ? L"TOOLBARBUTTONSSPECIALSPLITDROPDOWNRIGHT" : L"TOOLBARBUTTONSSPECIALSPLITDROPDOWNCENTER";
    } else if (stacked) {
        commandName = L"TOOLBARBUTTONSSPLIT50";
        dropDownName = L"TOOLBARBUTTONSSPLITDROPDOWN50";
    } else {
        commandName = L"TOOLBARBUTTONSSPLIT22";
        dropDownName = L"TOOLBARBUTTONSSPLITDROPDOWN22";
    }
    // Both images must exist. Without either of them nothing is drawn, not even the arrow.
    if (!GetImage(commandName) || !GetImage(dropDownName))
        return;

    XTPRibbonSplitStates states;
    states.selection = control->GetSelectionState();
    states.pressed = control->GetPressed();
    states.popupOpen = control->IsPopupOpen();
    states.checked = control->GetChecked() != 0;
    // Own-enabled values 4 and 5 are passed through as they are, because both frame rules give
    // them their own frames. Any other value uses the effective enabled state.
    states.enabled = control->GetOwnEnabled() == 4 || control->GetOwnEnabled() == 5 ? control->GetOwnEnabled()
                                                                                     : control->GetEnabled();
    states.zeroGroupSpacing = m_bZeroGroupSpacing;

    // Sets the DC's text colour and transparent background for whatever is drawn on this DC next.
    dc->SetTextColor(states.enabled == 0 ? kRibbonThemeSplitGrayText : kRibbonThemeSplitText);
    dc->SetBkMode(TRANSPARENT);

    CRect command = rect;
    CRect dropDown = rect;
    // In the stacked layout the bottom GetSplitDropDownWidth pixels are the drop-down part.
    // Elsewhere it is the right m_nSplitWidthOnBars pixels: a 40-pixel-wide button with a split of
    // 12 gives a command part of 0..28 and a drop-down part of 28..40. The max keeps the split
    // inside a button smaller than that.
    if (stacked) {
        dropDown.top = std::max(rect.top, rect.bottom - GetSplitDropDownWidth());
        command.bottom = dropDown.top;
    } else {
        dropDown.left = std::max(rect.left, rect.right - m_nSplitWidthOnBars);
        command.right = dropDown.left;
    }

    // Grouped images carry one extra leading frame, which is drawn when the rules give -1.
    const int extra = grouped ? 1 : 0;
    const BOOL glass = IsPopupBarRectOnGlass(control->GetParent(), rect);
    // With no extra frame, -1 draws nothing. With one, -1 draws the extra frame 0, and every other
    // frame shifts up by one. For example, command frame 3 in a grouped run draws frame 4 of 7.
    auto drawPart = [&](const wchar_t* name, const CRect& part, int n, int frames) {
        if (n < 0 && !extra)
            return;
        const int frame = n < 0 ? 0 : n + extra;
        DrawThemeImage(dc, name, part, frame, frames + extra, CRect(2, 2, 2, 2), kImageAlphaKey, glass);
    };
    drawPart(commandName, command, XTPRibbonSplitCommandFrame(states), 6);
    drawPart(dropDownName, dropDown, XTPRibbonSplitDropDownFrame(states), 5);

    // Only the side-by-side layout gets its arrow here.
    if (!stacked) {
        // The arrow sits in the middle of the drop-down part: with a split of 12 its x is right -
        // 7.
        const CPoint arrow(rect.right - m_nSplitWidthOnBars / 2 - 1, (rect.top + rect.bottom) / 2);
        // Own-enabled 4 draws a disabled arrow. Otherwise any nonzero enabled value draws an
        // enabled one.
        DrawDropDownArrow(dc, control, arrow, states.selection, states.popupOpen,
                          states.enabled == 4 ? FALSE : states.enabled != 0, FALSE);
    }
}

// ---- rectangles and their text -------------------------------------------------------------------

void CXTPRibbonTheme::DrawRectangle(CDC* dc, CRect rect, BOOL selected, BOOL pressed, BOOL enabled, BOOL checked,
                                    BOOL popuped, int barType, int barPosition)
{
    if (!dc)
        return;
    // Buttons 33 pixels or taller use the 50-pixel toolbar images, and shorter ones use the
    // 22-pixel set.
    const BOOL tall = rect.Height() >= kRibbonThemeTallButton;
    // On every bar type except popups, the four-frame toolbar image is drawn, or nothing when
    // frame stays -1, and the base is never called.
    if (barType != xtpBarTypePopup) {
        const wchar_t* name = tall ? L"TOOLBARBUTTONS50" : L"TOOLBARBUTTONS22";
        int frame = -1;
        // The tests run in priority order. Disabled shows frame 0 only when the keyboard selected
        // it. Popped up gives 2. Checked and not pressed gives 2 idle or 3 selected. Selected
        // gives 1 when pressed and 0 otherwise. Pressed values 2 and 3 without a selection give 1,
        // and any other press gives 0.
        if (!enabled) {
            if (RibbonThemeKeyboardSelected(selected))
                frame = 0;
        } else if (popuped) {
            frame = 2;
        } else if (checked && !pressed) {
            frame = selected ? 3 : 2;
        } else if (selected) {
            frame = pressed ? 1 : 0;
        } else if (pressed == 2 || pressed == 3) {
            frame = 1;
        } else if (pressed) {
            frame = 0;
        }
        if (frame >= 0)
            DrawThemeImage(dc, name, rect, frame, 4, CRect(8, 8, 8, 8), kImageStretch);
        return;
    }
    // On a popup bar in the popup position, checked items, enabled selected items, and
    // keyboard-selected disabled items have their own images. Every other case, and popup bars in
    // other positions, go to the base class.
    if (barPosition == xtpBarPopup) {
        if (checked) {
            DrawThemeImage(dc, L"MENUCHECKEDITEM", rect, enabled ? 0 : 1, 2, CRect(2, 2, 2, 2), kImageStretch);
            return;
        }
        if (selected && enabled) {
            DrawThemeImage(dc, tall ? L"MENUSELECTEDITEM54" : L"MENUSELECTEDITEM22", rect, 0, 1, CRect(4, 4, 4, 4),
                           kImageStretch);
            return;
        }
        if (!enabled && RibbonThemeKeyboardSelected(selected)) {
            DrawThemeImage(dc, tall ? L"MENUSELECTEDDISABLEDITEM54" : L"MENUSELECTEDDISABLEDITEM22", rect, 0, 1,
                           CRect(4, 4, 4, 4), kImageStretch);
            return;
        }
    }
    CXTPOffice2003Theme::DrawRectangle(dc, rect, selected, pressed, enabled, checked, popuped, barType,
                                       barPosition);
}

COLORREF CXTPRibbonTheme::GetRectangleTextColor(BOOL selected, BOOL pressed, BOOL enabled, BOOL checked,
                                                BOOL popuped, int barType, int)
{
    // Popup bars take their text from table entries 44 and 35, while other bars use 46 and 60.
    if (barType == xtpBarTypePopup)
        return GetColor(enabled ? 44 : 35);
    // A style without a menu-bar text colour keeps the toolbar's: -1 would reach GDI as white.
    if (barType == xtpBarTypeMenuBar && enabled && !selected && !pressed && !checked && !popuped &&
        m_clrMenuBarText != kRibbonThemeNoColor)
        return m_clrMenuBarText;
    return GetColor(enabled ? 46 : 60);
}

COLORREF CXTPRibbonTheme::GetControlTextColor(CXTPControl* control)
{
    // Only controls that stand on the ribbon itself are handled here. Controls in groups, in
    // popups or on other bars take the base colour.
    CXTPRibbonBar* ribbon = RibbonThemeDirectRibbon(control);
    if (!ribbon)
        return CXTPResourceTheme::GetControlTextColor(control);
    const BOOL enabled = control->GetEnabled() != 0;
    const int type = control->GetType();
    // Idle means no selection, no press, not checked and no open popup.
    const BOOL idle = !control->GetSelectionState() && !control->GetPressed() && !control->GetChecked() &&
                      !control->IsPopupOpen();
    const BOOL collapsedGroup = dynamic_cast<CXTPRibbonGroupControlPopup*>(control) != nullptr;
    // The collapsed group button takes this branch even when disabled. Enabled check and radio
    // boxes take it in any state, and other enabled controls only when idle.
    if (collapsedGroup || (enabled && (type == xtpControlCheckBox || type == xtpControlRadioButton)) ||
        (enabled && idle)) {
        // Quick-access controls on glass get white text only when the site window is maximised on
        // a system before Windows 7. Otherwise they get black.
        if (RibbonThemeIsQuickAccessControl(ribbon, control) && control->IsOnGlass()) {
            CWnd* site = ribbon->GetSiteWindow();
            const BOOL maximized = site && site->GetSafeHwnd() && ::IsZoomed(site->GetSafeHwnd());
            return maximized && !RibbonThemeWindows7OrLater() ? RGB(255, 255, 255) : RGB(0, 0, 0);
        }
        // Then the style's ribbon text colour, when it is set, and otherwise the base colour.
        if (m_clrRibbonText != kRibbonThemeNoColor)
            return m_clrRibbonText;
        return CXTPResourceTheme::GetControlTextColor(control);
    }
    // A disabled control that is not the collapsed group button gets the ribbon grey, which has a
    // fixed fallback.
    if (!enabled)
        return m_clrRibbonGrayText;
    return CXTPResourceTheme::GetControlTextColor(control);
}

// ---- edit and combo fields -----------------------------------------------------------------------

COLORREF CXTPRibbonTheme::GetEditBackgroundColor(CXTPControl* control)
{
    // A null or disabled control gets the button face colour.
    if (!control || !control->GetEnabled())
        return GetColor(COLOR_BTNFACE);
    // Any selection gets the selected colour, which is white when the style gives none.
    if (control->GetSelectionState())
        return m_clrEditBackSelected;
    CXTPCommandBar* bar = control->GetParent();
    // An idle edit in a popup takes its background from table entry 41.
    if (bar && bar->GetType() == xtpBarTypePopup)
        return GetColor(41);
    // A style without an edit colour keeps the window colour rather than handing -1 to GDI.
    return m_clrEditBack != kRibbonThemeNoColor ? m_clrEditBack : GetColor(COLOR_WINDOW);
}

void CXTPRibbonTheme::FillEditField(CDC* dc, CXTPControl* control, CRect field)
{
    // The caller checks control for null before calling; both callers in this file do.
    const int selected = control->GetSelectionState();
    CXTPCommandBar* bar = control->GetParent();
    // A disabled field is filled with button face. Its border uses entry 53 when the keyboard
    // selected it, and the style's disabled border colour otherwise.
    if (!control->GetEnabled()) {
        dc->FillSolidRect(&field, GetColor(COLOR_BTNFACE));
        const COLORREF frame = RibbonThemeKeyboardSelected(selected) ? GetColor(53) : m_clrEditDisabledBorder;
        XTPFrameSkinColor(dc, &field, frame, frame);
        return;
    }
    // An idle field in a popup is not filled, so the popup's background shows through. Only its
    // border is drawn.
    const BOOL idleInPopup = bar && bar->GetType() == xtpBarTypePopup && !selected;
    if (!idleInPopup)
        dc->FillSolidRect(&field, GetEditBackgroundColor(control));
    XTPFrameSkinColor(dc, &field, GetColor(53), GetColor(53));
}

CSize CXTPRibbonTheme::DrawControlComboBox(CDC* dc, CXTPControl* control, BOOL draw)
{
    // The base draws and measures first. When only measuring, or when the DC or control is null,
    // its size is returned as it stands.
    const CSize size = CXTPResourceTheme::DrawControlComboBox(dc, control, draw);
    if (!dc || !draw || !control)
        return size;
    // Without the drop-down image the base drawing is left as it is.
    CXTPResourceImage* button = GetImage(L"TOOLBARBUTTONSCOMBODROPDOWN");
    if (!button)
        return size;
    CXTPFontDC font(dc, &m_fontCommandBar);
    CRect field = control->GetRect();
    // The field starts after the label and is clamped so that it never starts past its right edge.
    field.left = std::min(field.right, field.left + XTPFieldLabelWidth(control));
    FillEditField(dc, control, field);

    // The button never gets wider than the field, so a very narrow combo is all button.
    const int buttonWidth = std::min(XTPDropDownButtonWidth(control), static_cast<int>(field.Width()));
    const CRect arrowRect(field.right - buttonWidth, field.top + 1, field.right, field.bottom - 1);
    const BOOL enabled = control->GetEnabled() != 0;
    const BOOL dropped = control->IsPopupOpen();
    const int selected = control->GetSelectionState();
    // The frame goes, in priority order: disabled 4, dropped 3, then selected. Selected gives 1
    // when the mouse is over a combo with an edit window that has no focus, and 2 otherwise. Idle
    // gives 0.
    int frame = 0;
    if (!enabled)
        frame = 4;
    else if (dropped)
        frame = 3;
    else if (selected)
        frame = control->HasEditWindow() && selected == xtpSelectedByMouse && !control->IsFocused() ? 1 : 2;
    DrawThemeImage(dc, L"TOOLBARBUTTONSCOMBODROPDOWN", arrowRect, frame, 5, CRect(2, 2, 2, 2), kImageStretch);

    // The combo's text is clipped between the field's left edge (plus 3) and one pixel into the
    // drop-down button.
    if (auto* combo = dynamic_cast<CXTPControlComboBox*>(control))
        combo->DrawText(dc, CRect(field.left + 3, field.top + 1, arrowRect.left + 1, field.bottom - 1));
    DrawDropDownArrow(dc, control, arrowRect.CenterPoint(), selected, dropped, enabled, FALSE);
    // On glass the whole control is made opaque, so the glass does not show through the fill and
    // text.
    if (control->IsOnGlass())
        MakeRectOpaque(dc, control->GetRect());
    // Once drawn, the size is reported as zero. Only the measuring path above returns a real size.
    return CSize(0, 0);
}

CSize CXTPRibbonTheme::DrawControlEdit(CDC* dc, CXTPControl* control, BOOL draw)
{
    if (!control)
        return CSize(0, 0);
    // The text colour is set before the base draws, so the base's text uses it. In a popup it is
    // entry 45 for selected, 44 for enabled and 35 for disabled. On other bars it is 46 or 60.
    if (dc && draw) {
        const BOOL enabled = control->GetEnabled() != 0;
        const BOOL selected = control->GetSelectionState() != 0;
        CXTPCommandBar* bar = control->GetParent();
        const BOOL popup = bar && bar->GetType() == xtpBarTypePopup;
        dc->SetTextColor(GetColor(popup ? (enabled ? (selected ? 45 : 44) : 35) : (enabled ? 46 : 60)));
    }
    const CSize size = CXTPResourceTheme::DrawControlEdit(dc, control, draw);
    if (!dc || !draw)
        return size;
    CRect field = control->GetRect();
    // A disabled field starts one pixel further right than an enabled one.
    field.left = std::min(field.right, field.left + XTPFieldLabelWidth(control) + (control->GetEnabled() ? 0 : 1));
    FillEditField(dc, control, field);

    auto* edit = dynamic_cast<CXTPControlEdit*>(control);
    // what the edit draws of itself in the field (its text is its window's): the edit icon
    if (edit)
        edit->DrawEditIcon(dc, field.left + 3, field.top + 1, field.right - 3, field.bottom - 1);
    // The field's fill covered the base's spin buttons: without the spin image the Office ones
    // come back, so that a partial skin never leaves the spin column blank.
    const BOOL spin = edit && edit->IsSpinButtonsVisible();
    // When the style has no spin image, DrawOfficeSpinButtons redraws the buttons that the fill
    // covered.
    if (spin && !GetImage(L"TOOLBARBUTTONSPINARROWSVERTICAL")) {
        DrawOfficeSpinButtons(dc, edit, field);
    } else if (spin) {
        // The column is 18 pixels wide against the field's right edge and inset by one pixel. For
        // a field running from 0 to 22 it spans 1..21, and the halves split at 11.
        const CRect column(field.right - kRibbonThemeSpinWidth, field.top + 1, field.right - 1, field.bottom - 1);
        const int middle = column.top + column.Height() / 2;
        const CRect halves[2] = {CRect(column.left, column.top, column.right, middle),
                                 CRect(column.left, middle, column.right, column.bottom)};
        const BOOL enabled = edit->GetEnabled() != 0;
        const int state = edit->GetSelectionState();
        for (int half = 0; half < 2; ++half) {
            const int partState = half == 0 ? xtpEditSpinUp : xtpEditSpinDown;
            // Each half's frame goes, in priority order: disabled 4, pressed on this half 3, hover
            // on this half 2, any other selection 1, idle 0.
            int frame = 0;
            if (!enabled)
                frame = 4;
            else if (edit->GetPressed() == partState)
                frame = 3;
            else if (state == partState)
                frame = 2;
            else if (state)
                frame = 1;
            // The spin image holds ten frames, five for the up half and then five for the down
            // half. For example, a pressed down half draws frame 3 + 5 = 8.
            DrawThemeImage(dc, L"TOOLBARBUTTONSPINARROWSVERTICAL", halves[half], frame + 5 * half, 10,
                           CRect(2, 2, 2, 2), kImageKeyed);
            // A half that is too narrow or too short takes its glyphs from the gallery scroll
            // arrows.
            const BOOL small = halves[half].Width() < kRibbonThemeSmallSpin || halves[half].Height() < kRibbonThemeSmallSpin;
            const wchar_t* glyphs = small ? L"CONTROLGALLERYSCROLLARROWGLYPHS" : L"TOOLBARBUTTONSPINARROWGLYPHS";
            if (CXTPResourceImage* glyph = GetImage(glyphs)) {
                // The arrow strip holds four directions (up, down, left, right) of four states
                // each (normal, hot, pressed, disabled); the button's five frames map onto them.
                const int glyphFrame = 4 * half + XTPRibbonSpinArrowState(frame);
                const CSize glyphSize = RibbonThemeFrameSize(glyph, 16);
                DrawThemeImage(dc, glyphs, RibbonThemeCentred(halves[half], glyphSize), glyphFrame, 16,
                               CRect(0, 0, 0, 0), kImageKeyed);
            }
        }
    }
    // The edit icon's button, over the fill too.
    if (edit && edit->GetBuddyButtonId() > 0)
        DrawOfficeBuddyButton(dc, edit);
    // On glass only the field, not the label, is made opaque.
    if (control->IsOnGlass())
        MakeRectOpaque(dc, field);
    return size;
}

// ---- bars ----------------------------------------------------------------------------------------

void CXTPRibbonTheme::DrawCommandBarFrame(CDC* dc, CXTPCommandBar* bar)
{
    if (!dc || !bar)
        return;
    CRect client;
    // Without a window the client rectangle stays empty, and DrawThemeImage then draws nothing.
    if (bar->GetSafeHwnd())
        bar->GetClientRect(&client);
    // The top bar of a skinned frame is filled with black, and nothing else is drawn on it.
    if (bar->IsTopBarOfSkinnedFrame()) {
        dc->FillSolidRect(&client, RGB(0, 0, 0));
        return;
    }
    const int position = bar->GetPosition();
    if (position == xtpBarPopup) {
        DrawThemeImage(dc, L"POPUPBARFRAME", client, 0, 1, CRect(4, 4, 4, 4), kImageStretch);
        return;
    }
    // Docked, non-flat bars use the face image for their orientation. A floating position gets no
    // name, and a missing image makes DrawThemeImage return FALSE; both fall through to the base.
    if (!IsFlatBarFace(bar)) {
        const wchar_t* name = position == xtpBarTop || position == xtpBarBottom   ? L"TOOLBARFACEHORIZONTAL"
                              : position == xtpBarLeft || position == xtpBarRight ? L"TOOLBARFACEVERTICAL"
                                                                                  : nullptr;
        if (name && DrawThemeImage(dc, name, client, 0, 1, CRect(5, 5, 5, 5), kImageStretch))
            return;
    }
    CXTPResourceTheme::DrawCommandBarFrame(dc, bar);
}

CSize CXTPRibbonTheme::DrawCommandBarGripper(CDC* dc, CXTPCommandBar* bar, BOOL draw)
{
    // The custom gripper is drawn only on the top bar of a skinned frame, and only when drawing.
    // Measuring, and every other bar, go to the base.
    if (!draw || !dc || !bar || bar->GetPosition() != xtpBarTop || !bar->IsTopBarOfSkinnedFrame())
        return CXTPResourceTheme::DrawCommandBarGripper(dc, bar, draw);
    CRect client;
    if (bar->GetSafeHwnd())
        bar->GetClientRect(&client);
    // A dot every 4 pixels, starting at y = 8, while y - 3 < height - 7. A 30-pixel bar gets dots
    // at 8, 12, 16, 20 and 24. The highlight is one pixel right of and below each dark dot and is
    // drawn first, so the dark dot overlaps it.
    for (int y = 8; y - 3 < client.Height() - 7; y += 4) {
        if (!m_bGripperWithoutHighlight)
            FillRectOpaque(dc, CRect(7, y - 2, 9, y), 5);
        FillRectOpaque(dc, CRect(6, y - 3, 8, y - 1), 38);
    }
    return CSize(0, 0);
}

CSize CXTPRibbonTheme::DrawCommandBarSeparator(CDC* dc, CXTPCommandBar* bar, CXTPControl* control, BOOL draw)
{
    // Popup separators always report 2 x 2, whether or not they are drawn.
    if (bar && bar->GetType() == xtpBarTypePopup) {
        if (!draw || !dc || !control)
            return CSize(2, 2);
        const CRect rect = control->GetRect();
        // The skin's colours are RGB values already: one below 63 (black) must not be read as a
        // colour-table entry, so the lines are filled directly.
        if (control->GetWrap()) {
            // A wrapping control gets a vertical line just left of it, across its layout row (or
            // its own rectangle when the row is empty), one pixel longer at each end.
            const CRect row = control->GetLayoutRect().IsRectEmpty() ? rect : control->GetLayoutRect();
            dc->FillSolidRect(rect.left - 2, row.top - 1, 1, row.Height() + 2, m_clrPopupSeparator);
        } else {
            // A horizontal separator starts after the icon column and the text gap. It is a
            // separator-colour line with a light line just below it.
            const int left = rect.left - 1 + GetIconColumnWidth(bar) + m_nTextGap;
            dc->FillSolidRect(left, rect.top - 2, rect.right - left, 1, m_clrPopupSeparator);
            dc->FillSolidRect(left, rect.top - 1, rect.right - left, 1, kRibbonThemeLightLine);
        }
        return CSize(2, 2);
    }
    // On the top bar of a skinned frame, a separator is an image 3 pixels wide, just left of the
    // control and inset from the row. Wrapping controls get none, and the size is zero either way.
    if (draw && dc && bar && control && bar->IsTopBarOfSkinnedFrame()) {
        if (!control->GetWrap()) {
            // Across the control's row, as the other bars' separators are, not its own height.
            const CRect rect = control->GetRect();
            const CRect row = control->GetLayoutRect();
            DrawThemeImage(dc, L"SYSTEMICONSEPARATOR",
                           CRect(rect.left - 4, row.top + m_nSeparatorInset + 1, rect.left - 1,
                                 row.bottom - m_nSeparatorInset + 1),
                           0, 1, CRect(0, 0, 0, 0), kImageStretch);
        }
        return CSize(0, 0);
    }
    return CXTPResourceTheme::DrawCommandBarSeparator(dc, bar, control, draw);
}

// The rectangle is left unchanged.
void CXTPRibbonTheme::AdjustPopupExclusionRect(CRect&, CXTPControl*, BOOL)
{
    // A popup of this look may cover the control that opened it: nothing is excluded.
}

CSize CXTPRibbonTheme::DrawSpecialControl(CDC* dc, int kind, CXTPControl* control, CXTPCommandBar* bar, BOOL draw,
                                          LPVOID parameter)
{
    // Only kind 0, the expand button, is handled here; other kinds go to the base.
    if (kind != 0 || !control)
        return CXTPResourceTheme::DrawSpecialControl(dc, kind, control, bar, draw, parameter);
    const int position = bar ? bar->GetPosition() : xtpBarTop;
    const BOOL vertical = position == xtpBarLeft || position == xtpBarRight || position == xtpBarPopup;
    if (!draw) {
        // When measuring, the parameter is the bar's size, and the expand button takes its last 12
        // pixels: bottom on vertical bars, right on horizontal ones. A 200 x 26 horizontal bar
        // places it at 188..200.
        const SIZE barSize = parameter ? *static_cast<const SIZE*>(parameter) : SIZE{0, 0};
        if (vertical)
            control->SetRect(0, barSize.cy - kRibbonThemeExpandExtent, barSize.cx, barSize.cy);
        else
            control->SetRect(barSize.cx - kRibbonThemeExpandExtent, 0, barSize.cx, barSize.cy);
        return CSize(0, 0);
    }
    if (!dc)
        return CSize(0, 0);
    const CRect rect = control->GetRect();
    const BOOL selected = control->GetSelectionState() != 0;
    const BOOL popuped = control->IsPopupOpen();
    // The frame is 2 when popped up, 1 when selected and 0 when idle.
    const int frame = popuped ? 2 : selected ? 1 : 0;
    // On the top bar of a skinned frame the quick-access button image is drawn centred, and is
    // drawn for glass when the bar counts as on glass.
    if (bar && position == xtpBarTop && bar->IsTopBarOfSkinnedFrame()) {
        if (CXTPResourceImage* image = GetImage(L"RIBBONQUICKACCESSBUTTON")) {
            const CRect at = RibbonThemeCentred(rect, RibbonThemeFrameSize(image, 5));
            DrawThemeImage(dc, L"RIBBONQUICKACCESSBUTTON", at, frame, 5, CRect(0, 0, 0, 0), kImageAlphaKey,
                           IsPopupBarRectOnGlass(bar, rect));
            return CSize(0, 0);
        }
        return CXTPResourceTheme::DrawSpecialControl(dc, kind, control, bar, draw, parameter);
    }
    const wchar_t* name = vertical ? L"TOOLBAREXPANDBUTTONVERTICAL" : L"TOOLBAREXPANDBUTTONHORIZONTAL";
    // The expand image has three frames. Without it the base draws the button instead.
    if (!DrawThemeImage(dc, name, rect, frame, 3, CRect(0, 0, 0, 0), kImageKeyed))
        return CXTPResourceTheme::DrawSpecialControl(dc, kind, control, bar, draw, parameter);
    // When drawing, the parameter is read as an int flag telling whether controls are hidden, and
    // a null parameter counts as zero.
    const BOOL hidden = parameter && *static_cast<const int*>(parameter) != 0;
    CRect glyph = rect;
    // The glyph is nudged one pixel toward the bar's start. Its shadow, in entry 20, is drawn
    // first one pixel right and below, and the glyph is drawn over it.
    glyph.OffsetRect(vertical ? 0 : -1, vertical ? -1 : 0);
    CRect shadow = glyph;
    shadow.OffsetRect(1, 1);
    DrawExpandGlyph(dc, vertical, shadow, hidden, GetColor(20));
    DrawExpandGlyph(dc, vertical, glyph, hidden, GetColor(selected && !popuped ? 45 : 46));
    return CSize(0, 0);
}

// ---- popups --------------------------------------------------------------------------------------

void CXTPRibbonTheme::DrawPopupBarResizeGripper(CDC* dc, CRect rect, int gripperKind)
{
    // Without the face image the whole gripper is left to the base.
    if (!GetImage(L"POPUPBARRESIZEGRIPPERFACE")) {
        CXTPResourceTheme::DrawPopupBarResizeGripper(dc, rect, gripperKind);
        return;
    }
    DrawThemeImage(dc, L"POPUPBARRESIZEGRIPPERFACE", rect, 0, 1, CRect(1, 1, 1, 1), kImageKeyed);
    // Kind 2 puts the height gripper centred on the bottom edge. Every other kind puts the width
    // gripper in the bottom-right corner.
    const wchar_t* name = gripperKind == 2 ? L"POPUPBARRESIZEGRIPPERHEIGHT" : L"POPUPBARRESIZEGRIPPERWIDTH";
    CXTPResourceImage* grip = GetImage(name);
    // When the grip image is missing only the face is drawn.
    if (!grip)
        return;
    const CSize size = grip->GetExtent();
    CRect at;
    if (gripperKind == 2) {
        const int left = rect.left + (rect.Width() - size.cx) / 2;
        at = CRect(left, rect.bottom - size.cy, left + size.cx, rect.bottom);
    } else {
        at = CRect(rect.right - size.cx, rect.bottom - size.cy, rect.right, rect.bottom);
    }
    DrawThemeImage(dc, name, at, 0, 1, CRect(0, 0, 0, 0), kImageKeyed);
}

void CXTPRibbonTheme::PreparePopupBar(CXTPPopupBar* popupBar)
{
    CXTPResourceTheme::PreparePopupBar(popupBar);
    // Only popup-positioned bars that have a window get a region. Windows smaller than 3 x 3
    // pixels are left unshaped.
    if (!popupBar || popupBar->GetPosition() != xtpBarPopup || !popupBar->GetSafeHwnd())
        return;
    CRect window;
    ::GetWindowRect(popupBar->GetSafeHwnd(), &window);
    const int w = window.Width();
    const int h = window.Height();
    if (w < 3 || h < 3)
        return;
    // Three stacked rectangles: the corner pixels stay outside.
    HRGN region = ::CreateRectRgn(0, 1, w, h - 1);
    // With w = 100 and h = 50 the region is 0..100 x 1..49, plus 1..99 x 0..1 and 1..99 x 49..50,
    // so exactly the four corner pixels are cut.
    HRGN top = ::CreateRectRgn(1, 0, w - 1, 1);
    HRGN bottom = ::CreateRectRgn(1, h - 1, w - 1, h);
    ::CombineRgn(region, region, top, RGN_OR);
    ::CombineRgn(region, region, bottom, RGN_OR);
    ::DeleteObject(top);
    ::DeleteObject(bottom);
    // The window owns the region from here on.
    if (!::SetWindowRgn(popupBar->GetSafeHwnd(), region, FALSE))
        ::DeleteObject(region);
}

void CXTPRibbonTheme::FillIconColumn(CDC* dc, int left, int top, int width, int height, BOOL flag)
{
    if (!dc || width <= 0 || height <= 0)
        return;
    // The flag picks the expanded gripper's gradient over the normal one.
    const CXTPPaintManagerColorGradient& gradient = flag ? m_grcPopupExpandedGripper : m_grcPopupGripper;
    // The skin's colours are RGB values already (see DrawCommandBarSeparator).
    if (gradient.clrLight != kRibbonThemeNoColor && gradient.clrDark != kRibbonThemeNoColor)
        GradientFillRgb(dc, CRect(left + 1, top, left + width, top + height), gradient.clrLight, gradient.clrDark,
                        TRUE);
    // A shadow line on the column's last pixel, then a light line just past the column's width.
    dc->FillSolidRect(left + width - 1, top, 1, height, m_clrPopupGripperShadow);
    dc->FillSolidRect(left + width, top, 1, height, kRibbonThemeLightLine);
}

void CXTPRibbonTheme::DrawPopupControlDivider(CDC* dc, CXTPControl* control, CRect rect, BOOL, BOOL enabled,
                                              BOOL popuped)
{
    if (!dc || !control)
        return;
    // The drop-down part is the right m_nSplitWidthOnPopups pixels (26 by default).
    const int split = m_nSplitWidthOnPopups;
    const int selection = control->GetSelectionState();
    // Only enabled items taller than 33 pixels get the command-part image. Its frame is 0 when
    // idle, 2 for selection 4 or a keyboard selection with no open popup, and 1 otherwise.
    if (rect.Height() > kRibbonThemeTallButton && enabled) {
        int frame = 1;
        if (selection == 0)
            frame = 0;
        else if (selection == 4 || (RibbonThemeKeyboardSelected(selection) && !popuped))
            frame = 2;
        DrawThemeImage(dc, L"MENUSPLITITEM", CRect(rect.left, rect.top, rect.right - split, rect.bottom), frame, 3,
                       CRect(0, 0, 0, 0), kImageKeyed);
    }
    // The drop-down part is always drawn. A disabled or idle item gets 0; a selected one gets 2
    // when its popup is open and 1 otherwise.
    const int frame = selection && enabled ? (popuped ? 2 : 1) : 0;
    DrawThemeImage(dc, L"MENUSPLITDROPDOWN", CRect(rect.right - split, rect.top, rect.right, rect.bottom), frame, 3,
                   CRect(0, 0, 0, 0), kImageKeyed);
}

void CXTPRibbonTheme::DrawSubmenuArrow(CDC* dc, CXTPControl* control, CRect rect, BOOL selected, BOOL enabled)
{
    // Without a DC the image lookup is skipped, so the base handles it.
    CXTPResourceImage* image = dc ? GetImage(L"MENUPOPUPGLYPH") : nullptr;
    if (!image) {
        CXTPResourceTheme::DrawSubmenuArrow(dc, control, rect, selected, enabled);
        return;
    }
    const CSize size = RibbonThemeFrameSize(image, 2);
    // The arrow starts 14 pixels from the right edge and is centred vertically. Frame 0 is enabled
    // and frame 1 disabled.
    const int left = rect.right - 14;
    const int top = rect.top + (rect.Height() - size.cy) / 2;
    DrawThemeImage(dc, L"MENUPOPUPGLYPH", CRect(left, top, left + size.cx, top + size.cy), enabled ? 0 : 1, 2,
                   CRect(0, 0, 0, 0), kImageKeyed);
}

void CXTPRibbonTheme::FillLabelBackground(CDC* dc, CRect rect)
{
    if (!dc || rect.IsRectEmpty())
        return;
    // The fill colour comes from table entry 56, with a fixed line along the bottom row.
    XTPFillSkinColor(dc, &rect, GetColor(56));
    HorizontalLine(dc, rect.left, rect.bottom - 1, rect.right, kRibbonThemeLabelLine);
}

// ---- marks and glyphs ----------------------------------------------------------------------------

CSize CXTPRibbonTheme::DrawCheckBoxMark(CDC* dc, CRect rect, BOOL draw, BOOL selected, BOOL pressed, BOOL checked,
                                        BOOL enabled)
{
    if (dc && draw) {
        // The twelve frames are four states per checked value: the state (0 idle, 1 selected, 2
        // selected and pressed, 3 disabled) plus 4 for checked 1 or 8 for checked 2. For example,
        // a selected, pressed box with checked 2 draws frame 10.
        const int state = !enabled ? 3 : selected && pressed ? 2 : selected ? 1 : 0;
        const int frame = state + (checked == 1 ? 4 : checked == 2 ? 8 : 0);
        DrawThemeImage(dc, L"TOOLBARBUTTONCHECKBOX",
                       RibbonThemeCentred(rect, CSize(kRibbonThemeMarkSide, kRibbonThemeMarkSide)), frame, 12,
                       CRect(0, 0, 0, 0), kImageStretch);
    }
    // The box size is reported whether or not it was drawn.
    return CSize(kRibbonThemeMarkSide, kRibbonThemeMarkSide);
}

CSize CXTPRibbonTheme::DrawRadioButtonMark(CDC* dc, CRect rect, BOOL draw, BOOL selected, BOOL pressed,
                                           BOOL checked, BOOL enabled)
{
    if (dc && draw) {
        const int state = !enabled ? 3 : selected && pressed ? 2 : selected ? 1 : 0;
        // The radio image has eight frames: the same four states, plus 4 for any nonzero checked
        // value.
        DrawThemeImage(dc, L"TOOLBARBUTTONRADIOBUTTON",
                       RibbonThemeCentred(rect, CSize(kRibbonThemeMarkSide, kRibbonThemeMarkSide)),
                       state + (checked ? 4 : 0), 8, CRect(0, 0, 0, 0), kImageStretch);
    }
    return CSize(kRibbonThemeMarkSide, kRibbonThemeMarkSide);
}

void CXTPRibbonTheme::DrawCheckMark(CDC* dc, CRect rect, BOOL enabled, COLORREF color)
{
    CXTPResourceImage* image = GetImage(L"MENUCHECKEDITEMMARK");
    if (!image || !dc) {
        CXTPResourceTheme::DrawCheckMark(dc, rect, enabled, color);
        return;
    }
    // The mark image holds four frames: check enabled 0, check disabled 1, and, as DrawRadioMark
    // uses them, radio 2 and 3.
    DrawThemeImage(dc, L"MENUCHECKEDITEMMARK", RibbonThemeCentred(rect, RibbonThemeFrameSize(image, 4)),
                   enabled ? 0 : 1, 4, CRect(0, 0, 0, 0), kImageKeyed);
}

void CXTPRibbonTheme::DrawRadioMark(CDC* dc, CRect rect, BOOL enabled, COLORREF color)
{
    CXTPResourceImage* image = GetImage(L"MENUCHECKEDITEMMARK");
    if (!image || !dc) {
        CXTPResourceTheme::DrawRadioMark(dc, rect, enabled, color);
        return;
    }
    DrawThemeImage(dc, L"MENUCHECKEDITEMMARK", RibbonThemeCentred(rect, RibbonThemeFrameSize(image, 4)),
                   enabled ? 2 : 3, 4, CRect(0, 0, 0, 0), kImageKeyed);
}

void CXTPRibbonTheme::DrawDropDownArrow(CDC* dc, CXTPControl* control, CPoint point, BOOL selected, BOOL popuped,
                                        BOOL enabled, BOOL leftPointing)
{
    // Left-pointing arrows, a null DC and a missing glyph image all go to the base.
    if (leftPointing || !dc || !GetImage(L"TOOLBARBUTTONDROPDOWNGLYPH")) {
        CXTPResourceTheme::DrawDropDownArrow(dc, control, point, selected, popuped, enabled, leftPointing);
        return;
    }
    // The glyph box is 5 x 4 pixels around the point, and the glyph is drawn for glass when the
    // control is on glass.
    const CRect rect(point.x - 2, point.y - 2, point.x + 3, point.y + 2);
    const BOOL glass = control && IsPopupBarRectOnGlass(control->GetParent(), control->GetRect());
    // The frame is 3 when disabled, 1 when selected and 0 otherwise; the open-popup state does not
    // change it.
    DrawThemeImage(dc, L"TOOLBARBUTTONDROPDOWNGLYPH", rect, !enabled ? 3 : selected ? 1 : 0, 4, CRect(0, 0, 0, 0),
                   kImageAlphaKey, glass);
}

void CXTPRibbonTheme::DrawKeyboardTip(CDC* dc, CXTPCommandBarKeyboardTip* tip, BOOL flag)
{
    if (!tip || !tip->GetSafeHwnd())
        return;
    CRect client;
    tip->GetClientRect(&client);
    // With the flag set, only the window's shape is set and nothing is painted.
    if (flag) {
        // The window alone: its corner pixels cut away.
        const int w = client.Width();
        const int h = client.Height();
        if (w < 3 || h < 3)
            return;
        // The union of a full-width band without the top and bottom rows and a full-height band
        // without the outer columns leaves out only the four corner pixels.
        HRGN region = ::CreateRectRgn(0, 1, w, h - 1);
        HRGN middle = ::CreateRectRgn(1, 0, w - 1, h);
        ::CombineRgn(region, region, middle, RGN_OR);
        ::DeleteObject(middle);
        // A region the window did not take is still the caller's, so it is deleted here.
        if (!::SetWindowRgn(tip->GetSafeHwnd(), region, FALSE))
            ::DeleteObject(region);
        return;
    }
    if (!dc)
        return;
    CXTPResourceImages* images = GetImages();
    // The dark end falls back to the light colour, so a style without it gives a flat fill.
    const COLORREF light = images ? images->GetColor(L"Window", L"TooltipLight", GetColor(COLOR_INFOBK))
                                  : GetColor(COLOR_INFOBK);
    const COLORREF dark = images ? images->GetColor(L"Window", L"TooltipDark", light) : light;
    GradientFillRgb(dc, client, light, dark, FALSE);
    // The frame image is drawn if present; otherwise a one-colour border comes from the style or
    // the button shadow.
    if (!DrawThemeImage(dc, L"TOOLTIPFRAME", client, 0, 1, CRect(3, 3, 3, 3), kImageKeyed)) {
        const COLORREF border = images ? images->GetColor(L"Window", L"TooltipBorder", GetColor(COLOR_BTNSHADOW))
                                       : GetColor(COLOR_BTNSHADOW);
        dc->Draw3dRect(&client, border, border);
    }
    CXTPFontDC font(dc, &m_fontStatus);
    dc->SetBkMode(TRANSPARENT);
    // Button text for a tip that works, grey for a disabled one.
    dc->SetTextColor(GetColor(tip->m_bEnabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    dc->DrawText(tip->m_strTip, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

// ---- the status bar ------------------------------------------------------------------------------

int CXTPRibbonTheme::DrawStatusBarSwitchPane(CDC* dc, CRect rect, CXTPStatusBarPane* pane)
{
    auto* switches = dynamic_cast<CXTPStatusBarSwitchPane*>(pane);
    if (!switches)
        return 0;
    const int count = switches->GetStatusSwitchCount();
    // With no DC this is a measuring pass. It writes each switch's width into the pane and returns
    // the total, while the drawing pass returns 0.
    if (!dc) {
        int total = 0;
        for (int i = 0; i < count; ++i) {
            const int width = i == 0 || i == count - 1 ? kRibbonThemeOuterSwitch : kRibbonThemeInnerSwitch;
            switches->GetStatusSwitchAt(i)->nWidth = width;
            total += width;
        }
        return total;
    }
    CXTPStatusBar* bar = pane->GetStatusBar();
    CXTPImageManager* icons = bar ? bar->GetImageManager() : nullptr;
    CXTPResourceImage* image = GetImage(L"STATUSBARSWITCHES");
    // A right-to-left window swaps the first and last pieces, so the rounded ends stay on the
    // outside.
    const BOOL rightToLeft = bar && bar->GetSafeHwnd() && (bar->GetExStyle() & WS_EX_LAYOUTRTL);
    int x = rect.left;
    for (int i = 0; i < count; ++i) {
        const CXTPStatusBarSwitchPane::SWITCH* item = switches->GetStatusSwitchAt(i);
        const CRect slot(x, rect.top, x + item->nWidth, rect.bottom);
        x = slot.right;
        const BOOL enabled = pane->IsEnabled() && item->bEnabled;
        // The image is a grid of four pieces across (first, middle, last, single) by six states
        // down. For example, the first of three switches, checked and hot, is drawn from column 0,
        // row 4.
        if (image) {
            // Pieces side by side: first, middle, last, single.
            int piece = count == 1 ? 3 : i == 0 ? 0 : i == count - 1 ? 2 : 1;
            if (rightToLeft && (piece == 0 || piece == 2))
                piece = 2 - piece;
            // Priority order: disabled 5, pressed 2, checked and hot 4, checked 3, hot 1, idle 0.
            const int frame = !enabled                          ? 5
                              : item->bPressed                  ? 2
                              : item->bChecked && item->bHot    ? 4
                              : item->bChecked                  ? 3
                              : item->bHot                      ? 1
                                                                : 0;
            const CSize extent = image->GetExtent();
            const int pieceWidth = extent.cx / 4;
            const int frameHeight = extent.cy / 6;
            const CRect src(piece * pieceWidth, frame * frameHeight, (piece + 1) * pieceWidth,
                            (frame + 1) * frameHeight);
            image->DrawImageTransparent(dc, slot, src, CRect(2, 2, 2, 2), XTP_SKIN_COLOR_KEY);
        } else if (enabled && (item->bHot || item->bPressed || item->bChecked)) {
            DrawRectangle(dc, slot, item->bHot, item->bPressed, enabled, item->bChecked, FALSE, xtpBarTypeNormal,
                          xtpBarTop);
        }
        // The icon is drawn over every switch, with or without a background.
        DrawStatusSwitchIcon(dc, slot, icons, item->nID, enabled, item->bChecked);
    }
    return 0;
}

void CXTPRibbonTheme::DrawStatusPaneBorder(CDC* dc, CRect rect, CXTPStatusBarPane* pane, BOOL)
{
    CXTPStatusBar* bar = pane ? pane->GetStatusBar() : nullptr;
    // Only panes before the divider index get this separator: 2 pixels wide at the pane's right
    // edge, reaching 2 pixels above the pane.
    if (!dc || !bar || pane->GetIndex() >= bar->GetRibbonDividerIndex())
        return;
    DrawThemeImage(dc, L"STATUSBARSEPARATOR", CRect(rect.right, rect.top - 2, rect.right + 2, rect.bottom), 0, 1,
                   CRect(0, 2, 0, 2), kImageStretch);
}

void CXTPRibbonTheme::DrawStatusPaneDivider(CDC* dc, CRect rect, CXTPStatusBarPane* pane)
{
    CXTPStatusBar* bar = pane ? pane->GetStatusBar() : nullptr;
    // Panes up to and including the divider index get a separator just left of their left edge.
    if (!dc || !bar || pane->GetIndex() > bar->GetRibbonDividerIndex())
        return;
    DrawThemeImage(dc, L"STATUSBARSEPARATOR", CRect(rect.left - 2, rect.top - 2, rect.left, rect.bottom), 0, 1,
                   CRect(0, 2, 0, 2), kImageStretch);
}

void CXTPRibbonTheme::DrawStatusBarSizeGrip(CDC* dc, CRect clientRect)
{
    CXTPResourceImage* image = dc ? GetImage(L"STATUSBARGRIPPER") : nullptr;
    if (!image)
        return;
    const CSize size = image->GetExtent();
    const CPoint corner(clientRect.right, clientRect.bottom);
    // The gripper sits in the bottom-right corner, raised 4 pixels off the bottom.
    const CRect at(corner.x - size.cx, corner.y - 4 - size.cy, corner.x, corner.y - 4);
    DrawThemeImage(dc, L"STATUSBARGRIPPER", at, 0, 1, CRect(0, 0, 0, 0), kImageKeyed);
}

void CXTPRibbonTheme::FillStatusBarBackground(CDC* dc, CWnd* statusBar)
{
    if (!dc || !statusBar || !statusBar->GetSafeHwnd())
        return;
    CRect client;
    ::GetClientRect(statusBar->GetSafeHwnd(), &client);
    // A window that is not a CXTPStatusBar gives no panes and divider 0, so only the width rule
    // places the split. A hidden or null pane is marked INT_MIN.
    int divider = 0;
    std::vector<int> lefts;
    if (auto* bar = dynamic_cast<CXTPStatusBar*>(statusBar)) {
        divider = bar->GetRibbonDividerIndex();
        for (int i = 0; i < bar->GetPaneCount(); ++i) {
            CXTPStatusBarPane* pane = bar->GetPane(i);
            lefts.push_back(pane && pane->IsShown() ? static_cast<int>(pane->GetRect().left) : INT_MIN);
        }
    }
    FillStatusBarSplit(dc, client,
                       XTPRibbonStatusSplit(lefts.data(), static_cast<int>(lefts.size()), divider, client.left,
                                            client.Width()));
}

void CXTPRibbonTheme::FillStatusBarSplit(CDC* dc, CRect client, int splitX)
{
    if (!dc || !GetImage(L"STATUSBARLIGHT"))
        return;
    // The light part ends 3 pixels before the split, but never before the client's left edge. With
    // a split at a pane's left edge minus 3, it ends 6 pixels before that pane.
    const int lightRight = std::max(static_cast<int>(client.left), splitX - 3);
    DrawThemeImage(dc, L"STATUSBARLIGHT", CRect(client.left, client.top, lightRight, client.bottom), 0, 1,
                   CRect(0, 0, 0, 0), kImageStretch);
    int darkLeft = lightRight;
    // When the divider image exists, it takes its own width after the light part. Without it, the
    // dark part starts right where the light part ends.
    if (CXTPResourceImage* divider = GetImage(L"STATUSBARDEVIDER")) {
        darkLeft = lightRight + divider->GetExtent().cx;
        DrawThemeImage(dc, L"STATUSBARDEVIDER", CRect(lightRight, client.top, darkLeft, client.bottom), 0, 1,
                       CRect(0, 0, 0, 0), kImageStretch);
    }
    // The dark part fills the rest of the client area to the right edge.
    DrawThemeImage(dc, L"STATUSBARDARK", CRect(darkLeft, client.top, client.right, client.bottom), 0, 1,
                   CRect(0, 0, 0, 0), kImageStretch);
}

