#pragma once
// CXTPPaintManager: the colours, fonts and metrics with which every command bar and control is
// drawn and measured, and the drawing operations as virtual slots that each look (a theme)
// overrides. One process-wide instance serves every bar that has no paint manager of its own; a
// command-bars object or a single bar may hold its own, reference counted like the process-wide
// one.
//
// Colours: the table copies the colour manager's 63 resolved colours into its standard values at
// every refresh, so an override set on one paint manager changes only the bars it draws (entry 0,
// which the colour manager keeps black, is the system's scroll-bar colour here). A colour argument
// of the line and fill operations below 63 is an index into that table, anything larger an RGB
// value (GetColor); the glyph slots and the Rgb operations take RGB values only.
//
// The slots that draw a bar, a control, a status-bar pane, a dock bar or a keyboard tip take
// those classes by pointer (declared forward here; the drawing reads them through their headers in
// the paint manager's source files).
//
// User-interface thread only; nothing is locked.

#include "framework/CmdTarget.h"
#include "framework/Rect.h"
#include "framework/String.h"
#include "framework/window/Dc.h"
#include "framework/window/Gdi.h"
#include "toolkit/foundation/XTPColorManager.h"
#include "toolkit/foundation/XTPPaintManagerLink.h"
#include "toolkit/foundation/XTPWinThemeWrapper.h"

#include <windows.h>

#include <functional>
#include <memory>

class CXTPCommandBar;
class CXTPCommandBars;
class CXTPCommandBarKeyboardTip;
class CXTPControl;
class CXTPControlGalleryPaintManager;
class CXTPDockBar;
class CXTPFramePaintManager;
class CXTPImageManager;
class CXTPImageManagerIcon;
class CXTPMessageBar;
class CXTPPaintManager;
class CXTPMessageBarButton;
class CXTPPopupBar;
class CXTPProgressPaintManager;
class CXTPRibbonPaintManager;
class CXTPShadowManager;
class CXTPSliderPaintManager;
class CXTPStatusBarPane;

// Theme numbers: the factory's input and the paint manager's theme-number member.
enum XTPPaintTheme : int {
    xtpThemeDefault = 0,
    xtpThemeOffice = 1,
    xtpThemeOffice2003 = 2,
    xtpThemeNativeXP = 3,
    xtpThemeWhidbey = 4,
    xtpThemeResource = 5,
    xtpThemeRibbon = 6,
    xtpThemeVisualStudio2008 = 7,
    xtpThemeVisualStudio6 = 8,
    xtpThemeVisualStudio2010 = 9,
    xtpThemeCustom = 10,
};

// A font the paint manager keeps: rebuilt from the system by every refresh while it follows the
// system; once the application sets it, refreshes keep it.
class CXTPPaintManagerFont : public CFont {
public:
    CXTPPaintManagerFont() = default;

    // Rebuilds from the system's LOGFONT when the font follows the system or has none yet.
    void SetStandardFont(const LOGFONTW* logFont);
    // The application's own font: kept by later refreshes (null goes back to following the
    // system, the font staying until the next refresh replaces it).
    void SetCustomFont(const LOGFONTW* logFont);
    BOOL IsStandardFont() const { return m_bStandardFont; }

    BOOL m_bStandardFont = TRUE;
};

// Icon options exchanged by the command-bar options.
struct XTP_ICON_OPTIONS {
    BOOL bUseFadedIcons = FALSE;
    BOOL bUseDisabledIcons = FALSE;
    BOOL bIconsWithShadow = FALSE;
    BOOL bDisabledFromFaceGradient = FALSE;    // generated disabled icons take the face gradient's tones
};

using PFNSETLAYEREDWINDOWATTRIBUTES = BOOL(WINAPI*)(HWND, COLORREF, BYTE, DWORD);

