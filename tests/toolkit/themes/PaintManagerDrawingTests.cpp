// The base drawing and measuring of controls. Layouts are measured through a paint manager whose
// text measuring gives 10 pixels per character and 13 of height, so that the expected sizes are
// the round numbers worked out by hand whatever fonts the prefix has; drawing goes into a DIB.
//
// The marks and the status grip follow the "BUTTON" and "STATUS" visual styles when asked to and
// compare with the platform's own drawing of the same part. Cases named Classic need visual
// styles off (TARNWICK_CLASSIC_LOOK=1, the classic-look pass) and skip otherwise; the themed
// cases skip in that pass.

#include "toolkit/themes/XTPPaintManager.h"

#include "toolkit/commandbars/XTPCommandBar.h"
#include "toolkit/commandbars/XTPControl.h"
#include "toolkit/commandbars/XTPControlComboBox.h"
#include "toolkit/commandbars/XTPControlEdit.h"
#include "toolkit/foundation/XTPDrawHelpers.h"
#include "toolkit/foundation/XTPImageManager.h"

#include "tests/support/DibCanvas.h"
#include "tests/support/GuiSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/toolkit/foundation/ImageTestSupport.h"

#include "TestPaintManager.h"

#include <gtest/gtest.h>

#include <uxtheme.h>

#include <algorithm>
#include <climits>
#include <concepts>
#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace {

constexpr int kCharWidth = 10;
constexpr int kTextHeight = 13;
constexpr int kIconId = 7;

// Measures text in round numbers and records the enabled value the text colour was asked with.
class FixedTextPaintManager : public TestPaintManager {
public:
    int DrawControlText(CDC* dc, const CString& text, CRect& rect, UINT format, BOOL draw, BOOL selected,
                        BOOL enabled) override
    {
        if (draw)
            return TestPaintManager::DrawControlText(dc, text, rect, format, draw, selected, enabled);
        CString plain = text;
        StripCaptionAmpersands(plain);
        rect.right = rect.left + kCharWidth * plain.GetLength();
        rect.bottom = rect.top + kTextHeight;
        return kTextHeight;
    }
    COLORREF GetRectangleTextColor(BOOL, BOOL, BOOL enabled, BOOL, BOOL, int, int) override
    {
        lastEnabled = enabled;
        return RGB(0, 0, 0);
    }

    int lastEnabled = -1;
};

// A bar (no window) with an image manager holding one 16 x 16 icon, and controls on it.
class BarFixture {
public:
    // bar: a bar of the test's own (owned from here on), else a plain one.
    BarFixture(int barType, int position, CXTPCommandBar* bar = nullptr)
        : m_bar(bar ? bar : new CXTPCommandBar), m_images(new CXTPImageManager)
    {
        m_bar->SetType(barType);
        m_bar->SetPosition(position);
        m_bar->SetIconSize(CSize(16, 16));
        m_bar->SetButtonSize(CSize(23, 22));
        m_icon = imagetest::SolidIcon(16, RGB(255, 0, 0));
        m_images->SetIcon(m_icon, kIconId, 16, 16);
        m_bar->SetImageManager(m_images);
    }
    BarFixture(const BarFixture&) = delete;
    BarFixture& operator=(const BarFixture&) = delete;
    ~BarFixture()
    {
        for (CXTPControl* control : m_controls)
            control->InternalRelease();
        m_bar->InternalRelease();
        m_images->InternalRelease();
        ::DestroyIcon(m_icon);
    }

    CXTPControl* Add(int type, const wchar_t* caption, int style = xtpButtonAutomatic, bool icon = false)
    {
        auto* control = new CXTPControl;
        control->SetType(type);
        return Adopt(control, caption, style, icon);
    }
    // A control of the class itself (an edit, a combo box), which keeps what the measure stores.
    template <class TControl>
    TControl* AddOf(const wchar_t* caption, int style = xtpButtonAutomatic, bool icon = false)
    {
        auto* control = new TControl;
        Adopt(control, caption, style, icon);
        return control;
    }
    CXTPControl* Adopt(CXTPControl* control, const wchar_t* caption, int style, bool icon)
    {
        control->SetParentBar(m_bar);
        control->SetCaption(caption);
        control->SetStyle(style);
        if (icon)
            control->SetIconId(kIconId);
        m_controls.push_back(control);
        return control;
    }
    CXTPCommandBar* Bar() const { return m_bar; }

private:
    CXTPCommandBar* m_bar;
    CXTPImageManager* m_images;
    HICON m_icon = nullptr;
    std::vector<CXTPControl*> m_controls;
};

// A bar whose whole area lies on a glass caption (the ribbon's quick-access row on a composed frame).
class GlassCaptionBar : public CXTPCommandBar {
public:
    BOOL IsRectOnGlass(const CRect&) const override { return TRUE; }
};

// Records, for each icon drawn, whether the icon was set to draw composited at that moment.
class IconRecordingPaintManager : public FixedTextPaintManager {
public:
    void DrawControlIcon(CDC*, CPoint, CSize, CXTPImageManagerIcon* icon, BOOL, BOOL, BOOL, BOOL, BOOL,
                         BOOL) override
    {
        composited.push_back(icon ? icon->IsDrawComposited() : -1);
    }

    std::vector<int> composited;
};

// A CDC over a DIB canvas for the scope.
class CanvasDC {
public:
    explicit CanvasDC(testsupport::DibCanvas& canvas) { m_dc.Attach(canvas.DC()); }
    CanvasDC(const CanvasDC&) = delete;
    CanvasDC& operator=(const CanvasDC&) = delete;
    ~CanvasDC() { m_dc.Detach(); }
    CDC* operator->() { return &m_dc; }
    CDC* Get() { return &m_dc; }

private:
    CDC m_dc;
};

testsupport::RgbImage ImageOf(const testsupport::DibCanvas& canvas)
{
    testsupport::RgbImage image;
    image.width = canvas.Width();
    image.height = canvas.Height();
    for (int y = 0; y < canvas.Height(); ++y)
        for (int x = 0; x < canvas.Width(); ++x)
            image.pixels.push_back(canvas.At(x, y));
    return image;
}

}    // namespace

// ---- measuring -----------------------------------------------------------------------------------

