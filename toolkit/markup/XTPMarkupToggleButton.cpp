/*
 * Implements the two-state or three-state toggle button and its check box and radio button forms.
 * IsChecked holds an enum that accepts "True", "False" or an empty string. A click runs OnToggle,
 * which stores the next state, and the property's change callback turns each real change into one
 * Checked, Unchecked or Indeterminate routed event through virtual hooks. The radio button
 * overrides OnToggle to always check and OnChecked to uncheck its radio siblings. Both glyph
 * buttons share helpers that lay out content to the right of a glyph column and draw the glyph
 * themed or in the classic style.
 */
#include "toolkit/markup/XTPMarkupToggleButton.h"

#include "toolkit/foundation/XTPWinThemeWrapper.h"
#include "toolkit/markup/XTPMarkupConverters.h"
#include "toolkit/markup/XTPMarkupDrawingContext.h"
#include "toolkit/markup/XTPMarkupThickness.h"
#include "toolkit/markup/XTPMarkupValues.h"

#include <algorithm>
#include <cwchar>

IMPLEMENT_MARKUPCLASS(nullptr, CXTPMarkupToggleButton, CXTPMarkupButtonBase, nullptr,
                      &CXTPMarkupToggleButton::RegisterMarkupClass)
IMPLEMENT_MARKUPCLASS(L"CheckBox", CXTPMarkupCheckBox, CXTPMarkupToggleButton,
                      &CreateMarkupObject<CXTPMarkupCheckBox>, nullptr)
IMPLEMENT_MARKUPCLASS(L"RadioButton", CXTPMarkupRadioButton, CXTPMarkupToggleButton,
                      &CreateMarkupObject<CXTPMarkupRadioButton>, nullptr)

CXTPMarkupRoutedEvent* CXTPMarkupToggleButton::m_pCheckedEvent = nullptr;
CXTPMarkupRoutedEvent* CXTPMarkupToggleButton::m_pUncheckedEvent = nullptr;
CXTPMarkupRoutedEvent* CXTPMarkupToggleButton::m_pIndeterminateEvent = nullptr;
CXTPMarkupDependencyProperty* CXTPMarkupToggleButton::m_pIsCheckedProperty = nullptr;
CXTPMarkupDependencyProperty* CXTPMarkupToggleButton::m_pIsThreeStateProperty = nullptr;