// A colour that a skin's style text leaves out stays -1 ("no colour"). Handed to GDI it paints
// black, or the colour the context was last given (SetBkColor and SetTextColor refuse it), so
// every fill, frame and text drawn with a colour that may come from a skin goes through these:
// fills and frames skip it, text and gradients fall back.
constexpr COLORREF XTP_SKIN_NO_COLOR = static_cast<COLORREF>(-1);
inline BOOL XTPIsSkinColor(COLORREF color)
{
    return color != XTP_SKIN_NO_COLOR;
}
inline COLORREF XTPSkinColorOr(COLORREF color, COLORREF fallback)
{
    return color != XTP_SKIN_NO_COLOR ? color : fallback;
}
// FillSolidRect that draws nothing for no colour.
void XTPFillSkinColor(CDC* dc, LPCRECT rect, COLORREF color);
void XTPFillSkinColor(CDC* dc, int x, int y, int cx, int cy, COLORREF color);
// Draw3dRect whose sides in no colour are left out.
void XTPFrameSkinColor(CDC* dc, LPCRECT rect, COLORREF topLeft, COLORREF bottomRight);
void XTPFrameSkinColor(CDC* dc, int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight);
// SetPixel that leaves the pixel alone for no colour.
void XTPSetSkinPixel(CDC* dc, int x, int y, COLORREF color);
// SetTextColor that takes the system's button text for no colour, so the text stays readable.
void XTPSetSkinTextColor(CDC* dc, COLORREF color);

class CXTPPaintManager : public CCmdTarget, public CXTPPaintManagerLink {
public:
    // Reads the system's non-client metrics in place of GetNonClientMetrics (tests).
    using NonClientMetricsSource = std::function<BOOL(NONCLIENTMETRICSW* metrics)>;
    // Told each frame of a popup animation right after it reached the destination and before the
    // wait that holds it (tests: a frame shown for milliseconds on a loaded machine is seen only
    // this way). The step counts from 1; the animation's own steps and time are unchanged.
    using AnimationFrameObserver = std::function<void(int step)>;

    CXTPPaintManager();
    // Released through the reference count: InternalRelease of the last reference deletes.
    ~CXTPPaintManager() override;