TEST(PaintManagerControlMeasure, WorkedExamples)
{
    struct Case {
        const char* name;
        int barType;
        int type;
        int style;
        bool icon;
        bool textBelowIcons;
        const wchar_t* caption;    // 10 pixels a character
        const wchar_t* shortcut;
        CSize expected;
    };
    const Case cases[] = {
        // caption 50 + shortcut 40 + text gap 4 + icon column 24 - 1 + 32; the bar's button height
        {"menu item with shortcut", xtpBarTypePopup, xtpControlButton, xtpButtonAutomatic, false, false, L"Fifty",
         L"Ctrl", CSize(149, 22)},
        // caption 40 + button 23 + 3, the button's height
        {"button with icon and caption", xtpBarTypeNormal, xtpControlButton, xtpButtonIconAndCaption, true, false,
         L"Open", nullptr, CSize(66, 22)},
        // max(23, 30 + 10) wide, 22 + 13 high
        {"text below icons", xtpBarTypeNormal, xtpControlButton, xtpButtonIconAndCaption, true, true, L"Thr", nullptr,
         CSize(40, 35)},
        // max(23, 20 + 10) = 30 is raised to the height
        {"text below icons, narrow caption", xtpBarTypeNormal, xtpControlButton, xtpButtonIconAndCaption, true, true,
         L"Tw", nullptr, CSize(35, 35)},
        // the arrow's 10 pixels are counted though the menu bar draws none: 40 + 10 + 6
        {"menu-bar popup", xtpBarTypeMenuBar, xtpControlPopup, xtpButtonAutomatic, false, false, L"&File", nullptr,
         CSize(56, 19)},
        {"toolbar popup in automatic style shows no icon", xtpBarTypeNormal, xtpControlPopup, xtpButtonAutomatic,
         true, false, L"&File", nullptr, CSize(56, 19)},
        // without icon the button counts 22 wide: 20 + 8, max(22, 13 + 6)
        {"caption-only button", xtpBarTypeNormal, xtpControlButton, xtpButtonCaption, false, false, L"Go", nullptr,
         CSize(28, 22)},
        {"icon-only button is the button size", xtpBarTypeNormal, xtpControlButton, xtpButtonIcon, true, false,
         L"Open", nullptr, CSize(23, 22)},
        // the split part adds the split width on bars (11)
        {"split button with icon and caption", xtpBarTypeNormal, xtpControlSplitButtonPopup, xtpButtonIconAndCaption,
         true, false, L"Open", nullptr, CSize(77, 22)},
        // mark 13 + 5 before the centred caption (20 + 8, max(22, 19))
        {"check box", xtpBarTypeNormal, xtpControlCheckBox, xtpButtonCaption, false, false, L"On", nullptr,
         CSize(46, 22)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixedTextPaintManager paintManager;
        paintManager.RefreshMetrics();
        paintManager.m_nTextHeight = 19;    // GetButtonSize (19 + 4) gives the 24-pixel icon column
        BarFixture fixture(c.barType, c.barType == xtpBarTypePopup ? xtpBarPopup : xtpBarTop);
        fixture.Bar()->SetShowTextBelowIcons(c.textBelowIcons ? 1 : 0);
        CXTPControl* control = fixture.Add(c.type, c.caption, c.style, c.icon);
        if (c.shortcut)
            control->SetShortcutText(c.shortcut);

        const CSize size = paintManager.DrawControl(nullptr, control, FALSE);
        EXPECT_EQ(c.expected.cx, size.cx);
        EXPECT_EQ(c.expected.cy, size.cy);
    }
}

TEST(PaintManagerControlMeasure, FixedWidthAndHeightWinAndSwapOnVerticalBars)
{
    FixedTextPaintManager paintManager;
    paintManager.RefreshMetrics();
    BarFixture fixture(xtpBarTypeNormal, xtpBarLeft);
    CXTPControl* control = fixture.Add(xtpControlButton, L"Open", xtpButtonIcon, true);
    control->SetWidth(50);

    // on a bar docked left the fixed width is the control's length, which runs downwards
    const CSize size = paintManager.DrawControlOnBar(nullptr, control, FALSE);
    EXPECT_EQ(23, size.cx);
    EXPECT_EQ(50, size.cy);
}

// The label and drop-down button widths are the field controls' own, not every control's: an
// edit's label width after its read-only flag, before its re-place flag; a combo's two widths
// after its re-place flag, before its hint.
template <class TControl>
concept HasALabelWidth = requires(TControl& control) { control.GetLabelWidth(); };
template <class TControl>
concept HasADropDownButtonWidth = requires(TControl& control) { control.GetDropDownButtonWidth(); };

struct CEditFields : CXTPControlEdit {
    std::vector<const void*> Order() const { return {&m_bReadOnly, &m_nLabelWidth, &m_bReplacePending, &m_strEditHint}; }
};
struct CComboFields : CXTPControlComboBox {
    std::vector<const void*> Order() const
    {
        return {&m_bReplacePending, &m_nLabelWidth, &m_nDropDownButtonWidth, &m_strEditHint};
    }
};

TEST(PaintManagerControlMeasure, TheFieldWidthsAreTheFieldControlsOwn)
{
    EXPECT_FALSE(HasALabelWidth<CXTPControl>);
    EXPECT_TRUE(HasALabelWidth<CXTPControlEdit>);
    EXPECT_TRUE(HasALabelWidth<CXTPControlComboBox>);
    EXPECT_FALSE(HasADropDownButtonWidth<CXTPControl>);
    EXPECT_FALSE(HasADropDownButtonWidth<CXTPControlEdit>);
    EXPECT_TRUE(HasADropDownButtonWidth<CXTPControlComboBox>);
    CEditFields edit;
    CComboFields combo;
    for (const std::vector<const void*>& fields : {edit.Order(), combo.Order()})
        for (size_t i = 1; i < fields.size(); ++i)
            EXPECT_LT(static_cast<const char*>(fields[i - 1]), static_cast<const char*>(fields[i])) << "field " << i;
}

// The combo's re-place flag, which a new label width sets for its next layout.
struct CComboReplaceFlag : CXTPControlComboBox {
    static constexpr BOOL CXTPControlComboBox::*flag = &CComboReplaceFlag::m_bReplacePending;
};

TEST(PaintManagerControlMeasure, ComboStoresItsDropDownButtonAndLabelWidths)
{
    struct Case {
        int controlHeight;
        int expectedButton;
    };
    // MulDiv(22, 9, 14) is 14, one more is 15 (also the least); MulDiv(24, 9, 14) + 1 is 16
    for (const Case& c : {Case{22, 15}, Case{24, 16}, Case{10, 15}}) {
        SCOPED_TRACE(c.controlHeight);
        FixedTextPaintManager paintManager;
        paintManager.RefreshMetrics();
        paintManager.m_nControlHeight = c.controlHeight;
        BarFixture fixture(xtpBarTypeNormal, xtpBarTop);
        CXTPControlComboBox* combo = fixture.AddOf<CXTPControlComboBox>(L"Name", xtpButtonCaption);
        combo->SetWidth(120);

        const CSize size = paintManager.DrawControl(nullptr, combo, FALSE);
        EXPECT_EQ(c.expectedButton, combo->GetDropDownButtonWidth());
        EXPECT_EQ(CSize(120, c.controlHeight), size);
        EXPECT_EQ(40 + 5, combo->GetLabelWidth()) << "caption 40 + 5, no icon";
        EXPECT_TRUE(combo->*CComboReplaceFlag::flag) << "a new label width moves the box";
        combo->*CComboReplaceFlag::flag = FALSE;
        paintManager.DrawControl(nullptr, combo, FALSE);
        EXPECT_FALSE(combo->*CComboReplaceFlag::flag) << "the same width again is no change";
    }
}

// An edit's label makes room for the control's icon only in the icon styles on a toolbar, and
// whenever it has one in a popup bar (where the icon column holds it).
TEST(PaintManagerControlMeasure, FieldLabelsShowTheIconOnlyInTheIconStyles)
{
    const struct {
        int barType;
        int style;
        bool icon;
        BOOL shown;
    } cases[] = {
        {xtpBarTypeNormal, xtpButtonAutomatic, true, FALSE},
        {xtpBarTypeNormal, xtpButtonCaption, true, FALSE},
        {xtpBarTypeNormal, xtpButtonIcon, true, TRUE},
        {xtpBarTypeNormal, xtpButtonIconAndCaption, true, TRUE},
        {xtpBarTypeNormal, xtpButtonIconAndCaption, false, FALSE},
        {xtpBarTypePopup, xtpButtonAutomatic, true, TRUE},
        {xtpBarTypePopup, xtpButtonCaption, true, TRUE},
        {xtpBarTypePopup, xtpButtonAutomatic, false, FALSE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "bar type " << c.barType << ", style " << c.style << ", icon " << c.icon);
        FixedTextPaintManager paintManager;
        paintManager.RefreshMetrics();
        BarFixture fixture(c.barType, c.barType == xtpBarTypePopup ? xtpBarPopup : xtpBarTop);
        CXTPControlEdit* edit = fixture.AddOf<CXTPControlEdit>(L"Name", c.style, c.icon);
        edit->SetWidth(120);
        EXPECT_EQ(c.shown, edit->IsIconShown());
        if (c.barType == xtpBarTypePopup)
            continue;    // the label there spans the icon column whatever the icon
        paintManager.DrawControl(nullptr, edit, FALSE);
        const int expected = (c.shown ? 16 + 4 : 0) + (edit->IsCaptionVisible() ? 40 + 5 : 0);
        EXPECT_EQ(expected, edit->GetLabelWidth());
    }
}

TEST(PaintManagerControlMeasure, SplitCaptionAtTheSpaceNearestTheMiddle)
{
    struct Case {
        const wchar_t* caption;
        const wchar_t* first;
        const wchar_t* second;
    };
    const Case cases[] = {
        {L"New Window", L"New", L"Window"},
        {L"Save As Copy", L"Save As", L"Copy"},
        {L"A BCD", L"A BCD", L""},          // the left index never goes below 2
        {L"A B", L"A B", L""},              // shorter than 4
        {L" Lead", L" Lead", L""},          // the first space is the first character
        {L"Paste", L"Paste", L""},
    };
    for (const Case& c : cases) {
        CString first;
        CString second;
        CXTPPaintManager::SplitCaption(c.caption, first, second);
        EXPECT_EQ(CString(c.first), first) << testsupport::Utf8(CString(c.caption).View());
        EXPECT_EQ(CString(c.second), second) << testsupport::Utf8(CString(c.caption).View());
    }
}

// ---- colours -------------------------------------------------------------------------------------

TEST(PaintManagerControlColours, SplitButtonGreysTheTextOfThePartItSitsOn)
{
    struct Case {
        int style;
        int enabled;
        int textEnabled;
    };
    const Case cases[] = {
        {xtpButtonIconAndCaption, 5, 0},        // command part disabled: its caption is grey
        {xtpButtonIconAndCaption, 4, 1},        // only the arrow is grey
        {xtpButtonIconAndCaptionBelow, 4, 0},   // below the icon the caption sits on the arrow part
        {xtpButtonIconAndCaptionBelow, 5, 1},
        {xtpButtonIconAndCaption, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << ", enabled " << c.enabled);
        FixedTextPaintManager paintManager;
        BarFixture fixture(xtpBarTypeNormal, xtpBarTop);
        CXTPControl* split = fixture.Add(xtpControlSplitButtonPopup, L"Undo", c.style, true);
        split->SetEnabled(c.enabled);
        paintManager.GetControlTextColor(split);
        EXPECT_EQ(c.textEnabled, paintManager.lastEnabled);
    }
}

TEST(PaintManagerControlColours, EditBackgroundIsWindowOrFace)
{
    FixedTextPaintManager paintManager;
    paintManager.RefreshMetrics();
    BarFixture fixture(xtpBarTypeNormal, xtpBarTop);
    CXTPControl* edit = fixture.Add(xtpControlEdit, L"Find");
    EXPECT_EQ(::GetSysColor(COLOR_WINDOW), paintManager.GetEditBackgroundColor(edit));
    edit->SetEnabled(FALSE);
    EXPECT_EQ(::GetSysColor(COLOR_BTNFACE), paintManager.GetEditBackgroundColor(edit));
}

// ---- drawing -------------------------------------------------------------------------------------

TEST(PaintManagerGlyphs, CheckMarkOnAMirroredDCComesOutTheUsualWayRound)
{
    // 19 wide so the mirror maps the centre column onto itself: what differs is only the shape.
    for (bool mirrored : {false, true}) {
        SCOPED_TRACE(mirrored ? "right-to-left DC" : "left-to-right DC");
        testsupport::DibCanvas canvas(19, 19);
        CanvasDC dc(canvas);
        if (mirrored)
            SetDeviceLayout(canvas.DC(), LAYOUT_RTL);
        ASSERT_EQ(mirrored, static_cast<bool>(IsDCMirrored(dc.Get())));
        TestPaintManager paintManager;
        paintManager.RefreshMetrics();
        const COLORREF text = paintManager.GetColor(COLOR_BTNTEXT);
        paintManager.DrawCheckMark(dc.Get(), CRect(0, 0, 19, 19), TRUE, text);
        SetDeviceLayout(canvas.DC(), 0);

        const testsupport::RgbImage image = ImageOf(canvas);
        int left = image.width, right = -1, top = image.height, bottom = -1;
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                if (image.At(x, y) != text)
                    continue;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
        ASSERT_LE(left, right) << "nothing drawn";
        EXPECT_GT(bottom, 9) << "the vertex lies below the centre row";
        // the short arm is on the left: the bottom row's pixels sit nearer the left edge
        int bottomX = -1;
        for (int x = left; x <= right; ++x)
            if (image.At(x, bottom) == text)
                bottomX = x;
        EXPECT_LT(bottomX - left, right - bottomX) << "vertex " << bottomX << " in " << left << ".." << right;
        EXPECT_EQ(0, testsupport::CountColour(image, RECT{0, 0, 19, 4}, text)) << "nothing far above the mark";
    }
}

TEST(PaintManagerText, HiddenKeyboardCuesDrawTheCaptionWithoutAmpersandOrUnderline)
{
    // the same caption drawn with "&" and cues hidden, and without "&": the same pixels
    auto draw = [](const wchar_t* caption, int cues) {
        auto canvas = std::make_unique<testsupport::DibCanvas>(80, 24);
        CanvasDC dc(*canvas);
        TestPaintManager paintManager;
        paintManager.RefreshMetrics();
        paintManager.m_nKeyboardCues = cues;
        BarFixture fixture(xtpBarTypeNormal, xtpBarTop);
        CXTPControl* control = fixture.Add(xtpControlButton, caption, xtpButtonCaption);
        CXTPFontDC font(dc.Get(), paintManager.GetCommandBarRegularFont());
        dc->SetBkMode(TRANSPARENT);
        paintManager.DrawControlCaption(dc.Get(), control, caption, L"File", CRect(2, 2, 78, 22), FALSE, FALSE);
        return ImageOf(*canvas);
    };
    const testsupport::RgbImage plain = draw(L"File", 0);
    const testsupport::RgbImage hidden = draw(L"&File", 0);
    const testsupport::RgbImage shown = draw(L"&File", 1);
    const RECT all = {0, 0, 80, 24};
    EXPECT_GT(testsupport::CountColour(plain, all, RGB(255, 255, 255)), 0);
    EXPECT_TRUE(testsupport::SameRegion(plain, all, hidden, POINT{0, 0})) << "no ampersand, no underline";
    EXPECT_FALSE(testsupport::SameRegion(plain, all, shown, POINT{0, 0})) << "cues shown underline the F";
}

TEST(PaintManagerDrawing, MenuBarPopupDrawsNoArrowButAToolbarPopupDoes)
{
    // the text colour is black: an arrow would be black pixels to the right of the caption
    for (int barType : {xtpBarTypeMenuBar, xtpBarTypeNormal}) {
        SCOPED_TRACE(barType == xtpBarTypeMenuBar ? "menu bar" : "toolbar");
        testsupport::DibCanvas canvas(120, 30);
        CanvasDC dc(canvas);
        FixedTextPaintManager paintManager;
        paintManager.RefreshMetrics();
        BarFixture fixture(barType, xtpBarTop);
        CXTPControl* popup = fixture.Add(xtpControlPopup, L"File");
        popup->SetRect(0, 0, 120, 30);
        paintManager.DrawControl(dc.Get(), popup, TRUE);

        // measured 40 wide, the caption and the arrow's 5 pixels are centred in 120: the caption
        // starts at 37 and the arrow's point sits 5 after its end
        const testsupport::RgbImage image = ImageOf(canvas);
        const int arrowX = 37 + 40 + 5;
        const RECT arrowArea = {arrowX - 4, 12, arrowX + 4, 19};
        const int black = testsupport::CountColour(image, arrowArea, RGB(0, 0, 0));
        if (barType == xtpBarTypeMenuBar)
            EXPECT_EQ(0, black);
        else
            EXPECT_GE(black, 5);
    }
}

// An icon beside (or without) its caption on a bar is drawn knowing whether the control sits on a
// glass caption, so that a plain icon keeps its alpha there; the icon has its earlier setting back
// afterwards, for the other bars that share it. Off glass it is drawn the plain way.
TEST(PaintManagerDrawing, IconOfAControlOnAGlassCaptionIsDrawnComposited)
{
    for (const bool glass : {true, false}) {
        SCOPED_TRACE(glass ? "on glass" : "off glass");
        testsupport::DibCanvas canvas(60, 22);
        CanvasDC dc(canvas);
        IconRecordingPaintManager paintManager;
        paintManager.RefreshMetrics();
        BarFixture fixture(xtpBarTypeNormal, xtpBarTop, glass ? new GlassCaptionBar : nullptr);
        for (const int style : {xtpButtonIcon, xtpButtonIconAndCaption}) {
            CXTPControl* button = fixture.Add(xtpControlButton, L"Open", style, true);
            button->SetRect(0, 0, 60, 22);
            ASSERT_EQ(glass, button->IsOnGlass() != FALSE);
            paintManager.composited.clear();
            paintManager.DrawControl(dc.Get(), button, TRUE);
            EXPECT_EQ(std::vector<int>{glass ? 1 : 0}, paintManager.composited) << "style " << style;
            CXTPImageManagerIcon* icon = button->GetIcon(16);
            ASSERT_NE(nullptr, icon);
            EXPECT_FALSE(icon->IsDrawComposited()) << "the icon has its earlier setting back";
        }
    }
}

// The edit control draws itself through its paint manager alone: a paint manager of the program's
// own that keeps the base drawing (the label only) gets nothing else on the field, neither a
// fill, a frame, nor spin or buddy buttons, enabled or hot.
TEST(PaintManagerDrawing, AnEditDrawsOnlyWhatItsPaintManagerDraws)
{
    constexpr COLORREF kUntouched = RGB(255, 0, 255);
    BarFixture fixture(xtpBarTypeNormal, xtpBarTop);
    auto* paintManager = new FixedTextPaintManager;
    paintManager->RefreshMetrics();
    fixture.Bar()->SetPaintManager(paintManager);
    paintManager->InternalRelease();    // the bar holds it now
    auto* edit = new CXTPControlEdit;
    edit->SetParentBar(fixture.Bar());
    edit->ShowSpinButtons(TRUE);
    edit->SetBuddyButtonId(kIconId);
    edit->SetEditIconId(kIconId);
    edit->SetRect(0, 0, 120, 22);
    for (int selection : {xtpNotSelected, xtpSelectedByMouse}) {
        SCOPED_TRACE(selection == xtpNotSelected ? "plain" : "hot");
        edit->SetSelectionState(selection);
        testsupport::DibCanvas canvas(120, 22);
        CanvasDC dc(canvas);
        dc->FillSolidRect(0, 0, 120, 22, kUntouched);
        edit->Draw(dc.Get());
        EXPECT_EQ(120 * 22, canvas.Count(kUntouched)) << "pixels the control painted of its own";
    }
    edit->SetParentBar(nullptr);
    edit->InternalRelease();
}

TEST(PaintManagerDrawing, TwoWordCaptionBelowTheIconGoesOnTwoLines)
{
    struct Case {
        const wchar_t* caption;
        bool secondLine;
    };
    for (const Case& c : {Case{L"New Window", true}, Case{L"Cut", false}}) {
        SCOPED_TRACE(testsupport::Utf8(CString(c.caption).View()));
        testsupport::DibCanvas canvas(100, 40);
        CanvasDC dc(canvas);
        TestPaintManager paintManager;
        paintManager.RefreshMetrics();
        BarFixture fixture(xtpBarTypeNormal, xtpBarTop);
        CXTPControl* control = fixture.Add(xtpControlButton, c.caption, xtpButtonIconAndCaptionBelow, true);
        CXTPFontDC font(dc.Get(), paintManager.GetCommandBarRegularFont());
        dc->SetBkMode(TRANSPARENT);
        dc->SetTextColor(RGB(0, 0, 0));
        paintManager.DrawTwoLineCaption(dc.Get(), control, CRect(0, 0, 100, 40), TRUE, FALSE, FALSE);

        const testsupport::RgbImage image = ImageOf(canvas);
        const COLORREF white = RGB(255, 255, 255);
        const int upper = 100 * 20 - testsupport::CountColour(image, RECT{0, 0, 100, 20}, white);
        const int lower = 100 * 20 - testsupport::CountColour(image, RECT{0, 20, 100, 40}, white);
        EXPECT_GT(upper, 0) << "the first line is in the upper half";
        EXPECT_EQ(c.secondLine, lower > 0) << "the second line is in the lower half";
    }
}

// Below the icon, only a control that has a popup bar gets the arrow beside its second line: a
// popup control without one measures as a button does, one with a bar 8 pixels wider.
TEST(PaintManagerDrawing, CaptionBelowTheIconHasItsArrowOnlyWithAPopupBar)
{
    class ControlWithBar : public CXTPControl {
    public:
        CXTPCommandBar* GetSubBar() const override { return bar; }
        CXTPCommandBar* bar = nullptr;    // not owned
    };
    TestPaintManager paintManager;
    paintManager.RefreshMetrics();
    BarFixture fixture(xtpBarTypeNormal, xtpBarTop);
    CXTPControl* button = fixture.Add(xtpControlButton, L"New Window", xtpButtonIconAndCaptionBelow, true);
    const int plain = paintManager.DrawControlOnBar(nullptr, button, FALSE).cx;
    ASSERT_GT(plain, 42) << "the caption must decide the width";
    for (const int type : {xtpControlPopup, xtpControlButtonPopup, xtpControlSplitButtonPopup}) {
        CXTPControl* popup = fixture.Add(type, L"New Window", xtpButtonIconAndCaptionBelow, true);
        EXPECT_EQ(plain, paintManager.DrawControlOnBar(nullptr, popup, FALSE).cx) << "type " << type << " without a bar";
    }
    auto* withBar = new ControlWithBar;
    withBar->SetType(xtpControlPopup);
    withBar->SetParentBar(fixture.Bar());
    withBar->SetCaption(L"New Window");
    withBar->SetStyle(xtpButtonIconAndCaptionBelow);
    withBar->SetIconId(kIconId);
    withBar->bar = fixture.Bar();
    EXPECT_EQ(plain + 8, paintManager.DrawControlOnBar(nullptr, withBar, FALSE).cx) << "with a popup bar";
    withBar->InternalRelease();
}

TEST(PaintManagerDrawing, ExpandButtonsTakeTheFarEndOfTheirBar)
{
    struct Case {
        int position;
        CRect expected;
    };
    const SIZE barSize = {200, 26};
    const Case cases[] = {
        {xtpBarTop, CRect(187, 2, 198, 24)},
        {xtpBarBottom, CRect(187, 2, 198, 24)},
        {xtpBarLeft, CRect(2, 13, 198, 24)},
        {xtpBarPopup, CRect(2, 13, 198, 24)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        TestPaintManager paintManager;
        BarFixture fixture(xtpBarTypeNormal, c.position);
        CXTPControl* expand = fixture.Add(xtpControlButton, L"");
        SIZE parameter = barSize;
        EXPECT_EQ(CSize(0, 0), paintManager.DrawSpecialControl(nullptr, 0, expand, fixture.Bar(), FALSE, &parameter));
        EXPECT_EQ(c.expected, expand->GetRect());
    }
    TestPaintManager paintManager;
    EXPECT_EQ(CSize(0, 12), paintManager.DrawSpecialControl(nullptr, 1, nullptr, nullptr, FALSE, nullptr))
        << "the expand item of a popup is 12 high";
    // without a control nothing is placed or drawn
    testsupport::DibCanvas canvas(20, 20);
    CanvasDC dc(canvas);
    for (int kind : {0, 2, 3})
        EXPECT_EQ(CSize(0, 0), paintManager.DrawSpecialControl(dc.Get(), kind, nullptr, nullptr, TRUE, nullptr))
            << "kind " << kind;
    EXPECT_EQ(CSize(0, 12), paintManager.DrawSpecialControl(dc.Get(), 1, nullptr, nullptr, TRUE, nullptr));

    // a floating bar without a window yet has no room for a caption
    BarFixture floating(xtpBarTypeNormal, xtpBarFloating);
    EXPECT_EQ(0, paintManager.DrawCommandBarGripper(dc.Get(), floating.Bar(), FALSE).cx);
}

// ---- visual styles and their classic fallbacks ---------------------------------------------------

namespace {

// One state of a check box or radio button mark with what the platform draws for it: the
// "BUTTON" part and state, and the DrawFrameControl flags of the classic look.
struct MarkCase {
    const char* name;
    bool radio;
    BOOL selected;
    BOOL pressed;
    BOOL checked;    // 2: mixed
    BOOL enabled;
    int themedState;
    UINT classicFlags;
};

const MarkCase kMarkCases[] = {
    {"check box", false, FALSE, FALSE, 0, TRUE, 1, DFCS_BUTTONCHECK},
    {"check box hot", false, TRUE, FALSE, 0, TRUE, 2, DFCS_BUTTONCHECK},
    {"check box hot and pressed", false, TRUE, TRUE, 0, TRUE, 3, DFCS_BUTTONCHECK | DFCS_PUSHED},
    // pressed without the pointer over it: the style shows it normal, the frame control pushed
    {"check box pressed, not hot", false, FALSE, TRUE, 0, TRUE, 1, DFCS_BUTTONCHECK | DFCS_PUSHED},
    {"check box checked", false, FALSE, FALSE, 1, TRUE, 5, DFCS_BUTTONCHECK | DFCS_CHECKED},
    {"check box mixed", false, FALSE, FALSE, 2, TRUE, 9, DFCS_BUTTONCHECK | DFCS_CHECKED | DFCS_INACTIVE},
    {"check box checked, disabled", false, FALSE, FALSE, 1, FALSE, 8,
     DFCS_BUTTONCHECK | DFCS_CHECKED | DFCS_INACTIVE},
    {"radio button", true, FALSE, FALSE, 0, TRUE, 1, DFCS_BUTTONRADIO},
    {"radio button checked and hot", true, TRUE, FALSE, 1, TRUE, 6, DFCS_BUTTONRADIO | DFCS_CHECKED},
    {"radio button disabled", true, FALSE, FALSE, 0, FALSE, 4, DFCS_BUTTONRADIO | DFCS_INACTIVE},
};

constexpr int kCheckBoxPart = 3;
constexpr int kRadioButtonPart = 2;
constexpr int kStatusGripperPart = 3;
// The mark's square on a canvas with a margin round it, where anything drawn outside would show.
const CRect kMarkRect(3, 3, 16, 16);
const RECT kMarkCanvas = {0, 0, 19, 19};

// The canvas after draw, as an image.
testsupport::RgbImage Drawn(const RECT& size, const std::function<void(CDC*)>& draw)
{
    testsupport::DibCanvas canvas(size.right, size.bottom);
    CanvasDC dc(canvas);
    draw(dc.Get());
    return ImageOf(canvas);
}

// The platform's own drawing of a part of a visual-style class.
testsupport::RgbImage ThemedPart(const RECT& size, const wchar_t* classList, int part, int state, const RECT& at)
{
    return Drawn(size, [&](CDC* dc) {
        HTHEME theme = ::OpenThemeData(nullptr, classList);
        ASSERT_NE(nullptr, theme) << "the visual style has no such class";
        ::DrawThemeBackground(theme, dc->GetSafeHdc(), part, state, &at, nullptr);
        ::CloseThemeData(theme);
    });
}

testsupport::RgbImage FrameControl(UINT flags)
{
    return Drawn(kMarkCanvas, [&](CDC* dc) {
        CRect at = kMarkRect;
        ::DrawFrameControl(dc->GetSafeHdc(), &at, DFC_BUTTON, flags);
    });
}

testsupport::RgbImage MarkOf(CXTPPaintManager& paintManager, const MarkCase& c)
{
    return Drawn(kMarkCanvas, [&](CDC* dc) {
        const CSize size =
            c.radio ? paintManager.DrawRadioButtonMark(dc, kMarkRect, TRUE, c.selected, c.pressed, c.checked, c.enabled)
                    : paintManager.DrawCheckBoxMark(dc, kMarkRect, TRUE, c.selected, c.pressed, c.checked, c.enabled);
        EXPECT_EQ(CSize(13, 13), size);
    });
}

// Every mark case drawn by the paint manager equals the frame control's glyph of its flags.
void ExpectFrameControlMarks(CXTPPaintManager& paintManager)
{
    for (const MarkCase& c : kMarkCases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(testsupport::SameRegion(MarkOf(paintManager, c), kMarkCanvas, FrameControl(c.classicFlags),
                                            POINT{0, 0}));
    }
}

// The classic size grip's pixels on a w x h canvas: three ridges of two shadow lines and a
// highlight one, running up and right at 45 degrees to the bottom-right corner.
void ExpectClassicSizeGrip(CXTPPaintManager& paintManager, const testsupport::RgbImage& image)
{
    std::set<std::pair<int, int>> shadow;
    std::set<std::pair<int, int>> light;
    const int w = image.width;
    const int h = image.height;
    auto line = [](std::set<std::pair<int, int>>& into, int x1, int y1, int x2) {
        for (int x = x1, y = y1; x < x2; ++x, --y)
            into.insert({x, y});
    };
    for (int i = 0; i <= 8; i += 4) {
        line(shadow, w - i - 3, h - 2, w - 1);
        line(shadow, w - i - 4, h - 2, w - 1);
        line(light, w - i - 5, h - 2, w - 1);
    }
    const COLORREF white = RGB(255, 255, 255);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const COLORREF expected = shadow.count({x, y})  ? paintManager.GetColor(COLOR_BTNSHADOW)
                                      : light.count({x, y}) ? paintManager.GetColor(COLOR_BTNHIGHLIGHT)
                                                            : white;
            ASSERT_EQ(expected, image.At(x, y)) << x << "," << y;
        }
}

const RECT kStatusCanvas = {0, 0, 60, 22};

}    // namespace

TEST(PaintManagerVisualStyles, MarksAndSizeGripAreTheVisualStylesPartsWhenAskedFor)
{
    if (testsupport::ClassicLookRequested())
        GTEST_SKIP() << "visual styles are off in this process";
    ASSERT_TRUE(testsupport::VisualStyleOn());
    TestPaintManager paintManager;
    paintManager.m_bUseButtonTheme = TRUE;
    paintManager.m_bUseStatusBarTheme = TRUE;
    paintManager.RefreshMetrics();
    ASSERT_NE(nullptr, paintManager.GetButtonTheme()->GetThemeHandle()) << "a visual style is active by default";
    ASSERT_NE(nullptr, paintManager.GetStatusTheme()->GetThemeHandle());

    for (const MarkCase& c : kMarkCases) {
        SCOPED_TRACE(c.name);
        const testsupport::RgbImage expected =
            ThemedPart(kMarkCanvas, L"BUTTON", c.radio ? kRadioButtonPart : kCheckBoxPart, c.themedState, kMarkRect);
        ASSERT_LT(testsupport::CountColour(expected, kMarkCanvas, RGB(255, 255, 255)), 19 * 19) << "the style drew";
        EXPECT_TRUE(testsupport::SameRegion(MarkOf(paintManager, c), kMarkCanvas, expected, POINT{0, 0}));
    }

    // the grip is the style's gripper part over the bar's right 18 pixels, and nothing else
    const testsupport::RgbImage grip =
        Drawn(kStatusCanvas, [&](CDC* dc) { paintManager.DrawStatusBarSizeGrip(dc, CRect(kStatusCanvas)); });
    const testsupport::RgbImage expected =
        ThemedPart(kStatusCanvas, L"STATUS", kStatusGripperPart, 0, RECT{60 - 18, 0, 60, 22});
    ASSERT_LT(testsupport::CountColour(expected, kStatusCanvas, RGB(255, 255, 255)), 60 * 22) << "the style drew";
    EXPECT_TRUE(testsupport::SameRegion(grip, kStatusCanvas, expected, POINT{0, 0}));
}

TEST(PaintManagerVisualStyles, WithoutTheStylesTheMarksAreFrameControlsAndTheGripIsDrawnByHand)
{
    // not asked for: the classic look whatever the system's
    TestPaintManager paintManager;
    paintManager.RefreshMetrics();
    ASSERT_EQ(nullptr, paintManager.GetButtonTheme()->GetThemeHandle());
    ExpectFrameControlMarks(paintManager);
    ExpectClassicSizeGrip(paintManager, Drawn(kStatusCanvas, [&](CDC* dc) {
        paintManager.DrawStatusBarSizeGrip(dc, CRect(kStatusCanvas));
    }));
}

TEST(PaintManagerVisualStyles, ClassicLookFallsBackToFrameControlsAndTheHandDrawnGrip)
{
    if (!testsupport::ClassicLookRequested())
        GTEST_SKIP() << "needs visual styles off and TARNWICK_CLASSIC_LOOK=1";
    // asked for, but the styles do not open with visual styles off
    TestPaintManager paintManager;
    paintManager.m_bUseButtonTheme = TRUE;
    paintManager.m_bUseStatusBarTheme = TRUE;
    paintManager.RefreshMetrics();
    ASSERT_EQ(nullptr, paintManager.GetButtonTheme()->GetThemeHandle());
    ASSERT_EQ(nullptr, paintManager.GetStatusTheme()->GetThemeHandle());
    ExpectFrameControlMarks(paintManager);
    ExpectClassicSizeGrip(paintManager, Drawn(kStatusCanvas, [&](CDC* dc) {
        paintManager.DrawStatusBarSizeGrip(dc, CRect(kStatusCanvas));
    }));

    // text on glass without the style is plain DrawText, pixel for pixel
    const RECT canvas = {0, 0, 80, 20};
    auto text = [&](bool glass) {
        return Drawn(canvas, [&](CDC* dc) {
            CXTPFontDC font(dc, paintManager.GetCommandBarRegularFont());
            dc->SetBkMode(TRANSPARENT);
            CRect rect(2, 2, 78, 18);
            if (glass)
                paintManager.DrawTextOnGlass(dc, L"Glass", rect, DT_SINGLELINE | DT_VCENTER, TRUE);
            else
                ::DrawTextW(dc->GetSafeHdc(), L"Glass", -1, &rect, DT_SINGLELINE | DT_VCENTER);
        });
    };
    const testsupport::RgbImage expected = text(false);
    ASSERT_LT(testsupport::CountColour(expected, canvas, RGB(255, 255, 255)), 80 * 20);
    EXPECT_TRUE(testsupport::SameRegion(text(true), canvas, expected, POINT{0, 0}));
}

TEST(PaintManagerText, DisabledTextIsEmbossedUnlessSelectedOrSwitchedOff)
{
    // Black text on magenta: an embossed copy shows as pixels of the highlight colour.
    const struct {
        const char* name;
        BOOL enabled;
        BOOL selected;
        BOOL embossed;
        bool expectHighlight;
    } cases[] = {
        {"disabled", FALSE, FALSE, TRUE, true},
        {"enabled", TRUE, FALSE, TRUE, false},
        {"disabled but selected", FALSE, TRUE, TRUE, false},
        {"disabled, embossing off", FALSE, FALSE, FALSE, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::DibCanvas canvas(80, 24);
        CanvasDC dc(canvas);
        dc->FillSolidRect(0, 0, 80, 24, RGB(255, 0, 255));
        TestPaintManager paintManager;
        paintManager.RefreshMetrics();
        paintManager.m_bEmbossedDisabledText = c.embossed;
        CXTPFontDC font(dc.Get(), paintManager.GetCommandBarRegularFont());
        dc->SetBkMode(TRANSPARENT);
        dc->SetTextColor(RGB(0, 0, 0));
        CRect rect(2, 2, 78, 22);
        paintManager.DrawControlText(dc.Get(), L"Wide", rect, DT_LEFT, TRUE, c.selected, c.enabled);

        const testsupport::RgbImage image = ImageOf(canvas);
        const RECT all = {0, 0, 80, 24};
        const COLORREF highlight = paintManager.GetColor(COLOR_BTNHIGHLIGHT);
        EXPECT_GT(testsupport::CountColour(image, all, RGB(0, 0, 0)), 0) << "the text itself";
        EXPECT_EQ(c.expectHighlight, testsupport::CountColour(image, all, highlight) > 0);
        if (c.expectHighlight) {
            // the copy lies one pixel right and down: the leftmost column and top row of the
            // text are never highlight
            int left = 80, top = 24;
            for (int y = 0; y < 24; ++y)
                for (int x = 0; x < 80; ++x)
                    if (image.At(x, y) != RGB(255, 0, 255)) {
                        left = std::min(left, x);
                        top = std::min(top, y);
                    }
            EXPECT_EQ(0, testsupport::CountColour(image, RECT{left, 0, left + 1, 24}, highlight));
            EXPECT_EQ(0, testsupport::CountColour(image, RECT{0, top, 80, top + 1}, highlight));
        }
    }
}

namespace {

// The bounding box of the pixels of a colour, empty when there are none.
CRect BoundsOf(const testsupport::RgbImage& image, COLORREF color)
{
    CRect bounds(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.At(x, y) == color)
                bounds.UnionRect(bounds.IsRectEmpty() ? CRect(x, y, x + 1, y + 1) : bounds, CRect(x, y, x + 1, y + 1));
    return bounds.IsRectEmpty() ? CRect(0, 0, 0, 0) : bounds;
}

}    // namespace

// The caption's close button (kind 2) and the MDI buttons show a "Marlett" glyph, 8 points at 96
// DPI, centred: in the caption's text colour while the button is neither hot nor pressed, in the
// control's text colour otherwise. The expected glyph is the platform's own text in that font.
TEST(PaintManagerGlyphs, CloseAndMdiButtonsDrawTheirMarlettGlyphCentred)
{
    ASSERT_TRUE(CXTPPaintManager::FontExists(L"Marlett")) << "the prefix has Wine's fonts";
    const COLORREF captionText = RGB(0, 0, 255);
    const COLORREF controlText = RGB(0, 0, 0);    // the test paint manager's text colour
    const struct {
        const char* name;
        bool mdi;
        const wchar_t* glyph;
        int selected;
        int pressed;
        COLORREF expected;
    } cases[] = {
        {"close button", false, L"r", 0, 0, captionText},
        {"hot close button", false, L"r", 1, 0, controlText},
        {"pressed close button", false, L"r", 0, 1, controlText},
        {"MDI restore button", true, L"2", 0, 0, controlText},
        {"MDI close button", true, L"r", 0, 0, controlText},
    };
    const CRect rect(10, 4, 26, 20);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestPaintManager paintManager;
        paintManager.RefreshMetrics();
        paintManager.m_clrFloatingCaptionText.SetStandardValue(captionText);
        BarFixture fixture(xtpBarTypeNormal, xtpBarFloating);
        CXTPControl* button = fixture.Add(xtpControlButton, L"");
        button->SetRect(rect.left, rect.top, rect.right, rect.bottom);
        button->SetParameter(c.glyph);
        button->SetSelectionState(c.selected);
        button->SetPressed(c.pressed);

        const testsupport::RgbImage drawn = Drawn(RECT{0, 0, 36, 24}, [&](CDC* dc) {
            if (c.mdi)
                paintManager.DrawControlMDIButton(dc, button);
            else
                paintManager.DrawSpecialControl(dc, 2, button, fixture.Bar(), TRUE, nullptr);
        });
        const testsupport::RgbImage expected = Drawn(RECT{0, 0, 36, 24}, [&](CDC* dc) {
            LOGFONTW logFont = {};
            logFont.lfHeight = -::MulDiv(80, 96, 720);
            logFont.lfCharSet = DEFAULT_CHARSET;
            lstrcpynW(logFont.lfFaceName, L"Marlett", LF_FACESIZE);
            HFONT font = ::CreateFontIndirectW(&logFont);
            HGDIOBJ previous = ::SelectObject(dc->GetSafeHdc(), font);
            ::SetBkMode(dc->GetSafeHdc(), TRANSPARENT);
            ::SetTextColor(dc->GetSafeHdc(), c.expected);
            RECT at = rect;
            ::DrawTextW(dc->GetSafeHdc(), c.glyph, 1, &at, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            ::SelectObject(dc->GetSafeHdc(), previous);
            ::DeleteObject(font);
        });
        ASSERT_GT(testsupport::CountColour(expected, RECT{0, 0, 36, 24}, c.expected), 4) << "the font drew";
        EXPECT_TRUE(testsupport::SameRegion(drawn, RECT{0, 0, 36, 24}, expected, POINT{0, 0}));
        const CRect glyph = BoundsOf(drawn, c.expected);
        EXPECT_TRUE(CRect(rect).PtInRect(glyph.TopLeft()) && glyph.right <= rect.right && glyph.bottom <= rect.bottom)
            << "inside the button";
    }
}


// A check box on a toolbar: the frame control's mark 3 pixels in and centred across, the caption
// after mark and gap, and a focus rectangle round the caption area only while the keyboard
// selected it. Drawing answers the size that measuring does.
TEST(PaintManagerDrawing, CheckBoxOnABarShowsItsMarkAndAKeyboardFocusRectangle)
{
    const COLORREF white = RGB(255, 255, 255);
    for (int selected : {xtpNotSelected, xtpSelectedByMouse, xtpSelectedByKeyboardForward}) {
        SCOPED_TRACE(testing::Message() << "selected " << selected);
        TestPaintManager paintManager;
        paintManager.RefreshMetrics();
        BarFixture fixture(xtpBarTypeNormal, xtpBarTop);
        CXTPControl* box = fixture.Add(xtpControlCheckBox, L"On", xtpButtonCaption);
        box->SetRect(0, 0, 60, 22);
        box->SetChecked(1);
        box->SetSelectionState(selected);
        const CSize measured = paintManager.DrawControl(nullptr, box, FALSE);

        CSize drawnSize;
        const testsupport::RgbImage drawn = Drawn(RECT{0, 0, 60, 22}, [&](CDC* dc) {
            dc->SetBkMode(TRANSPARENT);
            drawnSize = paintManager.DrawControl(dc, box, TRUE);
        });
        EXPECT_EQ(measured, drawnSize);
        // the mark is 13 x 13 at (3, (22 - 13) / 2 rounded as the centre gives)
        const int top = 11 - 13 / 2;
        EXPECT_TRUE(testsupport::SameRegion(drawn, RECT{3, top, 16, top + 13},
                                            FrameControl(DFCS_BUTTONCHECK | DFCS_CHECKED), POINT{3, 3}));
        const int focusPixels = 60 - 18 - testsupport::CountColour(drawn, RECT{18, 0, 60, 1}, white);
        if (selected == xtpSelectedByKeyboardForward)
            EXPECT_GE(focusPixels, 10) << "a dotted frame along the caption area's top";
        else
            EXPECT_EQ(0, focusPixels);
    }
}

// The expand button at the end of a toolbar points down (across a side-docked bar: left) and
// adds a double chevron when some of the bar's controls are hidden.
TEST(PaintManagerGlyphs, ExpandButtonAddsAChevronWhenControlsAreHidden)
{
    const COLORREF black = RGB(0, 0, 0);    // the test paint manager's text colour
    const struct {
        int position;
        CRect rect;
        RECT arrow;      // where the triangle is
        RECT chevron;    // where the chevron is
    } cases[] = {
        {xtpBarTop, CRect(0, 0, 11, 22), RECT{3, 14, 8, 17}, RECT{1, 3, 10, 11}},
        {xtpBarLeft, CRect(0, 0, 22, 11), RECT{4, 3, 7, 8}, RECT{13, 0, 20, 10}},
    };
    for (const auto& c : cases) {
        for (BOOL hidden : {FALSE, TRUE}) {
            SCOPED_TRACE(testing::Message() << "position " << c.position << (hidden ? ", hidden" : ""));
            TestPaintManager paintManager;
            paintManager.RefreshMetrics();
            BarFixture fixture(xtpBarTypeNormal, c.position);
            CXTPControl* expand = fixture.Add(xtpControlButton, L"");
            expand->SetRect(c.rect.left, c.rect.top, c.rect.right, c.rect.bottom);
            const testsupport::RgbImage image = Drawn(RECT{0, 0, 24, 24}, [&](CDC* dc) {
                BOOL parameter = hidden;
                paintManager.DrawSpecialControl(dc, 0, expand, fixture.Bar(), TRUE, &parameter);
            });
            EXPECT_GE(testsupport::CountColour(image, c.arrow, black), 5) << "the arrow";
            const int chevron = testsupport::CountColour(image, c.chevron, black);
            if (hidden)
                EXPECT_GE(chevron, 12) << "four strokes of the chevron";
            else
                EXPECT_EQ(0, chevron);
            EXPECT_EQ(0, testsupport::CountColour(image, RECT{0, 0, 24, 24}, black) -
                             testsupport::CountColour(image, c.rect, black))
                << "nothing outside the button";
        }
    }
}

// The combo arrow's half width is width / 2 - 4, at least 2 (from width / 2 of 5 down); its top
// edge sits half its height above the middle. The radio mark is a filled disc of 6 pixels across
// the middle, its square's corners left alone.
TEST(PaintManagerGlyphs, ComboArrowAndRadioMarkShapes)
{
    const COLORREF color = RGB(0, 0, 200);
    const struct {
        int width;
        int half;
    } arrows[] = {{10, 2}, {11, 2}, {12, 2}, {16, 4}, {24, 8}};
    for (const auto& c : arrows) {
        SCOPED_TRACE(testing::Message() << "width " << c.width);
        TestPaintManager paintManager;
        const CRect rect(0, 0, c.width, 20);
        const testsupport::RgbImage image =
            Drawn(RECT{0, 0, 30, 20}, [&](CDC* dc) { paintManager.DrawComboArrow(dc, rect, color); });
        const int cx = c.width / 2;
        const int y = 10 - c.half / 2;
        EXPECT_EQ(CRect(cx - c.half, y, cx + c.half + 1, y + c.half + 1), BoundsOf(image, color));
    }

    TestPaintManager paintManager;
    const testsupport::RgbImage radio =
        Drawn(RECT{0, 0, 20, 20}, [&](CDC* dc) { paintManager.DrawRadioMark(dc, CRect(0, 0, 20, 20), TRUE, color); });
    EXPECT_TRUE(testsupport::RegionIs(radio, RECT{9, 9, 11, 11}, color)) << "the middle is filled";
    EXPECT_EQ(0, testsupport::CountColour(radio, RECT{0, 0, 20, 6}, color)) << "nothing above the disc";
    EXPECT_EQ(0, testsupport::CountColour(radio, RECT{0, 14, 20, 20}, color)) << "nothing below it";
    EXPECT_NE(color, radio.At(7, 7)) << "a corner of its square is left";
}

// The glyph slots take the colour their callers resolved: a colour whose value lies below 63 (a
// dark red, black) is drawn as it is, never read as an entry of the colour table, whose entry 0 is
// the scroll-bar colour.
TEST(PaintManagerGlyphs, Bug_GlyphsDrawTheResolvedColourTheyAreGivenEvenBelow63)
{
    TestPaintManager paintManager;
    paintManager.RefreshMetrics();
    const COLORREF back = RGB(0, 128, 0);    // neither a glyph colour nor an entry they name
    const struct {
        const char* what;
        std::function<void(CDC*, COLORREF)> draw;
        RECT inside;    // where the glyph's own pixels are
    } glyphs[] = {
        {"combo arrow", [&](CDC* dc, COLORREF c) { paintManager.DrawComboArrow(dc, CRect(0, 0, 16, 20), c); },
         RECT{4, 8, 13, 13}},
        {"check mark", [&](CDC* dc, COLORREF c) { paintManager.DrawCheckMark(dc, CRect(0, 0, 20, 20), TRUE, c); },
         RECT{5, 5, 15, 15}},
        {"radio mark", [&](CDC* dc, COLORREF c) { paintManager.DrawRadioMark(dc, CRect(0, 0, 20, 20), TRUE, c); },
         RECT{9, 9, 11, 11}},
        {"menu item mark", [&](CDC* dc, COLORREF c) {
             paintManager.DrawMenuItemMark(dc, CRect(0, 0, 20, 20), xtpControlRadioButton, TRUE, c);
         },
         RECT{9, 9, 11, 11}},
    };
    for (const COLORREF color : {RGB(40, 0, 0), RGB(0, 0, 0)}) {
        // The entry a colour below 63 would name: what the glyph showed when it was read as one.
        const COLORREF misread = paintManager.GetColor(color);
        ASSERT_NE(color, misread) << "entry " << color << " has the very value of its index";
        ASSERT_NE(back, misread);
        for (const auto& glyph : glyphs) {
            SCOPED_TRACE(testing::Message() << glyph.what << " in " << std::hex << color);
            const testsupport::RgbImage image = Drawn(RECT{0, 0, 20, 20}, [&](CDC* dc) {
                dc->FillSolidRect(0, 0, 20, 20, back);
                glyph.draw(dc, color);
            });
            EXPECT_GT(testsupport::CountColour(image, glyph.inside, color), 0) << "the glyph in its colour";
            EXPECT_EQ(0, testsupport::CountColour(image, RECT{0, 0, 20, 20}, misread)) << "nothing in the entry's colour";
        }
    }
}

// Text on a glass caption is composited through the visual style when it opens, else drawn as
// DrawText would: either way the text lands where DrawText puts it and what is under the rest of
// the rectangle stays.
TEST(PaintManagerText, TextOnGlassLandsWhereDrawTextPutsItAndKeepsTheBackground)
{
    const COLORREF back = RGB(0, 128, 0);
    const COLORREF ink = RGB(255, 255, 0);
    TestPaintManager paintManager;
    paintManager.RefreshMetrics();
    const CRect rect(4, 2, 116, 22);
    auto draw = [&](BOOL glass) {
        return Drawn(RECT{0, 0, 120, 24}, [&](CDC* dc) {
            dc->FillSolidRect(0, 0, 120, 24, back);
            CXTPFontDC font(dc, paintManager.GetCommandBarRegularFont());
            dc->SetBkMode(TRANSPARENT);
            dc->SetTextColor(ink);
            paintManager.DrawTextOnGlass(dc, L"Wide text", rect, DT_SINGLELINE | DT_VCENTER, glass);
        });
    };
    const testsupport::RgbImage plain = draw(FALSE);
    const testsupport::RgbImage glass = draw(TRUE);
    const CRect plainBounds = BoundsOf(plain, ink);
    ASSERT_FALSE(plainBounds.IsRectEmpty());
    // composited text may be smoothed differently: compare where the ink is, not each pixel
    CRect glassInk(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 120; ++x)
            if (glass.At(x, y) != back)
                glassInk.UnionRect(glassInk.left == INT_MAX ? CRect(x, y, x + 1, y + 1) : glassInk,
                                   CRect(x, y, x + 1, y + 1));
    ASSERT_NE(INT_MAX, glassInk.left) << "the text was drawn";
    EXPECT_LE(std::abs(glassInk.left - plainBounds.left), 1);
    EXPECT_LE(std::abs(glassInk.right - plainBounds.right), 2);
    EXPECT_TRUE(testsupport::RegionIs(glass, RECT{0, 0, 120, 2}, back)) << "above the rectangle";
    EXPECT_TRUE(testsupport::RegionIs(glass, RECT{plainBounds.right + 3, 2, 116, 22}, back)) << "after the text";
}
