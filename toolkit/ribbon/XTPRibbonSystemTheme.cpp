// The ribbon in system colours. Each piece is either a few GDI calls or a markup document rendered
// over the piece's rectangle; the documents bind their brushes to SystemColors, so what they show
// changes with the user's colour scheme when the theme is refreshed. In the documents a later child
// of a Grid is drawn over an earlier one, and gradients run top to bottom unless they say otherwise.

#include "toolkit/ribbon/XTPRibbonSystemTheme.h"

#include "toolkit/commandbars/XTPCommandBar.h"
#include "toolkit/commandbars/XTPControl.h"
#include "toolkit/commandbars/XTPControlPopup.h"
#include "toolkit/commandbars/XTPControls.h"
#include "toolkit/commandbars/XTPFrameSkinHook.h"
#include "toolkit/commandbars/XTPPopupBar.h"
#include "toolkit/docking/XTPTabPaintHelpers.h"
#include "toolkit/foundation/XTPColorManager.h"
#include "toolkit/foundation/XTPImageManager.h"
#include "toolkit/markup/XTPMarkupContext.h"
#include "toolkit/ribbon/XTPRibbonBar.h"
#include "toolkit/ribbon/XTPRibbonControls.h"
#include "toolkit/ribbon/XTPRibbonGroup.h"
#include "toolkit/ribbon/XTPRibbonTab.h"
#include "toolkit/themes/XTPFramePaintManager.h"

#include <algorithm>
#include <cwchar>

// Document spelling: a system colour as a colour or a brush, and a vertical gradient stop.
#define SYSTHEME_COLOR(name) L"{x:Static SystemColors." name L"Color}"
// Each macro pastes wide literals together at compile time, so its arguments must be wide string
// literals: SYSTHEME_COLOR(L"Control") becomes L"{x:Static SystemColors.ControlColor}", and
// SYSTHEME_BRUSH(L"Control") becomes the matching ControlBrush reference.
#define SYSTHEME_BRUSH(name) L"{x:Static SystemColors." name L"Brush}"
// The offset and the colour are pasted into the attributes as text, so offsets outside 0..1 pass
// through unchanged. The documents use such offsets to show only part of a gradient's range across
// an element.
#define SYSTHEME_STOP(offset, color) L"<GradientStop Offset='" offset L"' Color='" color L"'/>"
// With start 0,0 and end 0,1, offset 0 falls on the element's top edge and offset 1 on its bottom
// edge.
#define SYSTHEME_VERTICAL(stops) L"<LinearGradientBrush StartPoint='0,0' EndPoint='0,1'>" stops L"</LinearGradientBrush>"