    // ---- virtual slots, in slot order --------------------------------------------------------
    virtual CSize DrawControlOnPopupBar(CDC* dc, CXTPControl* control, BOOL draw);
    virtual CSize DrawControlOnBar(CDC* dc, CXTPControl* control, BOOL draw);
    virtual void DrawSplitButtonFrame(CDC* dc, CXTPControl* control, CRect rect) = 0;
    virtual CSize DrawControlComboBox(CDC* dc, CXTPControl* control, BOOL draw);
    virtual COLORREF GetEditBackgroundColor(CXTPControl* control);
    virtual CSize DrawControlEdit(CDC* dc, CXTPControl* control, BOOL draw);
    virtual CSize DrawCommandListItem(CDC* dc, CXTPControl* control, CRect rect, BOOL selected, BOOL draw,
                                      CXTPCommandBars* commandBars) = 0;
    virtual void DrawCommandBarFrame(CDC* dc, CXTPCommandBar* bar) = 0;
    virtual void DrawControlEntry(CDC* dc, CXTPControl* control);
    virtual COLORREF GetControlTextColor(CXTPControl* control);
    virtual COLORREF GetRectangleTextColor(BOOL selected, BOOL pressed, BOOL enabled, BOOL checked,
                                           BOOL popuped, int barType, int barPosition) = 0;
    virtual void DrawRectangle(CDC* dc, CRect rect, BOOL selected, BOOL pressed, BOOL enabled, BOOL checked,
                               BOOL popuped, int barType, int barPosition) = 0;
    virtual CSize DrawCommandBarGripper(CDC* dc, CXTPCommandBar* bar, BOOL draw);
    virtual CSize DrawCommandBarSeparator(CDC* dc, CXTPCommandBar* bar, CXTPControl* control, BOOL draw) = 0;
    virtual void AdjustPopupExclusionRect(CRect& rect, CXTPControl* control, BOOL vertical) = 0;
    virtual void DrawStatusBarPane(CDC* dc, CRect rect, CXTPStatusBarPane* pane);
    virtual void DrawStatusBarButtonFace(CDC* dc, CRect rect, CXTPStatusBarPane* pane);
    virtual int DrawStatusBarSwitchPane(CDC* dc, CRect rect, CXTPStatusBarPane* pane);
    virtual void DrawStatusPaneBorder(CDC* dc, CRect rect, CXTPStatusBarPane* pane, BOOL lastPane);
    virtual void DrawStatusPaneDivider(CDC* dc, CRect rect, CXTPStatusBarPane* pane);
    virtual void DrawStatusBarSizeGrip(CDC* dc, CRect clientRect);
    virtual void FillDockBarBackground(CDC* dc, CXTPDockBar* dockBar);
    virtual void FillMessageBarBackground(CDC* dc, CXTPMessageBar* messageBar);
    virtual void DrawMessageBarButton(CDC* dc, CXTPMessageBarButton* button);
    virtual void FillStatusBarBackground(CDC* dc, CWnd* statusBar);
    // The status bar's names for four of the slots above: it paints through these, and a theme
    // changes what they draw by overriding the slots.
    void DrawStatusPaneContent(CDC* dc, CRect rect, CXTPStatusBarPane* pane) { DrawStatusBarPane(dc, rect, pane); }
    void DrawStatusPaneFrame(CDC* dc, CRect rect, CXTPStatusBarPane* pane, BOOL lastPane)
    {
        DrawStatusPaneBorder(dc, rect, pane, lastPane);
    }
    void DrawStatusSizeGrip(CDC* dc, CRect clientRect) { DrawStatusBarSizeGrip(dc, clientRect); }
    void DrawStatusBackground(CDC* dc, CWnd* statusBar) { FillStatusBarBackground(dc, statusBar); }
    // Fonts, then colours, then the values derived from them; themes call this first and then
    // set their own.
    virtual void RefreshMetrics();
    virtual CSize DrawSpecialControl(CDC* dc, int kind, CXTPControl* control, CXTPCommandBar* bar, BOOL draw,
                                     LPVOID parameter);
    virtual CRect GetCommandBarMargins(CXTPCommandBar* bar);
    virtual CSize DrawTearOffStrip(CDC* dc, CRect rect, BOOL selected, BOOL draw) = 0;
    virtual void DrawPopupBarResizeGripper(CDC* dc, CRect rect, int gripperKind) = 0;
    virtual void DrawControlIcon(CDC* dc, CPoint position, CSize size, CXTPImageManagerIcon* icon, BOOL selected,
                                 BOOL pressed, BOOL enabled, BOOL checked, BOOL popuped, BOOL toolBar) = 0;
    virtual CSize DrawDialogBarGripper(CDC* dc, CXTPCommandBar* bar, BOOL draw) = 0;
    virtual CRect GetSplitButtonCommandRect(CXTPControl* control);
    virtual void PreparePopupBar(CXTPPopupBar* popupBar);
    virtual CSize DrawCheckBoxMark(CDC* dc, CRect rect, BOOL draw, BOOL selected, BOOL pressed, BOOL checked,
                                   BOOL enabled);
    virtual CSize DrawRadioButtonMark(CDC* dc, CRect rect, BOOL draw, BOOL selected, BOOL pressed, BOOL checked,
                                      BOOL enabled);
    virtual void FillIconColumn(CDC* dc, int left, int top, int width, int height, BOOL flag);
    // 0 for the Default family, 3 for the native XP look, the Office family its own number.
    virtual int GetBaseThemeNumber() const = 0;
    virtual CFont* GetControlFont(CXTPControl* control);
    virtual CFont* GetCommandBarFont(CXTPCommandBar* bar);
    // 1 vertical, 2 horizontal.
    virtual int GetControlTextOrientation(CXTPControl* control);
    virtual void UpdateFonts();
    virtual void UpdateColors();
    // The glyphs take a colour their caller resolved, never a table index: every caller holds an
    // RGB value already, and one below 63 (black, a dark red) would be read as an entry again.
    virtual void DrawCheckMark(CDC* dc, CRect rect, BOOL enabled, COLORREF color);
    virtual void DrawRadioMark(CDC* dc, CRect rect, BOOL enabled, COLORREF color);
    virtual void DrawComboArrow(CDC* dc, CRect rect, COLORREF color);
    virtual void DrawControlMDIButton(CDC* dc, CXTPControl* control);
    virtual void DrawDropDownArrow(CDC* dc, CXTPControl* control, CPoint point, BOOL selected, BOOL popuped,
                                   BOOL enabled, BOOL leftPointing);
    virtual void AnimatePopupBar(CDC* destination, CDC* source, CRect rect, int animationType);
    virtual int AnimateExpanding(CXTPPopupBar* popupBar, CDC* destination, CDC* source, BOOL direction);
    virtual void AdjustRightToLeftCaption(CString& caption);
    virtual int GetIconColumnWidth(CXTPCommandBar* bar);
    virtual CXTPControlGalleryPaintManager* GetGalleryPaintManager();
    virtual CXTPSliderPaintManager* GetSliderPaintManager();
    virtual CXTPProgressPaintManager* GetProgressPaintManager();
    virtual CXTPFramePaintManager* GetFramePaintManager();
    virtual CXTPRibbonPaintManager* GetRibbonPaintManager();
    virtual void FillWorkspace(CDC* dc, CRect rect);
    virtual void DrawKeyboardTip(CDC* dc, CXTPCommandBarKeyboardTip* tip, BOOL flag);
    virtual BOOL IsFlatBarFace(CXTPCommandBar* bar);
    virtual CSize GetButtonSize(CXTPCommandBar* bar);
    // One line of control text. Measuring (draw FALSE) leaves rect set to the text's extent.
    virtual int DrawControlText(CDC* dc, const CString& text, CRect& rect, UINT format, BOOL draw, BOOL selected,
                                BOOL enabled);

