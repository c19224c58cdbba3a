// The ribbon paint manager's window-free decisions (see the header).

#include "toolkit/ribbon/XTPRibbonPaintRules.h"

#include <algorithm>

namespace {

// Below this height a context tab image holds 3 frames (normal, selected, selected with focus);
// from it on it holds the 5 of a full tab set.
constexpr int kRibbonShortContextTabImage = 70;

}    // namespace

int XTPRibbonBaseTextHeight(int menuFontHeight, int fontHeightSetting)
{
    // Font heights can be negative, the usual Windows way of giving the character height, so only
    // the magnitude is used: a menu font of -13 with a setting of 11 gives 13, and -12 falls to 11
    // below.
    int height = menuFontHeight < 0 ? -menuFontHeight : menuFontHeight;
    if (fontHeightSetting > 11)
        height = fontHeightSetting;
    return height <= 12 ? 11 : height;
}

int XTPRibbonTabRowHeight(int controlHeight)
{
    return controlHeight > 22 ? controlHeight + 2 : 23;
}

int XTPRibbonGroupCaptionHeight(int textHeight)
{
    // Integer arithmetic scales by 1.5 and truncates: a text height of 11 gives 16, so the floor
    // of 17 wins; 14 gives 21.
    return std::max(textHeight * 144 / 96, 17);
}

SIZE XTPRibbonGroupPopupButtonSize(int paintManagerTextHeight, int controlHeight)
{
    // For a text height of 11 the width is 19, so 42 is used; 24 gives 45. A control height of 22
    // makes the button 66 tall.
    return SIZE{std::max(42, paintManagerTextHeight * 2 - 3), controlHeight * 3};
}

XTPRibbonTabPaintState XTPRibbonAdjustTabState(XTPRibbonTabPaintState state, BOOL minimized, BOOL popupShown)
{
    if (!minimized)
        return state;
    // With the popup open only hot is cleared; selected and focused pass through unchanged.
    if (popupShown) {
        state.hot = FALSE;
    } else {
        state.hot = state.hot || (state.selected && state.focused);
        state.selected = FALSE;
        state.focused = FALSE;
    }
    return state;
}

int XTPRibbonPlainTabFrame(const XTPRibbonTabPaintState& state)
{
    // The checks run from most to least specific: selected with focus wins over hot, and pressed
    // counts only on a tab that is not selected. Selected, hot and unfocused gives 4.
    if (state.selected && state.focused)
        return 5;
    if (state.selected)
        return state.hot ? 4 : 3;
    if (state.pressed)
        return 2;
    return state.hot ? 1 : 0;
}

XTPRibbonImageChoice XTPRibbonContextTabImage(const XTPRibbonTabPaintState& state, int contextImageHeight)
{
    XTPRibbonImageChoice choice;
    // A short image ignores hot and pressed: a selected, unfocused tab on a 60-high image gets
    // frame 1 of 3.
    if (contextImageHeight < kRibbonShortContextTabImage) {
        choice.frames = 3;
        choice.frame = state.selected ? (state.focused ? 2 : 1) : 0;
        return choice;
    }
    choice.frames = 5;
    // Frames 6 and frame 5 point into the plain tab image, not the context image.
    if (state.selected && (state.focused || state.hot)) {
        choice.plainTabImage = TRUE;
        choice.frames = 6;
        choice.frame = 5;
    } else if (state.selected) {
        choice.frame = 3;
    } else if (state.hot) {
        choice.frame = 1;
    }
    return choice;
}

XTPRibbonTabTextKind XTPRibbonTabTextColorKind(const XTPRibbonTabPaintState& state,
                                               const XTPRibbonTabTextContext& context)
{
    // Disabled is checked first, so a disabled selected tab still takes the disabled colour.
    if (!state.enabled)
        return xtpRibbonTabTextDisabled;
    // A minimised ribbon whose popup is closed shows no page under its selected tab, and an open
    // backstage view covers the page: neither may look selected.
    const BOOL pageHidden = context.minimized && !context.popupShown;
    if (state.selected && !pageHidden && !context.backstageOpen)
        return xtpRibbonTabTextSelected;
    // A minimised ribbon with its popup closed, on a selected, focused tab that is not hot, gives
    // Hot. The same tab unfocused gives Normal.
    if (state.hot || (pageHidden && state.selected && state.focused))
        return xtpRibbonTabTextHot;
    return xtpRibbonTabTextNormal;
}

