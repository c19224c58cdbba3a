/*
 * Implements push-button behaviour: a base class tracks press, hover and click, and a push button
 * lays out and draws its face. A press arms the button through m_bPushed and captures the mouse.
 * Leaving and re-entering while armed only toggles IsPressed. Releasing the mouse disarms the
 * button and raises the bubbling Click event only when the pointer is still inside
 * (m_bMouseInside). The push button pads its content by a face margin, shifts it one pixel when
 * pressed on classic or coloured faces, and paints either the visual-style face or 3D edges
 * derived from its background.
 */
#include "toolkit/markup/XTPMarkupButton.h"

#include "toolkit/foundation/XTPDrawHelpers.h"
#include "toolkit/foundation/XTPWinThemeWrapper.h"
#include "toolkit/markup/XTPMarkupBrush.h"
#include "toolkit/markup/XTPMarkupConverters.h"
#include "toolkit/markup/XTPMarkupDrawingContext.h"
#include "toolkit/markup/XTPMarkupThickness.h"
#include "toolkit/markup/XTPMarkupValues.h"

#include <algorithm>

// Only Button is creatable by tag name. The base is registered without a factory.
IMPLEMENT_MARKUPCLASS(nullptr, CXTPMarkupButtonBase, CXTPMarkupContentControl, nullptr,
                      &CXTPMarkupButtonBase::RegisterMarkupClass)
IMPLEMENT_MARKUPCLASS(L"Button", CXTPMarkupButton, CXTPMarkupButtonBase, &CreateMarkupObject<CXTPMarkupButton>,
                      nullptr)

CXTPMarkupRoutedEvent* CXTPMarkupButtonBase::m_pClickEvent = nullptr;
// Null until RegisterMarkupClass runs. The constructor forces that registration before the first
// SetValue.
CXTPMarkupDependencyProperty* CXTPMarkupButtonBase::m_pIsPressedProperty = nullptr;

namespace {

// The push-button part of the "BUTTON" visual-style class.
constexpr int kPushButtonPart = 1;

// Returns fallback when the object is null or is not a bool. The const_cast is needed only because
// the cast takes a non-const pointer.
BOOL BoolValue(const CXTPMarkupObject* object, BOOL fallback)
{
    const CXTPMarkupBool* value = MarkupDynamicCast<CXTPMarkupBool>(const_cast<CXTPMarkupObject*>(object));
    return value ? static_cast<BOOL>(*value) : fallback;
}

// One-pixel frame of a solid colour just inside rc.
void DrawSolidFrame(CXTPMarkupDrawingContext* dc, const RECT& rc, COLORREF color)
{
    // A temporary brush for one frame, released right after drawing.
    CXTPMarkupSolidColorBrush* brush = new CXTPMarkupSolidColorBrush(color);
    dc->DrawFrame(rc.left, rc.top, rc.right, rc.bottom, brush);
    brush->Release();
}

} // namespace

// ---- Button base

void CXTPMarkupButtonBase::RegisterMarkupClass()
{
    using Metadata = CXTPMarkupPropertyMetadata;
    // IsPressed defaults to false. Its flagAffectsArrange triggers a new arrange on each change,
    // which lets ArrangeOverride apply or remove the one-pixel press offset.
    CXTPMarkupType* owner = MarkupType();
    m_pClickEvent = CXTPMarkupRoutedEvent::RegisterRoutedEvent(L"Click", CXTPMarkupRoutedEvent::flagBubbling, owner);
    m_pIsPressedProperty = CXTPMarkupDependencyProperty::RegisterProperty(
        L"IsPressed", CXTPMarkupBool::MarkupType(), owner, new Metadata(MarkupFalse(), Metadata::flagAffectsArrange));
}

// The theme wrapper is owned by the button and deleted by the destructor.
CXTPMarkupButtonBase::CXTPMarkupButtonBase() : m_themeButton(new CXTPWinThemeWrapper(TRUE))
{
    // A button made in code before any context exists still needs the properties it sets here.
    CXTPMarkupType::RegisterProperties(MarkupType());
    // Buttons are focusable by default, so a press can call Focus.
    SetValue(m_pFocusableProperty, MarkupTrue());
}

CXTPMarkupButtonBase::~CXTPMarkupButtonBase()
{
    delete m_themeButton;
}

BOOL CXTPMarkupButtonBase::IsPressed() const
{
    return BoolValue(GetValue(m_pIsPressedProperty), FALSE);
}

BOOL CXTPMarkupButtonBase::IsEnabled() const
{
    return BoolValue(GetValue(m_pIsEnabledProperty), TRUE);
}

// Disabled outranks pressed, which outranks hot. A disabled button under a held press still shows
// as disabled.
CXTPMarkupButtonBase::VisualState CXTPMarkupButtonBase::GetVisualState() const
{
    if (!IsEnabled())
        return stateDisabled;
    if (IsPressed())
        return statePressed;
    if (IsMouseOver())
        return stateHot;
    return stateNormal;
}