    // ---- the link foundation sees ------------------------------------------------------------
    int GetThemeNumber() const override { return GetBaseThemeNumber(); }

    // ---- colours -----------------------------------------------------------------------------
    // Entry n (0..62) resolved; a larger value is an RGB colour already and comes back as it is.
    COLORREF GetColor(COLORREF color) const;
    // Writes the standard values of the listed entries (indices outside 0..62 are skipped).
    void SetColors(int count, const int* indices, const COLORREF* values);
    // The colour-scheme member resolved against the colour manager (0 none, 1 blue, 2 olive,
    // 3 silver, 4 Royale, 5 Aero).
    int GetCurrentSystemTheme() const;
    int GetCurrentTheme() const { return m_nThemeNumber; }

    // ---- fonts -------------------------------------------------------------------------------
    // The command-bar fonts from logFont (null: only the follow-the-system choice is stored).
    void SetCommandBarsFont(const LOGFONTW* logFont, BOOL useSystem = FALSE);
    // The four command-bar fonts: captions on bars.
    CFont* GetCommandBarRegularFont() { return &m_fontCommandBar; }
    CFont* GetCommandBarBoldFont() { return &m_fontCommandBarBold; }
    CFont* GetCommandBarVerticalFont() { return &m_fontCommandBarVert; }
    CFont* GetCommandBarVerticalBoldFont() { return &m_fontCommandBarVertBold; }
    void SetNonClientMetricsSource(NonClientMetricsSource source) { m_nonClientMetrics = std::move(source); }
    // The system's non-client metrics, through the source above when one is set.
    BOOL ReadNonClientMetrics(NONCLIENTMETRICSW* metrics) const;
    void SetAnimationFrameObserver(AnimationFrameObserver observer) { m_animationFrameObserver = std::move(observer); }

    // ---- metrics -----------------------------------------------------------------------------
    int GetTextHeight() const { return m_nTextHeight; }
    int GetControlHeight() const;
    int GetSplitDropDownWidth() const;
    CSize GetAutoIconSize(BOOL large) const;
    // The wanted size with the icon's proportions kept inside it; the wanted size without an icon.
    static CSize ScaleIconSize(const CXTPImageManagerIcon* icon, int wantedWidth, int wantedHeight);
    XTP_ICON_OPTIONS* GetIconOptions() { return &m_iconOptions; }

