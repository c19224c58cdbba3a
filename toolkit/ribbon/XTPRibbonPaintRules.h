#pragma once
// The decisions of the ribbon paint manager that need no window: which frame of a stacked state
// image a piece shows, which colour a tab's text takes, which grouped-control piece a control is,
// and the metrics derived from font heights. The paint manager gathers the states from the bar, the
// tab strip and the controls and asks these; the tests ask them directly with tables of states.

#include <windows.h>

// "No colour": the value of every style colour the style does not set. It must never reach GDI,
// where it would draw as white.
constexpr COLORREF XTP_RIBBON_NO_COLOR = static_cast<COLORREF>(-1);
inline BOOL IsRibbonColorSet(COLORREF color) { return color != XTP_RIBBON_NO_COLOR; }

// ---- metrics ----------------------------------------------------------------------------------
// The text height the ribbon's metrics start from: the system menu font's absolute height, or the
// application's font-height setting when that exceeds 11; never below 11 (anything up to 12 is 11).
int XTPRibbonBaseTextHeight(int menuFontHeight, int fontHeightSetting);
// The tab row: the control height + 2 when the control height exceeds 22, else 23.
int XTPRibbonTabRowHeight(int controlHeight);
// The group caption strip: h * 144 / 96, at least 17.
int XTPRibbonGroupCaptionHeight(int textHeight);
// A collapsed group's button: as wide as two lines of caption (at least 42), three controls tall.
SIZE XTPRibbonGroupPopupButtonSize(int paintManagerTextHeight, int controlHeight);

// ---- tabs -------------------------------------------------------------------------------------
struct XTPRibbonTabPaintState {
    BOOL selected = FALSE;     // the strip's selected tab
    BOOL focused = FALSE;      // selected and the strip has the keyboard focus
    BOOL hot = FALSE;          // the strip's hot tab
    BOOL pressed = FALSE;      // the strip's pressed tab
    BOOL enabled = TRUE;
};
// A minimised ribbon shows no selected tab: with its popup open nothing is hot either, otherwise a
// tab counts as hot when it is hot or selected with the focus.
XTPRibbonTabPaintState XTPRibbonAdjustTabState(XTPRibbonTabPaintState state, BOOL minimized, BOOL popupShown);
// Whether a tab gets a face at all (separators are drawn regardless).
inline BOOL XTPRibbonTabHasFace(const XTPRibbonTabPaintState& state) { return state.selected || state.hot; }
// The "RIBBONTAB" frame of 6 of a plain tab.
int XTPRibbonPlainTabFrame(const XTPRibbonTabPaintState& state);

struct XTPRibbonImageChoice {
    BOOL plainTabImage = FALSE;    // "RIBBONTAB" instead of the context image
    int frames = 0;
    int frame = 0;
};
// A context tab's image and frame, by the height of its context image: a short image (below 70)
// holds 3 frames, a tall one 5, and a tall one hands a selected tab that is focused or hot to
// "RIBBONTAB" frame 5.
XTPRibbonImageChoice XTPRibbonContextTabImage(const XTPRibbonTabPaintState& state, int contextImageHeight);

// Which of the colour set's text colours a tab takes.
enum XTPRibbonTabTextKind { xtpRibbonTabTextNormal, xtpRibbonTabTextHot, xtpRibbonTabTextSelected, xtpRibbonTabTextDisabled };
struct XTPRibbonTabTextContext {
    BOOL minimized = FALSE;       // the ribbon is minimised
    BOOL popupShown = FALSE;      // the minimised ribbon's tab popup is open
    BOOL backstageOpen = FALSE;   // the system button's open popup is a backstage view
};
// Raw states (not adjusted for the minimised ribbon): the rule reads minimised itself.
XTPRibbonTabTextKind XTPRibbonTabTextColorKind(const XTPRibbonTabPaintState& state,
                                               const XTPRibbonTabTextContext& context);

// ---- controls ---------------------------------------------------------------------------------
struct XTPRibbonControlPaintState {
    BOOL enabled = TRUE;
    BOOL hot = FALSE;          // selected (hot-tracked)
    BOOL pressed = FALSE;
    BOOL popupOpen = FALSE;
    BOOL checked = FALSE;
    BOOL keyboardSelected = FALSE;    // selected from the keyboard (selection state 2 or 3)
};
// Collapsed group button and "RIBBONGROUPQUICKACCESS" (3 frames): popup open 2, hot 1, else 0.
int XTPRibbonGroupButtonFrame(const XTPRibbonControlPaintState& state);
// "RIBBONOPTIONBUTTON" (4 frames): pressed 2, hot 1, else 0.
int XTPRibbonOptionButtonFrame(const XTPRibbonControlPaintState& state);
// "RIBBONQUICKACCESSBUTTON" (5 frames): disabled 4, popup open 2, hot 1, else 0.
int XTPRibbonQuickAccessCustomizeFrame(const XTPRibbonControlPaintState& state);
// "RIBBONQUICKACCESSMORE" (4 frames): popup open 2, hot 1, else 0.
int XTPRibbonQuickAccessMoreFrame(const XTPRibbonControlPaintState& state);
// Scroll buttons and their glyphs (3 frames): pressed 2, hot 1, else 0.
int XTPRibbonScrollButtonFrame(const XTPRibbonControlPaintState& state);
// "RIBBONSYSTEMMENUBUTTON" (2 frames): hot 1, else 0.
int XTPRibbonSystemMenuButtonFrame(const XTPRibbonControlPaintState& state);
// The grouped-control pieces (5 frames): disabled 0 (1 hot); popup open 3; checked and not pressed
// 3 (4 hot); pressed 2; hot 1; else 0.
int XTPRibbonGroupingFrame(const XTPRibbonControlPaintState& state);

// The round system button's state (popup open 4, selected 2, disabled 1, else 0) and its frame of 3.
int XTPRibbonSystemButtonState(const XTPRibbonControlPaintState& state);
int XTPRibbonSystemButtonFrame(int systemButtonState);
// The file-button style's frame: with 7 frames disabled 5, popup open 2 (3 hot), keyboard-selected
// 4, hot 1, else 0; with any other count 3 frames: popup open 2, hot 1, else 0.
XTPRibbonImageChoice XTPRibbonFileButtonFrame(const XTPRibbonControlPaintState& state, int imageCount);

// The piece of a run of grouped controls: a control begins a run when it begins a group or starts a
// row, and ends it when the next navigable control begins one or there is none.
enum XTPRibbonGroupingPiece { xtpRibbonGroupingSingle, xtpRibbonGroupingLeft, xtpRibbonGroupingRight, xtpRibbonGroupingCenter };
XTPRibbonGroupingPiece XTPRibbonGroupingPieceOf(BOOL begins, BOOL ends);
const wchar_t* XTPRibbonGroupingImageKey(XTPRibbonGroupingPiece piece);

// ---- images -----------------------------------------------------------------------------------
// The name a context colour puts into the context image keys: 1 "BLUE" .. 7 "ORANGE", else "".
const wchar_t* GetContextColorName(int colour);