BOOL CXTPMarkupButtonBase::IsThemed() const
{
    return m_themeButton->IsAppThemed();
}

void CXTPMarkupButtonBase::OpenButtonTheme()
{
    m_themeButton->OpenThemeData(nullptr, L"BUTTON");
}

void CXTPMarkupButtonBase::OnClick()
{
    // The event args are released after raising, so handlers that keep them must add their own
    // reference.
    CXTPMarkupRoutedEventArgs* args = new CXTPMarkupRoutedEventArgs(m_pClickEvent, this);
    RaiseEvent(args);
    args->Release();
}

// m_bPushed is the armed flag, and calls that would not change it return at once. IsPressed can
// read false while the button is armed, after the pointer leaves.
void CXTPMarkupButtonBase::SetPressed(BOOL pressed)
{
    if (pressed) {
        if (m_bPushed)
            return;
        m_bPushed = TRUE;
        SetValue(m_pIsPressedProperty, MarkupTrue());
        return;
    }
    if (!m_bPushed)
        return;
    m_bPushed = FALSE;
    SetValue(m_pIsPressedProperty, MarkupFalse());
    // While pressed, leaving did not clear the mouse-over state (the button stayed armed); if
    // the pointer is outside now, nobody else will clear it.
    if (!m_bMouseInside && IsMouseOver()) {
        SetValue(m_pIsMouseOverProperty, nullptr);
        InvalidateVisual();
    }
}

void CXTPMarkupButtonBase::OnMouseLeave(CXTPMarkupMouseEventArgs* args)
{
    m_bMouseInside = FALSE;
    if (m_bPushed) {
        // Looks released, stays armed: coming back before the release still clicks.
        SetValue(m_pIsPressedProperty, MarkupFalse());
        return;
    }
    // When not armed, the base handler updates the mouse-over state and the face is repainted.
    CXTPMarkupContentControl::OnMouseLeave(args);
    InvalidateVisual();
}

void CXTPMarkupButtonBase::OnMouseEnter(CXTPMarkupMouseEventArgs* args)
{
    m_bMouseInside = TRUE;
    // Coming back while armed shows the pressed face again without touching the hover state.
    if (m_bPushed) {
        SetValue(m_pIsPressedProperty, MarkupTrue());
        return;
    }
    CXTPMarkupContentControl::OnMouseEnter(args);
    InvalidateVisual();
}

void CXTPMarkupButtonBase::OnMouseLeftButtonDown(CXTPMarkupMouseButtonEventArgs* args)
{
    // Handled even when disabled: a disabled button still hides the press from its ancestors.
    args->SetHandled();
    // A disabled button neither takes focus nor captures the mouse.
    if (!IsEnabled())
        return;
    Focus();
    SetPressed(TRUE);
    CaptureMouse();
}

void CXTPMarkupButtonBase::OnMouseLeftButtonUp(CXTPMarkupMouseButtonEventArgs* args)
{
    // Only a release that follows a press on this button counts. Stray button-up events pass
    // through unhandled.
    if (!m_bPushed)
        return;
    // A Click handler may drop the last reference the tree held on this button (a host that
    // replaces its document); the button lives until its handler returns.
    AddRef();
    ReleaseMouseCapture();
    SetPressed(FALSE);
    // Releasing outside the button disarms it without a click.
    if (m_bMouseInside)
        OnClick();
    args->SetHandled();
    Release();
}

void CXTPMarkupButtonBase::OnLostMouseCapture(CXTPMarkupMouseEventArgs*)
{
    // Losing capture disarms the button without raising Click.
    SetPressed(FALSE);
}

// ---- Push button

CXTPMarkupButton::EdgeColors CXTPMarkupButton::EdgeColorsOf(COLORREF background)
{
    // Hue and saturation occupy the low 16 bits and luminance bits 16..23. A background of
    // luminance 200 gives a light edge of luminance 220 (200 / 2 + 120) and a shadow of 133 (200 ×
    // 2 / 3). The dark edge halves each channel of the shadow.
    const DWORD hls = RgbToHls(background);
    const DWORD hueSaturation = hls & 0xFFFF;
    const int luminance = static_cast<int>((hls >> 16) & 0xFF);
    EdgeColors colors;
    colors.light = HlsToRgb(hueSaturation | static_cast<DWORD>(luminance / 2 + 120) << 16);
    colors.shadow = HlsToRgb(hueSaturation | static_cast<DWORD>(MulDiv(luminance, 2, 3)) << 16);
    colors.dark = RGB(GetRValue(colors.shadow) / 2, GetGValue(colors.shadow) / 2, GetBValue(colors.shadow) / 2);
    return colors;
}