namespace {

// The round system button's area inside its control.
constexpr int kSysThemeSystemButtonWidth = 46;
constexpr int kSysThemeSystemButtonHeight = 45;
// The option button's size, drawn or not.
constexpr int kSysThemeOptionButtonWidth = 15;
constexpr int kSysThemeOptionButtonHeight = 14;
// The quick-access shape reaches this far left of the quick-access rectangle and stops this far
// short of its right edge.
constexpr int kSysThemeQuickShapeLeft = 14;
constexpr int kSysThemeQuickShapeRight = 3;
// Collapsed-group icons narrower than this sit lower, where the image themes put their plate.
constexpr int kSysThemeSmallGroupIcon = 20;

// ---- documents ---------------------------------------------------------------------------------

const wchar_t kSysThemeGroupsArea[] =
    L"<Grid>"
    L"<Border><Border.Background>" SYSTHEME_VERTICAL(SYSTHEME_STOP(L"0", L"#00FFFFFF") SYSTHEME_STOP(L"1.5", SYSTHEME_COLOR(L"ControlDark")))
    L"</Border.Background></Border>"
    L"<Border Margin='1,0,1,2' CornerRadius='3' BorderThickness='1'><Border.Background>"
    SYSTHEME_VERTICAL(SYSTHEME_STOP(L"0", SYSTHEME_COLOR(L"ControlLightLight")) SYSTHEME_STOP(L"0.2", SYSTHEME_COLOR(L"Control")))
    L"</Border.Background><Border.BorderBrush>"
    SYSTHEME_VERTICAL(SYSTHEME_STOP(L"0", SYSTHEME_COLOR(L"ControlDark")) SYSTHEME_STOP(L"0.6", SYSTHEME_COLOR(L"ControlDark"))
                      SYSTHEME_STOP(L"1.2", SYSTHEME_COLOR(L"ControlDarkDark")))
    L"</Border.BorderBrush></Border>"
    L"<Border Margin='2,1,2,3' CornerRadius='3' BorderThickness='1'><Border.BorderBrush>"
    SYSTHEME_VERTICAL(SYSTHEME_STOP(L"0", L"#00FFFFFF") SYSTHEME_STOP(L"0.2", L"#00FFFFFF") SYSTHEME_STOP(L"1", L"#6FFFFFFF"))
    L"</Border.BorderBrush></Border>"
    L"</Grid>";

// The light border sits one pixel right of and below the dark border drawn over it. A light line
// therefore shows inside the dark outline along the left and top, and outside it along the right
// and bottom, which gives an etched edge.
const wchar_t kSysThemeGroupNormal[] =
    L"<Grid>"
    L"<Border Margin='1,1,0,0' BorderThickness='1' CornerRadius='2' BorderBrush='" SYSTHEME_BRUSH(L"ControlLightLight") L"'/>"
    L"<Border Margin='0,0,1,1' BorderThickness='1' CornerRadius='2' BorderBrush='" SYSTHEME_BRUSH(L"ControlDark") L"'/>"
    L"</Grid>";
// This is the same etched outline with a second light edge one pixel inside it. The dark border is
// the last child, so its translucent white fill lies over that inner light edge.
const wchar_t kSysThemeGroupHot[] =
    L"<Grid>"
    L"<Border Margin='1,1,0,0' BorderThickness='1' CornerRadius='2' BorderBrush='" SYSTHEME_BRUSH(L"ControlLightLight") L"'/>"
    L"<Border Margin='1,1,2,2' BorderThickness='1' CornerRadius='2' BorderBrush='" SYSTHEME_BRUSH(L"ControlLightLight") L"'/>"
    L"<Border Margin='0,0,1,1' BorderThickness='1' CornerRadius='2' BorderBrush='" SYSTHEME_BRUSH(L"ControlDark")
    L"' Background='#5FFFFFFF'/>"
    L"</Grid>";
// Repeats the hot group's inner light edge on its own. DrawGroup renders it after the caption
// band, because that band would otherwise cover the edge along the group's bottom.
const wchar_t kSysThemeGroupHotOverlay[] =
    L"<Border Margin='1,1,2,2' BorderThickness='1' CornerRadius='2' BorderBrush='" SYSTHEME_BRUSH(L"ControlLightLight") L"'/>";
// The gradient's end points lie outside the band (-0.2 to 1.2). The band therefore shows only the
// middle of the Control to ControlDark range: its top sits 0.2/1.4 ≈ 14% and its bottom 1.2/1.4 ≈
// 86% of the way to ControlDark.
const wchar_t kSysThemeGroupCaption[] =
    L"<Border Margin='1,0,2,2' BorderThickness='1' CornerRadius='2'><Border.Background>"
    L"<LinearGradientBrush StartPoint='0,-0.2' EndPoint='0,1.2'>" SYSTHEME_STOP(L"0", SYSTHEME_COLOR(L"Control"))
    SYSTHEME_STOP(L"1", SYSTHEME_COLOR(L"ControlDark")) L"</LinearGradientBrush></Border.Background></Border>";
// This gradient starts further up (-0.4) and ends on the band's bottom edge. The hot band runs
// from about 29% of the way to ControlDark at its top to full ControlDark at its bottom, so it is
// darker throughout than the normal band.
const wchar_t kSysThemeGroupCaptionHot[] =
    L"<Border Margin='1,0,2,2' BorderThickness='1' CornerRadius='2'><Border.Background>"
    L"<LinearGradientBrush StartPoint='0,-0.4' EndPoint='0,1'>" SYSTHEME_STOP(L"0", SYSTHEME_COLOR(L"Control"))
    SYSTHEME_STOP(L"1", SYSTHEME_COLOR(L"ControlDark")) L"</LinearGradientBrush></Border.Background></Border>";

// Every group-button face shares this light edge, inset by one pixel. The state's own border comes
// after it in the grid, so it is drawn over the edge where the two meet.
#define SYSTHEME_GROUP_BUTTON(inner)                                                                                   \
    L"<Grid><Border Margin='1,1,2,2' BorderThickness='1' CornerRadius='2' BorderBrush='" SYSTHEME_BRUSH(               \
        L"ControlLightLight") L"'/>" inner L"</Grid>"
// The open button's face is given both as an attribute and as a nested gradient; the markup's
// rule decides which applies.
const wchar_t kSysThemeGroupButtonOpen[] = SYSTHEME_GROUP_BUTTON(
    L"<Border Margin='0,0,1,1' BorderThickness='1' CornerRadius='2' BorderBrush='" SYSTHEME_BRUSH(L"ControlDark")
    L"' Background='#5FFFFFFF'><Border.Background>"
    SYSTHEME_VERTICAL(SYSTHEME_STOP(L"-0.2", SYSTHEME_COLOR(L"ControlDark")) SYSTHEME_STOP(L"2", L"Transparent"))
    L"</Border.Background></Border>");
const wchar_t kSysThemeGroupButtonHot[] = SYSTHEME_GROUP_BUTTON(
    L"<Border Margin='0,0,1,1' BorderThickness='1' CornerRadius='2' BorderBrush='" SYSTHEME_BRUSH(L"ControlDark")
    L"' Background='#5FFFFFFF'/>");
// The normal face has only the dark border over the shared light edge, with no fill, so the groups
// area shows through it.
const wchar_t kSysThemeGroupButtonNormal[] = SYSTHEME_GROUP_BUTTON(
    L"<Border Margin='0,0,1,1' BorderThickness='1' CornerRadius='2' BorderBrush='" SYSTHEME_BRUSH(L"ControlDark") L"'/>");
#undef SYSTHEME_GROUP_BUTTON

// Tabs: an outer face running past the tab's bottom (the grid clips it, so it joins the groups
// area) and an inner light edge.
#define SYSTHEME_TAB(outer, border, background, inner)                                                                 \
    L"<Grid ClipToBounds='True'>" outer L"<Border Margin='2,2,2,-2' BorderThickness='1' CornerRadius='3' BorderBrush='" \
        border L"'><Border.Background>" background L"</Border.Background></Border>"                                   \
        L"<Border Margin='3,3,3,-2' BorderThickness='1' CornerRadius='2' BorderBrush='" inner L"'/></Grid>"
// The border box runs two pixels below the tab, and the grid clips that part. Its gradient stays
// ControlLightLight over the top fifth, then moves toward Highlight, reaching (1-0.2)/(1.3-0.2) ≈
// 73% of it at the box's bottom edge.
const wchar_t kSysThemeTabSelectedFocused[] = SYSTHEME_TAB(
    L"", SYSTHEME_BRUSH(L"Highlight"),
    SYSTHEME_VERTICAL(SYSTHEME_STOP(L"0.2", SYSTHEME_COLOR(L"ControlLightLight")) SYSTHEME_STOP(L"1.3", SYSTHEME_COLOR(L"Highlight"))),
    SYSTHEME_BRUSH(L"ControlLightLight"));
// Adds an outer frame, three pixels thick and also clipped below the tab, whose border fades from
// transparent toward Highlight. At its top it is already 0.2/2.2 ≈ 9% of the way there, and at its
// bottom 1.2/2.2 ≈ 55%.
const wchar_t kSysThemeTabSelectedHot[] = SYSTHEME_TAB(
    L"<Border Margin='1,1,1,-3' BorderThickness='3' CornerRadius='3'><Border.BorderBrush>"
    SYSTHEME_VERTICAL(SYSTHEME_STOP(L"-0.2", L"Transparent") SYSTHEME_STOP(L"2", SYSTHEME_COLOR(L"Highlight")))
    L"</Border.BorderBrush></Border>",
    SYSTHEME_BRUSH(L"ControlDark"),
    SYSTHEME_VERTICAL(SYSTHEME_STOP(L"0", SYSTHEME_COLOR(L"ControlLightLight")) SYSTHEME_STOP(L"1", SYSTHEME_COLOR(L"Control"))),
    SYSTHEME_BRUSH(L"ControlLightLight"));
// The plain selected tab uses the same face as the hot selected one, without the outer frame.
const wchar_t kSysThemeTabSelected[] = SYSTHEME_TAB(
    L"", SYSTHEME_BRUSH(L"ControlDark"),
    SYSTHEME_VERTICAL(SYSTHEME_STOP(L"0", SYSTHEME_COLOR(L"ControlLightLight")) SYSTHEME_STOP(L"1", SYSTHEME_COLOR(L"Control"))),
    SYSTHEME_BRUSH(L"ControlLightLight"));
// The face of a hot tab that is not selected stays transparent over its top fifth, then darkens
// toward ControlDark, reaching about 73% of it at the box's clipped bottom. Its inner edge is a
// fixed translucent colour, not a system colour.
const wchar_t kSysThemeTabHot[] = SYSTHEME_TAB(
    L"", SYSTHEME_BRUSH(L"ControlDark"),
    SYSTHEME_VERTICAL(SYSTHEME_STOP(L"0.2", L"Transparent") SYSTHEME_STOP(L"1.3", SYSTHEME_COLOR(L"ControlDark"))),
    L"#A0FFFFFF");
#undef SYSTHEME_TAB

// The state word is pasted into the colour names. With L"Active" the border brush is
// ActiveCaption, and the outer gradient stops use GradientActiveCaption. Only the bottom edge
// carries a one-pixel border.
#define SYSTHEME_CAPTION(state)                                                                                        \
    L"<Border BorderThickness='0,0,0,1' BorderBrush='" SYSTHEME_BRUSH(state L"Caption") L"'><Border.Background>"       \
        SYSTHEME_VERTICAL(SYSTHEME_STOP(L"0", SYSTHEME_COLOR(L"Gradient" state L"Caption"))                            \
                          SYSTHEME_STOP(L"0.2", SYSTHEME_COLOR(state L"Caption"))                                      \
                          SYSTHEME_STOP(L"1.5", SYSTHEME_COLOR(L"Gradient" state L"Caption")))                         \
        L"</Border.Background></Border>"
// The gradient reaches the plain caption colour a fifth of the way down, then turns back. At the
// bottom edge it is (1-0.2)/(1.5-0.2) ≈ 62% of the way back to the gradient colour.
const wchar_t kSysThemeCaptionActive[] = SYSTHEME_CAPTION(L"Active");
const wchar_t kSysThemeCaptionInactive[] = SYSTHEME_CAPTION(L"Inactive");
#undef SYSTHEME_CAPTION

// The round system button: shadow, face, glass overlay and ring.
#define SYSTHEME_SYSTEM_BUTTON(face, ring0, ring1, ring2)                                                              \
    L"<Grid Margin='0,2,0,0'>"                                                                                         \
    L"<Ellipse Width='38' Height='38' Margin='0,0,-1,-1'><Ellipse.Fill>"                                               \
    L"<LinearGradientBrush StartPoint='1,1' EndPoint='0,0'>" SYSTHEME_STOP(L"0", L"#32000000")                         \
        SYSTHEME_STOP(L"0.95", L"#01000000") SYSTHEME_STOP(L"1", L"Transparent")                                       \
    L"</LinearGradientBrush></Ellipse.Fill></Ellipse>"                                                                 \
    L"<Ellipse Width='37' Height='37'><Ellipse.Fill>" face L"</Ellipse.Fill></Ellipse>"                                \
    L"<Ellipse Width='37' Height='37' StrokeThickness='1'><Ellipse.Fill>"                                              \
    SYSTHEME_VERTICAL(SYSTHEME_STOP(L"0", L"#FEFFFFFF") SYSTHEME_STOP(L"0.25", L"#AAFFFFFF")                           \
                      SYSTHEME_STOP(L"0.5", L"#55FFFFFF") SYSTHEME_STOP(L"0.5", L"#00FFFFFF")                          \
                      SYSTHEME_STOP(L"1", L"#66FFFFFF"))                                                               \
    L"</Ellipse.Fill><Ellipse.Stroke>"                                                                                 \
    SYSTHEME_VERTICAL(SYSTHEME_STOP(L"0", SYSTHEME_COLOR(L"ControlDark")) SYSTHEME_STOP(L"0.5", SYSTHEME_COLOR(L"ControlDark")) \
                      SYSTHEME_STOP(L"1", SYSTHEME_COLOR(L"ControlDark")))                                             \
    L"</Ellipse.Stroke></Ellipse>"                                                                                     \
    L"<Ellipse Width='35' Height='35' StrokeThickness='1'><Ellipse.Stroke>"                                            \
    L"<LinearGradientBrush StartPoint='0,0' EndPoint='1,1'>" SYSTHEME_STOP(L"0", ring0) SYSTHEME_STOP(L"0.5", ring1)   \
        SYSTHEME_STOP(L"1", ring2) L"</LinearGradientBrush></Ellipse.Stroke></Ellipse>"                                \
    L"</Grid>"
// The figure is drawn in this order: a shadow ellipse one pixel larger than the face, offset down
// and right by its negative margins and darkest at its lower right; the face; a glass fill whose
// two stops at 0.5 make a hard step halfway down; and a ring. The grid's top margin lowers the
// whole figure by two pixels. The lit states pass translucent ring stops, while the normal state
// passes opaque ones.
#define SYSTHEME_SYSTEM_BUTTON_LIT(face) SYSTHEME_SYSTEM_BUTTON(face, L"#55E1E7EF", L"#55BCC8DB", L"#55FFFFFF")
// The open button's face is a solid Highlight.
const wchar_t kSysThemeSystemButtonOpen[] =
    SYSTHEME_SYSTEM_BUTTON_LIT(L"<SolidColorBrush Color='" SYSTHEME_COLOR(L"Highlight") L"'/>");
// The hot face runs from ControlDark at the top to Highlight at the bottom.
const wchar_t kSysThemeSystemButtonHot[] = SYSTHEME_SYSTEM_BUTTON_LIT(
    SYSTHEME_VERTICAL(SYSTHEME_STOP(L"0", SYSTHEME_COLOR(L"ControlDark")) SYSTHEME_STOP(L"1", SYSTHEME_COLOR(L"Highlight"))));
const wchar_t kSysThemeSystemButtonNormal[] = SYSTHEME_SYSTEM_BUTTON(
    L"<SolidColorBrush Color='" SYSTHEME_COLOR(L"ControlDark") L"'/>", L"#E1E7EF", L"#BCC8DB", L"#FFFFFF");
#undef SYSTHEME_SYSTEM_BUTTON_LIT
#undef SYSTHEME_SYSTEM_BUTTON

// Scroll buttons: the rounded border runs three pixels past the inner side, where the grid clips
// it, so only the outer corners show round; a straight edge closes the inner side.
#define SYSTHEME_SCROLL(margin, edge)                                                                                  \
    L"<Grid ClipToBounds='True' Margin='0,0,0,2' Background='" SYSTHEME_BRUSH(L"Control") L"'>"                       \
    L"<Border Margin='" margin L"' BorderThickness='1' CornerRadius='3' Background='" SYSTHEME_BRUSH(L"Control")      \
    L"' BorderBrush='" SYSTHEME_BRUSH(L"ControlDark") L"'/>"                                                           \
    L"<Rectangle Width='1' HorizontalAlignment='" edge L"' Fill='" SYSTHEME_BRUSH(L"ControlDark") L"'/></Grid>"
// The grid's bottom margin leaves a two-pixel strip under the face, and DrawGroupsScrollButton
// centres its arrow one pixel higher to match. The left button's border runs past its right side,
// so only its left corners are round.
const wchar_t kSysThemeScrollLeft[] = SYSTHEME_SCROLL(L"1,0,-3,0", L"Right");
// This is the mirror of the left button: its border runs past the left side, and the straight edge
// closes it there.
const wchar_t kSysThemeScrollRight[] = SYSTHEME_SCROLL(L"-3,0,1,0", L"Left");
#undef SYSTHEME_SCROLL

// Later children lie over earlier ones. The layers are: a ControlDark outline on a Window
// background; a Control frame 5 pixels wide at the sides, 17 at the top and 28 at the bottom,
// which leaves the Window-coloured content area open; a 10-pixel highlight band over the top of
// that frame; a dark line and, one pixel outside it, a light line around the content area; and a
// 26-pixel gradient band along the bottom.
const wchar_t kSysThemeSystemPopup[] =
    L"<Grid>"
    L"<Border BorderThickness='1' BorderBrush='" SYSTHEME_BRUSH(L"ControlDark") L"' Background='" SYSTHEME_BRUSH(L"Window") L"'/>"
    L"<Border Margin='1' BorderThickness='5,17,5,28' BorderBrush='" SYSTHEME_BRUSH(L"Control") L"'/>"
    L"<Border Margin='1,1,1,0' Height='10' VerticalAlignment='Top'><Border.Background>"
    SYSTHEME_VERTICAL(SYSTHEME_STOP(L"0", SYSTHEME_COLOR(L"ControlLightLight")) SYSTHEME_STOP(L"1", SYSTHEME_COLOR(L"Control")))
    L"</Border.Background></Border>"
    L"<Border Margin='5,17,5,28' BorderThickness='1' BorderBrush='" SYSTHEME_BRUSH(L"ControlDark") L"'/>"
    L"<Border Margin='4,16,4,27' BorderThickness='1' BorderBrush='" SYSTHEME_BRUSH(L"ControlLightLight") L"'/>"
    L"<Border Margin='1,0,1,1' Height='26' VerticalAlignment='Bottom'><Border.Background>"
    SYSTHEME_VERTICAL(SYSTHEME_STOP(L"0", SYSTHEME_COLOR(L"Control")) SYSTHEME_STOP(L"1", SYSTHEME_COLOR(L"ControlDark")))
    L"</Border.Background></Border>"
    L"</Grid>";

// The from and to arguments are system colour names, pasted into the gradient's two stops.
#define SYSTHEME_POPUP_BUTTON(from, to)                                                                                \
    L"<Border BorderThickness='1' CornerRadius='2' BorderBrush='" SYSTHEME_BRUSH(L"ControlDark")                      \
    L"'><Border.Background>" SYSTHEME_VERTICAL(SYSTHEME_STOP(L"0", SYSTHEME_COLOR(from)) SYSTHEME_STOP(L"1", SYSTHEME_COLOR(to))) \
    L"</Border.Background></Border>"
const wchar_t kSysThemePopupButtonHot[] = SYSTHEME_POPUP_BUTTON(L"ControlLightLight", L"Control");
// Both stops are Control, so the normal face is flat and only the hot face shows a gradient.
const wchar_t kSysThemePopupButtonNormal[] = SYSTHEME_POPUP_BUTTON(L"Control", L"Control");
#undef SYSTHEME_POPUP_BUTTON

// Grouped controls: one rounded face, cut open towards the neighbours by a clipping grid, with a
// dividing line on the right of every piece that has a neighbour there.
#define SYSTHEME_GROUPED_FACE(margin)                                                                                  \
    L"<Border Margin='" margin L"' BorderThickness='1' CornerRadius='2' BorderBrush='" SYSTHEME_BRUSH(L"ControlDark")  \
    L"'><Border.Background>"                                                                                          \
    SYSTHEME_VERTICAL(SYSTHEME_STOP(L"0", SYSTHEME_COLOR(L"ControlLightLight")) SYSTHEME_STOP(L"1", SYSTHEME_COLOR(L"Control"))) \
    L"</Border.Background></Border>"
// A single dividing line, one pixel wide, along the piece's right edge.
#define SYSTHEME_GROUPED_DIVIDER                                                                                       \
    L"<Rectangle Width='1' HorizontalAlignment='Right' Stretch='Fill' Fill='" SYSTHEME_BRUSH(L"ControlDark") L"'/>"
// A control alone in its grouping gets the whole rounded face, with no clipping and no divider.
const wchar_t kSysThemeGroupedSingle[] = SYSTHEME_GROUPED_FACE(L"0");
// The face runs two pixels past the right edge, where the grid clips off its rounded corners. The
// divider then closes that side.
const wchar_t kSysThemeGroupedLeft[] =
    L"<Grid ClipToBounds='True'>" SYSTHEME_GROUPED_FACE(L"0,0,-2,0") SYSTHEME_GROUPED_DIVIDER L"</Grid>";
// This piece has no divider of its own: the divider of the piece to its left marks the join.
const wchar_t kSysThemeGroupedRight[] = L"<Grid ClipToBounds='True'>" SYSTHEME_GROUPED_FACE(L"-2,0,0,0") L"</Grid>";
// The face runs past both sides, so no rounded corner shows. The divider on the right marks the
// join with the next piece.
const wchar_t kSysThemeGroupedCenter[] =
    L"<Grid ClipToBounds='True'>" SYSTHEME_GROUPED_FACE(L"-2,0,-2,0") SYSTHEME_GROUPED_DIVIDER L"</Grid>";
#undef SYSTHEME_GROUPED_DIVIDER
#undef SYSTHEME_GROUPED_FACE

// The quick-access band: a bar with rounded ends, filled with the width and height of the moment.
const wchar_t kSysThemeQuickShapeFormat[] =
    L"<Path Stroke='#22FFFFFF' StrokeThickness='2' Fill='#44FFFFFF' "
    L"Data='M0 0 S %i %i %i %i L %i %i S %i %i %i %i l 0 0 S  %i %i %i %i Z'/>";

// ---- helpers -------------------------------------------------------------------------------------

COLORREF SysThemeColor(int index)
{
    // Looks up a colour by index in the object that GetColorManager returns. The callers pass
    // Windows COLOR_* indices.
    return GetColorManager()->GetColor(index);
}

// A snapshot of the state flags that decide which face a control gets.
struct SysThemeControlState {
    BOOL enabled;
    BOOL hot;
    BOOL pressed;
    BOOL popupOpen;
    BOOL checked;
};

// The state counts as hot when the selection state is nonzero. The values in the braces follow the
// field order: enabled, hot, pressed, popupOpen, checked.
SysThemeControlState SysThemeStateOf(const CXTPControl* control)
{
    return {control->GetEnabled() != 0, control->GetSelectionState() != 0, control->GetPressed() != 0,
            control->IsPopupOpen(), control->GetChecked() != 0};
}

// The frame that holds the bar, for its icons and caption text.
CWnd* SysThemeFrameWindow(CXTPRibbonBar* bar)
{
    // The frame hook's skinned window comes first. With no hook, or a hook that has no skinned
    // window, the bar's site window is used.
    if (bar->GetFrameHook() && bar->GetFrameHook()->GetSkinnedWindow())
        return bar->GetFrameHook()->GetSkinnedWindow();
    return bar->GetSiteWindow();
}

BOOL SysThemeFrameOnGlass(const CXTPRibbonBar* bar)
{
    // This is true only when a frame hook exists and reports DWM as enabled.
    // DrawRibbonFrameCaption then leaves the caption to the base painter.
    return bar->GetFrameHook() && bar->GetFrameHook()->IsDwmEnabled();
}

BOOL SysThemeHasVisibleQuickAccess(CXTPRibbonBar* bar)
{
    // A quick-access toolbar that is hidden or placed below the ribbon never counts as shown in
    // the caption.
    if (!bar->IsQuickAccessVisible() || bar->IsQuickAccessBelowRibbon())
        return FALSE;
    CXTPControls* commands = bar->GetQuickAccessControls();
    // A null collection makes the loop body never run, so the result is FALSE.
    for (int i = 0; commands && i < commands->GetCount(); ++i) {
        // Null entries are skipped, and one visible command is enough to return TRUE.
        if (commands->GetAt(i) && commands->GetAt(i)->IsVisible())
            return TRUE;
    }
    return FALSE;
}

// Selects a GDI object for the life of the scope.
class SysThemeScopedSelect {
public:
    // A null object selects nothing. Otherwise the previously selected object is kept so that it
    // can be restored. If SelectObject fails it returns null, and the destructor then restores
    // nothing.
    SysThemeScopedSelect(HDC dc, HGDIOBJ object) : m_dc(dc), m_old(object ? ::SelectObject(dc, object) : nullptr) {}
    ~SysThemeScopedSelect()
    {
        if (m_old)
            ::SelectObject(m_dc, m_old);
    }
    SysThemeScopedSelect(const SysThemeScopedSelect&) = delete;
    SysThemeScopedSelect& operator=(const SysThemeScopedSelect&) = delete;

private:
    HDC m_dc;
    HGDIOBJ m_old;
};

// A solid pen and brush of one colour, selected for the life of the scope.
class SysThemeSolidTools {
public:
    // Members are initialised in declaration order, not in the order of this list. The pen and
    // brush are created first, the Deleters take their handles next, and only then are the two
    // selected into the DC.
    SysThemeSolidTools(HDC dc, COLORREF color)
        : m_pen(::CreatePen(PS_SOLID, 1, color)), m_brush(::CreateSolidBrush(color)), m_selectPen(dc, m_pen),
          m_selectBrush(dc, m_brush)
    {
    }
    SysThemeSolidTools(const SysThemeSolidTools&) = delete;
    SysThemeSolidTools& operator=(const SysThemeSolidTools&) = delete;

private:
    // Members go in reverse order: the selections are undone before the objects are deleted.
    struct Deleter {
        HGDIOBJ object;
        // A null handle, from a failed creation, is not deleted. The matching SysThemeScopedSelect
        // also skipped selecting it.
        ~Deleter()
        {
            if (object)
                ::DeleteObject(object);
        }
    };
    HPEN m_pen;
    HBRUSH m_brush;
    // This reads m_pen, which is already initialised because it is declared above.
    Deleter m_deletePen{m_pen};
    Deleter m_deleteBrush{m_brush};
    SysThemeScopedSelect m_selectPen;
    SysThemeScopedSelect m_selectBrush;
};

void SysThemeTriangle(HDC dc, POINT a, POINT b, POINT c, COLORREF color)
{
    // The pen and brush share one colour, so the outline and the fill of the triangle match. Both
    // are deselected and deleted when the function returns.
    SysThemeSolidTools tools(dc, color);
    const POINT points[] = {a, b, c};
    ::Polygon(dc, points, 3);
}

// Draws with whichever pen is selected in the DC. Callers select one first with
// SysThemeSolidTools.
void SysThemePolyline(HDC dc, std::initializer_list<POINT> points)
{
    ::Polyline(dc, points.begin(), static_cast<int>(points.size()));
}

// A quick-access button (customize or more) on the toolbar face of its state; its glyph is drawn
// twice, in the highlight colour one pixel down as a relief and in the button-text colour over it:
// glyph(dc, centre, colour).
template <class Glyph>
void SysThemeQuickAccessButton(CXTPPaintManager* paintManager, CDC* dc, CXTPControl* control, Glyph glyph)
{
    const CRect rc = control->GetRect();
    const SysThemeControlState state = SysThemeStateOf(control);
    // Without a paint manager there is no button face, and only the glyph is drawn.
    if (paintManager)
        paintManager->DrawRectangle(dc, rc, state.hot, state.pressed, state.enabled, state.checked, state.popupOpen,
                                    xtpBarTypeNormal, xtpBarTop);
    // Pass 0 draws in the highlight colour one pixel down. Pass 1 draws in the text colour at the
    // centre and comes later, so it covers the relief wherever the two overlap.
    const COLORREF colors[] = {SysThemeColor(COLOR_BTNHIGHLIGHT), SysThemeColor(COLOR_BTNTEXT)};
    for (int pass = 0; pass < 2; ++pass)
        glyph(dc->GetSafeHdc(), CPoint(rc.CenterPoint().x, rc.CenterPoint().y + (pass == 0 ? 1 : 0)), colors[pass]);
}

}    // namespace