    // Every control's drawing and measuring: edit and combo boxes to their slots, other controls
    // to DrawControlOnPopupBar on popup bars and to DrawControlOnBar elsewhere.
    CSize DrawControl(CDC* dc, CXTPControl* control, BOOL draw);
    // Offers a control of a ribbon (on a ribbon bar or in a ribbon group) to this paint manager's
    // ribbon painter before the theme draws its background; TRUE when the painter drew its face
    // and nothing else is to be drawn under the caption.
    BOOL OfferControlToRibbonPainter(CDC* dc, CXTPControl* control);

    // ---- pieces of control drawing shared by the slots and the themes ------------------------------
    // The measured size with the control's fixed width and height put in (swapped on vertical bars).
    CSize ApplyControlSize(CXTPControl* control, CSize size, BOOL vertical) const;
    // The icon size a control is drawn with: large icons for a caption-below split button off popups.
    CSize GetControlIconSize(CXTPControl* control) const;
    // Enabled as far as its face goes: a split popup whose enabled value is 5 works only through
    // its arrow, so it is drawn disabled.
    static BOOL IsDrawnEnabled(CXTPControl* control);
    // Whether a popup bar shows a check column beside its icon column (the column is then wider
    // than one button); false without a bar.
    BOOL HasCheckColumn(CXTPCommandBar* bar);
    // The 16-pixel icon of an edit control's buddy button (the command of its id, from the
    // control's image manager), centred in the button: disabled, hot while the pointer is on the
    // button, else normal. Nothing without such an icon.
    void DrawEditBuddyIcon(CDC* dc, CXTPControl* edit, int buddyId, CRect button);
    // The mark of a checked menu item in rect: the radio mark for a radio-button control, else the
    // check mark.
    void DrawMenuItemMark(CDC* dc, CRect rect, int controlType, BOOL enabled, COLORREF color);
    // The right-pointing arrow of a menu item that opens a popup, its tip 8 pixels in from the
    // item's right edge, on the item's vertical centre.
    static void DrawMenuItemArrow(CDC* dc, const CRect& item, COLORREF color);
    // 0 hidden, else shown: the paint manager's own setting unless it follows the bar's.
    BOOL AreKeyboardCuesShown(CXTPCommandBar* bar) const;
    // The control's caption (and drop-down arrow) on one line; measuring gives the size, drawing (0, 0).
    CSize DrawControlCaptionText(CDC* dc, CXTPControl* control, CRect rect, BOOL draw, BOOL vertical, BOOL centred,
                                 BOOL arrow);
    // One line of caption; plain is the caption without "&".
    void DrawControlCaption(CDC* dc, CXTPControl* control, const CString& caption, const CString& plain, CRect rect,
                            BOOL vertical, BOOL centred);
    // The caption below an icon on up to two lines, with the arrow on the second.
    CSize DrawTwoLineCaption(CDC* dc, CXTPControl* control, CRect rect, BOOL draw, BOOL vertical, BOOL arrow);
    // A filled, anti-aliased circle in a square (nothing for another shape): the radio dots and
    // round buttons of every theme. The drawing itself is the foundation's, which the slider
    // draws its buttons with too.
    static void DrawSmoothCircle(CDC* dc, LPCRECT rect, COLORREF rim, COLORREF fill);
    // Per channel base + |factor| x (other - base), other being the pixel at (x, y) for a factor
    // of 0 or more, else the given colour; sets the pixel to it and answers it (the foundation's
    // mix, which the circles above are drawn with).
    static COLORREF MixPixelColor(CDC* dc, int x, int y, COLORREF base, COLORREF other, double factor);
    // Splits at the space nearest the middle; the whole caption is the first line when none fits.
    static void SplitCaption(const CString& caption, CString& first, CString& second);
    // A caption beside (or, vertically, below) an icon of button size, or centred without one.
    CSize DrawCaptionBesideIcon(CDC* dc, CXTPControl* control, CRect rect, BOOL draw, BOOL arrow, CSize button,
                                BOOL iconShown);
    // DrawText, or on a glass caption composited through the visual style so the text keeps its alpha.
    void DrawTextOnGlass(CDC* dc, const CString& text, CRect rect, UINT format, BOOL glass);