namespace {

// Parts of the "BUTTON" visual-style class; their states run in blocks of four (normal, hot,
// pressed, disabled): unchecked, then checked, then (check box only) mixed.
constexpr int kRadioButtonPart = 2;
constexpr int kCheckBoxPart = 3;
constexpr int kCheckedStateOffset = 4;
constexpr int kMixedStateOffset = 8;

// A value that is not an enum reads as unchecked, so an absent IsChecked counts as unchecked.
int CheckStateOf(const CXTPMarkupObject* value)
{
    const CXTPMarkupEnum* state = MarkupDynamicCast<CXTPMarkupEnum>(const_cast<CXTPMarkupObject*>(value));
    return state ? static_cast<int>(*state) : CXTPMarkupToggleButton::unchecked;
}

// Measure of both glyph buttons: the glyph column and the padding around the content, at least
// a glyph high; without content the radio button still asks for its glyph's height, the check
// box (as it always has) only for its padding.
SIZE MeasureGlyphButton(CXTPMarkupContentControl* button, CXTPMarkupDrawingContext* dc, int availableWidth,
                        int availableHeight, bool glyphHighWhenEmpty)
{
    const CXTPMarkupThickness* padding =
        MarkupDynamicCast<CXTPMarkupThickness>(button->GetValue(CXTPMarkupControl::m_pPaddingProperty));
    // The width always reserves the glyph column before padding is added; each sum is clamped, so
    // a large padding cannot wrap.
    int extraWidth = CXTPMarkupCheckBox::kContentOffset;
    int extraHeight = 0;
    if (padding) {
        extraWidth = MarkupClampLength(static_cast<long long>(extraWidth) + padding->GetLeft() + padding->GetRight());
        extraHeight = MarkupClampLength(static_cast<long long>(extraHeight) + padding->GetTop() + padding->GetBottom());
    }
    CXTPMarkupUIElement* content = button->GetContent();
    if (!content)
        return SIZE{extraWidth, glyphHighWhenEmpty ? std::max(CXTPMarkupCheckBox::kGlyphSize, extraHeight) : extraHeight};
    // The content is offered only what remains after the glyph column and padding.
    content->Measure(dc, MarkupRemainingLength(availableWidth, extraWidth),
                     MarkupRemainingLength(availableHeight, extraHeight));
    const SIZE desired = content->GetDesiredSize();
    // The height is never less than the glyph, even when the content is shorter.
    return SIZE{MarkupAddLengths(desired.cx, extraWidth),
                std::max(CXTPMarkupCheckBox::kGlyphSize, MarkupAddLengths(desired.cy, extraHeight))};
}

SIZE ArrangeGlyphButton(CXTPMarkupContentControl* button, int finalWidth, int finalHeight)
{
    if (CXTPMarkupUIElement* content = button->GetContent()) {
        // The padding is removed first, so the content offset counts from the padding's left edge,
        // not the control's.
        RECT rc = MarkupDeflateRect(RECT{0, 0, finalWidth, finalHeight}, MarkupDynamicCast<CXTPMarkupThickness>(
                                                                            button->GetValue(CXTPMarkupControl::m_pPaddingProperty)));
        rc.left += CXTPMarkupCheckBox::kContentOffset;
        // Narrower than the glyph column: the content gets an empty box, not a negative one.
        rc.right = std::max(rc.right, rc.left);
        content->Arrange(rc);
    }
    return SIZE{finalWidth, finalHeight};
}

void RenderGlyphFocus(CXTPMarkupContentControl* button, CXTPMarkupDrawingContext* dc)
{
    if (!button->GetContent())
        return;
    const SIZE size = button->GetRenderSize();
    // The focus rectangle starts one pixel left of the content column and covers the full render
    // size. A button without content draws no focus at all.
    DrawButtonFocusRect(dc, RECT{CXTPMarkupCheckBox::kContentOffset - 1, 0, size.cx, size.cy});
}

} // namespace

CXTPMarkupObject* MarkupConvertIsChecked(CXTPMarkupBuilder*, CXTPMarkupObject* value)
{
    const CXTPMarkupString* text = MarkupDynamicCast<CXTPMarkupString>(value);
    if (!text)
        return nullptr;
    const wchar_t* buffer = text->GetBuffer();
    // An empty or missing string gives indeterminate. True and False match in any case, and any
    // other word is rejected with null.
    if (!buffer || !*buffer)
        return CreateMarkupEnum(CXTPMarkupToggleButton::indeterminate);
    if (_wcsicmp(buffer, L"True") == 0)
        return CreateMarkupEnum(CXTPMarkupToggleButton::checked);
    if (_wcsicmp(buffer, L"False") == 0)
        return CreateMarkupEnum(CXTPMarkupToggleButton::unchecked);
    return nullptr;
}

// ---- Toggle button

void CXTPMarkupToggleButton::RegisterMarkupClass()
{
    using Metadata = CXTPMarkupPropertyMetadata;
    CXTPMarkupType* owner = MarkupType();
    const DWORD bubbling = CXTPMarkupRoutedEvent::flagBubbling;
    m_pCheckedEvent = CXTPMarkupRoutedEvent::RegisterRoutedEvent(L"Checked", bubbling, owner);
    m_pUncheckedEvent = CXTPMarkupRoutedEvent::RegisterRoutedEvent(L"Unchecked", bubbling, owner);
    m_pIndeterminateEvent = CXTPMarkupRoutedEvent::RegisterRoutedEvent(L"Indeterminate", bubbling, owner);
    // IsChecked defaults to unchecked, parses text through MarkupConvertIsChecked, and announces
    // changes through OnIsCheckedChanged.
    m_pIsCheckedProperty = CXTPMarkupDependencyProperty::RegisterProperty(
        L"IsChecked", CXTPMarkupEnum::MarkupType(), owner,
        new Metadata(CreateMarkupEnum(unchecked), &MarkupConvertIsChecked, &CXTPMarkupToggleButton::OnIsCheckedChanged,
                     Metadata::flagAffectsRender));
    m_pIsThreeStateProperty = CXTPMarkupDependencyProperty::RegisterProperty(
        L"IsThreeState", CXTPMarkupBool::MarkupType(), owner, new Metadata(MarkupFalse(), Metadata::flagAffectsRender));
}