SIZE CXTPMarkupButton::MeasureOverride(CXTPMarkupDrawingContext* dc, int availableWidth, int availableHeight)
{
    OpenButtonTheme();
    const CXTPMarkupThickness* padding = MarkupDynamicCast<CXTPMarkupThickness>(GetValue(m_pPaddingProperty));
    // Room for the face margin on each side, plus the padding, with lengths clamped so that large
    // thickness values cannot overflow.
    int extraWidth = 2 * kFaceMargin;
    int extraHeight = 2 * kFaceMargin;
    if (padding) {
        extraWidth = MarkupClampLength(static_cast<long long>(extraWidth) + padding->GetLeft() + padding->GetRight());
        extraHeight = MarkupClampLength(static_cast<long long>(extraHeight) + padding->GetTop() + padding->GetBottom());
    }
    CXTPMarkupUIElement* content = GetContent();
    if (!content)
        return SIZE{extraWidth, extraHeight};
    // The content is offered what remains after the extra space, and its desired size grows by the
    // same amount.
    content->Measure(dc, MarkupRemainingLength(availableWidth, extraWidth),
                     MarkupRemainingLength(availableHeight, extraHeight));
    const SIZE desired = content->GetDesiredSize();
    return SIZE{MarkupAddLengths(desired.cx, extraWidth), MarkupAddLengths(desired.cy, extraHeight)};
}

SIZE CXTPMarkupButton::ArrangeOverride(int finalWidth, int finalHeight)
{
    CXTPMarkupUIElement* content = GetContent();
    if (!content)
        return SIZE{finalWidth, finalHeight};
    RECT rc = {0, 0, finalWidth, finalHeight};
    // Classic and coloured faces sink when pressed; the visual style draws its own pressed face.
    if (IsPressed() && (!IsThemed() || GetValue(m_pBackgroundProperty)))
        OffsetRect(&rc, 1, 1);
    rc = MarkupDeflateRect(rc, MarkupDynamicCast<CXTPMarkupThickness>(GetValue(m_pPaddingProperty)));
    CXTPMarkupThickness* margin = new CXTPMarkupThickness(kFaceMargin);
    rc = MarkupDeflateRect(rc, margin);
    margin->Release();
    content->Arrange(rc);
    return SIZE{finalWidth, finalHeight};
}

void CXTPMarkupButton::OnRender(CXTPMarkupDrawingContext* dc)
{
    const int width = m_szRenderSize.cx;
    const int height = m_szRenderSize.cy;
    CXTPMarkupBrush* background = MarkupDynamicCast<CXTPMarkupBrush>(GetValue(m_pBackgroundProperty));
    EdgeColors colors;
    // A Background brush overrides the visual style. The face is filled with it, and the edges
    // derive from its colour.
    if (background) {
        dc->FillRectangle(0, 0, width, height, background);
        colors = EdgeColorsOf(background->GetColor());
    } else if (IsThemed()) {
        const RECT rc = {0, 0, width, height};
        HDC hdc = dc->GetDC();
        // The visual style draws the whole face, pressed state included, so no edges are drawn
        // over it.
        m_themeButton->DrawThemeBackground(hdc, kPushButtonPart, GetVisualState(), &rc, nullptr);
        dc->ReleaseDC(hdc);
        return;
    } else {
        dc->FillSolidRect(0, 0, width, height, GetSysColor(COLOR_BTNFACE));
        colors = {GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_3DDKSHADOW)};
    }

    // A pressed face gets a window-frame outline with a shadow frame just inside it instead of
    // raised edges.
    if (IsPressed()) {
        DrawSolidFrame(dc, RECT{0, 0, width, height}, GetSysColor(COLOR_WINDOWFRAME));
        DrawSolidFrame(dc, RECT{1, 1, width - 1, height - 1}, colors.shadow);
        return;
    }
    // Raised edges are light along the top and left, shadow one pixel inside the bottom and right,
    // and dark on the outermost bottom and right.
    dc->FillSolidRect(0, 0, width, 1, colors.light);
    dc->FillSolidRect(0, 0, 1, height, colors.light);
    dc->FillSolidRect(1, height - 2, width - 1, height - 1, colors.shadow);
    dc->FillSolidRect(width - 2, 1, width - 1, height - 1, colors.shadow);
    dc->FillSolidRect(0, height - 1, width - 1, height, colors.dark);
    dc->FillSolidRect(width - 1, 0, width, height, colors.dark);
}

void CXTPMarkupButton::OnRenderFocusVisual(CXTPMarkupDrawingContext* dc)
{
    // The focus rectangle sits 3 pixels inside the render size on every side.
    DrawButtonFocusRect(dc, RECT{3, 3, m_szRenderSize.cx - 3, m_szRenderSize.cy - 3});
}

void DrawButtonFocusRect(CXTPMarkupDrawingContext* dc, const RECT& rc)
{
    HDC hdc = dc->GetDC();
    // Fixed text and background colours are set for DrawFocusRect, then restored so the device
    // context is handed back as it was found.
    const COLORREF oldText = ::SetTextColor(hdc, RGB(255, 255, 255));
    const COLORREF oldBack = ::SetBkColor(hdc, RGB(0, 0, 0));
    ::DrawFocusRect(hdc, &rc);
    ::SetBkColor(hdc, oldBack);
    ::SetTextColor(hdc, oldText);
    dc->ReleaseDC(hdc);
}