    // ---- lines and fills (colours through GetColor) ------------------------------------------
    void HorizontalLine(CDC* dc, int x1, int y, int x2, COLORREF color);
    void VerticalLine(CDC* dc, int x, int y1, int y2, COLORREF color);
    // Horizontal and vertical lines as one-pixel fills, any other with a pen.
    void DrawLine(CDC* dc, int x1, int y1, int x2, int y2, COLORREF color);
    void DrawPenLine(CDC* dc, int x1, int y1, int x2, int y2);
    // Fill unless fillColor is -1, then a frame unless frameColor is -1 or equal to the fill.
    void FillRectAndFrame(CDC* dc, CRect rect, COLORREF frameColor, COLORREF fillColor);
    void Draw3dRect(CDC* dc, CRect rect, COLORREF topLeft, COLORREF bottomRight);
    void GradientFill(CDC* dc, CRect rect, COLORREF color1, COLORREF color2, BOOL horizontal,
                      LPCRECT clip = nullptr);
    // The same two for colours that are RGB values already (a skin's, a theme's resolved
    // members): the operations above take 0 to 62 for colour-table indices, so black, or a red
    // below 63 without green or blue, would come out as a system colour there.
    void FillRectAndFrameRgb(CDC* dc, CRect rect, COLORREF frameColor, COLORREF fillColor);
    void GradientFillRgb(CDC* dc, CRect rect, COLORREF color1, COLORREF color2, BOOL horizontal,
                         LPCRECT clip = nullptr);
    static void StripCaptionAmpersands(CString& text);
    static BOOL FontExists(const wchar_t* faceName);

    CXTPShadowManager* GetShadowManager() const { return m_pShadowManager; }
    CXTPWinThemeWrapper* GetStatusTheme() const { return m_themeStatus.get(); }
    CXTPWinThemeWrapper* GetButtonTheme() const { return m_themeButton.get(); }

    // ---- members, in declaration order -------------------------------------------------------
    COLORREF m_clrStatusTextColor = 0;
    COLORREF m_clrGrayTextColor = 0;
    COLORREF m_clrInfoTextColor = 0;
    CXTPPaintManagerColorGradient m_grcFace;    // light and dark tones of generated disabled icons
    CXTPPaintManagerColor m_clrFloatingCaption;
    CXTPPaintManagerColor m_clrFloatingCaptionText;
    BOOL m_bBoldCheckMark = FALSE;
    BOOL m_bPopupShadows = TRUE;
    BOOL m_bUseStatusBarTheme = FALSE;
    BOOL m_bUseButtonTheme = FALSE;
    BOOL m_bClearTypeFonts = FALSE;
    BOOL m_bFlatToolBar = FALSE;
    BOOL m_bFlatMenuBar = FALSE;
    int m_nTextGap = 4;
    BOOL m_bFlatPopupHighlight = FALSE;
    BOOL m_bAnimateBarRedraws = FALSE;
    BOOL m_bNarrowCaptionArrow = FALSE;
    BOOL m_bLabelsAfterIconColumn = TRUE;    // 0: a label without icon starts at the left edge
    BOOL m_bTwoLineCaptions = TRUE;          // captions below icons split at the middle space
    CXTPPaintManagerFont m_fontRegular;      // floating-caption font: the small-caption font
    CXTPPaintManagerFont m_fontSecond;       // the icon-title font: text in edit and combo fields
    CXTPPaintManagerFont m_fontSecondBold;
    CXTPPaintManagerFont m_fontStatus;       // status panes and keyboard tips
    int m_nSplitWidthOnBars = 11;
    int m_nSplitWidthOnPopups = 20;
    BOOL m_bScaleIconsWithFont = FALSE;
    int m_nOptionValue = 20;                 // read by no slot of the command bars
    // The gallery painter is made by the constructor (a theme may replace it), the ribbon and
    // frame painters on their first request; all are owned.
    CXTPControlGalleryPaintManager* m_pGalleryPaintManager = nullptr;
    std::unique_ptr<CXTPSliderPaintManager> m_pSliderPaintManager;
    CXTPProgressPaintManager* m_pProgressPaintManager = nullptr;
    CXTPRibbonPaintManager* m_pRibbonPaintManager = nullptr;
    CXTPFramePaintManager* m_pFramePaintManager = nullptr;
    PFNSETLAYEREDWINDOWATTRIBUTES m_pfnSetLayeredWindowAttributes = nullptr;
    CRect m_rcRectangle;
    BOOL m_bFaceMatchesSystem = FALSE;       // a font given to SetCommandBarsFont had m_strFaceName
    CString m_strFaceName = L"Tahoma";
    int m_nTextHeight = 0;                   // height of a space in the command-bar font + 6
    CFont m_fontCommandBar;
    CFont m_fontCommandBarBold;
    CFont m_fontCommandBarVert;
    CFont m_fontCommandBarVertBold;
    int m_nControlHeight = 0;                // > 0: fixed height of edit and combo controls
    int m_nFontHeight = 0;                   // > 0: command-bar font height instead of the menu font's
    BOOL m_bUseSystemMenuFont = TRUE;
    BOOL m_bEmbossedDisabledText = TRUE;
    std::unique_ptr<CXTPWinThemeWrapper> m_themeStatus;
    std::unique_ptr<CXTPWinThemeWrapper> m_themeButton;
    int m_nThemeNumber = 0;                  // the factory's number; 10 for a custom paint manager
    XTP_ICON_OPTIONS m_iconOptions;
    int m_nAnimationSteps = 10;
    int m_nAnimationTime = 100;
    int m_nKeyboardCues = -1;                // -1 each bar's own setting, 0 hidden, 1 shown
    CXTPPaintManagerColor m_arrColor[XPCOLOR_COUNT];
    int m_nColorScheme = 7;                  // see GetCurrentSystemTheme
    CXTPShadowManager* m_pShadowManager = nullptr;    // one reference, released with this