int CXTPMarkupToggleButton::GetChecked() const
{
    return CheckStateOf(GetValue(m_pIsCheckedProperty));
}

void CXTPMarkupToggleButton::SetChecked(int state)
{
    SetValue(m_pIsCheckedProperty, CreateMarkupEnum(state));
}

BOOL CXTPMarkupToggleButton::IsThreeState() const
{
    const CXTPMarkupBool* value = MarkupDynamicCast<CXTPMarkupBool>(GetValue(m_pIsThreeStateProperty));
    // A missing or non-boolean value counts as not three-state.
    return value && static_cast<BOOL>(*value);
}

void CXTPMarkupToggleButton::OnClick()
{
    // Kept alive across both steps: a checked-state handler may release the document.
    AddRef();
    // The state changes, and its events run, before the base class handles the click.
    OnToggle();
    CXTPMarkupButtonBase::OnClick();
    Release();
}

void CXTPMarkupToggleButton::OnToggle()
{
    const int state = GetChecked();
    // Example: unchecked goes to checked; checked goes to indeterminate when three-state,
    // otherwise to unchecked; indeterminate, or any other stored value, goes to unchecked.
    int next = checked;
    if (state == checked)
        next = IsThreeState() ? indeterminate : unchecked;
    else if (state != unchecked)
        next = unchecked;
    SetChecked(next);
}

void CXTPMarkupToggleButton::OnChecked(CXTPMarkupRoutedEventArgs* args)
{
    // The three hooks only raise their event; they are virtual so the radio button can add sibling
    // handling before raising.
    RaiseEvent(args);
}

void CXTPMarkupToggleButton::OnUnchecked(CXTPMarkupRoutedEventArgs* args)
{
    RaiseEvent(args);
}

void CXTPMarkupToggleButton::OnIndeterminate(CXTPMarkupRoutedEventArgs* args)
{
    RaiseEvent(args);
}

void CXTPMarkupToggleButton::OnIsCheckedChanged(CXTPMarkupObject* object, CXTPMarkupPropertyChangedEventArgs* e)
{
    CXTPMarkupToggleButton* button = MarkupDynamicCast<CXTPMarkupToggleButton>(object);
    // The callback is static and shared, so objects that are not toggle buttons are ignored.
    if (!button)
        return;
    // The store notifies every SetValue, even of the value already there; only a real change
    // is announced, so that each change raises exactly one event.
    const int state = CheckStateOf(e->m_pNewValue);
    if (state == CheckStateOf(e->m_pOldValue))
        return;
    // Any state other than checked or unchecked is announced as indeterminate.
    if (state == checked) {
        CXTPMarkupRoutedEventArgs args(m_pCheckedEvent, button);
        button->OnChecked(&args);
    } else if (state != unchecked) {
        CXTPMarkupRoutedEventArgs args(m_pIndeterminateEvent, button);
        button->OnIndeterminate(&args);
    } else {
        CXTPMarkupRoutedEventArgs args(m_pUncheckedEvent, button);
        button->OnUnchecked(&args);
    }
}

// ---- Check box

RECT CXTPMarkupCheckBox::GetGlyphRect(int height)
{
    // The glyph is 13 pixels high, centred on the height. Example: height 20 gives middle 10, so
    // top 4 and bottom 17; a height of 0 puts the top at -6.
    const int middle = height / 2;
    return RECT{0, middle - 6, kGlyphSize, middle + 7};
}

SIZE CXTPMarkupCheckBox::MeasureOverride(CXTPMarkupDrawingContext* dc, int availableWidth, int availableHeight)
{
    // The button theme is opened at each measure, ahead of the render that reads IsThemed and
    // m_themeButton.
    OpenButtonTheme();
    return MeasureGlyphButton(this, dc, availableWidth, availableHeight, false);
}

SIZE CXTPMarkupCheckBox::ArrangeOverride(int finalWidth, int finalHeight)
{
    return ArrangeGlyphButton(this, finalWidth, finalHeight);
}