// ---- construction and metrics --------------------------------------------------------------------

CXTPRibbonSystemTheme::CXTPRibbonSystemTheme(CXTPPaintManager* owner)
    : CXTPRibbonPaintManager(owner), m_pMarkupContext(CreateMarkupContext(nullptr))
{
}

CXTPRibbonSystemTheme::~CXTPRibbonSystemTheme()
{
    // Releases the context made in the constructor.
    ReleaseMarkupContext(&m_pMarkupContext);
}

void CXTPRibbonSystemTheme::RefreshMetrics()
{
    // The base class runs first so that the system-colour values set below are the ones that
    // remain.
    CXTPRibbonPaintManager::RefreshMetrics();

    m_clrRibbonFace = SysThemeColor(COLOR_BTNFACE);
    m_clrMinimizedFrameEdgeShadow = SysThemeColor(COLOR_BTNSHADOW);
    m_clrRecentFileListEdgeShadow = SysThemeColor(COLOR_BTNSHADOW);
    m_clrMinimizedFrameEdgeHighLight = SysThemeColor(COLOR_BTNHIGHLIGHT);
    m_clrRecentFileListEdgeHighLight = SysThemeColor(COLOR_BTNHIGHLIGHT);
    m_clrGroupCaptionText = SysThemeColor(COLOR_BTNTEXT);
    m_clrTabNormalText = SysThemeColor(COLOR_BTNTEXT);
    m_clrTabHighlightText = SysThemeColor(COLOR_BTNTEXT);
    m_clrTabSelectedText = SysThemeColor(COLOR_BTNTEXT);
    m_nGroupSpacing = 2;
    m_bFlatFrame = 0;
}