    // ---- status-bar metrics and glass fills (bodies in XTPPaintManagerSurroundings.cpp) -------
    // Fills rect through a 32-bit DIB whose pixels carry alpha 255 (colour through GetColor), so
    // the fill stays visible on a glass frame.
    void FillRectOpaque(CDC* dc, CRect rect, COLORREF color);
    // Sets the alpha byte of every pixel of rect to 255, keeping its colours, so that what GDI
    // drew there stays visible on a glass frame.
    void MakeRectOpaque(CDC* dc, CRect rect);
    int m_nStatusBarMinHeight = 0;           // the status bar is never lower than this
    CRect m_rcStatusBarBorder{0, 0, 0, 0};   // margins inside the status bar (left, top, right, bottom)

protected:
    // Quality 5 when ClearType is asked for and the system has it (Windows XP or later).
    void ApplyClearType(LOGFONTW& logFont) const;
    // A status-bar switch's icon (looked up by its command id) centred in its slot: the disabled
    // picture when not enabled, the checked one when checked. Nothing without icons or an icon.
    static void DrawStatusSwitchIcon(CDC* dc, const CRect& slot, CXTPImageManager* icons, UINT id, BOOL enabled,
                                     BOOL checked);

    NonClientMetricsSource m_nonClientMetrics;
    AnimationFrameObserver m_animationFrameObserver;
};

// ---- the factory and the process-wide paint manager ----------------------------------------------

// The theme of the number with a reference count of 1 and the number recorded; numbers without a
// theme class of their own get the Default theme.
CXTPPaintManager* CreatePaintTheme(int theme);
// Makes paintManager process-wide, its theme number 10, and refreshes it. The previous one is
// released; installing the one already installed keeps it. Null installs theme 0 from the
// factory, and leaves the process-wide one as it is when the factory makes nothing.
void SetCustomPaintManager(CXTPPaintManager* paintManager);
// Installs the factory's theme for the number and records the number asked for.
void SetGlobalPaintTheme(int theme);
// Releases the process-wide paint manager and clears it (also at process exit).
void ReleaseGlobalPaintManager();
// The process-wide paint manager, installing theme 0 when there is none.
CXTPPaintManager* GetGlobalPaintManager();