int XTPRibbonGroupButtonFrame(const XTPRibbonControlPaintState& state)
{
    // An open popup outranks hot, so a hot button with its popup open shows frame 2.
    return state.popupOpen ? 2 : state.hot ? 1 : 0;
}

int XTPRibbonOptionButtonFrame(const XTPRibbonControlPaintState& state)
{
    return state.pressed ? 2 : state.hot ? 1 : 0;
}

int XTPRibbonQuickAccessCustomizeFrame(const XTPRibbonControlPaintState& state)
{
    if (!state.enabled)
        return 4;
    return state.popupOpen ? 2 : state.hot ? 1 : 0;
}

int XTPRibbonQuickAccessMoreFrame(const XTPRibbonControlPaintState& state)
{
    return state.popupOpen ? 2 : state.hot ? 1 : 0;
}

int XTPRibbonScrollButtonFrame(const XTPRibbonControlPaintState& state)
{
    return state.pressed ? 2 : state.hot ? 1 : 0;
}

int XTPRibbonSystemMenuButtonFrame(const XTPRibbonControlPaintState& state)
{
    return state.hot ? 1 : 0;
}

int XTPRibbonGroupingFrame(const XTPRibbonControlPaintState& state)
{
    // A disabled piece ignores popup, checked and pressed, and keeps only hot.
    if (!state.enabled)
        return state.hot ? 1 : 0;
    if (state.popupOpen)
        return 3;
    // A checked piece that is also pressed falls through to frame 2.
    if (state.checked && !state.pressed)
        return state.hot ? 4 : 3;
    if (state.pressed)
        return 2;
    return state.hot ? 1 : 0;
}

int XTPRibbonSystemButtonState(const XTPRibbonControlPaintState& state)
{
    // The order is popup open, then hot, then enabled, so a disabled hot button reports 2, not 1.
    if (state.popupOpen)
        return 4;
    if (state.hot)
        return 2;
    return state.enabled ? 0 : 1;
}

int XTPRibbonSystemButtonFrame(int systemButtonState)
{
    // Maps state 4 to frame 2 and state 2 to frame 1. States 1 and 0 share frame 0, so disabled
    // draws like normal.
    return systemButtonState == 4 ? 2 : systemButtonState == 2 ? 1 : 0;
}

XTPRibbonImageChoice XTPRibbonFileButtonFrame(const XTPRibbonControlPaintState& state, int imageCount)
{
    XTPRibbonImageChoice choice;
    // Only a count of exactly 7 uses the seven-frame layout. Any other count, including 0, takes
    // the three-frame rule below.
    if (imageCount == 7) {
        choice.frames = 7;
        // Disabled is tested before the popup, so a disabled button shows frame 5 even with its
        // popup open.
        if (!state.enabled)
            choice.frame = 5;
        else if (state.popupOpen)
            choice.frame = state.hot ? 3 : 2;
        else if (state.keyboardSelected)
            choice.frame = 4;
        else
            choice.frame = state.hot ? 1 : 0;
        return choice;
    }
    choice.frames = 3;
    choice.frame = state.popupOpen ? 2 : state.hot ? 1 : 0;
    return choice;
}

XTPRibbonGroupingPiece XTPRibbonGroupingPieceOf(BOOL begins, BOOL ends)
{
    if (begins)
        return ends ? xtpRibbonGroupingSingle : xtpRibbonGroupingLeft;
    return ends ? xtpRibbonGroupingRight : xtpRibbonGroupingCenter;
}

const wchar_t* XTPRibbonGroupingImageKey(XTPRibbonGroupingPiece piece)
{
    switch (piece) {
    case xtpRibbonGroupingSingle:
        return L"TOOLBARBUTTONSSPECIALSINGLE";
    case xtpRibbonGroupingLeft:
        return L"TOOLBARBUTTONSSPECIALLEFT";
    case xtpRibbonGroupingRight:
        return L"TOOLBARBUTTONSSPECIALRIGHT";
    // The default covers the centre piece and any value outside the enum.
    default:
        return L"TOOLBARBUTTONSSPECIALCENTER";
    }
}

const wchar_t* GetContextColorName(int colour)
{
    static const wchar_t* const names[] = {L"BLUE", L"YELLOW", L"GREEN", L"RED", L"PURPLE", L"CYAN", L"ORANGE"};
    // The bounds come from the table's own size, 7, so 0, negatives and 8 get an empty name
    // instead of an index outside the table. For example, 3 gives names[2], "GREEN".
    if (colour < 1 || colour > static_cast<int>(sizeof(names) / sizeof(names[0])))
        return L"";
    return names[colour - 1];
}