// ---- documents -----------------------------------------------------------------------------------

void CXTPRibbonSystemTheme::RenderMarkup(CDC* dc, CRect rect, const wchar_t* markup)
{
    // A null DC, null document, empty rectangle or a markup context that failed to be created
    // makes the call draw nothing.
    if (!dc || !markup || !m_pMarkupContext || rect.IsRectEmpty())
        return;
    // Parsed at every draw: a document binds the system colours as they are when it is parsed.
    CXTPMarkupUIElement* element = ParseMarkupText(m_pMarkupContext, markup);
    // A document that fails to parse draws nothing.
    if (!element)
        return;
    RenderMarkupElement(element, dc->GetSafeHdc(), &rect);
    // The element is released after every draw; nothing is kept from one call to the next.
    ReleaseMarkupElement(&element);
}

// ---- the bar -------------------------------------------------------------------------------------

void CXTPRibbonSystemTheme::FillRibbonGroupsArea(CDC* dc, CRect rect, int)
{
    // One look for every tab: context colours show only on the tabs and headers.
    if (!dc || rect.IsRectEmpty())
        return;
    RenderMarkup(dc, rect, kSysThemeGroupsArea);
}

void CXTPRibbonSystemTheme::FillRibbonBar(CDC* dc, CXTPRibbonBar* bar)
{
    if (!dc || !bar)
        return;
    CRect client;
    bar->GetClientRect(&client);
    const CRect tabRow = GetTabRowRect(bar);
    // The face colour fills from the tab row's top down to the client bottom. The rows above it,
    // the caption, are left to the caption painters.
    dc->FillSolidRect(CRect(client.left, tabRow.top, client.right, client.bottom), m_clrRibbonFace);

    const COLORREF shadow = SysThemeColor(COLOR_BTNSHADOW);
    if (bar->IsQuickAccessBelowRibbon()) {
        const CRect quick = bar->GetQuickAccessRect();
        // Draw3dRect with the same colour on both sides gives a plain one-pixel outline.
        dc->Draw3dRect(quick, shadow, shadow);
    }
    // With the groups hidden and the quick-access toolbar not below, the bar ends in a shadow line
    // over a highlight line. For a client bottom of 100, the shadow fills row 98 and the highlight
    // fills row 99.
    if (!bar->IsGroupsVisible() && !bar->IsQuickAccessBelowRibbon()) {
        dc->FillSolidRect(CRect(client.left, client.bottom - 2, client.right, client.bottom - 1), shadow);
        dc->FillSolidRect(CRect(client.left, client.bottom - 1, client.right, client.bottom),
                          SysThemeColor(COLOR_BTNHIGHLIGHT));
    }
}