void CXTPMarkupCheckBox::OnRender(CXTPMarkupDrawingContext* dc)
{
    const RECT glyph = GetGlyphRect(m_szRenderSize.cy);
    const int state = GetChecked();
    HDC hdc = dc->GetDC();
    if (IsThemed()) {
        // The themed state is the visual state moved into the checked or mixed block.
        int themeState = GetVisualState();
        if (state == checked)
            themeState += kCheckedStateOffset;
        else if (state != unchecked)
            themeState += kMixedStateOffset;
        m_themeButton->DrawThemeBackground(hdc, kCheckBoxPart, themeState, &glyph, nullptr);
    } else {
        UINT flags = DFCS_BUTTONCHECK;
        if (state == checked)
            flags |= DFCS_CHECKED;
        else if (state != unchecked)
            flags |= DFCS_CHECKED | DFCS_BUTTON3STATE;
        if (IsPressed())
            flags |= DFCS_PUSHED;
        // A copy is passed because DrawFrameControl takes a writable rectangle.
        RECT rc = glyph;
        ::DrawFrameControl(hdc, &rc, DFC_BUTTON, flags);
    }
    dc->ReleaseDC(hdc);
}

void CXTPMarkupCheckBox::OnRenderFocusVisual(CXTPMarkupDrawingContext* dc)
{
    RenderGlyphFocus(this, dc);
}

// ---- Radio button

SIZE CXTPMarkupRadioButton::MeasureOverride(CXTPMarkupDrawingContext* dc, int availableWidth, int availableHeight)
{
    OpenButtonTheme();
    return MeasureGlyphButton(this, dc, availableWidth, availableHeight, true);
}

SIZE CXTPMarkupRadioButton::ArrangeOverride(int finalWidth, int finalHeight)
{
    return ArrangeGlyphButton(this, finalWidth, finalHeight);
}

void CXTPMarkupRadioButton::OnRender(CXTPMarkupDrawingContext* dc)
{
    const RECT glyph = CXTPMarkupCheckBox::GetGlyphRect(m_szRenderSize.cy);
    // Any state other than unchecked shows as checked; a radio glyph has no mixed form.
    const bool isChecked = GetChecked() != unchecked;
    HDC hdc = dc->GetDC();
    if (IsThemed()) {
        const int themeState = GetVisualState() + (isChecked ? kCheckedStateOffset : 0);
        m_themeButton->DrawThemeBackground(hdc, kRadioButtonPart, themeState, &glyph, nullptr);
    } else {
        UINT flags = DFCS_BUTTONRADIO;
        if (isChecked)
            flags |= DFCS_CHECKED;
        if (IsPressed())
            flags |= DFCS_PUSHED;
        RECT rc = glyph;
        ::DrawFrameControl(hdc, &rc, DFC_BUTTON, flags);
    }
    dc->ReleaseDC(hdc);
}

void CXTPMarkupRadioButton::OnRenderFocusVisual(CXTPMarkupDrawingContext* dc)
{
    RenderGlyphFocus(this, dc);
}

void CXTPMarkupRadioButton::OnToggle()
{
    // Clicking an already checked radio button stores the same value, which OnIsCheckedChanged
    // ignores, so no event is raised.
    SetChecked(checked);
}

void CXTPMarkupRadioButton::OnChecked(CXTPMarkupRoutedEventArgs* args)
{
    CXTPMarkupVisual* parent = GetVisualParent();
    if (parent) {
        // Unchecking runs the siblings' handlers, which may change the tree: the parent is held
        // and the children are counted afresh at every step.
        parent->AddRef();
        // Only direct visual children of the same parent are treated as siblings, and only those
        // that are radio buttons. Each sibling's SetChecked raises its own Unchecked event through
        // the change callback.
        for (int i = 0; i < parent->GetVisualChildrenCount(); ++i) {
            CXTPMarkupRadioButton* sibling = MarkupDynamicCast<CXTPMarkupRadioButton>(parent->GetVisualChild(i));
            if (sibling && sibling != this && sibling->GetChecked() != unchecked)
                sibling->SetChecked(unchecked);
        }
        parent->Release();
    }
    // This button's Checked event is raised only after its siblings have been unchecked.
    CXTPMarkupToggleButton::OnChecked(args);
}