void CXTPRibbonSystemTheme::FillGroupPopupToolBar(CDC* dc, int, CXTPCommandBar* popupBar)
{
    if (!dc || !popupBar)
        return;
    CRect client;
    popupBar->GetClientRect(&client);
    // The popup of a collapsed group gets the flat ribbon face over its whole client area.
    dc->FillSolidRect(client, m_clrRibbonFace);
}

// ---- tabs ----------------------------------------------------------------------------------------

void CXTPRibbonSystemTheme::DrawRibbonTab(CDC* dc, CXTPRibbonTab* tab)
{
    if (!dc || !tab)
        return;
    // Context-coloured tabs keep the base painter's look.
    if (tab->GetContextColor() != 0) {
        CXTPRibbonPaintManager::DrawRibbonTab(dc, tab);
        return;
    }
    const XTPRibbonTabPaintState state = GetTabState(tab);
    // A tab whose state calls for no face draws nothing here.
    if (!XTPRibbonTabHasFace(state))
        return;
    // The order of choice is: selected and focused, then selected and hot, then selected. Any
    // other tab with a face falls back to the hot document.
    const wchar_t* document = kSysThemeTabHot;
    if (state.selected && state.focused)
        document = kSysThemeTabSelectedFocused;
    else if (state.selected && state.hot)
        document = kSysThemeTabSelectedHot;
    else if (state.selected)
        document = kSysThemeTabSelected;
    CXTPTabManager* strip = tab->GetTabManager();
    // A tab with no tab manager passes position 0, so it is rendered upright, directly into the
    // DC.
    RenderTabMarkup(dc, tab->GetRect(), document, strip ? strip->GetPosition() : 0);
}

// The documents of the tabs are drawn for a strip on top, open towards the client area below. On a
// strip at another position the same figure is turned so that its open side faces the client: it
// is rendered upright into a bitmap over what the target holds there (turned upright too), and the
// pixels are turned back into place (left: mirrored across the diagonal, the top edge becoming the
// left edge; bottom: flipped top to bottom; right: a quarter turn clockwise).
void CXTPRibbonSystemTheme::RenderTabMarkup(CDC* dc, CRect rect, const wchar_t* markup, int position)
{
    // Positions outside 1..3 need no turning, and the document is rendered straight into the
    // rectangle.
    if (position < 1 || position > 3) {
        RenderMarkup(dc, rect, markup);
        return;
    }
    const int width = rect.Width();
    const int height = rect.Height();
    if (width <= 0 || height <= 0 || !dc)
        return;
    // The tab strip's painter keeps the figures the same way: its turn of the pixels is this one.
    const CSize uprightSize = tabpaint::UprightSize(rect, position);
    tabpaint::OffscreenDib target(width, height);
    tabpaint::OffscreenDib upright(uprightSize.cx, uprightSize.cy);
    // If either bitmap could not be made, nothing is drawn at all.
    if (!target.Valid() || !upright.Valid())
        return;
    ::BitBlt(target.DC(), 0, 0, width, height, dc->GetSafeHdc(), rect.left, rect.top, SRCCOPY);
    // The upright bitmap receives the backdrop turned upright, so the document is drawn over the
    // pixels that will lie under it once it is turned back.
    tabpaint::UnturnPixels(target, upright, position);
    {
        // The block ends uprightDc's life before TurnPixels reads the upright bitmap's pixels.
        tabpaint::BorrowedDC uprightDc(upright.DC());
        RenderMarkup(uprightDc.get(), CRect(0, 0, uprightSize.cx, uprightSize.cy), markup);
    }
    tabpaint::TurnPixels(upright, target, position);
    ::BitBlt(dc->GetSafeHdc(), rect.left, rect.top, width, height, target.DC(), 0, 0, SRCCOPY);
}

// ---- groups --------------------------------------------------------------------------------------

void CXTPRibbonSystemTheme::DrawGroupCaptionText(CDC* dc, CXTPRibbonGroup* group)
{
    // The dc and group must be non-null; DrawGroup checks both before calling.
    const CRect rc = group->GetRect();
    CString text = group->GetCaption();
    CXTPPaintManager::StripCaptionAmpersands(text);
    // The text sits in the caption band, raised by one pixel and inset by two on every side. For a
    // group bottom of 100 and a caption height of 20, the band 80..100 becomes 79..99, and then
    // 81..97 vertically.
    CRect textRect(rc.left, rc.bottom - m_nGroupCaptionHeight, rc.right, rc.bottom);
    textRect.OffsetRect(0, -1);
    textRect.DeflateRect(2, 2);
    if (group->HasOptionButton())
        textRect.right -= m_nGroupCaptionHeight + 1;
    HDC hdc = dc->GetSafeHdc();
    SysThemeScopedSelect font(hdc, m_fontRibbon.GetSafeHandle());
    // The text colour and background mode are restored by hand after drawing. The font is restored
    // when the scope ends, which is after those two.
    const COLORREF oldColor = ::SetTextColor(hdc, m_clrGroupCaptionText);
    const int oldMode = ::SetBkMode(hdc, TRANSPARENT);
    ::DrawTextW(hdc, text, text.GetLength(), &textRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    ::SetBkMode(hdc, oldMode);
    ::SetTextColor(hdc, oldColor);
}

void CXTPRibbonSystemTheme::DrawGroup(CDC* dc, CXTPRibbonGroup* group)
{
    // A collapsed group shows only its popup button, which draws itself.
    if (!dc || !group || group->IsReduced())
        return;
    const CRect rc = group->GetRect();
    const CRect caption(rc.left, rc.bottom - m_nGroupCaptionHeight, rc.right, rc.bottom);
    // On a hot group, the overlay comes after the caption band so that the inner light edge stays
    // visible along the bottom.
    if (group->IsHot()) {
        RenderMarkup(dc, rc, kSysThemeGroupHot);
        RenderMarkup(dc, caption, kSysThemeGroupCaptionHot);
        RenderMarkup(dc, rc, kSysThemeGroupHotOverlay);
    } else {
        RenderMarkup(dc, rc, kSysThemeGroupNormal);
        RenderMarkup(dc, caption, kSysThemeGroupCaption);
    }
    // The caption text goes last, over whichever band was drawn.
    DrawGroupCaptionText(dc, group);
}

CSize CXTPRibbonSystemTheme::DrawGroupPopupButton(CDC* dc, CXTPControl* control, CXTPRibbonGroup* group, BOOL draw)
{
    // The size is worked out before any checks, so a call with draw FALSE, or with null arguments,
    // still returns it. Without a paint manager, a text height of 0 is used.
    const SIZE size = XTPRibbonGroupPopupButtonSize(m_pPaintManager ? m_pPaintManager->GetTextHeight() : 0,
                                                    GetControlHeight());
    if (!draw || !dc || !control)
        return CSize(size.cx, size.cy);

    // On the quick-access toolbar the button is an ordinary command.
    CXTPRibbonBar* ribbon = group ? group->GetRibbonBar() : dynamic_cast<CXTPRibbonBar*>(control->GetParent());
    // A button with no group counts as quick access. Otherwise the control must belong to the
    // ribbon's quick-access collection, compared by pointer.
    const BOOL onQuickAccess = !group || (ribbon && ribbon->GetQuickAccessControls() &&
                                          control->GetControls() == static_cast<CXTPControls*>(ribbon->GetQuickAccessControls()));
    if (onQuickAccess) {
        if (m_pPaintManager) {
            // On the quick-access toolbar, the paint manager draws the button like any other
            // command, and no markup face is used.
            m_pPaintManager->DrawControlEntry(dc, control);
            m_pPaintManager->DrawControlOnBar(dc, control, TRUE);
        }
        return CSize(size.cx, size.cy);
    }

    const CRect rc = control->GetRect();
    const SysThemeControlState state = SysThemeStateOf(control);
    // The order of choice is: popup open, then hot, then normal.
    RenderMarkup(dc, rc, state.popupOpen ? kSysThemeGroupButtonOpen : state.hot ? kSysThemeGroupButtonHot
                                                                                : kSysThemeGroupButtonNormal);

    // The group's own icon near the top (a small one lower, where no plate image is), the caption below.
    CXTPImageManager* images = control->ResolveImageManager();
    const int iconId = group->GetIconId();
    // Icon ids of zero or below mean no icon. The lookup asks for the 32-pixel size.
    CXTPImageManagerIcon* icon = images && iconId > 0 ? images->LookupIcon(static_cast<UINT>(iconId), 32) : nullptr;
    if (icon) {
        const CSize iconSize(icon->GetWidth(), icon->GetHeight());
        // An icon 16 pixels wide is placed 9 pixels below the top, and an icon 32 wide is placed 4
        // pixels below it.
        const int top = iconSize.cx < kSysThemeSmallGroupIcon ? rc.top + 9 : rc.top + 4;
        // The icon is centred horizontally and drawn at its own size.
        icon->Draw(dc->GetSafeHdc(), rc.CenterPoint().x - iconSize.cx / 2, top, icon->GetNormalImage(), iconSize.cx,
                   iconSize.cy);
    }
    if (m_pPaintManager) {
        HDC hdc = dc->GetSafeHdc();
        CFont* font = m_pPaintManager->GetControlFont(control);
        // A null font selects nothing, and the DC's current font is used.
        SysThemeScopedSelect selectFont(hdc, font ? font->GetSafeHandle() : nullptr);
        const COLORREF oldColor = ::SetTextColor(hdc, m_pPaintManager->GetControlTextColor(control));
        const int oldMode = ::SetBkMode(hdc, TRANSPARENT);
        // The caption box starts 38 pixels below the button's top and is inset by two pixels at
        // each side.
        m_pPaintManager->DrawTwoLineCaption(dc, control, CRect(rc.left + 2, rc.top + 38, rc.right - 2, rc.bottom), TRUE,
                                            FALSE, TRUE);
        ::SetBkMode(hdc, oldMode);
        ::SetTextColor(hdc, oldColor);
    }
    return CSize(size.cx, size.cy);
}

CSize CXTPRibbonSystemTheme::DrawGroupOptionButton(CDC* dc, CXTPControl* control, BOOL draw)
{
    // The size is fixed and does not depend on the font or the control.
    const CSize size(kSysThemeOptionButtonWidth, kSysThemeOptionButtonHeight);
    if (!draw || !dc || !control)
        return size;
    const CRect rc = control->GetRect();
    if (m_pPaintManager) {
        const SysThemeControlState state = SysThemeStateOf(control);
        // Checked and popup-open are always passed as FALSE, so the face shows only the hot,
        // pressed and enabled states.
        m_pPaintManager->DrawRectangle(dc, rc, state.hot, state.pressed, state.enabled, FALSE, FALSE, xtpBarTypeNormal,
                                       xtpBarTop);
    }
    // The dialog-launcher glyph: a corner with an arrow into it, black with a white relief.
    HDC hdc = dc->GetSafeHdc();
    // The glyph spans about seven pixels from x, y. For a 15 by 14 rectangle at the origin, x =
    // (15-6)/2 = 4 and y = (14-8)/2 = 3.
    const int x = (rc.left + rc.right - 6) / 2;
    const int y = (rc.top + rc.bottom - 8) / 2;
    {
        SysThemeSolidTools black(hdc, RGB(0, 0, 0));
        SysThemePolyline(hdc, {{x, y + 5}, {x, y}, {x + 6, y}});
        SysThemePolyline(hdc, {{x + 3, y + 3}, {x + 7, y + 7}});
        const POINT arrow[] = {{x + 3, y + 6}, {x + 6, y + 3}, {x + 6, y + 6}};
        ::Polygon(hdc, arrow, 3);
    }
    // The white relief is drawn after the black lines, with each line one pixel off from its black
    // counterpart.
    SysThemeSolidTools white(hdc, RGB(255, 255, 255));
    SysThemePolyline(hdc, {{x + 1, y + 5}, {x + 1, y + 1}, {x + 6, y + 1}});
    SysThemePolyline(hdc, {{x + 4, y + 7}, {x + 7, y + 7}, {x + 7, y + 2}});
    ::SetPixel(hdc, x + 4, y + 3, RGB(255, 255, 255));
    return size;
}

BOOL CXTPRibbonSystemTheme::DrawControlGroupingBackground(CDC* dc, CXTPControl* control)
{
    XTPRibbonGroupingPiece piece = xtpRibbonGroupingSingle;
    // A control with a nonzero selection state, or one that GetControlGroupingPiece does not
    // report as part of a grouping, gets no grouped face here.
    if (!dc || !control || control->GetSelectionState() != 0 || !GetControlGroupingPiece(control, &piece))
        return FALSE;
    const wchar_t* document = kSysThemeGroupedSingle;
    // Any piece that is not left, right or center uses the single face.
    switch (piece) {
    case xtpRibbonGroupingLeft:
        document = kSysThemeGroupedLeft;
        break;
    case xtpRibbonGroupingRight:
        document = kSysThemeGroupedRight;
        break;
    case xtpRibbonGroupingCenter:
        document = kSysThemeGroupedCenter;
        break;
    default:
        break;
    }
    RenderMarkup(dc, control->GetRect(), document);
    return FALSE;
}

void CXTPRibbonSystemTheme::DrawGroupsScrollButton(CDC* dc, CXTPControl* control, BOOL left)
{
    if (!dc || !control)
        return;
    const CRect rc = control->GetRect();
    RenderMarkup(dc, rc, left ? kSysThemeScrollLeft : kSysThemeScrollRight);
    const int cx = rc.CenterPoint().x;
    // For a face from y 0 to 24, the centre is at 12, so cy is 11.
    const int cy = rc.CenterPoint().y - 1;    // centred on the face, above its two-pixel foot
    // The left arrow's tip lies at cx-2, with its base at cx+1 running from cy-3 to cy+3. The
    // right arrow mirrors it about cx.
    if (left)
        SysThemeTriangle(dc->GetSafeHdc(), {cx + 1, cy - 3}, {cx - 2, cy}, {cx + 1, cy + 3}, SysThemeColor(COLOR_BTNTEXT));
    else
        SysThemeTriangle(dc->GetSafeHdc(), {cx - 1, cy - 3}, {cx + 2, cy}, {cx - 1, cy + 3}, SysThemeColor(COLOR_BTNTEXT));
}

// ---- caption -------------------------------------------------------------------------------------

void CXTPRibbonSystemTheme::DrawCaptionBackground(CDC* dc, CRect rect, BOOL active)
{
    RenderMarkup(dc, rect, active ? kSysThemeCaptionActive : kSysThemeCaptionInactive);
}

void CXTPRibbonSystemTheme::DrawQuickAccessShape(CDC* dc, CXTPRibbonBar* bar, int top, int bottom)
{
    const CRect quick = bar->GetQuickAccessRect();
    // The shape begins 14 pixels left of the quick-access rectangle and ends 3 pixels short of its
    // right edge, between the top and bottom the caller passes.
    const CRect shape(quick.left - kSysThemeQuickShapeLeft, top, quick.right - kSysThemeQuickShapeRight, bottom);
    const int w = shape.Width();
    // The drawn band's height comes from the quick-access height minus 4, whatever the top and
    // bottom passed in.
    const int h = bar->GetQuickAccessHeight() - 4;
    if (w <= 0 || h <= 0)
        return;
    // Each rounded end curves out to half the band's height.
    const int r = h / 2;
    // The buffer holds the format's own length plus 160 characters, room for the fourteen numbers
    // that replace its %i fields.
    wchar_t document[sizeof(kSysThemeQuickShapeFormat) / sizeof(wchar_t) + 160];
    // For w = 100 and a quick-access height of 26, h = 22 and r = 11. The path becomes M0 0 S 11 0
    // 11 22 L 89 22 S 100 22 100 11 l 0 0 S 100 0 89 0 Z.
    std::swprintf(document, sizeof(document) / sizeof(document[0]), kSysThemeQuickShapeFormat, r, 0, r, h, w - r, h, w,
                  h, w, r, w, 0, w - r, 0);
    RenderMarkup(dc, shape, document);
}

void CXTPRibbonSystemTheme::DrawRibbonFrameCaption(CDC* dc, CXTPRibbonBar* bar, BOOL active)
{
    if (!dc || !bar)
        return;
    // On a glass frame, the base painter draws the whole caption.
    if (SysThemeFrameOnGlass(bar)) {
        CXTPRibbonPaintManager::DrawRibbonFrameCaption(dc, bar, active);
        return;
    }
    const CRect caption = bar->GetCaptionRect();
    DrawCaptionBackground(dc, caption, active);

    // The shape starts 4 pixels below the quick-access rectangle's top.
    if (SysThemeHasVisibleQuickAccess(bar)) {
        const int top = bar->GetQuickAccessRect().top;
        DrawQuickAccessShape(dc, bar, top + 4, top + bar->GetQuickAccessHeight());
    }
    CWnd* frameWindow = SysThemeFrameWindow(bar);
    // Without a system button, the frame's small icon is drawn 10 pixels in from the caption's
    // left edge and centred vertically. For a caption 30 high and an icon 16 high, it sits 7
    // pixels down.
    if (!bar->GetSystemButton()) {
        const int cx = ::GetSystemMetrics(SM_CXSMICON);
        const int cy = ::GetSystemMetrics(SM_CYSMICON);
        const int x = caption.left + 10;
        const int y = caption.top + (caption.Height() - cy) / 2;
        if (HICON icon = CXTPFramePaintManager::GetFrameSmallIcon(frameWindow))
            DrawIcon(dc, bar, CRect(x, y, x + cx, y + cy), icon);
    }
    // The context headers go after the icon and before the title.
    DrawContextHeaders(dc, bar, bar->GetContextHeaders());

    CXTPFramePaintManager* framePainter = m_pPaintManager ? m_pPaintManager->GetFramePaintManager() : nullptr;
    const CString& title = bar->GetLayoutTitle();
    // With no frame painter or an empty title, drawing stops after the headers.
    if (!framePainter || title.IsEmpty())
        return;
    HDC hdc = dc->GetSafeHdc();
    SysThemeScopedSelect font(hdc, framePainter->GetCaptionFont()->GetSafeHandle());
    CRect text = bar->GetCaptionTextRect();
    SIZE extent{};
    ::GetTextExtentPoint32W(hdc, title, title.GetLength(), &extent);
    // A title narrower than its box is centred. For a box 400 wide and text 100 wide, the left
    // edge moves right by 150. A wider title keeps the left edge.
    if (extent.cx < text.Width())
        text.left += (text.Width() - extent.cx) / 2;
    CXTPFrameSkinHook* hook = bar->GetFrameHook();
    // In a maximised window the title is lowered by half the frame border.
    if (hook && frameWindow && frameWindow->GetSafeHwnd() && ::IsZoomed(frameWindow->GetSafeHwnd()))
        text.top += hook->GetFrameBorder() / 2;
    framePainter->DrawFrameCaptionText(dc, text, frameWindow, active);
}

void CXTPRibbonSystemTheme::DrawRibbonCaptionArea(CDC* dc, CXTPRibbonBar* bar)
{
    if (!dc || !bar)
        return;
    CRect caption = bar->GetCaptionRect();
    // The caption rectangle is extended one pixel upward and always drawn in the active colours.
    caption.top -= 1;
    DrawCaptionBackground(dc, caption, TRUE);
    if (SysThemeHasVisibleQuickAccess(bar)) {
        const CRect strip = bar->GetCaptionRect();
        // The shape runs from 2 pixels below the strip's top to 2 pixels above top plus the
        // quick-access height.
        DrawQuickAccessShape(dc, bar, strip.top + 2, strip.top + bar->GetQuickAccessHeight() - 2);
    }
    DrawContextHeaders(dc, bar, bar->GetContextHeaders());
}

// ---- system button, quick access and popups ------------------------------------------------------

void CXTPRibbonSystemTheme::DrawSystemButton(CDC* dc, CXTPControl* control, CRect rect)
{
    if (!dc || !control)
        return;
    // The parent may not be a ribbon; then bar is null and the button is not drawn round.
    CXTPRibbonBar* bar = dynamic_cast<CXTPRibbonBar*>(control->GetParent());
    // (round by the button's effective style, as the layout places it: a custom style makes it plain)
    const BOOL round = bar && (bar->GetFrameHook() || bar->IsCaptionVisible()) && bar->IsTabsVisible() &&
                       control->GetEffectiveStyle() == xtpButtonAutomatic;
    // A button that is not round is drawn by the paint manager as an ordinary control on the bar.
    if (!round) {
        if (m_pPaintManager)
            m_pPaintManager->DrawControlOnBar(dc, control, TRUE);
        return;
    }
    CXTPImageManagerIcon* icon = control->GetIcon(32);
    // An icon wider than 32 pixels replaces the whole figure. It is centred in the rectangle at
    // its own size, with no markup behind it.
    if (icon && icon->GetWidth() > 32) {
        const int x = rect.left + (rect.Width() - icon->GetWidth()) / 2;
        const int y = rect.top + (rect.Height() - icon->GetHeight()) / 2;
        icon->Draw(dc->GetSafeHdc(), x, y, icon->GetNormalImage(), icon->GetWidth(), icon->GetHeight());
        return;
    }
    // A button that starts above its bar (over the frame's caption) is drawn lower, as far as it is
    // cut. Its own place on the bar decides: drawn again in its menu, the rectangle given starts
    // above the menu, where the button is not cut at all.
    if (control->GetRect().top < 0)
        rect.OffsetRect(0, -control->GetRect().top);
    const SysThemeControlState state = SysThemeStateOf(control);
    const CPoint centre = rect.CenterPoint();
    // For a rectangle of 46 by 45 at the origin, the centre is (23, 22), and the figure's
    // rectangle is 0,0 to 46,45.
    const CRect button(centre.x - kSysThemeSystemButtonWidth / 2, centre.y - kSysThemeSystemButtonHeight / 2,
                       centre.x - kSysThemeSystemButtonWidth / 2 + kSysThemeSystemButtonWidth,
                       centre.y - kSysThemeSystemButtonHeight / 2 + kSysThemeSystemButtonHeight);
    // The order of choice is: popup open, then hot, then normal.
    RenderMarkup(dc, button, state.popupOpen ? kSysThemeSystemButtonOpen
                             : state.hot     ? kSysThemeSystemButtonHot
                                             : kSysThemeSystemButtonNormal);
    // For that same rectangle, the 32-pixel icon goes at x = (46-33)/2 = 6 and y = (45-31)/2 = 7.
    const int x = (rect.left + rect.right - 33) / 2;
    const int y = (rect.top + rect.bottom - 31) / 2;
    // Without a 32-pixel icon of its own, the frame window's large icon is drawn in the same
    // place.
    if (icon)
        icon->Draw(dc->GetSafeHdc(), x, y, icon->GetNormalImage(), 32, 32);
    else if (HICON frameIcon = CXTPFramePaintManager::GetFrameLargeIcon(SysThemeFrameWindow(bar)))
        ::DrawIconEx(dc->GetSafeHdc(), x, y, frameIcon, 32, 32, 0, nullptr, DI_NORMAL);
}

void CXTPRibbonSystemTheme::DrawQuickAccessCustomizeButton(CDC* dc, CXTPControl* control)
{
    if (!dc || !control)
        return;
    // a bar over a down arrow
    SysThemeQuickAccessButton(m_pPaintManager, dc, control, [dc](HDC hdc, CPoint c, COLORREF color) {
        // A five-pixel bar three rows above the centre, with a small downward triangle starting at
        // the centre row.
        dc->FillSolidRect(CRect(c.x - 2, c.y - 3, c.x + 3, c.y - 2), color);
        SysThemeTriangle(hdc, {c.x - 2, c.y}, {c.x + 2, c.y}, {c.x, c.y + 2}, color);
    });
}

void CXTPRibbonSystemTheme::DrawQuickAccessMoreButton(CDC* dc, CXTPControl* control)
{
    if (!dc || !control)
        return;
    // a chevron of two small triangles
    SysThemeQuickAccessButton(m_pPaintManager, dc, control, [](HDC hdc, CPoint c, COLORREF color) {
        // Two right-pointing triangles side by side, each five pixels tall.
        SysThemeTriangle(hdc, {c.x - 3, c.y - 2}, {c.x - 1, c.y}, {c.x - 3, c.y + 2}, color);
        SysThemeTriangle(hdc, {c.x + 1, c.y - 2}, {c.x + 3, c.y}, {c.x + 1, c.y + 2}, color);
    });
}

void CXTPRibbonSystemTheme::FillMorePopupToolBarFrame(CDC* dc, CXTPCommandBar* popupBar)
{
    if (!dc || !popupBar)
        return;
    CRect client;
    popupBar->GetClientRect(&client);
    dc->FillSolidRect(client, m_clrRibbonFace);
    const COLORREF edge = SysThemeColor(COLOR_BTNSHADOW);
    // The same colour on both sides gives a plain one-pixel outline around the popup.
    dc->Draw3dRect(client, edge, edge);
}

void CXTPRibbonSystemTheme::FillSystemPopupBar(CDC* dc, CXTPPopupBar* popupBar)
{
    if (!dc || !popupBar)
        return;
    CRect client;
    popupBar->GetClientRect(&client);
    // The popup's frame, its bands and its content area all come from one document rendered over
    // the client area.
    RenderMarkup(dc, client, kSysThemeSystemPopup);

    // The system button overlaps the popup's top (on any ribbon with a caption, skinned frame or
    // not): drawn again there, so that the popup does not cut it in half.
    CXTPControl* parent = popupBar->GetParentControl();
    // The popup is treated as the system popup only when its parent control is that ribbon's
    // system button.
    CXTPRibbonBar* ribbon = parent ? dynamic_cast<CXTPRibbonBar*>(parent->GetParent()) : nullptr;
    if (ribbon && ribbon->GetSystemButton() == parent && ribbon->GetSafeHwnd() && popupBar->GetSafeHwnd()) {
        CRect button = parent->GetRect();
        ::MapWindowPoints(ribbon->GetSafeHwnd(), popupBar->GetSafeHwnd(), reinterpret_cast<POINT*>(&button), 2);
        CRect common;
        // The button is drawn again only where it overlaps the popup's client area.
        if (common.IntersectRect(button, client))
            DrawSystemButton(dc, parent, button);
    }

    // The recent-file list: the first control that begins a group.
    CXTPControls* controls = popupBar->GetControls();
    // Only the first control that begins a group is filled; the loop stops there.
    for (int i = 0; controls && i < controls->GetCount(); ++i) {
        CXTPControl* control = controls->GetAt(i);
        if (control && control->GetBeginGroup()) {
            dc->FillSolidRect(control->GetRect(), SysThemeColor(30));
            break;
        }
    }
}

void CXTPRibbonSystemTheme::DrawSystemPopupBarButton(CDC* dc, CXTPControl* control)
{
    if (!dc || !control)
        return;
    // A nonzero selection state picks the hot face. The paint manager then draws the control's
    // content over that face.
    RenderMarkup(dc, control->GetRect(),
                 control->GetSelectionState() != 0 ? kSysThemePopupButtonHot : kSysThemePopupButtonNormal);
    if (m_pPaintManager)
        m_pPaintManager->DrawControlOnBar(dc, control, TRUE);
}

#undef SYSTHEME_VERTICAL
#undef SYSTHEME_STOP
#undef SYSTHEME_BRUSH
#undef SYSTHEME_COLOR
